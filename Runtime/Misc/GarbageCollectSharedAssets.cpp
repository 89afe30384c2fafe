#include "Runtime/Misc/GarbageCollectSharedAssets.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/RegisterAllClasses.h"
#include "Runtime/BaseClasses/TypeAttributes.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Misc/BatchDeleteObjects.h"
#include "Runtime/Misc/MonotonicClock.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Serialize/TransferMetaFlags.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Format.h"

namespace
{
const uint32_t kGCTypeBitWords = 32;
uint32_t gTypesWithNoReferences[kGCTypeBitWords];
bool gTypesWithNoReferencesPrimed = false;

ProfilerInformation gGCProfileCollection("GarbageCollectAssetsProfile", kProfilerLoading);
ProfilerInformation gGCProfileFindLive("GC.FindLiveObjects", kProfilerLoading);
ProfilerInformation gGCProfileMark("GC.MarkDependencies", kProfilerLoading);
ProfilerInformation gGCProfileDelete("GC.DeleteUnusedAssets", kProfilerLoading);
ProfilerInformation gGCProfileScriptDestroy("ScriptableObject.OnDestroy", kProfilerLoading);

// The remapping run of the generic walk: visits references only, writes
// nothing back.
const uint32_t kGCRemapFlags = kTransferTypeTreeCompare | kTransferReferenceScan;

bool GCShouldVisit(const GarbageCollectorState& state, uint32_t typeIndex)
{
    return state.visitTypesWithNoReferences || !IsTypeWithNoReferences(typeIndex);
}

// The entry of an ID that may still be marked, or null.
GarbageCollectorObjectEntry* GCFindUnmarked(GarbageCollectorState& state, int instanceID, uint32_t& index)
{
    if (InstanceIdToObjectPtrHashMap::IsReservedKey(instanceID) || instanceID == 0)
        return nullptr;
    GarbageCollectorIndexMap::const_iterator it = state.instanceIDToIndex.find(instanceID);
    if (it == state.instanceIDToIndex.end())
        return nullptr;
    GarbageCollectorObjectEntry& entry = state.objects[it->second];
    if (entry.IsMarked())
        return nullptr;
    index = it->second;
    return &entry;
}

void GCPushQueue(GarbageCollectorState& state, uint32_t index)
{
    if (state.markQueue.size() == state.markQueue.capacity())
        state.markQueue.reserve(state.markQueue.empty() ? 1 : state.markQueue.size() * 2);
    state.markQueue.push_back(index);
}

void GCMakeRoot(GarbageCollectorState& state, uint32_t index)
{
    GarbageCollectorObjectEntry& entry = state.objects[index];
    entry.SetMarked();
    if (GCShouldVisit(state, entry.GetTypeIndex()))
        GCPushQueue(state, index);
}

bool GCIsExactly(const GarbageCollectorObjectEntry& entry, const Kavex::Type* type)
{
    return entry.GetTypeIndex() == type->GetRuntimeTypeIndex();
}

bool GCDerivesFrom(const GarbageCollectorObjectEntry& entry, const Kavex::Type* type)
{
    return entry.GetTypeIndex() - type->GetRuntimeTypeIndex() < type->GetDescendantCount();
}

// Scene game objects and transforms leave the list (they always survive), so
// do asset bundles; scene components and objects kept by their hide flags
// become roots; everything else stays a candidate.
void ChooseRoots(GarbageCollectorState& state)
{
    const Kavex::Type* gameObjectType = TypeOf<GameObject>();
    const Kavex::Type* transformType = TypeOf<Transform>();
    const Kavex::Type* behaviourType = TypeOf<MonoBehaviour>();
    const Kavex::Type* componentType = TypeOf<Kavex::Component>();
    const Kavex::Type* bundleType = TypeOf<AssetBundle>();

    size_t count = state.objects.size();
    size_t j = 0;
    while (j < count)
    {
        GarbageCollectorObjectEntry& entry = state.objects[j];
        bool drop = false;
        bool root = false;
        if (!entry.IsPersistent() && (GCIsExactly(entry, gameObjectType) || GCIsExactly(entry, transformType)))
            drop = true;
        else if (!entry.IsPersistent() && GCIsExactly(entry, behaviourType))
            root =
                static_cast<MonoBehaviour*>(entry.object)->GetGameObjectPtr() != nullptr || entry.IsKeptByHideFlags();
        else if (!entry.IsPersistent() && GCDerivesFrom(entry, componentType))
            root = true;
        else if (GCIsExactly(entry, bundleType))
            drop = true;
        else
            root = entry.IsKeptByHideFlags();

        if (drop)
        {
            state.objects[j] = state.objects[count - 1];
            --count;
            continue;
        }
        if (root)
            GCMakeRoot(state, static_cast<uint32_t>(j));
        ++j;
    }
    state.objects.resize_uninitialized(count);
}

void MarkManagers(GarbageCollectorState& state)
{
    for (int i = 0; i < ManagerContext::kManagerCount; ++i)
        if (Object* manager = GetManagerPtrFromContext(i))
            MarkInstanceIDAsRoot(manager->GetInstanceID(), state);
}

void DrainThreadStack(GarbageCollectorThreadState& thread)
{
    while (!thread.stack.empty())
    {
        uint32_t index = thread.stack.back();
        thread.stack.resize_uninitialized(thread.stack.size() - 1);
        MarkDependencies(thread, index);
    }
}

void MarkFromQueue(GarbageCollectorThreadState& thread)
{
    GarbageCollectorState& state = *thread.gcState;
    for (;;)
    {
        int32_t position = atomic_fetch_add_explicit(&state.markQueueCursor, -1, Kavex::memory_order_relaxed) - 1;
        if (position >= 0)
            MarkDependencies(thread, state.markQueue[position]);
        DrainThreadStack(thread);
        if (position < 0)
            return;
    }
}

// The classes that mark their own references (registered from their layers).
const int kMaxClassMarkFunctions = 16;
struct ClassMarkFunction
{
    const Kavex::Type* (*type)();
    GarbageCollectorMarkFunction mark;
};
ClassMarkFunction s_ClassMarkFunctions[kMaxClassMarkFunctions];
int s_ClassMarkFunctionCount;

void GenericWalk(GarbageCollectorThreadState& thread, Object& object)
{
    object.VirtualRedirectTransfer(thread.remapTransfer);
}

double GCTicksToMilliseconds(uint64_t ticks)
{
    return static_cast<double>(MonotonicTicksToNanoseconds(ticks)) / 1000000.0;
}
} // namespace

void MarkPersistentComponentsGameObject(GarbageCollectorThreadState& thread, const GarbageCollectorObjectEntry& entry)
{
    if (entry.IsPersistent())
        static_cast<const Kavex::Component*>(entry.object)->MarkGameObjectAndComponentDependencies(thread);
}

GarbageCollectorMarkRegistrar::GarbageCollectorMarkRegistrar(const Kavex::Type* (*type)(),
                                                             GarbageCollectorMarkFunction mark)
{
    AssertMsg(s_ClassMarkFunctionCount < kMaxClassMarkFunctions, "too many classes mark their own references");
    if (s_ClassMarkFunctionCount < kMaxClassMarkFunctions)
        s_ClassMarkFunctions[s_ClassMarkFunctionCount++] = {type, mark};
}

GarbageCollectorState::GarbageCollectorState()
    : objects(kMemTempAlloc), markQueue(kMemTempAlloc), markQueueCursor(0), instanceIDToIndex(32), liveObjectCount(0),
      includeScriptReferences(false), visitTypesWithNoReferences(false)
{
    instanceIDToIndex.set_empty_key(InstanceIdToObjectPtrHashMap::kEmptyKey);
    instanceIDToIndex.set_deleted_key(InstanceIdToObjectPtrHashMap::kDeletedKey);
}

GarbageCollectorThreadState::GarbageCollectorThreadState()
    : livenessState(nullptr), gcState(nullptr), stack(kMemTempAlloc), remapTransfer(kGCRemapFlags, false),
      collector(*this), roots(kMemDefault)
{
    remapTransfer.SetGenerateIDFunctor(&collector);
}

GarbageCollectorThreadState::GarbageCollectorThreadState(GarbageCollectorState& collection)
    : GarbageCollectorThreadState()
{
    gcState = &collection;
}

int GenericSlowGarbageCollector::GenerateInstanceID(int instanceID, uint32_t)
{
    ProcessReference(instanceID);
    return instanceID;
}

void GenericSlowGarbageCollector::ProcessReference(int instanceID)
{
    MarkInstanceIDAsRoot(instanceID, m_State);
}

void PrimeTypesWithNoReferencesLookupCache()
{
    for (uint32_t& word : gTypesWithNoReferences)
        word = 0;
    for (uint32_t i = 0;; ++i)
    {
        const Kavex::Type* type = Kavex::Type::FindTypeByRuntimeTypeIndex(i);
        if (type == nullptr)
            break;
        if (type->FindAttribute<HasNoReferencesAttribute>() == nullptr)
            continue;
        uint32_t index = type->GetRuntimeTypeIndex();
        if (index < kGCTypeBitWords * 32)
            gTypesWithNoReferences[index >> 5] |= 1u << (index & 31);
    }
    gTypesWithNoReferencesPrimed = true;
}

bool IsTypeWithNoReferences(uint32_t runtimeTypeIndex)
{
    if (runtimeTypeIndex >= kGCTypeBitWords * 32)
        return false;
    return (gTypesWithNoReferences[runtimeTypeIndex >> 5] & (1u << (runtimeTypeIndex & 31))) != 0;
}

void MarkInstanceIDAsRoot(int instanceID, GarbageCollectorThreadState& state)
{
    if (state.gcState == nullptr)
    {
        if (instanceID != 0)
            state.roots.push_back(instanceID);
        return;
    }
    uint32_t index;
    GarbageCollectorObjectEntry* entry = GCFindUnmarked(*state.gcState, instanceID, index);
    if (entry == nullptr)
        return;
    entry->SetMarked();
    if (GCShouldVisit(*state.gcState, entry->GetTypeIndex()))
        state.stack.push_back(index);
}

void MarkInstanceIDAsRoot(int instanceID, GarbageCollectorState& state)
{
    uint32_t index;
    if (GCFindUnmarked(state, instanceID, index) != nullptr)
        GCMakeRoot(state, index);
}

void MarkObjectAsRoot(const Object& object, GarbageCollectorThreadState& state)
{
    MarkInstanceIDAsRoot(object.GetInstanceID(), state);
}

void MarkObjectAsRoot(const Object* object, GarbageCollectorThreadState& state)
{
    if (object != nullptr)
        MarkInstanceIDAsRoot(object->GetInstanceID(), state);
}

void MarkDependencies(GarbageCollectorThreadState& state, unsigned index)
{
    const GarbageCollectorObjectEntry& entry = state.gcState->objects[index];
    Object& object = *entry.object;
    const uint32_t typeIndex = entry.GetTypeIndex();

    if (typeIndex == TypeOf<GameObject>()->GetRuntimeTypeIndex())
    {
        if (entry.IsPersistent())
            static_cast<GameObject&>(object).MarkGameObjectAndComponentDependencies(state);
    }
    else if (typeIndex == TypeOf<Transform>()->GetRuntimeTypeIndex())
    {
        Transform& transform = static_cast<Transform&>(object);
        MarkPersistentComponentsGameObject(state, entry);
        for (int i = 0; i < transform.GetChildrenCount(); ++i)
            MarkObjectAsRoot(transform.GetChild(i), state);
        MarkObjectAsRoot(transform.GetParent(), state);
    }
    else if (typeIndex == TypeOf<MeshCollider>()->GetRuntimeTypeIndex() ||
             typeIndex == TypeOf<BoxCollider>()->GetRuntimeTypeIndex())
    {
        // Their material and mesh come with the physics colliders.
        MarkPersistentComponentsGameObject(state, entry);
    }
    else if (typeIndex == TypeOf<MonoBehaviour>()->GetRuntimeTypeIndex())
    {
        MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(object);
        MarkPersistentComponentsGameObject(state, entry);
        // Until the script runtime reports the objects its managed instances
        // reach, the behaviour's serialized references stand in for them,
        // with or without script references.
        if (state.gcState->includeScriptReferences)
            MarkInstanceIDAsRoot(behaviour.GetScriptInstanceID(), state);
        GenericWalk(state, object);
    }
    else
    {
        for (int i = 0; i < s_ClassMarkFunctionCount; ++i)
        {
            if (typeIndex == s_ClassMarkFunctions[i].type()->GetRuntimeTypeIndex())
            {
                s_ClassMarkFunctions[i].mark(state, entry);
                return;
            }
        }
        GenericWalk(state, object);
    }
}

void FindAllLiveObjects(GarbageCollectorState& state)
{
    PROFILER_AUTO(gGCProfileFindLive);
    if (!gTypesWithNoReferencesPrimed)
        PrimeTypesWithNoReferencesLookupCache();
    state.objects.clear();
    state.liveObjectCount = static_cast<uint32_t>(Object::GetLoadedObjectCount());
    state.objects.reserve(state.liveObjectCount);
    // The map's objects and those of the registry's flat blocks.
    dynamic_array<Object*> live(kMemTempAlloc);
    live.reserve(state.liveObjectCount);
    Object::GetLoadedObjects(live);
    for (Object* liveObject : live)
    {
        const Object& object = *liveObject;
        GarbageCollectorObjectEntry entry;
        entry.object = liveObject;
        entry.bits = object.GetRuntimeTypeIndex() & GarbageCollectorObjectEntry::kTypeIndexMask;
        if (object.IsPersistent())
            entry.bits |= GarbageCollectorObjectEntry::kPersistentBit;
        if ((object.GetHideFlags() & Object::kDontUnloadUnusedAsset) != 0)
            entry.bits |= GarbageCollectorObjectEntry::kKeptByHideFlagsBit;
        state.objects.push_back(entry);
    }
}

void CreateObjectToIndexMappingFromNonRootObjects(GarbageCollectorState& state)
{
    state.instanceIDToIndex.clear();
    state.instanceIDToIndex.resize(state.objects.size() * 2);
    for (size_t i = 0; i < state.objects.size(); ++i)
        if (!state.objects[i].IsMarked())
            state.instanceIDToIndex.insert(
                std::make_pair(state.objects[i].object->GetInstanceID(), static_cast<uint32_t>(i)));
}

void MarkGarbageCollectorRootsFromCallbacks(GarbageCollectorThreadState& state)
{
    GlobalCallbacks::Get().garbageCollectSharedAssets.Invoke(state);
}

void GarbageCollectSharedAssets(bool includeScriptReferences)
{
    PROFILER_AUTO(gGCProfileCollection);
    printf_console("System memory in use before: %s.\n",
                   FormatBytes(static_cast<int64_t>(GetMemoryManager().GetTotalAllocatedMemory())).c_str());
    const uint64_t start = GetMonotonicTicks();
    const size_t loadedBefore = Object::GetLoadedObjectCount();

    GarbageCollectorState state;
    state.includeScriptReferences = includeScriptReferences;
    state.visitTypesWithNoReferences = false;

    FindAllLiveObjects(state);
    ChooseRoots(state);
    const uint64_t afterFind = GetMonotonicTicks();

    CreateObjectToIndexMappingFromNonRootObjects(state);
    const uint64_t afterMapping = GetMonotonicTicks();

    MarkManagers(state);
    if (AssetBundleManager* bundles = GetAssetBundleManager())
    {
        dynamic_array<int> preloading(kMemTempAlloc);
        bundles->CollectPreloadObjectsFromAssetBundleLoadAssetOperations(preloading);
        for (int instanceID : preloading)
            MarkInstanceIDAsRoot(instanceID, state);
    }

    {
        PROFILER_AUTO(gGCProfileMark);
        GarbageCollectorThreadState thread(state);
        thread.stack.reserve(state.objects.size());
        state.markQueueCursor = static_cast<int32_t>(state.markQueue.size());
        MarkGarbageCollectorRootsFromCallbacks(thread);
        MarkFromQueue(thread);
    }
    const uint64_t afterMark = GetMonotonicTicks();

    if (Object::GetLoadedObjectCount() != state.liveObjectCount)
        ErrorString("UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks or "
                    "crashes.");

    {
        PROFILER_AUTO(gGCProfileDelete);
        dynamic_array<int> unused(kMemTempAlloc);
        dynamic_array<int> scripts(kMemTempAlloc);
        const uint32_t behaviourIndex = TypeOf<MonoBehaviour>()->GetRuntimeTypeIndex();
        for (const GarbageCollectorObjectEntry& entry : state.objects)
        {
            if (entry.IsMarked())
                continue;
            unused.push_back(entry.object->GetInstanceID());
            if (entry.GetTypeIndex() == behaviourIndex)
                scripts.push_back(entry.object->GetInstanceID());
        }
        {
            // The script side's teardown of scriptable objects comes with the
            // script runtime; the list is kept so it runs before any deletion.
            PROFILER_AUTO(gGCProfileScriptDestroy);
        }
        if (!unused.empty())
            BatchDeleteObjectInternal(unused.data(), static_cast<int>(unused.size()));
    }
    const uint64_t end = GetMonotonicTicks();
    const size_t loadedAfter = Object::GetLoadedObjectCount();

    printf_console("System memory in use after: %s.\n",
                   FormatBytes(static_cast<int64_t>(GetMemoryManager().GetTotalAllocatedMemory())).c_str());
    printf_console("\nUnloading %d unused Assets to reduce memory usage. Loaded Objects now: %d.\n",
                   static_cast<int>(loadedBefore) - static_cast<int>(loadedAfter), static_cast<int>(loadedAfter));
    printf_console("Total: %f ms (FindLiveObjects: %f ms CreateObjectMapping: %f ms MarkObjects: %f ms  "
                   "DeleteObjects: %f ms)\n\n",
                   GCTicksToMilliseconds(end - start), GCTicksToMilliseconds(afterFind - start),
                   GCTicksToMilliseconds(afterMapping - afterFind), GCTicksToMilliseconds(afterMark - afterMapping),
                   GCTicksToMilliseconds(end - afterMark));
}
