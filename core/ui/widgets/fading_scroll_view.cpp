#include "ui/widgets/fading_scroll_view.h"

#include <QAbstractItemView>
#include <QGraphicsEffect>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace orvelle::ui {

namespace {

// Distance from an edge, in pixels, at which its fade reaches full strength.
constexpr double kFullFadeDistance = 10.0;
// Share of the view's length that a fade at full strength covers.
constexpr double kFadeLength = 0.05;

// Erases the faded edges of the view's own painting, children included, and lays what is left over
// the view's background.
class FadeMask : public QGraphicsEffect {
public:
    explicit FadeMask(const FadingView& view) : QGraphicsEffect(nullptr), view_(view) {}

protected:
    void draw(QPainter* painter) override
    {
        QPoint offset;
        QPixmap content = sourcePixmap(Qt::LogicalCoordinates, &offset, NoPad);
        {
            QPainter mask(&content);
            paintFadeMask(mask, QRectF(QPointF(0, 0), content.deviceIndependentSize()), view_.axis(), view_.fades());
        }
        // Qt's parents leave the area under opaque children unpainted, blind to the effect that
        // makes them partly transparent, so the view paints what shows through its fades itself.
        painter->fillRect(QRect(offset, content.deviceIndependentSize().toSize()),
                          view_.palette().brush(view_.backgroundRole()));
        painter->drawPixmap(offset, content);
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

void paintFadeMask(QPainter& painter, const QRectF& rect, Qt::Orientation axis, const FadeFractions& fades)
{
    const QPointF centre = rect.center();
    QLinearGradient gradient = axis == Qt::Vertical
                                   ? QLinearGradient(centre.x(), rect.top(), centre.x(), rect.bottom())
                                   : QLinearGradient(rect.left(), centre.y(), rect.right(), centre.y());
    gradient.setStops(fadeMaskStops(fades));
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    painter.fillRect(rect, gradient);
}

FadingView::FadingView(QAbstractScrollArea* view, Qt::Orientation axis, QWidget* parent) : QWidget(parent), axis_(axis)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(view);
    setGraphicsEffect(new FadeMask(*this));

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
        // The content moves under the mask, so the whole view is painted again on every scroll.
        QWidget::update();
    };
    connect(bar, &QScrollBar::valueChanged, this, update);
    connect(bar, &QScrollBar::actionTriggered, this, update);
}

FadingScrollView::FadingScrollView(QAbstractScrollArea* list, QWidget* parent) : FadingView(list, Qt::Vertical, parent)
{
}

FadingSingleChildScrollView::FadingSingleChildScrollView(QScrollArea* view, Qt::Orientation axis, QWidget* parent)
    : FadingView(view, axis, parent)
{
}

}  // namespace orvelle::ui
