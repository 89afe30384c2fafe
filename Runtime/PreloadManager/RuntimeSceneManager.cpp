#include "Runtime/PreloadManager/RuntimeSceneManager.h"

#include <algorithm>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/PreloadManager/LoadSceneOperation.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/PreloadManager/UnloadOperations.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Format.h"

RuntimeSceneManager::RuntimeSceneManager()
    : m_Scenes(kMemSceneManager), m_IntegrationStack(kMemSceneManager), m_ActiveScene(nullptr), m_NextHandle(1)
{
}

RuntimeSceneManager::~RuntimeSceneManager()
{
    while (!m_Scenes.empty())
        RemoveAndDeleteScene(m_Scenes.back());
}

KavexScene* RuntimeSceneManager::CreateScene(const core::string& path)
{
    KavexScene* scene = KAVEX_NEW(KavexScene, kMemSceneManager)(kMemSceneManager, m_NextHandle++, path);
    m_Scenes.push_back(scene);
    return scene;
}

KavexScene* RuntimeSceneManager::GetScene(int handle)
{
    for (KavexScene* scene : m_Scenes)
        if (scene->GetHandle() == handle)
            return scene;
    return nullptr;
}

KavexScene* RuntimeSceneManager::GetIntegratingScene()
{
    return m_IntegrationStack.empty() ? m_ActiveScene : m_IntegrationStack.back();
}

void RuntimeSceneManager::BeginIntegrateMainThread(KavexScene* scene)
{
    m_IntegrationStack.push_back(scene);
}

void RuntimeSceneManager::EndIntegrateMainThread(KavexScene* scene, LoadingMode mode)
{
    Assert(!m_IntegrationStack.empty() && m_IntegrationStack.back() == scene);
    if (!m_IntegrationStack.empty())
        m_IntegrationStack.resize_uninitialized(m_IntegrationStack.size() - 1);
    scene->SetLoadingState(KavexScene::kLoaded);
    if (m_ActiveScene == nullptr || mode != kLoadSceneAdditive)
        m_ActiveScene = scene;
    sceneLoaded.Invoke(scene, static_cast<int>(mode));
}

void RuntimeSceneManager::AbortIntegrateMainThread(KavexScene* scene)
{
    if (!m_IntegrationStack.empty() && m_IntegrationStack.back() == scene)
        m_IntegrationStack.resize_uninitialized(m_IntegrationStack.size() - 1);
    if (std::find(m_Scenes.begin(), m_Scenes.end(), scene) != m_Scenes.end())
        RemoveAndDeleteScene(scene);
}

LoadSceneOperation* RuntimeSceneManager::LoadSceneAsyncInto(KavexScene* scene, const core::string& scenePath,
                                                            LoadingMode mode, bool mustCompleteNextFrame)
{
    LoadSceneOperation* operation =
        NewAsyncOperation<LoadSceneOperation>(kMemFile, scene, scenePath, mode, mustCompleteNextFrame);
    operation->SetDebugName(Format("Loading %s", scenePath.c_str()));
    scene->SetLoadingState(KavexScene::kLoading);
    GetPreloadManager().AddToQueue(operation);
    if (mode == kLoadSceneSingle)
        CreateUnloadUnusedAssetsOperation(true)->Release();
    return operation;
}

UnloadSceneOperation* RuntimeSceneManager::UnloadSceneAsync(KavexScene* scene)
{
    if (scene == nullptr || scene->GetLoadingState() != KavexScene::kLoaded)
        return nullptr;
    UnloadSceneOperation* operation = NewAsyncOperation<UnloadSceneOperation>(kMemDefault, scene);
    scene->SetLoadingState(KavexScene::kUnloading);
    operation->SetDebugName(Format("Unloading %s", scene->GetPath().c_str()));
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

void RuntimeSceneManager::UnloadSceneInternal(KavexScene* scene)
{
    // Collected first: destroying a root unlinks it from the list.
    dynamic_array<int> roots(kMemTempAlloc);
    for (ListNode<Transform>& link : scene->GetRoots())
        if (Transform* root = link.GetData())
            if (GameObject* gameObject = root->GetGameObjectPtr())
                roots.push_back(gameObject->GetInstanceID());
    for (int instanceID : roots)
    {
        GameObject* gameObject = Object::IDToPointer<GameObject>(instanceID);
        if (gameObject == nullptr || gameObject->IsPersistent() ||
            (gameObject->GetHideFlags() & kKeepMarkHideFlag) != 0)
            continue;
        DestroyObjectHighLevel(gameObject, true);
    }
}

void RuntimeSceneManager::RemoveAndDeleteScene(KavexScene* scene)
{
    dynamic_array<KavexScene*>::iterator found = std::find(m_Scenes.begin(), m_Scenes.end(), scene);
    if (found == m_Scenes.end())
        return;
    m_Scenes.erase(found);
    if (m_ActiveScene == scene)
        m_ActiveScene = m_Scenes.empty() ? nullptr : m_Scenes.back();
    GlobalCallbacks::Get().didUnloadScene.Invoke(scene->GetHandle());
    scene->Release();
}

void RuntimeSceneManager::SetDontDestroyOnLoad(int instanceID, bool keep)
{
    if (keep)
        m_DontDestroyOnLoad.insert(instanceID);
    else
        m_DontDestroyOnLoad.erase(instanceID);
}

void RuntimeSceneManager::CollectDontDestroyOnLoadObjects(std::set<int>& instanceIDs) const
{
    instanceIDs.insert(m_DontDestroyOnLoad.begin(), m_DontDestroyOnLoad.end());
}

RuntimeSceneManager& GetSceneManager()
{
    static RuntimeSceneManager* manager = KAVEX_NEW(RuntimeSceneManager, kMemSceneManager)();
    return *manager;
}

void UnloadGameScene()
{
    RuntimeSceneManager& manager = GetSceneManager();
    KavexScene* integrating = manager.GetIntegratingScene();
    dynamic_array<KavexScene*> old(kMemTempAlloc);
    for (size_t i = 0; i < manager.GetSceneCount(); ++i)
        if (manager.GetSceneAt(i) != integrating)
            old.push_back(manager.GetSceneAt(i));
    for (KavexScene* scene : old)
    {
        manager.UnloadSceneInternal(scene);
        manager.RemoveAndDeleteScene(scene);
    }
}

void PostprocessScene() {}

void VerifyNothingIsPersistentInLoadedScene(const core::string&) {}

void CleanupAfterLoad()
{
    GlobalCallbacks::Get().cleanupAfterLoad.Invoke();
}

void SceneLoadingLoop()
{
    Thread::Sleep(0.01);
}
