#pragma once

namespace orvelle::platform {

class PluginRegistry;

// Registers this platform's native backends for every service the core uses. Called once by
// the host before the core's entry runs.
void RegisterGeneratedPlugins(PluginRegistry& registry);

}  // namespace orvelle::platform
