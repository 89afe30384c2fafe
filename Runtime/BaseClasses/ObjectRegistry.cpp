#include <algorithm>
#include <cstdarg>
#include <cstring>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/InstanceIDToObjectMap.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

// The map from instance ID to object is read without a lock by the main
// thread, so only the main thread ever writes it (always under the creation
// lock). An object registered on another thread waits in a pending list,
// guarded by the lock, until the main thread's next access moves it in; the
// thread-safe lookup searches both. A main-thread lookup pays one atomic
// load of the pending count.
// A file read at once registers its objects in a batch (see
// Object::PrepareFlatRegistration): where their IDs are dense, a flat block
// holds them by index, registered and found without a probe of the map.
// Each ID belongs to exactly one home: the ID firstID + 2i of a block's span
// lives in that block's slot i, every other ID in the map. A block is made
// only where no ID of its span is in the map (known at once above the
// highest positive ID the map ever held, else looked up) and where it
// overlaps no other block; blocks are ordered by first ID; a block whose objects are all gone is freed. Blocks
// follow the map's thread rule: the main thread writes them under the
// creation lock, reads them without it; other threads read them under it.
// The pending count while no map exists: lookups take the slow path.
const int32_t kNoRegistryPendingCount = 1 << 30;

class ObjectRegistry
{
public:
    struct PendingInsert
    {
        int instanceID;
        Object* object;
    };

    static dynamic_array<PendingInsert>* ms_Pending;

    struct FlatBlock
    {
        int firstID;
        size_t slotCount;
        size_t liveCount;
        Object** slots;

        int LastID() const { return static_cast<int>(firstID + 2 * static_cast<int64_t>(slotCount - 1)); }
    };
    // Ordered by first ID.
    static dynamic_array<FlatBlock>* ms_Blocks;
    // The highest positive ID ever inserted into the map (creation lock
    // held to write, as the map).
    static int ms_HighestPositiveMapID;

    // The block and slot that are the home of an ID, if a block's is.
    static bool FindBlockSlot(int instanceID, FlatBlock*& block, size_t& slot)
    {
        if (ms_Blocks == nullptr)
            return false;
        for (FlatBlock& candidate : *ms_Blocks)
        {
            if (instanceID < candidate.firstID)
                return false;
            const int64_t offset = static_cast<int64_t>(instanceID) - candidate.firstID;
            if (offset % 2 == 0 && offset / 2 < static_cast<int64_t>(candidate.slotCount))
            {
                block = &candidate;
                slot = static_cast<size_t>(offset / 2);
                return true;
            }
        }
        return false;
    }

    // Creation lock held, main thread: the span the inline lookup tests.
    static void UpdateFlatSpan()
    {
        if (ms_Blocks->empty())
        {
            Object::ms_FlatBlocksFirstID = 0;
            Object::ms_FlatBlocksSpan = 0;
            return;
        }
        Object::ms_FlatBlocksFirstID = ms_Blocks->front().firstID;
        Object::ms_FlatBlocksSpan =
            static_cast<uint32_t>(static_cast<int64_t>(ms_Blocks->back().LastID()) - ms_Blocks->front().firstID + 1);
    }

    static void FreeBlock(size_t index)
    {
        free_alloc_internal((*ms_Blocks)[index].slots, kMemBaseObject);
        ms_Blocks->erase(ms_Blocks->begin() + index);
        UpdateFlatSpan();
    }

    // Creation lock held, main thread.
    static void AddBlock(int lowestID, int highestID)
    {
        for (size_t i = ms_Blocks->size(); i-- > 0;)
            if ((*ms_Blocks)[i].liveCount == 0)
                FreeBlock(i);
        // Between the blocks around it, overlapping neither.
        size_t at = 0;
        while (at < ms_Blocks->size() && (*ms_Blocks)[at].firstID < lowestID)
            ++at;
        if ((at > 0 && (*ms_Blocks)[at - 1].LastID() >= lowestID) ||
            (at < ms_Blocks->size() && (*ms_Blocks)[at].firstID <= highestID))
            return;
        // Above every positive ID the map held, no ID of the span can be in
        // it; below, each is looked for.
        if (lowestID <= ms_HighestPositiveMapID)
            for (int64_t id = lowestID; id <= highestID; id += 2)
                if (Object::ms_IDToPointer->Lookup(static_cast<int>(id)) != nullptr)
                    return;
        FlatBlock block;
        block.firstID = lowestID;
        block.slotCount = static_cast<size_t>((static_cast<int64_t>(highestID) - lowestID) / 2 + 1);
        block.liveCount = 0;
        block.slots = static_cast<Object**>(malloc_internal(block.slotCount * sizeof(Object*), alignof(Object*),
                                                            kMemBaseObject, kAllocateOptionNone, __FILE__, __LINE__));
        std::memset(block.slots, 0, block.slotCount * sizeof(Object*));
        ms_Blocks->insert(ms_Blocks->begin() + at, block);
        UpdateFlatSpan();
    }

    // Main thread: moves what other threads registered into the map.
    static void FlushPending()
    {
        if (Kavex::atomic_load_explicit(&Object::ms_PendingInsertCount, Kavex::memory_order_acquire) == 0 ||
            Object::ms_IDToPointer == nullptr || !IsMainThread())
            return;
        AutoLockObjectCreation lock;
        for (const PendingInsert& pending : *ms_Pending)
            InsertIntoMap(pending.instanceID, pending.object);
        ms_Pending->clear();
        Kavex::atomic_store_explicit(&Object::ms_PendingInsertCount, 0, Kavex::memory_order_release);
    }

    static bool IsMainThread() { return Thread::CurrentThreadIsMainThread(); }

    // Creation lock held; main thread. An ID that is present keeps its
    // object.
    static void InsertIntoMap(int instanceID, Object* object)
    {
        if (InstanceIdToObjectPtrHashMap::IsReservedKey(instanceID) || instanceID == 0)
        {
            ErrorString(Format("Instance ID %d is reserved and cannot be registered", instanceID));
            return;
        }
        FlatBlock* block;
        size_t slot;
        if (FindBlockSlot(instanceID, block, slot))
        {
            if (block->slots[slot] == nullptr)
            {
                block->slots[slot] = object;
                ++block->liveCount;
            }
            return;
        }
        Object::ms_IDToPointer->insert(std::make_pair(instanceID, object));
        ms_HighestPositiveMapID = std::max(ms_HighestPositiveMapID, instanceID);
    }

    // Creation lock held; any thread.
    static Object* LookupRegistered(int instanceID)
    {
        FlatBlock* block;
        size_t slot;
        if (FindBlockSlot(instanceID, block, slot))
            return block->slots[slot];
        // IDs above any the map ever held, such as those of a file being
        // read for the first time, miss without a probe.
        if (instanceID > ms_HighestPositiveMapID)
            return nullptr;
        return Object::ms_IDToPointer->Lookup(instanceID);
    }

    static void Insert(Object* object)
    {
        Assert(Object::ms_IDToPointer != nullptr);
        if (IsMainThread())
        {
            FlushPending();
            InsertIntoMap(object->GetInstanceID(), object);
        }
        else
        {
            ms_Pending->push_back(PendingInsert{object->GetInstanceID(), object});
            Kavex::atomic_store_explicit(&Object::ms_PendingInsertCount, static_cast<int32_t>(ms_Pending->size()),
                                         Kavex::memory_order_release);
        }
        profiler_register_object(object);
    }

    // Creation lock held; main thread. Removes the entry only when it is
    // this object's: a second object registered under a taken ID never
    // owned it.
    static void Remove(Object* object)
    {
        const int instanceID = object->GetInstanceID();
        Assert(IsMainThread());
        FlushPending();
        if (Object::ms_IDToPointer == nullptr || InstanceIdToObjectPtrHashMap::IsReservedKey(instanceID) || instanceID == 0)
            return;
        FlatBlock* block;
        size_t slot;
        if (FindBlockSlot(instanceID, block, slot))
        {
            if (block->slots[slot] == object)
            {
                block->slots[slot] = nullptr;
                if (--block->liveCount == 0)
                    FreeBlock(static_cast<size_t>(block - ms_Blocks->begin()));
            }
        }
        else
        {
            InstanceIdToObjectPtrHashMap::iterator it = Object::ms_IDToPointer->find(instanceID);
            if (it != Object::ms_IDToPointer->end() && it->second == object)
                Object::ms_IDToPointer->erase(it);
        }
        // Not yet moved in (destroyed by a thread that is not the main one).
        for (size_t i = 0; i < ms_Pending->size(); ++i)
            if ((*ms_Pending)[i].object == object)
            {
                ms_Pending->erase(ms_Pending->begin() + i);
                Kavex::atomic_store_explicit(&Object::ms_PendingInsertCount, static_cast<int32_t>(ms_Pending->size()),
                                             Kavex::memory_order_release);
                break;
            }
    }

    static Object* Lookup(int instanceID)
    {
        if (Object::ms_IDToPointer == nullptr)
            return nullptr;
        FlushPending();
        return LookupRegistered(instanceID);
    }

    // Creation lock held; any thread.
    static Object* LookupLocked(int instanceID)
    {
        if (Object::ms_IDToPointer == nullptr)
            return nullptr;
        if (Object* object = LookupRegistered(instanceID))
            return object;
        for (const PendingInsert& pending : *ms_Pending)
            if (pending.instanceID == instanceID)
                return pending.object;
        return nullptr;
    }

    template<class Visit>
    static void ForEachLive(Visit visit)
    {
        if (Object::ms_IDToPointer == nullptr)
            return;
        FlushPending();
        for (InstanceIdToObjectPtrHashMap::const_iterator it = Object::ms_IDToPointer->begin(); it != Object::ms_IDToPointer->end();
             ++it)
            if (it->second != nullptr)
                visit(it->second);
        for (const FlatBlock& block : *ms_Blocks)
            for (size_t i = 0; i < block.slotCount; ++i)
                if (block.slots[i] != nullptr)
                    visit(block.slots[i]);
    }

    static size_t FlatLiveCount()
    {
        size_t count = 0;
        for (const FlatBlock& block : *ms_Blocks)
            count += block.liveCount;
        return count;
    }
};

InstanceIdToObjectPtrHashMap* Object::ms_IDToPointer = nullptr;
volatile int32_t Object::ms_PendingInsertCount = kNoRegistryPendingCount;
dynamic_array<ObjectRegistry::PendingInsert>* ObjectRegistry::ms_Pending = nullptr;
dynamic_array<ObjectRegistry::FlatBlock>* ObjectRegistry::ms_Blocks = nullptr;
int ObjectRegistry::ms_HighestPositiveMapID = 0;
int Object::ms_FlatBlocksFirstID = 0;
uint32_t Object::ms_FlatBlocksSpan = 0;

namespace
{
Mutex gCreateObjectMutex;
ProfilerInformation gCreateObjectMutexMarker("Object.CreateObject mutex lock", kProfilerLoading,
                                             ProfilerInformation::kNone);
ProfilerInformation gFindObjectsOfTypeMarker("FindObjectsOfType", kProfilerOther, ProfilerInformation::kNone);
volatile int32_t gLowestInstanceID = -10;
void (*gDestroyedCallback)(int) = nullptr;
MemLabelId* gBaseObjectManagerRoot = nullptr;

// The registry and the global type registry: order 0, with the objects'
// first users.
RegisterRuntimeInitializeAndCleanup gBaseObjectManagerInitializer(BaseObjectManager::StaticInitialize,
                                                                  BaseObjectManager::StaticDestroy, 0);

bool RegistryLessByInstanceID(const Object* a, const Object* b)
{
    return a->GetInstanceID() < b->GetInstanceID();
}
} // namespace

// --- Lock and IDs ---

void LockObjectCreation()
{
    if (gCreateObjectMutex.TryLock())
        return;
    profiler_begin_object(&gCreateObjectMutexMarker, 0);
    gCreateObjectMutex.Lock();
    profiler_end(&gCreateObjectMutexMarker);
}

void UnlockObjectCreation()
{
    gCreateObjectMutex.Unlock();
}

int AllocateNextLowestInstanceID()
{
    return Kavex::atomic_fetch_sub_explicit(&gLowestInstanceID, 2, Kavex::memory_order_seq_cst) - 2;
}

Object* Object::AllocateAndAssignInstanceID(Object* object)
{
    AutoLockObjectCreation lock;
    return AllocateAndAssignInstanceIDNoLock(object);
}

Object* Object::AllocateAndAssignInstanceIDNoLock(Object* object)
{
    Assert(object->m_InstanceID == 0);
    object->m_InstanceID = AllocateNextLowestInstanceID();
    CalculateCachedTypeIndex(object);
    ObjectRegistry::Insert(object);
    return object;
}

void Object::RegisterInstanceID(Object* object)
{
    AutoLockObjectCreation lock;
    ObjectRegistry::Insert(object);
}

void Object::RegisterInstanceIDNoLock(Object* object)
{
    CalculateCachedTypeIndex(object);
    ObjectRegistry::Insert(object);
}

void Object::InsertObjectInMap(Object* object)
{
    ObjectRegistry::Insert(object);
}

Object* Object::Produce(const Kavex::Type* type, int instanceID, MemLabelId label, ObjectCreationMode mode)
{
    if (type == nullptr || type->GetFactory() == nullptr)
        return nullptr;
    if (InstanceIdToObjectPtrHashMap::IsReservedKey(instanceID))
    {
        ErrorString(Format("Instance ID %d is reserved and cannot be given to an object", instanceID));
        return nullptr;
    }
    Object* object = type->GetFactory()(label, mode);
    if (object == nullptr)
        return nullptr;
    if (instanceID == 0)
    {
        if (mode == kObjectCreationNoLock)
            AllocateAndAssignInstanceIDNoLock(object);
        else
            AllocateAndAssignInstanceID(object);
        return object;
    }
    object->m_InstanceID = instanceID;
    CalculateCachedTypeIndex(object);
    if (mode == kObjectCreationNoLock)
        RegisterInstanceIDNoLock(object);
    else if (mode == kObjectCreationDefault)
        RegisterInstanceID(object);
    return object;
}

// --- Lookups ---

Object* Object::IDToPointerAfterMiss(int instanceID)
{
    Assert(ObjectRegistry::IsMainThread());
    if (Kavex::atomic_load_explicit(&Object::ms_PendingInsertCount, Kavex::memory_order_relaxed) == 0)
        return nullptr;
    return ObjectRegistry::Lookup(instanceID);
}

Object* Object::IDToPointerInFlatSpan(int instanceID)
{
    Assert(ObjectRegistry::IsMainThread());
    ObjectRegistry::FlatBlock* block;
    size_t slot;
    if (ObjectRegistry::FindBlockSlot(instanceID, block, slot))
    {
        if (Object* object = block->slots[slot])
            return object;
    }
    else if (Object* object = Object::ms_IDToPointer->Lookup(instanceID))
        return object;
    return IDToPointerAfterMiss(instanceID);
}

void Object::PrepareFlatRegistration(int lowestID, int highestID, size_t count)
{
    if (Object::ms_IDToPointer == nullptr || !ObjectRegistry::IsMainThread() || count < kMinFlatBlockObjects ||
        lowestID <= 0 || highestID < lowestID)
        return;
    const int64_t slots = (static_cast<int64_t>(highestID) - lowestID) / 2 + 1;
    if (slots > 2 * static_cast<int64_t>(count))
        return;
    // What other threads registered goes in first, so that the highest ID
    // of the map is known.
    ObjectRegistry::FlushPending();
    ObjectRegistry::AddBlock(lowestID, highestID);
}

size_t Object::GetFlatBlockCount()
{
    AutoLockObjectCreation lock;
    return ObjectRegistry::ms_Blocks != nullptr ? ObjectRegistry::ms_Blocks->size() : 0;
}

Object* Object::IDToPointerThreadSafe(int instanceID)
{
    if (ObjectRegistry::IsMainThread())
        return ObjectRegistry::Lookup(instanceID);
    AutoLockObjectCreation lock;
    return ObjectRegistry::LookupLocked(instanceID);
}

Object* InstanceIDToObjectPartiallyLoadedThreadSafe(int instanceID, bool threadSafe)
{
    if (threadSafe)
    {
        Object* object;
        {
            AutoLockObjectCreation lock;
            object = ObjectRegistry::LookupLocked(instanceID);
        }
        if (object != nullptr)
            return object;
        return GetPersistentManager().GetPartiallyLoadedObject(instanceID);
    }
    if (instanceID == 0)
        return nullptr;
    if (Object* object = ObjectRegistry::Lookup(instanceID))
        return object;
    return instanceID > 0 ? GetPersistentManager().ReadObject(instanceID, kDefaultAwakeFromLoadInvalid) : nullptr;
}

Object* ReadObjectFromPersistentManager(int instanceID)
{
    if (instanceID <= 0)
        return nullptr;
    return GetPersistentManager().ReadObject(instanceID, kDefaultAwakeFromLoadInvalid);
}

Object* PreallocateObjectFromPersistentManager(int instanceID, bool threaded)
{
    if (threaded)
        return GetPersistentManager().PreallocateObjectThreaded(instanceID);
    return InstanceIDToObjectPartiallyLoadedThreadSafe(instanceID, false);
}

bool IsObjectAvailable(int instanceID)
{
    if (ObjectRegistry::Lookup(instanceID) != nullptr)
        return true;
    return GetPersistentManager().IsObjectAvailable(instanceID);
}

bool InstanceIDToLocalSerializedObjectIdentifier(int instanceID, LocalSerializedObjectIdentifier& identifier)
{
    return GetPersistentManager().InstanceIDToLocalSerializedObjectIdentifier(instanceID, identifier);
}

bool LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier& identifier, int& instanceID)
{
    return GetPersistentManager().LocalSerializedObjectIdentifierToInstanceID(identifier, instanceID);
}

void Object::CheckInstanceIDsLoaded(int* instanceIDs, int count)
{
    Assert(count <= 0 || instanceIDs != nullptr);
    for (int i = 0; i < count; ++i)
        if (ObjectRegistry::Lookup(instanceIDs[i]) != nullptr)
            instanceIDs[i] = 0;
}

// --- Searches ---

void Object::FindObjectsOfType(const Kavex::Type* type, dynamic_array<Object*>& out, bool sorted)
{
    if (type == nullptr)
        return;
    profiler_begin_object(&gFindObjectsOfTypeMarker, 0);
    ObjectRegistry::ForEachLive([&](Object* object) {
        if (object->IsDerivedFrom(type))
            out.push_back(object);
    });
    if (sorted)
        std::sort(out.begin(), out.end(), RegistryLessByInstanceID);
    profiler_end(&gFindObjectsOfTypeMarker);
}

void Object::FindInstanceIDsOfType(const Kavex::Type* type, dynamic_array<int>& out, bool sorted)
{
    if (type == nullptr)
        return;
    profiler_begin_object(&gFindObjectsOfTypeMarker, 0);
    ObjectRegistry::ForEachLive([&](Object* object) {
        if (object->IsDerivedFrom(type))
            out.push_back(object->GetInstanceID());
    });
    if (sorted)
        std::sort(out.begin(), out.end());
    profiler_end(&gFindObjectsOfTypeMarker);
}

namespace
{
void CollectTypeList(dynamic_array<const Kavex::Type*>& types, const Kavex::Type* first, va_list args)
{
    for (const Kavex::Type* type = first; type != nullptr; type = va_arg(args, const Kavex::Type*))
        types.push_back(type);
}

bool DerivesFromAny(const Object* object, const dynamic_array<const Kavex::Type*>& types)
{
    for (const Kavex::Type* type : types)
        if (object->IsDerivedFrom(type))
            return true;
    return false;
}
} // namespace

void Object::FindInstanceIDsOfTypes(dynamic_array<int>& out, const Kavex::Type* first, ...)
{
    dynamic_array<const Kavex::Type*> types(kMemTempAlloc);
    va_list args;
    va_start(args, first);
    CollectTypeList(types, first, args);
    va_end(args);
    if (types.empty())
        return;
    ObjectRegistry::ForEachLive([&](Object* object) {
        if (DerivesFromAny(object, types))
            out.push_back(object->GetInstanceID());
    });
}

void Object::FindObjectsOfTypes(dynamic_array<Object*>& out, const Kavex::Type* first, ...)
{
    dynamic_array<const Kavex::Type*> types(kMemTempAlloc);
    va_list args;
    va_start(args, first);
    CollectTypeList(types, first, args);
    va_end(args);
    if (types.empty())
        return;
    ObjectRegistry::ForEachLive([&](Object* object) {
        if (DerivesFromAny(object, types))
            out.push_back(object);
    });
}

size_t Object::GetLoadedObjectCount()
{
    if (Object::ms_IDToPointer == nullptr)
        return 0;
    AutoLockObjectCreation lock;
    return Object::ms_IDToPointer->size() + ObjectRegistry::FlatLiveCount() + ObjectRegistry::ms_Pending->size();
}

void Object::GetLoadedInstanceIDs(dynamic_array<int>& out)
{
    ObjectRegistry::ForEachLive([&](Object* object) { out.push_back(object->GetInstanceID()); });
}

void Object::GetLoadedObjects(dynamic_array<Object*>& out)
{
    ObjectRegistry::ForEachLive([&](Object* object) { out.push_back(object); });
}

void Object::RegisterDestroyedCallback(void (*callback)(int))
{
    gDestroyedCallback = callback;
}

// --- Destruction ---

void delete_object_internal_step1(Object* object)
{
    profiler_unregister_object(object);
    if (object->m_EventIndex != nullptr)
    {
        EventManager::InvokeEvent(object->m_EventIndex, object, kWillDestroySingleObject);
        GetEventManager().RemoveEvent(object->m_EventIndex);
        object->m_EventIndex = nullptr;
    }
    ObjectRegistry::Remove(object);
    if (gDestroyedCallback != nullptr)
        gDestroyedCallback(object->m_InstanceID);
    object->MainThreadCleanup();
    object->m_InstanceID = 0;
    if (object->m_MonoReference.HasTarget())
        object->SetCachedScriptingObject(nullptr);
}

void delete_object_internal_step2(Object* object)
{
    const MemLabelId label = {kNoRoot, object->GetMemoryLabelIdentifier()};
    object->~Object();
    free_alloc_internal(object, label);
}

void delete_object_internal(Object* object)
{
    if (object == nullptr)
        return;
    delete_object_internal_step1(object);
    delete_object_internal_step2(object);
}

void DestroySingleObject(Object* object)
{
    if (object == nullptr)
        return;
    if (object->IsPersistent())
        GetPersistentManager().MakeObjectUnpersistent(object->GetInstanceID(), kDestroyFromFile);
    AutoLockObjectCreation lock;
    delete_object_internal(object);
}

void UnloadObject(Object* object)
{
    if (object == nullptr)
        return;
    AutoLockObjectCreation lock;
    delete_object_internal(object);
}

void DestroyWithoutLoadingButDontDestroyFromFile(int instanceID)
{
    GetPersistentManager().MakeObjectUnpersistent(instanceID, kDontDestroyFromFile);
    UnloadObject(ObjectRegistry::Lookup(instanceID));
}

// --- Set-up ---

void Object::StaticInitialize()
{
    const bool pushed = push_allocation_root(*gBaseObjectManagerRoot, false);
    Object::ms_IDToPointer = KAVEX_NEW_ALIGNED(InstanceIdToObjectPtrHashMap, kMemBaseObject, 16)(131072);
    ObjectRegistry::ms_Pending = KAVEX_NEW(dynamic_array<ObjectRegistry::PendingInsert>, kMemBaseObject)(kMemBaseObject);
    ObjectRegistry::ms_Blocks = KAVEX_NEW(dynamic_array<ObjectRegistry::FlatBlock>, kMemBaseObject)(kMemBaseObject);
    ObjectRegistry::ms_HighestPositiveMapID = 0;
    Kavex::atomic_store_explicit(&Object::ms_PendingInsertCount, 0, Kavex::memory_order_release);
    if (pushed)
        pop_allocation_root();

    TypeRegistrationDesc desc = {KAVEX_UNREGISTERED_RTTI, &TypeInfoContainer<Object>::rtti, nullptr, nullptr, nullptr};
    desc.init.className = "Object";
    desc.init.classNamespace = "";
    desc.init.persistentTypeID = 0;
    desc.init.size = static_cast<int32_t>(sizeof(Object));
    desc.init.isAbstract = true;
    TypeManager::ms_Instance->RegisterType(desc);
}

void Object::StaticDestroy()
{
    Kavex::atomic_store_explicit(&Object::ms_PendingInsertCount, kNoRegistryPendingCount, Kavex::memory_order_release);
    KAVEX_DELETE(Object::ms_IDToPointer, kMemBaseObject);
    Object::ms_IDToPointer = nullptr;
    KAVEX_DELETE(ObjectRegistry::ms_Pending, kMemBaseObject);
    ObjectRegistry::ms_Pending = nullptr;
    for (ObjectRegistry::FlatBlock& block : *ObjectRegistry::ms_Blocks)
        free_alloc_internal(block.slots, kMemBaseObject);
    KAVEX_DELETE(ObjectRegistry::ms_Blocks, kMemBaseObject);
    ObjectRegistry::ms_Blocks = nullptr;
    Object::ms_FlatBlocksFirstID = 0;
    Object::ms_FlatBlocksSpan = 0;
}

namespace BaseObjectManager
{
void StaticInitialize(void*)
{
    const bool pushedDefault = push_allocation_root(kMemDefault, false);
    void* block = malloc_internal(sizeof(MemLabelId), 16, kMemBaseObject, kAllocateOptionNone, __FILE__, __LINE__);
    if (pushedDefault)
        pop_allocation_root();
    MemLabelId root = kMemBaseObject;
    root.rootReference = assign_allocation_root(block, sizeof(MemLabelId), kMemBaseObject, "Managers",
                                                "BaseObjectManager");
    gBaseObjectManagerRoot = new (block) MemLabelId(root);

    TypeManager::InitializeGlobalInstance();
    Object::StaticInitialize();
}

void StaticDestroy(void*)
{
    Object::StaticDestroy();
    TypeManager::CleanupGlobalInstance();
    free_alloc_internal(gBaseObjectManagerRoot, kMemBaseObject);
    gBaseObjectManagerRoot = nullptr;
}
} // namespace BaseObjectManager
