#include "Runtime/BaseClasses/ObjectTestClasses.h"
#include "Runtime/PreloadManager/AsyncUploadManager.h"
#include "Runtime/PreloadManager/TimeSliceAwakeFromLoadQueue.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/PersistentManagerTestWriter.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"

namespace
{
// The budget's clock in the budget tests: it moves only when a slow object
// wakes, so a loaded machine spends no budget of its own.
uint64_t g_TimeSliceTestNanoseconds = 0;
uint64_t TimeSliceTestClock()
{
    return g_TimeSliceTestNanoseconds;
}

struct TimeSliceTestClockScope
{
    TimeSliceTestClockScope()
    {
        g_TimeSliceTestNanoseconds = 0;
        TimeSliceAwakeFromLoadQueue::SetClockForTesting(TimeSliceTestClock);
    }
    ~TimeSliceTestClockScope() { TimeSliceAwakeFromLoadQueue::SetClockForTesting(nullptr); }
};
} // namespace

// A stored object whose wake-up takes a known while, to spend a budget.
class TimeSliceTestSlowObject : public ObjectTestBase
{
    KAVEX_DECLARE_OBJECT(TimeSliceTestSlowObject, ObjectTestBase);

public:
    TimeSliceTestSlowObject(MemLabelId label, ObjectCreationMode mode) : ObjectTestBase(label, mode) {}

    static const int kAwakeMilliseconds = 3;
    void AwakeFromLoad(AwakeFromLoadMode mode) override
    {
        g_TimeSliceTestNanoseconds += kAwakeMilliseconds * 1000000ull;
        ObjectTestBase::AwakeFromLoad(mode);
    }

protected:
    ~TimeSliceTestSlowObject() override {}
};
KAVEX_IMPLEMENT_REGISTER_CLASS(TimeSliceTestSlowObject, 992201, kTypeNoFlags);

namespace
{
// Objects stored in a file of the persistent manager's test double, read as
// the loading thread reads them (unregistered, waiting in the activation
// queue) with the time-slice callback; the test classes stand in for the
// time-sliceable kinds: ObjectTestBase (and its subclasses) as meshes,
// ObjectTestSibling as materials.
struct TimeSliceFixture : ObjectTestFixture
{
    TimeSliceFixture()
    {
        kinds = TimeSliceAwakeFromLoadQueue::Kinds{};
        kinds.mesh = TypeOf<ObjectTestBase>();
        kinds.material = TypeOf<ObjectTestSibling>();
        TimeSliceAwakeFromLoadQueue::SetKindsForTesting(&kinds);
    }
    ~TimeSliceFixture()
    {
        GetPersistentManager().IntegrateAllThreadedObjects();
        for (int id : stored)
            if (Object* object = Object::IDToPointer(id))
                DestroySingleObject(object);
        StoredTestFiles::Forget(path);
        TimeSliceAwakeFromLoadQueue::SetKindsForTesting(nullptr);
    }

    template<class T>
    int Store(int64_t fileID)
    {
        const int id = GetPersistentManager().GetInstanceIDFromPathAndFileID(path, fileID);
        T* object = Object::Produce<T>(id, kMemBaseObject, kObjectCreationDefault);
        object->Reset();
        StoredTestFiles::WriteObject(*object);
        UnloadObject(object);
        stored.push_back(id);
        return id;
    }

    // Reads the IDs as a load operation does, the callback filling `queue`.
    void ReadThreaded(std::vector<int> ids)
    {
        LoadProgress progress;
        progress.totalItems = static_cast<float>(ids.size());
        progress.callbacks.push_back(
            LoadProgress::CallbackEntry{AddToTimeSliceAwakeFromLoadQueueProgressCallback, &queue});
        GetPersistentManager().LoadObjectsThreaded(ids.data(), static_cast<int>(ids.size()), progress);
    }

    static bool IsAwake(int id)
    {
        ObjectTestBase* object = Object::IDToPointer<ObjectTestBase>(id);
        return object != nullptr && object->lastAwakeMode == kDidLoadFromDisk;
    }

    core::string path = "time-slice-queue-test-file";
    std::vector<int> stored;
    TimeSliceAwakeFromLoadQueue::Kinds kinds;
    TimeSliceAwakeFromLoadQueue queue;
};

// Holds the persistent manager's integration lock on another thread.
class IntegrationLockHolder
{
public:
    IntegrationLockHolder()
    {
        m_Thread.Run(Entry, this);
        m_Taken.WaitForSignal();
    }
    ~IntegrationLockHolder()
    {
        m_Release.Signal();
        m_Thread.WaitForExit(false);
    }

private:
    static void* Entry(void* self)
    {
        IntegrationLockHolder& holder = *static_cast<IntegrationLockHolder*>(self);
        Mutex& lock = GetPersistentManager().GetIntegrationMutex();
        lock.Lock();
        holder.m_Taken.Signal();
        holder.m_Release.WaitForSignal();
        lock.Unlock();
        return nullptr;
    }
    Semaphore m_Taken;
    Semaphore m_Release;
    Thread m_Thread;
};
} // namespace

UNIT_TEST_SUITE(TimeSliceAwakeFromLoadQueue)
{
    TEST_FIXTURE(TimeSliceFixture, ProgressCallback_QueuesTheTimeSlicedKindsAndLeavesTheRestWaiting)
    {
        const int mesh = Store<ObjectTestBase>(1);
        const int meshSubclass = Store<ObjectTestDerived>(2);
        const int material = Store<ObjectTestSibling>(3);
        ReadThreaded({mesh, meshSubclass, material});
        CHECK(!queue.IsEmpty());

        CHECK(queue.IntegrateTimeSliced(1000));
        CHECK(IsAwake(mesh));
        CHECK(IsAwake(meshSubclass));
        // The material was not queued: it still waits, unregistered.
        CHECK(Object::IDToPointer(material) == nullptr);
        CHECK(GetPersistentManager().GetFromActivationQueue(material) != nullptr);
        CHECK(queue.IsEmpty());
    }

    TEST_FIXTURE(TimeSliceFixture, EmptyQueues_AreDoneAtOnceAndAStaleRecordIsConsumedWithoutEffect)
    {
        CHECK(queue.IsEmpty());
        CHECK(queue.IntegrateTimeSliced(0));

        const int mesh = Store<ObjectTestBase>(1);
        ReadThreaded({mesh});
        // Queued a second time, as the extraction after a read does.
        queue.AddInstanceID(mesh);
        queue.AddInstanceID(123456);
        CHECK(queue.IntegrateTimeSliced(1000));
        CHECK(IsAwake(mesh));
        CHECK(queue.IsEmpty());
    }

    TEST_FIXTURE(TimeSliceFixture, PendingUpload_HoldsBackEveryLaterRecordOfBothQueues)
    {
        const int texture = Store<ObjectTestBase>(1);
        const int uploaded = Store<ObjectTestBase>(2);
        const int mesh = Store<ObjectTestBase>(3);
        const AsyncFence fence = GetAsyncUploadManager().QueueUpload(texture);
        ReadThreaded({texture, uploaded, mesh});

        CHECK(!queue.IntegrateTimeSliced(1000));
        CHECK(!IsAwake(texture));
        CHECK(!IsAwake(uploaded));
        CHECK(!IsAwake(mesh));

        GetAsyncUploadManager().CompleteUpload(fence);
        CHECK(queue.IntegrateTimeSliced(1000));
        CHECK(IsAwake(texture));
        CHECK(IsAwake(uploaded));
        CHECK(IsAwake(mesh));
    }

    TEST_FIXTURE(TimeSliceFixture, HeldIntegrationLock_EndsTheCallWithoutConsumingAnything)
    {
        const int mesh = Store<ObjectTestBase>(1);
        ReadThreaded({mesh});
        {
            IntegrationLockHolder holder;
            CHECK(!queue.IntegrateTimeSliced(1000));
            CHECK(!IsAwake(mesh));
        }
        CHECK(queue.IntegrateTimeSliced(1000));
        CHECK(IsAwake(mesh));
    }

    // Budget checks come before every record: a spent budget stops the call
    // between two wake-ups, also when it is spent to the millisecond; no
    // budget at all integrates nothing; a negative one, taken unsigned, never
    // runs out.
    PARAMETRIC_TEST_SOURCE(Budget_IsCheckedBeforeEachRecord, (int, int, bool))
    {
        testCase.WithValues(0, 0, false);
        testCase.WithValues(1, 1, false);
        testCase.WithValues(6, 2, false);
        testCase.WithValues(-1, 3, true);
        testCase.WithValues(1000, 3, true);
    }
    PARAMETRIC_TEST(Budget_IsCheckedBeforeEachRecord, (int milliseconds, int expectedAwake, bool expectedDone))
    {
        TimeSliceTestClockScope clock;
        TimeSliceFixture fixture;
        const int ids[] = {fixture.Store<TimeSliceTestSlowObject>(1), fixture.Store<TimeSliceTestSlowObject>(2),
                           fixture.Store<TimeSliceTestSlowObject>(3)};
        fixture.ReadThreaded({ids[0], ids[1], ids[2]});

        CHECK_EQUAL(expectedDone, fixture.queue.IntegrateTimeSliced(milliseconds));
        int awake = 0;
        for (int id : ids)
            awake += TimeSliceFixture::IsAwake(id) ? 1 : 0;
        CHECK_EQUAL(expectedAwake, awake);
        // Records are taken in order.
        if (expectedAwake == 1)
            CHECK(TimeSliceFixture::IsAwake(ids[0]));
    }

    TEST(IsTimeslicableSceneAsset_TakesDerivedTypesOfEveryKind)
    {
        TimeSliceAwakeFromLoadQueue::Kinds kinds = {};
        kinds.sprite = TypeOf<ObjectTestBase>();
        TimeSliceAwakeFromLoadQueue::SetKindsForTesting(&kinds);
        CHECK(TimeSliceAwakeFromLoadQueue::IsTimeslicableSceneAsset(TypeOf<ObjectTestDerived>()));
        CHECK(!TimeSliceAwakeFromLoadQueue::IsTimeslicableSceneAsset(TypeOf<ObjectTestSibling>()));
        TimeSliceAwakeFromLoadQueue::SetKindsForTesting(nullptr);
        // In this build none of the kinds exists.
        CHECK(!TimeSliceAwakeFromLoadQueue::IsTimeslicableSceneAsset(TypeOf<ObjectTestBase>()));
    }

    TEST(Queues_CrossBlockEndsAndGrowWithoutLosingRecords)
    {
        TimeSliceAwakeFromLoadQueue queue;
        // Enough upload records (12 bytes into 16 KiB blocks) to pad and chain.
        const int kCount = 5000;
        for (int i = 0; i < kCount; ++i)
        {
            queue.AddAsyncInstance(AsyncFence{0xffffffffu, 1}, 0);
            queue.AddInstanceID(0);
        }
        CHECK(!queue.IsEmpty());
        CHECK(queue.IntegrateTimeSliced(-1));
        CHECK(queue.IsEmpty());
        queue.ReleaseMemory();
        CHECK(queue.IsEmpty());
        CHECK(queue.IntegrateTimeSliced(5));
    }
}
