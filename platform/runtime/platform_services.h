#pragma once

#include <functional>

namespace orvelle::platform {

class ServiceRegistry;
struct PlatformProfile;

// Registers the backends every run uses: paths, the device, processes, the application chooser,
// and the running system's desktop rules (registerDesktopRules). Called once by the host before
// the core's entry runs; the services that depend on the kind of run come from
// registerDisplaylessServices or registerWindowServices, and the host adds the ones it owns itself
// (the file manager, the window manager, the hand-over, on macOS the links of our URL scheme).
void registerPlatformServices(ServiceRegistry& registry);

// Registers the profile and the core's rules for the desktop it names: the Mac's or the Linux
// desktop's file actions and cloud-drive locations. Each is made when first asked for, with the
// services registered by then, so the ones the host adds after this call are the ones they use.
void registerDesktopRules(ServiceRegistry& registry, const PlatformProfile& profile);

#if defined(__linux__)
// The services of a run without a display connection: the clipboard through its helper
// programs, notifications handed to a keeper, the desktop portal's picker, and the way to start
// over as a run with a window. Where no portal answers, the picker calls startOverWithWindow,
// which has the run start over as one with a window and Qt's picker.
void registerDisplaylessServices(ServiceRegistry& registry, std::function<void()> startOverWithWindow);
#endif

}  // namespace orvelle::platform
