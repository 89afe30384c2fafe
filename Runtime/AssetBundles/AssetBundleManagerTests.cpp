#include "Runtime/AssetBundles/AssetBundleManager.h"

#include <string>

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleLoadAssetOperation.h"
#include "Runtime/AssetBundles/AssetBundleTestFixtures.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/Thread.h"

class MonoScript;

namespace
{
struct AssetBundleManagerFixture : AssetBundleFixture
{
    AssetBundleManager& bundles = *GetAssetBundleManager();
    std::vector<AssetBundle*> registered;

    ~AssetBundleManagerFixture()
    {
        for (AssetBundle* bundle : registered)
            bundles.UnloadAssetBundle(bundle);
    }

    AssetBundle* Register(AssetBundle* bundle)
    {
        bundle->BuildLookupAndNameContainerFromPathContainer();
        bundles.RegisterAssetBundle(bundle);
        registered.push_back(bundle);
        return bundle;
    }

    AssetBundle* MakeSceneBundle(const char* name, std::initializer_list<const char*> scenePaths)
    {
        AssetBundle* bundle = MakeBundle(name);
        bundle->SetName(name);
        bundle->m_IsStreamedSceneAssetBundle = true;
        for (const char* path : scenePaths)
            bundle->m_Container.insert(AssetBundle::AssetMap::value_type(path, AssetBundle::AssetInfo()));
        return bundle;
    }

    // The scene lookup as the scene manager runs it, under the lock.
    std::string FindScene(const char* name, AssetBundle** bundleOut = nullptr)
    {
        AssetBundle* bundle = nullptr;
        core::string path("unset", kMemString);
        bundles.GetLock().ReadLock();
        bundles.GetAssetBundleAndScenePathBySceneName(name, bundle, path);
        bundles.GetLock().ReadUnlock();
        if (bundleOut != nullptr)
            *bundleOut = bundle;
        return std::string(bundle != nullptr ? bundle->GetName() : "-") + ":" + path.c_str();
    }

    AssetBundle* FindByName(const char* name)
    {
        AssetBundleManager::BundlesByName all;
        bundles.GetAllLoadedAssetBundles(all);
        ConstantString key;
        key = name;
        AssetBundleManager::BundlesByName::const_iterator found = all.find(key);
        return found != all.end() ? found->second : nullptr;
    }

    // A stored object of `type` (no payload is read in these tests).
    int StoredID(const core::string& path, TestSerializedFile& image, int64_t localID, const Kavex::Type* type)
    {
        const dynamic_array<uint8_t> bytes = ObjectBytes(0, LocalSerializedObjectIdentifier());
        image.AddObject(localID, type, bytes.data(), bytes.size());
        Store(path, image);
        return manager.GetInstanceIDFromPathAndFileID(path, localID);
    }
};

struct CollectDuringRegistration
{
    AssetBundleManager* bundles;
    int preloadID;
    volatile Kavex::atomic_word stop;
    int rounds;

    static void* Run(void* self)
    {
        CollectDuringRegistration& state = *static_cast<CollectDuringRegistration*>(self);
        std::vector<ConstantString> dependencies(1);
        dependencies[0] = "never-registered";
        while (atomic_load_explicit(&state.stop, Kavex::memory_order_acquire) == 0 || state.rounds == 0)
        {
            dynamic_array<int> ids(kMemTest);
            ids.push_back(state.preloadID);
            state.bundles->CollectPreloadDataDependencies(nullptr, dependencies, ids, false, false);
            ++state.rounds;
        }
        return nullptr;
    }
};
} // namespace

UNIT_TEST_SUITE(bundles)
{
    TEST_FIXTURE(AssetBundleManagerFixture,
                 OrdinaryBundles_ASecondBundleOfTheNameReplacesTheFirstAndEitherUnloadRemovesIt)
    {
        for (int unloadFirst = 0; unloadFirst < 2; ++unloadFirst)
        {
            AssetBundle* first = Register(MakeBundle("shared-name"));
            AssetBundle* second = Register(MakeBundle("shared-name"));
            CHECK(FindByName("shared-name") == second);
            bundles.UnloadAssetBundle(unloadFirst ? first : second);
            CHECK(FindByName("shared-name") == nullptr);
            bundles.UnloadAssetBundle(unloadFirst ? second : first);
        }
        // Scene bundles are never listed by name, and null is ignored.
        Register(MakeSceneBundle("scenes-only", {"assets/a.kavex"}));
        CHECK(FindByName("scenes-only") == nullptr);
        bundles.UnloadAssetBundle(nullptr);
    }

    TEST_FIXTURE(AssetBundleManagerFixture, SceneBundles_KeepTheFirstOwnerOfAPathAndReportTheSecond)
    {
        AssetBundle* first = Register(MakeSceneBundle("first", {"assets/levels/forest.kavex"}));
        ExpectFailureTriggeredByTest(Testing::kExpectFailureWarning,
                                     "Scene 'assets/levels/forest.kavex' from AssetBundle 'second' is already "
                                     "registered with another AssetBundle 'first'.");
        AssetBundle* second =
            Register(MakeSceneBundle("second", {"assets/levels/forest.kavex", "assets/other/forest.kavex"}));
        CHECK_EQUAL("first:assets/levels/forest.kavex", FindScene("assets/levels/forest.kavex"));
        // The second's other path is reachable by path; its scene name stays
        // with the first.
        CHECK_EQUAL("second:assets/other/forest.kavex", FindScene("assets/other/forest.kavex"));
        CHECK_EQUAL("first:assets/levels/forest.kavex", FindScene("forest"));

        bundles.UnloadAssetBundle(second);
        CHECK_EQUAL("first:assets/levels/forest.kavex", FindScene("assets/levels/forest.kavex"));
        CHECK_EQUAL("first:assets/levels/forest.kavex", FindScene("forest"));
        CHECK_EQUAL("-:unset", FindScene("assets/other/forest.kavex"));
        bundles.UnloadAssetBundle(first);
        CHECK_EQUAL("-:unset", FindScene("forest"));
    }

    TEST_FIXTURE(AssetBundleManagerFixture, SceneBundle_ListingAPathTwiceNamesItselfAsTheOtherBundle)
    {
        ExpectFailureTriggeredByTest(Testing::kExpectFailureWarning,
                                     "Scene 'assets/twice.kavex' from AssetBundle 'self' is already registered with "
                                     "another AssetBundle 'self'.");
        Register(MakeSceneBundle("self", {"assets/twice.kavex", "assets/twice.kavex"}));
        CHECK_EQUAL("self:assets/twice.kavex", FindScene("twice"));
    }

    TEST_FIXTURE(AssetBundleManagerFixture,
                 SceneLookup_ByNameIgnoresCaseOfTheKeyAndByPathMatchesExactlyOrThroughBuildSettings)
    {
        Register(MakeSceneBundle(
            "mixed", {"Assets/Scenes/Forest.kavex", "Assets/scenes/cave.kavex", "assets/lower/desert.kavex"}));
        struct Case
        {
            const char* query;
            const char* expected;
        };
        const Case cases[] = {
            // By scene name: exact in the name map, the first key whose name
            // matches ignoring case is the path.
            {"Forest", "mixed:Assets/Scenes/Forest.kavex"},
            {"forest", "-:unset"},
            {"cave", "mixed:Assets/scenes/cave.kavex"},
            // A stored-form path is looked up as given: letter case counts.
            {"Assets/Scenes/Forest.kavex", "mixed:Assets/Scenes/Forest.kavex"},
            {"assets/scenes/forest.kavex", "-:unset"},
            {"ASSETS/lower/desert.KAVEX", "-:unset"},
            {"assets/lower/desert.kavex", "mixed:assets/lower/desert.kavex"},
            // Other paths go through the build settings' display mapping.
            {"scenes/cave", "mixed:Assets/scenes/cave.kavex"},
            {"Scenes/Forest", "mixed:Assets/Scenes/Forest.kavex"},
            {"scenes/forest", "-:unset"},
        };
        for (const Case& c : cases)
            CHECK_EQUAL(c.expected, FindScene(c.query));

        // A bundle without storage has no archive path.
        core::string scenePath(kMemString);
        core::string archivePath("kept", kMemString);
        CHECK(!bundles.GetAssetBundleScenePaths("cave", scenePath, archivePath));
        CHECK_EQUAL("kept", std::string(archivePath.c_str()));
    }

    TEST_FIXTURE(AssetBundleManagerFixture, PreloadCollection_FollowsAssetsOfLoadedDependenciesAndStopsAtOthers)
    {
        const core::string path = Path("bundle-preload.assets");
        TestSerializedFile image;
        const Kavex::Type* plain = TypeOf<PersistentManagerTestObject>();
        const int asset = StoredID(path, image, 10, plain);
        const int texture = StoredID(path, image, 20, plain);
        const int dependencyAsset = StoredID(path, image, 30, plain);
        const int shader = StoredID(path, image, 40, plain);
        const int far = StoredID(path, image, 50, plain);

        // The bundle's asset needs a texture and an asset of "dep", which
        // needs a shader, which is itself an asset of "dep" needing `far`.
        AssetBundle* bundle = MakeBundle("main");
        bundle->m_PreloadTable.push_back(PPtr<Object>(texture));
        bundle->m_PreloadTable.push_back(PPtr<Object>(dependencyAsset));
        bundle->m_Container.insert(AssetBundle::AssetMap::value_type("assets/asset", Info(0, 2, asset)));
        bundle->m_Dependencies.resize(2);
        bundle->m_Dependencies[0] = "not-loaded";
        bundle->m_Dependencies[1] = "dep";
        bundle->BuildLookupAndNameContainerFromPathContainer();

        AssetBundle* dependency = MakeBundle("dep");
        dependency->m_PreloadTable.push_back(PPtr<Object>(shader));
        dependency->m_PreloadTable.push_back(PPtr<Object>(far));
        dependency->m_Container.insert(AssetBundle::AssetMap::value_type("assets/dep", Info(0, 1, dependencyAsset)));
        dependency->m_Container.insert(AssetBundle::AssetMap::value_type("assets/shader", Info(1, 1, shader)));

        // "dep" not registered: the walk stops at its asset.
        dynamic_array<int> ids(kMemTest);
        ids.push_back(asset);
        bundles.CollectPreloadDataDependencies(bundle, bundle->m_Dependencies, ids, false, false);
        dynamic_array<int> expected(kMemTest);
        for (int id : {asset, texture, dependencyAsset})
            expected.push_back(id);
        CHECK_EQUAL(DescribeIDs(expected), DescribeIDs(ids));

        Register(dependency);
        ids.clear();
        ids.push_back(asset);
        bundles.CollectPreloadDataDependencies(bundle, bundle->m_Dependencies, ids, false, false);
        for (int id : {shader, far})
            expected.push_back(id);
        CHECK_EQUAL(DescribeIDs(expected), DescribeIDs(ids));

        // By reference: the bundle must be in memory; its own dependencies
        // are searched.
        PPtr<AssetBundle> reference(bundle);
        ids.clear();
        ids.push_back(asset);
        bundles.CollectPreloadDataDependencies(reference, ids, false);
        CHECK_EQUAL(DescribeIDs(expected), DescribeIDs(ids));

        ExpectFailureTriggeredByTest(Testing::kExpectFailureWarning, "Asset bundle was already unloaded.");
        PPtr<AssetBundle> gone(0x7ffffff1);
        ids.clear();
        ids.push_back(asset);
        bundles.CollectPreloadDataDependencies(gone, ids, false);
        CHECK_EQUAL(std::to_string(asset), DescribeIDs(ids));
    }

    TEST_FIXTURE(AssetBundleManagerFixture, PreloadCollection_KeepsObjectsInMemoryWithoutExpandingThem)
    {
        Object* live = Make<PersistentManagerTestObject>();
        Object* other = Make<PersistentManagerTestObject>();
        AssetBundle* bundle = MakeBundle("live");
        bundle->m_PreloadTable.push_back(PPtr<Object>(0x7ffffff3));
        bundle->m_Container.insert(AssetBundle::AssetMap::value_type("assets/live", Info(0, 1, live->GetInstanceID())));
        bundle->BuildLookupAndNameContainerFromPathContainer();

        dynamic_array<int> ids(kMemTest);
        ids.push_back(other->GetInstanceID());
        ids.push_back(live->GetInstanceID());
        ids.push_back(live->GetInstanceID());
        bundles.CollectPreloadDataRecursively(bundle, bundle->m_Dependencies, ids, false);
        dynamic_array<int> expected(kMemTest);
        expected.push_back(std::min(live->GetInstanceID(), other->GetInstanceID()));
        expected.push_back(std::max(live->GetInstanceID(), other->GetInstanceID()));
        CHECK_EQUAL(DescribeIDs(expected), DescribeIDs(ids));
    }

    TEST_FIXTURE(AssetBundleManagerFixture, SortPreloadObjects_PutsScriptsFirstThenFilesInOrderAndUnknownIDsBeforeFiles)
    {
        const core::string firstPath = Path("bundle-sort-first.assets");
        const core::string secondPath = Path("bundle-sort-second.assets");
        TestSerializedFile first;
        TestSerializedFile second;
        const Kavex::Type* plain = TypeOf<PersistentManagerTestObject>();
        const Kavex::Type* script = TypeOf<MonoScript>();
        const int firstLow = StoredID(firstPath, first, 5, plain);
        const int firstScript = StoredID(firstPath, first, 9, script);
        const int firstHigh = StoredID(firstPath, first, 7, plain);
        const int secondScript = StoredID(secondPath, second, 1, script);
        const int secondPlain = StoredID(secondPath, second, 2, plain);
        const int unknown = 0x7ffffff5;

        dynamic_array<int> ids(kMemTest);
        for (int id : {secondPlain, firstHigh, unknown, secondScript, firstScript, firstLow})
            ids.push_back(id);
        dynamic_array<int> all(ids);
        bundles.SortPreloadObjects(all, false);
        dynamic_array<int> expected(kMemTest);
        for (int id : {firstScript, secondScript, unknown, firstLow, firstHigh, secondPlain})
            expected.push_back(id);
        CHECK_EQUAL(DescribeIDs(expected), DescribeIDs(all));

        dynamic_array<int> scripts(ids);
        bundles.SortPreloadObjects(scripts, true);
        expected.clear();
        expected.push_back(firstScript);
        expected.push_back(secondScript);
        CHECK_EQUAL(DescribeIDs(expected), DescribeIDs(scripts));

        dynamic_array<int> empty(kMemTest);
        bundles.SortPreloadObjects(empty, false);
        CHECK(empty.empty());
    }

    TEST_FIXTURE(AssetBundleManagerFixture, OperationObjects_AreAppendedOnlyFromFinishedOperations)
    {
        dynamic_array<int> out(kMemTest);
        out.push_back(-5);
        bundles.CollectPreloadObjectsFromAssetBundleLoadAssetOperations(out);
        CHECK_EQUAL("-5", DescribeIDs(out));

        // An operation whose candidate is in memory is done at once and keeps
        // the candidate's slice.
        Object* live = Make<PersistentManagerTestObject>();
        AssetBundle* bundle = MakeBundle("ops");
        bundle->m_PreloadTable.push_back(PPtr<Object>(0x7ffffff7));
        bundle->m_PreloadTable.push_back(PPtr<Object>(0x7ffffff9));
        bundle->m_Container.insert(AssetBundle::AssetMap::value_type("assets/live", Info(0, 2, live->GetInstanceID())));
        // The live object's type is known only to the bundle's table.
        bundle->BuildLookupAndNameContainerFromPathContainer();
        bundle->m_TypeByID[live->GetInstanceID()] = TypeOf<PersistentManagerTestObject>();

        AssetBundleLoadAssetOperation* operation =
            AssetBundleLoadAssetOperation::LoadAsset(*bundle, "live", TypeOf<Object>(), false);
        CHECK(operation->IsDone());
        bundles.CollectPreloadObjectsFromAssetBundleLoadAssetOperations(out);
        CHECK_EQUAL(std::string("-5 ") + std::to_string(0x7ffffff7) + " " + std::to_string(0x7ffffff9),
                    DescribeIDs(out));
        operation->Release();

        dynamic_array<int> after(kMemTest);
        bundles.CollectPreloadObjectsFromAssetBundleLoadAssetOperations(after);
        CHECK(after.empty());
    }

    TEST_FIXTURE(AssetBundleManagerFixture, Registration_OnOneThreadWhileAnotherCollectsKeepsTheMapsWhole)
    {
        CollectDuringRegistration state{&bundles, 0x7ffffffb, 0, 0};
        Thread collector;
        collector.Run(CollectDuringRegistration::Run, &state);
        std::vector<AssetBundle*> made;
        for (int i = 0; i < 100; ++i)
        {
            AssetBundle* bundle = MakeBundle(("bundle-" + std::to_string(i)).c_str());
            bundles.RegisterAssetBundle(bundle);
            made.push_back(bundle);
            if (i % 3 == 2)
                bundles.UnloadAssetBundle(made[static_cast<size_t>(i - 1)]);
        }
        for (AssetBundle* bundle : made)
            bundles.UnloadAssetBundle(bundle);
        atomic_store_explicit(&state.stop, 1, Kavex::memory_order_release);
        collector.WaitForExit(false);
        CHECK(state.rounds > 0);
        for (int i = 0; i < 100; ++i)
            CHECK(FindByName(("bundle-" + std::to_string(i)).c_str()) == nullptr);
    }
}
