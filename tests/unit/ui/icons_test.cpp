#include "ui/theme/icons.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

namespace orvelle::ui {
namespace {

// Every test starts without any icon theme: the search path holds only an empty folder, so the
// desktop's theme (and hicolor) cannot answer. Theme and palette are restored afterwards.
class IconsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(themes_.isValid());
        savedPaths_ = QIcon::themeSearchPaths();
        savedTheme_ = QIcon::themeName();
        savedFallback_ = QIcon::fallbackThemeName();
        savedPalette_ = QApplication::palette();
        QIcon::setThemeSearchPaths({themes_.path()});
        QIcon::setFallbackThemeName(QString());
        QIcon::setThemeName(QString());
    }

    void TearDown() override
    {
        QApplication::setPalette(savedPalette_);
        QIcon::setThemeSearchPaths(savedPaths_);
        QIcon::setFallbackThemeName(savedFallback_);
        QIcon::setThemeName(savedTheme_);
    }

    QTemporaryDir themes_;

private:
    QStringList savedPaths_;
    QString savedTheme_;
    QString savedFallback_;
    QPalette savedPalette_;
};

QImage render(const QIcon& icon, QIcon::Mode mode = QIcon::Normal)
{
    return icon.pixmap(QSize(24, 24), 1.0, mode).toImage().convertToFormat(QImage::Format_ARGB32);
}

int visiblePixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) count += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
    return count;
}

// The colour of the most opaque pixel: the drawing's stroke, not its antialiased edge.
QColor strokeColor(const QImage& image)
{
    QRgb best = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > qAlpha(best))
                best = image.pixel(x, y);
    return QColor::fromRgba(best);
}

QString label(IconId id)
{
    return fallbackIconPath(id);
}

TEST_F(IconsTest, EveryIconIsDrawnWithoutAnIconTheme)
{
    for (const IconId id : allIconIds) {
        SCOPED_TRACE(label(id).toStdString());
        const QIcon shown = icon(id);
        ASSERT_FALSE(shown.isNull());
        const QImage image = render(shown);
        ASSERT_EQ(image.size(), QSize(24, 24));
        // A glyph of 2-pixel strokes covers far more than a stray pixel and far less than the square.
        const int visible = visiblePixels(image);
        EXPECT_GT(visible, 20);
        EXPECT_LT(visible, 24 * 24 / 2);
        // Without a theme what shows is our own drawing.
        EXPECT_EQ(image, render(fallbackIcon(id)));
    }
}

TEST_F(IconsTest, EachFallbackIsAValidSvgOnTheCommonGridAndDrawnOnce)
{
    std::set<QString> paths;
    std::set<QString> themeNames;
    std::set<QByteArray> drawings;
    for (const IconId id : allIconIds) {
        SCOPED_TRACE(label(id).toStdString());
        QSvgRenderer renderer(fallbackIconPath(id));
        ASSERT_TRUE(renderer.isValid());
        EXPECT_EQ(renderer.viewBoxF(), QRectF(0, 0, 24, 24));
        EXPECT_FALSE(themeIconName(id).isEmpty());
        paths.insert(fallbackIconPath(id));
        themeNames.insert(themeIconName(id));
        const QImage image = render(fallbackIcon(id));
        drawings.insert(QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()));
    }
    // A wrong entry in the mapping shows up as two ids sharing a file, a name or a picture.
    EXPECT_EQ(paths.size(), allIconIds.size());
    EXPECT_EQ(themeNames.size(), allIconIds.size());
    EXPECT_EQ(drawings.size(), allIconIds.size());
}

struct TintCase {
    const char* name;
    QColor window;
    QColor text;
    bool strokeIsLight;
};

TEST_F(IconsTest, FallbackStrokesFollowThePalettesTextColour)
{
    const TintCase cases[] = {
        {"dark palette", QColor(0x20, 0x21, 0x24), QColor(0xe8, 0xea, 0xed), true},
        {"light palette", QColor(0xff, 0xff, 0xff), QColor(0x20, 0x21, 0x24), false},
    };
    // The same icon object is reused across palettes: the colour is taken when it is painted.
    const QIcon settings = icon(IconId::Settings);
    for (const TintCase& c : cases) {
        SCOPED_TRACE(c.name);
        QPalette palette;
        palette.setColor(QPalette::Window, c.window);
        palette.setColor(QPalette::WindowText, c.text);
        QApplication::setPalette(palette);
        for (const QIcon& shown : {settings, icon(IconId::Delete)}) {
            const QColor stroke = strokeColor(render(shown));
            EXPECT_EQ(stroke.alpha(), 255);
            EXPECT_EQ(stroke.rgb(), c.text.rgb());
            EXPECT_EQ(stroke.lightness() > 128, c.strokeIsLight);
        }
    }
}

TEST_F(IconsTest, DisabledFallbackUsesThePalettesDisabledTextColour)
{
    QPalette palette;
    palette.setColor(QPalette::Active, QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x99, 0x99, 0x99));
    QApplication::setPalette(palette);

    EXPECT_EQ(strokeColor(render(icon(IconId::Copy), QIcon::Disabled)).rgb(), QColor(0x99, 0x99, 0x99).rgb());
    EXPECT_EQ(strokeColor(render(icon(IconId::Copy), QIcon::Normal)).rgb(), QColor(Qt::black).rgb());
}

TEST_F(IconsTest, TheDesktopThemeWinsWhereItHasTheIcon)
{
    // A minimal freedesktop theme with one red "edit-copy" and nothing else, under two names:
    // a desktop's own theme, and hicolor, which Qt names when no desktop names a theme.
    const QDir root(themes_.path());
    for (const char* name : {"plain", "hicolor"}) {
        ASSERT_TRUE(root.mkpath(QStringLiteral("%1/24x24/actions").arg(name)));
        QFile index(root.filePath(QStringLiteral("%1/index.theme").arg(name)));
        ASSERT_TRUE(index.open(QIODevice::WriteOnly));
        index.write(QStringLiteral("[Icon Theme]\nName=%1\nDirectories=24x24/actions\n\n"
                                   "[24x24/actions]\nSize=24\nType=Fixed\nContext=Actions\n")
                        .arg(name)
                        .toUtf8());
        index.close();
        QImage red(24, 24, QImage::Format_ARGB32);
        red.fill(Qt::red);
        ASSERT_TRUE(red.save(root.filePath(QStringLiteral("%1/24x24/actions/edit-copy.png").arg(name))));
    }

    QIcon::setThemeName(QStringLiteral("plain"));
    EXPECT_EQ(render(icon(IconId::Copy)).pixel(12, 12), QColor(Qt::red).rgba());
    // What the theme lacks still comes from our drawings.
    EXPECT_EQ(render(icon(IconId::Delete)), render(fallbackIcon(IconId::Delete)));

    // Without a desktop theme the window is drawn in our icons alone, one set throughout.
    QIcon::setThemeName(QStringLiteral("hicolor"));
    EXPECT_EQ(render(icon(IconId::Copy)), render(fallbackIcon(IconId::Copy)));
}

// The actions button's arrow says "menu" only where it stands apart from the gear: at every size
// the list cards use, a clear column separates the two drawings.
TEST_F(IconsTest, TheActionsArrowStandsApartFromTheGear)
{
    for (const int side : {16, 24, 48}) {
        SCOPED_TRACE(side);
        const QImage image =
            fallbackIcon(IconId::Actions).pixmap(QSize(side, side), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
        const auto columnIsClear = [&image](int x) {
            for (int y = 0; y < image.height(); ++y)
                if (qAlpha(image.pixel(x, y)) > 24)
                    return false;
            return true;
        };
        int firstInk = 0;
        while (firstInk < side && columnIsClear(firstInk))
            ++firstInk;
        int lastInk = side - 1;
        while (lastInk > 0 && columnIsClear(lastInk))
            --lastInk;
        bool gap = false;
        for (int x = firstInk; x <= lastInk && !gap; ++x)
            gap = columnIsClear(x);
        EXPECT_TRUE(gap);
    }
}

}  // namespace
}  // namespace orvelle::ui
