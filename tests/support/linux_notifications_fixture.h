#pragma once

// A private session bus with a fake notification server on it, and the service that posts to it
// as a run does: the fixture of the tests of posting and of the notification keeper.

#include "fakes/fake_notification_server.h"
#include "platform/linux/notifications/linux_notification_service.h"
#include "private_session_bus.h"
#include "test_environment.h"

#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <gmock/gmock.h>

#include <chrono>
#include <memory>

namespace orvelle::testing {

inline constexpr int kWaitMs = 20000;
inline const QString kPayload = QStringLiteral("action=navigateSettings");

class LinuxNotificationsTest : public TestEnvironment {
protected:
    void SetUp() override
    {
        TestEnvironment::SetUp();
        bus_ = std::make_unique<PrivateSessionBus>();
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

    platform::LinuxNotificationService::Options options(bool processStays)
    {
        platform::LinuxNotificationService::Options options;
        options.keeperProgram = QStringLiteral(NOTIFICATION_KEEPER);
        options.launchProgram = launcher();
        options.keeperLifetime = std::chrono::seconds(60);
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

    std::unique_ptr<PrivateSessionBus> bus_;
    QDBusConnection client_{QString()};
    std::unique_ptr<FakeNotificationServer> server_;
};

// Processes started from this program path, by their command line.
inline int runningFrom(const QString& program)
{
    int count = 0;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile cmdline(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().startsWith(program.toUtf8() + '\0'))
            ++count;
    }
    return count;
}

}  // namespace orvelle::testing
