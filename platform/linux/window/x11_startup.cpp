#include "x11_startup.h"

#include <QByteArray>
#include <QtGlobal>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace orvelle::platform {

namespace {

// Both names in one round trip to the server.
std::pair<xcb_atom_t, xcb_atom_t> internAtoms(xcb_connection_t* connection, const char* first, const char* second)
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

}  // namespace

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

xcb_window_t rootOf(xcb_connection_t* connection)
{
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

void sendStartupRemove(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window, const QString& id)
{
    QByteArray quoted = id.toUtf8();
    quoted.replace('\\', "\\\\").replace('"', "\\\"");
    const QByteArray message = "remove: ID=\"" + quoted + "\"" + QByteArray(1, '\0');
    const auto [begin, more] = internAtoms(connection, "_NET_STARTUP_INFO_BEGIN", "_NET_STARTUP_INFO");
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

void endStartupFeedbackOnOwnConnection(const QString& startupId)
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (!xcb_connection_has_error(connection)) {
        const xcb_window_t root = rootOf(connection);
        sendStartupRemove(connection, root, root, startupId);
        // The messages are gone once the server has answered a request sent after them.
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
    xcb_disconnect(connection);
}

}  // namespace orvelle::platform
