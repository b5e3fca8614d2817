#pragma once

class QWindow;

namespace orvelle::platform {

// Asks the Wayland compositor to activate `window` with an activation token of the window's own,
// asked for by its surface (xdg-activation): what a window brought back by a start without a
// launcher's token (typed in a terminal) has. The compositor decides: it gives the window the
// focus, or refuses and marks it as wanting attention, which a window that only asks Qt to
// activate it without a token never gets. The activation follows once the compositor has issued
// the token, unless the window is gone or hidden by then. False, and nothing asked, where this is
// no Wayland session, the window is not on screen or the compositor has no xdg-activation.
bool activateWithOwnToken(QWindow& window);

}  // namespace orvelle::platform
