#include "platform_services.h"

#include "platform/platform_profile.h"
#include "service_registry.h"
#include "qprocess_runner.h"
#include "qt_device_info.h"
#include "standard_path_service.h"
#include "platform/app_links.h"

#if defined(__linux__)
#include "platform/linux/clipboard/helper_clipboard.h"
#include "platform/linux/files/dbus_file_manager.h"
#include "platform/linux/files/portal_file_picker.h"
#include "platform/linux/files/window_run_file_picker.h"
#include "platform/linux/notifications/linux_notification_service.h"
#include "platform/linux/window/start_over.h"
#endif

namespace orvelle::platform {

void registerPlatformServices(ServiceRegistry& registry)
{
    registry.set<PathService>(std::make_shared<StandardPathService>());
    registry.set<DeviceInfo>(std::make_shared<QtDeviceInfo>());
    registry.set<PlatformProfile>(std::make_shared<PlatformProfile>(PlatformProfile::current()));
    registry.set<ProcessRunner>(std::make_shared<QProcessRunner>());
    registry.set<AppLinks>(std::make_shared<ArgumentAppLinks>());
#if defined(__linux__)
    registry.set<FileManager>(std::make_shared<DBusFileManager>());
    registry.set<OpenWithChooser>(std::make_shared<PortalOpenWithChooser>());
#endif
}

#if defined(__linux__)
void registerDisplaylessServices(ServiceRegistry& registry, std::function<void()> startOverWithWindow)
{
    registry.set<WindowRun>(std::make_shared<StartOverWithWindow>());
    registry.set<Clipboard>(std::make_shared<HelperClipboard>(registry.find<ProcessRunner>()));
    registry.set<FilePicker>(std::make_shared<PortalFirstFilePicker>(
        std::make_shared<PortalFilePicker>(), std::make_shared<WindowRunFilePicker>(std::move(startOverWithWindow))));
    // The run ends right after notifying: a keeper takes the notification over.
    registry.set<NotificationService>(
        std::make_shared<LinuxNotificationService>(LinuxNotificationService::defaultOptions()));
}
#endif

}  // namespace orvelle::platform
