#include "Runtime/PreloadManager/LoadSceneOperation.h"

#include <set>

#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GameCode/ModuleInterfaces.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/WorldTeardown.h"
#include "Runtime/PreloadManager/SceneLoadServices.h"
#include "Runtime/PreloadManager/SubstanceSystem.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/PreloadData.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Utilities/Format.h"

namespace
{
ProfilerInformation gLoadLevelAsyncIntegrateMarker("Application.LoadLevelAsync Integrate", kProfilerLoading);

const float kSceneReadProgress = 0.9f;
// The transfer flag of objects read for a scene.
const uint32_t kSceneLoadTransferFlags = 0x10000000;
// The preload data of a shared-assets file is its object of local ID 1.
const int64_t kPreloadDataLocalID = 1;

void InvokeWhileLoading(bool loading)
{
    GlobalCallbacks::Get().whileLoading.Invoke(loading);
}

// Sends "OnLevelWasLoaded" with the build index to every loaded active game
// object.
void SendLevelWasLoadedToEveryone(int buildIndex)
{
    dynamic_array<Object*> gameObjects(kMemTempAlloc);
    Object::FindObjectsOfType(TypeOf<GameObject>(), gameObjects);
    dynamic_array<int> ids(kMemTempAlloc);
    for (Object* object : gameObjects)
        ids.push_back(object->GetInstanceID());
    // Resolved again one by one: a receiver may destroy others.
    for (int id : ids)
    {
        GameObject* gameObject = Object::IDToPointer<GameObject>(id);
        if (gameObject == nullptr || !gameObject->IsActive())
            continue;
        MessageData data;
        data.SetData(buildIndex, TypeOf<int>());
        gameObject->SendMessageAny(kLevelWasLoaded, data);
    }
}
} // namespace

LoadSceneOperation::LoadSceneOperation(MemLabelId label, KavexScene* scene, const core::string& scenePath,
                                       RuntimeSceneManager::LoadingMode mode, bool mustCompleteNextFrame)
    : LoadOperation(label), m_Scene(scene), m_ScenePath(scenePath), m_AwakeQueue(label), m_LoadingMode(mode),
      m_AllowSceneActivation(true), m_IntegrationDeferred(false), m_MustCompleteNextFrame(mustCompleteNextFrame),
      m_SceneFileMissing(false), m_ErrorReported(false), m_HasError(false)
{
    Assert(scene != nullptr);
    m_Scene->Retain();
}

LoadSceneOperation::~LoadSceneOperation()
{
    m_Scene->Release();
}

uint32_t LoadSceneOperation::GetTransferInstructionFlags(RuntimeSceneManager::LoadingMode)
{
    return kSceneLoadTransferFlags;
}

void LoadSceneOperation::Perform()
{
    if (SubstanceSystem* substance = GetSubstanceSystemPtr())
        atomic_fetch_add_explicit(&substance->loadCounter, 1, Kavex::memory_order_seq_cst);
    PersistentManager& manager = GetPersistentManager();
    const core::string sharedAssetsPath = m_Scene->GetSharedAssetsPath();

    // 1. The assets the shared-assets file's preload data lists.
    dynamic_array<int> preload(kMemSerialization);
    if (!sharedAssetsPath.empty())
    {
        const int preloadID = manager.GetInstanceIDFromPathAndFileID(sharedAssetsPath, kPreloadDataLocalID);
        Object* object = Object::IDToPointerThreadSafe(preloadID);
        if (object == nullptr)
            object = manager.ReadObjectThreaded(preloadID);
        if (object != nullptr && object->IsDerivedFrom(TypeOf<PreloadData>()))
        {
            PreloadData& preloadData = static_cast<PreloadData&>(*object);
            preloadData.GetInstanceIDArray(preload);
            GetAssetBundleManager()->CollectPreloadDataDependencies(nullptr, preloadData.m_Dependencies, preload, false,
                                                                    false);
        }
    }

    // The persistent manager's message of a file it could not open is the
    // load's report; a file that does not exist has none.
    m_ErrorMessage = manager.GetLoadErrorMessageFromPath(m_ScenePath);
    m_ErrorReported = !m_ErrorMessage.empty();
    if (m_ErrorReported)
        ErrorString(m_ErrorMessage);

    // 2. What the scene file holds: every object but global managers is
    // read; the known ones that are not time-sliced wait for activation.
    dynamic_array<int64_t> fileIDs(kMemTempAlloc);
    dynamic_array<int> awakeIndices(kMemTempAlloc);
    {
        dynamic_array<int64_t> allIDs(kMemTempAlloc);
        dynamic_array<const Kavex::Type*> types(kMemTempAlloc);
        manager.Lock();
        manager.GetAllFileIDsAndTypesFromPath(m_ScenePath, allIDs, types);
        manager.Unlock();
        for (size_t i = 0; i < allIDs.size(); ++i)
        {
            const Kavex::Type* type = types[i];
            if (type != nullptr && type->IsDerivedFrom(TypeOf<GlobalGameManager>()))
                continue;
            if (type != nullptr && !TimeSliceAwakeFromLoadQueue::IsTimeslicableSceneAsset(type))
                awakeIndices.push_back(static_cast<int>(fileIDs.size()));
            fileIDs.push_back(allIDs[i]);
        }
    }

    LoadProgress progress;
    progress.progress = &m_Progress;
    progress.scale = kSceneReadProgress;
    progress.totalItems = static_cast<float>(preload.size() + fileIDs.size());
    progress.callbacks.set_memory_label(kMemSerialization);
    progress.callbacks.push_back(
        LoadProgress::CallbackEntry{AddToTimeSliceAwakeFromLoadQueueProgressCallback, &m_TimeSliceQueue});

    // 3. The preloaded assets and the whole shared-assets file, integrated
    // in time slices.
    manager.LoadObjectsThreaded(preload.data(), static_cast<int>(preload.size()), progress);
    {
        dynamic_array<int> none(kMemSerialization);
        preload.swap(none);
    }
    if (!sharedAssetsPath.empty())
    {
        manager.Lock();
        if (SerializedFile* file = manager.GetSerializedFileInternal(m_ScenePath))
            file->SetMemoryLabel(m_Scene->GetMemoryLabel());
        manager.Unlock();
        manager.LoadFileCompletelyThreaded(sharedAssetsPath, nullptr, nullptr, -1, false, progress);
        manager.ExtractTimeSliceAwakeFromLoadQueue(m_TimeSliceQueue);
    }

    // 4. The scene file itself.
    dynamic_array<int> instanceIDs(kMemTempAlloc);
    instanceIDs.resize_initialized(fileIDs.size(), 0);
    manager.Lock();
    manager.SetPreallocateOnResolve(false);
    if (SerializedFile* file = manager.GetSerializedFileInternal(m_ScenePath))
        file->SetMemoryLabel(m_Scene->GetMemoryLabel());
    const int result = manager.LoadFileCompletelyThreaded(m_ScenePath, fileIDs.data(), instanceIDs.data(),
                                                          static_cast<int>(fileIDs.size()), true, progress);
    manager.SetPreallocateOnResolve(false);
    m_SceneFileMissing = result != 0;
    if (m_SceneFileMissing && m_ErrorMessage.empty())
        m_ErrorMessage = manager.GetLoadErrorMessageFromPath(m_ScenePath);

    dynamic_array<int> awakeIDs(kMemTempAlloc);
    for (int index : awakeIndices)
        awakeIDs.push_back(instanceIDs[index]);
    manager.ExtractAwakeFromLoadQueue(awakeIDs.data(), awakeIDs.size(), m_AwakeQueue);
    manager.ExtractTimeSliceAwakeFromLoadQueue(m_TimeSliceQueue);
    UnloadStreams(false);
    manager.Unlock();
    m_Progress = kSceneReadProgress;
}

void LoadSceneOperation::UnloadStreams(bool)
{
    PersistentManager& manager = GetPersistentManager();
    const core::string paths[] = {m_ScenePath, m_Scene->GetSharedAssetsPath()};
    for (const core::string& path : paths)
        if (!path.empty() && !manager.HasMemoryOrCachedSerializedFile(path))
            manager.UnloadStream(path, true);
}

bool LoadSceneOperation::IntegrateTimeSliced(int milliseconds)
{
    if (!m_TimeSliceQueue.IntegrateTimeSliced(milliseconds))
        return false;
    SubstanceSystem* substance = GetSubstanceSystemPtr();
    if (substance != nullptr && substance->IsProcessing())
        return false;
    if (m_IntegrationDeferred || GetStatus() != kPerformed)
        return true;
    // Activation comes one step after the last time-sliced object at the
    // earliest.
    m_IntegrationDeferred = true;
    return false;
}

void LoadSceneOperation::CleanupMemory()
{
    m_AwakeQueue.Clear();
    m_TimeSliceQueue.ReleaseMemory();
}

void LoadSceneOperation::CompleteAwakeSequence()
{
    m_Scene->ExtractLevelGameManagers(m_AwakeQueue);
    if (m_LoadingMode != RuntimeSceneManager::kAdditive &&
        m_LoadingMode != RuntimeSceneManager::kAdditiveWithoutPostprocess)
        m_Scene->RegisterLevelGameManagersWithManagerContext();
    GlobalCallbacks::Get().sceneLoadedBeforeAwake.Invoke(m_Scene->GetHandle(), m_AwakeQueue,
                                                         static_cast<int32_t>(m_LoadingMode));
    m_AwakeQueue.PersistentManagerAwakeFromLoad();
    GlobalCallbacks::Get().sceneLoadedAfterAwake.Invoke(m_Scene->GetHandle(), m_AwakeQueue,
                                                        static_cast<int32_t>(m_LoadingMode));
}

void LoadSceneOperation::PlayerLoadSceneFromThread()
{
    // Objects marked to survive get the keep mark for the unload; those
    // that had it already keep it afterwards.
    std::set<int> marked;
    {
        std::set<int> survivors;
        GetSceneManager()->CollectDontDestroyOnLoadObjects(survivors);
        for (int id : survivors)
        {
            Object* object = Object::IDToPointer(id);
            if (object == nullptr)
                object = ReadObjectFromPersistentManager(id);
            if (object == nullptr || (object->GetHideFlags() & kKeepMarkHideFlag) != 0)
                continue;
            marked.insert(id);
            object->SetHideFlags(static_cast<Object::HideFlags>(object->GetHideFlags() | kKeepMarkHideFlag));
        }
    }

    InvokeWhileLoading(true);
    if (IAudio* audio = GetIAudio())
        audio->PauseVideoTextures();
    UnloadGameScene();

    for (int id : marked)
        if (Object* object = Object::IDToPointer(id))
            object->SetHideFlags(static_cast<Object::HideFlags>(object->GetHideFlags() & ~kKeepMarkHideFlag));

    ResetInputForSceneLoad();
    m_AwakeQueue.RegisterObjectInstanceIDs();
    CompleteAwakeSequence();
    PostprocessScene();
    CleanupAfterLoad();

    InvokeWhileLoading(true);
    if (m_LoadingMode != RuntimeSceneManager::kFirstScene)
        SendLevelWasLoadedToEveryone(m_Scene->GetBuildIndex());
    GlobalCallbacks::Get().resetRandomAfterSceneLoad.Invoke();
    TimeManagerDidFinishLoadingScene();
}

void LoadSceneOperation::PostLoadSceneAdditive()
{
    m_AwakeQueue.RegisterObjectInstanceIDs();
    CompleteAwakeSequence();
    InvokeWhileLoading(true);
    if (m_LoadingMode != RuntimeSceneManager::kAdditiveWithoutPostprocess)
        PostprocessScene();
}

void LoadSceneOperation::CompleteLoadFirstScene()
{
    PlayerLoadSceneFromThread();
    InvokeWhileLoading(true);
    // The physics manager is re-awoken here once physics exists.
}

void LoadSceneOperation::IntegrateMainThread()
{
    RuntimeSceneManager& sceneManager = *GetSceneManager();
    sceneManager.BeginIntegrateMainThread(m_Scene);
    m_TimeSliceQueue.ReleaseMemory();
    InvokeWhileLoading(true);

    if (m_SceneFileMissing)
    {
        // Nothing of the scene was read: the scenes loaded before stay, the
        // new one goes, and the operation completes with the error.
        m_HasError = true;
        if (m_ErrorMessage.empty())
            m_ErrorMessage = Format("The scene '%s' could not be loaded: its file is missing or cannot be read.",
                                    m_ScenePath.c_str());
        if (!m_ErrorReported)
            ErrorString(m_ErrorMessage);
        // Objects of the shared assets or the preload list read meanwhile
        // are woken all the same; they belong to no scene.
        m_AwakeQueue.RegisterObjectInstanceIDs();
        m_AwakeQueue.PersistentManagerAwakeFromLoad();
        sceneManager.AbortIntegrateMainThread(m_Scene);
        CleanupMemory();
        m_Progress = 1.0f;
        return;
    }

    profiler_begin_object(&gLoadLevelAsyncIntegrateMarker, ProfilerID(0));
    switch (m_LoadingMode)
    {
        case RuntimeSceneManager::kAdditive:
        case RuntimeSceneManager::kAdditiveWithoutPostprocess:
            PostLoadSceneAdditive();
            break;
        case RuntimeSceneManager::kFirstScene:
            CompleteLoadFirstScene();
            break;
        case RuntimeSceneManager::kSingle:
            PlayerLoadSceneFromThread();
            break;
        default:
            // The "without awake" modes have no integration step.
            break;
    }
    profiler_end(&gLoadLevelAsyncIntegrateMarker);

    InvokeWhileLoading(true);
    VerifyNothingIsPersistentInLoadedScene(m_ScenePath);
    sceneManager.EndIntegrateMainThread(m_Scene, m_LoadingMode);
    if (m_LoadingMode == RuntimeSceneManager::kFirstScene ||
        m_LoadingMode == RuntimeSceneManager::kFirstSceneWithoutAwake)
        ExecuteRuntimeInitializeOnLoad(0);
    CleanupMemory();
    m_Progress = 1.0f;
}

void LoadSceneOperation::SetFinalTiming(float perform, float integrateMainThread, float integrateTimeSliced,
                                        float total)
{
    const RuntimeSceneManager::SceneTiming timing = {m_Scene->GetBuildIndex(), perform, integrateMainThread,
                                                     integrateTimeSliced, total};
    RuntimeSceneManager::sceneTiming.Invoke(timing, m_Scene->GetName());
}
