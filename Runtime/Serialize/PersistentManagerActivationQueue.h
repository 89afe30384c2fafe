#pragma once

#include <unordered_map>

#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Utilities/MemoryPool.h"

// The threaded activation queue: objects read (or preallocated) and not yet
// integrated, by instance ID. Guarded by the integration lock; the entry
// count is also published atomically so that HasThreadedObjectsToIntegrate
// can be asked without the lock.
struct PersistentManager::ActivationQueue
{
    // The entries' nodes come from one pool, in large blocks, rather than an
    // allocation each: a file read at once queues every object it holds.
    // Bucket arrays (more than one element) go to the heap.
    template<class T>
    struct NodeAllocator
    {
        typedef T value_type;
        MemoryPool* pool;

        explicit NodeAllocator(MemoryPool* p) : pool(p) {}
        template<class U>
        NodeAllocator(const NodeAllocator<U>& other) : pool(other.pool)
        {
        }
        T* allocate(size_t count)
        {
            if (count == 1 && sizeof(T) <= static_cast<size_t>(pool->GetBlockSize()))
                return static_cast<T*>(pool->Allocate());
            return static_cast<T*>(::operator new(count * sizeof(T)));
        }
        void deallocate(T* block, size_t count)
        {
            if (count == 1 && sizeof(T) <= static_cast<size_t>(pool->GetBlockSize()))
                pool->Deallocate(block);
            else
                ::operator delete(block);
        }
        template<class U>
        bool operator==(const NodeAllocator<U>& other) const
        {
            return pool == other.pool;
        }
        template<class U>
        bool operator!=(const NodeAllocator<U>& other) const
        {
            return pool != other.pool;
        }
    };

    typedef std::unordered_map<int, ThreadedAwakeData, std::hash<int>, std::equal_to<int>,
                               NodeAllocator<std::pair<const int, ThreadedAwakeData>>>
        Map;

    // 32 buckets when created or cleared.
    static const size_t kInitialBuckets = 32;
    // A node: the next link, the key and the entry (a larger node would
    // take the heap, never a short block).
    static const int kNodeBlockSize = 48;
    static const int kNodeBubbleSize = 64 * 1024;

    // Declared before the map, which gives its nodes back first.
    MemoryPool nodePool;
    Map entries;
    volatile int32_t count = 0;

    ActivationQueue()
        : nodePool(kMemSerialization, false, "Activation queue nodes", kNodeBlockSize, kNodeBubbleSize),
          entries(kInitialBuckets, std::hash<int>(), std::equal_to<int>(), Map::allocator_type(&nodePool))
    {
    }

    void PublishCount()
    {
        Kavex::atomic_store_explicit(&count, static_cast<int32_t>(entries.size()), Kavex::memory_order_release);
    }
    // Drops every entry and gives the pool's blocks back.
    void Clear()
    {
        {
            Map empty(kInitialBuckets, std::hash<int>(), std::equal_to<int>(), Map::allocator_type(&nodePool));
            entries.swap(empty);
        }
        nodePool.DeallocateAll();
        PublishCount();
    }
};
