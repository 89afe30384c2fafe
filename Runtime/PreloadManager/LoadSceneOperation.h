#pragma once

#include "Runtime/PreloadManager/LoadOperation.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"

// Loads a scene in the background. On the loading thread it reads the
// assets of the scene's preload data, its shared-assets file and the scene
// file. The assets and the scene file's textures, meshes, clips, sprites and
// materials are integrated a few per frame while reading goes on; the scene
// file's other objects wait in m_AwakeQueue and are woken together when the
// scene activates, which waits for the allow-scene-activation flag.
//
// Progress: 0.9 once reading is done, 1 after activation. A scene file that
// is missing or cannot be read is reported once, with its path; the
// operation then completes with an error, the new scene is dropped and the
// scenes loaded before stay.
class LoadSceneOperation : public LoadOperation
{
public:
    // Takes a reference to the scene.
    LoadSceneOperation(MemLabelId label, KavexScene* scene, const core::string& scenePath,
                       RuntimeSceneManager::LoadingMode mode, bool mustCompleteNextFrame);

    void Perform() override;
    bool IntegrateTimeSliced(int milliseconds) override;
    void IntegrateMainThread() override;
    bool GetAllowSceneActivation() override { return m_AllowSceneActivation; }
    void SetAllowSceneActivation(bool allow) override { m_AllowSceneActivation = allow; }
    bool MustCompleteNextFrame() override { return m_MustCompleteNextFrame; }
    void SetFinalTiming(float perform, float integrateMainThread, float integrateTimeSliced, float total) override;

    // The transfer flags for objects read in a loading mode.
    static uint32_t GetTransferInstructionFlags(RuntimeSceneManager::LoadingMode mode);

    // True once the load failed (the scene file could not be read); the
    // message names the path. Main thread, after completion.
    bool HasError() const { return m_HasError; }
    const core::string& GetErrorMessage() const { return m_ErrorMessage; }

    KavexScene* GetScene() { return m_Scene; }
    AwakeFromLoadQueue& GetAwakeQueue() { return m_AwakeQueue; }
    RuntimeSceneManager::LoadingMode GetLoadingMode() const { return m_LoadingMode; }

protected:
    ~LoadSceneOperation() override;

private:
    void UnloadStreams(bool flag);
    void CleanupMemory();
    void CompleteAwakeSequence();
    void PlayerLoadSceneFromThread();
    void PostLoadSceneAdditive();
    void CompleteLoadFirstScene();

    KavexScene* m_Scene;
    core::string m_ScenePath;
    AwakeFromLoadQueue m_AwakeQueue;
    RuntimeSceneManager::LoadingMode m_LoadingMode;
    bool m_AllowSceneActivation;
    bool m_IntegrationDeferred;
    bool m_MustCompleteNextFrame;
    // Written by Perform, read on the main thread after the status hand-over.
    bool m_SceneFileMissing;
    bool m_ErrorReported;
    bool m_HasError;
    // The persistent manager's message for the scene file, else ours; both
    // name the path. Written by Perform, read after the status hand-over.
    core::string m_ErrorMessage;
};
