#include "ui/widgets/fading_label.h"

#include <QLinearGradient>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace orvelle::ui {

namespace {
// How far before the end of the last line the fade starts, in line heights.
constexpr qreal kFadeLengthInLines = 2.5;
}  // namespace

FadingLabel::FadingLabel(int maxLines, QWidget* parent) : QWidget(parent), maxLines_(std::max(1, maxLines))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(maxLines_ > 1);
    setSizePolicy(policy);
}

void FadingLabel::setText(const QString& text)
{
    text_ = text;
    setAccessibleName(text);
    setToolTip(isCut() ? text_ : QString());
    updateGeometry();
    update();
}

bool FadingLabel::layOut(QTextLayout& layout, qreal width) const
{
    layout.setText(text_);
    layout.setFont(font());
    QTextOption option;
    option.setWrapMode(maxLines_ > 1 ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    int end = 0;
    bool overflows = false;
    for (int i = 0; i < maxLines_; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
        end = line.textStart() + line.textLength();
        overflows = overflows || line.naturalTextWidth() > width;
    }
    layout.endLayout();
    return overflows || end < text_.size();
}

bool FadingLabel::isCut() const
{
    QTextLayout layout;
    return layOut(layout, contentsRect().width());
}

QSize FadingLabel::sizeHint() const
{
    const int width = fontMetrics().horizontalAdvance(text_);
    return {width, maxLines_ > 1 ? heightForWidth(width) : fontMetrics().height()};
}

QSize FadingLabel::minimumSizeHint() const
{
    return {fontMetrics().horizontalAdvance(QStringLiteral("MMM")), fontMetrics().height()};
}

int FadingLabel::heightForWidth(int width) const
{
    QTextLayout layout;
    layOut(layout, width);
    int lines = std::max(1, layout.lineCount());
    return static_cast<int>(std::ceil(lines * fontMetrics().lineSpacing()));
}

void FadingLabel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    setToolTip(isCut() ? text_ : QString());
}

void FadingLabel::paintEvent(QPaintEvent*)
{
    const QRect area = contentsRect();
    QTextLayout layout;
    const bool cut = layOut(layout, area.width());

    // The text goes to a layer of its own first, so the fade erases text and nothing behind it.
    const qreal ratio = devicePixelRatioF();
    QPixmap layer(area.size() * ratio);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        QPainter painter(&layer);
        painter.setPen(palette().color(foregroundRole()));
        painter.setClipRect(QRect(QPoint(0, 0), area.size()));
        layout.draw(&painter, QPointF(0, 0));
        if (cut && layout.lineCount() > 0) {
            const QTextLine last = layout.lineAt(layout.lineCount() - 1);
            const qreal end = std::min<qreal>(area.width(), last.naturalTextWidth());
            const qreal fade = std::min<qreal>(end, kFadeLengthInLines * last.height());
            QLinearGradient gradient(end - fade, 0, end, 0);
            gradient.setColorAt(0, Qt::transparent);
            gradient.setColorAt(1, Qt::black);
            painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
            painter.fillRect(QRectF(end - fade, last.y(), fade, last.height()), gradient);
        }
    }
    QPainter(this).drawPixmap(area.topLeft(), layer);
}

}  // namespace orvelle::ui
