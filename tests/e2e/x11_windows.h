#pragma once

#include <QRect>
#include <QSize>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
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

}  // namespace orvelle::e2e
