#include "Runtime/AssetBundles/AssetBundleLoadAssetOperation.h"

#include <string>

#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/AssetBundles/AssetBundleTestFixtures.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Serialize/PreloadData.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// A stored bundle "b" over one file:
//   "assets/main.obj"   main (slice: main, texture, shared) and sub (slice: sub)
//   "assets/named.asset" named, a PreloadData (slice: named)
// depending on the registered bundle "dep", whose asset `shared` needs
// `far`.
struct AssetBundleLoadFixture : AssetBundleFixture
{
    core::string path = Path("bundle-load.assets");
    TestSerializedFile image;
    int main = 0;
    int texture = 0;
    int named = 0;
    int sub = 0;
    int shared = 0;
    int far = 0;
    AssetBundle* bundle = nullptr;
    AssetBundle* dependency = nullptr;
    std::vector<AssetBundleLoadAssetOperation*> operations;

    AssetBundleLoadFixture()
    {
        main = StoreTestObject(1);
        texture = StoreTestObject(2);
        named = StorePreloadData(3);
        sub = StoreTestObject(4);
        shared = StoreTestObject(5);
        far = StoreTestObject(6);

        bundle = MakeBundle("b");
        for (int id : {main, texture, shared, named, sub})
            bundle->m_PreloadTable.push_back(PPtr<Object>(id));
        bundle->m_Container.insert(AssetBundle::AssetMap::value_type("assets/main.obj", Info(0, 3, main)));
        bundle->m_Container.insert(AssetBundle::AssetMap::value_type("assets/main.obj", Info(4, 1, sub)));
        bundle->m_Container.insert(AssetBundle::AssetMap::value_type("assets/named.asset", Info(3, 1, named)));
        bundle->m_MainAsset = Info(0, 3, main);
        bundle->m_Dependencies.resize(1);
        bundle->m_Dependencies[0] = "dep";
        bundle->BuildLookupAndNameContainerFromPathContainer();

        dependency = MakeBundle("dep");
        dependency->m_PreloadTable.push_back(PPtr<Object>(shared));
        dependency->m_PreloadTable.push_back(PPtr<Object>(far));
        dependency->m_Container.insert(AssetBundle::AssetMap::value_type("assets/shared", Info(0, 2, shared)));
        dependency->BuildLookupAndNameContainerFromPathContainer();
        GetAssetBundleManager()->RegisterAssetBundle(dependency);
    }

    ~AssetBundleLoadFixture()
    {
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        for (AssetBundleLoadAssetOperation* operation : operations)
            operation->Release();
        GetAssetBundleManager()->UnloadAssetBundle(dependency);
    }

    int StoreTestObject(int64_t localID)
    {
        AddObject(image, localID, static_cast<int>(localID * 10));
        Store(path, image);
        return manager.GetInstanceIDFromPathAndFileID(path, localID);
    }

    int StorePreloadData(int64_t localID)
    {
        PreloadData* data = Make<PreloadData>();
        data->SetName("named");
        dynamic_array<uint8_t> bytes(kMemTest);
        StreamedBinaryWrite<false> writer(bytes);
        data->VirtualRedirectTransfer(writer);
        writer.CompleteWriting();
        image.AddObject(localID, TypeOf<PreloadData>(), bytes.data(), bytes.size());
        Store(path, image);
        return manager.GetInstanceIDFromPathAndFileID(path, localID);
    }

    AssetBundleLoadAssetOperation* Load(const char* name, const Kavex::Type* type, bool withSubAssets)
    {
        AssetBundleLoadAssetOperation* operation =
            AssetBundleLoadAssetOperation::LoadAsset(*bundle, name, type, withSubAssets);
        operations.push_back(operation);
        return operation;
    }

    static bool InMemory(int instanceID) { return Object::IDToPointer(instanceID) != nullptr; }

    static std::string DescribeObjects(const dynamic_array<Object*>& objects)
    {
        dynamic_array<int> ids(kMemTest);
        for (Object* object : objects)
            ids.push_back(object->GetInstanceID());
        return DescribeIDs(ids);
    }

    std::string IDs(std::initializer_list<int> ids)
    {
        dynamic_array<int> list(kMemTest);
        for (int id : ids)
            list.push_back(id);
        return DescribeIDs(list);
    }
};
} // namespace

UNIT_TEST_SUITE(bundles)
{
    TEST_FIXTURE(AssetBundleLoadFixture, AsyncLoad_ReadsThePreloadDataAcrossDependenciesOnTheLoadingThread)
    {
        AssetBundleLoadAssetOperation* operation = Load("main", TypeOf<PersistentManagerTestObject>(), false);
        CHECK(!InMemory(main));
        CHECK(operation->GetAssets().size() == 1 && operation->GetAssets()[0].GetInstanceID() == main);
        // Fetching before completion waits for the queued loads.
        Object* asset = operation->GetLoadedAsset();
        CHECK(operation->IsDone());
        CHECK(asset != nullptr && asset->GetInstanceID() == main);
        CHECK(InMemory(texture) && InMemory(shared) && InMemory(far));
        // Only the preload data came: the sub-asset of the path did not.
        CHECK(!InMemory(sub));
        CHECK_EQUAL(IDs({main, texture, shared, far}), DescribeIDs(operation->GetPreloadIDs()));
    }

    TEST_FIXTURE(AssetBundleLoadFixture, AsyncLoad_OfAssetsAllInMemoryIsDoneAtOnce)
    {
        dynamic_array<Object*> loaded(kMemTest);
        LoadAssetWithSubAssetFromAssetBundle(*bundle, "", TypeOf<Object>(), loaded);
        CHECK_EQUAL(IDs({main, sub, named}), DescribeObjects(loaded));

        AssetBundleLoadAssetOperation* operation = Load("", TypeOf<Object>(), true);
        CHECK(operation->IsDone());
        CHECK(operation->GetPreloadIDs().empty());
        dynamic_array<Object*> all(kMemTest);
        operation->GetAllLoadedAssets(all);
        CHECK_EQUAL(IDs({main, sub, named}), DescribeObjects(all));
        // The slices of the loaded candidates stay for the unused-asset query
        // (IDs were handed out in local-identifier order).
        dynamic_array<int> held(kMemTest);
        GetAssetBundleManager()->CollectPreloadObjectsFromAssetBundleLoadAssetOperations(held);
        CHECK_EQUAL(IDs({main, texture, named, sub, shared}), DescribeIDs(held));
    }

    TEST_FIXTURE(AssetBundleLoadFixture, AsyncLoad_PicksCandidatesByTypeAndStopsAfterTheFirstMatchWithoutSubAssets)
    {
        struct Case
        {
            const char* name;
            const Kavex::Type* type;
            bool withSubAssets;
            bool mainIsScriptObject;
            std::string results;
        };
        const Case cases[] = {
            {"", TypeOf<Object>(), false, false, IDs({main})},
            {"", TypeOf<Object>(), true, false, IDs({main, sub, named})},
            {"", TypeOf<NamedObject>(), true, false, IDs({named})},
            {"main", TypeOf<Object>(), true, false, IDs({main, sub})},
            {"main.obj", TypeOf<NamedObject>(), true, false, ""},
            {"missing", TypeOf<Object>(), true, false, ""},
            // A script object is a candidate whatever the request and does
            // not end a first-only walk; its loaded class decides.
            {"", TypeOf<NamedObject>(), false, true, IDs({named})},
        };
        for (const Case& c : cases)
        {
            bundle->BuildLookupAndNameContainerFromPathContainer();
            if (c.mainIsScriptObject)
                bundle->m_TypeByID[main] = TypeOf<MonoBehaviour>();
            AssetBundleLoadAssetOperation* operation = Load(c.name, c.type, c.withSubAssets);
            dynamic_array<Object*> results(kMemTest);
            operation->GetAllLoadedAssets(results);
            CHECK_EQUAL(c.results, DescribeObjects(results));
            Object* first = operation->GetLoadedAsset();
            CHECK_EQUAL(results.empty() ? 0 : results[0]->GetInstanceID(),
                        first != nullptr ? first->GetInstanceID() : 0);
            if (c.mainIsScriptObject)
                CHECK_EQUAL(2u, operation->GetAssets().size());
        }
    }

    TEST_FIXTURE(AssetBundleLoadFixture, AsyncLoad_ForAnUnloadedBundleWarnsAndFinishesEmpty)
    {
        AssetBundle* detached = Object::Produce<AssetBundle>(0x7ffff000, kMemBaseObject, kObjectCreationNonMainThread);
        detached->m_AssetBundleName = "gone";
        detached->m_Container = bundle->m_Container;
        ExpectFailureTriggeredByTest(Testing::kExpectFailureWarning,
                                     "AssetBundleRequest won't complete. Asset bundle gone was already unloaded.");
        AssetBundleLoadAssetOperation* operation =
            AssetBundleLoadAssetOperation::LoadAsset(*detached, "main", TypeOf<Object>(), false);
        operations.push_back(operation);
        CHECK(operation->IsDone());
        CHECK(operation->GetLoadedAsset() == nullptr);
        dynamic_array<Object*> all(kMemTest);
        operation->GetAllLoadedAssets(all);
        CHECK(all.empty());
        Object::RegisterInstanceID(detached);
        Track(detached);
    }

    TEST_FIXTURE(AssetBundleLoadFixture, SyncLoad_ReadsTheWholePathAndThePreloadDataAndReturnsTheFirstMatch)
    {
        Object* object =
            LoadNamedObjectFromAssetBundle(*bundle, "Assets/Main.obj", TypeOf<PersistentManagerTestObject>());
        CHECK(object != nullptr && object->GetInstanceID() == main);
        CHECK(InMemory(sub) && InMemory(texture) && InMemory(shared) && InMemory(far));
        CHECK(!InMemory(named));
        CHECK(LoadNamedObjectFromAssetBundle(*bundle, "main", TypeOf<NamedObject>()) == nullptr);

        dynamic_array<Object*> results(kMemTest);
        results.push_back(nullptr);
        LoadAssetsFromAssetBundle(*bundle, bundle->GetAll(), TypeOf<Object>(), true, results);
        CHECK_EQUAL(2u, results.size());
        CHECK(results.size() == 2 && results[1] != nullptr && results[1]->GetInstanceID() == main);
    }

    TEST_FIXTURE(AssetBundleLoadFixture, MainAsset_LoadsWithItsSliceAndIsNullWithoutIDOrSlice)
    {
        Object* object = LoadMainObjectFromAssetBundle(*bundle);
        CHECK(object != nullptr && object->GetInstanceID() == main);
        CHECK(InMemory(texture) && InMemory(far));
        CHECK(LoadMainObjectFromAssetBundle(*bundle) == object);

        dynamic_array<int> list(kMemTest);
        CHECK_EQUAL(main, AssetBundleLoadAssetOperation::PrepareMainAssetPreloadList(*bundle, list));
        CHECK_EQUAL(IDs({main, texture, shared}), DescribeIDs(list));

        bundle->m_MainAsset = Info(0, 0, 0);
        list.clear();
        CHECK_EQUAL(0, AssetBundleLoadAssetOperation::PrepareMainAssetPreloadList(*bundle, list));
        CHECK(list.empty());
        CHECK(LoadMainObjectFromAssetBundle(*bundle) == nullptr);
    }

    TEST_FIXTURE(AssetBundleLoadFixture, Names_ListEachAssetPathOnceAndEveryScenePath)
    {
        std::vector<core::string> names;
        GetAllAssetNamesFromAssetBundle(*bundle, names);
        CHECK_EQUAL(2u, names.size());
        CHECK(names.size() == 2 && names[0] == "assets/main.obj" && names[1] == "assets/named.asset");
        std::vector<core::string> scenes;
        GetAllScenePathsFromAssetBundle(*bundle, scenes);
        CHECK(scenes.empty());

        bundle->m_IsStreamedSceneAssetBundle = true;
        names.clear();
        GetAllAssetNamesFromAssetBundle(*bundle, names);
        CHECK(names.empty());
        GetAllScenePathsFromAssetBundle(*bundle, scenes);
        CHECK_EQUAL(3u, scenes.size());

        struct Case
        {
            const char* name;
            bool isBundleFile;
        };
        const Case cases[] = {
            {"CAB-1234", true},
            {"CustomAssetBundle-x", true},
            {"BuildPlayer-Level", true},
            {"cab-1234", false},
            {"BuildPlayer", false},
            {"", false},
            {"xCAB", false},
            {"CAB", true},
        };
        for (const Case& c : cases)
            CHECK_EQUAL(c.isBundleFile, IsAssetBundleFilename(c.name));
    }
}
