#include "app/main.h"
#include "app/start_up.h"
#include "platform/runtime/standard_path_service.h"
#include "window_run.h"

#if defined(Q_OS_LINUX)
#include "displayless_run.h"
#include "platform/code_location.h"
#include "platform/linux/files/dbus_file_manager.h"
#include "platform/linux/window/start_over.h"
#include "platform/runtime/service_registry.h"

#include <QFileInfo>
#include <QLibrary>
#endif

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

#if defined(Q_OS_LINUX)
// The run with a window, from its library beside the core's: only such a run loads Qt's GUI.
orvelle::host::RunWithWindow* runWithWindowFromLibrary()
{
    const std::optional<orvelle::platform::CodeLocation> core =
        orvelle::platform::locateCode(reinterpret_cast<const void*>(&orvelle::startOverWithWindow));
    if (!core)
        return nullptr;
    QLibrary library(QFileInfo(core->image).absolutePath() + QStringLiteral("/OrvelleWindowRun"));
    library.setLoadHints(QLibrary::PreventUnloadHint);
    auto* run = reinterpret_cast<orvelle::host::RunWithWindow*>(library.resolve(orvelle::host::kRunWithWindowSymbol));
    if (!run)
        std::fprintf(stderr, "orvelle: the window cannot be loaded: %s\n", qPrintable(library.errorString()));
    return run;
}
#endif

}  // namespace

int main(int argc, char* argv[])
{
#if defined(Q_OS_LINUX)
    QStringList commandLine;
    for (int i = 0; i < argc; ++i) commandLine.append(QString::fromLocal8Bit(argv[i]));
    const bool withoutDisplay =
        orvelle::host::runsWithoutDisplay(commandLine, orvelle::platform::takeWindowRunMark());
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
    orvelle::host::RunWithWindow* runWithWindow = runWithWindowFromLibrary();
    return runWithWindow ? runWithWindow(argc, argv, startUp) : 1;
#else
    return orvelle::host::runWithWindow(argc, argv, startUp);
#endif
}
