#pragma once

#include <QString>

namespace orvelle::platform {

// Registered in a run without a display connection (a headless run on Linux): what the run does
// when it finds it needs a window after all, for Qt's picker where no portal file chooser answers
// or for the window itself. It starts over as a run with a window, the same program with the same
// arguments, in place of this process.
class WindowRun {
public:
    virtual ~WindowRun() = default;
    // Returns only where the run cannot start over, with the reason.
    virtual QString startOver() = 0;
};

}  // namespace orvelle::platform
