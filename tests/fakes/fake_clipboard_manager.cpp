// A minimal X11 clipboard manager for tests: owns CLIPBOARD_MANAGER, and when a client that is
// going away asks it to SAVE_TARGETS, copies the clipboard's text and serves it from then on.
// Prints "ready" once it owns the manager selection and "saved" after each hand-over.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

xcb_connection_t* connection = nullptr;

xcb_atom_t intern(const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

void notify(const xcb_selection_request_event_t& request, xcb_atom_t property)
{
    xcb_selection_notify_event_t event{};
    event.response_type = XCB_SELECTION_NOTIFY;
    event.time = request.time;
    event.requestor = request.requestor;
    event.selection = request.selection;
    event.target = request.target;
    event.property = property;
    xcb_send_event(connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(connection);
}

}  // namespace

int main()
{
    connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return 1;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);

    const xcb_atom_t manager = intern("CLIPBOARD_MANAGER");
    const xcb_atom_t saveTargets = intern("SAVE_TARGETS");
    const xcb_atom_t clipboard = intern("CLIPBOARD");
    const xcb_atom_t utf8 = intern("UTF8_STRING");
    const xcb_atom_t targets = intern("TARGETS");
    const xcb_atom_t text = intern("TEXT");
    const xcb_atom_t saved = intern("ORVELLE_SAVED");

    xcb_set_selection_owner(connection, window, manager, XCB_CURRENT_TIME);
    xcb_flush(connection);
    std::printf("ready\n");
    std::fflush(stdout);

    std::string content;
    xcb_selection_request_event_t pendingSave{};
    bool saving = false;
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_SELECTION_REQUEST) {
            const auto request = *reinterpret_cast<xcb_selection_request_event_t*>(event);
            if (request.selection == manager && request.target == saveTargets && !saving) {
                // Fetch the text from the client that is leaving, while it still answers.
                pendingSave = request;
                saving = true;
                xcb_convert_selection(connection, window, clipboard, utf8, saved, XCB_CURRENT_TIME);
                xcb_flush(connection);
            } else if (request.selection == clipboard && request.target == targets) {
                const std::vector<xcb_atom_t> offered{targets, utf8, XCB_ATOM_STRING, text};
                xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, request.property,
                                    XCB_ATOM_ATOM, 32, offered.size(), offered.data());
                notify(request, request.property);
            } else if (request.selection == clipboard &&
                       (request.target == utf8 || request.target == XCB_ATOM_STRING || request.target == text)) {
                xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, request.property,
                                    request.target, 8, content.size(), content.data());
                notify(request, request.property);
            } else {
                notify(request, XCB_ATOM_NONE);
            }
        } else if (type == XCB_SELECTION_NOTIFY && saving) {
            const auto* answer = reinterpret_cast<xcb_selection_notify_event_t*>(event);
            if (answer->property != XCB_ATOM_NONE) {
                xcb_get_property_reply_t* property = xcb_get_property_reply(
                    connection, xcb_get_property(connection, 1, window, saved, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20),
                    nullptr);
                if (property) {
                    content.assign(static_cast<const char*>(xcb_get_property_value(property)),
                                   xcb_get_property_value_length(property));
                    std::free(property);
                }
                xcb_set_selection_owner(connection, window, clipboard, XCB_CURRENT_TIME);
            }
            notify(pendingSave, answer->property == XCB_ATOM_NONE ? xcb_atom_t{XCB_ATOM_NONE} : pendingSave.property);
            saving = false;
            std::printf("saved\n");
            std::fflush(stdout);
        }
        std::free(event);
    }
    xcb_disconnect(connection);
    return 0;
}
