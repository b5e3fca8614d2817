#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace orvelle::platform {

// The token with which the desktop that started this process lets its window come to the front:
// Wayland's XDG_ACTIVATION_TOKEN or X11's startup notification id (DESKTOP_STARTUP_ID); empty
// without one. Read before the application object exists: Qt takes the X11 one out of the
// environment when it connects to the display.
QString activationTokenFromEnvironment();

// The X server time of a startup notification id, the digits after its last "_TIME"; none
// without them.
std::optional<quint32> startupIdTime(const QString& startupId);

// Brings a shown window back from the task bar, raises it and makes it the active window, with
// the token of the run that asked for it where there is one (the desktop may refuse a window
// that comes to the front without one, and only mark it as asking for attention).
void raiseAndActivate(QWidget& window, const QString& token);

}  // namespace orvelle::platform
