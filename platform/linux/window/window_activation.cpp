#include "window_activation.h"

#include <QByteArray>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace orvelle::platform {

namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

bool windowManagerSupports(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t wanted)
{
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, root, atom(connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 0, 4096), nullptr);
    bool found = false;
    if (reply && reply->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / 4;
        for (int i = 0; i < count && !found; ++i) found = atoms[i] == wanted;
    }
    std::free(reply);
    return found;
}

// Both names in one round trip to the server.
std::pair<xcb_atom_t, xcb_atom_t> atoms(xcb_connection_t* connection, const char* first, const char* second)
{
    const xcb_intern_atom_cookie_t cookies[2] = {
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(first)), first),
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(second)), second)};
    xcb_atom_t result[2] = {XCB_ATOM_NONE, XCB_ATOM_NONE};
    for (int i = 0; i < 2; ++i) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookies[i], nullptr);
        if (reply)
            result[i] = reply->atom;
        std::free(reply);
    }
    return {result[0], result[1]};
}

// The launcher shows that the application is starting until it hears that the start is over
// (the freedesktop startup notification "remove" message, in 20-byte pieces to the root window).
void sendStartupRemove(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window, const QString& id)
{
    QByteArray quoted = id.toUtf8();
    quoted.replace('\\', "\\\\").replace('"', "\\\"");
    const QByteArray message = "remove: ID=\"" + quoted + "\"" + QByteArray(1, '\0');
    const auto [begin, more] = atoms(connection, "_NET_STARTUP_INFO_BEGIN", "_NET_STARTUP_INFO");
    constexpr qsizetype kChunk = 20;
    for (qsizetype offset = 0; offset < message.size(); offset += kChunk) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = window;
        event.type = offset == 0 ? begin : more;
        std::memcpy(event.data.data8, message.constData() + offset,
                    static_cast<size_t>(std::min(kChunk, message.size() - offset)));
        xcb_send_event(connection, 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE, reinterpret_cast<const char*>(&event));
    }
}

xcb_connection_t* x11Connection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootOf(xcb_connection_t* connection)
{
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

// What Qt does to activate a window, but at the time the launcher gave: Qt would use the time of
// the last event it saw, which the desktop takes for a window stealing the focus.
void activateAt(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window, quint32 time)
{
    const xcb_atom_t activeWindow = atom(connection, "_NET_ACTIVE_WINDOW");
    if (windowManagerSupports(connection, root, activeWindow)) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = activeWindow;
        event.data.data32[0] = 1;  // from an application
        event.data.data32[1] = time;
        xcb_send_event(connection, 0, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
    } else {
        xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, window, time);
    }
}

}  // namespace

QString activationTokenFromEnvironment()
{
    const QString wayland = qEnvironmentVariable("XDG_ACTIVATION_TOKEN");
    return wayland.isEmpty() ? startupIdFromEnvironment() : wayland;
}

QString startupIdFromEnvironment()
{
    return qEnvironmentVariable("DESKTOP_STARTUP_ID");
}

void endStartupFeedback(const QString& startupId)
{
    if (startupId.isEmpty())
        return;
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return;
    // Like Qt when it shows a window: the message is the root window's, as no window of ours is.
    const xcb_window_t root = rootOf(connection);
    sendStartupRemove(connection, root, root, startupId);
    xcb_flush(connection);
}

OwnStartupFeedback::OwnStartupFeedback(QString startupId) : startupId_(std::move(startupId))
{
    if (!startupId_.isEmpty() && qApp)
        qApp->installEventFilter(this);
}

OwnStartupFeedback::~OwnStartupFeedback() = default;

void OwnStartupFeedback::finish()
{
    if (!windowShown_)
        endStartupFeedback(startupId_);
    startupId_.clear();
    if (qApp)
        qApp->removeEventFilter(this);
}

bool OwnStartupFeedback::eventFilter(QObject* watched, QEvent* event)
{
    // What makes Qt end the feedback itself: a top-level window about to be shown.
    if (event->type() == QEvent::Show && watched->isWindowType() && static_cast<QWindow*>(watched)->isTopLevel()) {
        windowShown_ = true;
        qApp->removeEventFilter(this);
    }
    return false;
}

std::optional<quint32> startupIdTime(const QString& startupId)
{
    const qsizetype at = startupId.lastIndexOf(QLatin1String("_TIME"));
    if (at < 0)
        return std::nullopt;
    const QStringView digits = QStringView(startupId).mid(at + 5);
    bool ok = false;
    const quint32 time = digits.toUInt(&ok);
    if (!ok || digits.isEmpty() || !digits.front().isDigit())
        return std::nullopt;
    return time;
}

void raiseAndActivate(QWidget& window, const QString& token)
{
    if (!window.isVisible()) {
        // Still starting: it comes to the front when it is shown, and the start that asked for it
        // is over now.
        endStartupFeedback(token);
        return;
    }
    if (window.isMinimized())
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.raise();

    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("wayland") && !token.isEmpty()) {
        // Qt's Wayland activation takes the token from here, once.
        qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
        window.activateWindow();
        return;
    }
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (platform != QLatin1String("xcb") || !x11 || token.isEmpty()) {
        window.activateWindow();
        return;
    }
    xcb_connection_t* connection = x11->connection();
    const xcb_window_t root = rootOf(connection);
    const auto id = static_cast<xcb_window_t>(window.winId());
    if (const std::optional<quint32> time = startupIdTime(token))
        activateAt(connection, root, id, *time);
    else
        window.activateWindow();
    sendStartupRemove(connection, root, id, token);
    xcb_flush(connection);
}

}  // namespace orvelle::platform
