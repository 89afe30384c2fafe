#include "Runtime/GameCode/AssetReference.h"

#include <algorithm>
#include <vector>

#include "Runtime/BaseClasses/ObjectTestClasses.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Testing/Testing.h"

namespace
{
struct AssetReferenceFixture : ObjectTestFixture
{
    AssetReferenceStorage& storage = *GetAssetReferenceStorage();

    int NewAsset() { return Make<ObjectTestNamed>()->GetInstanceID(); }
    static bool IsRoot(int instanceID)
    {
        GarbageCollectorThreadState state;
        MarkGarbageCollectorRootsFromCallbacks(state);
        return std::find(state.roots.begin(), state.roots.end(), instanceID) != state.roots.end();
    }
};

void IgnoreRoots(const void*, GarbageCollectorThreadState&) {}
} // namespace

UNIT_TEST_SUITE(AssetReference)
{
    TEST_FIXTURE(AssetReferenceFixture, Handles_CountPerAsset_AndTheLastOneRemovesTheEntry)
    {
        const int asset = NewAsset();
        const size_t entriesBefore = storage.GetEntryCount();
        {
            AssetReference first{PPtr<Object>(asset)};
            {
                AssetReference second(first);
                CHECK_EQUAL(2, storage.GetReferenceCount(asset));
                CHECK_EQUAL(entriesBefore + 1, storage.GetEntryCount());
            }
            CHECK_EQUAL(1, storage.GetReferenceCount(asset));
        }
        CHECK_EQUAL(0, storage.GetReferenceCount(asset));
        CHECK_EQUAL(entriesBefore, storage.GetEntryCount());

        // An empty handle, made or copied, counts nothing.
        AssetReference empty{PPtr<Object>()};
        AssetReference copyOfEmpty(empty);
        CHECK_EQUAL(0, empty.GetInstanceID());
        CHECK_EQUAL(entriesBefore, storage.GetEntryCount());
    }

    TEST_FIXTURE(AssetReferenceFixture, Assignment_MovesOneCountFromTheOldAssetToTheNewOne)
    {
        const int a = NewAsset();
        const int b = NewAsset();
        // Handle contents before `target = source`, and the counts of a and
        // b that follow (another handle on a is held throughout).
        struct Case
        {
            int target;
            int source;
            int countA;
            int countB;
        };
        const Case cases[] = {
            {a, a, 2, 0}, // the same asset: nothing changes
            {a, b, 1, 1}, // one from a to b
            {a, 0, 1, 0}, // to empty: a's is released
            {0, b, 1, 1}, // from empty: b is taken
            {0, 0, 1, 0},
        };
        AssetReference keeper{PPtr<Object>(a)};
        for (const Case& c : cases)
        {
            {
                AssetReference target{PPtr<Object>(c.target)};
                AssetReference source{PPtr<Object>(c.source)};
                target = source;
                CHECK_EQUAL(c.source, target.GetInstanceID());
                const int sourceCountA = c.source == a ? 1 : 0;
                const int sourceCountB = c.source == b ? 1 : 0;
                CHECK_EQUAL(c.countA + sourceCountA, storage.GetReferenceCount(a));
                CHECK_EQUAL(c.countB + sourceCountB, storage.GetReferenceCount(b));
            }
            CHECK_EQUAL(1, storage.GetReferenceCount(a));
            CHECK_EQUAL(0, storage.GetReferenceCount(b));
        }
        AssetReference& self = keeper;
        keeper = self;
        CHECK_EQUAL(1, storage.GetReferenceCount(a));
    }

    TEST_FIXTURE(AssetReferenceFixture, Collection_KeepsAHeldAssetAsARoot_UntilItsLastHandleGoes)
    {
        const int asset = NewAsset();
        CHECK(!IsRoot(asset));
        {
            AssetReference handle{PPtr<Object>(asset)};
            AssetReference second(handle);
            CHECK(IsRoot(asset));
            // Marked once, however many handles.
            GarbageCollectorThreadState state;
            MarkGarbageCollectorRootsFromCallbacks(state);
            CHECK_EQUAL(1, static_cast<int>(std::count(state.roots.begin(), state.roots.end(), asset)));
        }
        CHECK(!IsRoot(asset));
    }

    TEST(Storage_GrowsAboveHalfFull_AndRegistersItsRootsOnce)
    {
        CallbackArray1<GarbageCollectorThreadState&>& roots = GlobalCallbacks::Get().garbageCollectSharedAssets;
        const uint32_t registeredBefore = roots.GetNumRegistered();
        {
            AssetReferenceStorage local;
            CHECK_EQUAL(registeredBefore + 1, roots.GetNumRegistered());
            CHECK_EQUAL(32u, local.GetBucketCount());
            for (int id = 2; id <= 32; id += 2) // 16 entries: half of 32
                local.AddReference(id);
            CHECK_EQUAL(32u, local.GetBucketCount());
            local.AddReference(34);
            CHECK_EQUAL(64u, local.GetBucketCount());
            for (int id = 2; id <= 34; id += 2)
                local.ReleaseReference(id);
            CHECK_EQUAL(0u, local.GetEntryCount());
        }
        CHECK_EQUAL(registeredBefore, roots.GetNumRegistered());
    }

    TEST(Storage_WhenTheCallbackListIsFull_IsRefusedWithAnError_AndLeavesOthersInPlace)
    {
        CallbackArray1<GarbageCollectorThreadState&>& roots = GlobalCallbacks::Get().garbageCollectSharedAssets;
        const uint32_t registeredBefore = roots.GetNumRegistered();
        std::vector<int> fillers(CallbackArray1<GarbageCollectorThreadState&>::kMaxCallback - registeredBefore);
        for (int& filler : fillers)
            roots.Register(nullptr, IgnoreRoots, &filler);
        {
            ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                         "Callback registration failed. Increase kMaxCallback.");
            AssetReferenceStorage refused;
            CHECK(!roots.IsRegistered(AssetReferenceStorage::GarbageCollectCallback, &refused));
        }
        CHECK_EQUAL(static_cast<uint32_t>(CallbackArray1<GarbageCollectorThreadState&>::kMaxCallback),
                    roots.GetNumRegistered());
        for (int& filler : fillers)
            roots.Unregister(IgnoreRoots, &filler);
        CHECK_EQUAL(registeredBefore, roots.GetNumRegistered());
        CHECK(roots.IsRegistered(AssetReferenceStorage::GarbageCollectCallback, GetAssetReferenceStorage()));
    }
}
