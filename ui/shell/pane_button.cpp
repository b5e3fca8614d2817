#include "ui/shell/pane_button.h"

#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>

namespace orvelle::ui {

namespace {

constexpr int kIconSize = 20;
constexpr int kHeight = 36;
constexpr int kPadding = 10;
constexpr int kGap = 12;
constexpr qreal kRadius = 8;

}  // namespace

PaneButton::PaneButton(const QIcon& icon, const QString& text, QWidget* parent) : QAbstractButton(parent)
{
    setIcon(icon);
    setText(text);
    setIconSize(QSize(kIconSize, kIconSize));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize PaneButton::sizeHint() const
{
    const int iconPart = icon().isNull() ? 0 : kIconSize + kGap;
    return {kPadding + iconPart + fontMetrics().horizontalAdvance(text()) + kPadding, kHeight};
}

QSize PaneButton::minimumSizeHint() const
{
    return {kPadding * 2 + kIconSize, kHeight};
}

void PaneButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colours = palette();
    const QRectF plate = QRectF(rect()).adjusted(0.5, 2.5, -0.5, -2.5);

    // The selection is a tint of the accent, strong enough to find at a glance, light enough
    // that the text on it keeps the window's text colour.
    QColor fill = Qt::transparent;
    if (isChecked()) {
        fill = colours.color(QPalette::Highlight);
        fill.setAlphaF(0.20);
    } else if (hovered_ || isDown()) {
        fill = colours.color(QPalette::WindowText);
        fill.setAlphaF(isDown() ? 0.12 : 0.06);
    }
    if (fill.alpha() > 0) {
        QPainterPath path;
        path.addRoundedRect(plate, kRadius, kRadius);
        painter.fillPath(path, fill);
    }
    if (hasFocus() && keyboardFocus_) {
        QPen pen(colours.color(QPalette::Highlight), 1.5);
        painter.setPen(pen);
        painter.drawRoundedRect(plate, kRadius, kRadius);
    }

    int x = kPadding;
    if (!icon().isNull()) {
        const QRect iconRect(x, (height() - kIconSize) / 2, kIconSize, kIconSize);
        icon().paint(&painter, iconRect, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
        x += kIconSize + kGap;
    }
    painter.setPen(colours.color(foregroundRole()));
    const QRect textRect(x, 0, width() - x - kPadding, height());
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, shown);
}

void PaneButton::enterEvent(QEnterEvent* event)
{
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PaneButton::leaveEvent(QEvent* event)
{
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void PaneButton::focusInEvent(QFocusEvent* event)
{
    keyboardFocus_ = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

void PaneButton::focusOutEvent(QFocusEvent* event)
{
    keyboardFocus_ = false;
    QAbstractButton::focusOutEvent(event);
}

}  // namespace orvelle::ui
