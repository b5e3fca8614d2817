#include "plugin_registry.h"

namespace orvelle::platform {

PluginRegistry& PluginRegistry::instance()
{
    static PluginRegistry registry;
    return registry;
}

void PluginRegistry::clear()
{
    std::lock_guard lock(mutex_);
    services_.clear();
}

}  // namespace orvelle::platform
