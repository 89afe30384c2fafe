#include "Runtime/JSONSerialize/JSONAllocator.h"

#include "Runtime/Allocator/MemoryManager.h"

void* JSONAllocator::Malloc(size_t size)
{
    // rapidjson asks for zero bytes for empty strings and arrays and treats
    // null as "nothing allocated".
    if (size == 0)
        return nullptr;
    return KAVEX_MALLOC_ALIGNED(kMemTempAlloc, size, 16);
}

void* JSONAllocator::Realloc(void* block, size_t /*oldSize*/, size_t newSize)
{
    if (newSize == 0)
    {
        Free(block);
        return nullptr;
    }
    return KAVEX_REALLOC_ALIGNED(kMemTempAlloc, block, newSize, 16);
}

void JSONAllocator::Free(void* block)
{
    if (block != nullptr)
        KAVEX_FREE(kMemTempAlloc, block);
}
