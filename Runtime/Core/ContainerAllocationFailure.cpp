#include "Runtime/Core/ContainerAllocationFailure.h"

#include <cstdio>
#include <cstdlib>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"

void FatalContainerAllocationFailure(const MemLabelId& label, size_t bytes, const char* file, int line)
{
    // The heap has just failed us: format on the stack.
    char message[256];
    snprintf(message, sizeof(message), "Could not grow a container to %zu bytes. MemoryLabel: %s", bytes,
             MemoryManager::GetMemcatName(label));
    DebugStringToFile(message, 0, file, line, kLogFlagError | kLogFlagFatal);
    abort();
}
