#include "window_activation.h"

#include "wayland_activation.h"

#include <QByteArray>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace orvelle::platform {

namespace {

bool windowManagerSupports(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t wanted)
{
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, root, internAtom(connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 0, 4096), nullptr);
    bool found = false;
    if (reply && reply->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / 4;
        for (int i = 0; i < count && !found; ++i) found = atoms[i] == wanted;
    }
    std::free(reply);
    return found;
}

xcb_connection_t* x11Connection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// What Qt does to activate a window, but at the time the launcher gave: Qt would use the time of
// the last event it saw, which the desktop takes for a window stealing the focus.
void activateAt(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window, quint32 time)
{
    const xcb_atom_t activeWindow = internAtom(connection, "_NET_ACTIVE_WINDOW");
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

bool anyWindowVisible()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    const QWindowList windows = QGuiApplication::topLevelWindows();
    return std::any_of(windows.begin(), windows.end(), [](const QWindow* window) { return window->isVisible(); });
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
    // A start without a launcher's token (typed in a terminal): Qt would ask the compositor for
    // nothing, and the window would neither come up nor say that it wants to.
    if (platform == QLatin1String("wayland") && window.windowHandle() && activateWithOwnToken(*window.windowHandle()))
        return;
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
