#include "app/main.h"
#include "app/start_up.h"
#include "file_channel.h"
#include "main_window.h"
#include "platform/runtime/display_choice.h"
#include "platform/runtime/generated_plugin_registrant.h"
#include "platform/runtime/method_channel.h"
#include "platform/runtime/plugin_registry.h"
#include "platform/runtime/qt_window_manager.h"
#include "platform/runtime/standard_path_service.h"
#include "ui/shell/orvelle_app.h"

#if defined(Q_OS_LINUX)
#include "platform/linux/notifications/notification_keeper.h"
#endif

#include <QApplication>
#include <QPointer>
#include <QTimer>

int main(int argc, char* argv[])
{
    orvelle::platform::preferReachableDisplay();
    // Named before the application object exists: the support folder is named after it.
    QApplication::setApplicationName(QStringLiteral("Orvelle"));
    // The run's early work begins before the application object: the database opens meanwhile.
    orvelle::StartUp startUp(orvelle::platform::StandardPathService().supportFolder());
    QApplication application(argc, argv);
    startUp.applicationBuilt();
    // The core decides when a run is over. Left to Qt, the last window closing would end it: in a
    // headless run that is the picker that asks for a moved file, closed before the choice is
    // opened and remembered.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setDesktopFileName(QStringLiteral("orvelle"));

    auto messenger = std::make_shared<orvelle::platform::BinaryMessenger>();
    orvelle::host::FileChannel files(*messenger);

    auto& registry = orvelle::platform::PluginRegistry::instance();
    orvelle::platform::RegisterGeneratedPlugins(registry);
    registry.set<orvelle::platform::BinaryMessenger>(messenger);
    // Made when the core first drives it: a headless run never does, and never pays for it.
    QPointer<orvelle::host::MainWindow> window;
    registry.set<orvelle::platform::WindowManager>(std::make_shared<orvelle::platform::QtWindowManager>([&window] {
        window = new orvelle::host::MainWindow();
        // Its destruction is the end of the process, also while it was never shown.
        QObject::connect(window, &QObject::destroyed, qApp, [] { QApplication::exit(0); });
        return window.data();
    }));

    // Only named here: a headless run never makes the window's content.
    orvelle::ui::registerWindowContent();

    QStringList arguments = QApplication::arguments();
#if defined(Q_OS_LINUX)
    arguments = orvelle::platform::takeNotificationLaunchArgument(std::move(arguments));
#endif
    // The core's entry takes the request's arguments, without the program's name.
    arguments.removeFirst();
    QTimer::singleShot(0, &application, [arguments, &startUp] { orvelle::main(arguments, startUp); });
    // The core's event loop, without QApplication::exec's first step: that makes the whole
    // application visible to assistive technologies, which on Linux means a round of calls to
    // the accessibility bus before anything else happens. A headless run has nothing to show
    // them; the window manager does it when it shows the window.
    const int status = QCoreApplication::exec();
    // A window made by a run that ended before destroying it (the installer hooks, a failed
    // parse) goes before the services that drive it.
    delete window.data();
    orvelle::platform::PluginRegistry::instance().clear();
    return status;
}
