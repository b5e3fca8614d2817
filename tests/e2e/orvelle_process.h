#pragma once

#include "fakes/fake_file_manager_service.h"
#include "fakes/fake_notification_server.h"
#include "fakes/fake_path_service.h"
#include "private_session_bus.h"

#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <unistd.h>
#include <csignal>
#include <memory>
#include <optional>
#include <string>

namespace orvelle::e2e {

using testing::FakeNotificationServer;

inline constexpr int kWaitMs = 30000;

// A pseudo-terminal: what a program started on its child end writes there can be read here,
// and to that program it is a terminal.
class PseudoTerminal {
public:
    PseudoTerminal()
    {
        if (::openpty(&master_, &child_, nullptr, nullptr, nullptr) != 0)
            master_ = child_ = -1;
    }
    ~PseudoTerminal()
    {
        closeChildEnd();
        if (master_ >= 0)
            ::close(master_);
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool isOpen() const { return master_ >= 0; }
    int childEnd() const { return child_; }
    // Once the program has it, so that reading ends when the program is gone.
    void closeChildEnd()
    {
        if (child_ >= 0)
            ::close(child_);
        child_ = -1;
    }

    // Everything written so far, without waiting for more; "\r\n" as the program's "\n".
    QString read() const
    {
        QByteArray text;
        char buffer[4096];
        pollfd ready{master_, POLLIN, 0};
        while (::poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN)) {
            const ssize_t got = ::read(master_, buffer, sizeof buffer);
            if (got <= 0)
                break;
            text.append(buffer, got);
        }
        return QString::fromLocal8Bit(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    }

private:
    int master_ = -1;
    int child_ = -1;
};

struct OrvelleRun {
    bool finished = false;
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    int exitCode = -1;
    QString output;  // standard output and error
};

// The runs' support folder, as the application finds it for the test's home: the test reads the
// runs' settings and history the way the application does.
class RunPaths : public platform::testing::FakePathService {
public:
    RunPaths(QString home, QString support) : FakePathService(home), support_(std::move(support)) {}
    QString supportFolder() const override { return support_; }

private:
    QString support_;
};

// One user's desktop for the orvelle binary: a home of its own (settings, database and log
// land in it), a session bus of its own with a notification server and a file manager that
// record what they get, and the test display.
class OrvelleProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        home_ = dir_.filePath(QStringLiteral("home"));
        QDir().mkpath(home_ + QStringLiteral("/.config/Orvelle"));
        QDir().mkpath(dataHome());
        bus_ = std::make_unique<testing::PrivateSessionBus>();
        ASSERT_TRUE(bus_->isUp());
        observer_ = bus_->connect(QStringLiteral("observer"));
        notifications = std::make_unique<FakeNotificationServer>(bus_->connect(QStringLiteral("notifications")));
        fileManager = std::make_unique<FakeFileManagerService>(bus_->connect(QStringLiteral("filemanager")));
        ASSERT_TRUE(notifications->start());
        ASSERT_TRUE(fileManager->start());
    }

    void TearDown() override
    {
        // Notifications still up keep their keeper process alive: take them down like a user.
        takeDownNotifications();
        for (qint64 pid : startedElsewhere_) {
            if (isAlive(pid))
                ::kill(static_cast<pid_t>(pid), SIGKILL);
        }
        fileManager.reset();
        notifications.reset();
        observer_ = QDBusConnection(QString());
        bus_.reset();
    }

    QString home() const { return home_; }
    QString dataHome() const { return dir_.filePath(QStringLiteral("data")); }
    // Where Qt puts the application's data (database, log) for this home.
    QString supportFolder() const { return dataHome() + QStringLiteral("/Orvelle"); }

    QString makeFile(const QString& relative, const QByteArray& content = "x") const
    {
        const QString path = home_ + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    // The settings file the user's preferences live in.
    void writeSettings(const QByteArray& iniBody) const
    {
        QFile file(home_ + QStringLiteral("/.config/Orvelle/Orvelle.conf"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[General]\n" + iniBody);
    }

    // Variables a test sets differently for the runs it starts, and those it takes away.
    QHash<QString, QString> environmentOverrides;
    QStringList environmentRemovals;

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The test process runs offscreen; orvelle gets the display a desktop session gives it.
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.insert(QStringLiteral("HOME"), home_);
        env.insert(QStringLiteral("USER"), QStringLiteral("e2euser"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home_ + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome());
        env.insert(QStringLiteral("XDG_CACHE_HOME"), dir_.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_STATE_HOME"), dir_.filePath(QStringLiteral("state")));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_->address());
        for (auto it = environmentOverrides.cbegin(); it != environmentOverrides.cend(); ++it)
            env.insert(it.key(), it.value());
        for (const QString& name : environmentRemovals) env.remove(name);
        return env;
    }

    // Starts orvelle with these arguments; the caller waits for it.
    std::unique_ptr<QProcess> start(const QStringList& arguments)
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment());
        process->setWorkingDirectory(home_);
        // Files, not pipes: a notification keeper it leaves behind must not hold our ends open.
        const QString output = dir_.filePath(QStringLiteral("run-%1.out").arg(++runs_));
        process->setStandardOutputFile(output);
        process->setStandardErrorFile(output);
        process->setProperty("output", output);
        process->start(QStringLiteral(ORVELLE_BINARY), arguments);
        EXPECT_TRUE(process->waitForStarted(kWaitMs));
        return process;
    }

    // Starts orvelle as from a shell: its standard output and error are the terminal `pty`.
    // With a `script`, an actual shell runs it with "$0" the orvelle binary and "$@" the
    // arguments, and execs orvelle itself (same process): for arguments only a shell can make,
    // such as a name whose bytes are not UTF-8, which a QString cannot carry.
    std::unique_ptr<QProcess> startOnTerminal(const QStringList& arguments, const PseudoTerminal& pty,
                                              const QString& script = {})
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment());
        process->setWorkingDirectory(home_);
        const int terminal = pty.childEnd();
        process->setChildProcessModifier([terminal] {
            ::dup2(terminal, STDOUT_FILENO);
            ::dup2(terminal, STDERR_FILENO);
        });
        if (script.isEmpty())
            process->start(QStringLiteral(ORVELLE_BINARY), arguments);
        else
            process->start(QStringLiteral("/bin/sh"),
                           QStringList{QStringLiteral("-c"), script, QStringLiteral(ORVELLE_BINARY)} + arguments);
        EXPECT_TRUE(process->waitForStarted(kWaitMs));
        return process;
    }

    // Waited for on the event loop: the fake services live in this process and must answer.
    OrvelleRun finish(QProcess& process, int timeoutMs = kWaitMs)
    {
        OrvelleRun run;
        QSignalSpy finished(&process, &QProcess::finished);
        run.finished = process.state() == QProcess::NotRunning || finished.wait(timeoutMs);
        if (!run.finished) {
            process.kill();
            process.waitForFinished(5000);
        }
        run.exitStatus = process.exitStatus();
        run.exitCode = process.exitCode();
        QFile output(process.property("output").toString());
        if (output.open(QIODevice::ReadOnly))
            run.output = QString::fromUtf8(output.readAll());
        return run;
    }

    OrvelleRun runOrvelle(const QStringList& arguments, int timeoutMs = kWaitMs)
    {
        auto process = start(arguments);
        return finish(*process, timeoutMs);
    }

    // Every log file the runs wrote, in name order.
    std::string logText() const
    {
        QStringList files;
        QDirIterator it(dataHome(), {QStringLiteral("log_*.log")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) files << it.next();
        files.sort();
        QString text;
        for (const QString& path : files) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(file.readAll());
        }
        return text.toStdString();
    }

    bool waitUntilGone(const QString& busName) const
    {
        QDBusServiceWatcher watcher(busName, observer_, QDBusServiceWatcher::WatchForUnregistration);
        QSignalSpy gone(&watcher, &QDBusServiceWatcher::serviceUnregistered);
        return !observer_.interface()->isServiceRegistered(busName).value() || gone.wait(kWaitMs) ||
               !observer_.interface()->isServiceRegistered(busName).value();
    }

    // A process this test did not start itself (a notification keeper starts it); it is ended
    // at tear-down if it is still there.
    void adopt(qint64 pid) { startedElsewhere_ << pid; }

    static bool isAlive(qint64 pid)
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray text = stat.readAll();
        const qsizetype close = text.lastIndexOf(')');
        return close >= 0 && text.size() > close + 2 && text.at(close + 2) != 'Z' && text.at(close + 2) != 'X';
    }

    // An orvelle process (not one started by this test) whose arguments hold `argument` and
    // that runs in this test's home.
    std::optional<qint64> findOrvelleWith(const QString& argument) const
    {
        const QByteArray homeEntry = "HOME=" + home_.toLocal8Bit();
        QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
        while (it.hasNext()) {
            bool isPid = false;
            const qint64 pid = it.next().section(QLatin1Char('/'), -1).toLongLong(&isPid);
            if (!isPid || !isAlive(pid))
                continue;
            QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
            QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
            if (!cmdline.open(QIODevice::ReadOnly) || !environ.open(QIODevice::ReadOnly))
                continue;
            const QList<QByteArray> args = cmdline.readAll().split('\0');
            const QList<QByteArray> env = environ.readAll().split('\0');
            if (!args.isEmpty() && args.first() == QByteArray(ORVELLE_BINARY) && args.contains(argument.toUtf8()) &&
                env.contains(homeEntry))
                return pid;
        }
        return std::nullopt;
    }

    // Clicks the notification as a user would and waits for the orvelle run the click starts with
    // `payloadArgument`; that run is the test's to end, like the ones it started itself. Nothing
    // when no such run appeared (reported as a failure).
    std::optional<qint64> runStartedByClick(const FakeNotificationServer::Notification& notification,
                                            const QString& payloadArgument)
    {
        notifications->click(notification);
        std::optional<qint64> started;
        const bool found =
            QTest::qWaitFor([&] { return (started = findOrvelleWith(payloadArgument)).has_value(); }, kWaitMs);
        EXPECT_TRUE(found) << "no orvelle process was started with " << payloadArgument.toStdString();
        if (started)
            adopt(*started);
        return started;
    }

    static void expectCleanExit(const OrvelleRun& run)
    {
        ASSERT_TRUE(run.finished) << "orvelle did not end; its output:\n" << run.output.toStdString();
        EXPECT_EQ(run.exitStatus, QProcess::NormalExit) << run.output.toStdString();
        EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    }

    // Like a user, one by one; then their keepers are waited for. One keeper holding several
    // leaves only with the last, so none is waited for before all are down.
    void takeDownNotifications()
    {
        QStringList senders;
        for (const auto& notification : notifications->notifications) {
            if (!observer_.interface()->isServiceRegistered(notification.sender).value())
                continue;
            notifications->dismiss(notification);
            if (!senders.contains(notification.sender))
                senders << notification.sender;
        }
        for (const QString& sender : senders) waitUntilGone(sender);
        notifications->notifications.clear();
        notifications->calls.clear();
    }

    // What the notification server was shown, as "title | body".
    QStringList titlesAndBodies() const
    {
        QStringList shown;
        for (const auto& notification : notifications->notifications)
            shown << notification.summary + QStringLiteral(" | ") + notification.body;
        return shown;
    }

    std::unique_ptr<FakeNotificationServer> notifications;
    std::unique_ptr<FakeFileManagerService> fileManager;

    // A further service of the desktop, on the runs' session bus.
    QDBusConnection connectToSessionBus(const QString& name) { return bus_->connect(name); }

private:
    QTemporaryDir dir_;
    QString home_;
    std::unique_ptr<testing::PrivateSessionBus> bus_;
    QDBusConnection observer_{QString()};
    QList<qint64> startedElsewhere_;
    int runs_ = 0;
};

}  // namespace orvelle::e2e
