#pragma once

#include "Runtime/Core/Containers/HashMap.h"
#include "Runtime/Logging/Assertions.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

// The threaded activation queue: objects read (or preallocated) and not yet
// integrated, by instance ID. Guarded by the integration lock; the entry
// count is also published atomically so that HasThreadedObjectsToIntegrate
// can be asked without the lock.
//
// A file read at once queues every object it holds, and the main thread
// then takes them all: the entries live in one flat array in the order they
// were queued, found through an index of instance ID to slot. Queueing is an
// append and one index insert, with no allocation per entry once the room
// for a file's objects is reserved; taking them all is one walk over the
// array.
//
// Invariants:
// - every live entry (instanceID != 0) has exactly one index entry, naming
//   its slot; a removed entry keeps its slot with instanceID 0 and object
//   null until the array is emptied;
// - m_Live counts the live entries;
// - iteration (ForEachLive) visits the live entries in queueing order.
//
// A pointer to an entry holds until the next Insert (the array may move).
struct PersistentManager::ActivationQueue
{
    ActivationQueue() : m_Entries(kMemSerialization), m_Index(kMemSerialization) {}

    ThreadedAwakeData* Find(int instanceID)
    {
        core::hash_map<int, uint32_t>::iterator found = m_Index.find(instanceID);
        return found != m_Index.end() ? &m_Entries[found->second] : nullptr;
    }
    const ThreadedAwakeData* Find(int instanceID) const { return const_cast<ActivationQueue*>(this)->Find(instanceID); }

    // A new entry for an ID that is not queued.
    ThreadedAwakeData& Insert(int instanceID)
    {
        Assert(instanceID != 0 && Find(instanceID) == nullptr);
        const uint32_t slot = static_cast<uint32_t>(m_Entries.size());
        m_Index.insert(core::hash_map<int, uint32_t>::value_type(instanceID, slot));
        ThreadedAwakeData& data = m_Entries.push_back_construct();
        data.instanceID = instanceID;
        ++m_Live;
        return data;
    }

    // entry must be live and come from Find.
    void Remove(ThreadedAwakeData& entry)
    {
        Assert(entry.instanceID != 0);
        m_Index.erase(entry.instanceID);
        entry = ThreadedAwakeData();
        if (--m_Live == 0)
            Empty();
    }

    // Room for count more entries without moving the array or growing the
    // index.
    void Reserve(size_t count)
    {
        m_Entries.reserve(m_Entries.size() + count);
        m_Index.reserve(m_Live + count);
    }

    size_t Size() const { return m_Live; }
    bool IsEmpty() const { return m_Live == 0; }

    template<class Visit>
    void ForEachLive(Visit visit)
    {
        for (ThreadedAwakeData& entry : m_Entries)
            if (entry.instanceID != 0)
                visit(entry);
    }

    void PublishCount()
    {
        Kavex::atomic_store_explicit(&count, static_cast<int32_t>(m_Live), Kavex::memory_order_release);
    }
    // Drops every entry and gives the memory back.
    void Clear()
    {
        m_Entries.clear();
        m_Index.clear();
        m_Live = 0;
        PublishCount();
    }

    volatile int32_t count = 0;

private:
    // No live entry left: the removed slots go (the array keeps its room).
    void Empty()
    {
        m_Entries.resize_uninitialized(0);
        m_Index.clear();
    }

    dynamic_array<ThreadedAwakeData> m_Entries;
    core::hash_map<int, uint32_t> m_Index;
    size_t m_Live = 0;
};
