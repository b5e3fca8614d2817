#include "ui/widgets/fading_scroll_view.h"

#include <QAbstractItemView>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace orvelle::ui {

namespace {

// Distance from an edge, in pixels, at which its fade reaches full strength.
constexpr double kFullFadeDistance = 10.0;
// Share of the view's length that a fade at full strength covers.
constexpr double kFadeLength = 0.05;

// Lays the view's background over the faded edges of everything the view shows. Over a view
// whose background is one colour this is the same picture as erasing the content there, without
// rendering the whole view off screen at every paint; only the edge bands are painted.
class FadeOverlay : public QWidget {
public:
    explicit FadeOverlay(FadingView& view) : QWidget(&view), view_(view)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const FadeFractions fades = view_.fades();
        const bool vertical = view_.axis() == Qt::Vertical;
        const double length = vertical ? height() : width();
        const double leading = std::ceil(length * kFadeLength * fades.leading);
        const double trailing = std::ceil(length * kFadeLength * fades.trailing);
        if (leading <= 0 && trailing <= 0)
            return;

        const QRectF all(rect());
        const QPointF centre = all.center();
        QLinearGradient gradient = vertical ? QLinearGradient(centre.x(), all.top(), centre.x(), all.bottom())
                                            : QLinearGradient(all.left(), centre.y(), all.right(), centre.y());
        const QColor background = view_.palette().color(view_.backgroundRole());
        QGradientStops stops = fadeMaskStops(fades);
        for (QGradientStop& stop : stops) {
            QColor colour = background;
            colour.setAlphaF(stop.second.alphaF());
            stop.second = colour;
        }
        gradient.setStops(stops);

        QPainter painter(this);
        if (vertical) {
            painter.fillRect(QRectF(0, 0, width(), leading), gradient);
            painter.fillRect(QRectF(0, length - trailing, width(), trailing), gradient);
        } else {
            painter.fillRect(QRectF(0, 0, leading, height()), gradient);
            painter.fillRect(QRectF(length - trailing, 0, trailing, height()), gradient);
        }
    }

private:
    const FadingView& view_;
};

}  // namespace

FadeFractions fadeFractions(double position, double maxExtent)
{
    return {std::clamp(position / kFullFadeDistance, 0.0, 1.0),
            std::clamp((maxExtent - position) / kFullFadeDistance, 0.0, 1.0)};
}

QGradientStops fadeMaskStops(const FadeFractions& fades)
{
    const QColor opaque = Qt::black;
    const QColor transparent = Qt::transparent;
    QGradientStops stops;
    // QGradient keeps one colour per position: an edge without fade must not put its opaque stop
    // on top of the transparent one, or the fade would stretch across the whole view.
    if (fades.leading > 0)
        stops.append({0.0, opaque});
    stops.append({kFadeLength * fades.leading, transparent});
    stops.append({1.0 - kFadeLength * fades.trailing, transparent});
    if (fades.trailing > 0)
        stops.append({1.0, opaque});
    return stops;
}

FadingView::FadingView(QAbstractScrollArea* view, Qt::Orientation axis, QWidget* parent) : QWidget(parent), axis_(axis)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(view);
    overlay_ = new FadeOverlay(*this);
    overlay_->raise();

    // The fade widths are in pixels, so a list must scroll by pixels, not by rows.
    if (auto* items = qobject_cast<QAbstractItemView*>(view)) {
        items->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        items->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    }
    follow(axis == Qt::Vertical ? view->verticalScrollBar() : view->horizontalScrollBar());
}

void FadingView::follow(const QScrollBar* bar)
{
    // Only scrolling moves the fades; a layout that changes the extent waits for the next scroll.
    // A wheel turned over content that fits still counts: it reaches the bar as an action.
    auto update = [this, bar] {
        fades_ = fadeFractions(bar->sliderPosition() - bar->minimum(), bar->maximum() - bar->minimum());
        overlay_->update();
    };
    connect(bar, &QScrollBar::valueChanged, this, update);
    connect(bar, &QScrollBar::actionTriggered, this, update);
}

void FadingView::resizeEvent(QResizeEvent* event)
{
    overlay_->setGeometry(rect());
    overlay_->raise();
    QWidget::resizeEvent(event);
}

FadingScrollView::FadingScrollView(QAbstractScrollArea* list, QWidget* parent) : FadingView(list, Qt::Vertical, parent)
{
}

FadingSingleChildScrollView::FadingSingleChildScrollView(QScrollArea* view, Qt::Orientation axis, QWidget* parent)
    : FadingView(view, axis, parent)
{
}

QScrollArea* pageScrollArea(QWidget* content, const QString& page)
{
    auto* scroll = new QScrollArea;
    scroll->setAccessibleName(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    return scroll;
}

}  // namespace orvelle::ui
