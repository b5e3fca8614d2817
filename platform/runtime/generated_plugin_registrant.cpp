#include "generated_plugin_registrant.h"

#include "plugin_registry.h"
#include "qt_device_info.h"
#include "standard_path_service.h"

#if defined(__APPLE__)
#include "platform/macos/mac_notification_service.h"
#elif defined(__linux__)
#include "platform/linux/linux_notification_service.h"
#endif

namespace orvelle::platform {

void RegisterGeneratedPlugins(PluginRegistry& registry)
{
    registry.set<PathService>(std::make_shared<StandardPathService>());
    registry.set<DeviceInfo>(std::make_shared<QtDeviceInfo>());
#if defined(__APPLE__)
    registry.set<NotificationService>(makeMacNotificationService());
#elif defined(__linux__)
    registry.set<NotificationService>(
        std::make_shared<LinuxNotificationService>(LinuxNotificationService::defaultOptions()));
#endif
}

}  // namespace orvelle::platform
