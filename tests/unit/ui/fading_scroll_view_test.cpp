#include "ui/widgets/fading_scroll_view.h"

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace orvelle::ui {
namespace {

struct FractionCase {
    const char* name;
    double position;
    double maxExtent;
    FadeFractions expected;
};

TEST(FadeFractionsTest, FollowTheDistanceToEachEdgeUpToTenPixels)
{
    const FractionCase cases[] = {
        {"at the start of long content", 0, 500, {0.0, 1.0}},
        {"five pixels in", 5, 500, {0.5, 1.0}},
        {"ten pixels in", 10, 500, {1.0, 1.0}},
        {"in the middle", 250, 500, {1.0, 1.0}},
        {"three pixels before the end", 497, 500, {1.0, 0.3}},
        {"at the end", 500, 500, {1.0, 0.0}},
        {"content shorter than the view", 0, 0, {0.0, 0.0}},
        {"pulled beyond the start", -20, 500, {0.0, 1.0}},
        {"pulled beyond the end", 530, 500, {1.0, 0.0}},
        {"pulled beyond the start of short content", -4, 0, {0.0, 0.4}},
    };
    for (const auto& c : cases) {
        const FadeFractions fades = fadeFractions(c.position, c.maxExtent);
        EXPECT_DOUBLE_EQ(fades.leading, c.expected.leading) << c.name;
        EXPECT_DOUBLE_EQ(fades.trailing, c.expected.trailing) << c.name;
    }
}

// The views under test are 200 pixels long, so a fade at full strength covers 10 pixels (5 %) at
// its edge; inside the 1-pixel inset the content runs from pixel 1 to pixel 198. Each sits in a
// window of its own, 10 pixels from its top left corner.
constexpr int kSide = 200;
constexpr int kMargin = 10;
constexpr int kLong = 1000;
const QColor kContent(30, 140, 220);
const QColor kBehind(250, 240, 200);

enum class Kind { List, Column, Row };

struct Fixture {
    std::unique_ptr<QWidget> window;
    FadingView* view = nullptr;
    QAbstractScrollArea* area = nullptr;
};

QPalette contentPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, kContent);
    palette.setColor(QPalette::Base, kContent);
    return palette;
}

// A view over opaque content of the given length along its axis (or one that fits the view when
// `length` is 0), shown, laid out and at its start.
Fixture makeView(Kind kind, int length)
{
    Fixture f;
    f.window = std::make_unique<QWidget>();
    QPalette behind;
    behind.setColor(QPalette::Window, kBehind);
    f.window->setPalette(behind);
    f.window->setAutoFillBackground(true);
    if (kind == Kind::List) {
        auto* list = new QListWidget;
        // Rows without text, so every pixel of the list is its background.
        for (int i = 0; i < length / 20; ++i) {
            auto* item = new QListWidgetItem(list);
            item->setSizeHint(QSize(10, 20));
        }
        // Nor a focus frame around the current row.
        list->setFocusPolicy(Qt::NoFocus);
        f.area = list;
        f.view = new FadingScrollView(list, f.window.get());
    } else {
        auto* area = new QScrollArea;
        auto* content = new QWidget;
        content->setAutoFillBackground(true);
        content->setPalette(contentPalette());
        area->setWidgetResizable(true);
        if (kind == Kind::Column)
            content->setMinimumHeight(length);
        else
            content->setMinimumWidth(length);
        area->setWidget(content);
        f.area = area;
        f.view =
            new FadingSingleChildScrollView(area, kind == Kind::Row ? Qt::Horizontal : Qt::Vertical, f.window.get());
    }
    f.area->setFrameShape(QFrame::NoFrame);
    f.area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    f.area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    f.area->viewport()->setPalette(contentPalette());
    f.area->viewport()->setAutoFillBackground(true);
    f.view->setGeometry(kMargin, kMargin, kSide, kSide);
    f.window->resize(kSide + 2 * kMargin, kSide + 2 * kMargin);
    f.window->show();
    QApplication::processEvents();
    return f;
}

QScrollBar* axisBar(const Fixture& f)
{
    return f.view->axis() == Qt::Vertical ? f.area->verticalScrollBar() : f.area->horizontalScrollBar();
}

// The window as the user sees it.
QImage shot(const Fixture& f)
{
    return f.window->grab().toImage();
}

// The colour `along` pixels from the view's start edge, halfway across it.
QColor pixelAlong(const QImage& image, Qt::Orientation axis, int along)
{
    const int across = kMargin + kSide / 2;
    return axis == Qt::Vertical ? image.pixelColor(across, kMargin + along) : image.pixelColor(kMargin + along, across);
}

// Content at `share` of 255 over what lies behind the view, channel by channel.
QColor blend(int share)
{
    auto mix = [share](int content, int behind) { return (content * share + behind * (255 - share)) / 255; };
    return QColor(mix(kContent.red(), kBehind.red()), mix(kContent.green(), kBehind.green()),
                  mix(kContent.blue(), kBehind.blue()));
}

// The largest difference between two colours in one channel.
int distance(const QColor& a, const QColor& b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

// How much of the content shows (out of 255) at a distance from the start edge, the rest being
// what lies behind the view. The fade blends linearly and Qt's gradient table has a resolution of
// a fifth of a pixel here, hence a small tolerance.
struct Sample {
    int along;
    int share;
};

enum class Position { Start, FivePixels, End };

struct MaskCase {
    const char* name;
    Position position;
    std::vector<Sample> samples;
};

const MaskCase kMaskCases[] = {
    // Only the end edge fades: pixel 198 lies 8.5 of the 10 fade pixels deep, 194 lies 4.5 deep.
    {"start", Position::Start, {{1, 255}, {5, 255}, {100, 255}, {189, 255}, {194, 140}, {198, 38}}},
    // The start fade at half strength ends at 2.5 % of the length, 5 pixels.
    {"five_pixels", Position::FivePixels, {{1, 77}, {3, 179}, {6, 255}, {100, 255}, {194, 140}, {198, 38}}},
    // Only the start edge fades.
    {"end", Position::End, {{1, 38}, {5, 140}, {10, 255}, {100, 255}, {194, 255}, {198, 255}}},
};

class FadingViewMaskTest : public ::testing::TestWithParam<std::tuple<Kind, MaskCase>> {};

TEST_P(FadingViewMaskTest, ContentFadesOnlyTowardsTheEdgesWithMoreBeyond)
{
    const auto& [kind, c] = GetParam();
    Fixture f = makeView(kind, kLong);
    QScrollBar* bar = axisBar(f);
    ASSERT_GT(bar->maximum(), 100);
    if (c.position == Position::FivePixels)
        bar->setValue(5);
    else if (c.position == Position::End)
        bar->setValue(bar->maximum());

    const QImage image = shot(f);
    for (const Sample& s : c.samples) {
        EXPECT_LE(distance(pixelAlong(image, f.view->axis(), s.along), blend(s.share)), 10) << "at pixel " << s.along;
    }
    // The inset keeps the content a pixel away from every side.
    EXPECT_EQ(pixelAlong(image, f.view->axis(), 0), kBehind);
    EXPECT_EQ(pixelAlong(image, f.view->axis(), kSide - 1), kBehind);
}

void PrintTo(const MaskCase& c, std::ostream* os)
{
    *os << c.name;
}

void PrintTo(Kind kind, std::ostream* os)
{
    static const char* const kinds[] = {"list", "column", "row"};
    *os << kinds[static_cast<int>(kind)];
}

std::string maskCaseName(const ::testing::TestParamInfo<std::tuple<Kind, MaskCase>>& info)
{
    return ::testing::PrintToString(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Views, FadingViewMaskTest,
                         ::testing::Combine(::testing::Values(Kind::List, Kind::Column, Kind::Row),
                                            ::testing::ValuesIn(kMaskCases)),
                         maskCaseName);

// Content that fits keeps the initial end fade until the user scrolls; from then on nothing fades.
TEST(FadingViewTest, ContentThatFitsStopsFadingAtTheFirstScroll)
{
    for (Kind kind : {Kind::List, Kind::Column, Kind::Row}) {
        Fixture f = makeView(kind, 0);
        ASSERT_EQ(axisBar(f)->maximum(), 0);
        const Qt::Orientation axis = f.view->axis();
        EXPECT_LE(distance(pixelAlong(shot(f), axis, kSide - 2), blend(38)), 10);

        const QPointF inside(kSide / 2.0, kSide / 2.0);
        const QPoint delta = axis == Qt::Vertical ? QPoint(0, -120) : QPoint(-120, 0);
        QWheelEvent wheel(inside, f.area->viewport()->mapToGlobal(inside), QPoint(), delta, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(f.area->viewport(), &wheel);

        const QImage image = shot(f);
        EXPECT_EQ(pixelAlong(image, axis, 1), kContent);
        EXPECT_EQ(pixelAlong(image, axis, kSide - 2), kContent);
        EXPECT_EQ(f.view->fades(), (FadeFractions{0.0, 0.0}));
    }
}

}  // namespace
}  // namespace orvelle::ui
