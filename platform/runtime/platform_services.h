#pragma once

#include <functional>

namespace orvelle::platform {

class ServiceRegistry;

// Registers the backends every run uses: paths, the device, processes, the file manager and the
// application chooser. Called once by the host before the core's entry runs; the services that
// depend on the kind of run come from registerDisplaylessServices or registerWindowServices, and
// the host adds the ones it owns itself (the window manager, the hand-over, on macOS the links of
// our URL scheme).
void registerPlatformServices(ServiceRegistry& registry);

#if defined(__linux__)
// The services of a run without a display connection: the clipboard through its helper
// programs, notifications handed to a keeper, the desktop portal's picker, and the way to start
// over as a run with a window. Where no portal answers, the picker calls startOverWithWindow,
// which has the run start over as one with a window and Qt's picker.
void registerDisplaylessServices(ServiceRegistry& registry, std::function<void()> startOverWithWindow);
#endif

}  // namespace orvelle::platform
