#include "platform/linux/notifications/notification_keeper.h"
#include "await_failure.h"
#include "linux_notifications_fixture.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTest>

#include <sys/file.h>

namespace orvelle {
namespace {

using platform::KeeperRequest;
using platform::LinuxNotificationService;
using platform::NotificationServiceUnavailable;
using testing::FakeNotificationServer;
using testing::kPayload;
using testing::kWaitMs;
using testing::LinuxNotificationsTest;
using testing::runningFrom;
using namespace std::chrono_literals;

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


TEST(NotificationLaunchTest, AKeeperRefusesTextsTheBusOrAProgramCouldNotTakeWhole)
{
    const auto decodes = [](void (*change)(platform::KeeperRequestData&)) {
        platform::KeeperRequestData request;
        request.title = "Web link created";
        request.body = "Link copied to clipboard";
        request.payload = "action=navigateSettings";
        request.launchProgram = "/usr/bin/orvelle";
        request.environment = {"HOME=/home/ana"};
        change(request);
        return platform::decodeKeeperRequest(platform::encodeKeeperRequest(request)).has_value();
    };
    const struct {
        const char* name;
        void (*change)(platform::KeeperRequestData&);
        bool accepted;
    } cases[] = {
        {"as a run sends it", [](platform::KeeperRequestData&) {}, true},
        {"a title in UTF-8", [](platform::KeeperRequestData& r) { r.title = "Ausf\xc3\xbchrbare Datei"; }, true},
        {"a variable that is not UTF-8", [](platform::KeeperRequestData& r) { r.environment = {"NAME=caf\xe9"}; },
         true},
        // libdbus ends the keeper on a string that is not UTF-8.
        {"a Latin-1 title", [](platform::KeeperRequestData& r) { r.title = "caf\xe9"; }, false},
        {"an overlong body", [](platform::KeeperRequestData& r) { r.body = "\xc0\xaf"; }, false},
        {"a surrogate in the body", [](platform::KeeperRequestData& r) { r.body = "\xed\xa0\x80"; }, false},
        {"a body cut inside a character", [](platform::KeeperRequestData& r) { r.body = "caf\xc3"; }, false},
        {"a zero in the title", [](platform::KeeperRequestData& r) { r.title = std::string("a\0b", 3); }, false},
        {"a zero in the payload", [](platform::KeeperRequestData& r) { r.payload = std::string("a\0b", 3); }, false},
        {"a zero in a variable",
         [](platform::KeeperRequestData& r) { r.environment = {std::string("A=1\0B=2", 7)}; }, false},
        {"a zero in the program", [](platform::KeeperRequestData& r) { r.launchProgram = std::string("/x\0y", 4); },
         false},
    };
    for (const auto& c : cases) EXPECT_EQ(decodes(c.change), c.accepted) << c.name;
}

}  // namespace
}  // namespace orvelle
