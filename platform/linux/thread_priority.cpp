#include "platform/thread_priority.h"

#include <sys/resource.h>
#include <unistd.h>

namespace orvelle::platform {

void yieldToForegroundWork()
{
    // A thread's own nice value on Linux, set through its id; the lowest there is, since any
    // higher one still takes its share of a processor while the main thread waits for it.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 19);
}

}  // namespace orvelle::platform
