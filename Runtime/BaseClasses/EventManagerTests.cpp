#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/ObjectTestClasses.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// Records the walk: which listener ran, with which sender and code, and
// lets a listener change the list while it runs.
struct EventsFixture : ObjectTestFixture
{
    struct Listener
    {
        EventsFixture* fixture;
        int name;
        // What the listener does to the list when it is called.
        Listener* removes = nullptr;
        Listener* adds = nullptr;
    };

    Listener listeners[24];
    int calls[32];
    int callCount = 0;
    void* lastSender = nullptr;
    int lastCode = -1;
    Object* owner = nullptr;
    int liveEntriesAtStart = GetEventManager().GetLiveEntryCount();

    EventsFixture()
    {
        for (int i = 0; i < 24; ++i)
            listeners[i] = Listener{this, i};
        owner = Make<ObjectTestBase>();
    }
    ~EventsFixture()
    {
        for (Listener& listener : listeners)
            while (owner->HasEvent(Callback, &listener))
                owner->RemoveEvent(Callback, &listener);
    }

    static void Callback(void* userData, void* sender, int code)
    {
        Listener& listener = *static_cast<Listener*>(userData);
        EventsFixture& self = *listener.fixture;
        if (self.callCount < 32)
            self.calls[self.callCount] = listener.name;
        ++self.callCount;
        self.lastSender = sender;
        self.lastCode = code;
        if (listener.removes != nullptr)
            self.owner->RemoveEvent(Callback, listener.removes);
        if (listener.adds != nullptr)
            self.owner->AddEvent(Callback, listener.adds);
    }
    static void OtherCallback(void*, void*, int) {}

    void Add(int name) { owner->AddEvent(Callback, &listeners[name]); }
    int LiveEntries() const { return GetEventManager().GetLiveEntryCount() - liveEntriesAtStart; }
};
} // namespace

UNIT_TEST_SUITE(ObjectEvents)
{
    TEST_FIXTURE(EventsFixture, Invoke_CallsTheNewestFirstWithSenderAndCode)
    {
        Add(0);
        Add(1);
        Add(2);
        owner->InvokeEvent(kBecameInvisibleEvent);
        const int expected[] = {2, 1, 0};
        CHECK_EQUAL(3, callCount);
        CHECK_ARRAY_EQUAL(expected, calls, 3);
        CHECK_EQUAL(static_cast<void*>(owner), lastSender);
        CHECK_EQUAL(1, lastCode);
    }

    TEST_FIXTURE(EventsFixture, SamePairTwice_IsInvokedTwiceAndRemovedOneAtATime)
    {
        Add(0);
        Add(0);
        CHECK_EQUAL(2, LiveEntries());
        owner->InvokeEvent(0);
        CHECK_EQUAL(2, callCount);
        owner->RemoveEvent(Callback, &listeners[0]);
        CHECK(owner->HasEvent(Callback, &listeners[0]));
        owner->InvokeEvent(0);
        CHECK_EQUAL(3, callCount);
        CHECK_EQUAL(1, LiveEntries());
    }

    TEST_FIXTURE(EventsFixture, RemoveAndHas_NeedBothFunctionAndUserData)
    {
        Add(0);
        owner->RemoveEvent(Callback, &listeners[1]);
        owner->RemoveEvent(OtherCallback, &listeners[0]);
        CHECK(owner->HasEvent(Callback, &listeners[0]));
        CHECK(!owner->HasEvent(Callback, &listeners[1]));
        CHECK(!owner->HasEvent(OtherCallback, &listeners[0]));
        CHECK_EQUAL(1, LiveEntries());
    }

    TEST_FIXTURE(EventsFixture, ListenerRemovingItself_OthersStillRunAndItsEntryIsFreed)
    {
        Add(0);
        Add(1);
        Add(2);
        listeners[1].removes = &listeners[1];
        owner->InvokeEvent(0);
        const int expected[] = {2, 1, 0};
        CHECK_EQUAL(3, callCount);
        CHECK_ARRAY_EQUAL(expected, calls, 3);
        CHECK_EQUAL(2, LiveEntries());
        owner->InvokeEvent(0);
        CHECK_EQUAL(5, callCount);
    }

    TEST_FIXTURE(EventsFixture, ListenerRemovingALaterOne_SkipsItAndFreesItByTheEnd)
    {
        Add(0);
        Add(1);
        Add(2);
        listeners[2].removes = &listeners[0];
        owner->InvokeEvent(0);
        const int expected[] = {2, 1};
        CHECK_EQUAL(2, callCount);
        CHECK_ARRAY_EQUAL(expected, calls, 2);
        CHECK_EQUAL(2, LiveEntries());
        CHECK(!owner->HasEvent(Callback, &listeners[0]));
    }

    TEST_FIXTURE(EventsFixture, ListenerAddingOne_TheNewOneWaitsForTheNextWalk)
    {
        Add(0);
        listeners[0].adds = &listeners[5];
        owner->InvokeEvent(0);
        CHECK_EQUAL(1, callCount);
        listeners[0].adds = nullptr;
        owner->InvokeEvent(0);
        const int expected[] = {0, 5, 0};
        CHECK_EQUAL(3, callCount);
        CHECK_ARRAY_EQUAL(expected, calls, 3);
    }

    TEST_FIXTURE(EventsFixture, LongList_EveryEntryRunsOnceInOrder)
    {
        // Longer than what a walk pins without a heap array.
        for (int i = 0; i < 20; ++i)
            Add(i);
        listeners[19].removes = &listeners[3];
        owner->InvokeEvent(0);
        CHECK_EQUAL(19, callCount);
        for (int i = 0; i < 16 && i < callCount; ++i)
            CHECK_EQUAL(19 - i, calls[i]);
        CHECK_EQUAL(2, calls[16]);
        CHECK_EQUAL(0, calls[18]);
        CHECK_EQUAL(19, LiveEntries());
    }

    TEST_FIXTURE(EventsFixture, EmptyLists_DoNothing)
    {
        owner->InvokeEvent(0);
        EventManager::InvokeEvent(nullptr, owner, 0);
        CHECK_EQUAL(0, callCount);
        CHECK(!owner->HasEvents());
        CHECK(GetEventManager().RemoveEvent(nullptr, Callback, &listeners[0]) == nullptr);
    }

    TEST_FIXTURE(EventsFixture, FreeStandingList_IsReleasedWhole)
    {
        EventManager& manager = GetEventManager();
        EventEntry* head = nullptr;
        for (int i = 0; i < 3; ++i)
            head = manager.AddEvent(Callback, &listeners[i], head);
        CHECK(EventManager::HasEvent(head, Callback, &listeners[1]));
        manager.InvokeEventNonStatic(head, this, 7);
        CHECK_EQUAL(3, callCount);
        CHECK_EQUAL(7, lastCode);
        head = manager.RemoveEvent(head, Callback, &listeners[2]);
        CHECK_EQUAL(2, LiveEntries());
        manager.RemoveEvent(head);
        CHECK_EQUAL(0, LiveEntries());
    }

    TEST(Entries_TakeNaturalSizesOnePoolBlockEach)
    {
        // Pointer, pointer, function pointer and the 32-bit count, padded.
        CHECK_EQUAL(32u, sizeof(EventEntry));
        CHECK_EQUAL(static_cast<int>(sizeof(EventEntry)), GetEventManager().GetBlockSize());
    }
}
