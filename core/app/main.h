#pragma once

#include <QCoro/QCoroTask>
#include <QStringList>


namespace orvelle {

class StartUp;

// The core's entry: loads the settings, starts reporting and runs the start-up. startUp holds the
// run's early work and lives as long as the process.
QCoro::Task<> main(QStringList arguments, StartUp& startUp);

// Loads the settings into the application state.
QCoro::Task<> init();

// The start-up proper.
QCoro::Task<> run(QStringList arguments, StartUp& startUp);

// Every end of the process that the core brings about: pending log lines are written within
// a short bound, then the process ends, with status 0 but for a usage error on a terminal.
void exitProcess(int status = 0);
bool isProcessEnding();

// A run without a display connection that needs a window (to show it, or for Qt's picker) starts
// over as a run with one, in place of this process; what it logged is written first. Returns only
// where it cannot, having logged why; the run then goes on without the window.
void startOverWithWindow();

}  // namespace orvelle
