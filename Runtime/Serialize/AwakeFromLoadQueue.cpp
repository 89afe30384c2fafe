#include "Runtime/Serialize/AwakeFromLoadQueue.h"

#include <algorithm>
#include <climits>

#include "Runtime/BaseClasses/Type.h"
#include "Runtime/Mono/ExecutionOrderManager.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Scripting/ThreadAndSerializationSafeCheck.h"

namespace
{
ProfilerInformation gAwakeFromLoadMarker("Loading.AwakeFromLoad", kProfilerLoading);
ProfilerInformation gCheckConsistencyMarker("Loading.CheckConsistency [Editor Only]", kProfilerLoading);

// Persistent type IDs of the kinds the queue selection names.
enum
{
    kKindTransformID = 4,
    kKindMonoBehaviourID = 114,
    kKindGameObjectID = 1,
    kKindTerrainDataID = 156,
    kKindAnimatorID = 95,
    kKindRigidbodyID = 54,
    kKindRigidbody2DID = 50,
    kKindCompositeCollider2DID = 66,
    kKindCollider2DID = 53,
    kKindCanvasID = 223,
    kKindSortingGroupID = 210,
    kKindComponentID = 2,
    kKindGameManagerID = 9,
    kKindMaterialID = 21,
    kKindShaderID = 48,
    kKindTextureID = 27
};

// Null for a class this build does not know at all; the tests below then
// never hold (the type handed in is never null).
const Kavex::Type* KindOf(int persistentTypeID)
{
    return Kavex::Type::FindTypeByPersistentTypeID(persistentTypeID);
}

AwakeFromLoadQueue::Kinds ResolveKinds()
{
    AwakeFromLoadQueue::Kinds kinds;
    kinds.transform = KindOf(kKindTransformID);
    kinds.monoBehaviour = KindOf(kKindMonoBehaviourID);
    kinds.gameObject = KindOf(kKindGameObjectID);
    kinds.terrainData = KindOf(kKindTerrainDataID);
    kinds.animator = KindOf(kKindAnimatorID);
    kinds.rigidbody = KindOf(kKindRigidbodyID);
    kinds.rigidbody2D = KindOf(kKindRigidbody2DID);
    kinds.compositeCollider2D = KindOf(kKindCompositeCollider2DID);
    kinds.collider2D = KindOf(kKindCollider2DID);
    kinds.canvas = KindOf(kKindCanvasID);
    kinds.sortingGroup = KindOf(kKindSortingGroupID);
    kinds.component = KindOf(kKindComponentID);
    kinds.gameManager = KindOf(kKindGameManagerID);
    kinds.material = KindOf(kKindMaterialID);
    kinds.shader = KindOf(kKindShaderID);
    kinds.texture = KindOf(kKindTextureID);
    return kinds;
}

const AwakeFromLoadQueue::Kinds* s_KindsForTesting = nullptr;

bool DerivesFrom(const Kavex::Type* type, const Kavex::Type* base)
{
    return base != nullptr && type->IsDerivedFrom(base);
}

// The object an item names now: the live one, else whatever the persistent
// manager can read for it; null when neither exists.
Object* ResolveItem(const AwakeFromLoadQueue::Item& item)
{
    if (item.instanceID == 0)
        return nullptr;
    Object* object = Object::IDToPointer(item.instanceID);
    if (object == nullptr)
        object = ReadObjectFromPersistentManager(item.instanceID);
    return object;
}

// Script code run from the awake calls must pass the scripting API's
// serialization check, so the record of a behaviour being transferred is
// cleared for the pass and put back after it.
class SuspendTransferCheck
{
public:
    SuspendTransferCheck() : m_Saved(ThreadAndSerializationSafeCheckGetMonoBehaviourBeingTransferred())
    {
        if (m_Saved != nullptr)
            ThreadAndSerializationSafeCheckSetMonoBehaviourBeingTransferred(nullptr);
    }
    ~SuspendTransferCheck()
    {
        if (m_Saved != nullptr)
            ThreadAndSerializationSafeCheckSetMonoBehaviourBeingTransferred(m_Saved);
    }
    SuspendTransferCheck(const SuspendTransferCheck&) = delete;
    SuspendTransferCheck& operator=(const SuspendTransferCheck&) = delete;

private:
    MonoBehaviour* m_Saved;
};

// Walks by index and reads the size each round: an awake call may append
// to the very array being walked (the appended items are woken too).
template<class Visit>
void ForEachItem(dynamic_array<AwakeFromLoadQueue::Item>& items, Visit visit)
{
    for (size_t i = 0; i < items.size(); ++i)
    {
        const AwakeFromLoadQueue::Item item = items[i];
        visit(item);
    }
}
} // namespace

const AwakeFromLoadQueue::Kinds& AwakeFromLoadQueue::GetKinds()
{
    if (s_KindsForTesting != nullptr)
        return *s_KindsForTesting;
    // First asked for once types are registered: only a registered type can
    // be handed in.
    static const Kinds kinds = ResolveKinds();
    return kinds;
}

void AwakeFromLoadQueue::SetKindsForTesting(const Kinds* kinds)
{
    s_KindsForTesting = kinds;
}

int AwakeFromLoadQueue::DetermineQueueIndex(const Kavex::Type* type, const Object*)
{
    if (type == nullptr)
        return kAssetQueue;
    const ExecutionOrderManager* orders = GetExecutionOrderManager();
    const int custom = orders != nullptr ? orders->GetCustomAwakeFromLoadQueueFor(type)
                                         : static_cast<int>(ExecutionOrderManager::kNoCustomAwakeQueue);
    if (custom != ExecutionOrderManager::kNoCustomAwakeQueue)
        return custom;

    const Kinds& kinds = GetKinds();
    if (DerivesFrom(type, kinds.transform))
        return kTransformQueue;
    if (type == kinds.monoBehaviour)
        return kMonoBehaviourQueue;
    if (type == kinds.gameObject)
        return kGameObjectQueue;
    if (type == kinds.terrainData)
        return kTerrainQueue;
    if (type == kinds.animator)
        return kAnimatorQueue;
    if (type == kinds.rigidbody || type == kinds.rigidbody2D)
        return kRigidbodyQueue;
    if (type == kinds.compositeCollider2D)
        return kCompositeCollider2DQueue;
    if (DerivesFrom(type, kinds.collider2D))
        return kCollider2DQueue;
    if (type == kinds.canvas)
        return kCanvasQueue;
    if (type == kinds.sortingGroup)
        return kSortingGroupQueue;
    if (DerivesFrom(type, kinds.component))
        return kComponentQueue;
    if (DerivesFrom(type, kinds.gameManager))
        return kManagersQueue;
    if (type == kinds.material)
        return kMaterialQueue;
    if (type == kinds.shader)
        return kShaderQueue;
    if (DerivesFrom(type, kinds.texture))
        return kTextureQueue;
    return kAssetQueue;
}

AwakeFromLoadQueue::AwakeFromLoadQueue(MemLabelId label)
{
    for (dynamic_array<Item>& queue : m_Queues)
        queue.set_memory_label(label);
}

AwakeFromLoadQueue::~AwakeFromLoadQueue() {}

void AwakeFromLoadQueue::Reserve(size_t count)
{
    for (int q = kGameObjectQueue; q < kMaxQueues; ++q)
    {
        dynamic_array<Item>& queue = m_Queues[q];
        if (!queue.owns_data())
        {
            // Borrowed storage is never grown in place: copy into our own.
            dynamic_array<Item> copy(queue.get_memory_label());
            copy.reserve(std::max(count, queue.size()));
            copy.assign(queue.begin(), queue.end());
            queue.swap(copy);
        }
        else if (queue.capacity() < count)
        {
            queue.reserve(count);
        }
    }
}

void AwakeFromLoadQueue::Add(Object& object, const TypeTree*, bool, AwakeFromLoadMode)
{
    const Kavex::Type* type = object.GetType();
    dynamic_array<Item>& queue = m_Queues[DetermineQueueIndex(type, &object)];
    if (queue.size() == queue.capacity())
        queue.reserve(queue.capacity() == 0 ? 1 : queue.capacity() * 2);
    queue.push_back(Item{&object, object.GetInstanceID(), type});
}

void AwakeFromLoadQueue::AddAll(Object* const* objects, size_t count)
{
    dynamic_array<Item> items(kMemTempAlloc);
    items.resize_uninitialized(count);
    for (size_t i = 0; i < count; ++i)
        items[i] = Item{objects[i], objects[i]->GetInstanceID(), objects[i]->GetType()};
    AddAll(items.data(), count);
}

void AwakeFromLoadQueue::AddAll(const Item* items, size_t count)
{
    // The queue of each item is worked out once (once per run of items of
    // one type: the choice depends on the type alone), the room of every
    // queue made before the first item goes in.
    dynamic_array<uint8_t> queueIndices(kMemTempAlloc);
    queueIndices.resize_uninitialized(count);
    size_t counts[kMaxQueues] = {};
    const Kavex::Type* lastType = nullptr;
    int lastIndex = 0;
    for (size_t i = 0; i < count; ++i)
    {
        Assert(items[i].object != nullptr && items[i].type == items[i].object->GetType());
        if (i == 0 || items[i].type != lastType)
        {
            lastType = items[i].type;
            lastIndex = DetermineQueueIndex(lastType, items[i].object);
        }
        queueIndices[i] = static_cast<uint8_t>(lastIndex);
        ++counts[lastIndex];
    }
    for (int q = 0; q < kMaxQueues; ++q)
        if (counts[q] != 0 && m_Queues[q].capacity() < m_Queues[q].size() + counts[q])
            m_Queues[q].reserve(m_Queues[q].size() + counts[q]);
    for (size_t i = 0; i < count; ++i)
        m_Queues[queueIndices[i]].push_back(items[i]);
}

bool AwakeFromLoadQueue::IsInQueue(Object& object) const
{
    const int instanceID = object.GetInstanceID();
    for (const Item& item : m_Queues[DetermineQueueIndex(object.GetType(), &object)])
        if (item.instanceID == instanceID)
            return true;
    return false;
}

void AwakeFromLoadQueue::RegisterObjectInstanceIDsInternal(Item* items, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        Object::RegisterInstanceIDNoLock(items[i].object);
}

void AwakeFromLoadQueue::RegisterObjectInstanceIDs()
{
    AutoLockObjectCreation lock;
    // A file's objects come in together: the registry may give their span a
    // flat block.
    int lowest = INT_MAX, highest = 0;
    size_t stored = 0;
    for (const dynamic_array<Item>& queue : m_Queues)
        for (const Item& item : queue)
            if (item.instanceID > 0)
            {
                lowest = std::min(lowest, item.instanceID);
                highest = std::max(highest, item.instanceID);
                ++stored;
            }
    if (stored != 0)
        Object::PrepareFlatRegistration(lowest, highest, stored);
    for (dynamic_array<Item>& queue : m_Queues)
        RegisterObjectInstanceIDsInternal(queue.data(), queue.size());
}

void AwakeFromLoadQueue::PersistentManagerAwakeFromLoad()
{
    for (int q = 0; q < kMaxQueues; ++q)
        PersistentManagerAwakeFromLoad(q, kDidLoadFromDisk);
}

void AwakeFromLoadQueue::PersistentManagerAwakeFromLoad(int queueIndex, AwakeFromLoadMode mode)
{
    Assert(queueIndex >= 0 && queueIndex < kMaxQueues);
    dynamic_array<Item>& queue = m_Queues[queueIndex];
    // A file's objects mostly come in by ascending ID already.
    const auto byInstanceID = [](const Item& x, const Item& y) { return x.instanceID < y.instanceID; };
    if (!std::is_sorted(queue.begin(), queue.end(), byInstanceID))
        std::sort(queue.begin(), queue.end(), byInstanceID);
    if (queueIndex == kGameObjectQueue)
    {
        const ExecutionRestrictions previous = SetExecutionRestrictions(kDisableSendMessage);
        InvokePersistentManagerAwake(queue, mode);
        SetExecutionRestrictions(previous);
    }
    else
    {
        InvokePersistentManagerAwake(queue, mode);
    }
}

void AwakeFromLoadQueue::AwakeFromLoad(AwakeFromLoadMode mode, bool checkConsistency)
{
    if (checkConsistency)
    {
        InvokeCheckConsistency(m_Queues[kGameObjectQueue]);
        InvokeCheckConsistency(m_Queues[kTransformQueue]);
    }
    for (int q = 0; q < kMaxQueues; ++q)
    {
        dynamic_array<Item>& queue = m_Queues[q];
        if (q == kMonoBehaviourQueue && !queue.empty())
            std::sort(queue.begin(), queue.end(), SortBehaviourItemByExecutionOrderAndReverseInstanceID);
        if (checkConsistency && q != kGameObjectQueue && q != kTransformQueue)
            InvokeCheckConsistency(queue);
        InvokeAwakeFromLoad(queue, mode);
    }
}

void AwakeFromLoadQueue::PersistentManagerAwakeSingleObject(Object& object, AwakeFromLoadMode mode)
{
    SuspendTransferCheck suspend;
    profiler_begin_object(&gAwakeFromLoadMarker, object.GetInstanceID());
    object.AwakeFromLoad(mode);
    profiler_end(&gAwakeFromLoadMarker);
}

void AwakeFromLoadQueue::ClearQueue(int queueIndex)
{
    Assert(queueIndex >= 0 && queueIndex < kMaxQueues);
    dynamic_array<Item>& queue = m_Queues[queueIndex];
    dynamic_array<Item> empty(queue.get_memory_label());
    queue.swap(empty);
}

void AwakeFromLoadQueue::Clear()
{
    for (int q = 0; q < kMaxQueues; ++q)
        ClearQueue(q);
}

void AwakeFromLoadQueue::ExtractAllObjects(dynamic_array<int>& out) const
{
    out.reserve(out.size() + GetItemCount());
    for (const dynamic_array<Item>& queue : m_Queues)
        for (const Item& item : queue)
            out.push_back(item.instanceID);
}

size_t AwakeFromLoadQueue::GetItemCount() const
{
    size_t count = 0;
    for (const dynamic_array<Item>& queue : m_Queues)
        count += queue.size();
    return count;
}

bool AwakeFromLoadQueue::SortItemByInstanceID(const Item& a, const Item& b)
{
    return a.instanceID < b.instanceID;
}

bool AwakeFromLoadQueue::SortBehaviourItemByExecutionOrderAndReverseInstanceID(const Item& a, const Item& b)
{
    const ExecutionOrderManager* orders = GetExecutionOrderManager();
    const int orderA = orders != nullptr ? orders->GetScriptExecutionOrder(a.instanceID, a.type) : 0;
    const int orderB = orders != nullptr ? orders->GetScriptExecutionOrder(b.instanceID, b.type) : 0;
    if (orderA != orderB)
        return orderA < orderB;
    return a.instanceID > b.instanceID;
}

void InvokePersistentManagerAwake(dynamic_array<AwakeFromLoadQueue::Item>& items, AwakeFromLoadMode mode)
{
    SuspendTransferCheck suspend;
    ForEachItem(items,
                [mode](const AwakeFromLoadQueue::Item& item)
                {
                    // Every item gets its sample, a skipped one included, so that the
                    // profile counts what was asked for.
                    profiler_begin_object(&gAwakeFromLoadMarker, item.instanceID);
                    if (Object* object = ResolveItem(item))
                        object->AwakeFromLoad(mode);
                    profiler_end(&gAwakeFromLoadMarker);
                });
}

void InvokeAwakeFromLoad(dynamic_array<AwakeFromLoadQueue::Item>& items, AwakeFromLoadMode mode)
{
    SuspendTransferCheck suspend;
    ForEachItem(items,
                [mode](const AwakeFromLoadQueue::Item& item)
                {
                    if (Object* object = ResolveItem(item))
                        object->AwakeFromLoad(mode);
                });
}

void InvokeCheckConsistency(dynamic_array<AwakeFromLoadQueue::Item>& items)
{
    SuspendTransferCheck suspend;
    ForEachItem(items,
                [](const AwakeFromLoadQueue::Item& item)
                {
                    if (Object* object = ResolveItem(item))
                    {
                        profiler_begin_object(&gCheckConsistencyMarker, object);
                        object->CheckConsistency();
                        profiler_end(&gCheckConsistencyMarker);
                    }
                });
}
