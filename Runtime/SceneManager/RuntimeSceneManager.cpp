#include "Runtime/SceneManager/RuntimeSceneManager.h"

#include <algorithm>

#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/PreloadManager/LoadSceneOperation.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/PreloadManager/UnloadOperations.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const char* const kSceneManagerSource = "Runtime/SceneManager/SceneManager";
const char* const kDontDestroyOnLoadScenePath = "DontDestroyOnLoad";

RuntimeSceneManager* gSceneManager = nullptr;

void LogSceneManagerMessage(const core::string& message, LogMessageFlags flags)
{
    DebugStringToFile(message, 0, kSceneManagerSource, 0, flags);
}

bool ContainsScene(const dynamic_array<KavexScene*>& scenes, const KavexScene* scene)
{
    return std::find(scenes.begin(), scenes.end(), scene) != scenes.end();
}

// Erases the first entry of `scene`, keeping the order of the rest.
bool EraseScene(dynamic_array<KavexScene*>& scenes, const KavexScene* scene)
{
    dynamic_array<KavexScene*>::iterator found = std::find(scenes.begin(), scenes.end(), scene);
    if (found == scenes.end())
        return false;
    scenes.erase(found);
    return true;
}

// --- Script notifications ----------------------------------------------------

// The script value of a scene is a record holding only its handle.
struct ScriptingSceneValue
{
    int handle;
};

// The static methods of the script class SceneManager, when the core module
// has them (a missing method does nothing); a handler's exception is logged
// by the invocation and the manager carries on.
void ScriptSceneLoaded(int handle, RuntimeSceneManager::LoadingMode mode)
{
    const ScriptingSceneValue scene = {handle};
    ScriptingInvocation invocation(GetCoreScriptingClasses().internal_SceneLoaded);
    invocation.AddStruct(&scene);
    invocation.AddEnum(static_cast<int>(mode));
    invocation.Invoke();
}

void ScriptSceneUnloaded(int handle)
{
    const ScriptingSceneValue scene = {handle};
    ScriptingInvocation invocation(GetCoreScriptingClasses().internal_SceneUnloaded);
    invocation.AddStruct(&scene);
    invocation.Invoke();
}

void ScriptActiveSceneChanged(int previousHandle, int nextHandle)
{
    const ScriptingSceneValue previous = {previousHandle};
    const ScriptingSceneValue next = {nextHandle};
    ScriptingInvocation invocation(GetCoreScriptingClasses().internal_ActiveSceneChanged);
    invocation.AddStruct(&previous);
    invocation.AddStruct(&next);
    invocation.Invoke();
}

RuntimeSceneManager::ScriptNotifications gScriptNotifications = {ScriptSceneLoaded, ScriptSceneUnloaded,
                                                                 ScriptActiveSceneChanged};

// --- Scene names ---------------------------------------------------------------

// FindSceneByName's matcher: a text without '/' matches the last path
// component of a scene's name, one with '/' the whole name; both ignore
// ASCII case and must have the same length.
class CompareSceneName
{
public:
    explicit CompareSceneName(const core::string& text) : m_Text(text), m_LastComponent(GetLastPathNameComponent(text))
    {
    }

    bool operator()(const KavexScene* scene) const
    {
        if (m_LastComponent.size() == m_Text.size())
        {
            const core::string name = GetLastPathNameComponent(scene->GetName());
            return name.size() == m_Text.size() && StrICmp(name.c_str(), m_Text.c_str()) == 0;
        }
        const core::string& name = scene->GetName();
        return name.size() == m_Text.size() && StrICmp(name.c_str(), m_Text.c_str()) == 0;
    }

private:
    const core::string& m_Text;
    core::string m_LastComponent;
};

RegisterRuntimeInitializeAndCleanup gSceneManagerInitialization(StaticInitializeRuntimeSceneManager,
                                                                StaticDestroyRuntimeSceneManager, 0);
} // namespace

CallbackArray2<const RuntimeSceneManager::SceneTiming&, const core::string&> RuntimeSceneManager::sceneTiming;

RuntimeSceneManager::ScriptNotifications
RuntimeSceneManager::SetScriptNotifications(const ScriptNotifications& notifications)
{
    const ScriptNotifications previous = gScriptNotifications;
    gScriptNotifications = notifications;
    return previous;
}

RuntimeSceneManager::ScriptNotifications RuntimeSceneManager::GetDefaultScriptNotifications()
{
    return ScriptNotifications{ScriptSceneLoaded, ScriptSceneUnloaded, ScriptActiveSceneChanged};
}

// --- Resolving requests --------------------------------------------------------

bool GetSceneBuildInfo(const core::string& name, int buildIndex, SceneBuildInfo& out)
{
    out.scenePath.clear();
    out.levelPath.clear();
    out.sharedAssetsPath.clear();
    out.buildIndex = -1;

    BuildSettings* buildSettings = GetBuildSettingsPtr();
    const unsigned sceneCount = buildSettings != nullptr ? static_cast<unsigned>(buildSettings->GetSceneCount()) : 0;
    if (buildIndex != -1)
    {
        out.buildIndex = buildIndex;
        // Unsigned, so that every negative index but -1 fails here too.
        if (static_cast<unsigned>(buildIndex) >= sceneCount)
            return false;
        out.scenePath = buildSettings->scenes[buildIndex];
        out.levelPath = buildSettings->GetScenePathName(buildIndex);
    }
    else
    {
        AssetBundleManager* bundles = GetAssetBundleManager();
        core::string scenePath;
        core::string levelPath;
        if (bundles != nullptr && bundles->GetAssetBundleScenePaths(name, scenePath, levelPath) &&
            GetPersistentManager().HasMemoryOrCachedSerializedFile(levelPath))
        {
            out.scenePath = scenePath;
            out.levelPath = levelPath;
            out.sharedAssetsPath = levelPath + ".sharedAssets";
            return true;
        }
        out.buildIndex = buildSettings != nullptr ? buildSettings->GetSceneIndex(name) : -1;
        if (out.buildIndex >= 0 && static_cast<unsigned>(out.buildIndex) < sceneCount)
        {
            out.scenePath = buildSettings->scenes[out.buildIndex];
            out.levelPath = buildSettings->GetScenePathName(out.buildIndex);
        }
    }
    if (out.scenePath.empty() && out.levelPath.empty())
        return false;
    out.sharedAssetsPath = Format("sharedassets%d.assets", out.buildIndex);
    return true;
}

// --- Construction --------------------------------------------------------------

RuntimeSceneManager::RuntimeSceneManager()
    : m_Scenes(kMemSceneManager), m_WaitingForLoadingScenes(kMemSceneManager), m_ActiveScene(nullptr),
      m_IntegratingScenes(kMemSceneManager),
      m_DontDestroyOnLoadScene(AllocateNextLowestInstanceID(), kMemSceneManager, kDontDestroyOnLoadScenePath,
                               core::string(), KavexGUID(), -1)
{
    m_DontDestroyOnLoadScene.SetLoadingState(KavexScene::kLoaded);
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    callbacks.garbageCollectSharedAssets.Register(MarkLevelGameManagerDependencies);
    callbacks.didUnloadScene.Register(SceneWasUnloaded);
    callbacks.activeSceneChanged.Register(ActiveSceneChanged);
}

RuntimeSceneManager::~RuntimeSceneManager()
{
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    callbacks.activeSceneChanged.Unregister(ActiveSceneChanged);
    callbacks.didUnloadScene.Unregister(SceneWasUnloaded);
    callbacks.garbageCollectSharedAssets.Unregister(MarkLevelGameManagerDependencies);
    m_DontDestroyOnLoadScene.ClearRoots();
    // The manager's own references: the scenes still listed and those
    // waiting for their loads.
    for (KavexScene* scene : m_WaitingForLoadingScenes)
        scene->Release();
    for (KavexScene* scene : m_Scenes)
    {
        scene->ClearRoots();
        scene->Release();
    }
}

RuntimeSceneManager* GetSceneManager()
{
    return gSceneManager;
}

void StaticInitializeRuntimeSceneManager(void*)
{
    if (gSceneManager == nullptr)
        gSceneManager = KAVEX_NEW_AS_ROOT(RuntimeSceneManager, kMemSceneManager, "Runtime", "RuntimeSceneManager")();
}

void StaticDestroyRuntimeSceneManager(void*)
{
    if (gSceneManager == nullptr)
        return;
    KAVEX_DELETE(gSceneManager, kMemSceneManager);
    gSceneManager = nullptr;
}

// --- Loading -------------------------------------------------------------------

LoadSceneOperation* RuntimeSceneManager::LoadSceneAsyncByNameOrBuildIndex(const core::string& name, int buildIndex,
                                                                          LoadingMode mode, bool mustCompleteNextFrame)
{
    SceneBuildInfo info;
    if (GetSceneBuildInfo(name, buildIndex, info))
    {
        KavexScene* scene = nullptr;
        return LoadSceneAsync(info.scenePath, info.levelPath, info.sharedAssetsPath, KavexGUID(), info.buildIndex, mode,
                              mustCompleteNextFrame, scene);
    }
    if (buildIndex >= 0)
        LogSceneManagerMessage(Format("Scene with build index: %d couldn't be loaded because it has not been added to "
                                      "the build settings.\nTo add a scene to the build settings use the menu "
                                      "File->Build Settings...",
                                      buildIndex),
                               kLogFlagError);
    else if (!name.empty())
        LogSceneManagerMessage(Format("Scene '%s' couldn't be loaded because it has not been added to the build "
                                      "settings or the AssetBundle has not been loaded.\nTo add a scene to the build "
                                      "settings use the menu File->Build Settings...",
                                      name.c_str()),
                               kLogFlagError);
    else
        LogSceneManagerMessage(
            Format("Cannot load scene: Invalid scene name (empty string) and invalid build index %d", buildIndex),
            kLogFlagError);
    return nullptr;
}

LoadSceneOperation* RuntimeSceneManager::LoadSceneAsync(const core::string& scenePath, const core::string& levelPath,
                                                        const core::string& sharedAssetsPath, const KavexGUID& guid,
                                                        int buildIndex, LoadingMode mode, bool mustCompleteNextFrame,
                                                        KavexScene*& outScene)
{
    KavexScene* scene = KAVEX_NEW(KavexScene, kMemSceneLoad)(AllocateNextLowestInstanceID(), kMemSceneLoad, scenePath,
                                                             sharedAssetsPath, guid, buildIndex);
    outScene = scene;
    m_Scenes.push_back(scene);
    return LoadSceneAsyncInto(*scene, levelPath, mode, mustCompleteNextFrame);
}

LoadSceneOperation* RuntimeSceneManager::LoadSceneAsyncInto(KavexScene& scene, const core::string& levelPath,
                                                            LoadingMode mode, bool mustCompleteNextFrame)
{
    LoadSceneOperation* operation =
        NewAsyncOperation<LoadSceneOperation>(kMemFile, &scene, levelPath, mode, mustCompleteNextFrame);
    operation->SetDebugName(Format("Loading %s", levelPath.c_str()));
    scene.SetLoadingState(KavexScene::kLoading);
    scene.Retain();
    m_WaitingForLoadingScenes.push_back(&scene);
    GetPreloadManager().AddToQueue(operation);
    if (mode == kSingle || mode == kSingleWithoutAwake)
        CreateUnloadUnusedAssetsOperation(true)->Release();
    return operation;
}

KavexScene* RuntimeSceneManager::LoadScene(const core::string& scenePath, const core::string& levelPath,
                                           const core::string& sharedAssetsPath, const KavexGUID& guid, int buildIndex,
                                           LoadingMode mode)
{
    KavexScene* scene = nullptr;
    LoadSceneOperation* operation =
        LoadSceneAsync(scenePath, levelPath, sharedAssetsPath, guid, buildIndex, mode, true, scene);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    operation->Release();
    return scene;
}

bool RuntimeSceneManager::GetHasLateBoundSceneFromAssetBundle(const core::string& name, core::string& outScenePath,
                                                              core::string& outLevelPath)
{
    AssetBundleManager* bundles = GetAssetBundleManager();
    return bundles != nullptr && bundles->GetAssetBundleScenePaths(name, outScenePath, outLevelPath) &&
           GetPersistentManager().HasMemoryOrCachedSerializedFile(outLevelPath);
}

void RuntimeSceneManager::BeginIntegrateMainThread(KavexScene* scene)
{
    m_IntegratingScenes.push_back(scene);
}

void RuntimeSceneManager::EndIntegrateMainThread(KavexScene* scene, LoadingMode mode)
{
    AssertMsg(!m_IntegratingScenes.empty() && m_IntegratingScenes.back() == scene,
              "scene integrations must nest: the ending scene is the top of the stack");
    if (m_IntegratingScenes.empty())
        return;
    KavexScene* top = m_IntegratingScenes.back();
    if (top != nullptr)
        top->SetLoadingState(KavexScene::kLoaded);
    RemoveWaitingForLoadingScene(scene);
    m_IntegratingScenes.resize_uninitialized(m_IntegratingScenes.size() - 1);
    if (top != nullptr && !ContainsScene(m_Scenes, top))
    {
        // Unloaded while its load was pending (the player quit): what the
        // load brought goes with it, and nobody hears of a scene that is gone.
        top->UnloadSceneObjects();
        top->UnloadLevelGameManagers();
        top->SetLoadingState(KavexScene::kNotLoaded);
        return;
    }
    if (m_ActiveScene == nullptr && top != nullptr && top->IsLoaded())
    {
        m_ActiveScene = top;
        top->RegisterLevelGameManagersWithManagerContext();
        GlobalCallbacks::Get().activeSceneChanged.Invoke(nullptr, top);
    }
    gScriptNotifications.sceneLoaded(top != nullptr ? top->GetHandle() : 0, mode);
}

void RuntimeSceneManager::AbortIntegrateMainThread(KavexScene* scene)
{
    if (!m_IntegratingScenes.empty() && m_IntegratingScenes.back() == scene)
        m_IntegratingScenes.resize_uninitialized(m_IntegratingScenes.size() - 1);
    // The scene list's reference outlives the waiting list's.
    RemoveWaitingForLoadingScene(scene);
    scene->SetLoadingState(KavexScene::kNotLoaded);
    RemoveAndDeleteScene(scene);
}

// --- Creating, activating, unloading -------------------------------------------

KavexScene* RuntimeSceneManager::CreateScene()
{
    KavexScene* scene = KAVEX_NEW(KavexScene, kMemSceneManager)(AllocateNextLowestInstanceID(), kMemSceneManager,
                                                                core::string(), core::string(), KavexGUID(), -1);
    m_Scenes.push_back(scene);
    scene->CreateLevelGameManagers();
    scene->SetLoadingState(KavexScene::kLoaded);
    return scene;
}

KavexScene* RuntimeSceneManager::PrepareNewBootstrapScene()
{
    KavexScene* scene = CreateScene();
    SetActiveScene(*scene);
    return scene;
}

void RuntimeSceneManager::ActivateScene(KavexScene& scene)
{
    KavexScene* previous = m_ActiveScene;
    m_ActiveScene = &scene;
    scene.RegisterLevelGameManagersWithManagerContext();
    GlobalCallbacks::Get().activeSceneChanged.Invoke(previous, &scene);
}

bool RuntimeSceneManager::SetActiveScene(KavexScene& scene)
{
    if (!scene.IsLoaded() || m_ActiveScene == &scene)
        return false;
    ActivateScene(scene);
    return true;
}

int RuntimeSceneManager::GetLoadedSceneCount() const
{
    int count = 0;
    for (const KavexScene* scene : m_Scenes)
        if (scene->IsLoaded())
            ++count;
    return count;
}

bool RuntimeSceneManager::CanUnloadScene(KavexScene* scene)
{
    if (scene == nullptr || !ContainsScene(m_Scenes, scene))
        return false;
    switch (scene->GetLoadingState())
    {
        case KavexScene::kLoading:
        case KavexScene::kUnloading:
            return false;
        case KavexScene::kLoaded:
            break;
        default:
            return true;
    }
    if (GetLoadedSceneCount() != 1)
        return true;
    LogSceneManagerMessage(Format("Unloading the last loaded scene %s(build index: %d), is not supported. Please use "
                                  "SceneManager.LoadScene()/EditorSceneManager.OpenScene() to switch to another scene.",
                                  scene->GetPath().c_str(), scene->GetBuildIndex()),
                           kLogFlagScriptingWarning);
    return false;
}

bool RuntimeSceneManager::UnloadScene(KavexScene* scene)
{
    if (!CanUnloadScene(scene))
        return false;
    scene->SetLoadingState(KavexScene::kUnloading);
    UnloadSceneInternal(scene);
    RemoveAndDeleteScene(scene);
    return true;
}

UnloadSceneOperation* RuntimeSceneManager::UnloadSceneAsync(KavexScene* scene)
{
    if (!CanUnloadScene(scene))
        return nullptr;
    UnloadSceneOperation* operation = NewAsyncOperation<UnloadSceneOperation>(kMemDefault, scene);
    scene->SetLoadingState(KavexScene::kUnloading);
    operation->SetDebugName(Format("Unloading %s", scene->GetPath().c_str()));
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

void RuntimeSceneManager::UnloadSceneInternal(KavexScene* scene)
{
    if (scene == m_ActiveScene)
    {
        // Every caller passed CanUnloadScene, so another loaded scene exists.
        for (KavexScene* other : m_Scenes)
        {
            if (other != scene && other->IsLoaded())
            {
                ActivateScene(*other);
                break;
            }
        }
    }
    scene->UnloadSceneObjects();
    GlobalCallbacks::Get().didUnloadScene.Invoke(scene->GetHandle());
    scene->UnloadLevelGameManagers();
    scene->SetLoadingState(KavexScene::kNotLoaded);
}

bool RuntimeSceneManager::RemoveAndDeleteScene(KavexScene* scene)
{
    if (!EraseScene(m_Scenes, scene))
        return false;
    // The active scene is held without a reference: deleting it leaves no
    // active scene rather than a pointer to a freed one.
    if (m_ActiveScene == scene)
        m_ActiveScene = nullptr;
    scene->Release();
    return true;
}

bool RuntimeSceneManager::MergeScenes(KavexScene& source, KavexScene& destination)
{
    AssertMsg(&source != &destination, "a scene cannot be merged into itself");
    if (&source == &destination)
        return false;
    KavexScene::RootList& roots = source.GetRoots();
    while (!roots.empty())
    {
        ListNode<Transform>& link = *roots.begin();
        destination.GetRoots().push_back(link);
        if (Transform* root = link.GetData())
            root->SetRootSceneInternal(&destination);
    }
    GlobalCallbacks::Get().didMergeScenes.Invoke(&source, &destination);
    if (!CanUnloadScene(&source))
        return false;
    source.SetLoadingState(KavexScene::kUnloading);
    UnloadSceneInternal(&source);
    return RemoveAndDeleteScene(&source);
}

void RuntimeSceneManager::UnloadAllScenesWithoutDestroyingGameObjects()
{
    for (KavexScene* scene : m_Scenes)
        if (scene->IsLoaded())
            GlobalCallbacks::Get().didUnloadScene.Invoke(scene->GetHandle());

    dynamic_array<KavexScene*> kept(kMemSceneManager);
    dynamic_array<KavexScene*> dropped(kMemTempAlloc);
    for (KavexScene* scene : m_Scenes)
    {
        if (scene->GetLoadingState() == KavexScene::kLoading)
        {
            kept.push_back(scene);
            continue;
        }
        if (scene->IsLoaded())
            scene->UnloadLevelGameManagers();
        // Every dropped scene lets go of its roots: one that is unloading
        // can still hold roots that survived a single load (hidden objects
        // that are not saved), and they must not point at a deleted scene.
        scene->ClearRoots();
        dropped.push_back(scene);
    }
    m_Scenes.swap(kept);
    m_ActiveScene = nullptr;
    for (KavexScene* scene : dropped)
        scene->Release();
}

void RuntimeSceneManager::ClearAndUnloadWaitingForLoadingScenes()
{
    dynamic_array<KavexScene*> waiting(kMemTempAlloc);
    waiting.swap(m_WaitingForLoadingScenes);
    for (KavexScene* scene : waiting)
    {
        scene->Release();
        UnloadSceneInternal(scene);
        RemoveAndDeleteScene(scene);
    }
    dynamic_array<KavexScene*> none(kMemSceneManager);
    m_WaitingForLoadingScenes.swap(none);
}

void RuntimeSceneManager::RemoveWaitingForLoadingScene(KavexScene* scene)
{
    if (EraseScene(m_WaitingForLoadingScenes, scene))
        scene->Release();
}

// --- Surviving objects -----------------------------------------------------------

bool RuntimeSceneManager::DontDestroyOnLoad(Object& object)
{
    GameObject* gameObject = nullptr;
    if (object.Is<GameObject>())
        gameObject = static_cast<GameObject*>(&object);
    else if (object.Is<Kavex::Component>())
        gameObject = static_cast<Kavex::Component&>(object).GetGameObjectPtr();
    if (gameObject == nullptr)
        return false;

    Transform* transform = gameObject->QueryTransform();
    if (transform == nullptr || transform->GetParent() != nullptr)
    {
        LogSceneManagerMessage("DontDestroyOnLoad only work for root GameObjects or components on root GameObjects.",
                               kLogFlagScriptingWarning);
        return false;
    }
    KavexScene::RemoveRootFromScene(*transform);
    m_DontDestroyOnLoadScene.GetRoots().push_back(transform->GetSceneRootLink());
    transform->SetRootSceneInternal(&m_DontDestroyOnLoadScene);
    GlobalCallbacks::Get().didAddRootToScene.Invoke(*gameObject);
    return true;
}

void RuntimeSceneManager::CollectDontDestroyOnLoadObjects(std::set<int>& out)
{
    out.clear();
    for (ListNode<Transform>& link : m_DontDestroyOnLoadScene.GetRoots())
        if (Transform* root = link.GetData())
            if (GameObject* gameObject = root->GetGameObjectPtr())
                CollectPPtrs(*gameObject, out);
}

// --- Lookups -------------------------------------------------------------------

KavexScene* RuntimeSceneManager::GetScene(int handle)
{
    for (KavexScene* scene : m_Scenes)
        if (scene->GetHandle() == handle)
            return scene;
    if (handle == m_DontDestroyOnLoadScene.GetHandle())
        return &m_DontDestroyOnLoadScene;
    return nullptr;
}

void RuntimeSceneManager::GetScenes(const dynamic_array<int>& handles, dynamic_array<KavexScene*>& out)
{
    for (int handle : handles)
        if (KavexScene* scene = GetScene(handle))
            out.push_back(scene);
}

KavexScene* RuntimeSceneManager::FindSceneByPath(const core::string& path)
{
    for (KavexScene* scene : m_Scenes)
        if (scene->GetPath() == path)
            return scene;
    return nullptr;
}

KavexScene* RuntimeSceneManager::FindSceneByName(const core::string& name)
{
    const CompareSceneName matches(name);
    for (KavexScene* scene : m_Scenes)
        if (matches(scene))
            return scene;
    return nullptr;
}

KavexScene* RuntimeSceneManager::FindSceneByBuildIndex(int buildIndex)
{
    for (KavexScene* scene : m_Scenes)
        if (scene->GetBuildIndex() == buildIndex)
            return scene;
    return nullptr;
}

KavexScene* RuntimeSceneManager::GetActiveScene()
{
    if (m_ActiveScene != nullptr)
        return m_ActiveScene;
    return m_IntegratingScenes.empty() ? nullptr : m_IntegratingScenes.back();
}

KavexScene* RuntimeSceneManager::GetIntegratingScene()
{
    return m_IntegratingScenes.empty() ? GetActiveScene() : m_IntegratingScenes.back();
}

void RuntimeSceneManager::GetLoadedScenes(dynamic_array<KavexScene*>& out)
{
    out.reserve(out.size() + m_Scenes.size());
    for (KavexScene* scene : m_Scenes)
        if (scene->GetLoadingState() != KavexScene::kNotLoaded)
            out.push_back(scene);
}

bool RuntimeSceneManager::IsLevelManagerOwnedByScene(const GameManager* manager)
{
    for (KavexScene* scene : m_Scenes)
        if (scene->HasLevelGameManager(manager))
            return true;
    return false;
}

// --- The manager's own listeners -------------------------------------------------

void RuntimeSceneManager::MarkLevelGameManagerDependencies(GarbageCollectorThreadState& state)
{
    if (gSceneManager == nullptr)
        return;
    for (KavexScene* scene : gSceneManager->m_Scenes)
        scene->MarkLevelGameManagerDependencies(state);
}

void RuntimeSceneManager::SceneWasUnloaded(int handle)
{
    gScriptNotifications.sceneUnloaded(handle);
}

void RuntimeSceneManager::ActiveSceneChanged(KavexScene* previous, KavexScene* next)
{
    gScriptNotifications.activeSceneChanged(previous != nullptr ? previous->GetHandle() : 0,
                                            next != nullptr ? next->GetHandle() : 0);
}

void SceneLoadingLoop()
{
    Thread::Sleep(0.01);
}
