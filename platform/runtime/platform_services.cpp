// Built into the core's library: the desktop rules it registers are the core's.

#include "platform_services.h"

#include "core/drives/cloud_drive_linux.h"
#include "core/drives/cloud_drive_mac.h"
#include "core/files/file_linux.h"
#include "core/files/file_mac.h"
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

void registerDesktopRules(ServiceRegistry& registry, const PlatformProfile& profile)
{
    registry.set<PlatformProfile>(std::make_shared<PlatformProfile>(profile));
    // Asked for only when an action needs one: either may load the D-Bus backends.
    const file::ServiceSource<FilePicker> picker = [&registry] { return registry.find<FilePicker>(); };
    const file::ServiceSource<OpenWithChooser> chooser = [&registry] { return registry.find<OpenWithChooser>(); };
    const QString systemRoot = profile.systemRoot;
    if (profile.isMac()) {
        const int version = profile.osMajorVersion;
        registry.setMadeOnFirstUse<file::FileActions>([&registry, picker, version] {
            return std::shared_ptr<file::FileActions>(
                std::make_shared<file::MacFileActions>(registry.get<ProcessRunner>(), picker, version));
        });
        registry.setMadeOnFirstUse<cloud_drive::CloudDriveLocator>([&registry, systemRoot] {
            return std::shared_ptr<cloud_drive::CloudDriveLocator>(
                std::make_shared<cloud_drive::MacCloudDriveLocator>(registry.get<PathService>(), systemRoot));
        });
    } else {
        registry.setMadeOnFirstUse<file::FileActions>([&registry, picker, chooser] {
            return std::shared_ptr<file::FileActions>(std::make_shared<file::LinuxFileActions>(
                registry.get<ProcessRunner>(), registry.find<FileManager>(), chooser, picker));
        });
        registry.setMadeOnFirstUse<cloud_drive::CloudDriveLocator>([&registry, systemRoot] {
            return std::shared_ptr<cloud_drive::CloudDriveLocator>(
                std::make_shared<cloud_drive::LinuxCloudDriveLocator>(registry.get<PathService>(), systemRoot));
        });
    }
}

void registerPlatformServices(ServiceRegistry& registry)
{
    registry.set<PathService>(std::make_shared<StandardPathService>());
    registry.set<DeviceInfo>(std::make_shared<QtDeviceInfo>());
    registry.set<ProcessRunner>(std::make_shared<QProcessRunner>());
    registerDesktopRules(registry, PlatformProfile::current());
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
