#include "core/app/main.h"
#include "core/app/start_up.h"
#include "platform/runtime/standard_path_service.h"
#include "window_run.h"

#if defined(Q_OS_LINUX)
#include "displayless_run.h"
#include "platform/linux/files/dbus_file_manager.h"
#include "platform/linux/window/start_over.h"
#include "platform/runtime/plugin_loader.h"
#include "platform/runtime/service_registry.h"
#endif

#include <QCoreApplication>
#include <QStringList>

#if defined(Q_OS_LINUX)
#include <malloc.h>
#endif

int main(int argc, char* argv[])
{
#if defined(Q_OS_LINUX)
    QStringList commandLine;
    for (int i = 0; i < argc; ++i) commandLine.append(QString::fromLocal8Bit(argv[i]));
    const bool withoutDisplay =
        orvelle::host::runsWithoutDisplay(commandLine, orvelle::platform::takeWindowRunMark());
    // One malloc arena for the run's threads (the database's opening, the log, the probes, and in
    // a run with a window Qt's display and bus threads) instead of one each: less memory for
    // either kind of run, set before the first of them starts (the process and window benchmarks).
    mallopt(M_ARENA_MAX, 1);
#endif
    // Named before the application object exists: the support folder is named after it.
    QCoreApplication::setApplicationName(QStringLiteral("Orvelle"));
    // The run's early work begins before the application object: the database opens meanwhile.
    orvelle::StartUp startUp(orvelle::platform::StandardPathService().supportFolder());
#if defined(Q_OS_LINUX)
    // Built into the executable (see its library), so registered here for either kind of run.
    orvelle::platform::ServiceRegistry::instance().set<orvelle::platform::FileManager>(
        std::make_shared<orvelle::platform::DBusFileManager>());
    if (withoutDisplay)
        return orvelle::host::runWithoutDisplay(argc, argv, startUp);
    // Only a run with a window loads its plug-in, and with it Qt's GUI.
    orvelle::host::WindowRun* windowRun =
        orvelle::platform::loadPlugin<orvelle::host::WindowRun>(orvelle::host::kWindowPlugin);
    return windowRun ? windowRun->run(argc, argv, startUp) : 1;
#else
    return orvelle::host::runWithWindow(argc, argv, startUp);
#endif
}
