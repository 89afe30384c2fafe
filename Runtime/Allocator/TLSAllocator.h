#pragma once

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Threads/Mutex.h"

class StackAllocator;

// Guards the table of every thread's temporary allocator.
extern Mutex g_AllocatorTableLock;

// The one allocator registered for temporary memory. It owns no memory: each
// request goes to the calling thread's own allocator, found with one
// thread-local read and no lock. A table of every thread's allocator
// serves the statistics. The thread-local pointer is shared by the class,
// so only one instance may exist; only TLSAllocator<StackAllocator> is
// built.
template<class UnderlyingAllocator>
class TLSAllocator : public BaseAllocator
{
public:
    enum
    {
        kMaxThreadTempAllocators = 128
    };

    explicit TLSAllocator(const char* name);
    ~TLSAllocator() override;

    void* Allocate(size_t size, int align) override;
    void* Reallocate(void* p, size_t size, int align) override;
    void Deallocate(void* p) override;
    bool TryDeallocate(void* p) override;
    bool Contains(const void* p) const override;
    size_t GetPtrSize(const void* p) const override;
    bool IsAssigned() const override { return GetCurrentAllocator() != nullptr; }
    bool CheckIntegrity() override { return true; }
    // Sums over every thread's allocator, under the table lock; safe from
    // any thread while others start and end.
    size_t GetAllocatedMemorySize() const override;
    size_t GetReservedMemorySize() const override;
    size_t GetBookKeepingMemorySize() const override;
    // Makes the allocator the calling thread's own and records it.
    void ThreadInitialize(BaseAllocator* allocator) override;
    // Forgets the calling thread's allocator, destroys it and frees its
    // object under kMemManager.
    void ThreadCleanup() override;
    // Reaches the calling thread's allocator only.
    void FrameMaintenance(bool cleanup) override;
    ProfilerAllocationHeader* GetProfilerHeader(const void* p) const override;
    size_t GetRequestedPtrSize(const void* p) const override;
    void WalkAllocations(WalkAllocationsCallback callback) const override;

    // The calling thread's allocator, null when it has none: one load of
    // the thread's own storage, so the memory manager's temporary path can
    // reach the stack without a virtual call.
    static UnderlyingAllocator* GetCurrentAllocator() { return s_ThreadAllocator; }
    static int GetNumberOfInstances() { return s_NumberOfInstances; }

private:
    // One counter summed over every registered thread's allocator.
    size_t SumOverThreads(size_t (UnderlyingAllocator::*counter)() const) const;

    UnderlyingAllocator* m_ThreadTempAllocators[kMaxThreadTempAllocators];

    static int s_NumberOfInstances;
    // A plain thread-local, not a thread-specific value: the engine's
    // thread-specific values are built on the same storage, and this one is
    // read on every temporary allocation, where the value's slot lookup
    // would cost a load and a test more.
    static __thread UnderlyingAllocator* s_ThreadAllocator;
};

extern template class TLSAllocator<StackAllocator>;
