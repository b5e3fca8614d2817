#pragma once

namespace orvelle::platform {

class PluginRegistry;

// Registers this platform's backends for every service the core uses. Called once by the host
// before the core's entry runs; the host adds the services it owns itself (the window manager,
// the hand-over).
void registerPlatformServices(PluginRegistry& registry);

}  // namespace orvelle::platform
