#include "Runtime/Jobs/AtomicSafetyHandle.h"

#include <cstddef>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Utilities/ConcurrentFreeList.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
typedef ConcurrentFreeList<AtomicSafetyNode> AtomicSafetyPool;

const size_t kPreallocatedNodes = 256;
const char* const kReleasedMessage = "The Handle has already been released.";
const char* const kDeallocatedMessage = "The Buffer has been deallocated.";

AtomicSafetyPool* volatile gUnusedAtomicSafetyPool;
AtomicSafetyHandleRaiseFunc volatile gRaise;
thread_local AtomicSafetyHandleRaiseFunc t_ThreadRaise = nullptr;

static_assert(offsetof(AtomicSafetyNode, link) == 0, "the pool links nodes through their first member");
static_assert(sizeof(AtomicNode) % 8 == 0, "primary words must lie at multiples of 8");
static_assert(offsetof(AtomicSafetyNode, secondaryVersion) == offsetof(AtomicSafetyNode, primaryVersion) + 4,
              "the secondary word follows the primary one");

AtomicSafetyPool* LoadPool()
{
    return atomic_load_explicit(&gUnusedAtomicSafetyPool, Kavex::memory_order_acquire);
}

// The pool exists from the ordered runtime initialisation to its clean-up.
AtomicSafetyPool& GetPool()
{
    return *LoadPool();
}

void ReportReleased()
{
    DebugStringToFile(kReleasedMessage, 0, __FILE__, __LINE__, kLogFlagError);
}

void RaiseDeallocated()
{
    char message[512];
    strncpy(message, kDeallocatedMessage, sizeof(message) - 1);
    message[sizeof(message) - 1] = '\0';
    AtomicSafetyHandleRaiseFunc raise = t_ThreadRaise;
    t_ThreadRaise = nullptr;
    if (raise == nullptr)
        raise = atomic_load_explicit(&gRaise, Kavex::memory_order_acquire);
    if (raise != nullptr)
        raise(message);
    else
        DebugStringToFile(message, 0, __FILE__, __LINE__, kLogFlagError);
}

AtomicSafetyNode* NodeOf(uint32_t* versionWord)
{
    char* word = reinterpret_cast<char*>(versionWord);
    if (AtomicSafetyHandle::IsSecondaryVersion(AtomicSafetyHandle{versionWord, 0}))
        word -= sizeof(uint32_t);
    return reinterpret_cast<AtomicSafetyNode*>(word - offsetof(AtomicSafetyNode, primaryVersion));
}

void StoreVersion(uint32_t* word, uint32_t value)
{
    atomic_store_explicit(word, value, Kavex::memory_order_relaxed);
}

// Moves both words on, clearing the access bits; bit 2 survives.
void ReleaseNode(AtomicSafetyNode* node)
{
    const uint32_t kKeep = ~uint32_t(AtomicSafetyHandle::kReadBit | AtomicSafetyHandle::kWriteBit);
    StoreVersion(&node->primaryVersion, (node->primaryVersion + AtomicSafetyHandle::kVersionStep) & kKeep);
    StoreVersion(&node->secondaryVersion, (node->secondaryVersion + AtomicSafetyHandle::kVersionStep) & kKeep);
    GetPool().Free(node);
}

// Compares the node's word, with the bits the check ignores cleared, with
// the handle's version; a concurrent change of the node's bits gets
// `tries` - 1 more looks before the check fails.
bool VersionMatches(const AtomicSafetyHandle& handle, uint32_t ignoredBits, int tries)
{
    for (int i = 0; i < tries; ++i)
        if ((AtomicSafetyHandle::LoadVersion(handle.versionNode) & ~ignoredBits) == handle.handleVersion)
            return true;
    return false;
}
} // namespace

static RegisterRuntimeInitializeAndCleanup s_InitializeAtomicSafetyHandle(InitializeAtomicSafetyHandle,
                                                                          CleanupAtomicSafetyHandle, 0);

void SetAtomicSafetyHandleRaiseHook(AtomicSafetyHandleRaiseFunc raise)
{
    atomic_store_explicit(&gRaise, raise, Kavex::memory_order_release);
}

AtomicSafetyHandleRaiseFunc SetAtomicSafetyHandleThreadRaiseHook(AtomicSafetyHandleRaiseFunc raise)
{
    AtomicSafetyHandleRaiseFunc previous = t_ThreadRaise;
    t_ThreadRaise = raise;
    return previous;
}

void InitializeAtomicSafetyHandle(void*)
{
    AtomicSafetyPool* pool = KAVEX_NEW_AS_ROOT(AtomicSafetyPool, kMemPoolAlloc, "AtomicSafetyHandle", "")();
    pool->label = kMemPoolAlloc;
    pool->stack = CreateAtomicStack();
    for (size_t i = 0; i < kPreallocatedNodes; ++i)
    {
        AtomicSafetyNode* node = KAVEX_NEW_ALIGNED(AtomicSafetyNode, pool->label, alignof(AtomicSafetyNode))();
        pool->Free(node);
    }
    pop_allocation_root();
    atomic_store_explicit(&gUnusedAtomicSafetyPool, pool, Kavex::memory_order_release);
}

void CleanupAtomicSafetyHandle(void*)
{
    AtomicSafetyPool* pool = LoadPool();
    if (pool == nullptr)
        return;
    if (pool->stack != nullptr)
    {
        while (AtomicNode* node = pool->stack->Pop())
            KAVEX_FREE(pool->label, node);
        DestroyAtomicStack(pool->stack);
        pool->stack = nullptr;
    }
    KAVEX_DELETE(pool, kMemPoolAlloc);
    atomic_store_explicit(&gUnusedAtomicSafetyPool, static_cast<AtomicSafetyPool*>(nullptr),
                          Kavex::memory_order_release);
}

AtomicSafetyHandle AtomicSafetyHandle::Create()
{
    AtomicSafetyNode* node = GetPool().Allocate();
    return AtomicSafetyHandle{&node->primaryVersion, LoadVersion(&node->primaryVersion)};
}

void AtomicSafetyHandle::Release(AtomicSafetyHandle handle)
{
    if (!handle.IsValid())
    {
        ReportReleased();
        return;
    }
    ReleaseNode(NodeOf(handle.versionNode));
}

void AtomicSafetyHandle::EnforceAllBufferJobsHaveCompletedAndRelease(AtomicSafetyHandle handle)
{
    Release(handle);
}

void AtomicSafetyHandle::InvalidateAndCreate(AtomicSafetyHandle& handle)
{
    if (handle.IsValid())
        ReleaseNode(NodeOf(handle.versionNode));
    handle = Create();
}

AtomicSafetyNode* AtomicSafetyHandle::GetInternalNode(const AtomicSafetyHandle& handle)
{
    return handle.IsValid() ? NodeOf(handle.versionNode) : nullptr;
}

void AtomicSafetyHandle::UseSecondaryVersion(AtomicSafetyHandle& handle)
{
    if (!handle.IsValid())
    {
        ReportReleased();
        return;
    }
    AtomicSafetyNode* node = NodeOf(handle.versionNode);
    handle = AtomicSafetyHandle{&node->secondaryVersion, LoadVersion(&node->secondaryVersion)};
}

void AtomicSafetyHandle::BumpSecondaryVersion(AtomicSafetyHandle& handle)
{
    // The word after a secondary one is not a version word, and a released
    // handle's node may already guard another container.
    if (!handle.IsValid())
    {
        ReportReleased();
        return;
    }
    if (IsSecondaryVersion(handle))
    {
        DebugStringToFile("BumpSecondaryVersion requires a primary handle.", 0, __FILE__, __LINE__, kLogFlagError);
        return;
    }
    AtomicSafetyNode* node = NodeOf(handle.versionNode);
    StoreVersion(&node->secondaryVersion, node->secondaryVersion + kVersionStep);
}

void AtomicSafetyHandle::CheckReadAndThrowNoEarlyOut(AtomicSafetyHandle handle)
{
    if (handle.versionNode == nullptr)
        return RaiseDeallocated();
    if ((handle.handleVersion & kReadBit) != 0)
        return;
    if (!VersionMatches(handle, kWriteBit, 2))
        RaiseDeallocated();
}

void AtomicSafetyHandle::CheckWriteAndThrowNoEarlyOut(AtomicSafetyHandle handle)
{
    if (handle.versionNode == nullptr)
        return RaiseDeallocated();
    if ((handle.handleVersion & kWriteBit) != 0)
        return;
    if (!VersionMatches(handle, kReadBit, 2))
        RaiseDeallocated();
}

void AtomicSafetyHandle::CheckDeallocateAndThrow(AtomicSafetyHandle handle)
{
    if (handle.versionNode == nullptr || (handle.handleVersion & kDisposeBit) != 0)
        return RaiseDeallocated();
    if (!VersionMatches(handle, kDisposeBit, 3))
        RaiseDeallocated();
}
