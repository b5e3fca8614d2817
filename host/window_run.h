#pragma once

#include <QObject>

namespace orvelle {
class StartUp;
}

namespace orvelle::host {

// A run with a display connection: a GUI application, with the window's services, the session's
// one window on Linux and the application delegate on macOS. Every run on macOS is one; on Linux
// the runs that show the window or may (no arguments, a notification click, a run started over
// because it needs a window). startUp has begun the run's early work.
int runWithWindow(int argc, char* argv[], StartUp& startUp);

// On Linux this run is a plug-in (OrvelleWindow): the run, the host's window, the window's
// platform services and the window's content, which a run with a window loads together and a
// headless run not at all, so that it loads no Qt GUI library.
class WindowRun {
public:
    virtual ~WindowRun() = default;
    virtual int run(int argc, char* argv[], StartUp& startUp) = 0;
};

inline constexpr QLatin1String kWindowPlugin("OrvelleWindow");

}  // namespace orvelle::host

#define ORVELLE_WINDOW_RUN_IID "app.orvelle.WindowRun/1"
Q_DECLARE_INTERFACE(orvelle::host::WindowRun, ORVELLE_WINDOW_RUN_IID)
