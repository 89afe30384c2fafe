#pragma once

#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/KavexGUID.h"
#include "Runtime/Utilities/LinkedList.h"

class AwakeFromLoadQueue;
class GameManager;
class Transform;
struct GarbageCollectorThreadState;

// One scene at run time: its identity (handle, path, name, GUID, build
// index), its loading state, the list of its root transforms and its four
// level game managers. Not an engine object: a plain counted record that
// scripts and other subsystems name by its handle (0 is no scene).
//
// Counted: the scene manager's lists and every load operation hold one
// reference each; the last Release clears the root-list head (the
// transforms are not touched) and frees the record with the label it was
// made with. The count is atomic because the loading thread's operation
// holds a reference; everything else is main-thread only.
class KavexScene
{
public:
    enum LoadingState
    {
        kNotLoaded = 0,
        kLoading = 1,
        kLoaded = 2,
        kUnloading = 3
    };

    // The level game managers, by their manager-context slots 24 to 27.
    enum
    {
        kLevelGameManagerCount = 4
    };

    // The mask renderers of the scene take: only the highest bit.
    static constexpr uint64_t kDefaultSceneCullingMask = uint64_t(1) << 63;

    // Count 1 (the creator's reference), state kNotLoaded, no roots, empty
    // manager slots; name and path from SetPathAndGUID.
    KavexScene(int handle, MemLabelId label, const core::string& path, const core::string& sharedAssetsPath,
               const KavexGUID& guid, int buildIndex);

    void Retain();
    // Drops a reference; the last one destroys the record.
    void Release();
    int GetRefCount() const;

    int GetHandle() const { return m_Handle; }
    const core::string& GetPath() const { return m_Path; }
    // The file name of the path without its extension, unless set.
    const core::string& GetName() const { return m_Name; }
    // Replaces the name only.
    void SetName(const core::string& name) { m_Name = name; }
    // The path, the name derived from it, and the GUID.
    void SetPathAndGUID(const core::string& path, const KavexGUID& guid);
    const KavexGUID& GetGUID() const { return m_GUID; }
    // The file of the scene's shared assets; its object of local ID 1 is
    // the scene's preload data.
    const core::string& GetSharedAssetsPath() const { return m_SharedAssetsPath; }
    void SetSharedAssetsPath(const core::string& path) { m_SharedAssetsPath = path; }
    // Position in the build settings' scene list; -1 when none.
    int GetBuildIndex() const { return m_BuildIndex; }
    void SetBuildIndex(int index) { m_BuildIndex = index; }
    MemLabelId GetMemoryLabel() const { return m_MemLabel; }
    LoadingState GetLoadingState() const { return m_LoadingState; }
    void SetLoadingState(LoadingState state) { m_LoadingState = state; }
    // A scene is loaded exactly when its state is kLoaded.
    bool IsLoaded() const { return m_LoadingState == kLoaded; }
    uint64_t GetSceneCullingMask() const { return m_SceneCullingMask; }

    // The root transforms, in the order they joined; visited first to last.
    typedef List<ListNode<Transform>> RootList;
    RootList& GetRoots() { return m_Roots; }
    bool IsEmpty() const { return m_Roots.empty(); }
    // Counted by walking the list.
    size_t GetRootCount() const { return m_Roots.size(); }

    // Appends the transform to the scene's roots and makes the scene its
    // own, unless it already sits in a root list (of any scene: moving
    // takes RemoveRootFromScene first). Fires didAddRootToScene with its
    // game object.
    static void AddRootToScene(KavexScene& scene, Transform& transform);
    // Unlinks the transform from its root list, if any, and clears its
    // scene. No callback.
    static void RemoveRootFromScene(Transform& transform);
    // Detaches every root (unlinked, no scene); nothing is destroyed.
    void ClearRoots();
    // Destroys the game object of the first root until none is left.
    void UnloadSceneObjects();

    // Fills the four slots from the managers queue of the objects just
    // read: the first object of each slot's exact class that derives from
    // LevelGameManager ("Multiple managers are loaded of type: %s" for a
    // further one); a slot still empty gets a new default manager named
    // after its class when the class is registered.
    void ExtractLevelGameManagers(AwakeFromLoadQueue& queue);
    // ExtractLevelGameManagers on an empty queue: four default managers.
    void CreateLevelGameManagers();
    // Stores each slot's live manager in its manager-context slot; a slot
    // whose manager is missing leaves the context as it was.
    void RegisterLevelGameManagersWithManagerContext();
    // The manager of context slot `index` (24 to 27), or null.
    GameManager* GetLevelGameManager(int index);
    // The instance ID in slot `index` (0 to 3); 0 for an empty slot.
    int GetLevelGameManagerID(int index) const { return m_LevelGameManagers[index]; }
    // True when any slot resolves to `manager`; an empty slot resolves to
    // null, so a null manager matches a scene with an empty slot.
    bool HasLevelGameManager(const GameManager* manager);
    // Marks the four managers as live for the unused-asset collector.
    void MarkLevelGameManagerDependencies(GarbageCollectorThreadState& state);
    // Destroys each slot's manager and empties the slot.
    void UnloadLevelGameManagers();

    KavexScene(const KavexScene&) = delete;
    KavexScene& operator=(const KavexScene&) = delete;

    // Public for the manager's by-value scene of surviving objects, which
    // is never released; every counted scene goes through Release.
    ~KavexScene();

private:
    GameManager* ResolveLevelGameManager(int slot);

    MemLabelId m_MemLabel;
    volatile int32_t m_RefCount;
    int m_Handle;
    core::string m_Path;
    core::string m_Name;
    core::string m_SharedAssetsPath;
    KavexGUID m_GUID;
    int m_BuildIndex;
    LoadingState m_LoadingState;
    int m_LevelGameManagers[kLevelGameManagerCount];
    RootList m_Roots;
    uint64_t m_SceneCullingMask;
};
