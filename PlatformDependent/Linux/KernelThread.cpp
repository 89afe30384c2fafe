#include "PlatformDependent/Linux/KernelThread.h"

#include <cerrno>
#include <sys/resource.h>
#include <unistd.h>

namespace kernelthread
{
int GetCurrentId()
{
    return static_cast<int>(gettid());
}

bool GetSchedulingPriority(int kernelThreadId, int* priority)
{
    // -1 is also a valid nice value: only errno tells a failure.
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(kernelThreadId));
    if (nice == -1 && errno != 0)
        return false;
    *priority = -nice;
    return true;
}

void SetSchedulingPriority(int kernelThreadId, int priority)
{
    setpriority(PRIO_PROCESS, static_cast<id_t>(kernelThreadId), -priority);
}
} // namespace kernelthread
