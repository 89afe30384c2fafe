#include "Runtime/BaseClasses/EventManager.h"

#include <new>

#include "Runtime/Logging/Assertions.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
EventManager* gEventManager = nullptr;
RegisterRuntimeInitializeAndCleanup gEventManagerInitializer(EventManager::StaticInitialize,
                                                             EventManager::StaticDestroy, 0);
// A walk pins at most this many entries in its own storage before it
// takes a heap array.
const int kInlinePinnedEntries = 16;
} // namespace

void EventEntry::Destroy(EventManager& manager)
{
    const int32_t previous = Kavex::atomic_fetch_sub_explicit(&refCount, 1, Kavex::memory_order_seq_cst);
    AssertMsg(previous >= 1, "an event entry lost more references than it had");
    if (previous == 1)
        manager.DeallocateEntry(this);
}

EventManager::EventManager()
    : m_Pool(kMemManager, false, "EventManager", static_cast<int>(sizeof(EventEntry)), 4096, 16), m_LiveEntries(0)
{
}

EventManager::~EventManager()
{
    Assert(m_LiveEntries == 0);
}

void EventManager::StaticInitialize(void*)
{
    if (gEventManager == nullptr)
        gEventManager = KAVEX_NEW(EventManager, kMemManager)();
}

void EventManager::StaticDestroy(void*)
{
    KAVEX_DELETE(gEventManager, kMemManager);
    gEventManager = nullptr;
}

EventManager& GetEventManager()
{
    Assert(gEventManager != nullptr);
    return *gEventManager;
}

EventEntry* EventManager::AddEvent(EventEntry::Callback callback, void* userData, EventEntry* head)
{
    // Every walk calls the callback without a check.
    AssertMsg(callback != nullptr, "an event entry needs a callback");
    EventEntry* entry = static_cast<EventEntry*>(m_Pool.Allocate());
    entry->userData = userData;
    entry->next = head;
    entry->callback = callback;
    entry->refCount = 1;
    entry->Create();
    ++m_LiveEntries;
    return entry;
}

EventEntry* EventManager::RemoveEvent(EventEntry* head, EventEntry::Callback callback, void* userData)
{
    EventEntry** link = &head;
    while (*link != nullptr)
    {
        EventEntry* entry = *link;
        if (entry->callback == callback && entry->userData == userData)
        {
            *link = entry->next;
            entry->Destroy(*this);
            break;
        }
        link = &entry->next;
    }
    return head;
}

void EventManager::RemoveEvent(EventEntry* head)
{
    while (head != nullptr)
    {
        EventEntry* next = head->next;
        head->Destroy(*this);
        head = next;
    }
}

bool EventManager::HasEvent(const EventEntry* head, EventEntry::Callback callback, void* userData)
{
    for (; head != nullptr; head = head->next)
        if (head->callback == callback && head->userData == userData)
            return true;
    return false;
}

void EventManager::InvokeEvent(EventEntry* head, void* sender, int eventCode)
{
    InvokeEventCommon(GetEventManager(), head, sender, eventCode);
}

void EventManager::InvokeEventNonStatic(EventEntry* head, void* sender, int eventCode)
{
    InvokeEventCommon(*this, head, sender, eventCode);
}

void EventManager::InvokeEventCommon(EventManager& manager, EventEntry* head, void* sender, int eventCode)
{
    if (head == nullptr)
        return;
    // The sequence is remembered apart from the list: a callback may unlink
    // any entry (its next pointer then no longer leads on), but a pinned
    // entry stays allocated until this walk unpins it.
    EventEntry* inlineEntries[kInlinePinnedEntries];
    dynamic_array<EventEntry*> heapEntries(kMemTempAlloc);
    EventEntry** pinned = inlineEntries;
    int count = 0;
    for (EventEntry* entry = head; entry != nullptr; entry = entry->next)
    {
        if (count == kInlinePinnedEntries && pinned == inlineEntries)
        {
            heapEntries.assign(inlineEntries, inlineEntries + count);
            pinned = nullptr;
        }
        entry->PreInvoke();
        if (pinned == inlineEntries)
            pinned[count] = entry;
        else
            heapEntries.push_back(entry);
        ++count;
    }
    EventEntry** sequence = pinned == inlineEntries ? inlineEntries : heapEntries.data();
    for (int i = 0; i < count; ++i)
    {
        EventEntry* entry = sequence[i];
        if (entry->CanBeInvoked())
            entry->callback(entry->userData, sender, eventCode);
        entry->PostInvoke(manager);
    }
}

void EventManager::DeallocateEntry(EventEntry* entry)
{
    Assert(m_LiveEntries > 0);
    --m_LiveEntries;
    m_Pool.Deallocate(entry);
}
