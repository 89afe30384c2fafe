#include "Runtime/Misc/BatchDeleteObjects.h"

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadNameTestHelper.h"
#include "Runtime/Threads/ThreadTestUtility.h"

namespace
{
enum
{
    kBatchDeleteTestObjectID = 992001
};
} // namespace

// Counts its destructor runs and those that ran off the main thread.
class BatchDeleteTestObject : public EditorExtension
{
    KAVEX_DECLARE_OBJECT(BatchDeleteTestObject, EditorExtension);

public:
    BatchDeleteTestObject(MemLabelId label, ObjectCreationMode mode) : EditorExtension(label, mode) {}

    static volatile int32_t s_Destroyed;
    static volatile int32_t s_DestroyedOnMainThread;

protected:
    ~BatchDeleteTestObject() override
    {
        Kavex::atomic_fetch_add_explicit(&s_Destroyed, 1, Kavex::memory_order_relaxed);
        if (Thread::CurrentThreadIsMainThread())
            Kavex::atomic_fetch_add_explicit(&s_DestroyedOnMainThread, 1, Kavex::memory_order_relaxed);
    }
};

volatile int32_t BatchDeleteTestObject::s_Destroyed = 0;
volatile int32_t BatchDeleteTestObject::s_DestroyedOnMainThread = 0;

KAVEX_IMPLEMENT_REGISTER_CLASS(BatchDeleteTestObject, kBatchDeleteTestObjectID, kTypeNoFlags);

namespace
{
struct BatchDeleteFixture
{
    // Objects other tests handed over are freed first, so the count of
    // blocks is this test's own.
    BatchDeleteFixture()
        : allocationsBefore((WaitForBatchDeleteObjects(), GetMemoryManager().GetAllocCount(kMemBaseObject)))
    {
        BatchDeleteTestObject::s_Destroyed = 0;
        BatchDeleteTestObject::s_DestroyedOnMainThread = 0;
        SetBatchDeleteCommitObserverForTesting(RecordCommit);
        Commits().clear();
    }
    ~BatchDeleteFixture() { SetBatchDeleteCommitObserverForTesting(nullptr); }

    static std::vector<unsigned>& Commits()
    {
        static std::vector<unsigned> commits;
        return commits;
    }
    static void RecordCommit(unsigned objectCount) { Commits().push_back(objectCount); }

    std::vector<int> MakeObjects(int count)
    {
        std::vector<int> ids;
        for (int i = 0; i < count; ++i)
            ids.push_back(Object::Produce<BatchDeleteTestObject>()->GetInstanceID());
        return ids;
    }
    int DestroyedOnMainThread() const
    {
        return Kavex::atomic_load_explicit(&BatchDeleteTestObject::s_DestroyedOnMainThread,
                                           Kavex::memory_order_relaxed);
    }
    int Destroyed() const
    {
        return Kavex::atomic_load_explicit(&BatchDeleteTestObject::s_Destroyed, Kavex::memory_order_relaxed);
    }

    int allocationsBefore;
};

} // namespace

UNIT_TEST_SUITE(BatchDeleteObjects)
{
    TEST(Worker_RunsUnderItsName)
    {
        CHECK(IsBatchDeleteRunning());
        // The worker names itself once it runs, which may be well after the
        // engine started it.
        CHECK(WaitUntil([] { return CountThreadsOfThisProcessNamed("BatchDeleteObjects") != 0; }));
        CHECK_EQUAL(1, CountThreadsOfThisProcessNamed("BatchDeleteObjects"));
    }

    TEST_FIXTURE(BatchDeleteFixture, BatchDeleteObjectInternal_HandsOverFullBatchesInListOrder_AndTheWorkerFreesThem)
    {
        // Table: list lengths around the batch size; every fifth ID names no
        // live object and is passed over.
        struct Case
        {
            int count;
            std::vector<unsigned> batches;
        };
        const Case cases[] = {{0, {}}, {1, {1}}, {256, {256}}, {257, {256, 1}}, {300, {256, 44}}};
        for (const Case& c : cases)
        {
            Commits().clear();
            BatchDeleteTestObject::s_Destroyed = 0;
            std::vector<int> ids = MakeObjects(c.count);
            int live = c.count;
            for (size_t i = 4; i < ids.size(); i += 5)
            {
                DestroySingleObject(Object::IDToPointer(ids[i]));
                --live;
            }
            BatchDeleteTestObject::s_Destroyed = 0;
            BatchDeleteTestObject::s_DestroyedOnMainThread = 0;

            BatchDeleteObjectInternal(ids.data(), c.count);
            CHECK(Commits() == c.batches);
            // The main-thread half is done when the call returns.
            for (int id : ids)
                CHECK(Object::IDToPointer(id) == nullptr);
            WaitForBatchDeleteObjects();
            CHECK(!HasBatchDeleteObjects());
            CHECK_EQUAL(live, Destroyed());
        }
        CHECK_EQUAL(0, DestroyedOnMainThread());
        CHECK_EQUAL(allocationsBefore, GetMemoryManager().GetAllocCount(kMemBaseObject));
    }

    TEST_FIXTURE(BatchDeleteFixture, CommitBatchDelete_OfAPartlyFilledBatch_SkipsTheSlotsLeftOver)
    {
        std::vector<int> ids = MakeObjects(3);
        BatchDelete batch;
        CreateBatchDelete(batch, 10);
        CHECK_EQUAL(10u, batch.reservedObjectCount);
        for (int id : ids)
            AddObjectToBatchDelete(batch, Object::IDToPointer(id));
        CommitBatchDelete(batch);
        WaitForBatchDeleteObjects();
        CHECK(Commits() == std::vector<unsigned>({3}));
        CHECK_EQUAL(3, Destroyed());

        // More than a batch holds is cut to one batch.
        CreateBatchDelete(batch, 1000);
        CHECK_EQUAL(kMaxBatchDeleteObjects, batch.reservedObjectCount);
        CommitBatchDelete(batch);
        WaitForBatchDeleteObjects();
        CHECK_EQUAL(allocationsBefore, GetMemoryManager().GetAllocCount(kMemBaseObject));
    }

    TEST_FIXTURE(BatchDeleteFixture, ManyBatches_WrapTheRing_WhileTheWorkerKeepsUp)
    {
        // 400 batches of 256 pointers are about four times the ring.
        const int kCount = 400 * 256;
        std::vector<int> ids = MakeObjects(kCount);
        BatchDeleteObjectInternal(ids.data(), kCount);
        CHECK_EQUAL(400u, Commits().size());
        WaitForBatchDeleteObjects();
        CHECK_EQUAL(kCount, Destroyed());
        CHECK_EQUAL(0, DestroyedOnMainThread());
        CHECK_EQUAL(allocationsBefore, GetMemoryManager().GetAllocCount(kMemBaseObject));
    }
}
