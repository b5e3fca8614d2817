#pragma once

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <chrono>
#include <functional>
#include <optional>

#include <signal.h>
#include <unistd.h>

namespace orvelle::testing {

// A Wayland desktop of the test's own, with no screen and no input devices, started as the
// user that scripts/run-unprivileged switches to when the test runs as root (sway refuses root),
// in a runtime folder of that user's; a client of any user reaches it through the socket's
// absolute path in WAYLAND_DISPLAY.
//  - sway (wlroots): a seat, the data-control protocol that wl-copy and wl-paste use, and
//    xdg-activation; asked for its windows through swaymsg. A key typed with wtype, whose virtual
//    keyboard the seat has only while it types.
//  - Weston: no seat at all without input devices, so no client in the background can reach
//    the clipboard.
//  - Mutter (GNOME's compositor): a seat whose keyboard is the virtual one of a remote-desktop
//    session the compositor gives the test over its D-Bus interface, as a GNOME session has a
//    keyboard; no data-control protocol, so wl-copy takes the clipboard through a window of its
//    own that gets the focus. It tells nobody about its windows.
//  - KWin (KDE's compositor): a seat with a keyboard, data-control and xdg-activation; asked for
//    its windows through a KWin script, and typed on through its fake input, which it offers to
//    processes of its own user only.
// Mutter and KWin run on a session bus of their own, which the test's user may use too.
class HeadlessCompositor {
public:
    enum class Kind { Sway, Weston, Mutter, KWin };

    static QString nameOf(Kind kind)
    {
        switch (kind) {
            case Kind::Sway:
                return QStringLiteral("sway");
            case Kind::Weston:
                return QStringLiteral("Weston");
            case Kind::Mutter:
                return QStringLiteral("Mutter");
            case Kind::KWin:
                return QStringLiteral("KWin");
        }
        return {};
    }

    // `scripts` is the project's scripts folder (run-unprivileged).
    HeadlessCompositor(QString scripts, Kind kind = Kind::Sway) : scripts_(std::move(scripts)), kind_(kind) {}
    ~HeadlessCompositor()
    {
        if (bus_)
            QDBusConnection::disconnectFromBus(bus_->name());
        if (group_ <= 0)
            return;
        // The whole session: the compositor and the bus it runs on.
        ::kill(-group_, SIGTERM);
        if (!process_.waitForFinished(5000))
            ::kill(-group_, SIGKILL);
        process_.waitForFinished(5000);
        if (::kill(-group_, 0) == 0) {
            QThread::msleep(100);
            ::kill(-group_, SIGKILL);
        }
    }
    HeadlessCompositor(const HeadlessCompositor&) = delete;
    HeadlessCompositor& operator=(const HeadlessCompositor&) = delete;

    Kind kind() const { return kind_; }

    // Empty once the compositor takes clients; otherwise why it cannot start.
    QString start()
    {
        const QString name = nameOf(kind_);
        const QString executable = QStandardPaths::findExecutable(executableName());
        if (executable.isEmpty())
            return name + QStringLiteral(" is not installed (scripts/install-deps installs it)");
        if ((kind_ == Kind::Mutter || kind_ == Kind::KWin) &&
            (sessionBus_ = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"))).isEmpty())
            return QStringLiteral("dbus-run-session is not installed (scripts/install-deps installs it)");
        if (!runtime_.isValid())
            return QStringLiteral("no temporary folder");
        QString program = executable;
        if (kind_ == Kind::KWin) {
            // kwin_wayland carries a file capability (to raise its own limits) that a container's
            // bounding set may lack, and then nobody may run it at all; a copy without it runs.
            program = runtime_.filePath(QStringLiteral("kwin_wayland"));
            if (!QFile::copy(executable, program))
                return QStringLiteral("cannot copy kwin_wayland");
        }
        const std::optional<QString> configuration = writeConfiguration();
        if (!configuration)
            return QStringLiteral("cannot write the compositor's configuration");
        if (::geteuid() == 0) {
            constexpr uid_t kUnprivileged = 65534;
            QStringList owned{runtime_.path()};
            if (!configuration->isEmpty())
                owned << *configuration;
            for (const QString& path : owned) {
                if (::chown(QFile::encodeName(path).constData(), kUnprivileged, kUnprivileged) != 0)
                    return QStringLiteral("cannot hand the runtime folder to the unprivileged user");
            }
        }
        process_.setProcessEnvironment(compositorEnvironment());
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.setStandardOutputFile(runtime_.filePath(QStringLiteral("compositor.log")));
        // A session of its own, so that it ends as a whole: Mutter and KWin run under
        // dbus-run-session, which does not pass an end on.
        process_.setChildProcessModifier([] { ::setsid(); });
        process_.start(scripts_ + QStringLiteral("/run-unprivileged"), arguments(program));
        if (!process_.waitForStarted(10000))
            return name + QStringLiteral(" did not start: ") + process_.errorString();
        group_ = static_cast<pid_t>(process_.processId());

        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            if (process_.state() == QProcess::NotRunning || process_.waitForFinished(0))
                return name + QStringLiteral(" ended at start (status %1): %2").arg(process_.exitCode()).arg(log());
            const QDir folder(runtime_.path());
            for (const QString& socket : folder.entryList({QStringLiteral("wayland-*")}, QDir::System)) {
                if (!socket.endsWith(QLatin1String(".lock")))
                    display_ = runtime_.filePath(socket);
            }
            if (!display_.isEmpty() && ready(folder))
                return kind_ == Kind::Mutter ? startRemoteDesktop() : QString();
            QThread::msleep(20);
        }
        return name + QStringLiteral(" did not open its sockets: ") + log();
    }

    // WAYLAND_DISPLAY for clients: the socket's absolute path.
    const QString& waylandDisplay() const { return display_; }

    // What swaymsg answers (sway only), as JSON; nothing when it fails.
    std::optional<QJsonDocument> message(const QStringList& arguments) const
    {
        if (kind_ != Kind::Sway)
            return std::nullopt;
        QProcess swaymsg;
        swaymsg.start(QStringLiteral("swaymsg"),
                      QStringList{QStringLiteral("-s"), ipc_, QStringLiteral("-r")} + arguments);
        if (!swaymsg.waitForFinished(10000) || swaymsg.exitCode() != 0)
            return std::nullopt;
        return QJsonDocument::fromJson(swaymsg.readAllStandardOutput());
    }

    // Whether windows() tells: sway and KWin do.
    bool listsWindows() const { return kind_ == Kind::Sway || kind_ == Kind::KWin; }

    // The windows the compositor manages, each with its app_id, pid, and whether it is focused
    // and whether it asks for attention ("urgent").
    QList<QJsonObject> windows() const
    {
        QList<QJsonObject> found;
        if (kind_ == Kind::KWin) {
            const std::optional<QJsonValue> list = runKWinScript(
                QStringLiteral("const found = [];"
                               "for (const w of workspace.clientList())"
                               "  found.push({app_id: String(w.resourceClass), pid: w.pid, focused: w.active,"
                               "              urgent: w.demandsAttention});"
                               "report(found);"));
            for (const QJsonValue& window : list.value_or(QJsonValue()).toArray()) found.append(window.toObject());
            return found;
        }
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

    // Asks the window of the process with this id to close, as its close button does. Mutter
    // cannot be told which window: there the focused one gets Alt+F4, GNOME's key to close.
    bool closeWindowOf(qint64 pid) const
    {
        switch (kind_) {
            case Kind::Sway:
                return message({QStringLiteral("[pid=%1]").arg(pid), QStringLiteral("kill")}).has_value();
            case Kind::KWin:
                return runKWinScript(QStringLiteral("let closed = false;"
                                                    "for (const w of workspace.clientList())"
                                                    "  if (w.pid == %1) { w.closeWindow(); closed = true; }"
                                                    "report(closed);")
                                         .arg(pid))
                    .value_or(QJsonValue(false))
                    .toBool();
            case Kind::Mutter:
                return remoteDesktopKeys({kKeyLeftAlt, kKeyF4}).isEmpty();
            case Kind::Weston:
                return false;
        }
        return false;
    }

    // Presses and releases Shift on the seat's keyboard, as a user typing: the focused window gets
    // the key, with the serial a launcher asks for an activation token with. Empty once typed,
    // otherwise why not. `kwinFakeKey` is the program that types through KWin's fake input
    // (tests/helpers/wayland_fake_key.cpp).
    QString pressKey(const QString& kwinFakeKey) const
    {
        switch (kind_) {
            case Kind::Mutter:
                return remoteDesktopKeys({kKeyLeftShift});
            case Kind::Sway: {
                // The keyboard joins the seat as wtype starts; the pause lets the windows' clients take
                // it before the key comes.
                QProcess wtype;
                QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
                environment.insert(QStringLiteral("WAYLAND_DISPLAY"), display_);
                wtype.setProcessEnvironment(environment);
                wtype.start(QStringLiteral("wtype"), {QStringLiteral("-s"), QStringLiteral("300"), QStringLiteral("-k"),
                                                      QStringLiteral("Shift_L")});
                if (!wtype.waitForFinished(10000) || wtype.exitStatus() != QProcess::NormalExit ||
                    wtype.exitCode() != 0)
                    return QStringLiteral("wtype failed: ") + wtype.errorString() +
                           QString::fromUtf8(wtype.readAllStandardError());
                return {};
            }
            case Kind::KWin: {
                // Run from the runtime folder, which the compositor's user reaches wherever the
                // build is.
                const QString typist = runtime_.filePath(QStringLiteral("fake-key"));
                if (!QFile::exists(typist) && !QFile::copy(kwinFakeKey, typist))
                    return QStringLiteral("cannot copy ") + kwinFakeKey;
                QProcess typer;
                QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
                environment.insert(QStringLiteral("WAYLAND_DISPLAY"), display_);
                environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
                typer.setProcessEnvironment(environment);
                typer.setProcessChannelMode(QProcess::MergedChannels);
                typer.start(scripts_ + QStringLiteral("/run-unprivileged"), {typist});
                if (!typer.waitForFinished(10000) || typer.exitStatus() != QProcess::NormalExit ||
                    typer.exitCode() != 0)
                    return QStringLiteral("KWin's fake input did not type (status %1): ").arg(typer.exitCode()) +
                           QString::fromUtf8(typer.readAll());
                return {};
            }
            case Kind::Weston:
                return QStringLiteral("Weston has no keyboard here");
        }
        return {};
    }

    QString log() const
    {
        QFile file(runtime_.filePath(QStringLiteral("compositor.log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll().right(2000)) : QString();
    }

private:
    // Linux input event codes, as a keyboard sends them.
    static constexpr unsigned kKeyLeftShift = 42;
    static constexpr unsigned kKeyLeftAlt = 56;
    static constexpr unsigned kKeyF4 = 62;

    QString executableName() const
    {
        switch (kind_) {
            case Kind::Sway:
                return QStringLiteral("sway");
            case Kind::Weston:
                return QStringLiteral("weston");
            case Kind::Mutter:
                return QStringLiteral("mutter");
            case Kind::KWin:
                return QStringLiteral("kwin_wayland");
        }
        return {};
    }

    QString busAddress() const { return QStringLiteral("unix:path=") + runtime_.filePath(QStringLiteral("bus")); }

    // The file the compositor reads, written: its path, empty for none; nothing when it cannot be.
    std::optional<QString> writeConfiguration() const
    {
        QByteArray text;
        QString path;
        if (kind_ == Kind::Sway) {
            path = runtime_.filePath(QStringLiteral("config"));
            // A launcher's activation token brings a window to the front, as on the desktops that
            // honour them (sway's own default only marks the window urgent).
            text =
                "xwayland disable\n"
                "output HEADLESS-1 resolution 1280x1024\n"
                "focus_on_window_activation focus\n";
        } else if (kind_ == Kind::Mutter || kind_ == Kind::KWin) {
            // A session bus whose every user may connect: the compositor's and the test's.
            path = runtime_.filePath(QStringLiteral("bus.conf"));
            text =
                "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                "<busconfig>\n"
                "  <type>session</type>\n"
                "  <listen>" +
                busAddress().toUtf8() +
                "</listen>\n"
                "  <auth>EXTERNAL</auth>\n"
                "  <policy context=\"default\">\n"
                "    <allow user=\"*\"/>\n"
                "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                "    <allow eavesdrop=\"true\"/>\n"
                "    <allow own=\"*\"/>\n"
                "  </policy>\n"
                "</busconfig>\n";
        } else {
            return QString();
        }
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            return std::nullopt;
        return path;
    }

    QProcessEnvironment compositorEnvironment() const
    {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH", QStringLiteral("/usr/bin:/bin")));
        environment.insert(QStringLiteral("HOME"), runtime_.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
        // Settings and caches in the runtime folder, not in the unprivileged user's home.
        for (const char* variable : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
            environment.insert(QLatin1String(variable), runtime_.path());
        switch (kind_) {
            case Kind::Sway:
                environment.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
                environment.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
                environment.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
                break;
            case Kind::Mutter:
                environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
                break;
            case Kind::KWin:
                // Composited in software with QPainter, cheaper than OpenGL through llvmpipe; fake
                // input for the test's own user without a desktop file that asks for it.
                environment.insert(QStringLiteral("KWIN_COMPOSE"), QStringLiteral("Q"));
                environment.insert(QStringLiteral("KWIN_WAYLAND_NO_PERMISSION_CHECKS"), QStringLiteral("1"));
                break;
            case Kind::Weston:
                break;
        }
        return environment;
    }

    QStringList arguments(const QString& program) const
    {
        const QStringList onOwnBus{sessionBus_,
                                   QStringLiteral("--config-file=") + runtime_.filePath(QStringLiteral("bus.conf")),
                                   QStringLiteral("--")};
        switch (kind_) {
            case Kind::Sway:
                return {program, QStringLiteral("-c"), runtime_.filePath(QStringLiteral("config"))};
            case Kind::Weston:
                return {program, QStringLiteral("--backend=headless-backend.so"), QStringLiteral("--no-config"),
                        QStringLiteral("--socket=wayland-0")};
            case Kind::Mutter:
                return onOwnBus + QStringList{program,
                                              QStringLiteral("--headless"),
                                              QStringLiteral("--wayland"),
                                              QStringLiteral("--no-x11"),
                                              QStringLiteral("--virtual-monitor"),
                                              QStringLiteral("1280x1024"),
                                              QStringLiteral("--wayland-display=wayland-0")};
            case Kind::KWin:
                return onOwnBus + QStringList{program,
                                              QStringLiteral("--virtual"),
                                              QStringLiteral("--no-lockscreen"),
                                              QStringLiteral("--no-global-shortcuts"),
                                              QStringLiteral("--no-kactivities"),
                                              QStringLiteral("--socket=wayland-0"),
                                              QStringLiteral("--width=1280"),
                                              QStringLiteral("--height=1024")};
        }
        return {};
    }

    // Whether the compositor, its Wayland socket open, is through with starting: sway opens its
    // IPC socket last; Mutter and KWin take their names on the bus once they are set up.
    bool ready(const QDir& folder)
    {
        switch (kind_) {
            case Kind::Weston:
                return true;
            case Kind::Sway: {
                const QStringList ipc = folder.entryList({QStringLiteral("sway-ipc.*.sock")}, QDir::System);
                if (ipc.isEmpty())
                    return false;
                ipc_ = runtime_.filePath(ipc.first());
                return message({QStringLiteral("-t"), QStringLiteral("get_version")}).has_value();
            }
            case Kind::Mutter:
            case Kind::KWin: {
                if (!folder.exists(QStringLiteral("bus")))
                    return false;
                if (!bus_ || !bus_->isConnected()) {
                    if (bus_)
                        QDBusConnection::disconnectFromBus(bus_->name());
                    bus_.emplace(QDBusConnection::connectToBus(
                        busAddress(),
                        QStringLiteral("compositor-") + QUuid::createUuid().toString(QUuid::WithoutBraces)));
                }
                const QString service = kind_ == Kind::Mutter ? QStringLiteral("org.gnome.Mutter.RemoteDesktop")
                                                              : QStringLiteral("org.kde.KWin");
                return bus_->isConnected() && bus_->interface()->isServiceRegistered(service).value();
            }
        }
        return false;
    }

    QDBusMessage call(const QString& service, const QString& path, const QString& interface, const QString& method,
                      const QVariantList& arguments = {}) const
    {
        QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
        message.setArguments(arguments);
        return bus_->call(message, QDBus::Block, 10000);
    }

    // A remote-desktop session, which lasts as long as the test's connection to the bus: the
    // seat's keyboard. The keyboard joins the seat with the session's first key.
    QString startRemoteDesktop()
    {
        const QString service = QStringLiteral("org.gnome.Mutter.RemoteDesktop");
        const QDBusMessage created =
            call(service, QStringLiteral("/org/gnome/Mutter/RemoteDesktop"), service, QStringLiteral("CreateSession"));
        if (created.type() != QDBusMessage::ReplyMessage || created.arguments().isEmpty())
            return QStringLiteral("Mutter gave no remote-desktop session: ") + created.errorMessage();
        remoteDesktop_ = created.arguments().constFirst().value<QDBusObjectPath>().path();
        const QDBusMessage started =
            call(service, remoteDesktop_, service + QStringLiteral(".Session"), QStringLiteral("Start"));
        if (started.type() != QDBusMessage::ReplyMessage)
            return QStringLiteral("Mutter's remote-desktop session did not start: ") + started.errorMessage();
        return remoteDesktopKeys({kKeyLeftShift});
    }

    // Presses the keys in order and releases them in reverse, through the remote-desktop session.
    QString remoteDesktopKeys(const QList<unsigned>& keys) const
    {
        if (!bus_ || remoteDesktop_.isEmpty())
            return QStringLiteral("no remote-desktop session");
        const QString service = QStringLiteral("org.gnome.Mutter.RemoteDesktop");
        QList<std::pair<unsigned, bool>> strokes;
        for (unsigned key : keys) strokes.append({key, true});
        for (auto key = keys.crbegin(); key != keys.crend(); ++key) strokes.append({*key, false});
        for (const auto& [key, pressed] : strokes) {
            const QDBusMessage reply = call(service, remoteDesktop_, service + QStringLiteral(".Session"),
                                            QStringLiteral("NotifyKeyboardKeycode"), {key, pressed});
            if (reply.type() != QDBusMessage::ReplyMessage)
                return QStringLiteral("Mutter took no key: ") + reply.errorMessage();
        }
        return {};
    }

    // Runs a KWin script whose `report(value)` gives what it found; nothing when it did not run.
    // KWin prints what a script prints to its log, where the answer is read.
    std::optional<QJsonValue> runKWinScript(const QString& body) const
    {
        if (!bus_)
            return std::nullopt;
        const QString name = QStringLiteral("orvelle_query_%1").arg(++scriptsRun_);
        const QString path = runtime_.filePath(name + QStringLiteral(".js"));
        QFile script(path);
        if (!script.open(QIODevice::WriteOnly))
            return std::nullopt;
        script.write(QStringLiteral("function report(value) { print(\"%1 \" + JSON.stringify({value: value})); }\n")
                         .arg(name)
                         .toUtf8() +
                     body.toUtf8());
        script.close();
        const QString service = QStringLiteral("org.kde.KWin");
        const QString scripting = QStringLiteral("org.kde.kwin.Scripting");
        std::optional<QJsonValue> answer;
        if (call(service, QStringLiteral("/Scripting"), scripting, QStringLiteral("loadScript"), {path, name}).type() ==
                QDBusMessage::ReplyMessage &&
            call(service, QStringLiteral("/Scripting"), scripting, QStringLiteral("start")).type() ==
                QDBusMessage::ReplyMessage) {
            const QByteArray marker = "js: " + name.toUtf8() + ' ';
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!answer && std::chrono::steady_clock::now() < deadline) {
                QFile file(runtime_.filePath(QStringLiteral("compositor.log")));
                if (file.open(QIODevice::ReadOnly)) {
                    const QByteArray text = file.readAll();
                    const qsizetype at = text.lastIndexOf(marker);
                    const qsizetype end = at < 0 ? -1 : text.indexOf('\n', at);
                    if (end > 0)
                        answer = QJsonDocument::fromJson(text.mid(at + marker.size(), end - at - marker.size()))
                                     .object()
                                     .value(QStringLiteral("value"));
                }
                if (!answer)
                    QThread::msleep(10);
            }
        }
        call(service, QStringLiteral("/Scripting"), scripting, QStringLiteral("unloadScript"), {name});
        QFile::remove(path);
        return answer;
    }

    QString scripts_;
    QTemporaryDir runtime_;
    Kind kind_;
    QProcess process_;
    pid_t group_ = 0;
    QString sessionBus_;
    QString display_;
    QString ipc_;
    std::optional<QDBusConnection> bus_;
    QString remoteDesktop_;
    mutable int scriptsRun_ = 0;
};

}  // namespace orvelle::testing
