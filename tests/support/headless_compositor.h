#pragma once

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <functional>
#include <optional>

#include <unistd.h>

namespace orvelle::testing {

// A Wayland desktop of the test's own, with no screen and no input devices, started as the
// user that scripts/run-unprivileged switches to when the test runs as root (sway refuses root),
// in a runtime folder of that user's; a client of any user reaches it through the socket's
// absolute path in WAYLAND_DISPLAY.
//  - sway (wlroots): a seat, the data-control protocol that wl-copy and wl-paste use, and
//    xdg-activation; asked for its windows through swaymsg.
//  - Weston: no seat at all without input devices, so no client in the background can reach
//    the clipboard.
class HeadlessCompositor {
public:
    enum class Kind { Sway, Weston };

    // `scripts` is the project's scripts folder (run-unprivileged).
    HeadlessCompositor(QString scripts, Kind kind = Kind::Sway) : scripts_(std::move(scripts)), kind_(kind) {}
    ~HeadlessCompositor()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            if (!process_.waitForFinished(5000)) {
                process_.kill();
                process_.waitForFinished(5000);
            }
        }
    }
    HeadlessCompositor(const HeadlessCompositor&) = delete;
    HeadlessCompositor& operator=(const HeadlessCompositor&) = delete;

    // Empty once the compositor takes clients; otherwise why it cannot start.
    QString start()
    {
        const QString name = kind_ == Kind::Sway ? QStringLiteral("sway") : QStringLiteral("weston");
        const QString program = QStandardPaths::findExecutable(name);
        if (program.isEmpty())
            return name + QStringLiteral(" is not installed (scripts/install-deps installs it)");
        if (!runtime_.isValid())
            return QStringLiteral("no temporary folder");
        QFile config(runtime_.filePath(QStringLiteral("config")));
        if (!config.open(QIODevice::WriteOnly))
            return QStringLiteral("cannot write the compositor's configuration");
        // A launcher's activation token brings a window to the front, as on the desktops that
        // honour them (sway's own default only marks the window urgent).
        config.write(
            "xwayland disable\n"
            "output HEADLESS-1 resolution 1280x1024\n"
            "focus_on_window_activation focus\n");
        config.close();
        if (::geteuid() == 0) {
            constexpr uid_t kUnprivileged = 65534;
            for (const QString& path : {runtime_.path(), config.fileName()}) {
                if (::chown(QFile::encodeName(path).constData(), kUnprivileged, kUnprivileged) != 0)
                    return QStringLiteral("cannot hand the runtime folder to the unprivileged user");
            }
        }
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH", QStringLiteral("/usr/bin:/bin")));
        environment.insert(QStringLiteral("HOME"), runtime_.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
        environment.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
        environment.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
        environment.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.setStandardOutputFile(runtime_.filePath(QStringLiteral("compositor.log")));
        const QStringList arguments =
            kind_ == Kind::Sway ? QStringList{program, QStringLiteral("-c"), config.fileName()}
                                : QStringList{program, QStringLiteral("--backend=headless-backend.so"),
                                              QStringLiteral("--no-config"), QStringLiteral("--socket=wayland-0")};
        process_.start(scripts_ + QStringLiteral("/run-unprivileged"), arguments);
        if (!process_.waitForStarted(10000))
            return name + QStringLiteral(" did not start: ") + process_.errorString();

        // sway opens its IPC socket last, once its outputs and the Wayland socket are set up.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            if (process_.state() == QProcess::NotRunning || process_.waitForFinished(0))
                return name + QStringLiteral(" ended at start (status %1): %2").arg(process_.exitCode()).arg(log());
            const QDir folder(runtime_.path());
            for (const QString& socket : folder.entryList({QStringLiteral("wayland-*")}, QDir::System)) {
                if (!socket.endsWith(QLatin1String(".lock")))
                    display_ = runtime_.filePath(socket);
            }
            const QStringList ipc = folder.entryList({QStringLiteral("sway-ipc.*.sock")}, QDir::System);
            if (!display_.isEmpty() && kind_ == Kind::Weston)
                return {};
            if (!display_.isEmpty() && !ipc.isEmpty()) {
                ipc_ = runtime_.filePath(ipc.first());
                if (message({QStringLiteral("-t"), QStringLiteral("get_version")}))
                    return {};
            }
            QThread::msleep(20);
        }
        return name + QStringLiteral(" did not open its sockets: ") + log();
    }

    // WAYLAND_DISPLAY for clients: the socket's absolute path.
    const QString& waylandDisplay() const { return display_; }

    // What swaymsg answers (sway only), as JSON; nothing when it fails.
    std::optional<QJsonDocument> message(const QStringList& arguments) const
    {
        QProcess swaymsg;
        swaymsg.start(QStringLiteral("swaymsg"),
                      QStringList{QStringLiteral("-s"), ipc_, QStringLiteral("-r")} + arguments);
        if (!swaymsg.waitForFinished(10000) || swaymsg.exitCode() != 0)
            return std::nullopt;
        return QJsonDocument::fromJson(swaymsg.readAllStandardOutput());
    }

    // The windows sway manages, each as sway describes it (app_id, pid, focused, visible, ...).
    QList<QJsonObject> windows() const
    {
        QList<QJsonObject> found;
        const std::optional<QJsonDocument> tree = message({QStringLiteral("-t"), QStringLiteral("get_tree")});
        if (!tree)
            return found;
        std::function<void(const QJsonObject&)> walk = [&](const QJsonObject& node) {
            if (node.contains(QStringLiteral("app_id")))
                found.append(node);
            for (const char* children : {"nodes", "floating_nodes"}) {
                for (const QJsonValue& child : node.value(QLatin1String(children)).toArray()) walk(child.toObject());
            }
        };
        walk(tree->object());
        return found;
    }

    // The window of the process with this id, if it shows one.
    std::optional<QJsonObject> windowOf(qint64 pid) const
    {
        for (const QJsonObject& window : windows()) {
            if (window.value(QStringLiteral("pid")).toInteger() == pid)
                return window;
        }
        return std::nullopt;
    }

    QString log() const
    {
        QFile file(runtime_.filePath(QStringLiteral("compositor.log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll().right(2000)) : QString();
    }

private:
    QString scripts_;
    QTemporaryDir runtime_;
    Kind kind_;
    QProcess process_;
    QString display_;
    QString ipc_;
};

}  // namespace orvelle::testing
