#pragma once

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

// The table of the engine's managers: one slot per manager class, slots 0
// to 23 for global managers, 24 to 27 for the level managers of the active
// scene. In the global managers file a manager's local file ID is its slot
// number + 1.
//
// Written on the main thread (start-up, scene changes, clean-up); read from
// any thread without a lock, since the pointers do not change while other
// threads use them.
//
// Every stored manager derives from its slot's class: a store of an object
// of another class (or into a slot whose class this build does not have)
// logs an error and leaves the slot empty, so the typed accessors never
// hand out an object of the wrong class.
struct ManagerContext
{
    enum Slot
    {
        kPlayerSettings = 0,
        kInputManager,
        kTagManager,
        kAudioManager,
        kScriptMapper,
        kMonoManager,
        kGraphicsSettings,
        kTimeManager,
        kDelayedCallManager,
        kPhysicsManager,
        kBuildSettings,
        kQualitySettings,
        kResourceManager,
        kNetworkManager,
        kMasterServerInterface,
        kNavMeshProjectSettings,
        kPhysics2DSettings,
        kClusterInputManager,
        kRuntimeInitializeOnLoadManager,
        kCloudWebServicesManager,
        kKavexAnalyticsManager,
        kKavexConnectSettings,
        kCrashReportManager,
        kPerformanceReportingManager,
        kOcclusionCullingSettings,
        kRenderSettings,
        kLightmapSettings,
        kNavMeshSettings,

        kGlobalManagerCount = kOcclusionCullingSettings,
        kManagerCount = kNavMeshSettings + 1
    };

    // The class name of each slot, in slot order.
    static const char* const kSlotClassNames[kManagerCount];

    // Empties every type entry, then finds each slot's class by name
    // (case-sensitive); a class this build does not register stays null.
    void InitializeClasses();

    Object* m_Managers[kManagerCount];
    const Kavex::Type* m_ManagerTypes[kManagerCount];
};

// The program's context. The index of every function below must be in 0
// to 27 (asserted).
ManagerContext& GetManagerContext();
// The slot's manager, null when the slot is empty; the three are one.
Object* GetManagerFromContext(int index);
Object* GetManagerPtrFromContext(int index);
Object* GetGameManagerIfExists(int index);
// Stores a manager (null empties the slot). An object that does not derive
// from the slot's class is refused: an error, and the slot is emptied.
void SetManagerPtrInContext(int index, Object* manager);
bool IsManagerContextAvailable(int index);
void ManagerContextInitializeClasses();

// The slot's manager as its own class T (which derives from Object through
// single inheritance, so the pointers agree); null when the slot is empty.
template<class T>
T* GetManagerOfSlot(int index)
{
    return reinterpret_cast<T*>(GetManagerFromContext(index));
}

// Loads the six managers the player needs before graphics (player
// settings, input, build, graphics and quality settings, the
// runtime-initialise-on-load manager) from the global managers file at
// `path`. Empty on success, else the error text naming the first manager
// that did not load.
core::string PlayerLoadSettingsAndInput(const core::string& path);
// Loads the global managers whose slot bit is set in `mask`, then the
// preload data and the assets of `assetsPath`. Empty on success, else the
// error text.
core::string PlayerLoadGlobalManagers(const char* path, const char* assetsPath, unsigned mask);
// A default instance (reset, awoken, named after its class) for every empty
// global slot whose class can be instantiated.
void CreateMissingGlobalGameManagers();
// Logs one error when a global class has no live manager or several.
void ValidateGlobalGameManagers();
// Puts a global manager in the slot of exactly its class, replacing (with
// an error) a different manager already there.
void AssignGlobalGameManager(Object* manager);
// Appends the instance IDs of the level managers in the context, in slot
// order; with onlyWrittenForBuild, only those that go into a build.
void CollectLevelGameManagers(dynamic_array<int>& instanceIDs, bool onlyWrittenForBuild);

// The typed accessors of the slots. The classes are their subsystems';
// those not in this build are only declared. (The player settings are
// reached through Runtime/Misc/PlayerSettings.h until their manager class
// exists.)
class InputManager;
class TagManager;
class AudioManager;
class ScriptMapper;
class MonoManager;
class GraphicsSettings;
class TimeManager;
class DelayedCallManager;
class PhysicsManager;
class BuildSettings;
class QualitySettings;
class ResourceManager;
class NetworkManager;
class MasterServerInterface;
class NavMeshProjectSettings;
class Physics2DSettings;
class ClusterInputManager;
class RuntimeInitializeOnLoadManager;
class CloudWebServicesManager;
class KavexAnalyticsManager;
class KavexConnectSettings;
class CrashReportManager;
class PerformanceReportingManager;
class OcclusionCullingSettings;
class RenderSettings;
class LightmapSettings;
class NavMeshSettings;

#define KAVEX_MANAGER_ACCESSOR(ClassName) \
    inline ClassName* Get##ClassName() { return GetManagerOfSlot<ClassName>(ManagerContext::k##ClassName); }
KAVEX_MANAGER_ACCESSOR(InputManager)
KAVEX_MANAGER_ACCESSOR(TagManager)
KAVEX_MANAGER_ACCESSOR(AudioManager)
KAVEX_MANAGER_ACCESSOR(ScriptMapper)
KAVEX_MANAGER_ACCESSOR(MonoManager)
KAVEX_MANAGER_ACCESSOR(GraphicsSettings)
KAVEX_MANAGER_ACCESSOR(TimeManager)
KAVEX_MANAGER_ACCESSOR(DelayedCallManager)
KAVEX_MANAGER_ACCESSOR(PhysicsManager)
KAVEX_MANAGER_ACCESSOR(BuildSettings)
KAVEX_MANAGER_ACCESSOR(QualitySettings)
KAVEX_MANAGER_ACCESSOR(ResourceManager)
KAVEX_MANAGER_ACCESSOR(NetworkManager)
KAVEX_MANAGER_ACCESSOR(MasterServerInterface)
KAVEX_MANAGER_ACCESSOR(NavMeshProjectSettings)
KAVEX_MANAGER_ACCESSOR(Physics2DSettings)
KAVEX_MANAGER_ACCESSOR(ClusterInputManager)
KAVEX_MANAGER_ACCESSOR(RuntimeInitializeOnLoadManager)
KAVEX_MANAGER_ACCESSOR(CloudWebServicesManager)
KAVEX_MANAGER_ACCESSOR(KavexAnalyticsManager)
KAVEX_MANAGER_ACCESSOR(KavexConnectSettings)
KAVEX_MANAGER_ACCESSOR(CrashReportManager)
KAVEX_MANAGER_ACCESSOR(PerformanceReportingManager)
KAVEX_MANAGER_ACCESSOR(OcclusionCullingSettings)
KAVEX_MANAGER_ACCESSOR(RenderSettings)
KAVEX_MANAGER_ACCESSOR(LightmapSettings)
KAVEX_MANAGER_ACCESSOR(NavMeshSettings)
#undef KAVEX_MANAGER_ACCESSOR
