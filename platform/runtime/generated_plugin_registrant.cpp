#include "generated_plugin_registrant.h"

#include "plugin_registry.h"
#include "qt_device_info.h"
#include "standard_path_service.h"

namespace orvelle::platform {

void RegisterGeneratedPlugins(PluginRegistry& registry)
{
    registry.set<PathService>(std::make_shared<StandardPathService>());
    registry.set<DeviceInfo>(std::make_shared<QtDeviceInfo>());
}

}  // namespace orvelle::platform
