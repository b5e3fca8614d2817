#pragma once

#include <QStringList>

namespace orvelle {
class StartUp;
}

namespace orvelle::host {

// Whether a run on Linux goes without a display connection: one with paths or links to do, which
// ends without a window. A run that shows the window (no arguments, a notification click, a
// request for the window) or was started over to show one is a run with a window. Judged from the
// command line (the program's name first) before anything is loaded.
bool runsWithoutDisplay(const QStringList& commandLine, bool startedOverWithWindow);

// The headless run: a QCoreApplication, the platform's services that need no display, the core.
// startUp has begun the run's early work.
int runWithoutDisplay(int argc, char* argv[], StartUp& startUp);

}  // namespace orvelle::host
