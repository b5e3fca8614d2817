#include "generated_plugin_registrant.h"

#include "plugin_registry.h"
#include "standard_path_service.h"

namespace orvelle::platform {

void RegisterGeneratedPlugins(PluginRegistry& registry)
{
    registry.set<PathService>(std::make_shared<StandardPathService>());
}

}  // namespace orvelle::platform
