#pragma once

#include <QCoro/QCoroTask>
#include <QStringList>

#include <chrono>

namespace orvelle {

// The core's entry: loads the settings, starts reporting and runs the start-up.
QCoro::Task<> main(QStringList arguments);

// Loads the settings into the application state.
QCoro::Task<> init();

// The start-up proper.
QCoro::Task<> run(QStringList arguments);

// Every end of the process that the core brings about: pending log lines are written within
// a short bound, then the process ends with status 0.
void exitProcess();
bool isProcessEnding();

// The 40-second watchdog, shortened by tests.
void setWatchdogDurationForTests(std::chrono::milliseconds duration);

}  // namespace orvelle
