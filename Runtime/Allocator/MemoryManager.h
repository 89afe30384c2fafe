#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/Mutex.h"

class BaseAllocator;
class BucketAllocator;

// Options of one allocation request.
enum AllocateOptions : uint32_t
{
    kAllocateOptionNone = 0,
    // A failed allocation returns null without the out-of-memory report, and
    // an overflowing request is reported as a warning.
    kAllocateOptionReturnNullIfOutOfMemory = 1
};

// The one process-wide router of engine memory: picks the allocator from
// the label, keeps per-label statistics, reports blocks to the memory
// profiler and reports exhaustion.
class MemoryManager
{
public:
    enum
    {
        kMaxAllocators = 16,
        kMaxCustomAllocators = 512,
        kFirstCustomIdentifier = kMemLabelCount
    };

    typedef void (*AllocationLogFunction)(void* p, size_t size, const char* function, const char* file, int line);
    typedef void (*DeallocationLogFunction)(void* p, size_t size, const char* function);

    MemoryManager();

    void* Allocate(size_t size, size_t align, const MemLabelId& label, AllocateOptions options = kAllocateOptionNone,
                   const char* file = nullptr, int line = 0);
    void* Reallocate(void* p, size_t size, size_t align, const MemLabelId& label,
                     AllocateOptions options = kAllocateOptionNone, const char* file = nullptr, int line = 0);
    void Deallocate(void* p, const MemLabelId& label);
    void Deallocate(void* p);

    // True while the threads' temp stacks serve kMemTempAlloc: from the
    // main thread's allocators' start-up to its clean-up, as the
    // initialised flag. Read by the inline temporary paths below.
    static bool s_TempStacksServe;

    BaseAllocator* GetAllocator(const MemLabelId& label);
    BaseAllocator* GetAllocatorContainingPtr(const void* p);
    MemLabelId GetCorrespondingThreadLabel(MemLabelId label) const;

    MemLabelId AddCustomAllocator(BaseAllocator* allocator);
    void RemoveCustomAllocator(const MemLabelId& label);
    BaseAllocator* GetCustomAllocator(const MemLabelId& label);

    int GetAllocatorCount() const { return m_NumAllocators; }
    BaseAllocator* GetAllocatorAtIndex(int index) const { return m_Allocators[index]; }
    int GetAllocatorIndex(BaseAllocator* allocator) const;
    const char* GetAllocatorName(int index) const;
    static const char* GetMemcatName(const MemLabelId& label);

    size_t GetTotalAllocatedMemory();
    size_t GetTotalReservedMemory();
    size_t GetTotalUnusedReservedMemory();
    size_t GetTotalProfilerMemory();
    size_t GetAllocatedMemory(const MemLabelId& label);
    int GetAllocCount(const MemLabelId& label) const;
    size_t GetLargestAlloc(const MemLabelId& label) const;

    void StartLoggingAllocations(size_t threshold);
    void StopLoggingAllocations();

    void RegisterAllocation(void* p, size_t size, const MemLabelId& label, const char* function, const char* file,
                            int line);
    void RegisterDeallocation(void* p, const MemLabelId& label, const char* function);

    // The system's memory, for the allocators' own backing blocks.
    static void* LowLevelAllocate(size_t size);
    static void* LowLevelCAllocate(size_t count, size_t size);
    static void* LowLevelReallocate(void* p, size_t size, size_t oldSize);
    static void LowLevelFree(void* p, size_t size);

    // Start-up and threads.
    static void StaticInitialize();
    static void StaticDestroy() {}
    static void InitializeMemory() {}
    void ThreadInitialize(size_t tempSize);
    void ThreadCleanup();
    void InitializeMainThreadAllocators();
    void FrameMaintenance(bool cleanup);
    void ThreadTempAllocFrameMaintenance();
    bool SetTempAllocatorRequestedSize(size_t size);
    size_t GetTempAllocatorSize() const;
    bool SetTempAllocatorSize(size_t size);
    bool IsInitialized() const { return m_IsInitialized; }
    void DisallowAllocationsOnThisThread() {}
    void ReallowAllocationsOnThisThread() {}

    BaseAllocator* GetFallbackAllocator() const { return m_FallbackAllocator; }

    static size_t m_RegisteredGfxDriverMemory;

    CallbackArray5<void*, size_t, const char*, const char*, int> m_AllocationLogCallbacks;
    CallbackArray3<void*, size_t, const char*> m_DeallocationLogCallbacks;

private:
    struct LabelInfo
    {
        BaseAllocator* allocator;
        MemLabelIdentifier threadLabel; // 0: none
        // The allocator is a dual-thread allocator over the bucket
        // allocator: small blocks go to the bucket allocator directly.
        // Never set for a temporary label.
        bool smallBlocksToBuckets;
        size_t largestAllocation; // atomic; only grows, through a compare-exchange
    };
    bool RoutesSmallBlocksToBuckets(const MemLabelId& label) const
    {
        return label.identifier >= 0 && label.identifier < kMemLabelCount &&
               m_AllocatorMap[label.identifier].smallBlocksToBuckets;
    }
    void RegisterAllocationOfSize(void* p, size_t requested, size_t size, const MemLabelId& label, const char* function,
                                  const char* file, int line);
    void RegisterDeallocationOfSize(void* p, size_t requested, const MemLabelId& label, const char* function);

    // The bytes and block counts of every label, kept per thread: each
    // thread adds to its own shard without a locked instruction, and the
    // statistics sum the shards. A block freed on another thread than the
    // one that allocated it leaves opposite amounts in two shards. The
    // shard of an ending thread is folded into m_RetiredCounters and kept
    // for the next thread.
    struct LabelCounterShard
    {
        // A label's two words side by side: one cache line for both.
        struct LabelCounter
        {
            size_t bytes;
            size_t count; // modulo 2^64; the statistic is an int
        } labels[kMemLabelCount];
        LabelCounterShard* next;
    };
    void AddToLabelCounters(MemLabelIdentifier identifier, size_t bytes, size_t count);
    LabelCounterShard* CreateCounterShard();
    void RetireCounterShard(LabelCounterShard* shard);
    static void RetireCounterShardAtThreadExit(void* shard);
    size_t SumLabelCounter(bool bytes, MemLabelIdentifier identifier) const;

    // Allocate and Deallocate whole, inline in MemoryManager.cpp: in the
    // members and in malloc_internal_full and free_alloc_internal_full, so
    // that a labelled request takes one call to reach its block.
    void* AllocateInline(size_t size, size_t align, const MemLabelId& label, AllocateOptions options, const char* file,
                         int line);
    void DeallocateInline(void* p, const MemLabelId& label);
    friend void* malloc_internal_full(size_t size, size_t align, const MemLabelId& label, AllocateOptions options,
                                      const char* file, int line);
    friend void free_alloc_internal_full(void* p, const MemLabelId& label);

    // The entry points' own fast paths: a small block of a label that the
    // buckets serve, taken from or given to the calling thread's bucket
    // cache and counted in its label shard, while neither the profiler nor
    // the allocation log is on. Null or false, with nothing changed, for
    // every other case, which then takes the full path.
    inline void* TryAllocateSmallBlock(size_t size, size_t align, MemLabelIdentifier identifier);
    inline bool TryDeallocateSmallBlock(void* p, MemLabelIdentifier identifier);
    friend void* malloc_small_block(size_t size, size_t align, const MemLabelId& label);
    friend bool free_small_block(void* p, const MemLabelId& label);

    // Allocate and Deallocate past their fast paths (a small block from or
    // to the calling thread's bucket cache): every route by label.
    __attribute__((noinline)) void* AllocateThroughRoutes(size_t size, size_t align, const MemLabelId& label,
                                                          AllocateOptions options, const char* file, int line);
    __attribute__((noinline)) void DeallocateThroughRoutes(void* p, const MemLabelId& label);
    __attribute__((noinline)) void InvokeAllocationLog(void* p, size_t size, const char* function, const char* file,
                                                       int line);
    __attribute__((noinline)) void InvokeDeallocationLog(void* p, size_t size, const char* function);
    bool CheckOverflow(size_t size, size_t align, AllocateOptions options);
    size_t SumOverAllocators(size_t (BaseAllocator::*size)() const);
    void OutOfMemoryError(size_t size, size_t align, const MemLabelId& label, int line, const char* file);
    void InitializeDefaultAllocators();
    void RegisterDualThreadAllocator(int index, const char* name, const char* mainName, size_t mainPool,
                                     size_t mainSplit, const char* threadName, size_t threadPool, size_t threadSplit);

    int m_NumAllocators;
    // Switched on and off by one thread while any thread allocates: the
    // threshold is stored first and read after the flag.
    volatile Kavex::atomic_word m_LogAllocations;
    bool m_MainThreadAllocatorsReady;
    bool m_IsInitialized;
    BaseAllocator* m_ThreadTempAllocator;
    BucketAllocator* m_BucketAllocator;
    BaseAllocator* m_FallbackAllocator;
    BaseAllocator* m_Allocators[kMaxAllocators];
    BaseAllocator* m_MainAllocators[kMaxAllocators];
    BaseAllocator* m_ThreadAllocators[kMaxAllocators];
    Mutex m_CustomAllocatorMutex;
    uintptr_t m_CustomAllocators[kMaxCustomAllocators];
    int m_NextFreeCustomAllocatorIndex;
    volatile size_t m_LogAllocationsThreshold;
    LabelInfo m_AllocatorMap[kMemLabelCount];
    mutable Mutex m_CounterShardMutex;
    LabelCounterShard* m_LiveCounterShards;
    LabelCounterShard* m_SpareCounterShards;
    // Updated with atomic additions: also takes the counts of a thread
    // whose shard is gone or could not be made.
    LabelCounterShard m_RetiredCounters;
    // The thread-specific key that holds each thread's shard and retires it
    // at thread exit; kNoCounterShardKey when the platform gave none.
    uint32_t m_CounterShardKey;
    static const uint32_t kNoCounterShardKey = 0xFFFFFFFFu;
};

// Builds the manager on first use, inside a static block, without the heap.
MemoryManager& GetMemoryManager();

// The common kMemTempAlloc requests, served by the calling thread's own
// stack inline at the call: an allocation of at most the smallest alignment
// that fits the stack (null otherwise, with nothing changed) and the free of
// the stack's newest block (false for any other block). Every other case,
// and a thread without a stack, takes the memory manager's full path; the
// results are the same either way.
namespace temp_stack
{
// Below this a size passes the manager's overflow check at any alignment
// up to 16.
const size_t kFastPathSizeLimit = size_t(1) << 30;

inline void* TryAllocate(size_t size, size_t align)
{
    if (align - 1 >= 16 || size >= kFastPathSizeLimit)
        return nullptr;
    StackAllocator* stack = TLSAllocator<StackAllocator>::GetCurrentAllocator();
    if (stack == nullptr || !MemoryManager::s_TempStacksServe)
        return nullptr;
    return stack->AllocateInBlockAtFastAlignment(size != 0 ? size : 1);
}

inline bool TryFree(void* p)
{
    StackAllocator* stack = TLSAllocator<StackAllocator>::GetCurrentAllocator();
    return stack != nullptr && MemoryManager::s_TempStacksServe && stack->FreeNewest(p);
}
} // namespace temp_stack

// The small-block fast paths of malloc_internal and free_alloc_internal
// (MemoryManager::TryAllocateSmallBlock): null or false, with nothing
// changed, when the full path has to run. Apart from the full paths, so
// that they carry only the arguments they use and need no stack frame.
void* malloc_small_block(size_t size, size_t align, const MemLabelId& label);
bool free_small_block(void* p, const MemLabelId& label);

// The full paths of malloc_internal and free_alloc_internal.
void* malloc_internal_full(size_t size, size_t align, const MemLabelId& label, AllocateOptions options,
                           const char* file, int line);
void free_alloc_internal_full(void* p, const MemLabelId& label);

inline void* malloc_internal(size_t size, size_t align, const MemLabelId& label, AllocateOptions options,
                             const char* file, int line)
{
    if (label.identifier == kMemTempAllocId)
        if (void* p = temp_stack::TryAllocate(size, align))
            return p;
    if (void* p = malloc_small_block(size, align, label))
        return p;
    return malloc_internal_full(size, align, label, options, file, line);
}
void* calloc_internal(size_t count, size_t size, size_t align, const MemLabelId& label, AllocateOptions options,
                      const char* file, int line);
void* realloc_internal(void* p, size_t size, size_t align, const MemLabelId& label, AllocateOptions options,
                       const char* file, int line);
inline void free_alloc_internal(void* p, const MemLabelId& label)
{
    if (label.identifier == kMemTempAllocId && temp_stack::TryFree(p))
        return;
    if (free_small_block(p, label))
        return;
    free_alloc_internal_full(p, label);
}
void free_internal(void* p);

void register_external_gfx_allocation(void* p, size_t size, size_t relatedID, const char* file, int line);
void register_external_gfx_deallocation(void* p, const char* file, int line);

// Labelled operator new: allocates through the memory manager; the forms with
// names make the block a new allocation root and make it current until the
// caller's pop_allocation_root.
void* operator new(size_t size, const MemLabelId& label, size_t align, const char* file, int line);
void* operator new[](size_t size, const MemLabelId& label, size_t align, const char* file, int line);
void* operator new(size_t size, const MemLabelId& label, size_t align, const char* areaName, const char* objectName,
                   const char* file, int line);
void* operator new[](size_t size, const MemLabelId& label, size_t align, const char* areaName, const char* objectName,
                     const char* file, int line);
void* operator new(size_t size, const MemLabelId& label, size_t align, const char* objectName, const char* file,
                   int line);
void operator delete(void* p, const MemLabelId& label, size_t align, const char* file, int line);
void operator delete[](void* p, const MemLabelId& label, size_t align, const char* file, int line);
void operator delete(void* p, const MemLabelId& label, size_t align, const char* areaName, const char* objectName,
                     const char* file, int line);
void operator delete[](void* p, const MemLabelId& label, size_t align, const char* areaName, const char* objectName,
                       const char* file, int line);
void operator delete(void* p, const MemLabelId& label, size_t align, const char* objectName, const char* file,
                     int line);

#define KAVEX_MALLOC(label, size) malloc_internal(size, 16, label, kAllocateOptionNone, __FILE__, __LINE__)
#define KAVEX_MALLOC_ALIGNED(label, size, align) \
    malloc_internal(size, align, label, kAllocateOptionNone, __FILE__, __LINE__)
#define KAVEX_MALLOC_NULL(label, size) \
    malloc_internal(size, 16, label, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__)
#define KAVEX_CALLOC(label, count, size) \
    calloc_internal(count, size, 16, label, kAllocateOptionNone, __FILE__, __LINE__)
#define KAVEX_REALLOC_(label, p, size) realloc_internal(p, size, 16, label, kAllocateOptionNone, __FILE__, __LINE__)
#define KAVEX_REALLOC_ALIGNED(label, p, size, align) \
    realloc_internal(p, size, align, label, kAllocateOptionNone, __FILE__, __LINE__)
#define KAVEX_FREE(label, p) free_alloc_internal(p, label)

#define KAVEX_NEW(type, label) new (label, 16, __FILE__, __LINE__) type
#define KAVEX_NEW_ALIGNED(type, label, align) new (label, align, __FILE__, __LINE__) type
#define KAVEX_NEW_AS_ROOT(type, label, areaName, objectName) \
    new (label, 16, areaName, objectName, __FILE__, __LINE__) type

// The block of an object deleted through a base class starts at the most
// derived object.
template<typename T>
void* dynamic_cast_to_most_derived(T* p)
{
    if constexpr (std::is_polymorphic<T>::value)
        return const_cast<void*>(dynamic_cast<const volatile void*>(p));
    else
        return const_cast<void*>(static_cast<const volatile void*>(p));
}

template<typename T>
void delete_internal(T* p, const MemLabelId& label)
{
    if (p == nullptr)
        return;
    void* block = dynamic_cast_to_most_derived(p);
    p->~T();
    free_alloc_internal(block, label);
}

#define KAVEX_DELETE(p, label) delete_internal(p, label)

// The alignment of the type a pointer points to.
template<typename T>
constexpr size_t AlignOfPointee(const T*)
{
    return alignof(T);
}
#define KAVEX_ALIGN_OF(p) AlignOfPointee(p)
