#pragma once

#include <cstdint>
#include <cstring>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/InstanceIDToObjectMap.h"
#include "Runtime/BaseClasses/ObjectCreationMode.h"
#include "Runtime/BaseClasses/Type.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/Assertions.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

class GenerateTypeTreeTransfer;
class SafeBinaryRead;
class RemapPPtrTransfer;
template<bool kSwap>
class StreamedBinaryRead;
template<bool kSwap>
class StreamedBinaryWrite;
struct EventEntry;
struct LocalSerializedObjectIdentifier;

// How an object is woken after its fields were set.
enum AwakeFromLoadMode
{
    kDefaultAwakeFromLoad = 0,
    kDidLoadFromDisk = 3,
    kInstantiateOrCreateFromCodeAwakeFromLoad = 4,
    kActivateAwakeFromLoad = 8,
    kAnimationAwakeFromLoad = 16,
    kDefaultAwakeFromLoadInvalid = -1
};

// One global bit set of operations forbidden while engine callbacks run.
// The object model only stores it; the operations check it.
enum ExecutionRestrictions
{
    kNoRestriction = 0,
    kDisableImmediateDestruction = 1,
    kDisableSendMessage = 4
};
ExecutionRestrictions GetExecutionRestrictions();
// Returns the previous set, which the caller restores afterwards.
ExecutionRestrictions SetExecutionRestrictions(ExecutionRestrictions restrictions);

// The root class of every engine object that has an identity. Objects are
// made only by BaseObjectInternal::NewObject (through the factories and
// Object::Produce) and freed only by the destruction operations below.
//
// Flag word:
//   bits  0-10  memory label identifier the object was allocated under
//   bit   11    the object is the allocation root of its own label (its
//               block carries a memory-profiler header)
//   bit   12    animation mark (set by the animation binder; cleared here)
//   bits 13-19  hide flags
//   bit   20    persistent: the object belongs to a serialized file
//   bits 21-31  cached runtime type index; 2047 until computed
// The flag word is changed only by the object's owner (the main thread, or
// the loading thread before the object is registered).
class Object
{
public:
    // Scripts pass any number; bits above the mask are dropped.
    enum HideFlags : int
    {
        kHideFlagsNone = 0,
        kHideInHierarchy = 1,
        kHideInInspector = 2,
        kDontSaveInEditor = 4,
        kNotEditable = 8,
        kDontSaveInBuild = 16,
        kDontUnloadUnusedAsset = 32,
        kDontAllowDestruction = 64,
        // Objects the engine makes for its own use.
        kHideAndDontSave = 61,
        kHideFlagsMask = 127
    };

    enum FlagLayout : uint32_t
    {
        kMemLabelBits = 11,
        kMemLabelMask = (1u << kMemLabelBits) - 1,
        kIsRootOwnerBit = 1u << 11,
        kAnimationMarkBit = 1u << 12,
        kHideFlagsShift = 13,
        kPersistentBit = 1u << 20,
        kTypeIndexShift = 21,
        kTypeIndexBits = 11,
        // The cached type index before it is computed.
        kUncomputedTypeIndex = (1u << kTypeIndexBits) - 1
    };
    static_assert(RTTI::kMaxRuntimeTypeCount < kUncomputedTypeIndex, "every runtime type index fits the flag word");

    Object(MemLabelId label, ObjectCreationMode mode);

    // Slot order of the virtual table is kept as listed.
    virtual void MainThreadCleanup() {}
    virtual void AwakeFromLoad(AwakeFromLoadMode) {}
    virtual void AwakeFromLoadThreaded() {}
    virtual void CheckConsistency() {}
    virtual void Reset() {}
    virtual void SmartReset() {}
    virtual bool IsAScriptedObject() { return false; }
    virtual const Kavex::Type* GetTypeVirtualInternal() const { return TypeOf<Object>(); }
    // Never null.
    virtual const char* GetName() const { return ""; }
    virtual void SetName(const char*) {}
    virtual bool ShouldIgnoreInGarbageDependencyTracking() { return false; }
    // Keeps the low 7 bits.
    virtual void SetHideFlags(HideFlags flags);
    // The memory the memory profiler accounts to this object as its root.
    virtual size_t GetRuntimeMemorySize() const;
    // Attaches a managed wrapper (a strong handle), or with null detaches
    // the wrapper and releases the handle.
    virtual void SetCachedScriptingObject(ScriptingObjectPtr wrapper);
    virtual bool GetNeedsPerObjectTypeTree() const { return false; }
    virtual void VirtualRedirectTransfer(StreamedBinaryWrite<false>&) {}
    virtual void VirtualRedirectTransfer(StreamedBinaryRead<false>&) {}
    virtual void VirtualRedirectTransfer(RemapPPtrTransfer&) {}
    virtual void VirtualRedirectTransfer(GenerateTypeTreeTransfer&) {}
    virtual void VirtualRedirectTransfer(StreamedBinaryRead<true>&) {}
    virtual void VirtualRedirectTransfer(SafeBinaryRead&) {}
    virtual void VirtualRedirectTransfer(StreamedBinaryWrite<true>&) {}

    // Object has no serialized fields; a derived class transfers its base first.
    template<class TransferFunction>
    void Transfer(TransferFunction&)
    {
    }
    static const char* GetClassStringStatic() { return "Object"; }
    static const char* GetClassNamespaceStatic() { return ""; }
    void ThreadedCleanup() {}

    int GetInstanceID() const { return m_InstanceID; }
    static size_t GetOffsetOfInstanceIdMember();

    MemLabelIdentifier GetMemoryLabelIdentifier() const
    {
        return static_cast<MemLabelIdentifier>(m_Bits & kMemLabelMask);
    }
    // The label for memory that belongs to this object, rooted at the
    // object when it is its own allocation root.
    MemLabelId GetMemoryLabel() const;

    HideFlags GetHideFlags() const { return static_cast<HideFlags>((m_Bits >> kHideFlagsShift) & kHideFlagsMask); }
    bool IsPersistent() const { return (m_Bits & kPersistentBit) != 0; }
    void SetIsPersistent(bool persistent);

    // The cached runtime type index; 2047 before registration computed it.
    uint32_t GetRuntimeTypeIndex() const { return m_Bits >> kTypeIndexShift; }
    // The type of the most derived class, read from the cached index (no
    // virtual call); null before the index was computed.
    const Kavex::Type* GetType() const { return Kavex::Type::FindTypeByRuntimeTypeIndex(GetRuntimeTypeIndex()); }
    bool IsDerivedFrom(const Kavex::Type* type) const
    {
        return GetRuntimeTypeIndex() - type->GetRuntimeTypeIndex() < type->GetDescendantCount();
    }
    template<class T>
    bool Is() const
    {
        return IsDerivedFrom(TypeOf<T>());
    }
    static void CalculateCachedTypeIndex(Object* object);

    // Scripting wrapper.
    const ScriptingGCHandle& GetScriptingHandle() const { return m_MonoReference; }
    ScriptingObjectPtr GetCachedScriptingObject() const { return m_MonoReference.Resolve(); }
    bool HasScriptingHandle() const { return m_MonoReference.HasTarget(); }
    void SetupWeakHandle();
    bool RevertWeakHandle();

    int GetProfilerListIndex() const { return m_ProfilerListIndex; }
    void SetProfilerListIndex(int index) { m_ProfilerListIndex = index; }
    bool GetAnimationMark() const { return (m_Bits & kAnimationMarkBit) != 0; }
    void SetAnimationMark(bool mark) { m_Bits = mark ? (m_Bits | kAnimationMarkBit) : (m_Bits & ~kAnimationMarkBit); }

    // Events (main thread). Entries added later are invoked first.
    EventEntry* AddEvent(void (*callback)(void* userData, void* sender, int eventCode), void* userData);
    void RemoveEvent(void (*callback)(void* userData, void* sender, int eventCode), void* userData);
    bool HasEvent(void (*callback)(void* userData, void* sender, int eventCode), void* userData) const;
    void InvokeEvent(int eventCode);
    bool HasEvents() const { return m_EventIndex != nullptr; }

    // --- The registry of live objects ---

    // The live object of an ID, or null; loads nothing. IDs 0, -1 and -2 are
    // never live. Main thread.
    // Always inlined: a call per lookup costs as much as the probe.
    __attribute__((always_inline)) static Object* IDToPointer(int instanceID)
    {
        // The IDs of files registered a batch at a time live in flat
        // blocks (see PrepareFlatRegistration), all of them between
        // ms_FlatBlocksFirstID and that + ms_FlatBlocksSpan; one unsigned
        // comparison keeps every other ID on the map's path.
        if (static_cast<uint32_t>(instanceID) - static_cast<uint32_t>(ms_FlatBlocksFirstID) < ms_FlatBlocksSpan)
            return IDToPointerInFlatSpan(instanceID);
        // Only the main thread writes the map, so a hit is the answer:
        // an object registered by another thread is never in the map and
        // pending at once. Only a miss looks at what other threads
        // registered meanwhile (a relaxed count, then the creation lock).
        InstanceIdToObjectPtrHashMap* map = ms_IDToPointer;
        if (map != nullptr)
            if (Object* object = map->Lookup(instanceID))
                return object;
        return IDToPointerAfterMiss(instanceID);
    }

    // The same from any thread, under the creation lock.
    static Object* IDToPointerThreadSafe(int instanceID);
    template<class T>
    static T* IDToPointer(int instanceID);

    // Creates an object of the type: null for a null type, a type without
    // factory or an abstract class. With instance ID 0 the object gets a new
    // ID; with a given ID, mode kObjectCreationNonMainThread leaves it out of
    // the registry until RegisterInstanceID. Neither reset nor awoken.
    static Object* Produce(const Kavex::Type* type, int instanceID, MemLabelId label, ObjectCreationMode mode);
    template<class T>
    static T* Produce(int instanceID = 0, MemLabelId label = kMemBaseObject,
                      ObjectCreationMode mode = kObjectCreationDefault)
    {
        return static_cast<T*>(Produce(TypeOf<T>(), instanceID, label, mode));
    }

    static Object* AllocateAndAssignInstanceID(Object* object);
    static Object* AllocateAndAssignInstanceIDNoLock(Object* object);
    // Registers under the ID the object carries; its type index was
    // computed when it got the ID.
    static void RegisterInstanceID(Object* object);
    static void RegisterInstanceIDNoLock(Object* object);
    // Inserts only; the caller holds the creation lock. An ID already
    // present keeps its first object.
    static void InsertObjectInMap(Object* object);
    // Main thread, creation lock held: about to register `count` objects
    // whose positive IDs lie in lowestID ... highestID (a file read at
    // once). Where they are many, dense (at least half of the even IDs of
    // the span), no ID of the span is registered and no other block
    // overlaps it, the span becomes a flat block: its objects are registered and found by index
    // in place of the map. Registration through it behaves as through the
    // map (a present ID keeps its object). Else does nothing.
    static void PrepareFlatRegistration(int lowestID, int highestID, size_t count);
    // The fewest objects that get a flat block.
    static const size_t kMinFlatBlockObjects = 256;
    // The flat blocks held, for tests.
    static size_t GetFlatBlockCount();

    // Sets each ID that is live to 0. A count of 0 or less does nothing.
    static void CheckInstanceIDsLoaded(int* instanceIDs, int count);

    // Searches by type over every live object (bucket order unless sorted;
    // sorted is ascending ID). A null type finds nothing.
    static void FindInstanceIDsOfType(const Kavex::Type* type, dynamic_array<int>& out, bool sorted = false);
    static void FindObjectsOfType(const Kavex::Type* type, dynamic_array<Object*>& out, bool sorted = false);
    // The types end at the first null; each object is listed once.
    static void FindInstanceIDsOfTypes(dynamic_array<int>& out, const Kavex::Type* first, ...);
    static void FindObjectsOfTypes(dynamic_array<Object*>& out, const Kavex::Type* first, ...);
    // Live objects, registered or waiting to be inserted from another thread.
    static size_t GetLoadedObjectCount();
    // The IDs of all live objects, whatever their type (bucket order).
    static void GetLoadedInstanceIDs(dynamic_array<int>& out);
    // All live objects, whatever their type (registry order).
    static void GetLoadedObjects(dynamic_array<Object*>& out);

    // The one callback told each destroyed object's ID (null removes it).
    static void RegisterDestroyedCallback(void (*callback)(int instanceID));

    static void StaticInitialize();
    static void StaticDestroy();

    // Used by the destruction steps.
    void SetInstanceID(int instanceID) { m_InstanceID = instanceID; }

    // The map from instance ID to live object. Written only by the main
    // thread under the creation lock; read by the main thread without it.
    static InstanceIdToObjectPtrHashMap* ms_IDToPointer;
    // Objects registered by other threads and not yet in the map.
    static volatile int32_t ms_PendingInsertCount;
    // The IDs that flat blocks span: firstID <= ID < firstID + span (as
    // unsigned offsets); a span of 0 while there is no block. Written by the
    // main thread under the creation lock, read by it without.
    static int ms_FlatBlocksFirstID;
    static uint32_t ms_FlatBlocksSpan;

protected:
    virtual ~Object();

private:
    static Object* IDToPointerAfterMiss(int instanceID);
    static Object* IDToPointerInFlatSpan(int instanceID);

    friend void delete_object_internal_step1(Object* object);
    friend void delete_object_internal_step2(Object* object);
    friend class ObjectRegistry;

    int m_InstanceID;
    uint32_t m_Bits;
    EventEntry* m_EventIndex;
    ScriptingGCHandle m_MonoReference;
    int m_ProfilerListIndex;
};

template<class T>
T* Object::IDToPointer(int instanceID)
{
    Object* object = IDToPointer(instanceID);
    return object != nullptr && object->Is<T>() ? static_cast<T*>(object) : nullptr;
}

// The one way objects are allocated: T's size, aligned to 16, under the
// label, the block declared an allocation root in the area "Objects" and
// made current while T's constructor runs. Assigns no instance ID.
namespace BaseObjectInternal
{
// When 0 to 255, every new object's block is filled with that byte before
// its constructor runs, so tests can show fields that construction leaves
// unset; -1 (the default) fills nothing.
extern int g_FillNewObjectBlocksForTesting;

template<class T>
T* NewObject(MemLabelId label, ObjectCreationMode mode)
{
    label.rootReference = kNoRoot;
    const bool pushedDefault = push_allocation_root(kMemDefault, false);
    void* block = malloc_internal(sizeof(T), 16, label, kAllocateOptionNone, __FILE__, __LINE__);
    if (pushedDefault)
        pop_allocation_root();
    if (g_FillNewObjectBlocksForTesting >= 0)
        memset(block, g_FillNewObjectBlocksForTesting, sizeof(T));
    MemLabelId rooted = label;
    rooted.rootReference = assign_allocation_root(block, sizeof(T), label, "Objects", T::GetClassStringStatic());
    const bool pushed = push_allocation_root(rooted, false);
    T* object = new (block) T(rooted, mode);
    if (pushed)
        pop_allocation_root();
    Assert(static_cast<void*>(static_cast<Object*>(object)) == block);
    return object;
}
} // namespace BaseObjectInternal

// The factory of class T: abstract classes produce nothing.
template<class T, bool kIsAbstract>
struct ProduceHelper
{
    static Object* Produce(MemLabelId label, ObjectCreationMode mode)
    {
        return BaseObjectInternal::NewObject<T>(label, mode);
    }
};
template<class T>
struct ProduceHelper<T, true>
{
    static Object* Produce(MemLabelId, ObjectCreationMode) { return nullptr; }
};

// --- The creation lock and the lookups that may load ---

// The recursive creation lock; it guards the map from ID to object.
void LockObjectCreation();
void UnlockObjectCreation();
struct AutoLockObjectCreation
{
    AutoLockObjectCreation() { LockObjectCreation(); }
    ~AutoLockObjectCreation() { UnlockObjectCreation(); }
    AutoLockObjectCreation(const AutoLockObjectCreation&) = delete;
    AutoLockObjectCreation& operator=(const AutoLockObjectCreation&) = delete;
};

// Subtracts 2 from the run-time ID counter (first -12) from any thread.
int AllocateNextLowestInstanceID();

// Thread-safe: the map under the lock, then the persistent manager's
// partially loaded object. Plain: ID 0 null, the map, then a positive ID is
// loaded.
Object* InstanceIDToObjectPartiallyLoadedThreadSafe(int instanceID, bool threadSafe);
// Null for IDs of 0 and below; otherwise the persistent manager loads it.
Object* ReadObjectFromPersistentManager(int instanceID);
Object* PreallocateObjectFromPersistentManager(int instanceID, bool threaded);
// Live, or available from a serialized file; loads nothing.
bool IsObjectAvailable(int instanceID);
bool InstanceIDToLocalSerializedObjectIdentifier(int instanceID, LocalSerializedObjectIdentifier& identifier);
bool LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier& identifier, int& instanceID);

// --- Destruction ---

// Persistent objects are first removed from their file; then under the
// creation lock the first step, the destructor and the freeing.
void DestroySingleObject(Object* object);
// The same without touching the file: a positive ID loads again later.
void UnloadObject(Object* object);
void DestroyWithoutLoadingButDontDestroyFromFile(int instanceID);
// The caller holds the creation lock.
void delete_object_internal(Object* object);
// Events (code 2), removal from the map, the destroyed callback,
// MainThreadCleanup, ID 0, wrapper detached. Main thread, lock held.
void delete_object_internal_step1(Object* object);
// Destructor and freeing; any thread, no lock.
void delete_object_internal_step2(Object* object);

// Set-up and tear-down of the registry and the global type registry.
namespace BaseObjectManager
{
void StaticInitialize(void* userData);
void StaticDestroy(void* userData);
} // namespace BaseObjectManager

// Event codes of objects.
enum
{
    kBecameVisibleEvent = 0,
    kBecameInvisibleEvent = 1,
    kWillDestroySingleObject = 2,
    kAnimatorClearedBindings = 3
};
