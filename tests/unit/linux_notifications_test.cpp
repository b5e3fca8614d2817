#include "await_failure.h"
#include "fake_notification_server.h"
#include "platform/linux/notifications/linux_notification_service.h"
#include "platform/linux/notifications/notification_keeper.h"
#include "private_session_bus.h"
#include "settings/settings.h"
#include "notifications/toast.h"
#include "test_environment.h"

#include <QCoro/QCoroTask>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <gmock/gmock.h>

#include <chrono>

#include <sys/file.h>

namespace orvelle {
namespace {

using platform::KeeperRequest;
using platform::LinuxNotificationService;
using platform::NotificationServiceUnavailable;
using testing::FakeNotificationServer;
using namespace std::chrono_literals;

constexpr int kWaitMs = 20000;
const QString kPayload = QStringLiteral("action=navigateSettings");

class LinuxNotificationsTest : public testing::TestEnvironment {
protected:
    void SetUp() override
    {
        TestEnvironment::SetUp();
        bus_ = std::make_unique<testing::PrivateSessionBus>();
        ASSERT_TRUE(bus_->isUp());
        client_ = bus_->connect(QStringLiteral("client"));
        ASSERT_TRUE(client_.isConnected());
        server_ = std::make_unique<FakeNotificationServer>(bus_->connect(QStringLiteral("server")));
        writeFile(launcher(), "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$(dirname \"$0\")/launched.txt\"\n");
        QFile::setPermissions(launcher(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void TearDown() override
    {
        server_.reset();
        client_ = QDBusConnection(QString());
        bus_.reset();
        TestEnvironment::TearDown();
    }

    QString launcher() const { return root() + QStringLiteral("/launch.sh"); }

    // The keeper under a path of this test's own: its processes are told apart from those of
    // tests running beside it, and it meets no other test's runs.
    QString ownKeeper()
    {
        const QString keeper = root() + QStringLiteral("/programs/orvelle-notification-keeper");
        if (!QFile::exists(keeper)) {
            QDir().mkpath(QFileInfo(keeper).path());
            EXPECT_TRUE(QFile::link(QStringLiteral(NOTIFICATION_KEEPER), keeper));
        }
        return keeper;
    }
    QString launched() const { return QString::fromUtf8(readFile(root() + QStringLiteral("/launched.txt"))); }

    LinuxNotificationService::Options options(bool processStays)
    {
        LinuxNotificationService::Options options;
        options.keeperProgram = QStringLiteral(NOTIFICATION_KEEPER);
        options.launchProgram = launcher();
        options.keeperLifetime = 60s;
        QDBusConnection connection = client_;
        options.connection = [connection] { return connection; };
        options.processStays = [processStays] { return processStays; };
        return options;
    }

    const FakeNotificationServer::Notification& lastNotification() const
    {
        EXPECT_FALSE(server_->notifications.isEmpty());
        return server_->notifications.constLast();
    }

    bool onBus(const QString& name) const { return client_.interface()->isServiceRegistered(name).value(); }

    bool waitUntilGone(const QString& name) const
    {
        QDBusServiceWatcher watcher(name, client_, QDBusServiceWatcher::WatchForUnregistration);
        QSignalSpy gone(&watcher, &QDBusServiceWatcher::serviceUnregistered);
        return !onBus(name) || gone.wait(kWaitMs) || !onBus(name);
    }

    // A client of the bus that is not the notification server, sending the server's signals.
    void forge(const QString& destination, const QString& name, const QVariantList& arguments)
    {
        QDBusConnection forger = bus_->connect(QStringLiteral("forger"));
        QDBusMessage signal =
            QDBusMessage::createTargetedSignal(destination, QStringLiteral("/org/freedesktop/Notifications"),
                                               QStringLiteral("org.freedesktop.Notifications"), name);
        signal.setArguments(arguments);
        ASSERT_TRUE(forger.send(signal));
        // A round trip on the same connection: the forged signal has been routed before anything
        // the test sends next.
        ASSERT_TRUE(forger.interface()->isServiceRegistered(destination).value());
    }

    std::unique_ptr<testing::PrivateSessionBus> bus_;
    QDBusConnection client_{QString()};
    std::unique_ptr<FakeNotificationServer> server_;
};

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

TEST_F(LinuxNotificationsTest, AHeadlessRunsNotificationOutlivesTheRunAndItsClickStartsOrvelleWithThePayload)
{
    ASSERT_TRUE(server_->start());
    QProcess run;
    run.start(QStringLiteral(NOTIFICATION_POSTER), {QStringLiteral(NOTIFICATION_KEEPER), launcher(),
                                                    QStringLiteral("60000"), QStringLiteral("Executable file detected"),
                                                    QStringLiteral("setup.exe cannot be opened directly"), kPayload});
    // Waited for on the event loop: the server lives in this process and has to answer.
    QSignalSpy finished(&run, &QProcess::finished);
    ASSERT_TRUE(finished.wait(kWaitMs));
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 0);
    EXPECT_EQ(run.readAllStandardOutput().trimmed(), QByteArray("shown"));

    // The run is over; the keeper that posted for it is still there and its notification up.
    ASSERT_EQ(server_->notifications.size(), 1);
    const auto notification = lastNotification();
    EXPECT_EQ(notification.summary, QStringLiteral("Executable file detected"));
    EXPECT_EQ(notification.actions, (QStringList{QStringLiteral("default"), QString()}));
    EXPECT_TRUE(onBus(notification.sender));
    EXPECT_FALSE(notification.closeRequested);

    server_->click(notification);
    EXPECT_TRUE(waitUntilGone(notification.sender));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !launched().isEmpty(); }, kWaitMs));
    EXPECT_EQ(launched(), QStringLiteral("--notification-payload=action=navigateSettings\n"));
}

// Processes started from this program path, by their command line.
int runningFrom(const QString& program)
{
    int count = 0;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile cmdline(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().startsWith(program.toUtf8() + '\0'))
            ++count;
    }
    return count;
}

// The keeper starts on a thread of its own; a start that fails still reaches the caller, and why.
TEST_F(LinuxNotificationsTest, AKeeperThatCannotBeStartedIsReportedWithItsCause)
{
    ASSERT_TRUE(server_->start());
    LinuxNotificationService::Options missing = options(false);
    missing.keeperProgram = root() + QStringLiteral("/no-such-keeper");
    for (const bool ahead : {true, false}) {
        SCOPED_TRACE(ahead ? "started ahead" : "started to show");
        LinuxNotificationService service(missing);
        if (ahead)
            service.prepareForShortRun();
        const std::exception_ptr failure =
            testing::awaitFailure(service.show(0, QStringLiteral("t"), QStringLiteral("b"), kPayload));
        ASSERT_TRUE(failure);
        try {
            std::rethrow_exception(failure);
        } catch (const NotificationServiceUnavailable& error) {
            EXPECT_STREQ(error.what(), "cannot start the notification keeper: No such file or directory");
        } catch (...) {
            ADD_FAILURE() << "not reported as an unavailable service";
        }
    }
    EXPECT_TRUE(server_->notifications.isEmpty());
}

TEST_F(LinuxNotificationsTest, AKeeperStartedAheadPostsTheNotificationOrLeavesWithTheRun)
{
    ASSERT_TRUE(server_->start());
    const QString keeper = ownKeeper();
    LinuxNotificationService::Options ahead = options(false);
    ahead.keeperProgram = keeper;
    {
        LinuxNotificationService service(ahead);
        service.prepareForShortRun();
        service.prepareForShortRun();
        ASSERT_TRUE(QTest::qWaitFor([&] { return runningFrom(keeper) == 1; }, kWaitMs));
        QCoro::waitFor(service.show(0, QStringLiteral("t"), QStringLiteral("b"), kPayload));
        // The notification came from the keeper started ahead, not from a second one.
        EXPECT_EQ(runningFrom(keeper), 1);
        ASSERT_EQ(server_->notifications.size(), 1);
        server_->dismiss(lastNotification());
        EXPECT_TRUE(waitUntilGone(lastNotification().sender));
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return runningFrom(keeper) == 0; }, kWaitMs));
    {
        // Nothing to show after all: the waiting keeper ends with the run.
        LinuxNotificationService service(ahead);
        service.prepareForShortRun();
        ASSERT_TRUE(QTest::qWaitFor([&] { return runningFrom(keeper) == 1; }, kWaitMs));
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return runningFrom(keeper) == 0; }, kWaitMs));
    {
        // A run that shows its window after all lets its keeper go at once, not at its end.
        LinuxNotificationService service(ahead);
        service.prepareForShortRun();
        ASSERT_TRUE(QTest::qWaitFor([&] { return runningFrom(keeper) == 1; }, kWaitMs));
        service.dropShortRunPreparation();
        EXPECT_TRUE(QTest::qWaitFor([&] { return runningFrom(keeper) == 0; }, kWaitMs));
    }
    EXPECT_EQ(server_->notifications.size(), 1);
}

// A keeper holding a notification takes those of later runs of the session: they neither start
// nor connect one of their own.
TEST_F(LinuxNotificationsTest, ALaterRunHandsItsNotificationToTheKeeperStillHoldingOne)
{
    ASSERT_TRUE(server_->start());
    const QString keeper = ownKeeper();
    const QString markingLauncher = root() + QStringLiteral("/launch-marked.sh");
    writeFile(markingLauncher, "#!/bin/sh\nprintf '[%s] %s\\n' \"$RUN_MARK\" \"$@\" >> \"$(dirname \"$0\")/launched.txt\"\n");
    QFile::setPermissions(markingLauncher, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    LinuxNotificationService::Options shared = options(false);
    shared.keeperProgram = keeper;
    shared.launchProgram = markingLauncher;
    {
        LinuxNotificationService first(shared);
        first.prepareForShortRun();
        QCoro::waitFor(first.show(0, QStringLiteral("first"), QStringLiteral("b"), QStringLiteral("one")));
    }
    ASSERT_EQ(runningFrom(keeper), 1);
    {
        // What a click starts is started in the environment of the run that posted.
        qputenv("RUN_MARK", "second");
        LinuxNotificationService second(shared);
        second.prepareForShortRun();
        QCoro::waitFor(second.show(0, QStringLiteral("second"), QStringLiteral("b"), QStringLiteral("two")));
        qunsetenv("RUN_MARK");
        EXPECT_EQ(runningFrom(keeper), 1);
    }
    ASSERT_EQ(server_->notifications.size(), 2);
    const auto one = server_->notifications.at(0);
    const auto two = server_->notifications.at(1);
    EXPECT_EQ(two.summary, QStringLiteral("second"));
    EXPECT_EQ(one.sender, two.sender);

    // Each click starts Orvelle with its own notification's payload; the keeper stays for the other.
    server_->click(two);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !launched().isEmpty(); }, kWaitMs));
    EXPECT_EQ(launched(), QStringLiteral("[second] --notification-payload=two\n"));
    EXPECT_TRUE(onBus(one.sender));
    server_->click(one);
    EXPECT_TRUE(waitUntilGone(one.sender));
    ASSERT_TRUE(QTest::qWaitFor([&] { return launched().count(QLatin1Char('\n')) == 2; }, kWaitMs));
    EXPECT_EQ(launched(), QStringLiteral("[second] --notification-payload=two\n[] --notification-payload=one\n"));
}

// Where others may enter, nobody meets: every run starts its own keeper.
TEST_F(LinuxNotificationsTest, NoKeeperWaitsForLaterRunsInARuntimeFolderOthersCanEnter)
{
    ASSERT_TRUE(server_->start());
    LinuxNotificationService::Options own = options(false);
    own.keeperProgram = ownKeeper();
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const QString open = root() + QStringLiteral("/open-runtime");
    ASSERT_TRUE(QDir().mkpath(open));
    ASSERT_TRUE(QFile::setPermissions(open, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                QFile::ReadOther | QFile::ExeOther));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(open));
    QCoro::waitFor(LinuxNotificationService(own).show(0, QStringLiteral("a"), QStringLiteral("b"), kPayload));
    QCoro::waitFor(LinuxNotificationService(own).show(0, QStringLiteral("c"), QStringLiteral("d"), kPayload));
    qputenv("XDG_RUNTIME_DIR", runtime);
    ASSERT_EQ(server_->notifications.size(), 2);
    EXPECT_NE(server_->notifications.at(0).sender, server_->notifications.at(1).sender);
    EXPECT_EQ(runningFrom(own.keeperProgram), 2);
    EXPECT_TRUE(QDir(open).isEmpty());
    for (const auto& notification : std::as_const(server_->notifications)) server_->dismiss(notification);
    EXPECT_TRUE(QTest::qWaitFor([&] { return runningFrom(own.keeperProgram) == 0; }, kWaitMs));
}

// A keeper takes later runs' notifications for as long as its first one may stay, not for as
// long as it holds any.
TEST_F(LinuxNotificationsTest, AKeeperTakesLaterRunsOnlyWithinItsFirstNotificationsLifetime)
{
    ASSERT_TRUE(server_->start());
    const QString keeper = ownKeeper();
    LinuxNotificationService::Options brief = options(false);
    brief.keeperProgram = keeper;
    brief.keeperLifetime = 1500ms;
    LinuxNotificationService::Options lasting = brief;
    lasting.keeperLifetime = 60s;

    QElapsedTimer clock;
    clock.start();
    QCoro::waitFor(LinuxNotificationService(brief).show(0, QStringLiteral("a"), QStringLiteral("b"), kPayload));
    QCoro::waitFor(LinuxNotificationService(lasting).show(0, QStringLiteral("c"), QStringLiteral("d"), kPayload));
    // Too slow a machine to tell the two spans apart is no finding.
    if (clock.elapsed() > 1000)
        GTEST_SKIP() << "two notifications took " << clock.elapsed() << " ms";
    ASSERT_EQ(server_->notifications.size(), 2);
    const QString keeping = server_->notifications.at(1).sender;
    EXPECT_EQ(server_->notifications.at(0).sender, keeping);

    // The first is taken down at its end; the keeper stays for the second but takes no third.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server_->notifications.at(0).closeRequested; }, kWaitMs));
    EXPECT_TRUE(onBus(keeping));
    QCoro::waitFor(LinuxNotificationService(lasting).show(0, QStringLiteral("e"), QStringLiteral("f"), kPayload));
    ASSERT_EQ(server_->notifications.size(), 3);
    EXPECT_NE(lastNotification().sender, keeping);
    EXPECT_EQ(runningFrom(keeper), 2);
    for (const auto& notification : std::as_const(server_->notifications)) server_->dismiss(notification);
    EXPECT_TRUE(QTest::qWaitFor([&] { return runningFrom(keeper) == 0; }, kWaitMs));
}

// Whoever listens where a keeper would, and does not answer as one, gets no notification: the
// run starts a keeper of its own.
TEST_F(LinuxNotificationsTest, ARunThatFindsNoKeeperAnsweringAtTheRendezvousStartsItsOwn)
{
    ASSERT_TRUE(server_->start());
    const QString keeper = ownKeeper();
    LinuxNotificationService::Options own = options(false);
    own.keeperProgram = keeper;
    const auto rendezvous = platform::keeperRendezvousPath(
        qgetenv("XDG_RUNTIME_DIR").constData(), qgetenv("DBUS_SESSION_BUS_ADDRESS").constData(),
        QFile::encodeName(keeper).toStdString());
    ASSERT_TRUE(rendezvous.has_value());
    QFile lock(QString::fromStdString(*rendezvous + ".lock"));
    ASSERT_TRUE(lock.open(QIODevice::ReadWrite));
    ASSERT_EQ(::flock(lock.handle(), LOCK_EX | LOCK_NB), 0);
    QLocalServer impostor;
    ASSERT_TRUE(impostor.listen(QString::fromStdString(*rendezvous)));
    int hungUp = 0;
    QObject::connect(&impostor, &QLocalServer::newConnection, [&] {
        while (QLocalSocket* connection = impostor.nextPendingConnection()) {
            connection->abort();
            delete connection;
            ++hungUp;
        }
    });

    LinuxNotificationService service(own);
    // Taken for a keeper that will post: none is started ahead.
    service.prepareForShortRun();
    EXPECT_EQ(runningFrom(keeper), 0);
    QCoro::waitFor(service.show(0, QStringLiteral("t"), QStringLiteral("b"), kPayload));
    EXPECT_EQ(hungUp, 1);
    ASSERT_EQ(server_->notifications.size(), 1);
    EXPECT_EQ(runningFrom(keeper), 1);
    server_->dismiss(lastNotification());
    EXPECT_TRUE(waitUntilGone(lastNotification().sender));
}

TEST_F(LinuxNotificationsTest, AKeeperLeavesWhenItsNotificationIsClosedWithoutStartingAnything)
{
    ASSERT_TRUE(server_->start());
    LinuxNotificationService service(options(false));
    QCoro::waitFor(service.show(0, QStringLiteral("t"), QStringLiteral("b"), kPayload));
    const auto notification = lastNotification();
    EXPECT_NE(notification.sender, client_.baseService());
    ASSERT_TRUE(onBus(notification.sender));

    server_->dismiss(notification);
    EXPECT_TRUE(waitUntilGone(notification.sender));
    EXPECT_EQ(launched(), QString());
}

TEST_F(LinuxNotificationsTest, AKeeperTakesClicksAndClosesOnlyFromTheServer)
{
    ASSERT_TRUE(server_->start());
    LinuxNotificationService service(options(false));

    // A forged click must start nothing: the server's close that follows ends the keeper quietly.
    QCoro::waitFor(service.show(0, QStringLiteral("t"), QStringLiteral("b"), kPayload));
    const auto first = lastNotification();
    forge(first.sender, QStringLiteral("ActionInvoked"), {first.id, QStringLiteral("default")});
    server_->dismiss(first);
    EXPECT_TRUE(waitUntilGone(first.sender));
    EXPECT_EQ(launched(), QString());

    // A forged close must not end it: the server's click that follows still starts Orvelle.
    QCoro::waitFor(service.show(1, QStringLiteral("t"), QStringLiteral("b"), kPayload));
    const auto second = lastNotification();
    forge(second.sender, QStringLiteral("NotificationClosed"), {second.id, 2u});
    server_->click(second);
    EXPECT_TRUE(waitUntilGone(second.sender));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !launched().isEmpty(); }, kWaitMs));
    EXPECT_EQ(launched(), QStringLiteral("--notification-payload=action=navigateSettings\n"));
}

TEST_F(LinuxNotificationsTest, AKeeperTakesItsNotificationDownAndLeavesAtItsBound)
{
    ASSERT_TRUE(server_->start());
    auto bounded = options(false);
    bounded.keeperLifetime = 300ms;
    LinuxNotificationService service(bounded);
    QSignalSpy closeRequested(server_.get(), &FakeNotificationServer::closeRequested);
    QCoro::waitFor(service.show(0, QStringLiteral("t"), QStringLiteral("b"), std::nullopt));
    const auto notification = lastNotification();

    ASSERT_TRUE(closeRequested.count() > 0 || closeRequested.wait(kWaitMs));
    EXPECT_EQ(closeRequested.constFirst().constFirst().toUInt(), notification.id);
    EXPECT_TRUE(waitUntilGone(notification.sender));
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

TEST(NotificationLaunchTest, RunsAndKeepersMeetPerBusAndKeeperProgramInTheRuntimeFolderOnly)
{
    using platform::keeperRendezvousPath;
    const std::string program = "/opt/orvelle/orvelle-notification-keeper";
    const auto path = keeperRendezvousPath("/run/user/1000", "unix:path=/run/user/1000/bus", program);
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(path->rfind("/run/user/1000/orvelle-keeper-", 0), 0u);
    EXPECT_EQ(path, keeperRendezvousPath("/run/user/1000", "unix:path=/run/user/1000/bus", program));
    EXPECT_NE(path, keeperRendezvousPath("/run/user/1000", "unix:path=/tmp/other-bus", program));
    EXPECT_NE(path, keeperRendezvousPath("/run/user/1000", "unix:path=/run/user/1000/bus", program + "2"));

    const struct {
        const char* name;
        const char* folder;
        const char* bus;
    } nowhere[] = {
        {"no runtime folder", nullptr, "unix:path=/run/user/1000/bus"},
        {"a relative one", "run/user/1000", "unix:path=/run/user/1000/bus"},
        {"no bus", "/run/user/1000", nullptr},
        {"an empty bus address", "/run/user/1000", ""},
    };
    for (const auto& entry : nowhere) {
        SCOPED_TRACE(entry.name);
        EXPECT_FALSE(keeperRendezvousPath(entry.folder, entry.bus, program).has_value());
    }
    const std::string deep = "/" + std::string(90, 'd');
    EXPECT_FALSE(keeperRendezvousPath(deep.c_str(), "unix:path=/bus", program).has_value());
}

TEST(NotificationLaunchTest, KeeperRequestsSurviveTheirEncodingAndNeverAskForMoreThanTheBound)
{
    KeeperRequest request;
    request.title = QStringLiteral("Ausführbare Datei erkannt");
    request.body = QStringLiteral("x\ny");
    request.payload = kPayload;
    request.launchProgram = QStringLiteral("/usr/bin/orvelle");
    request.lifetime = 1500ms;
    request.environment = {"HOME=/home/ana", "EMPTY=", "BYTES=\xff\xfe"};
    const auto decoded = KeeperRequest::decode(request.encode());
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->title, request.title);
    EXPECT_EQ(decoded->body, request.body);
    EXPECT_EQ(decoded->payload, request.payload);
    EXPECT_EQ(decoded->launchProgram, request.launchProgram);
    EXPECT_EQ(decoded->lifetime, 1500ms);
    EXPECT_EQ(decoded->environment, request.environment);

    request.payload.reset();
    request.lifetime = std::chrono::hours(24);
    const auto unbounded = KeeperRequest::decode(request.encode());
    ASSERT_TRUE(unbounded.has_value());
    EXPECT_EQ(unbounded->payload, std::nullopt);
    EXPECT_EQ(unbounded->lifetime, platform::kMaxKeeperLifetime);

    EXPECT_FALSE(KeeperRequest::decode(QByteArray()).has_value());
    EXPECT_FALSE(KeeperRequest::decode(QByteArray("garbage that is no request")).has_value());
    EXPECT_FALSE(KeeperRequest::decode(request.encode().left(10)).has_value());
    // A variable without its "=" is no environment, and a count beyond what follows no request.
    request.environment = {"HOME"};
    EXPECT_FALSE(KeeperRequest::decode(request.encode()).has_value());
    request.environment = {"A=1"};
    QByteArray overcounted = request.encode();
    overcounted[overcounted.size() - 8 - 8 - 3] = '\x7f';
    EXPECT_FALSE(KeeperRequest::decode(overcounted).has_value());
}

}  // namespace
}  // namespace orvelle
