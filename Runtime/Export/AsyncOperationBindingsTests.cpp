#include "Runtime/Export/AsyncOperationBindings.h"

#include "Runtime/GameCode/AsyncOperation.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Mono/MonoTestAssembly.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/Thread.h"

namespace
{
// An operation whose answers the test sets, and which records where its
// destructor ran.
class ScriptedAsyncOperation : public AsyncOperation
{
public:
    explicit ScriptedAsyncOperation(MemLabelId label) : AsyncOperation(label) {}
    ~ScriptedAsyncOperation() override
    {
        Kavex::atomic_store_explicit(&s_DestroyedOnMainThread, Thread::CurrentThreadIsMainThread() ? 1 : 0,
                                     Kavex::memory_order_relaxed);
        Kavex::atomic_fetch_add_explicit(&s_Destroyed, 1, Kavex::memory_order_release);
    }
    bool IsDone() override { return true; }
    float GetProgress() override { return 0.5f; }
    int GetPriority() override { return m_Priority; }
    void SetPriority(int priority) override { m_Priority = priority; }
    bool GetAllowSceneActivation() override { return m_AllowSceneActivation; }
    void SetAllowSceneActivation(bool allow) override { m_AllowSceneActivation = allow; }

    static volatile int32_t s_Destroyed;
    static volatile int32_t s_DestroyedOnMainThread;

private:
    int m_Priority = 0;
    bool m_AllowSceneActivation = true;
};

volatile int32_t ScriptedAsyncOperation::s_Destroyed = 0;
volatile int32_t ScriptedAsyncOperation::s_DestroyedOnMainThread = 0;

int DestroyedOperations()
{
    return Kavex::atomic_load_explicit(&ScriptedAsyncOperation::s_Destroyed, Kavex::memory_order_acquire);
}

core::string AsyncOperationCase(const char* method, ScriptingObjectPtr managed)
{
    void* arguments[] = {managed};
    MonoObject* answer = TestScripts::CallStatic("AsyncOperationCases", method, arguments, 1);
    return answer != nullptr ? MonoStringToCpp(reinterpret_cast<MonoString*>(answer)) : core::string("(null)");
}

const char kMainThreadOnlyTail[] =
    " can only be called from the main thread.\nConstructors and field initializers will be executed from the "
    "loading thread when loading a scene.\nDon't use this function in the constructor or field initializers, instead "
    "move initialization code to the Awake or Start function.";
} // namespace

INTEGRATION_TEST_SUITE(AsyncOperationBindings)
{
    // Every call over a live operation and over a managed operation
    // without one; the negative priority is logged and stored as 0.
    TEST(ScriptTable_EveryCaseAgrees)
    {
        ScriptedAsyncOperation* operation = NewAsyncOperation<ScriptedAsyncOperation>(kMemDefault);
        operation->Retain(); // the test's own, beside the script's
        ScriptingObjectPtr managed = CreateScriptingAsyncOperation(GetCoreScriptingClasses().asyncOperation, operation);
        CHECK(GetNativeAsyncOperation(managed) == operation);
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Priority can't be set to negative value");
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     (core::string("get_isDone") + kMainThreadOnlyTail).c_str());
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Priority can't be set to negative value");
        CHECK_EQUAL("", AsyncOperationCase("Run", managed));

        CHECK_EQUAL(0, operation->GetPriority());
        CHECK_EQUAL(2, operation->GetRefCount());
        void* arguments[] = {managed};
        TestScripts::CallStatic("AsyncOperationCases", "SuppressFinalize", arguments, 1);
        operation->Release();
        operation->Release();
    }

    // A second release finds the field cleared by the first and drops
    // nothing: the test's own reference is still there afterwards.
    TEST(InternalDestroy_Twice_DropsOneReference)
    {
        ScriptedAsyncOperation* operation = NewAsyncOperation<ScriptedAsyncOperation>(kMemDefault);
        operation->Retain();
        ScriptingObjectPtr managed = CreateScriptingAsyncOperation(GetCoreScriptingClasses().asyncOperation, operation);
        const int destroyedBefore = DestroyedOperations();
        CHECK_EQUAL("", AsyncOperationCase("ReleaseTwice", managed));
        CHECK(GetNativeAsyncOperation(managed) == nullptr);
        CHECK_EQUAL(1, operation->GetRefCount());
        CHECK_EQUAL(destroyedBefore, DestroyedOperations());
        operation->Release();
        CHECK_EQUAL(destroyedBefore + 1, DestroyedOperations());
    }

    // The finalizer thread's release is carried to the main thread: the
    // operation is destroyed there, when the main thread runs the jobs
    // handed back to it. The test waits for the finalizers to have run
    // (a handshake with the collector), never for time to pass.
    TEST(Finalizer_ReleasesOnTheMainThread)
    {
        const int destroyedBefore = DestroyedOperations();
        // Made on a script thread that ends, so no stack refers to the
        // managed object when the collector runs.
        ScriptedAsyncOperation* operation = NewAsyncOperation<ScriptedAsyncOperation>(kMemDefault);
        void* arguments[] = {&operation};
        TestScripts::CallStatic("AsyncOperationCases", "OwnOnAWorker", arguments, 1);
        operation = nullptr;
        for (int pass = 0; pass < 20 && DestroyedOperations() == destroyedBefore; ++pass)
        {
            TestScripts::CollectGarbage();
            TestScripts::CallStatic("AsyncOperationCases", "WaitForPendingFinalizers", nullptr, 0);
            // Only the main thread may destroy it, so nothing happened yet
            // unless this pass ran the handed-back release.
            CHECK_EQUAL(destroyedBefore, DestroyedOperations());
            ExecuteMainThreadJobs();
        }
        CHECK_EQUAL(destroyedBefore + 1, DestroyedOperations());
        CHECK_EQUAL(1, Kavex::atomic_load_explicit(&ScriptedAsyncOperation::s_DestroyedOnMainThread,
                                                   Kavex::memory_order_relaxed));
    }
}
