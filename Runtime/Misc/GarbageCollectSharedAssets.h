#pragma once

#include <cstdint>
#include <sparsehash/dense_hash_map>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/InstanceIDToObjectMap.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

class Object;
namespace Kavex
{
class Type;
}
struct GarbageCollectorThreadState;

// One loaded object of a collection: the object and, packed in one word,
// its runtime type index and three bits the walk reads for every reference.
struct GarbageCollectorObjectEntry
{
    enum : uint32_t
    {
        kTypeIndexMask = (1u << 29) - 1,
        kMarkedBit = 1u << 29,
        kPersistentBit = 1u << 30,
        kKeptByHideFlagsBit = 1u << 31
    };

    Object* object;
    uint32_t bits;

    uint32_t GetTypeIndex() const { return bits & kTypeIndexMask; }
    bool IsMarked() const { return (bits & kMarkedBit) != 0; }
    void SetMarked() { bits |= kMarkedBit; }
    void ClearMarked() { bits &= ~kMarkedBit; }
    bool IsPersistent() const { return (bits & kPersistentBit) != 0; }
    bool IsKeptByHideFlags() const { return (bits & kKeptByHideFlagsBit) != 0; }
};

typedef google::dense_hash_map<int, uint32_t, InstanceIDHashFunctor> GarbageCollectorIndexMap;

// The state of one collection (or one reference graph), on the stack of the
// thread that runs it.
struct GarbageCollectorState
{
    GarbageCollectorState();

    dynamic_array<GarbageCollectorObjectEntry> objects;
    // Roots found before marking; consumed from the end through the cursor.
    dynamic_array<uint32_t> markQueue;
    volatile int32_t markQueueCursor;
    // Instance ID to entry index, for the entries not marked when it is built.
    GarbageCollectorIndexMap instanceIDToIndex;
    uint32_t liveObjectCount;
    bool includeScriptReferences;
    // Reached objects are pushed even when their type holds no references.
    bool visitTypesWithNoReferences;
};

// The reference callback of the remapping transfer: every reference it is
// shown is marked, and handed back unchanged.
class GenericSlowGarbageCollector : public InstanceIDFunctor
{
public:
    explicit GenericSlowGarbageCollector(GarbageCollectorThreadState& state) : m_State(state) {}
    int GenerateInstanceID(int instanceID, uint32_t metaFlags) override;
    ~GenericSlowGarbageCollector() override {}

    void ProcessReference(int instanceID);

private:
    GarbageCollectorThreadState& m_State;
};

// What every dependency-marking routine receives. Bound to a collection
// (gcState set), a mark pushes newly reached objects onto the thread's own
// stack. Default-constructed it belongs to no collection and records the
// reported instance IDs in roots, in report order and with duplicates, so
// a class's marking can be looked at alone.
struct GarbageCollectorThreadState
{
    GarbageCollectorThreadState();
    explicit GarbageCollectorThreadState(GarbageCollectorState& collection);
    GarbageCollectorThreadState(const GarbageCollectorThreadState&) = delete;
    GarbageCollectorThreadState& operator=(const GarbageCollectorThreadState&) = delete;

    void* livenessState;
    GarbageCollectorState* gcState;
    dynamic_array<uint32_t> stack;
    RemapPPtrTransfer remapTransfer;
    GenericSlowGarbageCollector collector;
    // Only without a collection: every nonzero ID reported.
    dynamic_array<int> roots;
};

// Reports a reference during marking: 0, IDs outside the candidate map and
// entries already marked are ignored; otherwise the entry is marked and,
// when its type can hold references, pushed onto the thread's stack. Never
// loads, creates, destroys or (inside a collection) allocates.
void MarkInstanceIDAsRoot(int instanceID, GarbageCollectorThreadState& state);
// The same before marking starts: pushes onto the collection's markQueue.
void MarkInstanceIDAsRoot(int instanceID, GarbageCollectorState& state);
void MarkObjectAsRoot(const Object& object, GarbageCollectorThreadState& state);
// A null object marks nothing.
void MarkObjectAsRoot(const Object* object, GarbageCollectorThreadState& state);

// Marks the game object of a persistent component (and its other
// components); a scene component's is marked by the scene.
void MarkPersistentComponentsGameObject(GarbageCollectorThreadState& state, const GarbageCollectorObjectEntry& entry);

// A class's own marking, for the classes of the layers above this one that
// know their references better than the serialized walk: called for the
// entries whose type is exactly the registered type. Register with one
// static GarbageCollectorMarkRegistrar per class (a fixed table filled by
// static constructors; at most 16 classes).
typedef void (*GarbageCollectorMarkFunction)(GarbageCollectorThreadState& state,
                                             const GarbageCollectorObjectEntry& entry);
struct GarbageCollectorMarkRegistrar
{
    GarbageCollectorMarkRegistrar(const Kavex::Type* (*type)(), GarbageCollectorMarkFunction mark);
};

// Reports every reference of entry index (fast paths for the common
// component types, else a walk of the object's serialized references).
void MarkDependencies(GarbageCollectorThreadState& state, unsigned index);

// The types whose objects hold no references the walk must follow (their
// own HasNoReferencesAttribute, not inherited). Filled once after the types
// are registered; a collection fills it first if nobody has.
void PrimeTypesWithNoReferencesLookupCache();
bool IsTypeWithNoReferences(uint32_t runtimeTypeIndex);

// Steps shared with the reference graph: one entry per loaded object, in
// the registry's order, nothing marked; then the map of every unmarked
// entry's instance ID to its index (the first index of an ID wins).
void FindAllLiveObjects(GarbageCollectorState& state);
void CreateObjectToIndexMappingFromNonRootObjects(GarbageCollectorState& state);

// Every listener of GlobalCallbacks::garbageCollectSharedAssets (asset
// reference storage, scene managers, ...) marks what it holds into state.
void MarkGarbageCollectorRootsFromCallbacks(GarbageCollectorThreadState& state);

// The unused-asset collection, main thread: marks everything reachable from
// the roots (scene components, managers, objects kept by hide flags,
// objects bundles are preloading, the collection callbacks) and destroys
// every other loaded object in one batch, asset bundles and scene game
// objects and transforms excepted. Four lines go to the console.
void GarbageCollectSharedAssets(bool includeScriptReferences);
