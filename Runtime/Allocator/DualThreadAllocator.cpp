#include "Runtime/Allocator/DualThreadAllocator.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Profiler/MemoryProfiler.h"

Mutex g_CreateDelayedDeletionManagerLock;

DelayedPointerDeletionManager::DelayedPointerDeletionManager(BaseAllocator* mainAllocator,
                                                             BaseAllocator* localAllocator)
    : m_PendingPointers(nullptr), m_PendingCount(0), m_PendingCapacity(0), m_HasPending(0),
      m_MainAllocator(mainAllocator), m_LocalAllocator(localAllocator)
{
}

bool DelayedPointerDeletionManager::GrowPendingBuffer()
{
    const uint32_t capacity = m_PendingCapacity * 2 > 128 ? m_PendingCapacity * 2 : 128;
    void** pointers =
        static_cast<void**>(m_LocalAllocator->Reallocate(m_PendingPointers, capacity * sizeof(void*), 16));
    if (pointers == nullptr)
        return false;
    m_PendingPointers = pointers;
    m_PendingCapacity = capacity;
    return true;
}

void DelayedPointerDeletionManager::AddPointerToMainThreadDealloc(void* p)
{
    Mutex::AutoLock lock(m_Mutex);
    // A list that cannot grow leaves the block allocated rather than writing
    // past the list.
    if (m_PendingCount + 1 > m_PendingCapacity && !GrowPendingBuffer())
        return;
    m_PendingPointers[m_PendingCount++] = p;
    atomic_store_explicit(&m_HasPending, 1, Kavex::memory_order_seq_cst);
}

void DelayedPointerDeletionManager::CleanupPendingMainThreadPointers()
{
    Mutex::AutoLock lock(m_Mutex);
    atomic_store_explicit(&m_HasPending, 0, Kavex::memory_order_seq_cst);
    for (uint32_t i = 0; i < m_PendingCount; ++i)
        m_MainAllocator->Deallocate(m_PendingPointers[i]);
    m_PendingCount = 0;
}

void DelayedPointerDeletionManager::DeallocateLocalMemory()
{
    Mutex::AutoLock lock(m_Mutex);
    if (m_PendingPointers != nullptr)
        m_LocalAllocator->Deallocate(m_PendingPointers);
    m_PendingPointers = nullptr;
    m_PendingCapacity = 0;
}

DelayedPointerDeletionManager* CreateDelayedPointerDeletionManager(BaseAllocator* mainAllocator,
                                                                   BaseAllocator* localAllocator)
{
    const bool pushed = MemoryProfiler::s_MemoryProfiler != nullptr &&
                        MemoryProfiler::s_MemoryProfiler->PushAllocationRoot(kMemDefault, false);
    DelayedPointerDeletionManager* manager =
        KAVEX_NEW_ALIGNED(DelayedPointerDeletionManager, kMemManager, 16)(mainAllocator, localAllocator);
    if (pushed)
        MemoryProfiler::s_MemoryProfiler->PopAllocationRoot();
    return manager;
}

void DestroyDelayedPointerDeletionManager(DelayedPointerDeletionManager* manager)
{
    KAVEX_DELETE(manager, kMemManager);
}
