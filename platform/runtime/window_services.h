#pragma once

namespace orvelle::platform {

class ServiceRegistry;

// Registers the services of a run with a display connection (a GUI application): Qt's clipboard
// and picker behind the desktop's own, notifications posted by the process while its window
// shows, web addresses opened by Qt, the desktop's appearance. With registerPlatformServices,
// everything the core uses but the window manager and the hand-over, which the host owns.
void registerWindowServices(ServiceRegistry& registry);

}  // namespace orvelle::platform
