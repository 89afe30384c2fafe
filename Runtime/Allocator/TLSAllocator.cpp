#include "Runtime/Allocator/TLSAllocator.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Logging/LogAssert.h"

Mutex g_AllocatorTableLock;

template<class UnderlyingAllocator>
int TLSAllocator<UnderlyingAllocator>::s_NumberOfInstances = 0;

template<class UnderlyingAllocator>
__thread UnderlyingAllocator* TLSAllocator<UnderlyingAllocator>::s_ThreadAllocator = nullptr;

template<class UnderlyingAllocator>
TLSAllocator<UnderlyingAllocator>::TLSAllocator(const char* name) : BaseAllocator(name)
{
    if (s_NumberOfInstances != 0)
        DebugStringToFile("Only one instance of the TLS allocator is allowed because of TLS implementation", 0,
                          "Runtime/Allocator/TLSAllocator", __LINE__, kLogFlagError);
    ++s_NumberOfInstances;
    for (UnderlyingAllocator*& slot : m_ThreadTempAllocators)
        slot = nullptr;
}

template<class UnderlyingAllocator>
TLSAllocator<UnderlyingAllocator>::~TLSAllocator()
{
    --s_NumberOfInstances;
}

template<class UnderlyingAllocator>
void* TLSAllocator<UnderlyingAllocator>::Allocate(size_t size, int align)
{
    UnderlyingAllocator* allocator = GetCurrentAllocator();
    return allocator != nullptr ? allocator->Allocate(size, align) : nullptr;
}

template<class UnderlyingAllocator>
void* TLSAllocator<UnderlyingAllocator>::Reallocate(void* p, size_t size, int align)
{
    UnderlyingAllocator* allocator = GetCurrentAllocator();
    return allocator != nullptr ? allocator->Reallocate(p, size, align) : nullptr;
}

template<class UnderlyingAllocator>
void TLSAllocator<UnderlyingAllocator>::Deallocate(void* p)
{
    if (UnderlyingAllocator* allocator = GetCurrentAllocator())
        allocator->TryDeallocate(p);
}

template<class UnderlyingAllocator>
bool TLSAllocator<UnderlyingAllocator>::TryDeallocate(void* p)
{
    UnderlyingAllocator* allocator = GetCurrentAllocator();
    return allocator != nullptr && allocator->TryDeallocate(p);
}

template<class UnderlyingAllocator>
bool TLSAllocator<UnderlyingAllocator>::Contains(const void* p) const
{
    const UnderlyingAllocator* allocator = GetCurrentAllocator();
    return allocator != nullptr && allocator->Contains(p);
}

template<class UnderlyingAllocator>
size_t TLSAllocator<UnderlyingAllocator>::GetPtrSize(const void* p) const
{
    return UnderlyingAllocator::GetSizeFromHeader(p);
}

// The table lock keeps every listed allocator alive while it is read:
// ThreadCleanup unlinks and destroys a thread's allocator under the same
// lock. The owners go on allocating meanwhile, so the sum is a snapshot of
// counters that each owner publishes on its own.
template<class UnderlyingAllocator>
size_t TLSAllocator<UnderlyingAllocator>::SumOverThreads(size_t (UnderlyingAllocator::*counter)() const) const
{
    Mutex::AutoLock lock(g_AllocatorTableLock);
    size_t total = 0;
    for (const UnderlyingAllocator* allocator : m_ThreadTempAllocators)
        if (allocator != nullptr)
            total += (allocator->*counter)();
    return total;
}

template<class UnderlyingAllocator>
size_t TLSAllocator<UnderlyingAllocator>::GetAllocatedMemorySize() const
{
    return SumOverThreads(&UnderlyingAllocator::GetAllocatedMemorySize);
}

template<class UnderlyingAllocator>
size_t TLSAllocator<UnderlyingAllocator>::GetReservedMemorySize() const
{
    return SumOverThreads(&UnderlyingAllocator::GetReservedMemorySize);
}

template<class UnderlyingAllocator>
size_t TLSAllocator<UnderlyingAllocator>::GetBookKeepingMemorySize() const
{
    return SumOverThreads(&UnderlyingAllocator::GetBookKeepingMemorySize);
}

template<class UnderlyingAllocator>
void TLSAllocator<UnderlyingAllocator>::ThreadInitialize(BaseAllocator* allocator)
{
    UnderlyingAllocator* threadAllocator = static_cast<UnderlyingAllocator*>(allocator);
    s_ThreadAllocator = threadAllocator;

    Mutex::AutoLock lock(g_AllocatorTableLock);
    // A thread beyond the table's capacity works normally but is missing
    // from the statistics.
    for (UnderlyingAllocator*& slot : m_ThreadTempAllocators)
    {
        if (slot == nullptr)
        {
            slot = threadAllocator;
            break;
        }
    }
}

template<class UnderlyingAllocator>
void TLSAllocator<UnderlyingAllocator>::ThreadCleanup()
{
    UnderlyingAllocator* allocator = GetCurrentAllocator();
    s_ThreadAllocator = nullptr;
    if (allocator == nullptr)
        return;

    Mutex::AutoLock lock(g_AllocatorTableLock);
    for (UnderlyingAllocator*& slot : m_ThreadTempAllocators)
    {
        if (slot == allocator)
        {
            slot = nullptr;
            break;
        }
    }
    allocator->~UnderlyingAllocator();
    free_alloc_internal(allocator, kMemManager);
}

template<class UnderlyingAllocator>
void TLSAllocator<UnderlyingAllocator>::FrameMaintenance(bool cleanup)
{
    if (UnderlyingAllocator* allocator = GetCurrentAllocator())
        allocator->FrameMaintenance(cleanup);
}

// Temporary blocks keep no profiler header. The main thread's allocator
// (which registers first) sits in slot 0 once start-up is done; before that,
// requests are served by the default allocator.
template<class UnderlyingAllocator>
ProfilerAllocationHeader* TLSAllocator<UnderlyingAllocator>::GetProfilerHeader(const void* p) const
{
    if (m_ThreadTempAllocators[0] != nullptr)
        return nullptr;
    BaseAllocator* fallback = GetMemoryManager().GetAllocator(kMemDefault);
    return fallback != nullptr ? fallback->GetProfilerHeader(p) : nullptr;
}

template<class UnderlyingAllocator>
size_t TLSAllocator<UnderlyingAllocator>::GetRequestedPtrSize(const void* p) const
{
    if (m_ThreadTempAllocators[0] != nullptr)
        return m_ThreadTempAllocators[0]->GetPtrSize(p);
    BaseAllocator* fallback = GetMemoryManager().GetAllocator(kMemDefault);
    return fallback != nullptr ? fallback->GetRequestedPtrSize(p) : 0;
}

template<class UnderlyingAllocator>
void TLSAllocator<UnderlyingAllocator>::WalkAllocations(WalkAllocationsCallback callback) const
{
    if (m_ThreadTempAllocators[0] != nullptr)
        m_ThreadTempAllocators[0]->WalkAllocations(callback);
}

template class TLSAllocator<StackAllocator>;
