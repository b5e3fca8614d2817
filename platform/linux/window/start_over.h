#pragma once

#include "platform/window_run.h"

#include <QString>
#include <QStringList>

namespace orvelle::platform {

// A run without a display connection (a headless run on Linux) that finds it needs one, for Qt's
// picker where no portal file chooser answers or for the window itself, starts over as a run with
// a window: the same program with the same arguments, in place of this process, so that its
// terminal, its parent and its launcher see a single run.

// Whether this process is such a new start. The mark is taken out of the environment, so that
// nothing this run starts inherits it.
bool takeWindowRunMark();

// Whether there is a display server to show a window on at all.
bool hasDisplayServer();

// Replaces this process with a run with a window of the same program, given its full command line
// (the program's name first). Returns only where that cannot be done, with the reason.
QString startOverWithWindow(const QStringList& arguments);

// The run's own command line, as the application object holds it.
class StartOverWithWindow : public WindowRun {
public:
    QString startOver() override;
};

}  // namespace orvelle::platform
