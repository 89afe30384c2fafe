#pragma once

#include <cstddef>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Logging/Assertions.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

class TypeTree;

// Objects that were just read from a file, cloned or activated wait here for
// their AwakeFromLoad call, sorted into 16 queues by kind. The queues are
// woken in index order, so managers are awake before game objects, game
// objects before their transforms, assets before the components that use
// them, and script behaviours last:
//
//   0 game managers        6 terrain data            12 all other components
//   1 game objects         7 other non-components    13 animators
//   2 transforms           8 canvases                14 sorting groups
//   3 textures             9 3D and 2D rigid bodies  15 script behaviours
//   4 shaders             10 composite 2D colliders
//   5 materials           11 other 2D colliders
//
// The queue owns its arrays, never the objects: an item remembers the
// object's instance ID and is resolved again when woken, so an object
// destroyed (or never loaded) in between is skipped. Waking removes nothing;
// callers clear. There is no lock: a queue belongs to the thread that fills
// it (the main thread, or the persistent manager under its integration lock).
class AwakeFromLoadQueue
{
public:
    enum
    {
        kManagersQueue = 0,
        kGameObjectQueue = 1,
        kTransformQueue = 2,
        kTextureQueue = 3,
        kShaderQueue = 4,
        kMaterialQueue = 5,
        kTerrainQueue = 6,
        kAssetQueue = 7,
        kCanvasQueue = 8,
        kRigidbodyQueue = 9,
        kCompositeCollider2DQueue = 10,
        kCollider2DQueue = 11,
        kComponentQueue = 12,
        kAnimatorQueue = 13,
        kSortingGroupQueue = 14,
        kMonoBehaviourQueue = 15,
        kMaxQueues = 16
    };

    // One queued object. `object` is only trusted by RegisterObjectInstanceIDs
    // (the object was made unregistered and the ID map cannot find it yet);
    // waking resolves `instanceID`.
    struct Item
    {
        Object* object;
        int instanceID;
        const Kavex::Type* type; // the runtime type when queued
    };

    // The type records the queue selection compares with. Resolved once from
    // the registry by persistent type ID; a class not in this build has a
    // record no object can carry, so its test never holds.
    struct Kinds
    {
        const Kavex::Type* transform;
        const Kavex::Type* monoBehaviour;
        const Kavex::Type* gameObject;
        const Kavex::Type* terrainData;
        const Kavex::Type* animator;
        const Kavex::Type* rigidbody;
        const Kavex::Type* rigidbody2D;
        const Kavex::Type* compositeCollider2D;
        const Kavex::Type* collider2D;
        const Kavex::Type* canvas;
        const Kavex::Type* sortingGroup;
        const Kavex::Type* component;
        const Kavex::Type* gameManager;
        const Kavex::Type* material;
        const Kavex::Type* shader;
        const Kavex::Type* texture;
    };

    // Every array allocates under `label`.
    explicit AwakeFromLoadQueue(MemLabelId label);
    ~AwakeFromLoadQueue();

    AwakeFromLoadQueue(const AwakeFromLoadQueue&) = delete;
    AwakeFromLoadQueue& operator=(const AwakeFromLoadQueue&) = delete;

    // Room for at least `count` items in each of the queues 1 to 15 (the
    // managers' queue is left alone: a clone or a scene holds few managers).
    void Reserve(size_t count);

    // Appends the object to the queue of its type. The type tree, flag and
    // mode are accepted for the callers' convenience and not used. No test
    // for duplicates: an object added twice is woken twice.
    void Add(Object& object, const TypeTree* typeTree = nullptr, bool safeLoaded = false,
             AwakeFromLoadMode mode = kDefaultAwakeFromLoadInvalid);
    // Add for many objects at once, in their order: each queue grows once.
    void AddAll(Object* const* objects, size_t count);
    // The same for items whose instance ID and type the caller already
    // holds (the objects are not read): each item must name its object's
    // own ID and runtime type.
    void AddAll(const Item* items, size_t count);

    // True when the queue of the object's type holds its instance ID (a
    // linear search).
    bool IsInQueue(Object& object) const;

    // Enters every queued object into the instance-ID map under its own ID,
    // holding the object-creation lock for the whole pass; objects made on the
    // loading thread become findable before they are woken.
    void RegisterObjectInstanceIDs();
    // The same over one array, for a caller that holds the lock.
    static void RegisterObjectInstanceIDsInternal(Item* items, size_t count);

    // The persistent manager's wake-up: queues 0 to 15, each sorted by
    // ascending instance ID, woken with kDidLoadFromDisk.
    void PersistentManagerAwakeFromLoad();
    // One queue of that pass; SendMessage is restricted while queue 1 (the
    // game objects) is woken.
    void PersistentManagerAwakeFromLoad(int queueIndex, AwakeFromLoadMode mode);

    // The activation and clone wake-up: queues 0 to 15 in their order of
    // adding, except the script behaviours, sorted by execution order (ties:
    // higher instance ID first). With checkConsistency, CheckConsistency runs
    // on all game objects and then all transforms before anything is woken,
    // and on every other queue just before it is woken.
    void AwakeFromLoad(AwakeFromLoadMode mode, bool checkConsistency = false);

    // Wakes one object as the persistent manager's pass does.
    static void PersistentManagerAwakeSingleObject(Object& object, AwakeFromLoadMode mode);

    // Frees the storage of one queue, or of all.
    void ClearQueue(int queueIndex);
    void Clear();

    // Appends the instance ID of every item, queue 0 first, each queue in its
    // current order; the queues stay as they are.
    void ExtractAllObjects(dynamic_array<int>& out) const;

    size_t GetItemCount() const;
    bool IsEmpty() const { return GetItemCount() == 0; }
    dynamic_array<Item>& GetQueue(int queueIndex)
    {
        Assert(queueIndex >= 0 && queueIndex < kMaxQueues);
        return m_Queues[queueIndex];
    }
    const dynamic_array<Item>& GetQueue(int queueIndex) const
    {
        Assert(queueIndex >= 0 && queueIndex < kMaxQueues);
        return m_Queues[queueIndex];
    }

    // The queue of a type (the object is not consulted); null goes to
    // queue 7 with everything else that is not a component.
    static int DetermineQueueIndex(const Kavex::Type* type, const Object* object = nullptr);

    static const Kinds& GetKinds();
    // Replaces the kind records until called again with null (tests stand in
    // classes that this build does not have).
    static void SetKindsForTesting(const Kinds* kinds);

    // Strict orders over the queued items (instance IDs are unique).
    static bool SortItemByInstanceID(const Item& a, const Item& b);
    static bool SortBehaviourItemByExecutionOrderAndReverseInstanceID(const Item& a, const Item& b);

private:
    dynamic_array<Item> m_Queues[kMaxQueues];
};

// The three ways to wake an array of items, in array order. Items whose ID is
// 0, or that neither the ID map nor the persistent manager can give, are
// skipped. Arrays are walked by index, so an awake call that queues more into
// the same array is safe.
void InvokePersistentManagerAwake(dynamic_array<AwakeFromLoadQueue::Item>& items, AwakeFromLoadMode mode);
void InvokeAwakeFromLoad(dynamic_array<AwakeFromLoadQueue::Item>& items, AwakeFromLoadMode mode);
void InvokeCheckConsistency(dynamic_array<AwakeFromLoadQueue::Item>& items);
