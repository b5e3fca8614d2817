#pragma once

#include <QString>

#include <xcb/xcb.h>

namespace orvelle::platform {

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name);
xcb_window_t rootOf(xcb_connection_t* connection);

// The launcher shows that the application is starting until it hears that the start is over
// (the freedesktop startup notification "remove" message, in 20-byte pieces to the root window).
void sendStartupRemove(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window, const QString& id);

// Ends the startup feedback for `startupId` over a connection of its own to the X display of the
// environment.
void endStartupFeedbackOnOwnConnection(const QString& startupId);

}  // namespace orvelle::platform
