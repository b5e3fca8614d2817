#include "platform/linux/appearance/portal_appearance.h"

#include "fakes/fake_portal_settings.h"
#include "private_bus.h"

#include <QDBusConnectionInterface>
#include <QGuiApplication>
#include <QPalette>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace orvelle::platform {
namespace {

using testing::FakePortalSettings;
using testing::PrivateBus;

// Waits for the source to announce a change; the deadline only guards against a hang.
bool changes(QSignalSpy& spy, int count)
{
    while (spy.count() < count)
        if (!spy.wait(10000))
            return false;
    return true;
}

struct ReplyShape {
    const char* name;
    bool nested;
};

void PrintTo(const ReplyShape& shape, std::ostream* out)
{
    *out << shape.name;
}

class PortalAppearanceTest : public ::testing::TestWithParam<ReplyShape> {};

TEST_P(PortalAppearanceTest, ReadsTheColorSchemeAndFollowsItsChanges)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    FakePortalSettings portal(bus.connect(QStringLiteral("portal")), 1, GetParam().nested);
    ASSERT_TRUE(portal.start());

    const QDBusConnection client = bus.connect(QStringLiteral("client"));
    PortalAppearance source([client] { return client; }, [] { return Appearance::light; });
    QSignalSpy spy(&source, &AppearanceSource::changed);

    // Until the portal answers, the guess stands.
    EXPECT_EQ(source.current(), Appearance::light);
    ASSERT_TRUE(changes(spy, 1));
    EXPECT_EQ(source.current(), Appearance::dark);
    EXPECT_EQ(portal.reads, 1);

    portal.change(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 2);
    ASSERT_TRUE(changes(spy, 2));
    EXPECT_EQ(source.current(), Appearance::light);

    // Other settings pass by; "no preference" is told as such.
    portal.change(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("color-scheme"), 1);
    portal.change(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("accent-color"), 1);
    portal.change(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 0);
    ASSERT_TRUE(changes(spy, 3));
    EXPECT_EQ(source.current(), std::nullopt);

    portal.change(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 1);
    ASSERT_TRUE(changes(spy, 4));
    EXPECT_EQ(source.current(), Appearance::dark);
    EXPECT_EQ(portal.reads, 1);
}

INSTANTIATE_TEST_SUITE_P(Reply, PortalAppearanceTest,
                         ::testing::Values(ReplyShape{"variantInVariant", true}, ReplyShape{"plainVariant", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PortalAppearance, WithoutAPortalThePlatformPaletteDecides)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    const QDBusConnection client = bus.connect(QStringLiteral("client"));
    const QPalette before = QGuiApplication::palette();

    const struct {
        QColor window;
        Appearance expected;
    } cases[] = {{QColor(0x20, 0x20, 0x20), Appearance::dark}, {QColor(0xEF, 0xEF, 0xEF), Appearance::light}};
    for (const auto& c : cases) {
        QPalette palette = before;
        palette.setColor(QPalette::Window, c.window);
        QGuiApplication::setPalette(palette);

        PortalAppearance source([client] { return client; }, &PortalAppearance::paletteAppearance);
        QSignalSpy spy(&source, &AppearanceSource::changed);
        EXPECT_EQ(source.current(), c.expected) << c.window.name().toStdString();
        // Our own palette replacing the platform's must not turn the guess around.
        QGuiApplication::setPalette(before);
        // The bus daemon answers in order: once it has answered a later question, the failed
        // call to the absent portal has come back too.
        ASSERT_TRUE(client.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus")).value());
        QCoreApplication::processEvents();
        EXPECT_EQ(spy.count(), 0);
        EXPECT_EQ(source.current(), c.expected) << c.window.name().toStdString();
    }
    QGuiApplication::setPalette(before);
}

TEST(PortalAppearance, AskingNothingUntilQueried)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    FakePortalSettings portal(bus.connect(QStringLiteral("portal")), 1, true);
    ASSERT_TRUE(portal.start());
    int connects = 0;
    const QDBusConnection client = bus.connect(QStringLiteral("client"));
    PortalAppearance source(
        [client, &connects] {
            ++connects;
            return client;
        },
        [] { return Appearance::light; });
    QCoreApplication::processEvents();
    EXPECT_EQ(connects, 0);
    EXPECT_EQ(portal.reads, 0);
    QSignalSpy spy(&source, &AppearanceSource::changed);
    source.current();
    source.current();
    ASSERT_TRUE(changes(spy, 1));
    EXPECT_EQ(connects, 1);
    EXPECT_EQ(portal.reads, 1);
}

}  // namespace
}  // namespace orvelle::platform
