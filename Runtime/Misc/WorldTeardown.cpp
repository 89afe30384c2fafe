#include "Runtime/Misc/WorldTeardown.h"

#include <algorithm>

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/MonotonicClock.h"
#include "Runtime/Mono/ExecutionOrderManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/RepeatingLogMessage.h"

namespace
{
ProfilerInformation gCollectGameObjectsMarker("CollectGameObjects", kProfilerLoading);
ProfilerInformation gUnloadSceneMarker("UnloadScene", kProfilerLoading);

bool HasKeepMark(const Object& object)
{
    return (object.GetHideFlags() & kKeepMarkHideFlag) != 0;
}

bool IsRootGameObject(GameObject& gameObject)
{
    Transform* transform = gameObject.QueryTransform();
    return transform != nullptr && transform->GetParent() == nullptr;
}

// The objects one teardown step walks: every loaded object, or, for the
// restricted form, those of the universe still loaded. Re-read per step,
// since each step destroys what the next must not see.
class TeardownObjects
{
public:
    explicit TeardownObjects(const dynamic_array<int>* universe) : m_Universe(kMemTempAlloc), m_All(universe == nullptr)
    {
        if (universe != nullptr)
        {
            m_Universe = *universe;
            std::sort(m_Universe.begin(), m_Universe.end());
        }
    }

    // The IDs of the step, in registry order (the universe's for the
    // restricted form).
    void Snapshot(dynamic_array<int>& ids) const
    {
        ids.clear();
        if (m_All)
        {
            Object::GetLoadedInstanceIDs(ids);
            return;
        }
        for (int id : m_Universe)
            if (Object::IDToPointer(id) != nullptr)
                ids.push_back(id);
    }

    bool Contains(int id) const { return m_All || std::binary_search(m_Universe.begin(), m_Universe.end(), id); }

private:
    dynamic_array<int> m_Universe;
    bool m_All;
};

void DestroyRootGameObjects(const TeardownObjects& objects, bool spareKeepMarked)
{
    dynamic_array<int> ids(kMemTempAlloc);
    objects.Snapshot(ids);
    for (int id : ids)
    {
        GameObject* gameObject = Object::IDToPointer<GameObject>(id);
        if (gameObject == nullptr || gameObject->IsPersistent())
            continue;
        if (spareKeepMarked)
        {
            // The first pass also takes game objects without a transform.
            if (HasKeepMark(*gameObject))
                continue;
            Transform* transform = gameObject->QueryTransform();
            if (transform == nullptr || transform->GetParent() == nullptr)
                DestroyObjectHighLevel(gameObject, false);
        }
        else if (IsRootGameObject(*gameObject))
        {
            DestroyObjectHighLevel(gameObject, false);
        }
    }
}

void TellScriptObjects(const TeardownObjects& objects)
{
    dynamic_array<int> ids(kMemTempAlloc);
    objects.Snapshot(ids);
    SortScriptObjectsByExecutionOrder(ids);
    for (int id : ids)
    {
        if (id == 0)
            continue;
        Object* object = Object::IDToPointer(id);
        if (object == nullptr)
            object = ReadObjectFromPersistentManager(id);
        if (object == nullptr || !object->Is<MonoBehaviour>())
            continue;
        MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(*object);
        if (!behaviour.IsAddedToManager())
            behaviour.WillDestroyScriptableObject();
    }
}

enum SweepKind
{
    kSweepSpareKeepMarked,
    kSweepAllButManagers,
    kSweepEverything
};

// Deletes at once, without script messages; object creation is locked.
void Sweep(const TeardownObjects& objects, SweepKind kind)
{
    dynamic_array<int> ids(kMemTempAlloc);
    objects.Snapshot(ids);
    for (int id : ids)
    {
        Object* object = Object::IDToPointer(id);
        if (object == nullptr)
            continue;
        if (kind != kSweepEverything && object->Is<GameManager>())
            continue;
        if (kind == kSweepSpareKeepMarked && HasKeepMark(*object))
            continue;
        delete_object_internal(object);
    }
}

// Global managers from the last manager-context slot down to slot 1; the
// player settings (slot 0) die in the final sweep.
void DeleteManagersInReverseSlotOrder(const TeardownObjects& objects)
{
    ManagerContext& context = GetManagerContext();
    for (int slot = ManagerContext::kManagerCount - 1; slot > ManagerContext::kPlayerSettings; --slot)
    {
        Object* manager = context.m_Managers[slot];
        if (manager == nullptr || !objects.Contains(manager->GetInstanceID()))
            continue;
        GetPersistentManager().MakeObjectUnpersistent(manager->GetInstanceID(), kDontDestroyFromFile);
        delete_object_internal(manager);
        SetManagerPtrInContext(slot, nullptr);
    }
}

void CleanupObjectsOf(const TeardownObjects& objects)
{
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    // Taken before anything dies: whatever class the settings are, the slot
    // must not keep pointing at them once they are deleted.
    Object* playerSettings = GetManagerContext().m_Managers[ManagerContext::kPlayerSettings];
    const bool playerSettingsDie = playerSettings != nullptr && objects.Contains(playerSettings->GetInstanceID());

    callbacks.shutdownBeforeCleanupAllObjects.Invoke();

    DestroyRootGameObjects(objects, true);
    DestroyRootGameObjects(objects, false);
    TellScriptObjects(objects);

    LockObjectCreation();
    Sweep(objects, kSweepSpareKeepMarked);
    callbacks.shutdownDuringCleanupAllObjects.Invoke();
    Sweep(objects, kSweepAllButManagers);
    DeleteManagersInReverseSlotOrder(objects);

    Sweep(objects, kSweepEverything);
    // Shutdown code after the sweeps reads the settings slot.
    if (playerSettingsDie && GetManagerContext().m_Managers[ManagerContext::kPlayerSettings] == playerSettings)
        SetManagerPtrInContext(ManagerContext::kPlayerSettings, nullptr);
    UnlockObjectCreation();

    callbacks.shutdownAfterCleanupAllObjects.Invoke();
}
} // namespace

void CollectSceneGameObjects(dynamic_array<int>& ids)
{
    profiler_begin_object(&gCollectGameObjectsMarker, ProfilerID(0));
    dynamic_array<int> gameObjects(kMemTempAlloc);
    Object::FindInstanceIDsOfType(TypeOf<GameObject>(), gameObjects);
    for (int id : gameObjects)
    {
        Object* object = Object::IDToPointer(id);
        if (object != nullptr && !object->IsPersistent() && !HasKeepMark(*object))
            ids.push_back(id);
    }
    profiler_end(&gCollectGameObjectsMarker);
}

void CollectWorldObjects(dynamic_array<int>& ids, bool)
{
    CollectSceneGameObjects(ids);
}

namespace
{
// The two passes of DestroyWorldObjects, without the callback.
void DestroyListedGameObjects(const dynamic_array<int>& ids)
{
    for (int id : ids)
    {
        GameObject* gameObject = Object::IDToPointer<GameObject>(id);
        if (gameObject != nullptr && IsRootGameObject(*gameObject))
            DestroyObjectHighLevel(gameObject, false);
    }
    // Children went with their roots; what is left has no root.
    for (int id : ids)
        if (Object* object = Object::IDToPointer(id))
            DestroyObjectHighLevel(object, false);
}
} // namespace

void DestroyWorldObjects(const dynamic_array<int>& ids)
{
    DestroyListedGameObjects(ids);
    GlobalCallbacks::Get().didDestroyWorld.Invoke();
}

void DestroyWorld(bool)
{
    dynamic_array<int> ids(kMemTempAlloc);
    CollectSceneGameObjects(ids);
    DestroyWorldObjects(ids);
    if (RuntimeSceneManager* scenes = GetSceneManager())
        scenes->UnloadAllScenesWithoutDestroyingGameObjects();
}

void UnloadGameScene()
{
    // Queued render work may still name the objects about to die.
    if (IsGfxDevice())
        GfxDeviceWaitForAllRenderJobsToComplete();
    const uint64_t start = GetMonotonicTicks();
    profiler_begin_object(&gUnloadSceneMarker, ProfilerID(0));

    dynamic_array<int> ids(kMemTempAlloc);
    CollectSceneGameObjects(ids);
    DestroyListedGameObjects(ids);
    if (RuntimeSceneManager* scenes = GetSceneManager())
        scenes->UnloadAllScenesWithoutDestroyingGameObjects();
    GlobalCallbacks::Get().didDestroyWorld.Invoke();

    const double elapsedMs =
        static_cast<double>(MonotonicTicksToNanoseconds(GetMonotonicTicks() - start)) * 1e-9 * 1000.0;
    printf_console("UnloadTime: %f ms\n", elapsedMs);
    profiler_end(&gUnloadSceneMarker);
}

void CleanupAllObjects()
{
    CleanupObjectsOf(TeardownObjects(nullptr));
}

void CleanupObjects(const dynamic_array<int>& universe)
{
    CleanupObjectsOf(TeardownObjects(&universe));
}

bool SortBehaviourByExecutionOrder(int a, int b)
{
    return ExecutionOrderManager::SortBehaviourByExecutionOrder(a, b);
}

void SortScriptObjectsByExecutionOrder(dynamic_array<int>& ids)
{
    dynamic_array<int> scripts(kMemTempAlloc);
    for (int id : ids)
    {
        Object* object = Object::IDToPointer(id);
        if (object != nullptr && object->Is<MonoBehaviour>())
            scripts.push_back(id);
    }
    std::stable_sort(scripts.begin(), scripts.end(), SortBehaviourByExecutionOrder);
    ids.swap(scripts);
}

namespace
{
LoadedQualityApplier s_LoadedQualityApplier = nullptr;
} // namespace

void CleanupAfterLoad()
{
    GlobalCallbacks::Get().cleanupAfterLoad.Invoke();
    // Render state cached before the load is not trusted after it.
    if (GfxDevice* device = GetUncheckedGfxDevice())
        device->InvalidateState();
    ClearRepeatingLogMessageState();
    // What the old scenes' scripts held goes now, not at some later frame.
    scripting_gc_collect_unsafe(scripting_gc_maxgeneration());
    if (Object* physics = GetManagerPtrFromContext(ManagerContext::kPhysicsManager))
        physics->AwakeFromLoad(kDefaultAwakeFromLoad);
    if (DelayedCallManager* delayedCalls = GetDelayedCallManager())
        delayedCalls->Update(DelayedCallManager::kDelayedCallAfterLoad);
    // The loaded scene's quality level takes effect.
    if (s_LoadedQualityApplier != nullptr)
        s_LoadedQualityApplier();
}

LoadedQualityApplier SetLoadedQualityApplier(LoadedQualityApplier applier)
{
    const LoadedQualityApplier previous = s_LoadedQualityApplier;
    s_LoadedQualityApplier = applier;
    return previous;
}

void PostprocessScene() {}

void VerifyNothingIsPersistentInLoadedScene(const core::string&) {}

void PostprocessSceneGenerateGUITextureAtlas() {}

void ValidateNoSceneObjectsAreLoaded(bool) {}

void GetAllAssetBundles(AssetBundleManager::BundlesByName& out)
{
    if (AssetBundleManager* manager = GetAssetBundleManager())
        manager->GetAllLoadedAssetBundles(out);
}

void UnloadAllAssetBundles(bool unloadAllObjects)
{
    AssetBundleManager::BundlesByName bundles;
    GetAllAssetBundles(bundles);
    for (AssetBundleManager::BundlesByName::iterator it = bundles.begin(); it != bundles.end(); ++it)
        if (it->second != nullptr)
            UnloadAssetBundle(*it->second, unloadAllObjects);
}
