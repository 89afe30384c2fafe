#include "Runtime/Allocator/MemoryManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "Runtime/Allocator/AllocationHeader.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/BucketAllocator.h"
#include "Runtime/Allocator/BucketAllocatorThreadCache.h"
#include "Runtime/Allocator/DualThreadAllocator.h"
#include "Runtime/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "Runtime/Allocator/ThreadsafeLinearAllocator.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Profiler/MemoryProfiler.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadSpecificValue.h"

// The steps every labelled allocation and free takes, inlined into the
// entry points.
#define KAVEX_ALLOCATOR_INLINE inline __attribute__((always_inline))

namespace
{
// The manager and its built-in allocator objects live in one static block,
// so that the first allocation of the process (often before main) needs no
// heap. Objects placed here are never freed.
alignas(16) unsigned char s_PreallocatedMemory[64 * 1024];
size_t s_PreallocatedUsed = 0;

void* GetPreallocatedMemory(size_t size)
{
    size = (size + 15) & ~size_t(15);
    if (s_PreallocatedUsed + size > sizeof(s_PreallocatedMemory))
        __builtin_trap();
    void* p = s_PreallocatedMemory + s_PreallocatedUsed;
    s_PreallocatedUsed += size;
    return p;
}

template<typename T, typename... Args>
T* CreatePreallocated(Args&&... args)
{
    return new (GetPreallocatedMemory(sizeof(T))) T(static_cast<Args&&>(args)...);
}

MemoryManager* s_MemoryManager = nullptr;

// The calling thread's label counters: null until its first counted
// allocation, kNoCounterShard once they are folded away (the thread ends)
// or when no shard could be made.
__thread void* t_CounterShard = nullptr;
void* const kNoCounterShard = reinterpret_cast<void*>(uintptr_t(1));

size_t RelaxedLoad(const size_t& value)
{
    return atomic_load_explicit(&value, Kavex::memory_order_relaxed);
}

const char* const kMemoryManagerSource = "Runtime/Allocator/MemoryManager";

ProfilerInformation gNativeAlloc("[Native Alloc]", "NativeMem");
ProfilerInformation gNativeRealloc("[Native Realloc]", "NativeMem");
ProfilerInformation gNativeDealloc("[Native Dealloc]", "NativeMem");
ProfilerInformation gNativeDeallocLabelMismatch("[Native Dealloc (label mismatch)]", "NativeMem");

bool IsTemporaryIdentifier(MemLabelIdentifier identifier)
{
    return identifier <= kMemTempOverflowId;
}

size_t RoundAlignment(size_t align)
{
    return ((align - 1) | 15) + 1;
}

void LogAllocationToConsole(void* p, size_t size, const char* function, const char* file, int line)
{
    const size_t total = GetMemoryManager().GetTotalAllocatedMemory();
    printf_console("%s (%p): %11zu\tTotal: %.2fMB (%zu) in %s:%d\n", function, p, size,
                   static_cast<double>(static_cast<float>(total) * (1.0f / 1048576.0f)), total, file, line);
}

void LogDeallocationToConsole(void* p, size_t size, const char* function)
{
    const size_t total = GetMemoryManager().GetTotalAllocatedMemory() - size;
    printf_console("%s (%p): %11d\tTotal: %.2fMB (%zu)\n", function, p, -static_cast<int>(size),
                   static_cast<double>(static_cast<float>(total) * (1.0f / 1048576.0f)), total);
}
} // namespace

size_t MemoryManager::m_RegisteredGfxDriverMemory = 0;

namespace
{
__attribute__((noinline, cold)) MemoryManager& CreateMemoryManager()
{
    s_MemoryManager = CreatePreallocated<MemoryManager>();
    return *s_MemoryManager;
}
} // namespace

MemoryManager& GetMemoryManager()
{
    if (__builtin_expect(s_MemoryManager == nullptr, 0))
        return CreateMemoryManager();
    return *s_MemoryManager;
}

MemoryManager::MemoryManager()
    : m_NumAllocators(0), m_LogAllocations(0), m_MainThreadAllocatorsReady(false), m_IsInitialized(false),
      m_ThreadTempAllocator(nullptr), m_BucketAllocator(nullptr), m_FallbackAllocator(nullptr),
      m_NextFreeCustomAllocatorIndex(0), m_LogAllocationsThreshold(0), m_LiveCounterShards(nullptr),
      m_SpareCounterShards(nullptr)
{
    memset(&m_RetiredCounters, 0, sizeof(m_RetiredCounters));
    // Without a key no shard is ever made: every thread counts in the
    // retired counters.
    if (!thread_specific::CreateKey(&m_CounterShardKey, RetireCounterShardAtThreadExit))
        m_CounterShardKey = kNoCounterShardKey;
    m_AllocationLogCallbacks.Clear();
    m_DeallocationLogCallbacks.Clear();
    for (int i = 0; i < kMaxAllocators; ++i)
        m_Allocators[i] = m_MainAllocators[i] = m_ThreadAllocators[i] = nullptr;

    m_FallbackAllocator = CreatePreallocated<DynamicHeapAllocator<LowLevelAllocator>>(1048576u, size_t(0), true,
                                                                                      nullptr, "ALLOC_FALLBACK");

    for (int i = 0; i < kMaxCustomAllocators; ++i)
        m_CustomAllocators[i] = static_cast<uintptr_t>(i + 1);
    for (int i = 0; i < kMemLabelCount; ++i)
    {
        m_AllocatorMap[i].allocator = m_FallbackAllocator;
        m_AllocatorMap[i].threadLabel = static_cast<MemLabelIdentifier>(0);
        m_AllocatorMap[i].smallBlocksToBuckets = false;
        atomic_store_explicit(&m_AllocatorMap[i].largestAllocation, 0, Kavex::memory_order_seq_cst);
    }

    m_AllocationLogCallbacks.Register(LogAllocationToConsole);
    m_DeallocationLogCallbacks.Register(LogDeallocationToConsole);
}

KAVEX_ALLOCATOR_INLINE bool MemoryManager::CheckOverflow(size_t size, size_t align, AllocateOptions options)
{
    // Every block must also fit the 31-bit size word of its header; bigger
    // requests are refused rather than truncated.
    const uint64_t needed = static_cast<uint64_t>(size) + ((align - 1) | 15) + 65537;
    if (needed <= 0xffffffffull && size <= 0x7fffffffu)
        return true;
    DebugStringToFile("Overflow in memory allocator.", 0, kMemoryManagerSource, __LINE__,
                      (options & kAllocateOptionReturnNullIfOutOfMemory) ? kLogFlagScriptingWarning : kLogFlagError);
    return false;
}

typedef TLSAllocator<StackAllocator> ThreadTempAllocator;

bool MemoryManager::s_TempStacksServe = false;

void* MemoryManager::Allocate(size_t size, size_t align, const MemLabelId& label, AllocateOptions options,
                              const char* file, int line)
{
    return AllocateInline(size, align, label, options, file, line);
}

KAVEX_ALLOCATOR_INLINE void* MemoryManager::AllocateInline(size_t size, size_t align, const MemLabelId& label,
                                                           AllocateOptions options, const char* file, int line)
{
    if (label.identifier == kMemTempAllocId)
        if (void* p = temp_stack::TryAllocate(size, align))
            return p;

    // The common case first: a small block from the calling thread's cache
    // (alignments up to 16 all round to 16).
    if (__builtin_expect(m_IsInitialized && RoutesSmallBlocksToBuckets(label) &&
                             size - 1 < m_BucketAllocator->GetMaxBucketSize() && align <= 16,
                         1))
    {
        if (void* p = m_BucketAllocator->TryAllocateFromThreadCache(size, 16))
        {
            RegisterAllocationOfSize(p, size, size, label, "Allocate", file, line);
            return p;
        }
    }
    return AllocateThroughRoutes(size, align, label, options, file, line);
}

void* MemoryManager::AllocateThroughRoutes(size_t size, size_t align, const MemLabelId& label, AllocateOptions options,
                                           const char* file, int line)
{
    if (size == 0)
        size = 1;
    if (!CheckOverflow(size, align, options))
        return nullptr;
    const size_t alignment = RoundAlignment(align);

    if (!m_IsInitialized)
        return m_FallbackAllocator->Allocate(size, static_cast<int>(alignment));

    if (label.identifier == kMemTempAllocId)
    {
        void* p = m_ThreadTempAllocator->Allocate(size, static_cast<int>(alignment));
        if (p != nullptr)
            return p;
        return Allocate(size, align, kMemTempOverflow, options, file, line);
    }

    // Small blocks of the labels that a dual-thread allocator serves go to
    // the bucket allocator directly, as that allocator would send them; a
    // refusal leaves the request to it (and its heaps).
    if (RoutesSmallBlocksToBuckets(label) && !IsTemporaryIdentifier(label.identifier) &&
        size <= m_BucketAllocator->GetMaxBucketSize() && alignment <= BucketAllocator::kMaxAlignment)
    {
        if (void* p = m_BucketAllocator->AllocateSmall(size, static_cast<int>(alignment)))
        {
            // The bucket's header records the size as asked.
            RegisterAllocationOfSize(p, size, size, label, "Allocate", file, line);
            return p;
        }
    }

    BaseAllocator* allocator = GetAllocator(label);
    void* p = allocator != nullptr ? allocator->Allocate(size, static_cast<int>(alignment)) : nullptr;
    if (p == nullptr)
    {
        if ((options & kAllocateOptionReturnNullIfOutOfMemory) == 0)
            OutOfMemoryError(size, alignment, label, line, file);
        return nullptr;
    }
    if (!IsTemporaryIdentifier(label.identifier))
        RegisterAllocation(p, size, label, "Allocate", file, line);
    return p;
}

void* MemoryManager::Reallocate(void* p, size_t size, size_t align, const MemLabelId& label, AllocateOptions options,
                                const char* file, int line)
{
    if (p == nullptr)
        return Allocate(size, align, label, options, file, line);
    if (size == 0)
    {
        Deallocate(p, label);
        return nullptr;
    }
    if (!CheckOverflow(size, align, options))
        return nullptr;
    const size_t alignment = RoundAlignment(align);

    if (!m_IsInitialized)
        return m_FallbackAllocator->Reallocate(p, size, static_cast<int>(alignment));

    if (IsTemporaryIdentifier(label.identifier))
    {
        BaseAllocator* allocator =
            label.identifier == kMemTempAllocId ? m_ThreadTempAllocator : m_AllocatorMap[label.identifier].allocator;
        if (allocator->Contains(p))
        {
            void* block = allocator->Reallocate(p, size, static_cast<int>(alignment));
            if (block != nullptr || label.identifier == kMemTempOverflowId)
                return block;
            // The owner cannot hold the new size: the block moves to the
            // overflow label, and the owner frees what it recorded.
            void* moved = Allocate(size, align, kMemTempOverflow, options, file, line);
            if (moved == nullptr)
                return nullptr;
            const size_t oldSize = allocator->GetPtrSize(p);
            memcpy(moved, p, oldSize < size ? oldSize : size);
            allocator->Deallocate(p);
            return moved;
        }
        if (label.identifier != kMemTempOverflowId)
            return Reallocate(p, size, align, kMemTempOverflow, options, file, line);
        // Not a temporary block at all: move it out of whichever allocator
        // holds it.
        BaseAllocator* owner = GetAllocatorContainingPtr(p);
        void* moved = Allocate(size, align, label, options, file, line);
        if (moved == nullptr)
            return nullptr;
        if (owner != nullptr)
        {
            const size_t oldSize = owner->GetPtrSize(p);
            memcpy(moved, p, oldSize < size ? oldSize : size);
        }
        Deallocate(p);
        return moved;
    }

    BaseAllocator* allocator = GetAllocator(label);
    if (allocator != nullptr && allocator->Contains(p))
    {
        AllocationRootWithSalt root = kNoRoot;
        if (allocator->GetProfilerHeader(p) != nullptr)
        {
            root = *allocator->GetProfilerHeader(p);
            retain_root_reference(root);
        }
        const size_t oldSize = allocator->GetRequestedPtrSize(p);
        RegisterDeallocation(p, label, "Reallocate");
        void* block = allocator->Reallocate(p, size, static_cast<int>(alignment));
        MemLabelId rootedLabel = label;
        rootedLabel.rootReference = root;
        if (block != nullptr)
        {
            RegisterAllocation(block, size, rootedLabel, "Reallocate", file, line);
        }
        else
        {
            RegisterAllocation(p, oldSize, rootedLabel, "Reallocate", file, line);
            if ((options & kAllocateOptionReturnNullIfOutOfMemory) == 0)
                OutOfMemoryError(size, alignment, label, line, file);
        }
        release_root_reference(root);
        return block;
    }

    // The block belongs to another label's allocator: move it.
    void* block = Allocate(size, align, label, options, file, line);
    if (block == nullptr)
        return nullptr;
    BaseAllocator* owner = GetAllocatorContainingPtr(p);
    if (owner != nullptr)
    {
        const size_t oldSize = owner->GetPtrSize(p);
        memcpy(block, p, oldSize < size ? oldSize : size);
    }
    Deallocate(p);
    return block;
}

void MemoryManager::Deallocate(void* p, const MemLabelId& label)
{
    DeallocateInline(p, label);
}

KAVEX_ALLOCATOR_INLINE void MemoryManager::DeallocateInline(void* p, const MemLabelId& label)
{
    if (label.identifier == kMemTempAllocId && temp_stack::TryFree(p))
        return;
    // The common case first: a bucket block of a label that a dual-thread
    // allocator serves, which that allocator would free into the buckets.
    // One look at the bucket allocator's large blocks tells both that the
    // block is a bucket block and which bucket it is.
    if (__builtin_expect(m_IsInitialized && RoutesSmallBlocksToBuckets(label), 1))
    {
        const int bucketIndex = m_BucketAllocator->FindBucketOfBlock(p);
        if (__builtin_expect(bucketIndex >= 0, 1))
        {
            RegisterDeallocationOfSize(p, AllocationHeader::GetRequestedSize(p), label, "Deallocate");
            if (__builtin_expect(!m_BucketAllocator->TryDeallocateToThreadCache(p, bucketIndex), 0))
                m_BucketAllocator->DeallocateSmall(p);
            return;
        }
    }
    DeallocateThroughRoutes(p, label);
}

void MemoryManager::DeallocateThroughRoutes(void* p, const MemLabelId& label)
{
    if (p == nullptr)
        return;
    if (!m_IsInitialized)
    {
        Deallocate(p);
        return;
    }
    if (label.identifier == kMemTempAllocId)
    {
        if (m_ThreadTempAllocator->TryDeallocate(p))
            return;
        Deallocate(p, kMemTempOverflow);
        return;
    }
    if (IsTemporaryIdentifier(label.identifier))
    {
        m_AllocatorMap[label.identifier].allocator->Deallocate(p);
        return;
    }
    BaseAllocator* allocator = GetAllocator(label);
    if (allocator != nullptr && allocator->Contains(p))
    {
        RegisterDeallocation(p, label, "Deallocate");
        allocator->Deallocate(p);
        return;
    }
    Deallocate(p);
}

void MemoryManager::Deallocate(void* p)
{
    if (p == nullptr)
        return;
    BaseAllocator* allocator = GetAllocatorContainingPtr(p);
    if (allocator == nullptr)
    {
        // Not ours (memory from the C library or from a library that
        // allocated before we did): the system frees it.
        free(p);
        return;
    }
    if (MemoryProfiler::s_MemoryProfiler != nullptr && allocator != m_FallbackAllocator)
    {
        const size_t size = allocator->GetRequestedPtrSize(p);
        MemoryProfiler::s_MemoryProfiler->UnregisterAllocation(p, size, kMemDefault);
        if (atomic_load_explicit(&m_LogAllocations, Kavex::memory_order_acquire) != 0)
        {
            const size_t total = GetTotalAllocatedMemory();
            printf_console("Deallocate (%p): %11d\tTotal: %.2fMB (%zu)\n", p, -static_cast<int>(size),
                           static_cast<double>(static_cast<float>(total) * (1.0f / 1048576.0f)), total);
        }
    }
    allocator->Deallocate(p);
}

BaseAllocator* MemoryManager::GetAllocator(const MemLabelId& label)
{
    if (label.identifier >= 0 && label.identifier < kMemLabelCount)
        return m_AllocatorMap[label.identifier].allocator;
    return GetCustomAllocator(label);
}

BaseAllocator* MemoryManager::GetAllocatorContainingPtr(const void* p)
{
    // Job memory that overflowed lies inside blocks of the default heap: the
    // job allocator, which knows exactly what it handed out, answers first.
    BaseAllocator* jobAllocator = m_IsInitialized ? m_AllocatorMap[kMemTempJobAllocId].allocator : nullptr;
    if (jobAllocator != nullptr && jobAllocator->Contains(p))
        return jobAllocator;
    for (int i = 0; i < m_NumAllocators; ++i)
        if (m_Allocators[i]->IsAssigned() && m_Allocators[i]->Contains(p))
            return m_Allocators[i];
    if (m_FallbackAllocator->Contains(p))
        return m_FallbackAllocator;
    {
        Mutex::AutoLock lock(m_CustomAllocatorMutex);
        for (int i = 0; i < kMaxCustomAllocators; ++i)
        {
            if (m_CustomAllocators[i] <= static_cast<uintptr_t>(kMaxCustomAllocators))
                continue;
            BaseAllocator* allocator = reinterpret_cast<BaseAllocator*>(m_CustomAllocators[i]);
            if (allocator->Contains(p))
                return allocator;
        }
    }
    if (m_ThreadTempAllocator != nullptr && m_ThreadTempAllocator->Contains(p))
        return m_ThreadTempAllocator;
    return nullptr;
}

MemLabelId MemoryManager::GetCorrespondingThreadLabel(MemLabelId label) const
{
    if (label.identifier >= 0 && label.identifier < kMemLabelCount && m_AllocatorMap[label.identifier].threadLabel != 0)
        label.identifier = m_AllocatorMap[label.identifier].threadLabel;
    return label;
}

MemLabelId MemoryManager::AddCustomAllocator(BaseAllocator* allocator)
{
    Mutex::AutoLock lock(m_CustomAllocatorMutex);
    const int slot = m_NextFreeCustomAllocatorIndex;
    if (slot >= kMaxCustomAllocators)
    {
        // Every slot is taken: refuse with a label that no allocator serves.
        MemLabelId none = {kNoRoot, static_cast<MemLabelIdentifier>(kFirstCustomIdentifier + kMaxCustomAllocators)};
        DebugStringToFile("Too many custom allocators registered.", 0, kMemoryManagerSource, __LINE__, kLogFlagError);
        return none;
    }
    m_NextFreeCustomAllocatorIndex = static_cast<int>(m_CustomAllocators[slot]);
    m_CustomAllocators[slot] = reinterpret_cast<uintptr_t>(allocator);
    MemLabelId label = {kNoRoot, static_cast<MemLabelIdentifier>(kFirstCustomIdentifier + slot)};
    return label;
}

void MemoryManager::RemoveCustomAllocator(const MemLabelId& label)
{
    Mutex::AutoLock lock(m_CustomAllocatorMutex);
    const int slot = label.identifier - kFirstCustomIdentifier;
    if (slot < 0 || slot >= kMaxCustomAllocators ||
        m_CustomAllocators[slot] <= static_cast<uintptr_t>(kMaxCustomAllocators))
        return;
    m_CustomAllocators[slot] = static_cast<uintptr_t>(m_NextFreeCustomAllocatorIndex);
    m_NextFreeCustomAllocatorIndex = slot;
}

BaseAllocator* MemoryManager::GetCustomAllocator(const MemLabelId& label)
{
    Mutex::AutoLock lock(m_CustomAllocatorMutex);
    const int slot = label.identifier - kFirstCustomIdentifier;
    if (slot < 0 || slot >= kMaxCustomAllocators ||
        m_CustomAllocators[slot] <= static_cast<uintptr_t>(kMaxCustomAllocators))
        return nullptr;
    return reinterpret_cast<BaseAllocator*>(m_CustomAllocators[slot]);
}

int MemoryManager::GetAllocatorIndex(BaseAllocator* allocator) const
{
    for (int i = 0; i < m_NumAllocators; ++i)
        if (m_Allocators[i] == allocator)
            return i;
    return m_NumAllocators;
}

const char* MemoryManager::GetAllocatorName(int index) const
{
    if (index < 0 || index >= m_NumAllocators)
        return "Custom";
    return m_Allocators[index]->GetName();
}

const char* MemoryManager::GetMemcatName(const MemLabelId& label)
{
    return GetMemLabelName(label.identifier);
}

size_t MemoryManager::SumOverAllocators(size_t (BaseAllocator::*size)() const)
{
    // The fallback heap is not counted: it serves only what came before
    // start-up.
    size_t total = m_BucketAllocator != nullptr ? (m_BucketAllocator->*size)() : 0;
    for (int i = 0; i < m_NumAllocators; ++i)
        total += (m_Allocators[i]->*size)();
    Mutex::AutoLock lock(m_CustomAllocatorMutex);
    for (int i = 0; i < kMaxCustomAllocators; ++i)
        if (m_CustomAllocators[i] > static_cast<uintptr_t>(kMaxCustomAllocators))
            total += (reinterpret_cast<BaseAllocator*>(m_CustomAllocators[i])->*size)();
    return total;
}

size_t MemoryManager::GetTotalAllocatedMemory()
{
    return SumOverAllocators(&BaseAllocator::GetAllocatedMemorySize);
}

size_t MemoryManager::GetTotalReservedMemory()
{
    return SumOverAllocators(&BaseAllocator::GetReservedMemorySize);
}

size_t MemoryManager::GetTotalUnusedReservedMemory()
{
    return GetTotalReservedMemory() - GetTotalAllocatedMemory();
}

size_t MemoryManager::GetTotalProfilerMemory()
{
    BaseAllocator* allocator = GetAllocator(kMemProfiler);
    return allocator != nullptr ? allocator->GetAllocatedMemorySize() : 0;
}

size_t MemoryManager::GetAllocatedMemory(const MemLabelId& label)
{
    if (label.identifier == kMemTempAllocId)
        return m_ThreadTempAllocator != nullptr ? m_ThreadTempAllocator->GetAllocatedMemorySize() : 0;
    if (label.identifier < 0 || label.identifier >= kMemLabelCount)
        return 0;
    return SumLabelCounter(true, label.identifier);
}

int MemoryManager::GetAllocCount(const MemLabelId& label) const
{
    if (label.identifier < 0 || label.identifier >= kMemLabelCount)
        return 0;
    return static_cast<int>(SumLabelCounter(false, label.identifier));
}

size_t MemoryManager::GetLargestAlloc(const MemLabelId& label) const
{
    if (label.identifier < 0 || label.identifier >= kMemLabelCount)
        return 0;
    return atomic_load_explicit(&m_AllocatorMap[label.identifier].largestAllocation, Kavex::memory_order_seq_cst);
}

void MemoryManager::StartLoggingAllocations(size_t threshold)
{
    atomic_store_explicit(&m_LogAllocationsThreshold, threshold, Kavex::memory_order_relaxed);
    atomic_store_explicit(&m_LogAllocations, 1, Kavex::memory_order_release);
}

void MemoryManager::StopLoggingAllocations()
{
    atomic_store_explicit(&m_LogAllocations, 0, Kavex::memory_order_release);
}

void MemoryManager::RegisterAllocation(void* p, size_t size, const MemLabelId& label, const char* function,
                                       const char* file, int line)
{
    BaseAllocator* allocator = GetAllocator(label);
    const size_t requested = allocator != nullptr ? allocator->GetRequestedPtrSize(p) : size;
    RegisterAllocationOfSize(p, requested, size, label, function, file, line);
}

KAVEX_ALLOCATOR_INLINE void MemoryManager::RegisterAllocationOfSize(void* p, size_t requested, size_t size,
                                                                    const MemLabelId& label, const char* function,
                                                                    const char* file, int line)
{
    if (label.identifier >= 0 && label.identifier < kMemLabelCount)
    {
        LabelInfo& info = m_AllocatorMap[label.identifier];
        AddToLabelCounters(label.identifier, requested, 1);
        size_t largest = atomic_load_explicit(&info.largestAllocation, Kavex::memory_order_relaxed);
        while (largest < size &&
               !atomic_compare_exchange_weak_explicit(&info.largestAllocation, &largest, size,
                                                      Kavex::memory_order_seq_cst, Kavex::memory_order_seq_cst))
        {
        }
    }
    if (MemoryProfiler::s_MemoryProfiler != nullptr)
        MemoryProfiler::s_MemoryProfiler->RegisterAllocation(p, label, file, line, requested);
    if (__builtin_expect(atomic_load_explicit(&m_LogAllocations, Kavex::memory_order_acquire) != 0, 0) &&
        size >= atomic_load_explicit(&m_LogAllocationsThreshold, Kavex::memory_order_relaxed))
        InvokeAllocationLog(p, size, function, file, line);
}

void MemoryManager::RegisterDeallocation(void* p, const MemLabelId& label, const char* function)
{
    if (p == nullptr)
        return;
    BaseAllocator* allocator = GetAllocator(label);
    const size_t requested = allocator != nullptr ? allocator->GetRequestedPtrSize(p) : 0;
    RegisterDeallocationOfSize(p, requested, label, function);
}

KAVEX_ALLOCATOR_INLINE void MemoryManager::RegisterDeallocationOfSize(void* p, size_t requested,
                                                                      const MemLabelId& label, const char* function)
{
    if (MemoryProfiler::s_MemoryProfiler != nullptr)
        MemoryProfiler::s_MemoryProfiler->UnregisterAllocation(p, requested, label);
    if (label.identifier >= 0 && label.identifier < kMemLabelCount)
        AddToLabelCounters(label.identifier, 0 - requested, 0 - size_t(1));
    if (__builtin_expect(atomic_load_explicit(&m_LogAllocations, Kavex::memory_order_acquire) != 0, 0) &&
        requested >= atomic_load_explicit(&m_LogAllocationsThreshold, Kavex::memory_order_relaxed))
        InvokeDeallocationLog(p, requested, function);
}

void MemoryManager::InvokeAllocationLog(void* p, size_t size, const char* function, const char* file, int line)
{
    m_AllocationLogCallbacks.Invoke(p, size, function, file, line);
}

void MemoryManager::InvokeDeallocationLog(void* p, size_t size, const char* function)
{
    m_DeallocationLogCallbacks.Invoke(p, size, function);
}

KAVEX_ALLOCATOR_INLINE void MemoryManager::AddToLabelCounters(MemLabelIdentifier identifier, size_t bytes, size_t count)
{
    LabelCounterShard* shard = static_cast<LabelCounterShard*>(t_CounterShard);
    if (__builtin_expect(shard == nullptr, 0))
        shard = CreateCounterShard();
    if (__builtin_expect(shard == kNoCounterShard, 0))
    {
        atomic_fetch_add_explicit(&m_RetiredCounters.labels[identifier].bytes, bytes, Kavex::memory_order_relaxed);
        atomic_fetch_add_explicit(&m_RetiredCounters.labels[identifier].count, count, Kavex::memory_order_relaxed);
        return;
    }
    // Only this thread writes its shard; readers on other threads load the
    // words atomically.
    atomic_store_explicit(&shard->labels[identifier].bytes, RelaxedLoad(shard->labels[identifier].bytes) + bytes,
                          Kavex::memory_order_relaxed);
    atomic_store_explicit(&shard->labels[identifier].count, RelaxedLoad(shard->labels[identifier].count) + count,
                          Kavex::memory_order_relaxed);
}

MemoryManager::LabelCounterShard* MemoryManager::CreateCounterShard()
{
    LabelCounterShard* shard = nullptr;
    if (m_CounterShardKey != kNoCounterShardKey)
    {
        Mutex::AutoLock lock(m_CounterShardMutex);
        shard = m_SpareCounterShards;
        if (shard != nullptr)
            m_SpareCounterShards = shard->next;
        else
            // The system heap: the shard must not allocate through us.
            shard = static_cast<LabelCounterShard*>(calloc(1, sizeof(LabelCounterShard)));
        if (shard != nullptr)
        {
            if (thread_specific::SetKeyValue(m_CounterShardKey, reinterpret_cast<uintptr_t>(shard)))
            {
                shard->next = m_LiveCounterShards;
                m_LiveCounterShards = shard;
            }
            else
            {
                shard->next = m_SpareCounterShards;
                m_SpareCounterShards = shard;
                shard = nullptr;
            }
        }
    }
    if (shard == nullptr)
        shard = static_cast<LabelCounterShard*>(kNoCounterShard);
    t_CounterShard = shard;
    return shard;
}

void MemoryManager::RetireCounterShard(LabelCounterShard* shard)
{
    Mutex::AutoLock lock(m_CounterShardMutex);
    for (LabelCounterShard** link = &m_LiveCounterShards; *link != nullptr; link = &(*link)->next)
    {
        if (*link == shard)
        {
            *link = shard->next;
            break;
        }
    }
    for (int i = 0; i < kMemLabelCount; ++i)
    {
        atomic_fetch_add_explicit(&m_RetiredCounters.labels[i].bytes, RelaxedLoad(shard->labels[i].bytes),
                                  Kavex::memory_order_relaxed);
        atomic_fetch_add_explicit(&m_RetiredCounters.labels[i].count, RelaxedLoad(shard->labels[i].count),
                                  Kavex::memory_order_relaxed);
        atomic_store_explicit(&shard->labels[i].bytes, size_t(0), Kavex::memory_order_relaxed);
        atomic_store_explicit(&shard->labels[i].count, size_t(0), Kavex::memory_order_relaxed);
    }
    shard->next = m_SpareCounterShards;
    m_SpareCounterShards = shard;
}

void MemoryManager::RetireCounterShardAtThreadExit(void* shard)
{
    // Frees later in the thread's exit count in the retired counters.
    t_CounterShard = kNoCounterShard;
    if (s_MemoryManager != nullptr)
        s_MemoryManager->RetireCounterShard(static_cast<LabelCounterShard*>(shard));
}

size_t MemoryManager::SumLabelCounter(bool bytes, MemLabelIdentifier identifier) const
{
    Mutex::AutoLock lock(m_CounterShardMutex);
    size_t total =
        RelaxedLoad(bytes ? m_RetiredCounters.labels[identifier].bytes : m_RetiredCounters.labels[identifier].count);
    for (const LabelCounterShard* shard = m_LiveCounterShards; shard != nullptr; shard = shard->next)
        total += RelaxedLoad(bytes ? shard->labels[identifier].bytes : shard->labels[identifier].count);
    // The shards are read one after the other while their threads go on: a
    // free can be seen before the allocation it undoes, which would read as
    // a negative figure.
    return static_cast<intptr_t>(total) < 0 ? 0 : total;
}

void MemoryManager::OutOfMemoryError(size_t size, size_t align, const MemLabelId& label, int line, const char* file)
{
    const size_t kHeapBufferSize = 32768;
    char* heapBuffer = static_cast<char*>(
        Allocate(kHeapBufferSize, 16, kMemTempAlloc, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    char stackBuffer[512];
    char* buffer = heapBuffer != nullptr ? heapBuffer : stackBuffer;
    const size_t bufferSize = heapBuffer != nullptr ? kHeapBufferSize : sizeof(stackBuffer);

    int length = snprintf(buffer, bufferSize,
                          "Could not allocate memory: System out of memory!\nTrying to allocate: %zuB with %zu "
                          "alignment. MemoryLabel: %s\nAllocation happend at: Line:%d in %s\n",
                          size, align, GetMemcatName(label), line, file != nullptr ? file : "");
    if (length < 0 || static_cast<size_t>(length) >= bufferSize)
    {
        snprintf(buffer, bufferSize, "Could not allocate memory: System out of memory!\n");
        length = static_cast<int>(strlen(buffer));
    }
    else if (heapBuffer != nullptr && bufferSize - length >= 18)
    {
        length += snprintf(buffer + length, bufferSize - length, "Memory overview\n\n");
        for (int i = 0; i < m_NumAllocators; ++i)
        {
            char line256[256];
            int lineLength =
                snprintf(line256, sizeof(line256), "[ %s ] used: %zuB | peak: %zuB | reserved: %zuB \n",
                         m_Allocators[i]->GetName(), m_Allocators[i]->GetAllocatedMemorySize(),
                         m_Allocators[i]->GetPeakAllocatedMemorySize(), m_Allocators[i]->GetReservedMemorySize());
            if (lineLength < 0 || static_cast<size_t>(length + lineLength) >= bufferSize)
                break;
            memcpy(buffer + length, line256, lineLength + 1);
            length += lineLength;
        }
    }
    printf_console("%s", buffer);
    DebugStringToFile(buffer, 0, kMemoryManagerSource, __LINE__, kLogFlagError);
    if (heapBuffer != nullptr)
        Deallocate(heapBuffer, kMemTempAlloc);
}

void* MemoryManager::LowLevelAllocate(size_t size)
{
    return LowLevelAllocator::Malloc(size);
}

void* MemoryManager::LowLevelCAllocate(size_t count, size_t size)
{
    const uint64_t total = static_cast<uint64_t>(count) * size;
    if ((count != 0 && total / count != size) || total > 0xffffffffull)
    {
        DebugStringToFile("Overflow in memory allocator.", 0, kMemoryManagerSource, __LINE__, kLogFlagError);
        return nullptr;
    }
    void* p = malloc(static_cast<size_t>(total));
    if (p != nullptr)
        memset(p, 0, static_cast<size_t>(total));
    return p;
}

void* MemoryManager::LowLevelReallocate(void* p, size_t size, size_t oldSize)
{
    return LowLevelAllocator::Realloc(p, size, oldSize);
}

void MemoryManager::LowLevelFree(void* p, size_t size)
{
    LowLevelAllocator::Free(p, size);
}

void MemoryManager::StaticInitialize()
{
    MemoryManager& manager = GetMemoryManager();
    if (!manager.m_MainThreadAllocatorsReady)
        manager.ThreadInitialize(1024 * 1024);
}

namespace
{
// The allocators a label can name in the label list.
enum LabelAllocator
{
    kLabelAllocatorDefault,
    kLabelAllocatorTempJob,
    kLabelAllocatorDefaultThread,
    kLabelAllocatorGfx,
    kLabelAllocatorGfxThread,
    kLabelAllocatorCacheObjects,
    kLabelAllocatorTypeTree,
    kLabelAllocatorProfiler,
    kLabelAllocatorFallback,
    kLabelAllocatorTempThread,
    kLabelAllocatorCount
};

// The thread labels a label can name; None leaves the label as it is.
constexpr MemLabelIdentifier kThreadLabelNone = static_cast<MemLabelIdentifier>(0);
constexpr MemLabelIdentifier kThreadLabelThread = kMemThreadId;
constexpr MemLabelIdentifier kThreadLabelGfxThread = kMemGfxThreadId;
constexpr MemLabelIdentifier kThreadLabelTempJobAlloc = kMemTempJobAllocId;

// Where the blocks of one identifier go, from the label list.
struct LabelRoute
{
    LabelAllocator allocator;
    MemLabelIdentifier threadLabel;
};

constexpr LabelRoute kLabelRoutes[] = {
#define KAVEX_MEM_LABEL(Name, Allocator, ThreadLabel) {kLabelAllocator##Allocator, kThreadLabel##ThreadLabel},
#define KAVEX_MEM_LABEL_SLOT(Name, Text, Allocator, ThreadLabel) \
    {kLabelAllocator##Allocator, kThreadLabel##ThreadLabel},
#include "Runtime/Allocator/MemoryLabelList.h"
#undef KAVEX_MEM_LABEL_SLOT
#undef KAVEX_MEM_LABEL
};
static_assert(sizeof(kLabelRoutes) / sizeof(kLabelRoutes[0]) == kMemLabelCount, "one route per identifier");
} // namespace

typedef DynamicHeapAllocator<LowLevelAllocator> HeapAllocator;
typedef DualThreadAllocator<HeapAllocator> DualHeapAllocator;

void MemoryManager::RegisterDualThreadAllocator(int index, const char* name, const char* mainName, size_t mainPool,
                                                size_t mainSplit, const char* threadName, size_t threadPool,
                                                size_t threadSplit)
{
    HeapAllocator* main =
        CreatePreallocated<HeapAllocator>(static_cast<unsigned int>(mainPool), mainSplit, false, nullptr, mainName);
    HeapAllocator* thread = CreatePreallocated<HeapAllocator>(static_cast<unsigned int>(threadPool), threadSplit, true,
                                                              nullptr, threadName);
    // Every worker thread shares this heap: each keeps the medium blocks it
    // frees for its next requests instead of queueing on the heap's lock.
    thread->EnableThreadCaches();
    m_MainAllocators[index] = main;
    m_ThreadAllocators[index] = thread;
    m_Allocators[index] = CreatePreallocated<DualHeapAllocator>(name, m_BucketAllocator, main, thread);
}

void MemoryManager::InitializeDefaultAllocators()
{
    const size_t MB = 1024 * 1024;
    // The bucket allocator's own tables are allocated while the manager still
    // routes everything to the fallback heap.
    m_BucketAllocator = CreatePreallocated<BucketAllocator>("ALLOC_BUCKET", 16, 8, 16 * MB, 1);

    RegisterDualThreadAllocator(0, "ALLOC_DEFAULT", "ALLOC_DEFAULT_MAIN", 4 * MB, 1024, "ALLOC_DEFAULT_THREAD", 1 * MB,
                                1024);
    m_Allocators[1] = CreatePreallocated<ThreadsafeLinearAllocator>(1 * MB, 64, "ALLOC_TEMP_JOB");
    RegisterDualThreadAllocator(2, "ALLOC_GFX", "ALLOC_GFX_MAIN", 4 * MB, 0, "ALLOC_GFX_THREAD", 1 * MB, 0);
    RegisterDualThreadAllocator(3, "ALLOC_CACHEOBJECTS", "ALLOC_CACHEOBJECTS_MAIN", 8 * MB, 0,
                                "ALLOC_CACHEOBJECTS_THREAD", 2 * MB, 0);
    RegisterDualThreadAllocator(4, "ALLOC_TYPETREE", "ALLOC_TYPETREE_MAIN", 4 * MB, 0, "ALLOC_TYPETREE_THREAD", 1 * MB,
                                0);
    RegisterDualThreadAllocator(5, "ALLOC_PROFILER", "ALLOC_PROFILER_MAIN", 4 * MB, 0, "ALLOC_PROFILER_THREAD", 4 * MB,
                                0);
    m_NumAllocators = 6;

    // The thread temporary allocator is made after these; until then its
    // labels go to the default allocator.
    BaseAllocator* allocators[kLabelAllocatorCount] = {};
    allocators[kLabelAllocatorDefault] = m_Allocators[0];
    allocators[kLabelAllocatorTempJob] = m_Allocators[1];
    allocators[kLabelAllocatorDefaultThread] = m_ThreadAllocators[0];
    allocators[kLabelAllocatorGfx] = m_Allocators[2];
    allocators[kLabelAllocatorGfxThread] = m_ThreadAllocators[2];
    allocators[kLabelAllocatorCacheObjects] = m_Allocators[3];
    allocators[kLabelAllocatorTypeTree] = m_Allocators[4];
    allocators[kLabelAllocatorProfiler] = m_Allocators[5];
    allocators[kLabelAllocatorFallback] = m_FallbackAllocator;
    allocators[kLabelAllocatorTempThread] = m_Allocators[0];
    for (int i = 0; i < kMemLabelCount; ++i)
    {
        const LabelAllocator route = kLabelRoutes[i].allocator;
        m_AllocatorMap[i].allocator = allocators[route];
        m_AllocatorMap[i].threadLabel = kLabelRoutes[i].threadLabel;
        // Never for a temporary label: the fast paths test this flag alone.
        m_AllocatorMap[i].smallBlocksToBuckets =
            !IsTemporaryIdentifier(static_cast<MemLabelIdentifier>(i)) &&
            (route == kLabelAllocatorDefault || route == kLabelAllocatorGfx || route == kLabelAllocatorCacheObjects ||
             route == kLabelAllocatorTypeTree || route == kLabelAllocatorProfiler);
    }
}

void MemoryManager::InitializeMainThreadAllocators()
{
    InitializeDefaultAllocators();

    m_ThreadTempAllocator = CreatePreallocated<ThreadTempAllocator>("ALLOC_TEMP_THREAD");
    for (int i = 0; i < kMemLabelCount; ++i)
        if (kLabelRoutes[i].allocator == kLabelAllocatorTempThread)
            m_AllocatorMap[i].allocator = m_ThreadTempAllocator;
    m_Allocators[m_NumAllocators++] = m_ThreadTempAllocator;

    m_MainThreadAllocatorsReady = true;
    m_IsInitialized = true;
    s_TempStacksServe = true;
    MemoryProfiler::StaticInitialize();
}

void MemoryManager::ThreadInitialize(size_t tempSize)
{
    if (Thread::CurrentThreadIsMainThread() && !m_MainThreadAllocatorsReady)
        InitializeMainThreadAllocators();
    if (m_ThreadTempAllocator == nullptr)
        return;

    // Every thread's stack object on cache lines of its own: each one is
    // written on every temporary request of its thread.
    const size_t kCacheLine = 64;
    const size_t objectSize = (sizeof(StackAllocator) + kCacheLine - 1) & ~(kCacheLine - 1);
    void* memory =
        malloc_internal(objectSize, kCacheLine, kMemManager, kAllocateOptionNone, kMemoryManagerSource, __LINE__);
    const MemLabelId overflow = Thread::CurrentThreadIsMainThread() ? kMemTempJobAlloc : kMemTempOverflow;
    StackAllocator* stack = new (memory) StackAllocator(tempSize, overflow, "ALLOC_TEMP_THREAD");
    m_ThreadTempAllocator->ThreadInitialize(stack);
}

void MemoryManager::ThreadCleanup()
{
    for (int i = 0; i < m_NumAllocators; ++i)
        m_Allocators[i]->ThreadCleanup();
    if (!Thread::CurrentThreadIsMainThread())
    {
        for (int i = 0; i < m_NumAllocators; ++i)
            if (m_ThreadAllocators[i] != nullptr)
                m_ThreadAllocators[i]->ThreadCleanup();
        if (MemoryProfiler::s_MemoryProfiler != nullptr)
            MemoryProfiler::s_MemoryProfiler->ThreadCleanup();
        if (m_BucketAllocator != nullptr)
            m_BucketAllocator->ThreadCleanup();
        return;
    }

    // The main thread ends: everything is served by the fallback heap again.
    m_ThreadTempAllocator = nullptr;
    m_IsInitialized = false;
    s_TempStacksServe = false;
    for (int i = m_NumAllocators - 1; i >= 0; --i)
    {
        m_Allocators[i]->~BaseAllocator();
        if (m_MainAllocators[i] != nullptr)
            m_MainAllocators[i]->~BaseAllocator();
        if (m_ThreadAllocators[i] != nullptr)
            m_ThreadAllocators[i]->~BaseAllocator();
        m_Allocators[i] = m_MainAllocators[i] = m_ThreadAllocators[i] = nullptr;
    }
    m_NumAllocators = 0;
    if (m_BucketAllocator != nullptr)
    {
        m_BucketAllocator->~BucketAllocator();
        m_BucketAllocator = nullptr;
    }
    for (int i = 0; i < kMemLabelCount; ++i)
    {
        m_AllocatorMap[i].allocator = m_FallbackAllocator;
        m_AllocatorMap[i].smallBlocksToBuckets = false;
    }
}

void MemoryManager::ThreadTempAllocFrameMaintenance()
{
    if (m_ThreadTempAllocator != nullptr)
        m_ThreadTempAllocator->FrameMaintenance(false);
}

bool MemoryManager::SetTempAllocatorRequestedSize(size_t size)
{
    if (size < 1024 * 1024 || m_ThreadTempAllocator == nullptr)
        return false;
    StackAllocator* stack = static_cast<ThreadTempAllocator*>(m_ThreadTempAllocator)->GetCurrentAllocator();
    if (stack == nullptr)
        return false;
    stack->SetRequestedSize(size);
    return true;
}

size_t MemoryManager::GetTempAllocatorSize() const
{
    if (m_ThreadTempAllocator == nullptr)
        return 0;
    StackAllocator* stack = static_cast<ThreadTempAllocator*>(m_ThreadTempAllocator)->GetCurrentAllocator();
    return stack != nullptr ? stack->GetBlockSize() : 0;
}

bool MemoryManager::SetTempAllocatorSize(size_t size)
{
    if (m_ThreadTempAllocator == nullptr)
        return false;
    StackAllocator* stack = static_cast<ThreadTempAllocator*>(m_ThreadTempAllocator)->GetCurrentAllocator();
    // A stack that still holds allocations keeps its size.
    return stack != nullptr && stack->SetBlockSize(size);
}

void MemoryManager::FrameMaintenance(bool cleanup)
{
    for (int i = 0; i < m_NumAllocators; ++i)
        m_Allocators[i]->FrameMaintenance(cleanup);
}

// Free functions

KAVEX_ALLOCATOR_INLINE void* MemoryManager::TryAllocateSmallBlock(size_t size, size_t align,
                                                                  MemLabelIdentifier identifier)
{
    if (!(m_IsInitialized && identifier >= 0 && identifier < kMemLabelCount &&
          m_AllocatorMap[identifier].smallBlocksToBuckets && size - 1 < m_BucketAllocator->GetMaxBucketSize() &&
          align <= 16))
        return nullptr;
    LabelCounterShard* const shard = static_cast<LabelCounterShard*>(t_CounterShard);
    if (__builtin_expect(reinterpret_cast<uintptr_t>(shard) <= reinterpret_cast<uintptr_t>(kNoCounterShard), 0) ||
        __builtin_expect(MemoryProfiler::s_MemoryProfiler != nullptr, 0) ||
        __builtin_expect(atomic_load_explicit(&m_LogAllocations, Kavex::memory_order_acquire) != 0, 0))
        return nullptr;
    void* const p = m_BucketAllocator->TryAllocateFromThreadCache(size, 16);
    if (__builtin_expect(p == nullptr, 0))
        return nullptr;
    // From here on the call is the full path's, step for step: the label's
    // counters, then its largest block.
    LabelCounterShard::LabelCounter& counter = shard->labels[identifier];
    atomic_store_explicit(&counter.bytes, RelaxedLoad(counter.bytes) + size, Kavex::memory_order_relaxed);
    atomic_store_explicit(&counter.count, RelaxedLoad(counter.count) + 1, Kavex::memory_order_relaxed);
    LabelInfo& info = m_AllocatorMap[identifier];
    size_t largest = atomic_load_explicit(&info.largestAllocation, Kavex::memory_order_relaxed);
    while (__builtin_expect(largest < size, 0) &&
           !atomic_compare_exchange_weak_explicit(&info.largestAllocation, &largest, size, Kavex::memory_order_seq_cst,
                                                  Kavex::memory_order_seq_cst))
    {
    }
    return p;
}

KAVEX_ALLOCATOR_INLINE bool MemoryManager::TryDeallocateSmallBlock(void* p, MemLabelIdentifier identifier)
{
    if (!(m_IsInitialized && identifier >= 0 && identifier < kMemLabelCount &&
          m_AllocatorMap[identifier].smallBlocksToBuckets))
        return false;
    LabelCounterShard* const shard = static_cast<LabelCounterShard*>(t_CounterShard);
    if (__builtin_expect(reinterpret_cast<uintptr_t>(shard) <= reinterpret_cast<uintptr_t>(kNoCounterShard), 0) ||
        __builtin_expect(MemoryProfiler::s_MemoryProfiler != nullptr, 0) ||
        __builtin_expect(atomic_load_explicit(&m_LogAllocations, Kavex::memory_order_acquire) != 0, 0))
        return false;
    const int bucketIndex = m_BucketAllocator->FindBucketOfBlock(p);
    if (__builtin_expect(bucketIndex < 0, 0))
        return false;
    // Read before the block joins the cache, where another thread may
    // steal it.
    const size_t requested = AllocationHeader::GetRequestedSize(p);
    if (__builtin_expect(!m_BucketAllocator->TryDeallocateToThreadCache(p, bucketIndex), 0))
        return false;
    LabelCounterShard::LabelCounter& counter = shard->labels[identifier];
    atomic_store_explicit(&counter.bytes, RelaxedLoad(counter.bytes) - requested, Kavex::memory_order_relaxed);
    atomic_store_explicit(&counter.count, RelaxedLoad(counter.count) - 1, Kavex::memory_order_relaxed);
    return true;
}

void* malloc_small_block(size_t size, size_t align, const MemLabelId& label)
{
    if (__builtin_expect(s_MemoryManager == nullptr, 0))
        return nullptr;
    return s_MemoryManager->TryAllocateSmallBlock(size, align, label.identifier);
}

bool free_small_block(void* p, const MemLabelId& label)
{
    return __builtin_expect(s_MemoryManager != nullptr, 1) &&
           s_MemoryManager->TryDeallocateSmallBlock(p, label.identifier);
}

void* malloc_internal_full(size_t size, size_t align, const MemLabelId& label, AllocateOptions options,
                           const char* file, int line)
{
    // The inline entry has tried the calling thread's temporary stack and
    // bucket cache already.
    return GetMemoryManager().AllocateThroughRoutes(size, align, label, options, file, line);
}

void* calloc_internal(size_t count, size_t size, size_t align, const MemLabelId& label, AllocateOptions options,
                      const char* file, int line)
{
    const uint64_t total = static_cast<uint64_t>(count) * size;
    if ((count != 0 && total / count != size) || total > 0xffffffffull)
    {
        DebugStringToFile("Overflow in memory allocator.", 0, kMemoryManagerSource, __LINE__,
                          (options & kAllocateOptionReturnNullIfOutOfMemory) ? kLogFlagScriptingWarning
                                                                             : kLogFlagError);
        return nullptr;
    }
    void* p = GetMemoryManager().Allocate(static_cast<size_t>(total), align, label, options, file, line);
    if (p != nullptr)
        memset(p, 0, static_cast<size_t>(total));
    return p;
}

void* realloc_internal(void* p, size_t size, size_t align, const MemLabelId& label, AllocateOptions options,
                       const char* file, int line)
{
    return GetMemoryManager().Reallocate(p, size, align, label, options, file, line);
}

void free_alloc_internal_full(void* p, const MemLabelId& label)
{
    GetMemoryManager().DeallocateInline(p, label);
}

void free_internal(void* p)
{
    GetMemoryManager().Deallocate(p);
}

// External graphics allocations

namespace
{
struct ExternalAllocInfo
{
    size_t size;
    size_t relatedID;
    const char* file;
    int line;
};

typedef std::map<void*, ExternalAllocInfo> ExternalAllocationMap;

Mutex& ExternalAllocationMutex()
{
    static Mutex* mutex = new Mutex();
    return *mutex;
}

ExternalAllocationMap* s_ExternalAllocations = nullptr;
} // namespace

void register_external_gfx_allocation(void* p, size_t size, size_t relatedID, const char* file, int line)
{
    Mutex::AutoLock lock(ExternalAllocationMutex());
    if (s_ExternalAllocations == nullptr)
        s_ExternalAllocations = new ExternalAllocationMap();
    ExternalAllocationMap::iterator it = s_ExternalAllocations->find(p);
    if (it != s_ExternalAllocations->end())
    {
        char message[1024];
        snprintf(message, sizeof(message),
                 "allocation 0x%p already registered @ %s:l%d size %zu; now calling from %s:l%d size %zu?", p,
                 it->second.file, it->second.line, it->second.size, file, line, size);
        DebugStringToFile(message, 0, kMemoryManagerSource, __LINE__, kLogFlagError);
        return;
    }
    ExternalAllocInfo info = {size, relatedID != 0 ? relatedID : reinterpret_cast<size_t>(p), file, line};
    (*s_ExternalAllocations)[p] = info;
    MemoryManager::m_RegisteredGfxDriverMemory += size;
    if (MemoryProfiler::s_MemoryProfiler != nullptr)
        MemoryProfiler::s_MemoryProfiler->RegisterMemoryToID(info.relatedID, size);
}

void register_external_gfx_deallocation(void* p, const char*, int)
{
    if (p == nullptr)
        return;
    Mutex::AutoLock lock(ExternalAllocationMutex());
    if (s_ExternalAllocations == nullptr)
        s_ExternalAllocations = new ExternalAllocationMap();
    ExternalAllocationMap::iterator it = s_ExternalAllocations->find(p);
    if (it == s_ExternalAllocations->end())
        return;
    MemoryManager::m_RegisteredGfxDriverMemory -= it->second.size;
    if (MemoryProfiler::s_MemoryProfiler != nullptr)
        MemoryProfiler::s_MemoryProfiler->UnregisterMemoryToID(it->second.relatedID, it->second.size);
    s_ExternalAllocations->erase(it);
    if (s_ExternalAllocations->empty())
    {
        delete s_ExternalAllocations;
        s_ExternalAllocations = nullptr;
    }
}

// Operators

void* operator new(size_t size, const MemLabelId& label, size_t align, const char* file, int line)
{
    return GetMemoryManager().Allocate(size, align, label, kAllocateOptionNone, file, line);
}

void* operator new[](size_t size, const MemLabelId& label, size_t align, const char* file, int line)
{
    return GetMemoryManager().Allocate(size, align, label, kAllocateOptionNone, file, line);
}

static void* AllocateAsRoot(size_t size, const MemLabelId& label, size_t align, const char* areaName,
                            const char* objectName, const char* file, int line)
{
    void* p = GetMemoryManager().Allocate(size, align, label, kAllocateOptionNone, file, line);
    AllocationRootWithSalt root = kNoRoot;
    if (p != nullptr && MemoryProfiler::s_MemoryProfiler != nullptr)
        root = MemoryProfiler::s_MemoryProfiler->RegisterRootAllocation(p, size, label, areaName, objectName);
    MemLabelId rootLabel = {root, label.identifier};
    push_allocation_root(rootLabel, true);
    return p;
}

void* operator new(size_t size, const MemLabelId& label, size_t align, const char* areaName, const char* objectName,
                   const char* file, int line)
{
    return AllocateAsRoot(size, label, align, areaName, objectName, file, line);
}

void* operator new[](size_t size, const MemLabelId& label, size_t align, const char* areaName, const char* objectName,
                     const char* file, int line)
{
    return AllocateAsRoot(size, label, align, areaName, objectName, file, line);
}

void* operator new(size_t size, const MemLabelId& label, size_t align, const char* objectName, const char* file,
                   int line)
{
    return AllocateAsRoot(size, label, align, "", objectName, file, line);
}

void operator delete(void* p, const MemLabelId& label, size_t, const char*, int)
{
    GetMemoryManager().Deallocate(p, label);
}

void operator delete[](void* p, const MemLabelId& label, size_t, const char*, int)
{
    GetMemoryManager().Deallocate(p, label);
}

void operator delete(void* p, const MemLabelId& label, size_t, const char*, const char*, const char*, int)
{
    GetMemoryManager().Deallocate(p, label);
}

void operator delete[](void* p, const MemLabelId& label, size_t, const char*, const char*, const char*, int)
{
    GetMemoryManager().Deallocate(p, label);
}

void operator delete(void* p, const MemLabelId& label, size_t, const char*, const char*, int)
{
    GetMemoryManager().Deallocate(p, label);
}
