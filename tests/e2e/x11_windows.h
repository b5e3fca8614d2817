#pragma once

#include <QByteArray>
#include <QRect>
#include <QSize>
#include <QStringList>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

namespace orvelle::e2e {

// What another client on the test's X display shows, as a window manager would see it.
class X11Display {
public:
    X11Display() : connection_(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(connection_) == 0)
            screen_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    }
    ~X11Display() { xcb_disconnect(connection_); }
    X11Display(const X11Display&) = delete;
    X11Display& operator=(const X11Display&) = delete;

    bool isOpen() const { return screen_ != nullptr; }
    QSize screenSize() const { return screen_ ? QSize(screen_->width_in_pixels, screen_->height_in_pixels) : QSize(); }

    // The mapped top-level windows of the process with this id.
    std::vector<xcb_window_t> visibleWindowsOf(qint64 pid)
    {
        std::vector<xcb_window_t> found;
        if (!screen_)
            return found;
        const xcb_atom_t pidAtom = atom("_NET_WM_PID");
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(connection_, xcb_query_tree(connection_, screen_->root), nullptr);
        if (!tree)
            return found;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            const xcb_window_t window = children[i];
            const std::vector<quint32> owner = cardinals(window, pidAtom, XCB_ATOM_CARDINAL);
            if (owner.empty() || owner.front() != static_cast<quint32>(pid))
                continue;
            xcb_get_window_attributes_reply_t* attributes =
                xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr);
            if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
                found.push_back(window);
            free(attributes);
        }
        free(tree);
        return found;
    }

    // Position on the screen and size (no window manager reparents on the test display).
    QRect geometry(xcb_window_t window)
    {
        xcb_get_geometry_reply_t* reply =
            xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
        if (!reply)
            return {};
        const QRect rect(reply->x, reply->y, reply->width, reply->height);
        free(reply);
        return rect;
    }

    // The smallest size the window tells window managers it may be given (ICCCM WM_NORMAL_HINTS).
    std::optional<QSize> minimumSizeHint(xcb_window_t window)
    {
        constexpr quint32 kMinSizeFlag = 1U << 4;
        const std::vector<quint32> hints = cardinals(window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS);
        if (hints.size() < 7 || (hints[0] & kMinSizeFlag) == 0)
            return std::nullopt;
        return QSize(static_cast<int>(hints[5]), static_cast<int>(hints[6]));
    }

    // What a window manager sends when the user clicks the window's close button.
    void requestClose(xcb_window_t window)
    {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = atom("WM_PROTOCOLS");
        event.data.data32[0] = atom("WM_DELETE_WINDOW");
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
        xcb_flush(connection_);
    }

    // A window of another application, mapped and holding the keyboard focus since `time`.
    xcb_window_t createFocusedWindow(xcb_timestamp_t time)
    {
        const xcb_window_t window = xcb_generate_id(connection_);
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, screen_->root, 0, 0, 1280, 1024, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual, XCB_CW_EVENT_MASK, &events);
        xcb_map_window(connection_, window);
        xcb_configure_window(connection_, window, XCB_CONFIG_WINDOW_STACK_MODE,
                             std::vector<uint32_t>{XCB_STACK_MODE_ABOVE}.data());
        xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_PARENT, window, time);
        xcb_flush(connection_);
        free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
        return window;
    }

    // The X server's clock now, as the time of a property change on `window` (which must listen
    // for property changes).
    xcb_timestamp_t serverTime(xcb_window_t window)
    {
        const xcb_atom_t name = atom("_ORVELLE_E2E_TIME");
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, name, XCB_ATOM_STRING, 8, 0, nullptr);
        xcb_flush(connection_);
        while (xcb_generic_event_t* event = xcb_wait_for_event(connection_)) {
            const bool isTime = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
                                reinterpret_cast<xcb_property_notify_event_t*>(event)->atom == name;
            const xcb_timestamp_t time = isTime ? reinterpret_cast<xcb_property_notify_event_t*>(event)->time : 0;
            free(event);
            if (isTime)
                return time;
        }
        return XCB_CURRENT_TIME;
    }

    xcb_window_t focusedWindow()
    {
        xcb_get_input_focus_reply_t* reply =
            xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr);
        const xcb_window_t focus = reply ? reply->focus : static_cast<xcb_window_t>(XCB_NONE);
        free(reply);
        return focus;
    }

    // The top-level windows from the bottom of the stack to its top.
    std::vector<xcb_window_t> stackingOrder()
    {
        std::vector<xcb_window_t> order;
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(connection_, xcb_query_tree(connection_, screen_->root), nullptr);
        if (tree) {
            const xcb_window_t* children = xcb_query_tree_children(tree);
            order.assign(children, children + xcb_query_tree_children_length(tree));
        }
        free(tree);
        return order;
    }

private:
    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(strlen(name)), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        free(reply);
        return result;
    }

    std::vector<quint32> cardinals(xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
    {
        std::vector<quint32> values;
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window, property, type, 0, 32), nullptr);
        if (reply && reply->format == 32) {
            const auto* data = static_cast<const quint32*>(xcb_get_property_value(reply));
            values.assign(data, data + xcb_get_property_value_length(reply) / 4);
        }
        free(reply);
        return values;
    }

    xcb_connection_t* connection_;
    xcb_screen_t* screen_ = nullptr;
};

// Listens on the root window for startup notification messages, as a launcher that shows a busy
// cursor until the application it started says its start is over. A connection of its own, so
// that no other wait on the display takes its events.
class StartupMessages {
public:
    StartupMessages() : connection_(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(connection_) != 0)
            return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        begin_ = atom("_NET_STARTUP_INFO_BEGIN");
        more_ = atom("_NET_STARTUP_INFO");
        // The messages go to the root window with this mask; other clients' masks stay as they are.
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        free(xcb_request_check(connection_,
                               xcb_change_window_attributes_checked(connection_, root_, XCB_CW_EVENT_MASK, &events)));
        listening_ = true;
    }
    ~StartupMessages() { xcb_disconnect(connection_); }
    StartupMessages(const StartupMessages&) = delete;
    StartupMessages& operator=(const StartupMessages&) = delete;

    bool isListening() const { return listening_; }

    // Every whole message received so far, in order. A round trip first, so that what the server
    // had handled before the call is in.
    QStringList received()
    {
        free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE)
                take(*reinterpret_cast<xcb_client_message_event_t*>(event));
            free(event);
        }
        return complete_;
    }

    // The ids of the starts whose end the messages so far announce, in order.
    QStringList removedIds()
    {
        QStringList ids;
        for (const QString& message : received()) {
            if (const std::optional<QString> id = removedId(message))
                ids << *id;
        }
        return ids;
    }

    // The ID of a "remove" message, read as launchers read it: after the message type and a
    // colon, KEY=VALUE pairs apart by blanks, a value either bare up to the next blank or in
    // double quotes with backslash escapes.
    static std::optional<QString> removedId(const QString& message)
    {
        const QString prefix = QStringLiteral("remove:");
        if (!message.startsWith(prefix))
            return std::nullopt;
        qsizetype at = prefix.size();
        while (at < message.size()) {
            while (at < message.size() && message.at(at) == u' ') ++at;
            const qsizetype equals = message.indexOf(u'=', at);
            if (equals < 0)
                return std::nullopt;
            const QString key = message.mid(at, equals - at);
            QString value;
            at = equals + 1;
            if (at < message.size() && message.at(at) == u'"') {
                for (++at; at < message.size() && message.at(at) != u'"'; ++at) {
                    if (message.at(at) == u'\\' && at + 1 < message.size())
                        ++at;
                    value += message.at(at);
                }
                ++at;
            } else {
                for (; at < message.size() && message.at(at) != u' '; ++at) value += message.at(at);
            }
            if (key == QLatin1String("ID"))
                return value;
        }
        return std::nullopt;
    }

private:
    // A message comes in 20-byte pieces, the first of type _NET_STARTUP_INFO_BEGIN, all from one
    // window, and ends at its first zero byte.
    void take(const xcb_client_message_event_t& event)
    {
        if (event.format != 8 || (event.type != begin_ && event.type != more_))
            return;
        QByteArray& partial = partial_[event.window];
        if (event.type == begin_)
            partial.clear();
        const auto* bytes = reinterpret_cast<const char*>(event.data.data8);
        const QByteArray piece(bytes, 20);
        const qsizetype end = piece.indexOf('\0');
        partial += end < 0 ? piece : piece.left(end);
        if (end >= 0) {
            complete_ << QString::fromUtf8(partial);
            partial_.erase(event.window);
        }
    }

    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(strlen(name)), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        free(reply);
        return result;
    }

    xcb_connection_t* connection_;
    xcb_window_t root_ = XCB_NONE;
    xcb_atom_t begin_ = XCB_ATOM_NONE;
    xcb_atom_t more_ = XCB_ATOM_NONE;
    bool listening_ = false;
    std::map<xcb_window_t, QByteArray> partial_;
    QStringList complete_;
};

}  // namespace orvelle::e2e
