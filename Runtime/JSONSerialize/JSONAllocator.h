#pragma once

#include <cstddef>

// The allocator of every JSON document: stateless, so documents and values
// can be moved between owners freely, and every block lives under the
// temporary-allocation label with 16-byte alignment. It is not an arena:
// nodes free what they own when destroyed.
class JSONAllocator
{
public:
    static const bool kNeedFree = true;

    void* Malloc(size_t size);
    void* Realloc(void* block, size_t oldSize, size_t newSize);
    static void Free(void* block);
};
