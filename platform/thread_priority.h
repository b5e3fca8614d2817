#pragma once

namespace orvelle::platform {

// Lets the calling thread run only on processor time the process's other threads and the
// programs they wait on leave over; the rest of the process keeps its priority. For work started
// ahead that must not slow down what the user waits for meanwhile. There is no way back for the
// thread: whoever waits for its work should not wait long on a busy machine.
void yieldToForegroundWork();

}  // namespace orvelle::platform
