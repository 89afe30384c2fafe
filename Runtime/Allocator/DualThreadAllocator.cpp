#include "Runtime/Allocator/DualThreadAllocator.h"

#include <pthread.h>

#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/Assertions.h"
#include "Runtime/Profiler/MemoryProfiler.h"

Mutex g_CreateDelayedDeletionManagerLock;

namespace
{
// The live managers, for the fork handlers below; guarded by
// g_CreateDelayedDeletionManagerLock. One manager a dual-thread allocator,
// and the player has a handful of those.
const int kMaxDelayedDeletionManagers = 64;
DelayedPointerDeletionManager* s_DelayedDeletionManagers[kMaxDelayedDeletionManagers];
int s_DelayedDeletionManagerCount = 0;
pthread_once_t s_ForkHandlersOnce = PTHREAD_ONCE_INIT;

// A child of fork has only the forking thread: a list lock that another
// thread held at the fork would stay taken in it for good, and the child's
// first main-thread allocation would wait on it forever. So the fork waits
// until no other thread is inside a manager, and both sides let go after.
void LockDelayedDeletionManagersForFork()
{
    g_CreateDelayedDeletionManagerLock.Lock();
    for (int i = 0; i < s_DelayedDeletionManagerCount; ++i)
        s_DelayedDeletionManagers[i]->LockForFork();
}

void UnlockDelayedDeletionManagersInForkParent()
{
    for (int i = s_DelayedDeletionManagerCount - 1; i >= 0; --i)
        s_DelayedDeletionManagers[i]->UnlockAfterFork();
    g_CreateDelayedDeletionManagerLock.Unlock();
}

// The child's thread has a new identity, which the recursive locks do not
// know as their owner: they are made anew, unlocked (nothing else runs in
// the child).
void ResetDelayedDeletionManagersInForkChild()
{
    for (int i = 0; i < s_DelayedDeletionManagerCount; ++i)
        s_DelayedDeletionManagers[i]->ResetLockInForkChild();
    new (&g_CreateDelayedDeletionManagerLock) Mutex();
}

void InstallDelayedDeletionForkHandlers()
{
    pthread_atfork(LockDelayedDeletionManagersForFork, UnlockDelayedDeletionManagersInForkParent,
                   ResetDelayedDeletionManagersInForkChild);
}
} // namespace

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
    // Called with g_CreateDelayedDeletionManagerLock held.
    pthread_once(&s_ForkHandlersOnce, InstallDelayedDeletionForkHandlers);
    // One manager a dual-thread allocator: past the cap a fork could hand
    // its child that manager's lock held again.
    AssertMsg(s_DelayedDeletionManagerCount < kMaxDelayedDeletionManagers,
              "More delayed-deletion managers than the fork handlers hold");
    if (s_DelayedDeletionManagerCount < kMaxDelayedDeletionManagers)
        s_DelayedDeletionManagers[s_DelayedDeletionManagerCount++] = manager;
    return manager;
}

void DestroyDelayedPointerDeletionManager(DelayedPointerDeletionManager* manager)
{
    {
        Mutex::AutoLock lock(g_CreateDelayedDeletionManagerLock);
        for (int i = 0; i < s_DelayedDeletionManagerCount; ++i)
            if (s_DelayedDeletionManagers[i] == manager)
            {
                s_DelayedDeletionManagers[i] = s_DelayedDeletionManagers[--s_DelayedDeletionManagerCount];
                break;
            }
    }
    KAVEX_DELETE(manager, kMemManager);
}
