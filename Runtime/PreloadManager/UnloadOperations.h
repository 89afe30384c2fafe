#pragma once

#include "Runtime/PreloadManager/PreloadManagerOperation.h"

class KavexScene;

// Unloads a scene: nothing on the loading thread; on the main thread the
// scene, when it still exists, loses its objects and is removed.
class UnloadSceneOperation : public PreloadManagerOperation
{
public:
    UnloadSceneOperation(MemLabelId label, KavexScene* scene);

    void Perform() override {}
    void IntegrateMainThread() override;
    const core::string& GetDebugName() override { return m_DebugName; }
    void SetDebugName(const core::string& name) { m_DebugName = name; }
    // The scene's handle, 0 once done.
    int GetSceneHandle() const { return m_SceneHandle; }

protected:
    ~UnloadSceneOperation() override {}

private:
    int m_SceneHandle;
    core::string m_DebugName;
};

// Closes the files nothing needs on the loading thread, then collects the
// unused assets on the main thread. No other operation is performed until
// the collection has run.
class UnloadUnusedAssetsOperation : public PreloadManagerOperation
{
public:
    UnloadUnusedAssetsOperation(MemLabelId label, bool collectFlag)
        : PreloadManagerOperation(label), m_CollectFlag(collectFlag)
    {
    }

    void Perform() override;
    void IntegrateMainThread() override;
    bool GetAllowParallelExecution() override { return false; }
    const core::string& GetDebugName() override;
    bool GetCollectFlag() const { return m_CollectFlag; }

protected:
    ~UnloadUnusedAssetsOperation() override {}

private:
    bool m_CollectFlag;
};

// Closes the files nothing needs, on the loading thread; nothing on the main
// thread, which the loading thread waits for.
class UnloadNonDirtyStreamsOperation : public PreloadManagerOperation
{
public:
    explicit UnloadNonDirtyStreamsOperation(MemLabelId label) : PreloadManagerOperation(label) {}

    void Perform() override;
    bool GetAllowParallelExecution() override { return false; }
    const core::string& GetDebugName() override;

protected:
    ~UnloadNonDirtyStreamsOperation() override {}
};

// Create and queue the operation; the caller owns the returned reference.
UnloadUnusedAssetsOperation* CreateUnloadUnusedAssetsOperation(bool collectFlag);
UnloadNonDirtyStreamsOperation* CreateUnloadNonDirtyStreamsOperation();
// Queues an unused-asset collection and waits until every operation is done.
void UnloadUnusedAssetsImmediate(bool collectFlag);
