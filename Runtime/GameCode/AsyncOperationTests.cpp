#include "Runtime/GameCode/AsyncOperation.h"

#include <string>
#include <thread>
#include <vector>

#include "Runtime/BaseClasses/GameObjectTestClasses.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// An operation that reports its own destruction.
class RecordingAsyncOperation : public AsyncOperation
{
public:
    RecordingAsyncOperation(MemLabelId label, bool* destroyed) : AsyncOperation(label), m_Destroyed(destroyed) {}
    ~RecordingAsyncOperation() override { *m_Destroyed = true; }
    bool IsDone() override { return false; }
    float GetProgress() override { return 0.5f; }

private:
    bool* m_Destroyed;
};

// What the hook and its clean-up were called with, in order.
struct HookLog
{
    std::vector<std::string> calls;
    AsyncOperation* operation = nullptr;
    // When set, the clean-up drops the reference it holds on the operation,
    // as a waiting coroutine does.
    bool releaseInCleanup = false;
};

CallObjectState RecordHook(Object* object, void* userData)
{
    static_cast<HookLog*>(userData)->calls.push_back(std::string("hook:") + object->GetName());
    return kCallObjectDone;
}

CallObjectState RecordCleanup(void* userData)
{
    HookLog* log = static_cast<HookLog*>(userData);
    log->calls.push_back("cleanup");
    if (log->releaseInCleanup)
        log->operation->Release();
    return kCallObjectDone;
}

struct AsyncOperationFixture : GameObjectFixture
{
    AsyncOperationFixture() : operation(NewAsyncOperation<RecordingAsyncOperation>(kMemFile, &destroyed))
    {
        log.operation = operation;
    }
    ~AsyncOperationFixture()
    {
        if (!destroyed)
            operation->Release();
    }

    bool destroyed = false;
    AsyncOperation* operation;
    HookLog log;
};
} // namespace

UNIT_TEST_SUITE(AsyncOperation)
{
    TEST_FIXTURE(AsyncOperationFixture, BaseSlots_AnswerTheirDefaults)
    {
        CHECK_EQUAL(0, operation->GetPriority());
        operation->SetPriority(5);
        CHECK_EQUAL(0, operation->GetPriority());
        operation->SetAllowSceneActivation(false);
        CHECK(operation->GetAllowSceneActivation());
        CHECK_EQUAL(1, operation->GetRefCount());
        CHECK(!operation->HasCoroutineCallback());
    }

    TEST_FIXTURE(AsyncOperationFixture, InvokeCoroutine_FiresTheHookOnceOnItsObject_ThenTheCleanup)
    {
        GameObject& owner = NewGameObject("owner");
        operation->InvokeCoroutine(); // no hook yet: nothing
        CHECK(log.calls.empty());

        operation->SetCoroutineCallback(RecordHook, &owner, &log, RecordCleanup);
        CHECK(operation->HasCoroutineCallback());
        operation->InvokeCoroutine();
        operation->InvokeCoroutine();
        operation->CleanupCoroutine();
        CHECK(log.calls == std::vector<std::string>({"hook:owner", "cleanup"}));
        CHECK(!operation->HasCoroutineCallback());
    }

    TEST_FIXTURE(AsyncOperationFixture, InvokeCoroutine_SkipsTheHookWithoutALiveObject_ButStillCleansUp)
    {
        // Table: the hook's object is destroyed before completion, or none
        // was given.
        for (int destroyOwner = 0; destroyOwner < 2; ++destroyOwner)
        {
            log.calls.clear();
            GameObject* owner = nullptr;
            if (destroyOwner)
                owner = &NewGameObject("gone");
            operation->SetCoroutineCallback(RecordHook, owner, &log, RecordCleanup);
            if (owner != nullptr)
                DestroySingleObject(owner);
            operation->InvokeCoroutine();
            CHECK(log.calls == std::vector<std::string>({"cleanup"}));
            CHECK(!operation->HasCoroutineCallback());
        }
    }

    TEST_FIXTURE(AsyncOperationFixture, CleanupCoroutine_DropsTheHookWithoutFiringIt)
    {
        GameObject& owner = NewGameObject("owner");
        operation->SetCoroutineCallback(RecordHook, &owner, &log, RecordCleanup);
        operation->CleanupCoroutine();
        operation->InvokeCoroutine();
        CHECK(log.calls == std::vector<std::string>({"cleanup"}));

        // Clearing with nulls calls nothing.
        log.calls.clear();
        operation->SetCoroutineCallback(RecordHook, &owner, &log, RecordCleanup);
        operation->SetCoroutineCallback(nullptr, nullptr, nullptr, nullptr);
        operation->InvokeCoroutine();
        operation->CleanupCoroutine();
        CHECK(log.calls.empty());
    }

    TEST_FIXTURE(AsyncOperationFixture, InvokeCoroutine_WhoseCleanupDropsTheLastReference_FreesTheOperationSafely)
    {
        GameObject& owner = NewGameObject("owner");
        operation->Retain(); // the waiting coroutine's reference
        operation->SetCoroutineCallback(RecordHook, &owner, &log, RecordCleanup);
        operation->Release(); // the creator lets go first
        CHECK(!destroyed);
        log.releaseInCleanup = true;
        operation->InvokeCoroutine(); // must not touch the operation after its clean-up
        CHECK(destroyed);
        CHECK(log.calls == std::vector<std::string>({"hook:owner", "cleanup"}));
    }

    TEST_FIXTURE(AsyncOperationFixture, Release_OfTheLastReferenceOnAnotherThread_FreesUnderTheCreationLabel)
    {
        const int countBefore = GetMemoryManager().GetAllocCount(kMemFile);
        bool otherDestroyed = false;
        AsyncOperation* other = NewAsyncOperation<RecordingAsyncOperation>(kMemFile, &otherDestroyed);
        CHECK_EQUAL(countBefore + 1, GetMemoryManager().GetAllocCount(kMemFile));

        const int kThreads = 4;
        const int kRounds = 1000;
        for (int i = 0; i < kThreads * kRounds; ++i)
            other->Retain();
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back(
                [other]
                {
                    for (int i = 0; i < kRounds; ++i)
                        other->Release();
                });
        other->Release(); // the creator's own reference, raced against the threads
        for (std::thread& thread : threads)
            thread.join();
        CHECK(otherDestroyed);
        CHECK_EQUAL(countBefore, GetMemoryManager().GetAllocCount(kMemFile));
    }
}
