#pragma once

#include "Runtime/Core/Containers/HashMap.h"
#include "Runtime/Logging/Assertions.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

// The persistent manager's threaded activation queue: objects read (or preallocated) and not yet
// integrated, by instance ID. Guarded by the integration lock; the entry
// count is also published atomically so that HasThreadedObjectsToIntegrate
// can be asked without the lock.
//
// A file read at once queues every object it holds, and the main thread
// then takes them all: the entries live in one flat array in the order they
// were queued, found through an index of instance ID to slot. A file's IDs
// are a dense run, so an empty queue that is told the run it is about to
// take (Reserve) indexes it by a flat table, one slot number per ID of the
// run, sized once; other IDs go through a hash index. Queueing is an append
// and one index write, with no allocation per entry once the room for a
// file's objects is reserved; taking them all is one walk over the array.
//
// Invariants:
// - every live entry (instanceID != 0) has exactly one index entry naming
//   its slot: in m_RunSlots when its ID lies in the run, else in m_Index;
//   a run slot without an entry holds kNoSlot;
// - a removed entry keeps its slot with instanceID 0 and object null until
//   the array is emptied;
// - m_Live counts the live entries; with none left, the run is dropped;
// - iteration (ForEachLive) visits the live entries in queueing order.
//
// A pointer to an entry holds until the next Insert (the array may move).
class ThreadedActivationQueue
{
public:
    ThreadedActivationQueue() : m_Entries(kMemSerialization), m_RunSlots(kMemSerialization), m_Index(kMemSerialization)
    {
    }

    ThreadedAwakeData* Find(int instanceID)
    {
        if (int32_t* run = RunSlot(instanceID))
            return *run != kNoSlot ? &m_Entries[static_cast<uint32_t>(*run)] : nullptr;
        core::hash_map<int, uint32_t>::iterator found = m_Index.find(instanceID);
        return found != m_Index.end() ? &m_Entries[found->second] : nullptr;
    }
    const ThreadedAwakeData* Find(int instanceID) const
    {
        return const_cast<ThreadedActivationQueue*>(this)->Find(instanceID);
    }

    // A new entry for an ID that is not queued.
    ThreadedAwakeData& Insert(int instanceID)
    {
        Assert(instanceID != 0 && Find(instanceID) == nullptr);
        const uint32_t slot = static_cast<uint32_t>(m_Entries.size());
        if (int32_t* run = RunSlot(instanceID))
            *run = static_cast<int32_t>(slot);
        else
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
        if (int32_t* run = RunSlot(entry.instanceID))
            *run = kNoSlot;
        else
            m_Index.erase(entry.instanceID);
        entry = ThreadedAwakeData();
        if (--m_Live == 0)
            Empty();
    }

    // Room for count more entries without moving the array. When the queue
    // is empty and the IDs about to come lie in [lowest, highest] (a run not
    // much wider than the count), they are indexed by a flat table of the
    // run; otherwise the hash index makes room for them.
    void Reserve(size_t count, int lowest, int highest)
    {
        m_Entries.reserve(m_Entries.size() + count);
        const int64_t width = static_cast<int64_t>(highest) - lowest + 1;
        if (m_Live == 0 && count != 0 && width > 0 && width <= kRunWidthPerEntry * static_cast<int64_t>(count))
        {
            m_RunLowest = lowest;
            m_RunSlots.resize_initialized(static_cast<size_t>(width), kNoSlot);
        }
        else
            m_Index.reserve(m_Index.size() + count);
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
        m_RunSlots.clear();
        m_Index.clear();
        m_Live = 0;
        PublishCount();
    }

    volatile int32_t count = 0;

private:
    static constexpr int32_t kNoSlot = -1;
    // A run is indexed flat only while at most this many IDs wide per entry:
    // stored IDs step by two, and a sparse run would cost more than it saves.
    static constexpr int64_t kRunWidthPerEntry = 4;

    // The run's slot of an ID inside it; null outside the run.
    int32_t* RunSlot(int instanceID)
    {
        const uint32_t offset = static_cast<uint32_t>(instanceID) - static_cast<uint32_t>(m_RunLowest);
        return offset < m_RunSlots.size() ? &m_RunSlots[offset] : nullptr;
    }

    // No live entry left: the removed slots and the run go (the array keeps
    // its room).
    void Empty()
    {
        m_Entries.resize_uninitialized(0);
        m_RunSlots.clear();
        m_Index.clear();
    }

    dynamic_array<ThreadedAwakeData> m_Entries;
    dynamic_array<int32_t> m_RunSlots; // slot of m_RunLowest + i, or kNoSlot
    int m_RunLowest = 0;
    core::hash_map<int, uint32_t> m_Index; // slots of the IDs outside the run
    size_t m_Live = 0;
};
