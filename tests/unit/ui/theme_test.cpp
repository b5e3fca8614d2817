#include "ui/theme/theme.h"

#include <QApplication>
#include <QStyle>

#include <gtest/gtest.h>

namespace orvelle::ui {
namespace {

struct PaletteCase {
    const char* name;
    QColor accent;
    Appearance appearance;
};

void PrintTo(const PaletteCase& c, std::ostream* out)
{
    *out << c.name;
}

// The product's accent and the awkward ones: too dark for a dark window, too bright for white
// text, and a mid grey where white and black text read almost equally badly.
const PaletteCase kCases[] = {
    {"blueLight", QColor(0x21, 0x96, 0xF3), Appearance::light},
    {"blueDark", QColor(0x21, 0x96, 0xF3), Appearance::dark},
    {"navyLight", QColor(0x1A, 0x23, 0x7E), Appearance::light},
    {"navyDark", QColor(0x1A, 0x23, 0x7E), Appearance::dark},
    {"yellowLight", QColor(0xFF, 0xEB, 0x3B), Appearance::light},
    {"yellowDark", QColor(0xFF, 0xEB, 0x3B), Appearance::dark},
    {"greyLight", QColor(0x77, 0x77, 0x77), Appearance::light},
    {"greyDark", QColor(0x77, 0x77, 0x77), Appearance::dark},
};

class PaletteTest : public ::testing::TestWithParam<PaletteCase> {};

TEST_P(PaletteTest, EveryTextReadsOnTheSurfaceItIsDrawnOn)
{
    const PaletteCase& c = GetParam();
    const QPalette p = makePalette(c.accent, c.appearance);
    const struct {
        QPalette::ColorRole text, surface;
    } pairs[] = {
        {QPalette::WindowText, QPalette::Window},         {QPalette::Text, QPalette::Base},
        {QPalette::Text, QPalette::AlternateBase},        {QPalette::ButtonText, QPalette::Button},
        {QPalette::HighlightedText, QPalette::Highlight}, {QPalette::Link, QPalette::Base},
        {QPalette::ToolTipText, QPalette::ToolTipBase},
    };
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        for (const auto& pair : pairs) {
            const double ratio = contrastRatio(p.color(group, pair.text), p.color(group, pair.surface));
            EXPECT_GE(ratio, 4.5) << "group " << group << " text role " << pair.text << " on " << pair.surface << ": "
                                  << p.color(group, pair.text).name().toStdString() << " on "
                                  << p.color(group, pair.surface).name().toStdString();
        }
    }
    // Placeholders and disabled text are meant to recede, but not to vanish.
    EXPECT_GE(contrastRatio(p.color(QPalette::PlaceholderText), p.color(QPalette::Base)), 3.0);
    EXPECT_GE(contrastRatio(p.color(QPalette::Disabled, QPalette::Text), p.color(QPalette::Disabled, QPalette::Base)),
              2.0);
    EXPECT_NE(p.color(QPalette::Disabled, QPalette::Text), p.color(QPalette::Active, QPalette::Text));
}

TEST_P(PaletteTest, TheWindowMatchesTheAppearanceAndTheSelectionTheAccent)
{
    const PaletteCase& c = GetParam();
    const QPalette p = makePalette(c.accent, c.appearance);
    if (c.appearance == Appearance::dark) {
        EXPECT_LT(p.color(QPalette::Window).lightness(), 80);
        EXPECT_LT(p.color(QPalette::Base).lightness(), 80);
    } else {
        EXPECT_GT(p.color(QPalette::Window).lightness(), 200);
        EXPECT_GT(p.color(QPalette::Base).lightness(), 200);
    }
    EXPECT_EQ(p.color(QPalette::Active, QPalette::Highlight), c.accent);
    EXPECT_EQ(p.color(QPalette::Inactive, QPalette::Highlight), c.accent);
    // A link keeps the accent's hue even where it has to be darkened or lightened to read.
    if (c.accent.hsvHue() >= 0) {
        EXPECT_NEAR(p.color(QPalette::Link).hsvHue(), c.accent.hsvHue(), 6);
    }
}

INSTANTIATE_TEST_SUITE_P(Theme, PaletteTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Theme, ContrastRatioFollowsTheWcagFormula)
{
    EXPECT_NEAR(contrastRatio(Qt::black, Qt::white), 21.0, 1e-6);
    EXPECT_NEAR(contrastRatio(Qt::white, Qt::black), 21.0, 1e-6);
    EXPECT_NEAR(contrastRatio(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);
    EXPECT_NEAR(contrastRatio(QColor(0x21, 0x96, 0xF3), QColor(0x21, 0x96, 0xF3)), 1.0, 1e-6);
}

TEST(Theme, ApplyingSetsFusionAndFollowsTheAppearanceSource)
{
    class Source : public platform::AppearanceSource {
    public:
        std::optional<Appearance> current() override { return value; }
        std::optional<Appearance> value = Appearance::dark;
    } source;
    const QPalette before = QApplication::palette();
    const QString styleBefore = QApplication::style()->name();
    const QColor accent(0x21, 0x96, 0xF3);

    followAppearance(&source, accent);
    EXPECT_EQ(QApplication::style()->name().toLower(), QStringLiteral("fusion"));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window),
              makePalette(accent, Appearance::dark).color(QPalette::Window));

    source.value = Appearance::light;
    emit source.changed();
    EXPECT_EQ(QApplication::palette().color(QPalette::Window),
              makePalette(accent, Appearance::light).color(QPalette::Window));

    source.value = Appearance::dark;
    emit source.changed();
    EXPECT_EQ(QApplication::palette().color(QPalette::Window),
              makePalette(accent, Appearance::dark).color(QPalette::Window));

    QObject::disconnect(&source, nullptr, nullptr, nullptr);
    QApplication::setStyle(styleBefore);
    QApplication::setPalette(before);
}

TEST(FollowAppearanceTest, WithoutAStatedPreferenceThePaletteTheApplicationStartedWithDecides)
{
    class Silent : public platform::AppearanceSource {
    public:
        std::optional<Appearance> current() override { return std::nullopt; }
    } silent;
    const QPalette before = QApplication::palette();
    const QString styleBefore = QApplication::style()->name();
    const QColor accent(0x21, 0x96, 0xF3);

    for (const Appearance started : {Appearance::dark, Appearance::light}) {
        QApplication::setPalette(makePalette(Qt::darkGreen, started));
        followAppearance(&silent, accent);
        EXPECT_EQ(QApplication::palette().color(QPalette::Window), makePalette(accent, started).color(QPalette::Window));
        QObject::disconnect(&silent, nullptr, nullptr, nullptr);
        QApplication::setPalette(makePalette(Qt::darkGreen, started));
        followAppearance(nullptr, accent);
        EXPECT_EQ(QApplication::palette().color(QPalette::Window), makePalette(accent, started).color(QPalette::Window));
    }

    QApplication::setStyle(styleBefore);
    QApplication::setPalette(before);
}

}  // namespace
}  // namespace orvelle::ui
