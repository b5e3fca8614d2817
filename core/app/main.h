#pragma once

#include "window_content.h"

#include <QCoro/QCoroTask>
#include <QStringList>

namespace orvelle {

class StartUp;

// The host's way into the core: makes the process's core, which lives as long as the process,
// and runs its entry (Core::main). A run with a window names how its content is made.
QCoro::Task<> main(QStringList arguments, StartUp& startUp, app::WindowContentMaker windowContent = {});

// The process's core starts over as a run with a window (Core::startOverWithWindow); for the
// services a host registers before the core exists.
void startOverWithWindow();

}  // namespace orvelle
