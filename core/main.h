#pragma once

#include <QCoro/QCoroTask>
#include <QStringList>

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

}  // namespace orvelle
