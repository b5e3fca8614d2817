#include "await_failure.h"
#include "linux_notifications_fixture.h"
#include "core/notifications/notifications.h"
#include "platform/linux/notifications/notification_keeper.h"
#include "core/settings/settings.h"

#include <QCoro/QCoroTask>
#include <QTest>

namespace orvelle {
namespace {

using platform::LinuxNotificationService;
using platform::NotificationServiceUnavailable;
using testing::kPayload;
using testing::kWaitMs;
using testing::LinuxNotificationsTest;

// How a show ended, in a run's words: "shown", or "unavailable" or "failed" and the reason.
QString outcomeOf(QCoro::Task<> show)
{
    const std::exception_ptr failure = testing::awaitFailure(std::move(show));
    if (!failure)
        return QStringLiteral("shown");
    try {
        std::rethrow_exception(failure);
    } catch (const NotificationServiceUnavailable& error) {
        return QStringLiteral("unavailable ") + QString::fromUtf8(error.what());
    } catch (const std::exception& error) {
        return QStringLiteral("failed ") + QString::fromUtf8(error.what());
    }
}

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

// The process with a window posts by itself, a headless run through its keeper: the server gets
// the same notification either way, and is asked how it reads bodies only for one that markup
// would read differently.
TEST_F(LinuxNotificationsTest, TheProcessAndAKeeperPostAlikeAndAskHowBodiesReadOnlyWhereItMatters)
{
    ASSERT_TRUE(server_->start());
    const struct {
        const char* body;
        bool markup;  // the server advertises that it reads bodies as markup
        bool refusesCapabilities;
        const char* outcome;
        const char* posted;  // the body the server got, if any
        bool asked;          // whether the server was asked what it reads
    } cases[] = {
        {"Link copied to clipboard", true, false, "shown", "Link copied to clipboard", false},
        // Quotes mean something only inside a tag, and we write none.
        {"Tom \"Ann\" O'Neil.exe", true, false, "shown", "Tom \"Ann\" O'Neil.exe", false},
        {"<b>R&D</b>.exe", true, false, "shown", "&lt;b&gt;R&amp;D&lt;/b&gt;.exe", true},
        {"<b>R&D</b>.exe", false, false, "shown", "<b>R&D</b>.exe", true},
        {"Link copied to clipboard", false, true, "shown", "Link copied to clipboard", false},
        {"R&D.exe", false, true,
         "failed notification service refused GetCapabilities with org.freedesktop.DBus.Error.UnknownMethod: not today",
         nullptr, true},
    };
    for (const bool processStays : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(processStays ? "posted by the process: " : "posted by a keeper: ") + c.body +
                         (c.markup ? ", markup" : "") + (c.refusesCapabilities ? ", capabilities refused" : ""));
            server_->capabilities = {QStringLiteral("actions"), QStringLiteral("body")};
            if (c.markup)
                server_->capabilities << QStringLiteral("body-markup");
            server_->capabilitiesError =
                c.refusesCapabilities ? QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod") : QString();
            server_->calls.clear();
            const qsizetype before = server_->notifications.size();
            LinuxNotificationService service(options(processStays));
            EXPECT_EQ(outcomeOf(service.show(0, QStringLiteral("t"), QString::fromUtf8(c.body), std::nullopt)),
                      QString::fromUtf8(c.outcome));
            EXPECT_EQ(server_->calls.contains(QStringLiteral("GetCapabilities")), c.asked);
            EXPECT_EQ(server_->notifications.size(), before + (c.posted ? 1 : 0));
            if (!c.posted || server_->notifications.size() == before)
                continue;
            EXPECT_EQ(lastNotification().body, QString::fromUtf8(c.posted));
            if (!processStays) {
                // A keeper asks a server once what it reads: this one leaves before the next case
                // changes the server's mind.
                server_->dismiss(lastNotification());
                EXPECT_TRUE(waitUntilGone(lastNotification().sender));
            }
        }
    }
}

// An error that answers a Notify tells "no notification service", which a run only notes in its
// log, from a refusal, which fails the work that wanted the notification; both ways of posting
// read it alike. For a server that is not there, or that it cannot start, the bus answers:
// dbus-daemon with ServiceUnknown or one of its Spawn errors, dbus-broker with NameHasNoOwner.
TEST_F(LinuxNotificationsTest, TheProcessAndAKeeperTellAMissingServerFromARefusalAlike)
{
    ASSERT_TRUE(server_->start());
    const struct {
        const char* error;
        bool noService;
    } cases[] = {
        {"org.freedesktop.DBus.Error.ServiceUnknown", true},
        {"org.freedesktop.DBus.Error.NameHasNoOwner", true},
        {"org.freedesktop.DBus.Error.Spawn.ChildExited", true},
        {"org.freedesktop.DBus.Error.NoReply", true},
        {"org.freedesktop.DBus.Error.AccessDenied", false},
        {"org.freedesktop.Notifications.Error.Refused", false},
    };
    for (const bool processStays : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(processStays ? "posted by the process: " : "posted by a keeper: ") + c.error);
            server_->notifyError = QString::fromUtf8(c.error);
            LinuxNotificationService service(options(processStays));
            const QString expected = c.noService ? QStringLiteral("unavailable %1: not today").arg(c.error)
                                                 : QStringLiteral("failed notification service refused Notify "
                                                                  "with %1: not today")
                                                       .arg(c.error);
            EXPECT_EQ(outcomeOf(service.show(0, QStringLiteral("t"), QStringLiteral("b"), kPayload)), expected);
        }
    }
    EXPECT_TRUE(server_->notifications.isEmpty());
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
    platform::ServiceRegistry::instance().set<platform::NotificationService>(
        std::make_shared<LinuxNotificationService>(options(false)));
    settings::setString(settings::kLocaleLanguage, QStringLiteral("de"));

    QCoro::waitFor(session->notifications().showExecutableFileExtensionOpenInAppToast(QStringLiteral("setup.exe")));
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
        const platform::NotificationLaunchArgument taken = platform::takeNotificationLaunchArgument(c.arguments);
        EXPECT_EQ(taken.arguments, c.remaining);
        LinuxNotificationService::Options options;
        options.launchPayload = taken.payload;
        LinuxNotificationService service(options);
        const platform::NotificationLaunch launch = QCoro::waitFor(service.launchDetails());
        EXPECT_EQ(launch.launchedByClick, c.payload.has_value());
        EXPECT_EQ(launch.payload, c.payload);
    }
    // The installed application's service reads the click from the process's own arguments: the
    // tests were started by none.
    const platform::NotificationLaunch own =
        QCoro::waitFor(LinuxNotificationService(LinuxNotificationService::defaultOptions()).launchDetails());
    EXPECT_FALSE(own.launchedByClick);
}

}  // namespace
}  // namespace orvelle
