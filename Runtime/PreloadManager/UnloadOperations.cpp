#include "Runtime/PreloadManager/UnloadOperations.h"

#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Serialize/PersistentManager.h"

UnloadSceneOperation::UnloadSceneOperation(MemLabelId label, KavexScene* scene)
    : PreloadManagerOperation(label), m_SceneHandle(scene != nullptr ? scene->GetHandle() : 0)
{
}

void UnloadSceneOperation::IntegrateMainThread()
{
    RuntimeSceneManager* manager = GetSceneManager();
    if (KavexScene* scene = manager != nullptr ? manager->GetScene(m_SceneHandle) : nullptr)
    {
        manager->UnloadSceneInternal(scene);
        manager->RemoveAndDeleteScene(scene);
    }
    m_SceneHandle = 0;
    m_Progress = 1.0f;
}

void UnloadUnusedAssetsOperation::Perform()
{
    GetPersistentManager().UnloadNonDirtyStreams();
}

void UnloadUnusedAssetsOperation::IntegrateMainThread()
{
    GarbageCollectSharedAssets(m_CollectFlag);
    m_Progress = 1.0f;
}

const core::string& UnloadUnusedAssetsOperation::GetDebugName()
{
    static const core::string name("Garbage Collect Assets");
    return name;
}

void UnloadNonDirtyStreamsOperation::Perform()
{
    GetPersistentManager().UnloadNonDirtyStreams();
}

const core::string& UnloadNonDirtyStreamsOperation::GetDebugName()
{
    static const core::string name("Unload Non-Dirty Streams");
    return name;
}

UnloadUnusedAssetsOperation* CreateUnloadUnusedAssetsOperation(bool collectFlag)
{
    UnloadUnusedAssetsOperation* operation = NewAsyncOperation<UnloadUnusedAssetsOperation>(kMemDefault, collectFlag);
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

UnloadNonDirtyStreamsOperation* CreateUnloadNonDirtyStreamsOperation()
{
    UnloadNonDirtyStreamsOperation* operation = NewAsyncOperation<UnloadNonDirtyStreamsOperation>(kMemSerialization);
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

void UnloadUnusedAssetsImmediate(bool collectFlag)
{
    CreateUnloadUnusedAssetsOperation(collectFlag)->Release();
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
}
