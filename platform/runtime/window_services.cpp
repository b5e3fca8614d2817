#include "window_services.h"

#include "qt_clipboard.h"
#include "qt_file_picker.h"
#include "qt_url_opener.h"
#include "service_registry.h"
#include "platform/process_runner.h"

#if defined(__APPLE__)
#include "platform/macos/mac_notification_service.h"
#else
#include "platform/linux/appearance/portal_appearance.h"
#include "platform/linux/clipboard/persistent_clipboard.h"
#include "platform/linux/files/portal_file_picker.h"
#include "platform/linux/files/portal_open_with_chooser.h"
#include "platform/linux/notifications/linux_notification_service.h"
#include "platform/linux/window/window_activation.h"
#endif

namespace orvelle::platform {

void registerWindowServices(ServiceRegistry& registry)
{
#if defined(__APPLE__)
    registry.set<FilePicker>(std::make_shared<QtFilePicker>());
    registry.set<Clipboard>(std::make_shared<QtClipboard>());
    registry.set<NotificationService>(makeMacNotificationService());
#else
    // The desktop's own dialog, as every other application on the desktop shows it.
    registry.set<FilePicker>(
        std::make_shared<PortalFirstFilePicker>(std::make_shared<PortalFilePicker>(), std::make_shared<QtFilePicker>()));
    // Most runs end right after copying; the text has to outlive them.
    registry.set<Clipboard>(std::make_shared<PersistentClipboard>(registry.find<ProcessRunner>()));
    LinuxNotificationService::Options notifications = LinuxNotificationService::defaultOptions();
    // A process with its window on screen posts by itself and hears the clicks.
    notifications.processStays = anyWindowVisible;
    registry.set<NotificationService>(std::make_shared<LinuxNotificationService>(std::move(notifications)));
    // Asks nothing until the window is built.
    registry.set<AppearanceSource>(std::make_shared<PortalAppearance>());
    // The D-Bus services come with the window, rather than from the plug-in a headless run loads.
    registry.set<OpenWithChooser>(std::make_shared<PortalOpenWithChooser>());
#endif
    registry.set<UrlOpener>(std::make_shared<QtUrlOpener>());
}

}  // namespace orvelle::platform
