#pragma once

#include <atomic>

#include "Runtime/Allocator/MemoryManager.h"

// The per-class script cache, in its least form: the key the scripting
// manager's registry files it under and its reference count. The count is
// atomic because caches are made and dropped on the loading thread too.
// A cache is created with one reference and freed (label kMemScriptManager)
// by the release that takes the count to zero.
class MonoScriptCache
{
public:
    explicit MonoScriptCache(int key) : m_Key(key), m_RefCount(1) {}

    int GetKey() const { return m_Key; }
    int GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Drops one reference; the last one frees the cache.
    void Release()
    {
        if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        {
            MonoScriptCache* self = this;
            KAVEX_DELETE(self, kMemScriptManager);
        }
    }

private:
    int m_Key;
    std::atomic<int> m_RefCount;
};
