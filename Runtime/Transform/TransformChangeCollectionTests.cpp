#include "Runtime/Testing/Testing.h"

#include <algorithm>
#include <set>
#include <vector>

#include "Runtime/Jobs/BlockRangeJob.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformMathTestFixture.h"

namespace
{
// Two systems of the engine's dispatch interested in position, rotation
// and scale; the storages the test lists are unlisted again afterwards.
class ChangeCollectionFixture : public TransformMathFixture
{
public:
    ChangeCollectionFixture() : dispatch(*TransformChangeDispatch::gTransformChangeDispatch)
    {
        const TransformChangeDispatch::InterestType all = TransformChangeDispatch::kInterestedInPosition |
                                                          TransformChangeDispatch::kInterestedInRotation |
                                                          TransformChangeDispatch::kInterestedInScale;
        first = dispatch.RegisterSystem(all);
        second = dispatch.RegisterSystem(all);
        // Whatever other tests left listed is harvested out of the way.
        Drain(first);
        Drain(second);
    }
    ~ChangeCollectionFixture()
    {
        dispatch.UnregisterSystem(first);
        dispatch.UnregisterSystem(second);
        Transform::RemoveDeregisteredChangeSystemsFromAllTransforms();
    }

    void Drain(TransformChangeSystemHandle system)
    {
        dynamic_array<TransformAccessReadOnly> ignored(kMemTempAlloc);
        dispatch.GetAndClearChangedTransforms(system, ignored);
    }

    void Interested(Transform& t, TransformChangeSystemHandle system) { t.SetIsDispatchInterested(system, true); }

    std::vector<Transform*> Collect(TransformChangeSystemHandle system)
    {
        dynamic_array<TransformAccessReadOnly> changed(kMemTempAlloc);
        dispatch.GetAndClearChangedTransforms(system, changed);
        std::vector<Transform*> result;
        for (const TransformAccessReadOnly& a : changed)
            result.push_back(a.hierarchy->transformPointers[a.index]);
        return result;
    }

    TransformChangeDispatch& dispatch;
    TransformChangeSystemHandle first, second;
};

struct CallbackCounts
{
    int batches = 0;
    int transforms = 0;
    int combines = 0;
    int combinesAfterBatches = 0;
    uint32_t largestBatch = 0;
};

void CountBatch(void* userData, uint32_t, const TransformAccessReadOnly*, uint32_t count)
{
    CallbackCounts& counts = *static_cast<CallbackCounts*>(userData);
    Kavex::atomic_fetch_add_explicit(&counts.batches, 1, Kavex::memory_order_relaxed);
    Kavex::atomic_fetch_add_explicit(&counts.transforms, static_cast<int>(count), Kavex::memory_order_relaxed);
    uint32_t largest = Kavex::atomic_load_explicit(&counts.largestBatch, Kavex::memory_order_relaxed);
    while (count > largest &&
           !Kavex::atomic_compare_exchange_weak_explicit(&counts.largestBatch, &largest, count,
                                                         Kavex::memory_order_relaxed, Kavex::memory_order_relaxed))
    {
    }
}

void CountCombine(void* userData)
{
    CallbackCounts& counts = *static_cast<CallbackCounts*>(userData);
    counts.combines++;
    counts.combinesAfterBatches = counts.batches;
}
} // namespace

UNIT_TEST_SUITE(TransformChangeCollection)
{
    TEST_FIXTURE(ChangeCollectionFixture, NothingListed_CallsTheCombineOnceAndNoBatch)
    {
        Transform& root = NewTransform();
        Transform& child = NewChild(root);
        Interested(child, first);
        Drain(first);
        Drain(second);
        CallbackCounts counts;
        dispatch.GetAndClearChangedAsBatchedJobs_Internal(first, CountBatch, &counts, CountCombine, nullptr);
        CHECK_EQUAL(0, counts.batches);
        CHECK_EQUAL(1, counts.combines);
        CHECK(Collect(first).empty());

        // Interested but unchanged, and listed for the other system only.
        Interested(child, second);
        Drain(second);
        child.SetHasChangedDeprecated(true);
        dispatch.GetAndClearChangedAsBatchedJobs_Internal(first, CountBatch, &counts, CountCombine, nullptr);
        CHECK_EQUAL(0, counts.batches);
        CHECK_EQUAL(2, counts.combines);
    }

    TEST_FIXTURE(ChangeCollectionFixture, TwoMovedRoots_ReportExactlyTheirInterestedChildren_OnceEach)
    {
        std::set<Transform*> expected;
        Transform* roots[2];
        for (Transform*& root : roots)
        {
            root = &NewTransform("root");
            root->SetHierarchyCapacity(501);
            for (int i = 0; i < 500; i++)
            {
                Transform& child = NewChild(*root);
                Interested(child, first);
                expected.insert(&child);
            }
        }
        Drain(first);
        for (Transform* root : roots)
            root->SetPosition(Vector3f(1, 2, 3));

        CallbackCounts counts;
        // Batches never exceed 32, and the combine runs after all of them.
        for (Transform* root : roots)
            root->SetPosition(Vector3f(4, 5, 6));
        dynamic_array<TransformAccessReadOnly> changed(kMemTempAlloc);
        dispatch.GetAndClearChangedTransforms(first, changed);
        CHECK_EQUAL(1000u, static_cast<unsigned>(changed.size()));
        std::set<Transform*> got;
        for (const TransformAccessReadOnly& a : changed)
            got.insert(a.hierarchy->transformPointers[a.index]);
        CHECK(got == expected);
        CHECK(Collect(first).empty());

        for (Transform* root : roots)
            root->SetLocalScale(Vector3f(2, 2, 2));
        dispatch.GetAndClearChangedAsBatchedJobs_Internal(first, CountBatch, &counts, CountCombine, nullptr);
        CHECK_EQUAL(1000, counts.transforms);
        CHECK(counts.largestBatch <= 32u);
        CHECK_EQUAL(1, counts.combines);
        CHECK_EQUAL(counts.batches, counts.combinesAfterBatches);
    }

    TEST_FIXTURE(ChangeCollectionFixture, OneStorage_ReportsInDepthFirstAndSiblingOrder)
    {
        // A single listed storage is one job: the order is fixed.
        Transform& a = NewTransform("a");
        Transform& a1 = NewChild(a, "a1");
        Transform& a11 = NewChild(a1, "a11");
        Transform& a2 = NewChild(a, "a2");
        for (Transform* t : {&a, &a1, &a11, &a2})
            Interested(*t, first);
        Drain(first);
        a2.SetSiblingIndexInternal(0, false);
        a.SetPosition(Vector3f(1, 0, 0));
        const std::vector<Transform*> expected = {&a, &a2, &a1, &a11};
        CHECK(Collect(first) == expected);
    }

    TEST_FIXTURE(ChangeCollectionFixture, CollectingForOneSystem_LeavesTheOtherSystemsChanges)
    {
        std::vector<Transform*> roots;
        for (int i = 0; i < 12; i++)
        {
            Transform& root = NewTransform("root");
            Transform& child = NewChild(root);
            Interested(root, first);
            Interested(child, i % 3 == 0 ? second : first);
            roots.push_back(&root);
        }
        Drain(first);
        Drain(second);
        for (Transform* root : roots)
            root->SetPosition(Vector3f(3, 3, 3));
        CHECK_EQUAL(20u, static_cast<unsigned>(Collect(first).size()));
        // The storages with the other system's bits stay listed, at indices
        // that name them.
        CHECK_EQUAL(4u, static_cast<unsigned>(dispatch.GetListedHierarchyCount()));
        for (size_t i = 0; i < dispatch.GetListedHierarchyCount(); i++)
            CHECK_EQUAL(static_cast<int32_t>(i), dispatch.GetListedHierarchy(i)->changeDispatchIndex);
        CHECK_EQUAL(4u, static_cast<unsigned>(Collect(second).size()));
        CHECK_EQUAL(0u, static_cast<unsigned>(dispatch.GetListedHierarchyCount()));
        for (Transform* root : roots)
            CHECK_EQUAL(-1, root->GetTransformAccess().hierarchy->changeDispatchIndex);
    }

    TEST_FIXTURE(ChangeCollectionFixture, AStorageWithOnlyTheLegacyBitLeft_IsDroppedAndKeepsItsFlags)
    {
        Transform& root = NewTransform("root");
        Transform& child = NewChild(root);
        Interested(child, second);
        Drain(second);
        root.SetPosition(Vector3f(1, 1, 1));
        CHECK(root.GetTransformAccess().hierarchy->changeDispatchIndex >= 0);
        // The system goes; its bits are cleaned from every transform.
        dispatch.UnregisterSystem(second);
        Transform::RemoveDeregisteredChangeSystemsFromAllTransforms();
        CHECK(Collect(first).empty());
        CHECK_EQUAL(-1, root.GetTransformAccess().hierarchy->changeDispatchIndex);
        CHECK(child.GetHasChangedDeprecated());
        CHECK(root.GetHasChangedDeprecated());
        second = dispatch.RegisterSystem(TransformChangeDispatch::kInterestedInPosition);
    }

    TEST_FIXTURE(ChangeCollectionFixture, CheckAndClearChanged_IsTrueOnceAfterAChange)
    {
        Transform& t = NewTransform();
        Interested(t, first);
        Drain(first);
        CHECK(!dispatch.CheckAndClearChanged(first));
        t.SetLocalPosition(Vector3f(0, 0, 1));
        CHECK(dispatch.CheckAndClearChanged(first));
        CHECK(!dispatch.CheckAndClearChanged(first));
    }

    TEST_FIXTURE(ChangeCollectionFixture, ManyStorages_SplitIntoJobs_CompactTheListWithoutLosingOne)
    {
        // 37 storages; every third keeps a bit of the other system, so the
        // jobs keep uneven numbers and the gaps between ranges are closed.
        std::vector<Transform*> roots;
        for (int i = 0; i < 37; i++)
        {
            Transform& root = NewTransform("root");
            Interested(root, first);
            if (i % 3 == 0)
                Interested(root, second);
            roots.push_back(&root);
        }
        Drain(first);
        Drain(second);
        for (Transform* root : roots)
            root->SetPosition(Vector3f(2, 0, 0));
        CHECK_EQUAL(37u, static_cast<unsigned>(Collect(first).size()));
        CHECK_EQUAL(13u, static_cast<unsigned>(dispatch.GetListedHierarchyCount()));
        std::set<const TransformHierarchy*> listed;
        for (size_t i = 0; i < dispatch.GetListedHierarchyCount(); i++)
        {
            listed.insert(dispatch.GetListedHierarchy(i));
            CHECK_EQUAL(static_cast<int32_t>(i), dispatch.GetListedHierarchy(i)->changeDispatchIndex);
        }
        for (int i = 0; i < 37; i++)
            CHECK_EQUAL(i % 3 == 0, listed.count(roots[i]->GetTransformAccess().hierarchy) == 1);
        CHECK_EQUAL(13u, static_cast<unsigned>(Collect(second).size()));
    }
}
