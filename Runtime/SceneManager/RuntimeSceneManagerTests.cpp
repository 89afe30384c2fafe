#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/AI/NavMeshSettings.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/PreloadManager/LoadSceneOperation.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/PreloadManager/UnloadOperations.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Mono/MonoTestAssembly.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Serialize/PersistentManagerTestFiles.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Format.h"

namespace
{
// What scripts and engine listeners heard, in order, with scene handles
// replaced by the names the fixture gave the scenes.
std::vector<std::string> s_SceneEvents;
RuntimeSceneManager* s_EventManager = nullptr;

std::string SceneLabel(int handle)
{
    if (handle == 0)
        return "none";
    KavexScene* scene = s_EventManager != nullptr ? s_EventManager->GetScene(handle) : nullptr;
    if (scene == nullptr)
        return "gone";
    return scene->GetName().empty() ? "unnamed" : scene->GetName().c_str();
}

void RecordSceneLoaded(int handle, RuntimeSceneManager::LoadingMode mode)
{
    s_SceneEvents.push_back(Format("loaded %s %d", SceneLabel(handle).c_str(), static_cast<int>(mode)).c_str());
}
void RecordSceneUnloaded(int handle)
{
    s_SceneEvents.push_back("unloaded " + SceneLabel(handle));
}
void RecordActiveSceneChanged(int previous, int next)
{
    s_SceneEvents.push_back("active " + SceneLabel(previous) + ">" + SceneLabel(next));
}
void RecordMerge(KavexScene* source, KavexScene* destination)
{
    s_SceneEvents.push_back(std::string("merge ") + source->GetName().c_str() + ">" + destination->GetName().c_str());
}
void RecordSceneRootAdded(GameObject& gameObject)
{
    s_SceneEvents.push_back(std::string("root ") + gameObject.GetName());
}

// The process's scene manager, emptied before and after each test; the
// script notifications and global scene callbacks recorded; the build
// settings' scene list of three scenes; real scene files by the test writer.
struct SceneManagerFixture : PersistentManagerFileFixture
{
    SceneManagerFixture() : scenes(*GetSceneManager())
    {
        scenes.UnloadAllScenesWithoutDestroyingGameObjects();
        s_SceneEvents.clear();
        s_EventManager = &scenes;
        savedNotifications = RuntimeSceneManager::SetScriptNotifications(
            RuntimeSceneManager::ScriptNotifications{RecordSceneLoaded, RecordSceneUnloaded, RecordActiveSceneChanged});
        GlobalCallbacks::Get().didMergeScenes.Register(RecordMerge);
        savedBuildSettings = GetManagerPtrFromContext(ManagerContext::kBuildSettings);
        savedNavMeshSettings = GetManagerPtrFromContext(ManagerContext::kNavMeshSettings);
        BuildSettings* settings = Make<BuildSettings>();
        for (const char* path : {"Assets/Main.kavex", "Assets/Levels/Second.kavex", "Assets/Third.kavex"})
            settings->scenes.push_back(path);
        settings->AwakeFromLoad(kDefaultAwakeFromLoad);
        SetManagerPtrInContext(ManagerContext::kBuildSettings, settings);
    }
    ~SceneManagerFixture()
    {
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        for (PreloadManagerOperation* operation : operations)
            operation->Release();
        GlobalCallbacks::Get().didAddRootToScene.Unregister(RecordSceneRootAdded);
        for (int id : gameObjects)
            if (GameObject* gameObject = Object::IDToPointer<GameObject>(id))
                DestroyObjectHighLevel(gameObject, true);
        for (int id : PersistentManagerTestObject::s_AwakeOrder)
            if (Object* object = Object::IDToPointer(id))
                DestroySingleObject(object);
        PersistentManagerTestObject::s_AwakeOrder.clear();
        scenes.UnloadAllScenesWithoutDestroyingGameObjects();
        scenes.GetDontDestroyOnLoadScene().ClearRoots();
        GetPreloadManager().Stop();
        GlobalCallbacks::Get().didMergeScenes.Unregister(RecordMerge);
        RuntimeSceneManager::SetScriptNotifications(savedNotifications);
        s_EventManager = nullptr;
        SetManagerPtrInContext(ManagerContext::kBuildSettings, savedBuildSettings);
        SetManagerPtrInContext(ManagerContext::kNavMeshSettings, savedNavMeshSettings);
    }

    KavexScene& NamedScene(const char* name)
    {
        KavexScene& scene = *scenes.CreateScene();
        scene.SetName(name);
        return scene;
    }

    // A root game object with a transform, in `scene` (or in none).
    GameObject& Root(const char* name, KavexScene* scene, Transform* parent = nullptr)
    {
        GameObject& gameObject = CreateGameObject(name, "Transform", nullptr);
        gameObjects.push_back(gameObject.GetInstanceID());
        Transform& transform = *gameObject.QueryTransform();
        KavexScene::RemoveRootFromScene(transform);
        if (parent != nullptr)
            transform.SetParent(parent);
        else if (scene != nullptr)
            KavexScene::AddRootToScene(*scene, transform);
        return gameObject;
    }

    static std::vector<std::string> RootNames(KavexScene& scene)
    {
        std::vector<std::string> names;
        for (ListNode<Transform>& link : scene.GetRoots())
            names.push_back(link.GetData()->GetGameObjectPtr()->GetName());
        return names;
    }

    // The file the build's level `index` is read from: test objects 1 to 3.
    void StoreLevel(int index)
    {
        const core::string path = Format("level%d", index);
        paths.push_back(path);
        StoreObjects(path, {1, 2, 3});
    }

    template<class T>
    T* Keep(T* operation)
    {
        if (operation != nullptr)
            operations.push_back(operation);
        return operation;
    }

    RuntimeSceneManager& scenes;
    RuntimeSceneManager::ScriptNotifications savedNotifications;
    Object* savedBuildSettings = nullptr;
    Object* savedNavMeshSettings = nullptr;
    std::vector<int> gameObjects;
    std::vector<PreloadManagerOperation*> operations;
};

typedef std::vector<std::string> Events;
} // namespace

UNIT_TEST_SUITE(RuntimeSceneManager)
{
    // Requests by name or build index against the build's three scenes:
    // found, scene path, level path, shared-assets path, build index.
    PARAMETRIC_TEST_SOURCE(GetSceneBuildInfo_ResolvesNamesAndIndicesOfTheBuild, (const char*, int, const char*))
    {
        testCase.WithValues("Second", -1, "1 Assets/Levels/Second.kavex level1 sharedassets1.assets 1");
        testCase.WithValues("second", -1, "1 Assets/Levels/Second.kavex level1 sharedassets1.assets 1");
        testCase.WithValues("", 2, "1 Assets/Third.kavex level2 sharedassets2.assets 2");
        // The index wins over the name.
        testCase.WithValues("Second", 0, "1 Assets/Main.kavex level0 sharedassets0.assets 0");
        testCase.WithValues("Missing", -1, "0    -1");
        testCase.WithValues("", 3, "0    3");
        // Every negative index but -1 fails, the name is not looked at.
        testCase.WithValues("Second", -5, "0    -5");
    }
    PARAMETRIC_TEST(GetSceneBuildInfo_ResolvesNamesAndIndicesOfTheBuild,
                    (const char* name, int index, const char* expected))
    {
        SceneManagerFixture fixture;
        SceneBuildInfo info;
        info.scenePath = "stale";
        const bool found = GetSceneBuildInfo(name, index, info);
        CHECK_EQUAL(expected, Format("%d %s %s %s %d", found ? 1 : 0, info.scenePath.c_str(), info.levelPath.c_str(),
                                     info.sharedAssetsPath.c_str(), info.buildIndex));
    }

    // A request that resolves to nothing logs why and creates no scene.
    PARAMETRIC_TEST_SOURCE(LoadSceneAsyncByNameOrBuildIndex_OfAnUnknownScene_LogsWhy, (const char*, int, const char*))
    {
        testCase.WithValues("", -1, "Cannot load scene: Invalid scene name (empty string) and invalid build index -1");
        testCase.WithValues("Missing", -5,
                            "Scene 'Missing' couldn't be loaded because it has not been added to the build settings "
                            "or the AssetBundle has not been loaded.\nTo add a scene to the build settings use the "
                            "menu File->Build Settings...");
        testCase.WithValues("", 7,
                            "Scene with build index: 7 couldn't be loaded because it has not been added to the build "
                            "settings.\nTo add a scene to the build settings use the menu File->Build Settings...");
    }
    PARAMETRIC_TEST(LoadSceneAsyncByNameOrBuildIndex_OfAnUnknownScene_LogsWhy,
                    (const char* name, int index, const char* message))
    {
        SceneManagerFixture fixture;
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, message);
        CHECK(fixture.scenes.LoadSceneAsyncByNameOrBuildIndex(name, index, RuntimeSceneManager::kAdditive, false) ==
              nullptr);
        CHECK_EQUAL(0u, fixture.scenes.GetSceneCount());
    }

    TEST_FIXTURE(SceneManagerFixture, LoadByName_ListsTheSceneAsLoadingAtOnce_AndTheFirstLoadedBecomesActive)
    {
        StoreLevel(1);
        LoadSceneOperation* operation =
            Keep(scenes.LoadSceneAsyncByNameOrBuildIndex("Second", -1, RuntimeSceneManager::kAdditive, false));
        CHECK_NOT_NULL(operation);
        if (operation == nullptr)
            return;
        KavexScene* scene = operation->GetScene();
        CHECK_EQUAL(1u, scenes.GetSceneCount());
        CHECK_EQUAL(KavexScene::kLoading, scene->GetLoadingState());
        CHECK_EQUAL(0, scenes.GetLoadedSceneCount());
        CHECK_EQUAL("Assets/Levels/Second.kavex", scene->GetPath());
        CHECK_EQUAL("sharedassets1.assets", scene->GetSharedAssetsPath());
        CHECK_EQUAL(1, scene->GetBuildIndex());
        CHECK_EQUAL("Loading level1", operation->GetDebugName());
        // The scene list, the waiting list and the operation.
        CHECK_EQUAL(3, scene->GetRefCount());

        GetPreloadManager().WaitForAllAsyncOperationsToComplete();

        CHECK(!operation->HasError());
        CHECK_EQUAL(KavexScene::kLoaded, scene->GetLoadingState());
        CHECK_EQUAL(2, scene->GetRefCount());
        CHECK(scenes.GetActiveScene() == scene);
        CHECK(Events({"active none>Second", "loaded Second 1"}) == s_SceneEvents);
    }

    TEST_FIXTURE(SceneManagerFixture, IntegrationBracket_TheIntegratingSceneStandsInForTheActiveOne)
    {
        KavexScene& scene = NamedScene("Integrating");
        scene.SetLoadingState(KavexScene::kLoading);
        scenes.BeginIntegrateMainThread(&scene);
        CHECK(scenes.GetActiveScene() == &scene);
        // A transform that wakes meanwhile joins it.
        GameObject& woken = CreateGameObject("woken", "Transform", nullptr);
        gameObjects.push_back(woken.GetInstanceID());
        CHECK(woken.QueryTransform()->GetRootScene() == &scene);

        scenes.EndIntegrateMainThread(&scene, RuntimeSceneManager::kSingle);
        CHECK(scene.IsLoaded());
        CHECK(scenes.GetActiveScene() == &scene);
        CHECK(Events({"active none>Integrating", "loaded Integrating 0"}) == s_SceneEvents);
    }

    TEST_FIXTURE(SceneManagerFixture, FirstSceneLoad_ReplacesTheBootstrapScene_KeepingSurvivors)
    {
        StoreLevel(0);
        KavexScene* bootstrap = scenes.PrepareNewBootstrapScene();
        bootstrap->SetName("Bootstrap");
        const int doomed = Root("doomed", bootstrap).GetInstanceID();
        GameObject& survivor = Root("survivor", bootstrap);
        CHECK(scenes.DontDestroyOnLoad(survivor));
        s_SceneEvents.clear();

        KavexScene* first = scenes.LoadScene("Assets/Main.kavex", "level0", "sharedassets0.assets", KavexGUID(), 0,
                                             RuntimeSceneManager::kFirstScene);

        CHECK(Object::IDToPointer(doomed) == nullptr);
        CHECK(Object::IDToPointer(survivor.GetInstanceID()) != nullptr);
        CHECK(RootNames(scenes.GetDontDestroyOnLoadScene()) == Events({"survivor"}));
        CHECK_EQUAL(1u, scenes.GetSceneCount());
        CHECK(scenes.GetActiveScene() == first);
        CHECK(first->IsLoaded());
        CHECK_EQUAL(3u, PersistentManagerTestObject::s_AwakeOrder.size());
        CHECK(Events({"unloaded Bootstrap", "active none>Main", "loaded Main 2"}) == s_SceneEvents);
    }

    TEST_FIXTURE(SceneManagerFixture, SetActiveScene_RefusesUnloadedAndActiveScenes_AndSwitchesLevelManagers)
    {
        KavexScene& a = NamedScene("A");
        KavexScene& b = NamedScene("B");
        CHECK(scenes.SetActiveScene(a));
        CHECK(!scenes.SetActiveScene(a));
        CHECK(GetManagerPtrFromContext(ManagerContext::kNavMeshSettings) ==
              a.GetLevelGameManager(ManagerContext::kNavMeshSettings));
        CHECK(scenes.SetActiveScene(b));
        CHECK(GetManagerPtrFromContext(ManagerContext::kNavMeshSettings) ==
              b.GetLevelGameManager(ManagerContext::kNavMeshSettings));
        CHECK(scenes.IsLevelManagerOwnedByScene(
            static_cast<GameManager*>(a.GetLevelGameManager(ManagerContext::kNavMeshSettings))));

        a.SetLoadingState(KavexScene::kLoading);
        CHECK(!scenes.SetActiveScene(a));
        a.SetLoadingState(KavexScene::kLoaded);
        CHECK(Events({"active none>A", "active A>B"}) == s_SceneEvents);
    }

    // Deleting the active scene leaves no active scene, never a pointer to
    // the freed one: a game object made afterwards joins no dead scene.
    TEST_FIXTURE(SceneManagerFixture, RemoveAndDeleteScene_OfTheActiveScene_LeavesNoActiveScene)
    {
        KavexScene& doomed = NamedScene("Doomed");
        CHECK(scenes.SetActiveScene(doomed));
        doomed.UnloadSceneObjects();
        doomed.UnloadLevelGameManagers();
        CHECK(scenes.RemoveAndDeleteScene(&doomed));
        CHECK(scenes.GetActiveScene() == nullptr);
        GameObject& made = CreateGameObject("AfterTheScene", "Transform", nullptr);
        gameObjects.push_back(made.GetInstanceID());
        CHECK(made.QueryTransform()->GetScene() == nullptr);
    }

    TEST_FIXTURE(SceneManagerFixture, UnloadScene_OfTheOnlyLoadedScene_WarnsAndKeepsIt)
    {
        KavexScene& only = NamedScene("Only");
        only.SetPathAndGUID("Assets/Only.kavex", KavexGUID());
        Root("kept", &only);
        ExpectFailureTriggeredByTest(Testing::kExpectFailureWarning,
                                     "Unloading the last loaded scene Assets/Only.kavex(build index: -1), is not "
                                     "supported.");
        CHECK(!scenes.UnloadScene(&only));
        CHECK(only.IsLoaded());
        CHECK_EQUAL(1u, only.GetRootCount());
        CHECK(s_SceneEvents.empty());
    }

    namespace
    {
    int s_RootAliveWhenActiveChanged = -1;
    int s_WatchedRoot = 0;
    void NoteWhetherRootLives(KavexScene*, KavexScene*)
    {
        s_RootAliveWhenActiveChanged = Object::IDToPointer(s_WatchedRoot) != nullptr ? 1 : 0;
    }
    } // namespace

    TEST_FIXTURE(SceneManagerFixture, UnloadScene_OfTheActiveScene_ActivatesAnotherBeforeItsRootsDie)
    {
        KavexScene& a = NamedScene("A");
        KavexScene& b = NamedScene("B");
        CHECK(scenes.SetActiveScene(a));
        s_WatchedRoot = Root("root", &a).GetInstanceID();
        const int handle = a.GetHandle();
        const int managerID =
            a.GetLevelGameManagerID(ManagerContext::kNavMeshSettings - ManagerContext::kOcclusionCullingSettings);
        s_SceneEvents.clear();
        s_RootAliveWhenActiveChanged = -1;
        GlobalCallbacks::Get().activeSceneChanged.Register(NoteWhetherRootLives);
        const bool unloaded = scenes.UnloadScene(&a);
        GlobalCallbacks::Get().activeSceneChanged.Unregister(NoteWhetherRootLives);

        CHECK(unloaded);
        CHECK_EQUAL(1, s_RootAliveWhenActiveChanged);
        CHECK(scenes.GetActiveScene() == &b);
        CHECK(Object::IDToPointer(s_WatchedRoot) == nullptr);
        CHECK(Object::IDToPointer(managerID) == nullptr);
        CHECK(scenes.GetScene(handle) == nullptr);
        // The scene was still listed when scripts heard of its unload.
        CHECK(Events({"active A>B", "unloaded A"}) == s_SceneEvents);
    }

    TEST_FIXTURE(SceneManagerFixture, UnloadSceneAsync_RefusesScenesThatAreLoadingOrUnloading_Silently)
    {
        KavexScene& a = NamedScene("A");
        NamedScene("B");
        NamedScene("C");
        UnloadSceneOperation* operation = Keep(scenes.UnloadSceneAsync(&a));
        CHECK_NOT_NULL(operation);
        CHECK_EQUAL(KavexScene::kUnloading, a.GetLoadingState());
        CHECK(scenes.UnloadSceneAsync(&a) == nullptr);
        CHECK(!scenes.UnloadScene(&a));
        KavexScene& loading = NamedScene("Loading");
        loading.SetLoadingState(KavexScene::kLoading);
        CHECK(scenes.UnloadSceneAsync(&loading) == nullptr);
        loading.SetLoadingState(KavexScene::kLoaded);
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        CHECK(scenes.FindSceneByName("A") == nullptr);
        CHECK(Events({"unloaded A"}) == s_SceneEvents);
    }

    TEST_FIXTURE(SceneManagerFixture, MergeScenes_AppendsTheSourceRootsInOrderThenDeletesTheSource)
    {
        KavexScene& source = NamedScene("Source");
        KavexScene& destination = NamedScene("Destination");
        Root("d1", &destination);
        Root("s1", &source);
        Root("s2", &source);
        const int sourceHandle = source.GetHandle();
        GlobalCallbacks::Get().didAddRootToScene.Register(RecordSceneRootAdded);
        s_SceneEvents.clear();

        CHECK(scenes.MergeScenes(source, destination));

        CHECK(RootNames(destination) == Events({"d1", "s1", "s2"}));
        for (ListNode<Transform>& link : destination.GetRoots())
            CHECK(link.GetData()->GetRootScene() == &destination);
        CHECK(scenes.GetScene(sourceHandle) == nullptr);
        CHECK(destination.IsLoaded());
        // No root announced itself again.
        CHECK(Events({"merge Source>Destination", "unloaded Source"}) == s_SceneEvents);
    }

    TEST_FIXTURE(SceneManagerFixture, DontDestroyOnLoad_MovesTheRootOnce_AndRefusesChildrenAndOtherObjects)
    {
        KavexScene& scene = NamedScene("Scene");
        GameObject& root = Root("root", &scene);
        GameObject& child = Root("child", nullptr, root.QueryTransform());
        GlobalCallbacks::Get().didAddRootToScene.Register(RecordSceneRootAdded);

        // Through a component, and twice: once at the end of the list.
        CHECK(scenes.DontDestroyOnLoad(*root.QueryTransform()));
        CHECK(scenes.DontDestroyOnLoad(root));
        KavexScene& survivors = scenes.GetDontDestroyOnLoadScene();
        CHECK(RootNames(survivors) == Events({"root"}));
        CHECK(scene.IsEmpty());
        CHECK(root.QueryTransform()->GetRootScene() == &survivors);

        std::set<int> ids = {12345};
        scenes.CollectDontDestroyOnLoadObjects(ids);
        CHECK(ids.count(12345) == 0);
        CHECK(ids.count(root.GetInstanceID()) == 1);
        CHECK(ids.count(child.GetInstanceID()) == 1);

        ExpectFailureTriggeredByTest(Testing::kExpectFailureWarning,
                                     "DontDestroyOnLoad only work for root GameObjects or components on root "
                                     "GameObjects.");
        CHECK(!scenes.DontDestroyOnLoad(child));
        NavMeshSettings* notAGameObject = Make<NavMeshSettings>();
        CHECK(!scenes.DontDestroyOnLoad(*notAGameObject));
        CHECK(Events({"root root", "root root"}) == s_SceneEvents);
    }

    TEST_FIXTURE(SceneManagerFixture, Lookups_FindScenesByHandlePathNameAndBuildIndex)
    {
        KavexScene& level = NamedScene("x");
        level.SetPathAndGUID("Assets/Level.kavex", KavexGUID());
        level.SetBuildIndex(2);
        KavexScene& nested = NamedScene("Sub/Part");
        KavexScene& survivors = scenes.GetDontDestroyOnLoadScene();

        CHECK(scenes.GetScene(level.GetHandle()) == &level);
        CHECK(scenes.GetScene(survivors.GetHandle()) == &survivors);
        CHECK(scenes.GetScene(0) == nullptr);
        CHECK_EQUAL("DontDestroyOnLoad", survivors.GetName());
        CHECK(scenes.FindSceneByName("DontDestroyOnLoad") == nullptr);
        CHECK(scenes.FindSceneByName("level") == &level);
        CHECK(scenes.FindSceneByName("Leve") == nullptr);
        CHECK(scenes.FindSceneByName("part") == &nested);
        CHECK(scenes.FindSceneByName("SUB/PART") == &nested);
        CHECK(scenes.FindSceneByName("Other/Part") == nullptr);
        CHECK(scenes.FindSceneByPath("Assets/Level.kavex") == &level);
        CHECK(scenes.FindSceneByPath("assets/level.kavex") == nullptr);
        CHECK(scenes.FindSceneByBuildIndex(2) == &level);
        CHECK(scenes.FindSceneByBuildIndex(5) == nullptr);

        dynamic_array<int> handles(kMemTempAlloc);
        handles.push_back(nested.GetHandle());
        handles.push_back(12345);
        handles.push_back(level.GetHandle());
        dynamic_array<KavexScene*> found(kMemTempAlloc);
        scenes.GetScenes(handles, found);
        CHECK_EQUAL(2u, found.size());
        if (found.size() == 2u)
            CHECK(found[0] == &nested && found[1] == &level);
    }

    TEST_FIXTURE(SceneManagerFixture, UnloadAllScenesWithoutDestroyingGameObjects_KeepsLoadingScenesAndTheObjects)
    {
        KavexScene& loaded = NamedScene("Loaded");
        KavexScene& loading = NamedScene("Loading");
        CHECK(scenes.SetActiveScene(loaded));
        GameObject& loose = Root("loose", &loaded);
        Root("pending", &loading);
        loading.SetLoadingState(KavexScene::kLoading);
        s_SceneEvents.clear();

        scenes.UnloadAllScenesWithoutDestroyingGameObjects();

        CHECK_EQUAL(1u, scenes.GetSceneCount());
        CHECK(scenes.GetSceneAt(0) == &loading);
        CHECK_EQUAL(1u, loading.GetRootCount());
        CHECK(scenes.GetActiveScene() == nullptr);
        CHECK(Object::IDToPointer(loose.GetInstanceID()) != nullptr);
        CHECK(loose.QueryTransform()->GetRootScene() == nullptr);
        CHECK(Events({"unloaded Loaded"}) == s_SceneEvents);
        loading.SetLoadingState(KavexScene::kLoaded);
    }

    TEST_FIXTURE(SceneManagerFixture, ClearAndUnloadWaitingForLoadingScenes_RemovesEveryPendingScene)
    {
        StoreLevel(2);
        NamedScene("Current");
        LoadSceneOperation* operation =
            Keep(scenes.LoadSceneAsyncByNameOrBuildIndex("", 2, RuntimeSceneManager::kAdditive, false));
        KavexScene* pending = operation->GetScene();
        const int handle = pending->GetHandle();
        scenes.ClearAndUnloadWaitingForLoadingScenes();

        CHECK(scenes.GetScene(handle) == nullptr);
        CHECK_EQUAL(1u, scenes.GetSceneCount());
        // Only the operation holds it now; when it completes, nothing of it
        // stays and nobody hears of it.
        CHECK_EQUAL(1, pending->GetRefCount());
        s_SceneEvents.clear();
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        CHECK(operation->IsDone());
        CHECK_EQUAL(KavexScene::kNotLoaded, pending->GetLoadingState());
        CHECK(pending->IsEmpty());
        CHECK_EQUAL(0, pending->GetLevelGameManagerID(ManagerContext::kNavMeshSettings -
                                                      ManagerContext::kOcclusionCullingSettings));
        CHECK(scenes.GetActiveScene() == nullptr);
        CHECK(s_SceneEvents.empty());
    }

    namespace
    {
    // The script side: the core module's SceneManager raises its events to
    // a recorder script, which may throw from its unload handler.
    std::string ScriptSceneEvents()
    {
        MonoObject* taken = TestScripts::CallStatic("SceneRecorder", "Take", nullptr, 0);
        return MonoStringToCpp(reinterpret_cast<MonoString*>(taken)).c_str();
    }
    void SetUnloadThrows(bool throws)
    {
        uint8_t value = throws ? 1 : 0;
        void* arguments[] = {&value};
        TestScripts::CallStatic("SceneRecorder", "ThrowOnUnload", arguments, 1);
    }
    } // namespace

    TEST_FIXTURE(SceneManagerFixture, ScriptNotifications_ReachTheScriptClassAndSurviveAThrowingHandler)
    {
        TestScripts::CallStatic("SceneRecorder", "Listen", nullptr, 0);
        RuntimeSceneManager::SetScriptNotifications(RuntimeSceneManager::GetDefaultScriptNotifications());
        ScriptSceneEvents();
        KavexScene& a = NamedScene("A");
        KavexScene& b = NamedScene("B");
        const int handleA = a.GetHandle();
        CHECK(scenes.SetActiveScene(a));
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "handler failed");
        SetUnloadThrows(true);
        CHECK(scenes.UnloadScene(&a));
        SetUnloadThrows(false);
        b.SetLoadingState(KavexScene::kLoading);
        scenes.BeginIntegrateMainThread(&b);
        scenes.EndIntegrateMainThread(&b, RuntimeSceneManager::kAdditive);

        const core::string expected = Format("active 0>%d; active %d>%d; unloaded %d; loaded %d 1", handleA, handleA,
                                             b.GetHandle(), handleA, b.GetHandle());
        CHECK_EQUAL(expected.c_str(), ScriptSceneEvents());
    }
}
