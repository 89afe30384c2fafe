#pragma once

#include <cstddef>
#include <cstdlib>

// The system memory policy of the heap allocators. The sizes are
// informational only.
struct LowLevelAllocator
{
    static void* Malloc(size_t size) { return malloc(size); }
    static void* Realloc(void* p, size_t newSize, size_t /*oldSize*/) { return realloc(p, newSize); }
    static void Free(void* p, size_t /*size*/)
    {
        if (p != nullptr)
            free(p);
    }
};
