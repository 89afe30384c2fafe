#pragma once

#include <unordered_map>

#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"

// The threaded activation queue: objects read (or preallocated) and not yet
// integrated, by instance ID. Guarded by the integration lock; the entry
// count is also published atomically so that HasThreadedObjectsToIntegrate
// can be asked without the lock.
struct PersistentManager::ActivationQueue
{
    typedef std::unordered_map<int, ThreadedAwakeData> Map;

    // 32 buckets when created or cleared.
    static const size_t kInitialBuckets = 32;

    Map entries;
    volatile int32_t count = 0;

    ActivationQueue() : entries(kInitialBuckets) {}

    void PublishCount()
    {
        Kavex::atomic_store_explicit(&count, static_cast<int32_t>(entries.size()), Kavex::memory_order_release);
    }
    void Clear()
    {
        Map empty(kInitialBuckets);
        entries.swap(empty);
        PublishCount();
    }
};
