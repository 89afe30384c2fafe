#pragma once

#include <cstdint>

#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/Logging/LogTypes.h"

class ActiveLights;
class AwakeFromLoadQueue;
class BaseRenderer;
class Camera;
class CullResults;
class GameObject;
class IndexList;
class KavexScene;
class Matrix4x4f;
class MonoScriptCache;
struct DebugStringToFileData;
struct GarbageCollectorThreadState;
struct LocalLightCullingParameters;
struct RendererCullData;
enum LightType : int32_t;
enum KavexGfxDeviceEventType : int32_t;

// The engine-wide record of event listener arrays, one per engine event.
// It is constant-initialised (every array zeroed) before any static
// constructor runs, so listeners may register from static constructors, and
// it is never destroyed.
struct GlobalCallbacks
{
    enum
    {
        kRendererTypeCount = 11
    };

    CallbackArray resetRandomAfterSceneLoad;
    // Run after every load of the script assemblies, once the transfer
    // traits cache has been rebuilt: modules add their own traits.
    CallbackArray addTransferFunctionScriptingTraits;
    CallbackArray1<int> didUnloadScene; // scene handle
    CallbackArray didDestroyWorld;
    CallbackArray loadingThreadWakeUp; // raised on the loading thread
    // Scene handle, awake queue, loading mode (the scene manager's 32-bit
    // loading-mode value).
    CallbackArray3<int, AwakeFromLoadQueue&, int32_t> sceneLoadedBeforeAwake;
    CallbackArray3<int, AwakeFromLoadQueue&, int32_t> sceneLoadedAfterAwake;
    CallbackArray1<GameObject&> gameObjectMovedScene;
    CallbackArray1<GarbageCollectorThreadState&> garbageCollectSharedAssets;
    // Run with every new script cache of a behaviour or scriptable-object
    // class, after its method table is built.
    CallbackArray1<MonoScriptCache*> scriptCacheCreated;
    CallbackArray cleanupAfterLoad;
    CallbackArray initializedPreloadedPlugins;
    CallbackArray beforeInitializeEngineGraphics;
    CallbackArray initializedEngineGraphics;
    CallbackArray doneInitializingEngineGraphics;
    CallbackArray graphicsCapsInitialized;
    CallbackArray3<int, int, bool> screenResolutionChanged; // width, height, full screen
    CallbackArray shutdownBeforeCleanupAllObjects;
    CallbackArray shutdownDuringCleanupAllObjects;
    CallbackArray shutdownAfterCleanupAllObjects;
    CallbackArray beforeDomainUnload;
    CallbackArray domainReloading;
    CallbackArray registerTransferFunctionScriptingTraits;
    CallbackArray rebindAfterDomainReload;
    // Run at the end of every load of the script assemblies.
    CallbackArray afterAssembliesReloaded;
    CallbackArray audioConfigurationChanged;
    CallbackArray3<uint32_t, uint64_t, uint64_t> playerSessionStateChanged; // session state and two session values
    CallbackArray1<bool> playerPaused;
    CallbackArray whilePaused;
    CallbackArray playerLowMemory;
    CallbackArray playerQuit;
    CallbackArray enterPlayModePreAwake;
    CallbackArray enterPlayModePreStart;
    CallbackArray playModeStarted;
    CallbackArray exitPlayModeBeforeAwakeInEditMode;
    CallbackArray exitPlayModeAfterOnEnableInEditMode;
    CallbackArray playerLoadFirstScenePreAwake;
    CallbackArray1<Camera*> beforeCameraRender;
    CallbackArray1<Camera*> beforeStandaloneCameraRender;
    CallbackArray2<const IndexList*, const RendererCullData*> afterCullingOutputReady;
    // Per renderer type: visible renderers, their count, the camera and its
    // view matrix.
    CallbackArray4<BaseRenderer**, unsigned long, const Camera*, const Matrix4x4f&>
        rendererCullingOutputReady[kRendererTypeCount];
    // Raised on the thread that logs; the flag tells whether that is the
    // main thread.
    CallbackArray3<const DebugStringToFileData&, LogType, bool> logMessage;
    CallbackArray2<KavexScene*, KavexScene*> activeSceneChanged; // previous, new
    CallbackArray2<KavexScene*, KavexScene*> didMergeScenes;     // source, destination
    CallbackArray1<GameObject&> didAddRootToScene;
    CallbackArray5<const LocalLightCullingParameters&, const CullResults&, ActiveLights&, int&, LightType>
        addCustomLights;
    CallbackArray lightProbesUpdated;
    CallbackArray1<bool> whileLoading;
    CallbackArray1<KavexGfxDeviceEventType> graphicsDeviceEvent;

    static GlobalCallbacks& Get();
};
