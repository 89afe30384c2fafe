#include "Runtime/BaseClasses/InstanceIDToObjectMap.h"

#include <climits>
#include <map>
#include <random>

#include "Runtime/Testing/Testing.h"

namespace
{
Object* FakeObject(int instanceID)
{
    return reinterpret_cast<Object*>(static_cast<uintptr_t>(static_cast<uint32_t>(instanceID)) * 16 + 16);
}

// The table beside a shadow std::map: every lookup, the size and a full
// iteration agree.
struct InstanceIDMapFixture
{
    InstanceIdToObjectPtrHashMap map{32};
    std::map<int, Object*> shadow;

    void Insert(int instanceID)
    {
        const bool inserted = map.insert(std::make_pair(instanceID, FakeObject(instanceID))).second;
        CHECK_EQUAL(shadow.emplace(instanceID, FakeObject(instanceID)).second, inserted);
    }
    void Erase(int instanceID)
    {
        map.erase(map.find(instanceID));
        shadow.erase(instanceID);
    }
    void CheckAgrees(const int* probes, size_t count)
    {
        CHECK_EQUAL(shadow.size(), map.size());
        for (size_t i = 0; i < count; ++i)
        {
            std::map<int, Object*>::const_iterator found = shadow.find(probes[i]);
            CHECK_EQUAL(found != shadow.end() ? found->second : nullptr, map.Lookup(probes[i]));
        }
        size_t iterated = 0;
        for (InstanceIdToObjectPtrHashMap::const_iterator it = map.begin(); it != map.end(); ++it, ++iterated)
            CHECK(shadow.count(it->first) == 1 && shadow[it->first] == it->second);
        CHECK_EQUAL(shadow.size(), iterated);
    }
};
} // namespace

UNIT_TEST_SUITE(InstanceIDToObjectMap)
{
    TEST_FIXTURE(InstanceIDMapFixture, ReservedKeys_AreNeverFoundInEmptyOrDeletedBuckets)
    {
        // -1 and -2 are the free buckets' keys: a lookup lands on a free
        // bucket and must find nothing there, before and after deletions.
        CHECK(map.Lookup(InstanceIdToObjectPtrHashMap::kEmptyKey) == nullptr);
        for (int id = 2; id <= 40; id += 2)
            Insert(id);
        for (int id = 2; id <= 40; id += 4)
            Erase(id);
        CHECK(map.Lookup(InstanceIdToObjectPtrHashMap::kEmptyKey) == nullptr);
        CHECK(map.Lookup(InstanceIdToObjectPtrHashMap::kDeletedKey) == nullptr);
        CHECK(map.find(InstanceIdToObjectPtrHashMap::kDeletedKey) == map.end());
        CHECK(map.find(InstanceIdToObjectPtrHashMap::kEmptyKey) == map.end());
        const int probes[] = {-2, -1, 0, 2, 4, 6, 38, 40, 42};
        CheckAgrees(probes, sizeof(probes) / sizeof(probes[0]));
    }

    TEST_FIXTURE(InstanceIDMapFixture, Insert_KeepsThePresentObject)
    {
        Insert(8);
        CHECK(!map.insert(std::make_pair(8, FakeObject(100))).second);
        CHECK_EQUAL(FakeObject(8), map.Lookup(8));
    }

    TEST(LargeSize_StartsAtTheFirstCount_GrowsToItAndHalvesNoLowerOnceThere)
    {
        // The registry's size: room kept once reached, not filled up front.
        const size_t large = 4 * InstanceIdToObjectPtrHashMap::kFirstBucketCount;
        InstanceIdToObjectPtrHashMap map{static_cast<int>(large)};
        CHECK_EQUAL(InstanceIdToObjectPtrHashMap::kFirstBucketCount, map.bucket_count());
        const int count = static_cast<int>(large);
        for (int id = 1; id <= count; ++id)
            map.insert(std::make_pair(id, FakeObject(id)));
        CHECK_EQUAL(2 * large, map.bucket_count());
        for (int id = 1; id <= count; ++id)
            CHECK_EQUAL(FakeObject(id), map.Lookup(id));
        for (int id = 1; id <= count; ++id)
            map.erase(map.find(id));
        CHECK(map.empty());
        CHECK_EQUAL(large, map.bucket_count());
    }

    TEST_FIXTURE(InstanceIDMapFixture, RandomRun_AgreesWithAShadowMapThroughGrowthAndShrinking)
    {
        // Growth well past the first size, tombstones, and shrinking back.
        std::mt19937 random(2024);
        std::vector<int> probes;
        for (int round = 0; round < 4000; ++round)
        {
            const int id = static_cast<int>(random() % 3000) * 2 - 3000;
            if (id == 0 || InstanceIdToObjectPtrHashMap::IsReservedKey(id))
                continue;
            if (round < 2500 || random() % 3 == 0)
                Insert(id);
            else
                Erase(id);
            probes.push_back(id);
        }
        CheckAgrees(probes.data(), probes.size());
        CHECK(map.bucket_count() >= 2 * map.size());
        for (int id : probes)
            Erase(id);
        CheckAgrees(probes.data(), probes.size());
        CHECK_EQUAL(32u, map.bucket_count());
        const int extremes[] = {INT_MAX - 1, INT_MIN, INT_MIN + 2, 2};
        for (int id : extremes)
            Insert(id);
        CheckAgrees(extremes, 4);
    }
}
