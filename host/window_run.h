#pragma once

namespace orvelle {
class StartUp;
}

namespace orvelle::host {

// A run with a display connection: a GUI application, with the window's services, the session's
// one window on Linux and the application delegate on macOS. Every run on macOS is one; on Linux
// the runs that show the window or may (no arguments, a notification click, a run started over
// because it needs a window). startUp has begun the run's early work.
int runWithWindow(int argc, char* argv[], StartUp& startUp);

// On Linux this run lives in a library of its own, loaded when a run is one, so that a headless
// run loads no Qt GUI library at all.
using RunWithWindow = int(int argc, char* argv[], StartUp& startUp);
inline constexpr const char* kRunWithWindowSymbol = "orvelleRunWithWindow";

}  // namespace orvelle::host
