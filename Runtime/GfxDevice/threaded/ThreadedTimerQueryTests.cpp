#include "Runtime/GfxDevice/threaded/ThreadedTimerQuery.h"

#include <vector>

#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/GfxDevice/threaded/GfxDisplayList.h"
#include "Runtime/GfxDevice/threaded/ThreadedClientTestFixture.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// By value: the checks take their arguments by reference.
const uint64_t kNoTimeYet = GfxTimerQuery::kInvalidTime;

// A device query whose answer the test gives: kInvalidTime until Answer.
// The render thread asks while the test answers, so both go through
// atomics.
class FakeTimerQuery : public GfxTimerQuery
{
public:
    void Measure() override { atomic_fetch_add_explicit(&measures, 1, Kavex::memory_order_relaxed); }
    uint64_t GetElapsed(uint32_t flags) override
    {
        atomic_store_explicit(&lastFlags, static_cast<int32_t>(flags), Kavex::memory_order_relaxed);
        atomic_fetch_add_explicit(&polls, 1, Kavex::memory_order_relaxed);
        return atomic_load_explicit(&answer, Kavex::memory_order_acquire);
    }
    void Answer(uint64_t elapsed) { atomic_store_explicit(&answer, elapsed, Kavex::memory_order_release); }
    int Measures() const { return atomic_load_explicit(&measures, Kavex::memory_order_relaxed); }
    int LastFlags() const { return atomic_load_explicit(&lastFlags, Kavex::memory_order_relaxed); }

    volatile uint64_t answer = kInvalidTime;
    volatile Kavex::atomic_word measures = 0;
    volatile Kavex::atomic_word polls = 0;
    volatile Kavex::atomic_word lastFlags = -1;
};

// A null device that makes fake queries and counts their deletions.
class TimerFakeDevice : public ThreadedClientTestDevice
{
public:
    GfxTimerQuery* CreateTimerQuery() override
    {
        FakeTimerQuery* query = KAVEX_NEW(FakeTimerQuery, kMemGfxDevice)();
        made.push_back(query);
        return query;
    }
    void DeleteTimerQuery(GfxTimerQuery* query) override
    {
        ++deleted;
        KAVEX_DELETE(query, kMemGfxDevice);
    }
    // Written by the worker, read by the test after the worker replied.
    std::vector<FakeTimerQuery*> made;
    int deleted = 0;
};

// Records measured by hand on the queue, as the render thread does.
struct TimerQueueFixture
{
    FakeTimerQuery first, second;
    GfxTimerQueryState a, b;
    GfxTimerQueryQueue queue;

    TimerQueueFixture()
    {
        a.deviceQuery = &first;
        b.deviceQuery = &second;
        MeasureTimerQueryState(queue, a);
        MeasureTimerQueryState(queue, b);
    }
};

struct TimerClientFixture : ThreadedClientTestFixture<TimerFakeDevice>
{
    size_t GfxThreadBytes() const { return GetMemoryManager().GetAllocatedMemory(kMemGfxThread); }
    FakeTimerQuery* DeviceQuery(size_t i)
    {
        Finish();
        return i < device->made.size() ? device->made[i] : nullptr;
    }
};

} // namespace

UNIT_TEST_SUITE(ThreadedTimerQuery)
{
    TEST_FIXTURE(TimerQueueFixture, Results_AreStoredInMeasurementOrder)
    {
        CHECK(a.IsPending() && b.IsPending());
        CHECK_EQUAL(1, first.Measures());

        // The later query answered first: it waits for the earlier one.
        second.Answer(20);
        PollTimerQueries(queue);
        CHECK(a.IsPending() && b.IsPending());

        first.Answer(10);
        PollTimerQueries(queue);
        CHECK(!a.IsPending() && !b.IsPending());
        CHECK_EQUAL(10u, a.GetStoredElapsed());
        CHECK_EQUAL(20u, b.GetStoredElapsed());
        CHECK(queue.empty());
    }

    TEST_FIXTURE(TimerQueueFixture, Resolving_PollsWithTheWaitingFormOnlyWhenAsked)
    {
        first.Answer(10);
        second.Answer(20);
        ResolveTimerQueryState(queue, a, 0);
        CHECK_EQUAL(0, first.LastFlags());
        CHECK(b.IsPending());
        ResolveTimerQueryState(queue, b, GfxTimerQuery::kWaitAll);
        CHECK_EQUAL(3, second.LastFlags());
        CHECK_EQUAL(20u, b.GetStoredElapsed());
    }

    TEST_FIXTURE(TimerQueueFixture, DeletingAMeasuredQuery_TakesItOutOfTheQueue)
    {
        TimerFakeDevice device;
        GfxTimerQueryState* measured = KAVEX_NEW(GfxTimerQueryState, kMemGfxThread)();
        measured->deviceQuery = KAVEX_NEW(FakeTimerQuery, kMemGfxDevice)();
        MeasureTimerQueryState(queue, *measured);
        DestroyTimerQueryState(queue, measured, &device);
        CHECK_EQUAL(1, device.deleted);
        CHECK_EQUAL(2u, queue.size());

        // Later polls reach only live records.
        first.Answer(1);
        second.Answer(2);
        PollTimerQueries(queue);
        CHECK(queue.empty());
    }

    TEST(QueryWithoutDeviceQuery_IgnoresMeasure)
    {
        GfxTimerQueryState state;
        GfxTimerQueryQueue queue;
        MeasureTimerQueryState(queue, state);
        CHECK(!state.IsPending());
        CHECK(queue.empty());
        CHECK_EQUAL(0u, state.GetStoredElapsed());
    }

    PARAMETRIC_TEST_SOURCE(DeletedWhileMeasuring_FreesItsRecordOnceTheDeletionRan, (bool))
    {
        EmitThreadedClientModes(testCase);
    }
    PARAMETRIC_TEST_FIXTURE(TimerClientFixture, DeletedWhileMeasuring_FreesItsRecordOnceTheDeletionRan,
                            (bool threaded))
    {
        Start(threaded);
        Finish();
        const size_t before = GfxThreadBytes();
        GfxTimerQuery* query = client->CreateTimerQuery();
        query->Measure();
        FakeTimerQuery* deviceQuery = DeviceQuery(0);
        CHECK(deviceQuery != nullptr);
        if (deviceQuery == nullptr)
            return;
        CHECK_EQUAL(1, deviceQuery->Measures());
        // The GPU has not answered: the query is still measuring when it
        // goes.
        client->DeleteTimerQuery(query);
        client->BeginTimerQueries(); // polls what is still measured
        Finish();
        CHECK_EQUAL(1, device->deleted);
        CHECK_EQUAL(before, GfxThreadBytes());
    }

    TEST_FIXTURE(TimerClientFixture, DeletedInsideARecording_RunsOnceAndFreesItsRecord)
    {
        Start(true);
        Finish();
        const size_t before = GfxThreadBytes();
        ShaderPropertySheet props;
        client->BeginRecording();
        GfxTimerQuery* query = client->CreateTimerQuery();
        query->Measure();
        client->DeleteTimerQuery(query);
        GfxDisplayList* list = nullptr;
        // A replay would make and delete the device query again.
        CHECK(!client->EndRecording(&list, props));
        CHECK(list == nullptr);
        Finish();
        CHECK_EQUAL(1u, device->made.size());
        CHECK_EQUAL(1, device->deleted);
        CHECK_EQUAL(before, GfxThreadBytes());
    }

    PARAMETRIC_TEST_SOURCE(GetElapsed_AnswersFromTheRecordOrTheRenderThread, (bool))
    {
        EmitThreadedClientModes(testCase);
    }
    PARAMETRIC_TEST_FIXTURE(TimerClientFixture, GetElapsed_AnswersFromTheRecordOrTheRenderThread, (bool threaded))
    {
        Start(threaded);
        ThreadedTimerQuery* query = static_cast<ThreadedTimerQuery*>(client->CreateTimerQuery());
        // Never measured: the record's initial 0, at once (not serializing,
        // the device query answers itself).
        if (threaded)
            CHECK_EQUAL(0u, query->GetElapsed(0));

        query->Measure();
        FakeTimerQuery* deviceQuery = DeviceQuery(0);
        if (deviceQuery == nullptr)
        {
            CHECK(deviceQuery != nullptr);
            client->DeleteTimerQuery(query);
            return;
        }
        if (threaded)
        {
            CHECK_EQUAL(kNoTimeYet, query->GetElapsedIfReady());
            CHECK_EQUAL(kNoTimeYet, query->GetElapsed(0));
        }
        deviceQuery->Answer(42);
        // With the wait the render thread resolves it before answering.
        CHECK_EQUAL(42u, query->GetElapsed(GfxTimerQuery::kWaitRenderThread));
        if (threaded)
            CHECK_EQUAL(42u, query->GetElapsedIfReady());
        client->DeleteTimerQuery(query);
        Finish();
        CHECK_EQUAL(1, device->deleted);
    }

    TEST_FIXTURE(TimerClientFixture, GetElapsedWhileRecording_AnswersWithoutWaiting)
    {
        Start(true);
        ThreadedTimerQuery* query = static_cast<ThreadedTimerQuery*>(client->CreateTimerQuery());
        query->Measure();
        DeviceQuery(0);
        ShaderPropertySheet props;
        client->BeginRecording();
        // The recording runs only once it ends: waiting here would hang.
        CHECK_EQUAL(kNoTimeYet, query->GetElapsed(GfxTimerQuery::kWaitRenderThread));
        GfxDisplayList* list = nullptr;
        CHECK(client->EndRecording(&list, props));
        if (list != nullptr)
            list->Release();
        client->DeleteTimerQuery(query);
        Finish();
    }
}
