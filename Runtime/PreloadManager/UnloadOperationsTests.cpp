#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/PreloadManager/LoadOperation.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/PreloadManager/ResourceManager.h"
#include "Runtime/PreloadManager/UnloadOperations.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Serialize/PersistentManagerTestFiles.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// What the collector and the test operation did, in order, from both threads.
Mutex s_UnloadTestLogMutex;
std::string s_UnloadTestLog;
void UnloadTestLog(const char* entry)
{
    Mutex::AutoLock lock(s_UnloadTestLogMutex);
    s_UnloadTestLog += s_UnloadTestLog.empty() ? entry : std::string(" ") + entry;
}
void UnloadTestRecordCollection(GarbageCollectorThreadState&)
{
    UnloadTestLog("collect");
}

class UnloadTestFollower : public PreloadManagerOperation
{
public:
    explicit UnloadTestFollower(MemLabelId label) : PreloadManagerOperation(label) {}
    void Perform() override { UnloadTestLog("perform:follower"); }

protected:
    ~UnloadTestFollower() override {}
};

// The player's preload and scene managers, a resource table of stored test
// objects and a log of collections; all taken down at the end.
struct UnloadOperationsFixture : PersistentManagerFileFixture
{
    UnloadOperationsFixture()
    {
        {
            Mutex::AutoLock lock(s_UnloadTestLogMutex);
            s_UnloadTestLog.clear();
        }
        GlobalCallbacks::Get().garbageCollectSharedAssets.Register(UnloadTestRecordCollection);
        previousResources = GetManagerPtrFromContext(ManagerContext::kResourceManager);
        resources = Object::Produce<ResourceManager>();
        resources->Reset();
        SetManagerPtrInContext(ManagerContext::kResourceManager, resources);
    }
    ~UnloadOperationsFixture()
    {
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        for (PreloadManagerOperation* operation : operations)
            operation->Release();
        for (int id : gameObjects)
            if (GameObject* gameObject = Object::IDToPointer<GameObject>(id))
                DestroyObjectHighLevel(gameObject, true);
        GetSceneManager()->UnloadAllScenesWithoutDestroyingGameObjects();
        SetManagerPtrInContext(ManagerContext::kResourceManager, previousResources);
        DestroySingleObject(resources);
        GetPreloadManager().Stop();
        GlobalCallbacks::Get().garbageCollectSharedAssets.Unregister(UnloadTestRecordCollection);
    }

    template<class T>
    T* Keep(T* operation)
    {
        operations.push_back(operation);
        return operation;
    }

    // Resources "Props/Chair" (local ID 1) and "props/table" (2, needing 3),
    // "Sounds/Door" (4).
    std::vector<int> StoreResources()
    {
        const core::string path = Path("resources.assets");
        StoreObjects(path, {1, 2, 3, 4});
        std::vector<int> ids;
        for (int64_t localID = 1; localID <= 4; ++localID)
            ids.push_back(manager.GetInstanceIDFromPathAndFileID(path, localID));
        resources->AddResource("Props/Chair", ids[0]);
        resources->AddResource("props/table", ids[1]);
        resources->AddDependency(ids[1], ids[2]);
        resources->AddResource("Sounds/Door", ids[3]);
        return ids;
    }

    static std::string Joined()
    {
        Mutex::AutoLock lock(s_UnloadTestLogMutex);
        return s_UnloadTestLog;
    }

    std::vector<PreloadManagerOperation*> operations;
    Object* previousResources = nullptr;
    ResourceManager* resources = nullptr;
    std::vector<int> gameObjects;
};
} // namespace

UNIT_TEST_SUITE(UnloadOperations)
{
    TEST_FIXTURE(UnloadOperationsFixture, LoadResource_OfAPathMatchingNothing_IsDoneWithoutBeingQueued)
    {
        StoreResources();
        LoadResourceOperation* operation = Keep(LoadResourceOperation::LoadResource("Props/Lamp"));
        CHECK(operation->IsDone());
        CHECK_EQUAL(1.0f, operation->GetProgress());
        CHECK_EQUAL(1, operation->GetRefCount());
        CHECK(!GetPreloadManager().IsLoadingOrQueued());
        CHECK_EQUAL("Loading resource asset: Props/Lamp", operation->GetDebugName());
    }

    // Which stored objects (by local ID) a path loads: the entries of exactly
    // that path (a folder is no prefix) and their dependencies; letter case
    // is ignored and the empty path loads everything.
    PARAMETRIC_TEST_SOURCE(LoadResource_LoadsTheEntriesOfThePathAndTheirDependencies, (const char*, const char*))
    {
        testCase.WithValues("", "1234");
        testCase.WithValues("PROPS", "");
        testCase.WithValues("PROPS/CHAIR", "1");
        testCase.WithValues("props/Table", "23");
        testCase.WithValues("Sounds/Door", "4");
        testCase.WithValues("Prop", "");
    }
    PARAMETRIC_TEST(LoadResource_LoadsTheEntriesOfThePathAndTheirDependencies,
                    (const char* path, const char* expectedLocalIDs))
    {
        UnloadOperationsFixture fixture;
        const std::vector<int> ids = fixture.StoreResources();
        LoadResourceOperation* operation = fixture.Keep(LoadResourceOperation::LoadResource(path));
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();

        CHECK(operation->IsDone());
        CHECK_EQUAL(1.0f, operation->GetProgress());
        std::string loaded;
        for (size_t i = 0; i < ids.size(); ++i)
            if (Object::IDToPointer(ids[i]) != nullptr)
                loaded += static_cast<char>('1' + i);
        CHECK_EQUAL(expectedLocalIDs, loaded);
    }

    TEST_FIXTURE(UnloadOperationsFixture, UnloadScene_DestroysTheSceneAndItsRoots)
    {
        // The last loaded scene cannot be unloaded; this one stays.
        GetSceneManager()->CreateScene();
        KavexScene* scene = GetSceneManager()->CreateScene();
        scene->SetPathAndGUID("Assets/Unloaded.scene", KavexGUID());
        GameObject& root = CreateGameObject("root", "Transform", nullptr);
        gameObjects.push_back(root.GetInstanceID());
        KavexScene::AddRootToScene(*scene, *root.QueryTransform());
        const int rootID = root.GetInstanceID();
        const int handle = scene->GetHandle();

        UnloadSceneOperation* operation = Keep(GetSceneManager()->UnloadSceneAsync(scene));
        CHECK_NOT_NULL(operation);
        if (operation == nullptr)
            return;
        CHECK_EQUAL(KavexScene::kUnloading, scene->GetLoadingState());
        CHECK_EQUAL("Unloading Assets/Unloaded.scene", operation->GetDebugName());
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();

        CHECK(operation->IsDone());
        CHECK(Object::IDToPointer(rootID) == nullptr);
        CHECK(GetSceneManager()->GetScene(handle) == nullptr);
        CHECK_EQUAL(0, operation->GetSceneHandle());
    }

    TEST_FIXTURE(UnloadOperationsFixture, UnloadScene_OfASceneDeletedMeanwhile_CompletesWithoutEffect)
    {
        KavexScene* scene = GetSceneManager()->CreateScene();
        KavexScene* other = GetSceneManager()->CreateScene();
        UnloadSceneOperation* operation = Keep(GetSceneManager()->UnloadSceneAsync(scene));
        scene->UnloadLevelGameManagers();
        GetSceneManager()->RemoveAndDeleteScene(scene);

        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        CHECK(operation->IsDone());
        CHECK_EQUAL(1.0f, operation->GetProgress());
        CHECK(GetSceneManager()->GetScene(other->GetHandle()) == other);
        // The last loaded scene is not unloaded.
        ExpectFailureTriggeredByTest(Testing::kExpectFailureWarning, "Unloading the last loaded scene");
        CHECK(GetSceneManager()->UnloadSceneAsync(other) == nullptr);
    }

    TEST_FIXTURE(UnloadOperationsFixture, UnusedAssetCollection_RunsBeforeTheLoadingThreadPerformsAnythingElse)
    {
        UnloadUnusedAssetsOperation* collection = Keep(CreateUnloadUnusedAssetsOperation(true));
        CHECK(!collection->GetAllowParallelExecution());
        CHECK_EQUAL("Garbage Collect Assets", collection->GetDebugName());
        GetPreloadManager().AddToQueue(Keep(NewAsyncOperation<UnloadTestFollower>(kMemTest)));
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        CHECK_EQUAL("collect perform:follower", Joined());

        UnloadNonDirtyStreamsOperation* streams = Keep(CreateUnloadNonDirtyStreamsOperation());
        CHECK(!streams->GetAllowParallelExecution());
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        CHECK(streams->IsDone());

        UnloadUnusedAssetsImmediate(false);
        CHECK_EQUAL("collect perform:follower collect", Joined());
        CHECK(!GetPreloadManager().IsLoadingOrQueued());
    }
}
