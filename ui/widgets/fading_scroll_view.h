#pragma once

#include <QGradient>
#include <QWidget>

class QAbstractScrollArea;
class QPainter;
class QScrollArea;
class QScrollBar;

namespace orvelle::ui {

// How strongly each edge of a scrolling view fades, from 0 (not at all) to 1 (over the full fade
// width). Until the first scroll event the end edge fades and the start edge does not.
struct FadeFractions {
    double leading = 0.0;
    double trailing = 1.0;

    friend bool operator==(const FadeFractions&, const FadeFractions&) = default;
};

// The fractions for a scroll position and the maximum scroll extent, both in pixels.
FadeFractions fadeFractions(double position, double maxExtent);

// The stops of the fade's gradient from the start edge to the end edge: where a stop is opaque,
// nothing of the content shows.
QGradientStops fadeMaskStops(const FadeFractions& fades);

// A scroll area whose edges fade out where more content lies beyond them. The fades follow the
// scroll events of the wrapped view along its scroll axis; faded content gives way to the view's
// background (the window's colour unless the view's palette says otherwise).
class FadingView : public QWidget {
    Q_OBJECT

public:
    FadeFractions fades() const { return fades_; }
    Qt::Orientation axis() const { return axis_; }

protected:
    FadingView(QAbstractScrollArea* view, Qt::Orientation axis, QWidget* parent);
    void resizeEvent(QResizeEvent* event) override;

private:
    void follow(const QScrollBar* bar);

    Qt::Orientation axis_;
    FadeFractions fades_;
    QWidget* overlay_ = nullptr;
};

// Wraps a scrolling list; it fades at the top and the bottom.
class FadingScrollView : public FadingView {
    Q_OBJECT

public:
    explicit FadingScrollView(QAbstractScrollArea* list, QWidget* parent = nullptr);
};

// Wraps a scroll area holding one widget; it fades at the ends of the axis it scrolls along.
class FadingSingleChildScrollView : public FadingView {
    Q_OBJECT

public:
    explicit FadingSingleChildScrollView(QScrollArea* view, Qt::Orientation axis = Qt::Vertical,
                                         QWidget* parent = nullptr);
};

// The scroll area of a page's column of content, for a fading view to wrap: it scrolls down only,
// has no frame, and lets the page's colour show between the content's parts. Takes the content.
// Tab stops on it, so that the keys can scroll the page: a screen reader then names it by `page`,
// the page's title.
QScrollArea* pageScrollArea(QWidget* content, const QString& page);

}  // namespace orvelle::ui
