#pragma once

#include <cstddef>

#include "Runtime/Allocator/MemoryLabels.h"

class AllocationRootReference;

// The memory profiler, which attributes blocks to allocation roots. It does
// not exist yet: s_MemoryProfiler stays null, and memory code tests it before
// every call that needs an instance.
class MemoryProfiler
{
public:
    static MemoryProfiler* s_MemoryProfiler;

    static void StaticInitialize() {}

    // The bytes accounted to the allocation root in the profiler header of
    // the block at `ptr`; 0 when the block has no header or its root is gone
    // (always, until blocks carry headers).
    static size_t GetRelatedMemorySize(const void* /*ptr*/) { return 0; }

    AllocationRootWithSalt GetCurrentRootReference() const { return kNoRoot; }
    bool PushAllocationRoot(const MemLabelId&, bool) { return false; }
    void PopAllocationRoot() {}
    AllocationRootReference* GetAllocationRoot(AllocationRootWithSalt) const { return nullptr; }
    AllocationRootWithSalt RegisterRootAllocation(void*, size_t, const MemLabelId&, const char*, const char*)
    {
        return kNoRoot;
    }
    void TransferOwnership(void*, size_t, const MemLabelId&, AllocationRootWithSalt) {}
    void RegisterAllocation(void*, const MemLabelId&, const char*, int, size_t) {}
    void UnregisterAllocation(void*, size_t, const MemLabelId&) {}
    void ThreadCleanup() {}
    void RegisterMemoryToID(unsigned long, size_t) {}
    void UnregisterMemoryToID(unsigned long, size_t) {}
};

// One allocation root: a reference count and the bytes of the blocks it owns.
class AllocationRootReference
{
public:
    void Retain() {}
    void Release() {}
};
