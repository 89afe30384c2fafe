#pragma once

#include <set>

#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/PreloadManager/KavexScene.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

class LoadSceneOperation;
class UnloadSceneOperation;

// The scenes of the player as loading sees them: the loaded scenes (each
// holding the manager's reference), the active one, the stack of scenes
// being integrated on the main thread, the objects marked to survive scene
// loads, and the asynchronous loads and unloads it queues with the preload
// manager. Main thread.
class RuntimeSceneManager
{
public:
    enum LoadingMode
    {
        kLoadSceneSingle = 0,
        kLoadSceneAdditive = 1,
        kLoadSceneFirst = 2
    };

    struct SceneTiming
    {
        int buildIndex;
        float perform;
        float integrateMainThread;
        float integrateTimeSliced;
        float total;
    };

    RuntimeSceneManager();
    ~RuntimeSceneManager();

    // A new scene of the path, in the loaded list (state kNotLoaded); the
    // manager holds its reference. Handles count up from 1.
    KavexScene* CreateScene(const core::string& path);
    KavexScene* GetScene(int handle);
    size_t GetSceneCount() const { return m_Scenes.size(); }
    KavexScene* GetSceneAt(size_t index) { return m_Scenes[index]; }
    KavexScene* GetActiveScene() { return m_ActiveScene; }
    void SetActiveScene(KavexScene* scene) { m_ActiveScene = scene; }

    // The scene whose objects are being woken: the top of the integration
    // stack, else the active scene. Transforms join it as roots.
    KavexScene* GetIntegratingScene();
    void BeginIntegrateMainThread(KavexScene* scene);
    // Pops the stack, marks the scene loaded (and active when none is, or
    // for a single or first load) and announces it.
    void EndIntegrateMainThread(KavexScene* scene, LoadingMode mode);
    // A load that could not read its scene: the scene is popped and deleted,
    // the scenes loaded before stay as they are.
    void AbortIntegrateMainThread(KavexScene* scene);

    // Queues the load of `scenePath` into `scene` (see the load operation);
    // a single load also queues an unused-asset collection behind it.
    // The caller owns the returned reference.
    LoadSceneOperation* LoadSceneAsyncInto(KavexScene* scene, const core::string& scenePath, LoadingMode mode,
                                           bool mustCompleteNextFrame);
    // Queues the unload of a loaded scene; null when it is not loaded. The
    // caller owns the returned reference.
    UnloadSceneOperation* UnloadSceneAsync(KavexScene* scene);
    // Destroys the scene's root game objects and their hierarchies, except
    // persistent objects and those with the keep mark.
    void UnloadSceneInternal(KavexScene* scene);
    // Removes the scene from the manager and drops the manager's reference.
    void RemoveAndDeleteScene(KavexScene* scene);

    // Marks an object to survive scene loads, or no longer.
    void SetDontDestroyOnLoad(int instanceID, bool keep);
    void CollectDontDestroyOnLoadObjects(std::set<int>& instanceIDs) const;

    // Called with each completed load's timing and the scene's name.
    CallbackArray2<const SceneTiming&, const core::string&> sceneTiming;
    // Called when a loaded scene is announced, with the loading mode.
    CallbackArray2<KavexScene*, int> sceneLoaded;

    RuntimeSceneManager(const RuntimeSceneManager&) = delete;
    RuntimeSceneManager& operator=(const RuntimeSceneManager&) = delete;

private:
    dynamic_array<KavexScene*> m_Scenes;
    dynamic_array<KavexScene*> m_IntegrationStack;
    KavexScene* m_ActiveScene;
    std::set<int> m_DontDestroyOnLoad;
    int m_NextHandle;
};

RuntimeSceneManager& GetSceneManager();

// The hide flag that marks objects a scene unload passes over.
const int kKeepMarkHideFlag = 4;

// Destroys the game objects of every loaded scene but the one being
// integrated (persistent and keep-marked ones survive) and removes those
// scenes: the old scenes of a single load.
void UnloadGameScene();
// Steps of a scene load that have nothing to do in this player yet.
void PostprocessScene();
void VerifyNothingIsPersistentInLoadedScene(const core::string& path);
// The clean-up after a scene load: the after-load callbacks.
void CleanupAfterLoad();
// The idle wait of a caller that waits for loading (10 ms).
void SceneLoadingLoop();
