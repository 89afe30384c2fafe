#include "Runtime/Mono/Coroutine.h"

#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectTestClasses.h"
#include "Runtime/GameCode/AsyncOperation.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameCode/DelayedCallManagerTestScope.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoTestAssembly.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// A CoroutineRunner on a game object of its own, a delayed-call manager and
// a clock of the test's own, and the call log emptied.
struct CoroutineFixture : DelayedCallManagerTestScope, ManualDelayedCallClockScope, GameObjectFixture
{
    int liveBefore;
    MonoBehaviour* runner;

    CoroutineFixture() : liveBefore(Coroutine::GetLiveCount())
    {
        TestScripts::GetImage();
        TestScripts::ClearCallLog();
        runner = &Attach();
    }

    ~CoroutineFixture() { manager->ClearAll(); }

    MonoBehaviour& Attach()
    {
        GameObject& gameObject = NewGameObjectWithTransform("CoroutineRunner", false);
        MonoBehaviour& behaviour = NewComponent<MonoBehaviour>();
        gameObject.AddComponentInternal(&behaviour);
        behaviour.SetClass(TestScripts::GetClass("CoroutineRunner"));
        gameObject.Activate();
        return behaviour;
    }

    // One frame: the clock moves on by `seconds`, then the passes run in
    // the player loop's order (fixed step, the dynamic rate after Update,
    // again after LateUpdate, the end of the frame).
    void Frame(double seconds = 1.0 / 60.0)
    {
        ++clock.frameCount;
        clock.time += seconds;
        manager->Update(DelayedCallManager::kDelayedCallFixedStep);
        manager->Update(DelayedCallManager::kDelayedCallFrame);
        manager->Update(DelayedCallManager::kDelayedCallFrame);
        manager->Update(DelayedCallManager::kDelayedCallEndOfFrame);
    }

    void Call(const char* method)
    {
        ScriptingInvocation invocation(runner->GetInstance(), method);
        invocation.Invoke();
    }

    static std::string TakeLog()
    {
        const std::string text = TestScripts::CallLogText().c_str();
        TestScripts::ClearCallLog();
        return text;
    }
};

// An operation the test completes by hand.
class ManualAsyncOperation : public AsyncOperation
{
public:
    explicit ManualAsyncOperation(MemLabelId label) : AsyncOperation(label) {}
    bool IsDone() override { return done; }
    float GetProgress() override { return done ? 1.0f : 0.0f; }
    bool done = false;
};

// The script side of `operation`: a managed AsyncOperation whose first field
// points at it, as the engine hands operations to scripts. It holds no
// reference of its own here, so its finalizer (which releases one) is
// turned off.
ScriptingObjectPtr ManagedOperationFor(AsyncOperation* operation)
{
    ScriptingObjectPtr managed = scripting_object_new(GetCoreScriptingClasses().asyncOperation);
    *reinterpret_cast<AsyncOperation**>(reinterpret_cast<char*>(managed) + kScriptingObjectHeaderSize) = operation;
    void* arguments[] = {managed};
    TestScripts::CallStatic("AsyncOperationCases", "SuppressFinalize", arguments, 1);
    return managed;
}

// Stepping: what each frame of a coroutine logs, frame 0 being its start.
struct SteppingCase
{
    const char* method;
    double frameSeconds;
    const char* logByFrame[4];
    // A managed Coroutine keeps the record until it is finalized.
    bool scriptHoldsARecord = false;
};

const SteppingCase kSteppingCases[] = {
    {"YieldNull", 1.0 / 60.0, {"YieldNull 1", "YieldNull 2", "YieldNull 3", ""}},
    {"YieldBoxedInt", 1.0 / 60.0, {"", "YieldBoxedInt end", "", ""}},
    // A zero wait still waits for the next frame.
    {"WaitZeroSeconds", 1.0 / 60.0, {"WaitZeroSeconds begin", "WaitZeroSeconds end", "", ""}},
    // Half a second at a quarter second a frame: due in the second frame.
    {"WaitHalfASecond", 0.25, {"WaitHalfASecond begin", "", "WaitHalfASecond end", ""}},
    {"WaitFixedUpdate", 1.0 / 60.0, {"WaitFixedUpdate begin", "WaitFixedUpdate end", "", ""}},
    {"WaitEndOfFrame", 1.0 / 60.0, {"WaitEndOfFrame begin", "WaitEndOfFrame end", "", ""}},
    // The inner coroutine's end resumes the outer one within the same step.
    {"Outer", 1.0 / 60.0, {"Outer begin; Inner begin", "Inner end; Outer end", "", ""}},
    {"WaitForCoroutine", 1.0 / 60.0, {"Inner begin", "Inner end; WaitForCoroutine end", "", ""}, true},
    {"WaitForFinishedCoroutine",
     1.0 / 60.0,
     {"Inner begin", "Inner end", "WaitForFinishedCoroutine waits; WaitForFinishedCoroutine end", ""},
     true},
    {"WaitCustom", 1.0 / 60.0, {"", "", "WaitCustom end", ""}},
    {"FinishAtOnce", 1.0 / 60.0, {"FinishAtOnce", "", "", ""}},
};

std::string Prefixed(const char* log)
{
    // Every entry of the call log names the runner's class.
    std::string text;
    std::string rest = log;
    while (!rest.empty())
    {
        const size_t end = rest.find("; ");
        text += (text.empty() ? "" : "; ") + std::string("CoroutineRunner.") + rest.substr(0, end);
        rest = end == std::string::npos ? std::string() : rest.substr(end + 2);
    }
    return text;
}
} // namespace

UNIT_TEST_SUITE(Coroutine)
{
    TEST_FIXTURE(CoroutineFixture, StartByName_StepsAsEachYieldAsks_AndLeavesNoRecord)
    {
        for (const SteppingCase& test : kSteppingCases)
        {
            runner->StartCoroutine(test.method, nullptr);
            for (int frame = 0; frame < 4; ++frame)
            {
                if (frame > 0)
                    Frame(test.frameSeconds);
                CHECK_EQUAL(Prefixed(test.logByFrame[frame]), TakeLog());
            }
            CHECK_EQUAL(0u, runner->GetActiveCoroutineCount());
            if (!test.scriptHoldsARecord)
                CHECK_EQUAL(liveBefore, Coroutine::GetLiveCount());
            liveBefore = Coroutine::GetLiveCount();
            CHECK_EQUAL(0u, manager->GetCallCount());
        }
    }

    TEST_FIXTURE(CoroutineFixture, NextFrameWait_DoesNotRunInTheFrameThatScheduledIt)
    {
        runner->StartCoroutine("YieldNull", nullptr);
        manager->Update(DelayedCallManager::kDelayedCallFrame);
        CHECK_EQUAL("CoroutineRunner.YieldNull 1", TakeLog());
        Frame();
        CHECK_EQUAL("CoroutineRunner.YieldNull 2", TakeLog());
    }

    TEST_FIXTURE(CoroutineFixture, FinishedAtOnce_AnswersNoRecord_WaitingAnswersTheListedRecord)
    {
        CHECK(runner->StartCoroutine("FinishAtOnce", nullptr) == nullptr);
        Coroutine* waiting = runner->StartCoroutine("Endless", nullptr);
        CHECK(waiting != nullptr);
        CHECK(waiting->IsInList());
        CHECK_EQUAL(1u, runner->GetActiveCoroutineCount());
    }

    TEST_FIXTURE(CoroutineFixture, Stops_ByNameEnumeratorCoroutineAndAll_EndTheCoroutine)
    {
        const char* const kStops[][2] = {{"StartEndlessByName", "StopEndlessByName"},
                                         {"StartEndlessFromEnumerator", "StopEndlessByEnumerator"},
                                         {"StartEndlessFromEnumerator", "StopEndlessByCoroutine"},
                                         {"StartEndlessByName", "StopEndlessByCoroutine"},
                                         {"StartEndlessFromEnumerator", "StopEverything"}};
        for (const auto& stop : kStops)
        {
            Call(stop[0]);
            Frame();
            CHECK_EQUAL("CoroutineRunner.Endless 1; CoroutineRunner.Endless 2", TakeLog());
            Call(stop[1]);
            Frame();
            Frame();
            CHECK_EQUAL("", TakeLog());
            CHECK_EQUAL(0u, runner->GetActiveCoroutineCount());
            CHECK_EQUAL(0u, manager->GetCallCount());
        }
    }

    TEST_FIXTURE(CoroutineFixture, StoppingTheOuterCoroutine_CancelsTheNestedStepItWaitsFor)
    {
        Coroutine* outer = runner->StartCoroutine("Outer", nullptr);
        CHECK_EQUAL("CoroutineRunner.Outer begin; CoroutineRunner.Inner begin", TakeLog());
        runner->StopCoroutineManaged(outer);
        Frame();
        CHECK_EQUAL("", TakeLog());
        CHECK_EQUAL(0u, runner->GetActiveCoroutineCount());
        CHECK_EQUAL(liveBefore, Coroutine::GetLiveCount());
    }

    TEST_FIXTURE(CoroutineFixture, DeactivatingOrDestroying_StopsThem_DisablingDoesNot)
    {
        runner->StartCoroutine("Endless", nullptr);
        runner->SetEnabled(false);
        Frame();
        CHECK_EQUAL("CoroutineRunner.Endless 1; CoroutineRunner.Endless 2", TakeLog());

        runner->GetGameObject().Deactivate(kNormalDeactivate);
        Frame();
        CHECK_EQUAL("", TakeLog());
        CHECK_EQUAL(0u, runner->GetActiveCoroutineCount());

        MonoBehaviour& other = Attach();
        other.StartCoroutine("Endless", nullptr);
        TakeLog();
        DestroyObjectHighLevel(&other, true);
        Frame();
        CHECK_EQUAL("", TakeLog());
        CHECK_EQUAL(0u, manager->GetCallCount());
        CHECK_EQUAL(liveBefore, Coroutine::GetLiveCount());
    }

    TEST_FIXTURE(CoroutineFixture, ExceptionInAStep_IsLoggedOnce_AndEndsTheCoroutine)
    {
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "InvalidOperationException: ThrowAfterYield failed");
        runner->StartCoroutine("ThrowAfterYield", nullptr);
        Frame();
        Frame();
        CHECK_EQUAL("CoroutineRunner.ThrowAfterYield begin", TakeLog());
        CHECK_EQUAL(0u, runner->GetActiveCoroutineCount());
        CHECK_EQUAL(0u, manager->GetCallCount());
    }

    TEST_FIXTURE(CoroutineFixture, NestedCoroutineThrowingInItsFirstStep_NeverResumesTheOuterOne)
    {
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "InvalidOperationException: ThrowAtOnce failed");
        runner->StartCoroutine("OuterOfThrowingInner", nullptr);
        Frame();
        Frame();
        CHECK_EQUAL("CoroutineRunner.OuterOfThrowingInner begin", TakeLog());
        CHECK_EQUAL(0u, runner->GetActiveCoroutineCount());
        CHECK_EQUAL(liveBefore, Coroutine::GetLiveCount());
    }

    TEST_FIXTURE(CoroutineFixture, WaitForSecondsOfNaN_IsReported)
    {
        ExpectFailureTriggeredByTest(
            Testing::kExpectFailureError,
            "float.NaN has been passed into WaitForSeconds which will result in an infinite wait time.");
        runner->StartCoroutine("WaitNaNSeconds", nullptr);
    }

    TEST_FIXTURE(CoroutineFixture, StartByName_OfAMissingMethodOrOnAnInactiveObject_IsReported)
    {
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Coroutine 'NoSuchMethod' couldn't be started!");
        CHECK(runner->StartCoroutine("NoSuchMethod", nullptr) == nullptr);
        ExpectFailureTriggeredByTest(
            Testing::kExpectFailureError,
            "Coroutine 'Endless' couldn't be started because the the game object 'CoroutineRunner' is inactive!");
        runner->GetGameObject().Deactivate(kNormalDeactivate);
        CHECK(runner->StartCoroutineManaged("Endless", nullptr) == nullptr);
        CHECK_EQUAL("", TakeLog());
    }

    // A wrapper without its native behaviour is a destroyed self: the
    // empty NullReferenceException, after the argument was tested (a null
    // coroutine object names itself with "(null)").
    TEST_FIXTURE(CoroutineFixture, ScriptStartsAndStops_OnAWrapperWithoutItsBehaviour_RaiseNullReference)
    {
        MonoObject* text = TestScripts::CallStatic("CoroutineRunner", "RefusalsOnUnboundBehaviour", nullptr, 0);
        CHECK_EQUAL("NullReferenceException:  | "
                    "NullReferenceException:  | "
                    "NullReferenceException:  | "
                    "NullReferenceException: (null)",
                    MonoStringToCpp(reinterpret_cast<MonoString*>(text)));
    }

    TEST_FIXTURE(CoroutineFixture, ReleaseFromAnotherThread_IsDeferredToTheMainThread)
    {
        // Records that earlier finalizers handed back go first; from here on
        // records are freed only when this test runs the handed-back jobs.
        BackgroundJobQueue* queue = GetBackgroundJobQueue();
        CHECK(queue != nullptr);
        if (queue != nullptr)
            queue->ExecuteMainThreadJobs();
        liveBefore = Coroutine::GetLiveCount();
        ScriptingObjectPtr managed = runner->StartCoroutineManaged("Endless", nullptr);
        Coroutine* record = Coroutine::FromManaged(managed);
        CHECK(record != nullptr && record->m_IsReferencedByScript);
        // Stopped: its last reference is gone, the managed object keeps it.
        runner->StopCoroutineManaged(record);
        CHECK_EQUAL(0, record->m_RefCount);
        CHECK_EQUAL(liveBefore + 1, Coroutine::GetLiveCount());

        // As the managed object's release call does: it lets go first.
        Coroutine::ClearManaged(managed);
        TestScripts::RunOnAttachedThread(
            [](void* data) { Coroutine::ReleaseCoroutineFromScript(static_cast<Coroutine*>(data)); }, record);
        CHECK_EQUAL(liveBefore + 1, Coroutine::GetLiveCount());
        CHECK(record->m_IsReferencedByScript);
        if (queue != nullptr)
            queue->ExecuteMainThreadJobs();
        // Other records that finalizers handed back meanwhile may go too.
        CHECK(Coroutine::GetLiveCount() <= liveBefore);
        liveBefore = Coroutine::GetLiveCount();

        // On the main thread the release is immediate; a record still
        // running outlives the managed object and goes with its last
        // reference.
        managed = runner->StartCoroutineManaged("Endless", nullptr);
        record = Coroutine::FromManaged(managed);
        Coroutine::ClearManaged(managed);
        Coroutine::ReleaseCoroutineFromScript(record);
        CHECK_EQUAL(liveBefore + 1, Coroutine::GetLiveCount());
        runner->StopAllCoroutines();
        manager->ClearAll();
        CHECK_EQUAL(liveBefore, Coroutine::GetLiveCount());
    }

    // A coroutine waiting for an operation resumes when the operation
    // completes, not on the frames before; one already done resumes on the
    // next frame; a second waiter on one operation is refused and goes on
    // next frame; an operation dropped unfinished never resumes its waiter.
    TEST_FIXTURE(CoroutineFixture, WaitingForAnOperation_ResumesWhenItCompletes)
    {
        ManualAsyncOperation* pending = NewAsyncOperation<ManualAsyncOperation>(kMemTempAlloc);
        runner->StartCoroutine("WaitForOperation", ManagedOperationFor(pending));
        CHECK_EQUAL("CoroutineRunner.WaitForOperation begin", TakeLog());
        CHECK_EQUAL(2, pending->GetRefCount()); // the waiter's reference
        Frame();
        Frame();
        CHECK_EQUAL("", TakeLog());

        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "This asynchronous operation is already being yielded from another coroutine.");
        runner->StartCoroutine("WaitForOperation", ManagedOperationFor(pending));
        CHECK_EQUAL("CoroutineRunner.WaitForOperation begin", TakeLog());
        Frame();
        CHECK_EQUAL("CoroutineRunner.WaitForOperation end", TakeLog());

        pending->done = true;
        pending->InvokeCoroutine();
        CHECK_EQUAL("CoroutineRunner.WaitForOperation end", TakeLog());
        CHECK_EQUAL(1, pending->GetRefCount());
        CHECK_EQUAL(0u, runner->GetActiveCoroutineCount());

        // Already done: the next frame, not this one.
        runner->StartCoroutine("WaitForOperation", ManagedOperationFor(pending));
        CHECK_EQUAL("CoroutineRunner.WaitForOperation begin", TakeLog());
        manager->Update(DelayedCallManager::kDelayedCallFrame);
        CHECK_EQUAL("", TakeLog());
        Frame();
        CHECK_EQUAL("CoroutineRunner.WaitForOperation end", TakeLog());
        pending->Release();

        ManualAsyncOperation* dropped = NewAsyncOperation<ManualAsyncOperation>(kMemTempAlloc);
        runner->StartCoroutine("WaitForOperation", ManagedOperationFor(dropped));
        TakeLog();
        dropped->CleanupCoroutine();
        Frame();
        CHECK_EQUAL("", TakeLog());
        CHECK_EQUAL(1, dropped->GetRefCount());
        CHECK_EQUAL(0u, runner->GetActiveCoroutineCount());
        dropped->Release();
        CHECK_EQUAL(liveBefore, Coroutine::GetLiveCount());
    }

    TEST_FIXTURE(CoroutineFixture, TwoWaitersOnOneCoroutine_TheSecondIsRefusedAndNeverResumes)
    {
        ExpectFailureTriggeredByTest(Testing::kExpectFailureLog,
                                     "Another coroutine is already waiting for this coroutine!");
        Call("StartTwoWaitersOnOne");
        Frame();
        Frame();
        CHECK_EQUAL("CoroutineRunner.Inner begin; CoroutineRunner.Inner end; CoroutineRunner.WaitForShared first",
                    TakeLog());
    }
}
