#pragma once

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/AtomicStack.h"

// A lock-free pool of records that embed an AtomicNode as their first
// member. Records come from the stack when it has one and from the memory
// manager otherwise; freed records rest on the stack and are never given
// back while the pool lives, so a stale pointer to one always stays
// readable.
template<typename T>
struct ConcurrentFreeList
{
    AtomicStack* stack = nullptr;
    MemLabelId label = kMemPoolAlloc;

    // A record from the pool, or a new value-initialised one.
    T* Allocate()
    {
        if (AtomicNode* node = stack->Pop())
            return reinterpret_cast<T*>(node);
        return KAVEX_NEW_ALIGNED(T, label, alignof(T))();
    }

    void Free(T* record) { stack->Push(reinterpret_cast<AtomicNode*>(record)); }
};
