#include "platform_services.h"

#include "platform/platform_profile.h"
#include "service_registry.h"
#include "qprocess_runner.h"
#include "qt_device_info.h"
#include "standard_path_service.h"
#include "platform/app_links.h"

#if defined(__linux__)
#include "platform/linux/clipboard/helper_clipboard.h"
#include "platform/linux/dbus/bus_services.h"
#include "platform/linux/files/portal_first_file_picker.h"
#include "platform/linux/files/window_run_file_picker.h"
#include "platform/linux/notifications/keeper_notification_service.h"
#include "platform/linux/window/start_over.h"
#endif

namespace orvelle::platform {

void registerPlatformServices(ServiceRegistry& registry)
{
    registry.set<PathService>(std::make_shared<StandardPathService>());
    registry.set<DeviceInfo>(std::make_shared<QtDeviceInfo>());
    registry.set<PlatformProfile>(std::make_shared<PlatformProfile>(PlatformProfile::current()));
    registry.set<ProcessRunner>(std::make_shared<QProcessRunner>());
#if defined(__linux__)
    // The Mac hands links to the running application instead, through Qt (QtAppLinks, which
    // the host registers there).
    registry.set<AppLinks>(std::make_shared<ArgumentAppLinks>());
    registry.setMadeOnFirstUse<OpenWithChooser>([]() -> std::shared_ptr<OpenWithChooser> {
        const BusServices* bus = busServices();
        return bus ? bus->openWithChooser() : nullptr;
    });
#endif
}

#if defined(__linux__)
void registerDisplaylessServices(ServiceRegistry& registry, std::function<void()> startOverWithWindow)
{
    registry.set<WindowRun>(std::make_shared<StartOverWithWindow>());
    registry.set<Clipboard>(std::make_shared<HelperClipboard>(registry.find<ProcessRunner>()));
    registry.setMadeOnFirstUse<FilePicker>([startOver = std::move(startOverWithWindow)]() -> std::shared_ptr<FilePicker> {
        auto otherwise = std::make_shared<WindowRunFilePicker>(startOver);
        const BusServices* bus = busServices();
        if (!bus)
            return otherwise;
        return std::make_shared<PortalFirstFilePicker>(bus->portalFilePicker(), std::move(otherwise));
    });
    // The run ends right after notifying: a keeper takes the notification over.
    registry.set<NotificationService>(
        std::make_shared<KeeperNotificationService>(KeeperNotificationService::defaultOptions()));
}
#endif

}  // namespace orvelle::platform
