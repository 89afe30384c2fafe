#include "Runtime/Export/BaseClassBindings.h"
#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoTestAssembly.h"
#include "Runtime/Testing/Testing.h"

UNIT_TEST_SUITE(MonoBehaviourCoroutineBindings)
{
    TEST(Calls_AreRegisteredUnderTheScriptClassesNames)
    {
        CHECK(FindScriptingInternalCallFunction("KavexEngine.MonoBehaviour::StartCoroutine") != nullptr);
        CHECK(FindScriptingInternalCallFunction("KavexEngine.MonoBehaviour::StartCoroutine_Auto_Internal") != nullptr);
        CHECK(FindScriptingInternalCallFunction("KavexEngine.MonoBehaviour::StopCoroutine") != nullptr);
        CHECK(FindScriptingInternalCallFunction("KavexEngine.MonoBehaviour::StopCoroutineViaEnumerator_Auto") !=
              nullptr);
        CHECK(FindScriptingInternalCallFunction("KavexEngine.MonoBehaviour::StopCoroutine_Auto") != nullptr);
        CHECK(FindScriptingInternalCallFunction("KavexEngine.MonoBehaviour::StopAllCoroutines") != nullptr);
        CHECK(FindScriptingInternalCallFunction("KavexEngine.Coroutine::ReleaseCoroutine") != nullptr);
    }

    // The managed Coroutine's finalizer runs on the runtime's finalizer
    // thread: the record it lets go of is freed on the main thread only.
    TEST(ReleaseCoroutine_FromAnotherThread_ClearsTheObjectAndFreesTheRecordOnTheMainThread)
    {
        TestScripts::GetImage();
        // Records that earlier finalizers handed back go first; from here on
        // records are freed only when this test runs the handed-back jobs.
        BackgroundJobQueue* queue = GetBackgroundJobQueue();
        CHECK(queue != nullptr);
        if (queue != nullptr)
            queue->ExecuteMainThreadJobs();
        const int liveBefore = Coroutine::GetLiveCount();
        // A finished record that only the managed object keeps.
        Coroutine* record = KAVEX_NEW(Coroutine, kMemMono)();
        ScriptingObjectPtr managed = Coroutine::CreateManagedCoroutine(record);
        CHECK_EQUAL(liveBefore + 1, Coroutine::GetLiveCount());

        TestScripts::RunOnAttachedThread(
            [](void* object) { Coroutine_CUSTOM_ReleaseCoroutine(static_cast<ScriptingObjectPtr>(object)); }, managed);
        CHECK(Coroutine::FromManaged(managed) == nullptr);
        CHECK_EQUAL(liveBefore + 1, Coroutine::GetLiveCount());
        CHECK(record->m_IsReferencedByScript);

        // Other records that finalizers handed back meanwhile may go too.
        if (queue != nullptr)
            queue->ExecuteMainThreadJobs();
        const int liveAfter = Coroutine::GetLiveCount();
        CHECK(liveAfter <= liveBefore);

        // A second release of the same object finds no record.
        Coroutine_CUSTOM_ReleaseCoroutine(managed);
        CHECK_EQUAL(liveAfter, Coroutine::GetLiveCount());
    }
}
