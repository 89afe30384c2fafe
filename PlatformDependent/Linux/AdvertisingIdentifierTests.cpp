#include "PlatformDependent/Linux/AdvertisingIdentifier.h"

#include <vector>

#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Mono/MonoTestAssembly.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/Thread.h"

namespace
{
double s_AdsIdTestNow = 0.0;
double AdsIdTestClock()
{
    return s_AdsIdTestNow;
}

// What a native requester was answered with, and on which thread.
struct AdsIdAnswer
{
    core::string identifier;
    bool trackingEnabled;
    core::string error;
    bool onMainThread;
};

class RecordingAdsIdListener : public IAdsIdListener
{
public:
    void OnAdsIdRequestDone(const core::string& advertisingId, bool trackingEnabled,
                            const core::string& errorMessage) override
    {
        answers.push_back({advertisingId, trackingEnabled, errorMessage, Thread::CurrentThreadIsMainThread()});
    }
    std::vector<AdsIdAnswer> answers;
};

// A handler of the test's own on the test's clock; main-thread jobs it
// handed back run before it goes.
struct AdsIdFixture
{
    AdsIdHandler::Clock previousClock = AdsIdHandler::SetClock(&AdsIdTestClock);
    AdsIdHandler handler;
    RecordingAdsIdListener first, second;

    AdsIdFixture() { s_AdsIdTestNow = 10.0; }
    ~AdsIdFixture()
    {
        WaitForTheFetch();
        ExecuteMainThreadJobs();
        AdsIdHandler::SetClock(previousClock);
    }

    void WaitForTheFetch()
    {
        BackgroundJobQueue* queue = GetBackgroundJobQueue();
        while (queue != nullptr && !queue->IsFenceCompleted(handler.GetFetchFence()))
            Thread::Sleep(0.001);
    }

    // A platform fetch that obtained the identifier at the current time.
    void FetchSucceeds(const char* identifier, bool tracking = true)
    {
        handler.SetCachedAdsId(identifier, tracking);
        handler.CompleteFetch();
    }
};
} // namespace

UNIT_TEST_SUITE(AdvertisingIdentifier)
{
    TEST_FIXTURE(AdsIdFixture, ThisPlatform_AnswersFalse_AndKeepsTheRequestPending)
    {
        CHECK(!handler.RequestAdsIdAsync(first));
        CHECK_EQUAL(static_cast<int>(AdsIdHandler::kRequestStateNeeded), handler.GetRequestState());
        CHECK_EQUAL(1u, handler.GetPendingListenerCount());
        CHECK(first.answers.empty());
        CHECK(!handler.FetchAdsId());
        CHECK(!handler.FetchCachedAdsId());
        s_AdsIdTestNow = 1e6;
        CHECK(!handler.RequestAdsIdAsync(second));
        CHECK(first.answers.empty() && second.answers.empty());
        CHECK_EQUAL(2u, handler.GetPendingListenerCount());
    }

    TEST_FIXTURE(AdsIdFixture, Cache_IsFreshFor120Seconds)
    {
        struct Case
        {
            double age;
            bool fresh;
        };
        const Case cases[] = {{0.0, true}, {119.5, true}, {120.0, true}, {120.5, false}, {5000.0, false}};
        for (const Case& c : cases)
        {
            s_AdsIdTestNow = 10.0;
            FetchSucceeds("ad-1");
            s_AdsIdTestNow = 10.0 + c.age;
            RecordingAdsIdListener listener;
            handler.RequestAdsIdAsync(listener);
            CHECK_EQUAL(c.fresh, !listener.answers.empty());
            CHECK_EQUAL(c.fresh, handler.IsCacheValid());
            CHECK_EQUAL(c.fresh ? 0u : 1u, handler.GetPendingListenerCount());
            CHECK_EQUAL(!c.fresh, handler.IsCachedAdsIdExpired());
            // The stale case stays pending: the next completion answers it.
            FetchSucceeds("ad-2");
            CHECK_EQUAL(1u, listener.answers.size());
            CHECK_EQUAL(0u, handler.GetPendingListenerCount());
        }
    }

    TEST_FIXTURE(AdsIdFixture, Completion_AnswersEveryPendingListenerInOrder_ThenDropsThem)
    {
        handler.RequestAdsIdAsync(first);
        handler.AddAdsIdListeners(&second);
        handler.SetStateError("no service");
        FetchSucceeds("ad-9", false);
        CHECK_EQUAL(1u, first.answers.size());
        CHECK_EQUAL(1u, second.answers.size());
        CHECK_EQUAL("ad-9", first.answers[0].identifier);
        CHECK(!first.answers[0].trackingEnabled);
        CHECK_EQUAL("no service", second.answers[0].error);
        CHECK(handler.IsCacheValid());
        FetchSucceeds("ad-10");
        CHECK_EQUAL(1u, first.answers.size()); // answered once only
    }

    TEST_FIXTURE(AdsIdFixture, CompletionWithoutAnIdentifier_LeavesEverythingPending)
    {
        handler.RequestAdsIdAsync(first);
        handler.CompleteFetch();
        CHECK(first.answers.empty());
        CHECK(!handler.IsCacheValid());
        CHECK_EQUAL(1u, handler.GetPendingListenerCount());
    }

    TEST_FIXTURE(AdsIdFixture, StartedFetch_CompletesOnABackgroundJob)
    {
        handler.RequestAdsIdAsync(first);
        handler.SetCachedAdsId("ad-bg", true);
        handler.HandleAdsIdAsyncStatus(true);
        WaitForTheFetch();
        CHECK(!handler.IsFetchScheduled());
        CHECK_EQUAL(static_cast<int>(AdsIdHandler::kRequestStateNeeded), handler.GetRequestState());
        CHECK_EQUAL(1u, first.answers.size());
        if (!first.answers.empty() && GetBackgroundJobQueue() != nullptr)
            CHECK(!first.answers[0].onMainThread);

        handler.HandleAdsIdAsyncStatus(false);
        CHECK_EQUAL(static_cast<int>(AdsIdHandler::kRequestStateNone), handler.GetRequestState());
    }

    TEST(TheProcessHandler_ExistsAfterRuntimeInitialisation)
    {
        CHECK(GetAdsIdHandler() != nullptr);
    }
}

INTEGRATION_TEST_SUITE(AdvertisingIdentifierScripting)
{
    TEST_FIXTURE(AdsIdFixture, ScriptCallbacks_PendOnThisPlatform_AndAreInvokedInOrderWhenFresh)
    {
        ScriptingObjectPtr recorder = scripting_object_new(TestScripts::GetClass("AdsIdRecorder"));
        ScriptingObjectPtr thrower = scripting_object_new(TestScripts::GetClass("AdsIdThrower"));
        CHECK(recorder != nullptr && thrower != nullptr);
        if (recorder == nullptr || thrower == nullptr)
            return;
        TestScripts::ClearCallLog();
        CHECK(!handler.RequestAdsIdAsync(thrower));
        CHECK_EQUAL(1u, handler.GetPendingCallbackCount());
        CHECK_EQUAL("", TestScripts::CallLogText());

        // A completion hands the callbacks to the main thread.
        handler.SetCachedAdsId("ad-7", true);
        handler.CompleteFetch();
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "ads id callback failed");
        ExecuteMainThreadJobs();
        CHECK_EQUAL("AdsIdThrower.Invoke", TestScripts::CallLogText());
        CHECK_EQUAL(0u, handler.GetPendingCallbackCount());

        // Fresh: answered at once; a throwing callback does not stop the next.
        TestScripts::ClearCallLog();
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "ads id callback failed");
        handler.AddAdsIdDelegate(thrower);
        handler.RequestAdsIdAsync(recorder);
        CHECK_EQUAL("AdsIdThrower.Invoke; AdsIdRecorder.Invoke ad-7|on|", TestScripts::CallLogText());
        CHECK_EQUAL(0u, handler.GetPendingCallbackCount());
        TestScripts::ClearCallLog();
    }
}
