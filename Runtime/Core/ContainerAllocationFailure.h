#pragma once

#include <cstddef>

#include "Runtime/Allocator/MemoryLabels.h"

// A container whose storage could not grow cannot go on: its callers have no
// way to be told, and carrying on would write through a null block or drop
// elements silently. This logs a fatal error that names the label and the
// byte count of the request, then ends the process.
[[noreturn]] void FatalContainerAllocationFailure(const MemLabelId& label, size_t bytes, const char* file, int line);

// The byte size of count elements of elementSize bytes, or SIZE_MAX when it
// does not fit a size_t (the memory manager refuses such a request).
inline size_t ContainerByteSize(size_t count, size_t elementSize)
{
    size_t bytes;
    if (__builtin_mul_overflow(count, elementSize, &bytes))
        return static_cast<size_t>(-1);
    return bytes;
}
