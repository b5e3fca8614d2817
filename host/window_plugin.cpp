// The run with a window as the plug-in a run on Linux loads.
#include "window_run.h"

#include <QtPlugin>

namespace orvelle::host {

class WindowPlugin : public QObject, public WindowRun {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ORVELLE_WINDOW_RUN_IID)
    Q_INTERFACES(orvelle::host::WindowRun)

public:
    int run(int argc, char* argv[], StartUp& startUp) override { return runWithWindow(argc, argv, startUp); }
};

}  // namespace orvelle::host

#include "window_plugin.moc"
