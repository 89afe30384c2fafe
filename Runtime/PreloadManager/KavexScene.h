#pragma once

#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

class AwakeFromLoadQueue;
class Transform;

// A loaded (or loading) scene as far as loading sees it: its identity, the
// files it is read from, its loading state and the list of its root
// transforms. Counted: the scene manager and every operation that works on
// the scene hold a reference; the last release destroys the scene and
// frees it under the label it was made with. Main thread, except that the
// loading thread reads the paths and the label while a load performs.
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

    // Count 1, the creator's reference.
    KavexScene(MemLabelId label, int handle, const core::string& path);

    void Retain();
    void Release();
    int GetRefCount() const;

    int GetHandle() const { return m_Handle; }
    const core::string& GetPath() const { return m_Path; }
    // The file name of the path without folder and extension.
    core::string GetName() const;
    const core::string& GetSharedAssetsPath() const { return m_SharedAssetsPath; }
    void SetSharedAssetsPath(const core::string& path) { m_SharedAssetsPath = path; }
    int GetBuildIndex() const { return m_BuildIndex; }
    void SetBuildIndex(int index) { m_BuildIndex = index; }
    MemLabelId GetMemoryLabel() const { return m_Label; }
    LoadingState GetLoadingState() const { return m_LoadingState; }
    void SetLoadingState(LoadingState state) { m_LoadingState = state; }

    // The scene's root transforms, in the order they joined.
    List<ListNode<Transform>>& GetRoots() { return m_Roots; }
    size_t GetRootCount() const { return m_Roots.size(); }

    // Notes the level game managers waiting in the awake queue's managers
    // queue as this scene's; they stay queued and are woken with the rest.
    void ExtractLevelGameManagers(AwakeFromLoadQueue& queue);
    // Makes the noted level managers the current ones of the manager context
    // (which has no level slots yet).
    void RegisterLevelGameManagersWithManagerContext();
    const dynamic_array<int>& GetLevelGameManagers() const { return m_LevelGameManagers; }

    // Links the transform at the end of the scene's roots when it is in no
    // list, and makes the scene its root scene.
    static void AddRootToScene(KavexScene& scene, Transform& transform);
    // Unlinks the transform from its scene's roots (the flag is not used).
    static void RemoveRootFromScene(Transform& transform, bool flag);

    KavexScene(const KavexScene&) = delete;
    KavexScene& operator=(const KavexScene&) = delete;

    // Only the last Release destroys a scene.
    ~KavexScene();

private:
    MemLabelId m_Label;
    volatile int32_t m_RefCount;
    int m_Handle;
    core::string m_Path;
    core::string m_SharedAssetsPath;
    int m_BuildIndex;
    LoadingState m_LoadingState;
    List<ListNode<Transform>> m_Roots;
    dynamic_array<int> m_LevelGameManagers;
};
