#include "await_failure.h"
#include "linux_notifications_fixture.h"
#include "notifications/toast.h"
#include "platform/linux/notifications/notification_keeper.h"
#include "settings/settings.h"

#include <QCoro/QCoroTask>
#include <QTest>

namespace orvelle {
namespace {

using platform::LinuxNotificationService;
using platform::NotificationServiceUnavailable;
using testing::kPayload;
using testing::kWaitMs;
using testing::LinuxNotificationsTest;

TEST_F(LinuxNotificationsTest, NotifyCarriesOurNameAndDesktopEntryAndOnlyAPayloadMakesItClickable)
{
    ASSERT_TRUE(server_->start());
    LinuxNotificationService service(options(true));
    QList<std::optional<QString>> clicks;
    QCoro::waitFor(service.initialize([&](std::optional<QString> payload) { clicks.append(payload); }));

    QCoro::waitFor(
        service.show(0, QStringLiteral("Executable file detected"), QStringLiteral("a.exe cannot"), kPayload));
    QCoro::waitFor(service.show(1, QStringLiteral("Success"), QStringLiteral("Remote link opened"), std::nullopt));
    ASSERT_EQ(server_->notifications.size(), 2);
    const auto withPayload = server_->notifications.at(0);
    const auto without = server_->notifications.at(1);

    EXPECT_EQ(withPayload.sender, client_.baseService());
    EXPECT_EQ(withPayload.appName, QStringLiteral("Orvelle"));
    EXPECT_EQ(withPayload.replacesId, 0u);
    EXPECT_EQ(withPayload.summary, QStringLiteral("Executable file detected"));
    EXPECT_EQ(withPayload.body, QStringLiteral("a.exe cannot"));
    EXPECT_EQ(withPayload.actions, (QStringList{QStringLiteral("default"), QString()}));
    EXPECT_EQ(withPayload.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("orvelle"));
    EXPECT_EQ(withPayload.expireTimeout, -1);
    EXPECT_TRUE(without.actions.isEmpty());
    EXPECT_EQ(without.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("orvelle"));

    // Someone else on the bus claiming a click is not the server.
    forge(client_.baseService(), QStringLiteral("ActionInvoked"), {withPayload.id, QStringLiteral("default")});
    server_->click(without);
    server_->click(withPayload);
    ASSERT_TRUE(QTest::qWaitFor([&] { return clicks.size() >= 2; }, kWaitMs));
    EXPECT_EQ(clicks, (QList<std::optional<QString>>{std::nullopt, kPayload}));
}

TEST_F(LinuxNotificationsTest, TheBodyIsEscapedOnlyForServersThatReadMarkup)
{
    ASSERT_TRUE(server_->start());
    const QString body = QStringLiteral("<b>R&D</b>.exe cannot be opened directly");
    for (const bool processStays : {true, false}) {
        SCOPED_TRACE(processStays ? "posted by the process" : "posted by a keeper");
        server_->capabilities.removeAll(QStringLiteral("body-markup"));
        LinuxNotificationService service(options(processStays));
        QCoro::waitFor(service.show(0, QStringLiteral("t"), body, std::nullopt));
        const auto plain = lastNotification();
        EXPECT_EQ(plain.body, body);
        if (!processStays) {
            // A keeper asks a server once what it reads: this one is gone before the server
            // changes its mind.
            server_->dismiss(plain);
            EXPECT_TRUE(waitUntilGone(plain.sender));
        }
        server_->capabilities.append(QStringLiteral("body-markup"));
        QCoro::waitFor(service.show(1, QStringLiteral("t"), body, std::nullopt));
        EXPECT_EQ(lastNotification().body, QStringLiteral("&lt;b&gt;R&amp;D&lt;/b&gt;.exe cannot be opened directly"));
        if (!processStays) {
            server_->dismiss(lastNotification());
            EXPECT_TRUE(waitUntilGone(lastNotification().sender));
        }
    }
}

TEST_F(LinuxNotificationsTest, AKeeperAsksHowTheServerReadsBodiesOnlyForOneThatEscapingChanges)
{
    ASSERT_TRUE(server_->start());
    LinuxNotificationService service(options(false));
    for (const auto& [body, asks] : {std::pair{QStringLiteral("Link copied to clipboard"), false},
                                     std::pair{QStringLiteral("Tom \"R&D\".exe"), true}}) {
        SCOPED_TRACE(body.toStdString());
        server_->calls.clear();
        QCoro::waitFor(service.show(0, QStringLiteral("t"), body, std::nullopt));
        EXPECT_EQ(lastNotification().body, body);
        EXPECT_EQ(server_->calls.contains(QStringLiteral("GetCapabilities")), asks) << server_->calls.join(' ').toStdString();
        server_->dismiss(lastNotification());
        EXPECT_TRUE(waitUntilGone(lastNotification().sender));
    }
}

TEST_F(LinuxNotificationsTest, WithoutANotificationServiceShowingReportsItUnavailable)
{
    for (const bool processStays : {true, false}) {
        SCOPED_TRACE(processStays ? "posted by the process" : "posted by a keeper");
        LinuxNotificationService service(options(processStays));
        EXPECT_TRUE(testing::throwsA<NotificationServiceUnavailable>(
            service.show(0, QStringLiteral("t"), QStringLiteral("b"), kPayload)));
    }
    // Not even a bus.
    auto noBus = options(true);
    noBus.connection = [] {
        return QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("nobus"));
    };
    LinuxNotificationService service(noBus);
    QCoro::waitFor(service.initialize([](std::optional<QString>) {}));
    EXPECT_TRUE(testing::throwsA<NotificationServiceUnavailable>(
        service.show(0, QStringLiteral("t"), QStringLiteral("b"), std::nullopt)));
    QDBusConnection::disconnectFromBus(QStringLiteral("nobus"));
}

TEST_F(LinuxNotificationsTest, AHeadlessToastReachesTheServerInTheUsersLanguage)
{
    ASSERT_TRUE(server_->start());
    platform::PluginRegistry::instance().set<platform::NotificationService>(
        std::make_shared<LinuxNotificationService>(options(false)));
    settings::setString(settings::kLocaleLanguage, QStringLiteral("de"));
    toast::_resetForTests();

    QCoro::waitFor(toast::showExecutableFileExtensionOpenInAppToast(QStringLiteral("setup.exe")));
    const auto notification = lastNotification();
    EXPECT_EQ(notification.summary, QStringLiteral("Ausführbare Datei erkannt"));
    EXPECT_EQ(notification.body,
              QStringLiteral(
                  "setup.exe kann nicht direkt geöffnet werden. Klicken sie um die Orvelle Einstellungen zu ändern"));
    server_->click(notification);
    EXPECT_TRUE(waitUntilGone(notification.sender));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !launched().isEmpty(); }, kWaitMs));
    EXPECT_EQ(launched(), QStringLiteral("--notification-payload=action=navigateSettings\n"));
}

TEST(NotificationLaunchTest, TheClickPayloadArgumentIsTakenOutOfTheArgumentsAndAnswersTheLaunchQuery)
{
    struct Case {
        QStringList arguments;
        QStringList remaining;
        std::optional<QString> payload;
    };
    const Case cases[] = {
        {{"orvelle", "--notification-payload=action=navigateSettings"}, {"orvelle"}, kPayload},
        {{"orvelle"}, {"orvelle"}, std::nullopt},
        {{"orvelle", "/home/u/a.txt"}, {"orvelle", "/home/u/a.txt"}, std::nullopt},
        // Only the keeper's place, right after the program, counts.
        {{"orvelle", "/home/u/a.txt", "--notification-payload=x"},
         {"orvelle", "/home/u/a.txt", "--notification-payload=x"},
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        platform::setNotificationLaunchPayloadForTests(std::nullopt);
        EXPECT_EQ(platform::takeNotificationLaunchArgument(c.arguments), c.remaining);
        LinuxNotificationService service(LinuxNotificationService::Options{});
        const platform::NotificationLaunch launch = QCoro::waitFor(service.launchDetails());
        EXPECT_EQ(launch.launchedByClick, c.payload.has_value());
        EXPECT_EQ(launch.payload, c.payload);
    }
    platform::setNotificationLaunchPayloadForTests(std::nullopt);
}

}  // namespace
}  // namespace orvelle
