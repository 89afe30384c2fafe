#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

#include "Runtime/Allocator/AllocationHeader.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/BucketAllocator.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"

// Blocks of a main-thread heap that other threads freed, waiting to be freed
// on the main thread. The list's own memory comes from the local (thread)
// heap, so queueing never touches the main heap.
class DelayedPointerDeletionManager
{
public:
    DelayedPointerDeletionManager(BaseAllocator* mainAllocator, BaseAllocator* localAllocator);

    // A quick test without the lock; a pointer added just after it waits for
    // the next flush.
    bool HasPending() const { return atomic_load_explicit(&m_HasPending, Kavex::memory_order_seq_cst) != 0; }

    void AddPointerToMainThreadDealloc(void* p);
    // Frees the pending blocks into the main heap, in the order they were
    // added; the list keeps its capacity.
    void CleanupPendingMainThreadPointers();
    void DeallocateLocalMemory();

    // Held across fork(), so that the child never starts with the list
    // locked by a thread it does not have. The parent lets go; the child,
    // whose thread the recursive lock no longer knows as its owner, makes
    // the lock anew.
    void LockForFork() { m_Mutex.Lock(); }
    void UnlockAfterFork() { m_Mutex.Unlock(); }
    void ResetLockInForkChild() { new (&m_Mutex) Mutex(); }

    size_t GetPendingCount() const { return m_PendingCount; }
    size_t GetPendingCapacity() const { return m_PendingCapacity; }

    DelayedPointerDeletionManager(const DelayedPointerDeletionManager&) = delete;
    DelayedPointerDeletionManager& operator=(const DelayedPointerDeletionManager&) = delete;

private:
    bool GrowPendingBuffer();

    void** m_PendingPointers;
    uint32_t m_PendingCount;
    uint32_t m_PendingCapacity;
    Kavex::atomic_word m_HasPending; // atomic: set under the lock, read without it
    BaseAllocator* m_MainAllocator;
    BaseAllocator* m_LocalAllocator;
    Mutex m_Mutex;
};

// Guards the creation of the delayed deletion managers of all dual-thread
// allocators.
extern Mutex g_CreateDelayedDeletionManagerLock;

// The manager's own record lives under kMemManager, outside the caller's
// allocation root. Create is called with g_CreateDelayedDeletionManagerLock
// held; the live managers are held across fork() (pthread_atfork).
DelayedPointerDeletionManager* CreateDelayedPointerDeletionManager(BaseAllocator* mainAllocator,
                                                                   BaseAllocator* localAllocator);
void DestroyDelayedPointerDeletionManager(DelayedPointerDeletionManager* manager);

// Three allocators behind one: the shared bucket allocator for small blocks,
// a heap without locking that only the main thread allocates from, and a
// locking heap for every other thread. The main thread never takes a lock;
// other threads never touch the main heap's free structures: a main-heap
// block they free is queued and freed on the main thread at its next
// allocation from the main heap or at frame maintenance.
//
// The heaps and the bucket allocator belong to the caller and outlive this
// allocator. The heap choice compares thread identifiers on every call.
template<class UnderlyingAllocator>
class DualThreadAllocator : public BaseAllocator
{
public:
    DualThreadAllocator(const char* name, BucketAllocator* bucketAllocator, BaseAllocator* mainAllocator,
                        BaseAllocator* threadAllocator)
        : BaseAllocator(name), m_BucketAllocator(bucketAllocator),
          m_MainAllocator(static_cast<UnderlyingAllocator*>(mainAllocator)),
          m_ThreadAllocator(static_cast<UnderlyingAllocator*>(threadAllocator)), m_DelayedDeletion(nullptr)
    {
    }
    ~DualThreadAllocator() override {}

    void* Allocate(size_t size, int align) override;
    void* Reallocate(void* p, size_t size, int align) override;
    void Deallocate(void* p) override { TryDeallocate(p); }
    bool TryDeallocate(void* p) override;
    bool Contains(const void* p) const override;
    size_t GetPtrSize(const void* p) const override;
    bool CheckIntegrity() override;
    size_t GetAllocatedMemorySize() const override;
    size_t GetReservedMemorySize() const override;
    size_t GetBookKeepingMemorySize() const override;
    void ThreadCleanup() override;
    void FrameMaintenance(bool cleanup) override;
    ProfilerAllocationHeader* GetProfilerHeader(const void* p) const override
    {
        return AllocationHeader::GetProfilerHeader(p);
    }
    size_t GetRequestedPtrSize(const void* p) const override { return AllocationHeader::GetRequestedSize(p); }
    bool ValidateIntegrity(const void*) const override { return true; }

    UnderlyingAllocator* GetCurrentAllocator() const
    {
        return Thread::CurrentThreadIsMainThread() ? m_MainAllocator : m_ThreadAllocator;
    }
    void CreateDelayedDeletionManager();
    DelayedPointerDeletionManager* GetDelayedDeletionManager() const { return LoadDelayedDeletion(); }

private:
    UnderlyingAllocator* GetOtherAllocator(const UnderlyingAllocator* current) const
    {
        return current == m_MainAllocator ? m_ThreadAllocator : m_MainAllocator;
    }
    bool IsBucketBlock(const void* p) const
    {
        return m_BucketAllocator != nullptr && m_BucketAllocator->ContainsBlock(p);
    }
    bool FitsBucket(size_t size, int align) const
    {
        return m_BucketAllocator != nullptr && align <= BucketAllocator::kMaxAlignment &&
               size <= m_BucketAllocator->GetMaxBucketSize();
    }

    DelayedPointerDeletionManager* LoadDelayedDeletion() const
    {
        return atomic_load_explicit(&m_DelayedDeletion, Kavex::memory_order_seq_cst);
    }
    void StoreDelayedDeletion(DelayedPointerDeletionManager* manager)
    {
        atomic_store_explicit(&m_DelayedDeletion, manager, Kavex::memory_order_seq_cst);
    }

    BucketAllocator* m_BucketAllocator;
    UnderlyingAllocator* m_MainAllocator;
    UnderlyingAllocator* m_ThreadAllocator;
    // Created by the first worker thread that frees a main-heap block; read
    // without the creation lock, so reached only atomically.
    DelayedPointerDeletionManager* m_DelayedDeletion;
};

template<class UnderlyingAllocator>
void* DualThreadAllocator<UnderlyingAllocator>::Allocate(size_t size, int align)
{
    if (FitsBucket(size, align))
    {
        if (void* p = m_BucketAllocator->AllocateSmall(size, align))
            return p;
    }
    UnderlyingAllocator* current = GetCurrentAllocator();
    if (current == m_MainAllocator)
    {
        DelayedPointerDeletionManager* delayed = LoadDelayedDeletion();
        if (delayed != nullptr && delayed->HasPending())
            delayed->CleanupPendingMainThreadPointers();
    }
    return current->Allocate(size, align);
}

template<class UnderlyingAllocator>
bool DualThreadAllocator<UnderlyingAllocator>::TryDeallocate(void* p)
{
    if (IsBucketBlock(p))
    {
        m_BucketAllocator->DeallocateSmall(p);
        return true;
    }
    UnderlyingAllocator* current = GetCurrentAllocator();
    if (current->TryDeallocate(p))
        return true;
    if (current == m_MainAllocator)
        return m_ThreadAllocator != nullptr && m_ThreadAllocator->TryDeallocate(p);

    // A worker thread must not touch the main heap: queue the block, taken to
    // be the main heap's, for the main thread.
    CreateDelayedDeletionManager();
    LoadDelayedDeletion()->AddPointerToMainThreadDealloc(p);
    return true;
}

template<class UnderlyingAllocator>
void* DualThreadAllocator<UnderlyingAllocator>::Reallocate(void* p, size_t size, int align)
{
    if (p == nullptr)
        return Allocate(size, align);
    if (size == 0)
    {
        Deallocate(p);
        return nullptr;
    }

    if (IsBucketBlock(p) && BucketAllocator::GetPageBucketSize(p) != 0)
    {
        if (FitsBucket(size, align))
        {
            if (void* moved = m_BucketAllocator->Reallocate(p, size, align))
                return moved;
        }
        void* moved = Allocate(size, align);
        if (moved == nullptr)
            return nullptr;
        const size_t bucketSize = BucketAllocator::GetPageBucketSize(p);
        memcpy(moved, p, bucketSize < size ? bucketSize : size);
        m_BucketAllocator->DeallocateSmall(p);
        return moved;
    }

    UnderlyingAllocator* current = GetCurrentAllocator();
    if (current->Contains(p))
        return current->Reallocate(p, size, align);

    // The block belongs to the other heap: move it into this thread's heap.
    // Freeing it afterwards queues it when this is a worker thread.
    const size_t oldSize = GetOtherAllocator(current)->GetPtrSize(p);
    void* moved = current->Allocate(size, align);
    if (moved == nullptr)
        return nullptr;
    memcpy(moved, p, oldSize < size ? oldSize : size);
    Deallocate(p);
    return moved;
}

template<class UnderlyingAllocator>
bool DualThreadAllocator<UnderlyingAllocator>::Contains(const void* p) const
{
    if (IsBucketBlock(p))
        return true;
    const UnderlyingAllocator* current = GetCurrentAllocator();
    if (current->Contains(p))
        return true;
    const UnderlyingAllocator* other = GetOtherAllocator(current);
    return other != nullptr && other->Contains(p);
}

template<class UnderlyingAllocator>
size_t DualThreadAllocator<UnderlyingAllocator>::GetPtrSize(const void* p) const
{
    if (IsBucketBlock(p))
    {
        const uint32_t bucketSize = BucketAllocator::GetPageBucketSize(p);
        if (bucketSize != 0)
            return bucketSize;
    }
    // For a block of the thread heap the main heap answers from the block's
    // header.
    return m_MainAllocator->GetPtrSize(p);
}

template<class UnderlyingAllocator>
bool DualThreadAllocator<UnderlyingAllocator>::CheckIntegrity()
{
    if (m_ThreadAllocator != nullptr)
        m_ThreadAllocator->CheckIntegrity();
    if (Thread::CurrentThreadIsMainThread())
        m_MainAllocator->CheckIntegrity();
    return true;
}

template<class UnderlyingAllocator>
size_t DualThreadAllocator<UnderlyingAllocator>::GetAllocatedMemorySize() const
{
    return m_MainAllocator->GetAllocatedMemorySize() +
           (m_ThreadAllocator != nullptr ? m_ThreadAllocator->GetAllocatedMemorySize() : 0);
}

template<class UnderlyingAllocator>
size_t DualThreadAllocator<UnderlyingAllocator>::GetReservedMemorySize() const
{
    return m_MainAllocator->GetReservedMemorySize() +
           (m_ThreadAllocator != nullptr ? m_ThreadAllocator->GetReservedMemorySize() : 0);
}

template<class UnderlyingAllocator>
size_t DualThreadAllocator<UnderlyingAllocator>::GetBookKeepingMemorySize() const
{
    return m_MainAllocator->GetBookKeepingMemorySize() +
           (m_ThreadAllocator != nullptr ? m_ThreadAllocator->GetBookKeepingMemorySize() : 0);
}

template<class UnderlyingAllocator>
void DualThreadAllocator<UnderlyingAllocator>::CreateDelayedDeletionManager()
{
    Mutex::AutoLock lock(g_CreateDelayedDeletionManagerLock);
    if (LoadDelayedDeletion() == nullptr)
        StoreDelayedDeletion(CreateDelayedPointerDeletionManager(m_MainAllocator, m_ThreadAllocator));
}

template<class UnderlyingAllocator>
void DualThreadAllocator<UnderlyingAllocator>::ThreadCleanup()
{
    if (!Thread::CurrentThreadIsMainThread())
        return;
    DelayedPointerDeletionManager* delayed = LoadDelayedDeletion();
    if (delayed == nullptr)
        return;
    delayed->CleanupPendingMainThreadPointers();
    // The list's memory goes back to the thread heap too, so that a heap
    // destroyed after this holds nothing of ours.
    delayed->DeallocateLocalMemory();
    StoreDelayedDeletion(nullptr);
    DestroyDelayedPointerDeletionManager(delayed);
}

template<class UnderlyingAllocator>
void DualThreadAllocator<UnderlyingAllocator>::FrameMaintenance(bool cleanup)
{
    DelayedPointerDeletionManager* delayed = LoadDelayedDeletion();
    if (delayed == nullptr)
        return;
    delayed->CleanupPendingMainThreadPointers();
    if (cleanup)
    {
        delayed->DeallocateLocalMemory();
        ThreadCleanup();
    }
}
