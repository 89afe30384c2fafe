#include "Runtime/Serialize/ThreadedActivationQueue.h"

#include <algorithm>
#include <climits>
#include <map>
#include <random>
#include <vector>

#include "Runtime/Testing/Testing.h"

namespace
{
// The queue beside a shadow model: the live IDs in queueing order and the
// object each was given (objects are stand-in addresses, never read).
struct ActivationQueueShadowFixture
{
    ThreadedActivationQueue queue;
    std::vector<int> order;
    std::map<int, Object*> objects;

    static Object* FakeObject(int instanceID)
    {
        return reinterpret_cast<Object*>(static_cast<uintptr_t>(0x10000 + 16 * static_cast<uint32_t>(instanceID)));
    }

    void Insert(int instanceID)
    {
        ThreadedAwakeData& data = queue.Insert(instanceID);
        data.object = FakeObject(instanceID);
        order.push_back(instanceID);
        objects[instanceID] = data.object;
    }

    void Remove(int instanceID)
    {
        ThreadedAwakeData* found = queue.Find(instanceID);
        CHECK(found != nullptr);
        if (found == nullptr)
            return;
        queue.Remove(*found);
        order.erase(std::find(order.begin(), order.end(), instanceID));
        objects.erase(instanceID);
    }

    // Every ID of [first, last] is found exactly when the model holds it,
    // with its own object, and the walk gives the model's order.
    void CheckMatches(int first, int last)
    {
        CHECK_EQUAL(order.size(), queue.Size());
        CHECK_EQUAL(order.empty(), queue.IsEmpty());
        for (int id = first; id <= last; ++id)
        {
            const ThreadedAwakeData* found = queue.Find(id);
            const auto expected = objects.find(id);
            CHECK_EQUAL(expected != objects.end(), found != nullptr);
            if (found != nullptr && expected != objects.end())
            {
                CHECK_EQUAL(id, found->instanceID);
                CHECK(expected->second == found->object);
            }
        }
        std::vector<int> walked;
        queue.ForEachLive([&walked](const ThreadedAwakeData& entry) { walked.push_back(entry.instanceID); });
        CHECK(walked == order);
    }
};
} // namespace

UNIT_TEST_SUITE(ThreadedActivationQueue)
{
    // A file's run of IDs (reserved flat), a run too sparse to be flat, and
    // no reserve at all: queued in a scattered order, IDs inside and around
    // the run, removals in between, against the shadow model.
    PARAMETRIC_TEST_SOURCE(RandomOperations_MatchShadowModel, (int, int))
    {
        testCase.WithName("dense run").WithValues(2, 2);
        testCase.WithName("sparse run").WithValues(2, 40);
        testCase.WithName("no reserve").WithValues(0, 2);
    }
    PARAMETRIC_TEST(RandomOperations_MatchShadowModel, (int reservedStep, int idStep))
    {
        ActivationQueueShadowFixture fixture;
        const int kCount = 300, kLowest = 1000;
        const int highest = kLowest + (kCount - 1) * idStep;
        if (reservedStep != 0)
            fixture.queue.Reserve(kCount, kLowest, highest);
        std::mt19937 random(7);
        std::vector<int> pending;
        for (int i = 0; i < kCount; ++i)
            pending.push_back(kLowest + i * idStep);
        // IDs beside the run and far from it take the hash index.
        pending.push_back(kLowest - 1);
        pending.push_back(highest + 1);
        pending.push_back(-4);
        pending.push_back(INT_MAX);
        std::shuffle(pending.begin(), pending.end(), random);
        for (size_t i = 0; i < pending.size(); ++i)
        {
            fixture.Insert(pending[i]);
            if (i % 5 == 4)
                fixture.Remove(fixture.order[random() % fixture.order.size()]);
        }
        fixture.CheckMatches(kLowest - 2, highest + 2);
        for (int far : {-4, INT_MAX})
            CHECK_EQUAL(fixture.objects.count(far) != 0, fixture.queue.Find(far) != nullptr);
        // Removing everything empties the queue; its IDs can come again.
        while (!fixture.order.empty())
            fixture.Remove(fixture.order.back());
        fixture.CheckMatches(kLowest - 2, highest + 2);
        CHECK(fixture.queue.Find(INT_MAX) == nullptr);
        fixture.Insert(kLowest);
        fixture.Insert(INT_MAX);
        fixture.CheckMatches(kLowest - 2, kLowest + 2);
    }

    TEST(Reserve_OfAQueueThatHoldsEntries_KeepsThemFound)
    {
        ActivationQueueShadowFixture fixture;
        fixture.Insert(10);
        fixture.Insert(12);
        // The new run covers queued IDs: they stay where they are indexed.
        fixture.queue.Reserve(8, 8, 24);
        fixture.Insert(14);
        fixture.Insert(8);
        fixture.Remove(10);
        fixture.CheckMatches(0, 30);
    }

    TEST(RemovingTheLastEntry_DropsTheRun_ForTheNextFile)
    {
        ActivationQueueShadowFixture fixture;
        fixture.queue.Reserve(4, 100, 106);
        fixture.Insert(100);
        fixture.Insert(106);
        fixture.Remove(100);
        fixture.Remove(106);
        fixture.CheckMatches(90, 120);
        // The next file's run overlaps the old one at other offsets.
        fixture.queue.Reserve(4, 104, 110);
        fixture.Insert(110);
        fixture.Insert(100);
        fixture.Insert(104);
        fixture.CheckMatches(90, 120);
        fixture.queue.Clear();
        CHECK(fixture.queue.IsEmpty());
        CHECK(fixture.queue.Find(110) == nullptr);
    }
}
