#include "window_run.h"

#include "core/app/main.h"
#include "core/app/start_up.h"
#include "core/app/window_content.h"
#include "core/storage/history_store.h"
#include "platform/runtime/display_choice.h"
#include "platform/runtime/platform_services.h"
#include "platform/runtime/service_registry.h"
#include "platform/runtime/window_services.h"
#include "ui/shell/main_window_content.h"
#include "window_host.h"

#if defined(Q_OS_MACOS)
#include "macos/mac_host.h"
#include "orvelle/build_settings.h"
#include "platform/runtime/qt_app_links.h"
#endif

#if defined(Q_OS_LINUX)
#include "platform/linux/notifications/notification_keeper.h"
#include "platform/linux/window/window_activation.h"
#endif

#include <QApplication>
#include <QTimer>

namespace orvelle::host {

int runWithWindow(int argc, char* argv[], StartUp& startUp)
{
    platform::preferReachableDisplay();
#if defined(Q_OS_LINUX)
    const QString activationToken = platform::activationTokenFromEnvironment();
    const QString startupId = platform::startupIdFromEnvironment();
#endif
#if defined(Q_OS_MACOS)
    // Before the application object, so that Qt's delegate hands ours what it does not handle.
    macos::installAppDelegate();
#endif
    QApplication application(argc, argv);
    startUp.applicationBuilt();
#if defined(Q_OS_LINUX)
    // A run that shows no window (a file or a link to do, or a request for the open window) still
    // has to tell the launcher that its start is over, or a busy cursor stays until it gives up.
    platform::OwnStartupFeedback startupFeedback(startupId);
#endif
    // The core decides when a run is over. Left to Qt, the last window closing would end it: in a
    // headless run that is the picker that asks for a moved file, closed before the choice is
    // opened and remembered.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setDesktopFileName(QStringLiteral("orvelle"));

    auto& registry = platform::ServiceRegistry::instance();
    platform::registerPlatformServices(registry);
    platform::registerWindowServices(registry);
    WindowHost host(registry);
#if defined(Q_OS_MACOS)
    macos::setHandOver(host.handOver());
    // Before the event loop runs: the link the system opens us with comes through it.
    registry.set<platform::AppLinks>(std::make_shared<platform::QtAppLinks>(QString::fromUtf8(build::kLinkHost)));
#endif

    // Only named here: a headless run never makes the window's content. The content shows the
    // store the start-up opened, which is open by the time the core frames the window.
    app::setWindowContentMaker([&startUp]() -> QWidget* {
        HistoryStore* store = startUp.historyStore();
        if (!store)
            throw StorageNotInitialized();
        return new ui::MainWindowContent(*store);
    });

    QStringList arguments = QApplication::arguments();
#if defined(Q_OS_LINUX)
    const platform::NotificationLaunchArgument launch = platform::takeNotificationLaunchArgument(std::move(arguments));
    arguments = launch.arguments;
#endif
    // The core's entry takes the request's arguments, without the program's name.
    arguments.removeFirst();
#if defined(Q_OS_LINUX)
    host.joinSessionWindow(registry, {arguments, launch.payload, activationToken});
#endif
    QTimer::singleShot(0, &application, [arguments, &startUp] { orvelle::main(arguments, startUp); });
    // The core's event loop, without QApplication::exec's first step: that makes the whole
    // application visible to assistive technologies, which on Linux means a round of calls to
    // the accessibility bus before anything else happens. A headless run has nothing to show
    // them; the window manager does it when it shows the window.
    const int status = QCoreApplication::exec();
#if defined(Q_OS_LINUX)
    // The open window that took this run's request has ended the feedback for its id already.
    if (!host.handedToOpenWindow() || activationToken != startupId)
        startupFeedback.finish();
#endif
    // A window made by a run that ended before destroying it (the installer hooks, a failed
    // parse) goes before the services that drive it.
    host.closeWindow();
    registry.clear();
    return status;
}

}  // namespace orvelle::host
