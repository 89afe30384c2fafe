#include <algorithm>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Misc/WorldTeardown.h"
#include "Runtime/PreloadManager/LoadSceneOperation.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/PreloadManager/UnloadOperations.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Serialize/PersistentManagerTestFiles.h"
#include "Runtime/Serialize/PreloadData.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Format.h"

// Records the build indices "OnLevelWasLoaded" brings it.
class LevelLoadTestListener : public Kavex::Component
{
    KAVEX_DECLARE_OBJECT(LevelLoadTestListener, Kavex::Component);

public:
    LevelLoadTestListener(MemLabelId label, ObjectCreationMode mode) : Kavex::Component(label, mode) {}

    static void InitializeClass()
    {
        MessageHandler::Get()->RegisterMessageCallback(TypeOf<LevelLoadTestListener>(), kLevelWasLoaded,
                                                       OnLevelWasLoaded, TypeOf<int>());
    }
    static void OnLevelWasLoaded(void* receiver, int, MessageData& data)
    {
        static_cast<LevelLoadTestListener*>(receiver)->buildIndices.push_back(data.GetData<int>());
    }

    std::vector<int> buildIndices;

protected:
    ~LevelLoadTestListener() override {}
};
KAVEX_IMPLEMENT_REGISTER_CLASS(LevelLoadTestListener, 992301, kTypeNoFlags);

namespace
{
int s_UnusedAssetCollections = 0;

struct SceneTimingRecord
{
    static void Record(const RuntimeSceneManager::SceneTiming& timing, const core::string& name)
    {
        buildIndex = timing.buildIndex;
        sceneName = name;
        total = timing.total;
        ++count;
    }
    static int buildIndex;
    static core::string sceneName;
    static float total;
    static int count;
};
int SceneTimingRecord::buildIndex = 0;
core::string SceneTimingRecord::sceneName;
float SceneTimingRecord::total = 0.0f;
int SceneTimingRecord::count = 0;
void CountUnusedAssetCollection(GarbageCollectorThreadState& state)
{
    ++s_UnusedAssetCollections;
    // The test objects of a scene file stand in for its game objects, which
    // a collection never takes: the loaded scene holds them.
    for (int id : PersistentManagerTestObject::s_AwakeOrder)
        MarkInstanceIDAsRoot(id, state);
}

// Scene files of the persistent manager's test double, loaded through the
// player's scene manager and preload manager; a current scene with one root
// game object made at run time. Everything made is taken down at the end.
struct SceneLoadFixture : PersistentManagerFileFixture
{
    SceneLoadFixture()
    {
        s_UnusedAssetCollections = 0;
        GlobalCallbacks::Get().garbageCollectSharedAssets.Register(CountUnusedAssetCollection);
        PersistentManagerTestObject::s_AwakeOrder.clear();
        current = GetSceneManager()->CreateScene();
        current->SetPathAndGUID("Assets/Current.scene", KavexGUID());
        GetSceneManager()->SetActiveScene(*current);
        currentRoot = MakeRoot("currentRoot", *current);
    }
    ~SceneLoadFixture()
    {
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        // The loads close their files, so what they woke is found by the
        // record of the wake-ups.
        for (int id : PersistentManagerTestObject::s_AwakeOrder)
            if (Object* object = Object::IDToPointer(id))
                DestroySingleObject(object);
        for (LoadSceneOperation* operation : operations)
            operation->Release();
        for (int id : gameObjects)
            if (GameObject* gameObject = Object::IDToPointer<GameObject>(id))
                DestroyObjectHighLevel(gameObject, true);
        // Every scene goes, with its level managers; no scene stays active.
        GetSceneManager()->UnloadAllScenesWithoutDestroyingGameObjects();
        GetPreloadManager().Stop();
        GlobalCallbacks::Get().garbageCollectSharedAssets.Unregister(CountUnusedAssetCollection);
    }

    int MakeRoot(const char* name, KavexScene& scene)
    {
        GameObject& gameObject = CreateGameObject(name, "Transform", nullptr);
        KavexScene::AddRootToScene(scene, *gameObject.QueryTransform());
        gameObjects.push_back(gameObject.GetInstanceID());
        return gameObject.GetInstanceID();
    }

    // A scene file of test objects of local IDs 1 to 3.
    void StoreSceneFile(const core::string& path) { StoreObjects(path, {1, 2, 3}); }

    LoadSceneOperation* Load(const core::string& path, RuntimeSceneManager::LoadingMode mode)
    {
        KavexScene* scene = nullptr;
        LoadSceneOperation* operation =
            GetSceneManager()->LoadSceneAsync(path, path, core::string(), KavexGUID(), 4, mode, false, scene);
        operations.push_back(operation);
        return operation;
    }

    static bool IsAwakeFromFile(int id)
    {
        PersistentManagerTestObject* object = Object::IDToPointer<PersistentManagerTestObject>(id);
        return object != nullptr && object->lastAwakeMode == kDidLoadFromDisk && object->registeredWhenWoken;
    }

    void StepUntilPerformed(LoadSceneOperation* operation)
    {
        GetPreloadManager().LaunchLoadingThreadIfNeeded(false);
        while (operation->GetStatus() == PreloadManagerOperation::kQueued)
            Thread::Sleep(0.001);
    }

    KavexScene* current = nullptr;
    int currentRoot = 0;
    std::vector<int> gameObjects;
    std::vector<LoadSceneOperation*> operations;
};
} // namespace

UNIT_TEST_SUITE(LoadSceneOperation)
{
    TEST_FIXTURE(SceneLoadFixture, SingleLoad_ReplacesTheCurrentSceneAndWakesTheFileByInstanceID)
    {
        const core::string path = Path("Single.scene");
        StoreSceneFile(path);
        const int currentHandle = current->GetHandle();
        LoadSceneOperation* operation = Load(path, RuntimeSceneManager::kSingle);
        CHECK_EQUAL("Loading PersistentManagerTests/Single.scene", operation->GetDebugName());

        GetPreloadManager().WaitForAllAsyncOperationsToComplete();

        CHECK(operation->IsDone());
        CHECK(!operation->HasError());
        CHECK_EQUAL(1.0f, operation->GetProgress());
        // Every object of the file, woken once, by ascending instance ID.
        const std::vector<int>& woken = PersistentManagerTestObject::s_AwakeOrder;
        CHECK_EQUAL(3u, woken.size());
        for (int id : woken)
            CHECK(IsAwakeFromFile(id));
        CHECK(std::is_sorted(woken.begin(), woken.end()));
        CHECK(Object::IDToPointer(currentRoot) == nullptr);
        CHECK(GetSceneManager()->GetScene(currentHandle) == nullptr);
        CHECK(GetSceneManager()->GetActiveScene() == operation->GetScene());
        CHECK_EQUAL(KavexScene::kLoaded, operation->GetScene()->GetLoadingState());
        // A single load queues an unused-asset collection right behind it.
        CHECK_EQUAL(1, s_UnusedAssetCollections);
    }

    TEST_FIXTURE(SceneLoadFixture, AdditiveLoad_KeepsTheCurrentSceneAndCollectsNothing)
    {
        const core::string path = Path("Additive.scene");
        StoreSceneFile(path);
        LoadSceneOperation* operation = Load(path, RuntimeSceneManager::kAdditive);

        GetPreloadManager().WaitForAllAsyncOperationsToComplete();

        CHECK(operation->IsDone());
        CHECK_EQUAL(3u, PersistentManagerTestObject::s_AwakeOrder.size());
        for (int id : PersistentManagerTestObject::s_AwakeOrder)
            CHECK(IsAwakeFromFile(id));
        CHECK(Object::IDToPointer(currentRoot) != nullptr);
        CHECK_EQUAL(2u, GetSceneManager()->GetSceneCount());
        CHECK(GetSceneManager()->GetActiveScene() == current);
        CHECK_EQUAL(0, s_UnusedAssetCollections);
    }

    TEST_FIXTURE(SceneLoadFixture, WithheldActivation_StopsAtNineTenthsWithTheSceneAsleepUntilAllowed)
    {
        const core::string path = Path("Withheld.scene");
        StoreSceneFile(path);
        LoadSceneOperation* operation = Load(path, RuntimeSceneManager::kAdditive);
        operation->SetAllowSceneActivation(false);
        StepUntilPerformed(operation);
        for (int frame = 0; frame < 4; ++frame)
            GetPreloadManager().UpdatePreloading();

        CHECK(!operation->IsDone());
        CHECK_EQUAL(0.9f, operation->GetProgress());
        dynamic_array<int> ids(kMemTempAlloc);
        operation->GetAwakeQueue().ExtractAllObjects(ids);
        CHECK_EQUAL(3u, ids.size());
        for (int id : ids)
            CHECK(Object::IDToPointer(id) == nullptr);

        operation->SetAllowSceneActivation(true);
        CHECK(GetPreloadManager().UpdatePreloadingSingleStep(0, 100));
        CHECK(operation->IsDone());
        for (int id : ids)
            CHECK(IsAwakeFromFile(id));
    }

    TEST_FIXTURE(SceneLoadFixture, Activation_ComesOneStepAfterTheLastTimeSlicedIntegration)
    {
        const core::string path = Path("Deferred.scene");
        StoreSceneFile(path);
        LoadSceneOperation* operation = Load(path, RuntimeSceneManager::kAdditive);
        StepUntilPerformed(operation);

        CHECK(!GetPreloadManager().UpdatePreloadingSingleStep(0, 100));
        CHECK(!operation->IsDone());
        CHECK(GetPreloadManager().UpdatePreloadingSingleStep(0, 100));
        CHECK(operation->IsDone());
    }

    TEST_FIXTURE(SceneLoadFixture, MissingSceneFile_IsReportedWithItsPathAndLeavesTheCurrentSceneAlone)
    {
        const core::string path = Path("Missing.scene");
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "'PersistentManagerTests/Missing.scene'");
        LoadSceneOperation* operation = Load(path, RuntimeSceneManager::kSingle);
        const int newHandle = operation->GetScene()->GetHandle();

        GetPreloadManager().WaitForAllAsyncOperationsToComplete();

        CHECK(operation->IsDone());
        CHECK(operation->HasError());
        CHECK(operation->GetErrorMessage().find(path) != core::string::npos);
        CHECK_EQUAL(1.0f, operation->GetProgress());
        CHECK(Object::IDToPointer(currentRoot) != nullptr);
        CHECK(GetSceneManager()->GetActiveScene() == current);
        CHECK(GetSceneManager()->GetScene(newHandle) == nullptr);
        CHECK_EQUAL(1u, GetSceneManager()->GetSceneCount());
    }

    TEST_FIXTURE(SceneLoadFixture, SingleLoad_KeepsObjectsMarkedToSurviveAndTheirOwnKeepMarks)
    {
        const int survivor = MakeRoot("survivor", *current);
        const int alreadyMarked = MakeRoot("alreadyMarked", *current);
        Object* marked = Object::IDToPointer(alreadyMarked);
        marked->SetHideFlags(static_cast<Object::HideFlags>(marked->GetHideFlags() | kKeepMarkHideFlag));
        for (int id : {survivor, alreadyMarked})
        {
            CHECK(GetSceneManager()->DontDestroyOnLoad(*Object::IDToPointer(id)));
        }
        const core::string path = Path("Survivors.scene");
        StoreSceneFile(path);
        Load(path, RuntimeSceneManager::kSingle);

        GetPreloadManager().WaitForAllAsyncOperationsToComplete();

        CHECK(Object::IDToPointer(currentRoot) == nullptr);
        Object* kept = Object::IDToPointer(survivor);
        CHECK_NOT_NULL(kept);
        if (kept != nullptr)
            CHECK_EQUAL(0, kept->GetHideFlags() & kKeepMarkHideFlag);
        Object* stillMarked = Object::IDToPointer(alreadyMarked);
        CHECK_NOT_NULL(stillMarked);
        if (stillMarked != nullptr)
            CHECK_EQUAL(kKeepMarkHideFlag, stillMarked->GetHideFlags() & kKeepMarkHideFlag);
    }

    TEST_FIXTURE(SceneLoadFixture, SceneTiming_IsReportedOnceWithTheBuildIndexAndName)
    {
        SceneTimingRecord::count = 0;
        RuntimeSceneManager::sceneTiming.Register(SceneTimingRecord::Record);
        const core::string path = Path("Timed.scene");
        StoreSceneFile(path);
        Load(path, RuntimeSceneManager::kAdditive);
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        RuntimeSceneManager::sceneTiming.Unregister(SceneTimingRecord::Record);

        CHECK_EQUAL(1, SceneTimingRecord::count);
        CHECK_EQUAL(4, SceneTimingRecord::buildIndex);
        CHECK_EQUAL("Timed", SceneTimingRecord::sceneName);
        CHECK(SceneTimingRecord::total >= 0.0f);
    }

    TEST_FIXTURE(SceneLoadFixture, SharedAssets_ReadTheirPreloadListAndTheWholeFileBeforeTheScene)
    {
        // An asset of a third file, listed by the shared-assets file's
        // preload data (local ID 1), beside one more object of that file.
        const core::string assetsPath = Path("elsewhere.assets");
        StoreObjects(assetsPath, {7});
        const int listed = manager.GetInstanceIDFromPathAndFileID(assetsPath, 7);
        const core::string sharedPath = Path("Shared.sharedAssets");
        StoreObjects(sharedPath, {2});
        const int sharedObject = manager.GetInstanceIDFromPathAndFileID(sharedPath, 2);
        const int preloadID = manager.GetInstanceIDFromPathAndFileID(sharedPath, 1);
        {
            PreloadData* preload = Object::Produce<PreloadData>(preloadID, kMemBaseObject, kObjectCreationDefault);
            preload->m_Assets.push_back(PPtr<Object>(listed));
            CHECK(StoredTestFiles::WriteObject(*preload));
            UnloadObject(preload);
        }
        const core::string path = Path("WithShared.scene");
        StoreSceneFile(path);
        KavexScene* scene = nullptr;
        operations.push_back(GetSceneManager()->LoadSceneAsync(path, path, sharedPath, KavexGUID(), -1,
                                                               RuntimeSceneManager::kAdditive, false, scene));

        GetPreloadManager().WaitForAllAsyncOperationsToComplete();

        CHECK(operations.back()->IsDone());
        CHECK(IsAwakeFromFile(listed));
        CHECK(IsAwakeFromFile(sharedObject));
        CHECK(Object::IDToPointer<PreloadData>(preloadID) != nullptr);
        // The listed asset and the shared file came first.
        const std::vector<int>& woken = PersistentManagerTestObject::s_AwakeOrder;
        CHECK_EQUAL(5u, woken.size());
        if (woken.size() == 5u)
        {
            CHECK(std::find(woken.begin(), woken.begin() + 2, listed) != woken.begin() + 2);
            CHECK(std::find(woken.begin(), woken.begin() + 2, sharedObject) != woken.begin() + 2);
        }
        for (int id : {listed, sharedObject, preloadID})
            if (Object* object = Object::IDToPointer(id))
                DestroySingleObject(object);
    }

    // A single load tells every active game object its build index; an
    // additive or first-scene load tells nobody.
    PARAMETRIC_TEST_SOURCE(LevelWasLoaded_IsSentOnlyAfterASingleLoad, (int, int))
    {
        testCase.WithValues(static_cast<int>(RuntimeSceneManager::kSingle), 1);
        testCase.WithValues(static_cast<int>(RuntimeSceneManager::kAdditive), 0);
        testCase.WithValues(static_cast<int>(RuntimeSceneManager::kFirstScene), 0);
    }
    PARAMETRIC_TEST(LevelWasLoaded_IsSentOnlyAfterASingleLoad, (int mode, int expectedMessages))
    {
        SceneLoadFixture fixture;
        // Marked to survive, so that a single load keeps them.
        GameObject& listening = CreateGameObject("listening", "Transform", "LevelLoadTestListener", nullptr);
        GameObject& inactive = CreateGameObject("inactive", "Transform", "LevelLoadTestListener", nullptr);
        inactive.SetSelfActive(false);
        const int listenerID = listening.QueryComponent<LevelLoadTestListener>()->GetInstanceID();
        const int asleepID = inactive.QueryComponent<LevelLoadTestListener>()->GetInstanceID();
        for (GameObject* gameObject : {&listening, &inactive})
        {
            fixture.gameObjects.push_back(gameObject->GetInstanceID());
            CHECK(GetSceneManager()->DontDestroyOnLoad(*gameObject));
        }
        const core::string path = fixture.Path("Message.scene");
        fixture.StoreSceneFile(path);
        fixture.Load(path, static_cast<RuntimeSceneManager::LoadingMode>(mode));

        GetPreloadManager().WaitForAllAsyncOperationsToComplete();

        LevelLoadTestListener* listener = Object::IDToPointer<LevelLoadTestListener>(listenerID);
        LevelLoadTestListener* asleep = Object::IDToPointer<LevelLoadTestListener>(asleepID);
        CHECK(listener != nullptr && asleep != nullptr);
        if (listener == nullptr || asleep == nullptr)
            return;
        CHECK_EQUAL(static_cast<size_t>(expectedMessages), listener->buildIndices.size());
        if (!listener->buildIndices.empty())
            CHECK_EQUAL(4, listener->buildIndices[0]);
        CHECK(asleep->buildIndices.empty());
    }

    TEST_FIXTURE(SceneLoadFixture, UnreadableSceneFile_IsReportedOnceWithTheReadersMessage)
    {
        const core::string path = Path("Broken.scene");
        TestSerializedFile contents;
        AddObject(contents, 1, 10);
        std::vector<uint8_t> bytes = contents.Write();
        bytes[11] = kSerializedFileRefusedVersion; // the format version's low byte
        StoreBytes(path, bytes);
        // The reader's line names what it found, before the load's own.
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "The serialized file 'PersistentManagerTests/Broken.scene' is damaged: its header "
                                     "gives format version 1");
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Unknown error occurred while loading");
        LoadSceneOperation* operation = Load(path, RuntimeSceneManager::kSingle);

        GetPreloadManager().WaitForAllAsyncOperationsToComplete();

        CHECK(operation->HasError());
        CHECK_EQUAL(Format("Unknown error occurred while loading '%s'.", path.c_str()), operation->GetErrorMessage());
        CHECK(Object::IDToPointer(currentRoot) != nullptr);
        CHECK(GetSceneManager()->GetActiveScene() == current);
    }
}
