#include "platform_services.h"

#include "platform/platform_profile.h"
#include "service_registry.h"
#include "qprocess_runner.h"
#include "qt_clipboard.h"
#include "qt_device_info.h"
#include "qt_file_picker.h"
#include "qt_url_opener.h"
#include "standard_path_service.h"
#include "platform/app_links.h"

#if defined(__APPLE__)
#include "platform/macos/mac_notification_service.h"
#else
#include "platform/linux/appearance/portal_appearance.h"
#include "platform/linux/files/dbus_file_manager.h"
#include "platform/linux/files/portal_file_picker.h"
#include "platform/linux/notifications/linux_notification_service.h"
#include "platform/linux/clipboard/persistent_clipboard.h"
#endif

namespace orvelle::platform {

void registerPlatformServices(ServiceRegistry& registry)
{
    registry.set<PathService>(std::make_shared<StandardPathService>());
    registry.set<DeviceInfo>(std::make_shared<QtDeviceInfo>());
    registry.set<PlatformProfile>(std::make_shared<PlatformProfile>(PlatformProfile::current()));
    auto processRunner = std::make_shared<QProcessRunner>();
    registry.set<ProcessRunner>(processRunner);
#if defined(__APPLE__)
    registry.set<FilePicker>(std::make_shared<QtFilePicker>());
#else
    // The desktop's own dialog, as every other application on the desktop shows it.
    registry.set<FilePicker>(
        std::make_shared<PortalFirstFilePicker>(std::make_shared<PortalFilePicker>(), std::make_shared<QtFilePicker>()));
#endif
#if defined(__APPLE__)
    registry.set<Clipboard>(std::make_shared<QtClipboard>());
#else
    // Most runs end right after copying; the text has to outlive them.
    registry.set<Clipboard>(std::make_shared<PersistentClipboard>(processRunner));
#endif
    registry.set<UrlOpener>(std::make_shared<QtUrlOpener>());
    registry.set<AppLinks>(std::make_shared<ArgumentAppLinks>());
#if defined(__APPLE__)
    registry.set<NotificationService>(makeMacNotificationService());
#else
    registry.set<NotificationService>(
        std::make_shared<LinuxNotificationService>(LinuxNotificationService::defaultOptions()));
    registry.set<FileManager>(std::make_shared<DBusFileManager>());
    registry.set<OpenWithChooser>(std::make_shared<PortalOpenWithChooser>());
    // Asks nothing until the window is built.
    registry.set<AppearanceSource>(std::make_shared<PortalAppearance>());
#endif
}

}  // namespace orvelle::platform
