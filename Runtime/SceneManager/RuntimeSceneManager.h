#pragma once

#include <set>

#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/SceneManager/KavexScene.h"
#include "Runtime/Utilities/KavexGUID.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

class GameManager;
class LoadSceneOperation;
class Object;
class UnloadSceneOperation;
struct GarbageCollectorThreadState;

// Where a scene request leads: the scene path as the build settings (or
// an asset bundle) list it, the serialized file to load, the file of its
// shared assets and preload data, and the build index (-1 for a bundle
// scene or a name not in the build).
struct SceneBuildInfo
{
    core::string scenePath;
    core::string levelPath;
    core::string sharedAssetsPath;
    int buildIndex = -1;
};

// Resolves a request by build index (when not -1) or by name: a scene of a
// loaded asset bundle whose level file is at hand first, then the build
// settings. False when nothing matches; `out` then holds empty paths.
bool GetSceneBuildInfo(const core::string& name, int buildIndex, SceneBuildInfo& out);

// The single owner of the scenes at run time: the scenes in creation order
// (each holding the manager's reference), the scenes whose load is queued
// and not yet integrated (a reference each), the active scene, the stack of
// scenes being integrated on the main thread, and the built-in scene of the
// objects that survive single loads ("DontDestroyOnLoad", never in the
// scene list and never active). It turns scene requests into load
// operations of the preload manager, brackets their integration, creates,
// activates, merges and unloads scenes, and tells engine listeners (the
// global callbacks) and scripts (the static methods of the script class
// SceneManager) about each change.
//
// Main thread only, without locks; a loading thread only holds a counted
// reference to the scene it loads.
class RuntimeSceneManager
{
public:
    // The mode of every load; scripts issue kSingle and kAdditive, the
    // start-up kFirstScene. The "without" modes skip the steps they name in
    // the load operation.
    enum LoadingMode
    {
        kSingle = 0,
        kAdditive = 1,
        kFirstScene = 2,
        kSingleWithoutAwake = 3,
        kFirstSceneWithoutAwake = 4,
        kAdditiveWithoutPostprocess = 5
    };

    // The four durations the load operation measures, in milliseconds, in
    // the order it passes them.
    struct SceneTiming
    {
        int buildIndex;
        float perform;
        float integrateMainThread;
        float integrateTimeSliced;
        float total;
    };

    // The receivers of the three script notifications. By default they call
    // the script class SceneManager ("KavexEngine.SceneManagement" in the
    // core module) when the scripting runtime has it; tests replace them.
    struct ScriptNotifications
    {
        void (*sceneLoaded)(int handle, LoadingMode mode);
        void (*sceneUnloaded)(int handle);
        // A missing previous scene is handle 0.
        void (*activeSceneChanged)(int previousHandle, int nextHandle);
    };
    // Installs `notifications` and returns the ones it replaces.
    static ScriptNotifications SetScriptNotifications(const ScriptNotifications& notifications);
    static ScriptNotifications GetDefaultScriptNotifications();

    // Fired once by the load operation when its scene load completes, with
    // the timing and the scene's name.
    static CallbackArray2<const SceneTiming&, const core::string&> sceneTiming;

    // Registers the manager's listeners (collector roots, unloaded scenes,
    // active-scene changes) and builds the DontDestroyOnLoad scene.
    RuntimeSceneManager();
    // Unregisters them and gives back its references to the scenes still
    // listed or waiting for their loads, detaching their roots first.
    virtual ~RuntimeSceneManager();

    // --- Loading ---------------------------------------------------------

    // The script entry: resolves the request (GetSceneBuildInfo) and loads
    // it; logs the reason and returns null when nothing matches. The caller
    // owns the returned reference.
    LoadSceneOperation* LoadSceneAsyncByNameOrBuildIndex(const core::string& name, int buildIndex, LoadingMode mode,
                                                         bool mustCompleteNextFrame);
    // A new scene (kNotLoaded, then kLoading) appended to the scene list and
    // a queued load of `levelPath` into it; never null. The caller owns the
    // returned reference.
    LoadSceneOperation* LoadSceneAsync(const core::string& scenePath, const core::string& levelPath,
                                       const core::string& sharedAssetsPath, const KavexGUID& guid, int buildIndex,
                                       LoadingMode mode, bool mustCompleteNextFrame, KavexScene*& outScene);
    // Queues the load of `levelPath` into an existing scene, which becomes
    // kLoading and waits in the waiting list; a single load also queues an
    // unused-asset collection behind it. The caller owns the reference.
    LoadSceneOperation* LoadSceneAsyncInto(KavexScene& scene, const core::string& levelPath, LoadingMode mode,
                                           bool mustCompleteNextFrame);
    // LoadSceneAsync and a wait for every queued operation; the new scene.
    KavexScene* LoadScene(const core::string& scenePath, const core::string& levelPath,
                          const core::string& sharedAssetsPath, const KavexGUID& guid, int buildIndex,
                          LoadingMode mode);
    // A loaded asset bundle knows a scene of that name and its level file
    // is in memory or cached.
    bool GetHasLateBoundSceneFromAssetBundle(const core::string& name, core::string& outScenePath,
                                             core::string& outLevelPath);

    // The bracket the load operation puts around its main-thread
    // integration, once each per load; pairs nest.
    void BeginIntegrateMainThread(KavexScene* scene);
    // The top scene becomes kLoaded and leaves the waiting list; with no
    // active scene it becomes active. Scripts hear "Internal_SceneLoaded".
    void EndIntegrateMainThread(KavexScene* scene, LoadingMode mode);
    // The end of an integration that could not read its scene: popped,
    // out of the waiting list and deleted; the other scenes stay as they are.
    void AbortIntegrateMainThread(KavexScene* scene);

    // --- Creating, activating, unloading ---------------------------------

    // A new empty kLoaded scene with its four default level managers,
    // appended to the scene list; no path and no name.
    KavexScene* CreateScene();
    // CreateScene, made active; once before the first scene loads.
    KavexScene* PrepareNewBootstrapScene();
    // False for a scene that is not loaded or already active.
    bool SetActiveScene(KavexScene& scene);
    // Listed, and neither loading, unloading nor the last loaded scene
    // (which warns).
    bool CanUnloadScene(KavexScene* scene);
    // Synchronous unload; false when CanUnloadScene refuses.
    bool UnloadScene(KavexScene* scene);
    // A queued unload; null when CanUnloadScene refuses. The caller owns
    // the returned reference.
    UnloadSceneOperation* UnloadSceneAsync(KavexScene* scene);
    // The first half of an unload: another scene becomes active when this
    // one was, the roots and then the level managers are destroyed, and the
    // scene ends kNotLoaded.
    void UnloadSceneInternal(KavexScene* scene);
    // The second half: out of the scene list (its reference dropped);
    // false when it was not listed. The active scene is not touched.
    bool RemoveAndDeleteScene(KavexScene* scene);
    // Moves the source's roots behind the destination's (in order), then
    // unloads the source when it may be; false when it stays, empty, and
    // for a scene merged into itself (asserted).
    virtual bool MergeScenes(KavexScene& source, KavexScene& destination);
    // Before a single load and at shutdown: loaded scenes lose their level
    // managers and their roots (detached, not destroyed) and leave the
    // list; scenes still loading stay. No scene is active afterwards.
    void UnloadAllScenesWithoutDestroyingGameObjects();
    // When the player quits: every scene whose load is pending is unloaded
    // and removed.
    void ClearAndUnloadWaitingForLoadingScenes();
    // Drops the waiting list's reference to the scene, if it has one.
    void RemoveWaitingForLoadingScene(KavexScene* scene);

    // --- Surviving objects -----------------------------------------------

    // Moves the root game object of `object` (a game object or a
    // component) to the end of the DontDestroyOnLoad scene; false for a
    // child, an object without a transform (both warn) or another kind.
    bool DontDestroyOnLoad(Object& object);
    // Replaces `out` with every instance ID reachable from the roots of the
    // DontDestroyOnLoad scene, first root first.
    void CollectDontDestroyOnLoadObjects(std::set<int>& out);
    KavexScene& GetDontDestroyOnLoadScene() { return m_DontDestroyOnLoadScene; }

    // --- Lookups (null or 0 when nothing matches, silently) --------------

    // A listed scene, else the DontDestroyOnLoad scene, by handle.
    virtual KavexScene* GetScene(int handle);
    void GetScenes(const dynamic_array<int>& handles, dynamic_array<KavexScene*>& out);
    // Exact, case-sensitive path.
    KavexScene* FindSceneByPath(const core::string& path);
    // Names compared ignoring ASCII case; a text without '/' matches the
    // last path component of the name, one with '/' the whole name.
    KavexScene* FindSceneByName(const core::string& name);
    // Whatever the scene's loading state.
    KavexScene* FindSceneByBuildIndex(int buildIndex);
    // The active scene, else the scene being integrated, else null.
    KavexScene* GetActiveScene();
    // The scene a transform that wakes without parent joins: the top of the
    // integration stack, else the active scene.
    KavexScene* GetIntegratingScene();
    int GetLoadedSceneCount() const;
    // Every listed scene not kNotLoaded, in order.
    void GetLoadedScenes(dynamic_array<KavexScene*>& out);
    // The script-side scene count: every listed scene.
    size_t GetSceneCount() const { return m_Scenes.size(); }
    KavexScene* GetSceneAt(size_t index) { return m_Scenes[index]; }
    bool IsLevelManagerOwnedByScene(const GameManager* manager);

    RuntimeSceneManager(const RuntimeSceneManager&) = delete;
    RuntimeSceneManager& operator=(const RuntimeSceneManager&) = delete;

private:
    void ActivateScene(KavexScene& scene);

    static void MarkLevelGameManagerDependencies(GarbageCollectorThreadState& state);
    static void SceneWasUnloaded(int handle);
    static void ActiveSceneChanged(KavexScene* previous, KavexScene* next);

    dynamic_array<KavexScene*> m_Scenes;
    dynamic_array<KavexScene*> m_WaitingForLoadingScenes;
    KavexScene* m_ActiveScene;
    dynamic_array<KavexScene*> m_IntegratingScenes;
    KavexScene m_DontDestroyOnLoadScene;
};

// The single manager; null before runtime initialisation and after clean-up.
RuntimeSceneManager* GetSceneManager();
// Create and destroy the manager; run by the runtime's ordered
// initialisation and clean-up (order 0).
void StaticInitializeRuntimeSceneManager(void*);
void StaticDestroyRuntimeSceneManager(void*);

// The idle wait of a caller that waits for loading (10 ms).
void SceneLoadingLoop();
