#pragma once

#include <cstdint>

#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Utilities/MemoryPool.h"

class EventManager;

// One registered callback of an event list. The count is 1 while the entry
// is linked in a list, plus 1 for every invocation walk that holds it, so a
// list may change while it is being invoked.
struct EventEntry
{
    typedef void (*Callback)(void* userData, void* sender, int eventCode);

    void* userData;
    EventEntry* next;
    Callback callback;
    volatile int32_t refCount;

    void Create() {}
    void PreInvoke() { Kavex::atomic_fetch_add_explicit(&refCount, 1, Kavex::memory_order_seq_cst); }
    // Still registered: no removal dropped the list's reference.
    bool CanBeInvoked() const
    {
        return Kavex::atomic_load_explicit(&refCount, Kavex::memory_order_seq_cst) > 1;
    }
    void PostInvoke(EventManager& manager) { Destroy(manager); }
    // Drops one reference; the entry returns to the pool at zero.
    void Destroy(EventManager& manager);
};

// The pool of event entries (one block each, from 4096-byte chunks, under
// kMemManager) and the operations on lists given by their head. A
// main-thread facility: the pool is not thread-safe.
class EventManager
{
public:
    EventManager();
    ~EventManager();

    EventManager(const EventManager&) = delete;
    EventManager& operator=(const EventManager&) = delete;

    // A new entry (count 1) in front of head; the caller stores it as head.
    EventEntry* AddEvent(EventEntry::Callback callback, void* userData, EventEntry* head);
    // Unlinks the first entry from the front that matches both; returns the
    // new head.
    EventEntry* RemoveEvent(EventEntry* head, EventEntry::Callback callback, void* userData);
    // Drops one reference from every entry of the list.
    void RemoveEvent(EventEntry* head);
    static bool HasEvent(const EventEntry* head, EventEntry::Callback callback, void* userData);

    // The invocation walk: every entry present at the start is visited and
    // unpinned once; entries removed meanwhile are skipped, entries added
    // meanwhile wait for the next walk.
    static void InvokeEvent(EventEntry* head, void* sender, int eventCode);
    void InvokeEventNonStatic(EventEntry* head, void* sender, int eventCode);
    static void InvokeEventCommon(EventManager& manager, EventEntry* head, void* sender, int eventCode);

    void DeallocateEntry(EventEntry* entry);
    // Entries taken from the pool and not yet returned.
    int GetLiveEntryCount() const { return m_LiveEntries; }
    int GetBlockSize() const { return m_Pool.GetBlockSize(); }

    static void StaticInitialize(void* userData);
    static void StaticDestroy(void* userData);

private:
    MemoryPool m_Pool;
    int m_LiveEntries;
};

// The global pool.
EventManager& GetEventManager();
