#include "platform/thread_priority.h"

#include <pthread/qos.h>

namespace orvelle::platform {

void yieldToForegroundWork()
{
    // setpriority would lower the whole process here; the thread's class of service is its own.
    pthread_set_qos_class_self_np(QOS_CLASS_UTILITY, 0);
}

}  // namespace orvelle::platform
