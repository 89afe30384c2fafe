#include <string>
#include <vector>

#include "Runtime/BaseClasses/ObjectTestClasses.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadNameTestHelper.h"
#include "Runtime/Threads/ThreadTestUtility.h"

namespace
{
// What the test operations did, in order, from both threads.
class PreloadTestLog
{
public:
    void Add(const std::string& entry)
    {
        Mutex::AutoLock lock(m_Mutex);
        m_Entries.push_back(entry);
    }
    std::string Joined()
    {
        Mutex::AutoLock lock(m_Mutex);
        std::string joined;
        for (const std::string& entry : m_Entries)
            joined += (joined.empty() ? "" : " ") + entry;
        return joined;
    }

private:
    Mutex m_Mutex;
    std::vector<std::string> m_Entries;
};

// An operation that logs its halves; its Perform can be held at a gate, its
// activation withheld, its parallel execution disallowed.
class PreloadTestOperation : public PreloadManagerOperation
{
public:
    PreloadTestOperation(MemLabelId label, PreloadTestLog& log, const char* name)
        : PreloadManagerOperation(label), m_Log(log), m_Name(name)
    {
    }

    void Perform() override
    {
        m_Log.Add(std::string("perform:") + m_Name);
        if (gate != nullptr)
            gate->WaitForSignal();
    }
    bool IntegrateTimeSliced(int) override
    {
        // Signalled from the main thread's next step, so that the gate opens
        // while that thread is inside the call that steps.
        if (openGateOnNextSlice && gate != nullptr)
        {
            openGateOnNextSlice = false;
            gate->Signal();
        }
        if (slicesToDefer > 0)
        {
            --slicesToDefer;
            return false;
        }
        return true;
    }
    void IntegrateMainThread() override { m_Log.Add(std::string("integrate:") + m_Name); }
    bool GetAllowSceneActivation() override { return allowActivation; }
    bool GetAllowParallelExecution() override { return allowParallel; }
    bool MustCompleteNextFrame() override { return mustCompleteNextFrame; }

    Semaphore* gate = nullptr;
    bool openGateOnNextSlice = false;
    bool allowActivation = true;
    bool allowParallel = true;
    bool mustCompleteNextFrame = false;
    // Slices that report the integration unfinished, as a scene's last
    // slice before its activation step does.
    int slicesToDefer = 0;

private:
    PreloadTestLog& m_Log;
    const char* m_Name;
};

// Counts how the completion hook ended: fired on its object or dropped.
struct HookRecord
{
    int fired = 0;
    int cleanedUp = 0;
};
CallObjectState PreloadTestHookFired(Object*, void* record)
{
    ++static_cast<HookRecord*>(record)->fired;
    return CallObjectState();
}
CallObjectState PreloadTestHookCleanup(void* record)
{
    ++static_cast<HookRecord*>(record)->cleanedUp;
    return CallObjectState();
}

// A manager of the test's own (never the player's) and the operations it
// made, released at the end.
struct PreloadManagerFixture
{
    ~PreloadManagerFixture()
    {
        manager.Stop();
        for (PreloadTestOperation* operation : made)
            operation->Release();
    }

    PreloadTestOperation* Make(const char* name, int priority = 0)
    {
        PreloadTestOperation* operation = NewAsyncOperation<PreloadTestOperation>(kMemTest, log, name);
        operation->SetPriority(priority);
        made.push_back(operation);
        return operation;
    }

    // Steps frames until the operation's Perform has returned.
    void StepUntilPerformed(PreloadTestOperation* operation)
    {
        while (operation->GetStatus() == PreloadManagerOperation::kQueued)
        {
            manager.UpdatePreloading();
            Thread::Sleep(0.001);
        }
    }

    PreloadTestLog log;
    PreloadManager manager;
    std::vector<PreloadTestOperation*> made;
};

} // namespace

UNIT_TEST_SUITE(PreloadManager)
{
    TEST_FIXTURE(PreloadManagerFixture, LoadingThread_StartsOnTheFirstStepThatFindsWork)
    {
        manager.UpdatePreloading();
        CHECK(!manager.IsThreadRunning());
        CHECK(!manager.IsLoadingOrQueued());

        PreloadTestOperation* operation = Make("a");
        manager.AddToQueue(operation);
        CHECK(!manager.IsThreadRunning());
        CHECK(manager.IsLoadingOrQueued());
        manager.UpdatePreloading();
        CHECK(manager.IsThreadRunning());
        // The new thread names itself when it starts.
        CHECK(WaitUntil([] { return CountThreadsOfThisProcessNamed("KavexPreload") > 0; }));
        manager.WaitForAllAsyncOperationsToComplete();
        CHECK(operation->IsDone());
        CHECK(!manager.IsLoadingOrQueued());
    }

    TEST_FIXTURE(PreloadManagerFixture, Operations_ArePerformedByPriorityThenInQueueOrderAndCompleteInThatOrder)
    {
        manager.AddToQueue(Make("first0"));
        manager.AddToQueue(Make("second0"));
        manager.AddToQueue(Make("later5", 5));
        manager.AddToQueue(Make("last0"));
        manager.AddToQueue(Make("later5too", 5));

        manager.WaitForAllAsyncOperationsToComplete();

        // Each operation is integrated before the next is performed or after:
        // only the per-thread orders are fixed, so they are checked apart.
        const std::string joined = log.Joined();
        std::string performs, integrates;
        size_t at = 0;
        while (at < joined.size())
        {
            size_t end = joined.find(' ', at);
            if (end == std::string::npos)
                end = joined.size();
            const std::string entry = joined.substr(at, end - at);
            (entry.compare(0, 8, "perform:") == 0 ? performs : integrates) += entry.substr(entry.find(':') + 1) + " ";
            at = end + 1;
        }
        CHECK_EQUAL("later5 later5too first0 second0 last0 ", performs);
        CHECK_EQUAL(performs, integrates);
    }

    TEST_FIXTURE(PreloadManagerFixture, WithheldActivation_HoldsBackEveryLaterOperationUntilAWaitForcesIt)
    {
        PreloadTestOperation* withheld = Make("withheld");
        withheld->allowActivation = false;
        PreloadTestOperation* behind = Make("behind");
        manager.AddToQueue(withheld);
        manager.AddToQueue(behind);

        StepUntilPerformed(behind);
        for (int frame = 0; frame < 3; ++frame)
            manager.UpdatePreloading();
        CHECK(!withheld->IsDone());
        CHECK(!behind->IsDone());
        CHECK(manager.IsLoadingOrQueued());
        CHECK_EQUAL("perform:withheld perform:behind", log.Joined());

        manager.WaitForAllAsyncOperationsToComplete();
        CHECK(withheld->IsDone());
        CHECK(behind->IsDone());
        CHECK_EQUAL(kThreadPriorityBelowNormal, manager.GetThreadPriority());
    }

    TEST_FIXTURE(PreloadManagerFixture, MustCompleteNextFrame_TurnsTheNextUpdateIntoAFullWait)
    {
        PreloadTestOperation* plain = Make("plain");
        PreloadTestOperation* urgent = Make("urgent");
        urgent->mustCompleteNextFrame = true;
        plain->allowActivation = false; // a wait ignores it
        manager.AddToQueue(plain);
        manager.AddToQueue(urgent);

        manager.UpdatePreloading();
        CHECK(plain->IsDone());
        CHECK(urgent->IsDone());
    }

    PARAMETRIC_TEST_SOURCE(TimeSliceTimeout_FollowsTheLoadingThreadPriority, (int, int))
    {
        testCase.WithValues(0, 2);
        testCase.WithValues(1, 4);
        testCase.WithValues(2, 10);
        testCase.WithValues(3, 4);
        testCase.WithValues(4, 50);
        testCase.WithValues(7, 4);
    }
    PARAMETRIC_TEST(TimeSliceTimeout_FollowsTheLoadingThreadPriority, (int priority, int milliseconds))
    {
        PreloadManager manager;
        manager.SetThreadPriority(static_cast<ThreadPriority>(priority));
        CHECK_EQUAL(milliseconds, manager.GetTimeSliceTimeout());
    }

    TEST_FIXTURE(PreloadManagerFixture, Stop_DropsUnpickedOperationsWithoutFiringTheirHooks)
    {
        HookRecord record;
        PreloadTestOperation* dropped = Make("dropped");
        dropped->SetCoroutineCallback(PreloadTestHookFired, nullptr, &record, PreloadTestHookCleanup);
        manager.AddToQueue(dropped);
        CHECK_EQUAL(2, dropped->GetRefCount());

        manager.Stop();
        CHECK_EQUAL(0, record.fired);
        CHECK_EQUAL(1, record.cleanedUp);
        CHECK_EQUAL(1, dropped->GetRefCount());
        CHECK(!dropped->IsDone());
        CHECK(!manager.IsLoadingOrQueued());
        CHECK_EQUAL("", log.Joined());

        manager.Stop();
        CHECK_EQUAL(1, record.cleanedUp);
    }

    TEST_FIXTURE(PreloadManagerFixture, Stop_DuringALongPerform_CompletesItIgnoringActivationAndDropsTheRest)
    {
        Semaphore gate;
        PreloadTestOperation* running = Make("running");
        running->gate = &gate;
        running->allowActivation = false;
        PreloadTestOperation* waiting = Make("waiting");
        manager.AddToQueue(running);
        manager.AddToQueue(waiting);
        while (log.Joined().empty())
        {
            manager.UpdatePreloading();
            Thread::Sleep(0.001);
        }

        // The stop's first step opens the gate: by then the stop has told the
        // loading thread to quit, so the queued operation is never taken.
        running->openGateOnNextSlice = true;
        manager.Stop();
        CHECK(running->IsDone());
        CHECK(!waiting->IsDone());
        CHECK_EQUAL("perform:running integrate:running", log.Joined());
        CHECK(!manager.IsThreadRunning());
    }

    TEST_FIXTURE(PreloadManagerFixture, StoppedManager_StartsItsThreadAgainForNewWork)
    {
        manager.AddToQueue(Make("before"));
        manager.WaitForAllAsyncOperationsToComplete();
        manager.Stop();
        CHECK(!manager.IsThreadRunning());

        PreloadTestOperation* after = Make("after");
        manager.AddToQueue(after);
        manager.WaitForAllAsyncOperationsToComplete();
        CHECK(after->IsDone());
        CHECK(manager.IsThreadRunning());
        CHECK_EQUAL("perform:before integrate:before perform:after integrate:after", log.Joined());
    }

    TEST_FIXTURE(PreloadManagerFixture, SerialOperation_KeepsTheLoadingThreadWaitingUntilItIsIntegrated)
    {
        PreloadTestOperation* serial = Make("serial");
        serial->allowParallel = false;
        serial->allowActivation = false;
        PreloadTestOperation* next = Make("next");
        manager.AddToQueue(serial);
        manager.AddToQueue(next);

        StepUntilPerformed(serial);
        Thread::Sleep(0.02);
        CHECK_EQUAL(PreloadManagerOperation::kQueued, next->GetStatus());

        serial->allowActivation = true;
        manager.WaitForAllAsyncOperationsToComplete();
        CHECK_EQUAL("perform:serial integrate:serial perform:next integrate:next", log.Joined());
    }

    // The loading thread is done with a performed operation: an idle wait
    // for its progress would only run out. One deferred slice is stepped
    // again at once; a second one (an upload in flight) waits once.
    PARAMETRIC_TEST_SOURCE(PerformedOperation_IsSteppedAgainWithoutWaitingForTheLoadingThread, (bool, int, unsigned))
    {
        testCase.WithName("full wait, one deferred slice").WithValues(false, 1, 0u);
        testCase.WithName("full wait, two deferred slices").WithValues(false, 2, 1u);
        testCase.WithName("stop, one deferred slice").WithValues(true, 1, 0u);
        testCase.WithName("stop, two deferred slices").WithValues(true, 2, 1u);
    }
    PARAMETRIC_TEST(PerformedOperation_IsSteppedAgainWithoutWaitingForTheLoadingThread,
                    (bool byStop, int deferredSlices, unsigned expectedIdleWaits))
    {
        PreloadManagerFixture fixture;
        PreloadTestOperation* operation = fixture.Make("deferring");
        operation->allowActivation = false;
        fixture.manager.AddToQueue(operation);
        fixture.StepUntilPerformed(operation);

        operation->slicesToDefer = deferredSlices;
        const unsigned waitsBefore = fixture.manager.GetIdleWaitCount();
        if (byStop)
            fixture.manager.Stop();
        else
            fixture.manager.WaitForAllAsyncOperationsToComplete();
        CHECK(operation->IsDone());
        CHECK_EQUAL(0, operation->slicesToDefer);
        CHECK_EQUAL(expectedIdleWaits, fixture.manager.GetIdleWaitCount() - waitsBefore);
        CHECK_EQUAL("perform:deferring integrate:deferring", fixture.log.Joined());
    }

    TEST_FIXTURE(PreloadManagerFixture, CancelledStop_ReleasesAThreadWaitingForIntegrationAndTheManagerRestarts)
    {
        PreloadTestOperation* serial = Make("serial");
        serial->allowParallel = false;
        serial->allowActivation = false;
        manager.AddToQueue(serial);
        StepUntilPerformed(serial);

        // The loading thread now waits for the serial operation's
        // integration, which a cancelled stop never runs.
        manager.SetCancelled(true);
        manager.Stop();
        CHECK(!manager.IsThreadRunning());
        CHECK(!serial->IsDone());
        CHECK(manager.PeekIntegrateQueue() == serial);

        // Restarted, the manager first completes what the cancel left, and
        // that completion must not release the new thread's next wait.
        serial->allowActivation = true;
        PreloadTestOperation* serialAgain = Make("serialAgain");
        serialAgain->allowParallel = false;
        PreloadTestOperation* last = Make("last");
        manager.AddToQueue(serialAgain);
        manager.AddToQueue(last);
        manager.WaitForAllAsyncOperationsToComplete();
        CHECK(serial->IsDone());
        CHECK(last->IsDone());
        // The leftover may be integrated while the new thread performs, but
        // the new serial operation keeps the thread waiting until its own
        // integration.
        const std::string joined = log.Joined();
        CHECK(joined.find("integrate:serialAgain") < joined.find("perform:last"));
        CHECK(joined.find("integrate:serial ") < joined.find("integrate:serialAgain"));
    }

    TEST_FIXTURE(PreloadManagerFixture, Completion_FiresTheHookOnceAndDropsTheManagersReference)
    {
        ObjectTestFixture objects;
        HookRecord record;
        PreloadTestOperation* operation = Make("hooked");
        operation->SetCoroutineCallback(PreloadTestHookFired, objects.Make<ObjectTestBase>(), &record,
                                        PreloadTestHookCleanup);
        manager.AddToQueue(operation);
        manager.WaitForAllAsyncOperationsToComplete();
        CHECK_EQUAL(1, record.fired);
        CHECK_EQUAL(1, record.cleanedUp);
        CHECK_EQUAL(1, operation->GetRefCount());
        CHECK_EQUAL(PreloadManagerOperation::kDone, operation->GetStatus());
    }
}
