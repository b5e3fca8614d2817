#pragma once

namespace orvelle::platform {

class ServiceRegistry;

// Registers this platform's backends for every service the core uses. Called once by the host
// before the core's entry runs; the host adds the services it owns itself (the window manager,
// the hand-over).
void registerPlatformServices(ServiceRegistry& registry);

}  // namespace orvelle::platform
