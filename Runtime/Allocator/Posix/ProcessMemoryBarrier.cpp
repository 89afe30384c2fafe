#include "Runtime/Allocator/ProcessMemoryBarrier.h"

#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>

// The expedited form interrupts only the processors that currently run a
// thread of this process; a thread that is not running passes a barrier
// when it is switched in. It needs a registration by the process first.
bool PrepareProcessWideMemoryBarrier()
{
    static const bool registered = syscall(__NR_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
    return registered;
}

void ProcessWideMemoryBarrier()
{
    syscall(__NR_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0);
}
