#include "Runtime/GameCode/CloneObject.h"

#include "Runtime/Animation/AnimatorWorldPose.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Transform/TransformSpace.h"

namespace
{
ProfilerInformation gInstantiateMarker("Instantiate", kProfilerScripts);
ProfilerInformation gInstantiateProduceMarker("Instantiate.Produce", kProfilerScripts);
ProfilerInformation gInstantiateCopyMarker("Instantiate.Copy", kProfilerScripts);
ProfilerInformation gInstantiateAwakeMarker("Instantiate.Awake", kProfilerScripts);

// Transfer flags of the copy: the original is written without the links
// between game objects and components (production made them), the clone
// reads the same way, and its references are then rewritten in place.
const uint32_t kCloneWriteFlags = kTransferSkipHierarchy;
const uint32_t kCloneReadFlags = 0x10004080;
const uint32_t kCloneRemapFlags = 0x4080;
// Room the production reserves in the remap table.
const size_t kCloneRemapReserve = 64;

const char kClonedNameSuffix[] = "(Clone)";

// A clone takes its original's script: the script asset, else the class.
void CopyScriptingData(Object& original, Object& clone)
{
    MonoBehaviour* from = dynamic_pptr_cast<MonoBehaviour*>(&original);
    MonoBehaviour* to = dynamic_pptr_cast<MonoBehaviour*>(&clone);
    if (from == nullptr || to == nullptr)
        return;
    to->SetScriptingDataFrom(*from);
}

Object* ProduceCloneOf(Object& original)
{
    // The producer holds the creation lock for the whole production.
    Object* clone = Object::Produce(original.GetType(), 0, kMemBaseObject, kObjectCreationNoLock);
    if (clone != nullptr)
        CopyScriptingData(original, *clone);
    return clone;
}

// Undoes a production that could not be completed: the clones are only
// registered, not linked into any hierarchy, not filled and not awoken.
void DestroyProducedObjects(dynamic_array<Object*>& produced)
{
    // Components before the game objects that list them; sorted before
    // anything is destroyed.
    dynamic_array<Object*> gameObjects(kMemTempAlloc);
    dynamic_array<Object*> others(kMemTempAlloc);
    for (Object* object : produced)
        (dynamic_pptr_cast<GameObject*>(object) != nullptr ? gameObjects : others).push_back(object);
    for (size_t i = others.size(); i-- > 0;)
        DestroySingleObject(others[i]);
    for (size_t i = gameObjects.size(); i-- > 0;)
        DestroySingleObject(gameObjects[i]);
    produced.clear();
}

// One game object of the original hierarchy and its clone, in the
// depth-first order of the source storage.
struct CloneEntry
{
    GameObject* original;
    GameObject* clone;
};

// Produces a game object and its components for every entry; false, with
// everything produced destroyed again, when one cannot be produced.
bool ProduceGameObjects(dynamic_array<CloneEntry>& entries, TempRemapTable& remap)
{
    dynamic_array<Object*> produced(kMemTempAlloc);
    for (CloneEntry& entry : entries)
    {
        GameObject& original = *entry.original;
        GameObject* clone = static_cast<GameObject*>(ProduceCloneOf(original));
        if (clone == nullptr)
        {
            DestroyProducedObjects(produced);
            return false;
        }
        produced.push_back(clone);
        entry.clone = clone;
        original.CopyProperties(*clone);
        GameObject::Container& components = clone->GetComponentContainerInternal();
        components.reserve(original.GetComponentCount());
        for (int i = 0; i < original.GetComponentCount(); ++i)
        {
            Kavex::Component* originalComponent = original.GetComponentPtrAtIndex(i);
            Kavex::Component* component = originalComponent != nullptr
                                              ? static_cast<Kavex::Component*>(ProduceCloneOf(*originalComponent))
                                              : nullptr;
            if (component == nullptr)
            {
                DestroyProducedObjects(produced);
                return false;
            }
            produced.push_back(component);
            components.push_back(GameObject::ComponentPair::FromComponent(component));
            component->SetGameObjectInternal(clone);
        }
    }
    // Recorded only once the whole island exists, so a failed production
    // leaves the table as it was.
    for (const CloneEntry& entry : entries)
    {
        remap.push_back_unsorted(entry.original->GetInstanceID(), entry.clone->GetInstanceID());
        for (int i = 0; i < entry.original->GetComponentCount(); ++i)
            remap.push_back_unsorted(entry.original->GetComponentPtrAtIndex(i)->GetInstanceID(),
                                     entry.clone->GetComponentPtrAtIndex(i)->GetInstanceID());
    }
    return true;
}

// A temporary table with an entry per slot: on the stack while it takes
// less than 2000 bytes, otherwise under the temporary label.
template<class T>
class SlotTable
{
public:
    explicit SlotTable(uint32_t count) : m_Heap(kMemTempAlloc), m_Entries(m_Stack)
    {
        if (count > kStackEntries)
        {
            m_Heap.resize_uninitialized(count);
            m_Entries = m_Heap.data();
        }
    }
    T& operator[](uint32_t index) { return m_Entries[index]; }
    T* data() { return m_Entries; }

private:
    static const uint32_t kStackEntries = (2000 - 1) / sizeof(T);
    T m_Stack[kStackEntries];
    dynamic_array<T> m_Heap;
    T* m_Entries;
};

// Copies the transform data of the original subtree into its clones' slots
// in one pass: a new storage of exactly the right size, or free slots of
// the parent's storage (grown first), with the new subtree threaded in
// after the parent's last descendant. The copies count as changed for the
// legacy hasChanged system only and carry no other system's interest; no
// message is sent. entries follow the source thread from rootTransform.
void CopyClonedTransformHierarchy(Transform& rootTransform, const dynamic_array<CloneEntry>& entries, Transform* parent)
{
    rootTransform.EnsureTransformHierarchyExists();
    const uint32_t count = static_cast<uint32_t>(entries.size());
    const uint32_t mask = GetHasChangedDeprecatedSystemMask();
    TransformHierarchy* destination;
    uint32_t first = 0;
    uint32_t last = count - 1;
    int32_t parentSlot = -1;
    if (parent != nullptr)
    {
        parent->EnsureTransformHierarchyExists();
        // May move the parent's storage, which can be the source's as well.
        parent->EnsureCapacityIncrease(count);
        destination = parent->GetTransformAccess().hierarchy;
        parentSlot = parent->GetTransformAccess().index;
        const TransformAccess source = rootTransform.GetTransformAccess();
        TransformInternal::AddTransformSubhierarchy(*source.hierarchy, static_cast<uint32_t>(source.index),
                                                    *destination, first, last, mask, true);
    }
    else
    {
        destination = TransformInternal::CreateTransformHierarchy(count, kMemTransform);
        const TransformAccess source = rootTransform.GetTransformAccess();
        TransformInternal::CopyTransformSubhierarchy(*source.hierarchy, static_cast<uint32_t>(source.index),
                                                     *destination, mask, true);
    }

    const TransformAccess source = rootTransform.GetTransformAccess();
    const TransformHierarchy& src = *source.hierarchy;
    SlotTable<int> sourceToDestination(src.capacity);
    SlotTable<Transform*> originalByDestination(destination->capacity);
    int32_t s = source.index;
    int32_t d = static_cast<int32_t>(first);
    for (uint32_t k = 0; k < count; ++k)
    {
        sourceToDestination[static_cast<uint32_t>(s)] = d;
        originalByDestination[static_cast<uint32_t>(d)] = src.transformPointers[s];
        destination->transformPointers[d] = entries[k].clone->QueryTransform();
        destination->parentIndices[d] =
            k == 0 ? parentSlot : sourceToDestination[static_cast<uint32_t>(src.parentIndices[s])];
        s = src.nextIndices[s];
        d = destination->nextIndices[d];
    }
    // Bound to their slots, with fathers and child lists like the originals'.
    Transform::InstantiateTransformSubhierarchyInternal(*destination, originalByDestination.data(),
                                                        sourceToDestination.data(), first);

    if (parent != nullptr)
    {
        const uint32_t after = static_cast<uint32_t>(parent->FindLastChildIndex());
        parent->GetChildrenInternal().push_back(entries[0].clone->QueryTransform());
        TransformInternal::InsertTransformThreadAfter(*destination, after, first, last);
        TransformInternal::UpdateDeepChildCountUpwards(*destination, parentSlot, static_cast<int>(count));
    }
}

bool CollectAndProduceGameObjectHierarchy(GameObject& root, Transform* parent, TempRemapTable& remap)
{
    dynamic_array<CloneEntry> entries(kMemTempAlloc);
    Transform* rootTransform = root.QueryTransform();
    if (rootTransform == nullptr)
    {
        entries.push_back(CloneEntry{&root, nullptr});
        return ProduceGameObjects(entries, remap);
    }
    // The members in the order of the source storage's thread.
    rootTransform->EnsureTransformHierarchyExists();
    const TransformAccess access = rootTransform->GetTransformAccess();
    const TransformHierarchy& src = *access.hierarchy;
    entries.reserve(src.deepChildCount[access.index]);
    int32_t s = access.index;
    for (uint32_t k = src.deepChildCount[access.index]; k > 0; --k)
    {
        entries.push_back(CloneEntry{src.transformPointers[s]->GetGameObjectPtr(), nullptr});
        s = src.nextIndices[s];
    }
    if (!ProduceGameObjects(entries, remap))
        return false;
    CopyClonedTransformHierarchy(*rootTransform, entries, parent);
    return true;
}

// Copies one original's data into its clone and rewrites the clone's
// references; buffer is reused from object to object.
void CopyCloneData(Object& original, Object& clone, const TempRemapTable& remap, dynamic_array<uint8_t>& buffer)
{
    buffer.resize_uninitialized(0);
    StreamedBinaryWrite<false> write(buffer, kCloneWriteFlags);
    original.VirtualRedirectTransfer(write);
    write.CompleteWriting();

    StreamedBinaryRead<false> read(buffer.data(), buffer.size(), kCloneReadFlags);
    clone.VirtualRedirectTransfer(read);

    RemapFunctorTempRemapTable functor(remap);
    RemapPPtrTransfer remapTransfer(kCloneRemapFlags, true);
    remapTransfer.SetGenerateIDFunctor(&functor);
    clone.VirtualRedirectTransfer(remapTransfer);
}

void SendChildrenChanged(Transform* parent)
{
    if (parent == nullptr)
        return;
    MessageData data;
    parent->SendMessageAny(kTransformChildrenChanged, data);
}
// An instantiated root is placed by its world values; a rect transform is
// first woken, so that its layout exists to follow the move.
void PlaceInstantiatedTransform(Transform& transform, const Vector3f& position, const Quaternionf& rotation)
{
    if (transform.GetType() == TypeOf<UI::RectTransform>())
        transform.AwakeFromLoad(kDefaultAwakeFromLoad);
    transform.SetPosition(position);
    transform.SetRotation(rotation);
}

} // namespace

void NameClonedObject(Object& clone)
{
    core::string name(clone.GetName(), kMemString);
    name += kClonedNameSuffix;
    clone.SetName(name.c_str());
}

int RemapFunctorTempRemapTable::GenerateInstanceID(int instanceID, uint32_t)
{
    TempRemapTable::const_iterator found = m_Remap.find(instanceID);
    return found != m_Remap.end() ? found->second : instanceID;
}

bool CollectAndProduceClonedIsland(Object& original, Transform* parent, TempRemapTable& remap)
{
    PROFILER_AUTO(&gInstantiateProduceMarker);
    if (remap.get_vector().capacity() < kCloneRemapReserve)
        remap.reserve(kCloneRemapReserve);

    bool produced = false;
    {
        AutoLockObjectCreation lock;
        GameObject* gameObject = dynamic_pptr_cast<GameObject*>(&original);
        if (gameObject == nullptr)
            if (Kavex::Component* component = dynamic_pptr_cast<Kavex::Component*>(&original))
                gameObject = component->GetGameObjectPtr();
        if (gameObject != nullptr)
        {
            produced = CollectAndProduceGameObjectHierarchy(*gameObject, parent, remap);
        }
        else if (Object* clone = ProduceCloneOf(original))
        {
            remap.push_back_unsorted(original.GetInstanceID(), clone->GetInstanceID());
            produced = true;
        }
    }
    remap.sort();
    return produced;
}

Object* CloneObjectImpl(Object& original, Transform* parent, TempRemapTable& remap)
{
    if (!CollectAndProduceClonedIsland(original, parent, remap))
        return nullptr;

    PROFILER_AUTO(&gInstantiateCopyMarker);
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    for (const TempRemapTable::value_type& entry : remap.get_vector())
    {
        Object* from = Object::IDToPointer(entry.first);
        Object* to = Object::IDToPointer(entry.second);
        if (from == nullptr || to == nullptr)
            continue;
        // Their data was copied while the island was produced; types
        // derived from Transform carry more and are copied here.
        const Kavex::Type* type = from->GetType();
        if (type == TypeOf<GameObject>() || type == TypeOf<Transform>())
            continue;
        CopyCloneData(*from, *to, remap, buffer);
    }
    TempRemapTable::const_iterator found = remap.find(original.GetInstanceID());
    return found != remap.end() ? Object::IDToPointer(found->second) : nullptr;
}

void AwakeAndActivateClonedObjects(Object** result, const TempRemapTable& remap)
{
    PROFILER_AUTO(&gInstantiateAwakeMarker);
    GameObject* transformOwner = nullptr;
    if (Transform* transform = dynamic_pptr_cast<Transform*>(*result))
        transformOwner = transform->GetGameObjectPtr();

    AwakeFromLoadQueue queue(kMemTempAlloc);
    queue.Reserve(remap.size());
    for (const TempRemapTable::value_type& entry : remap.get_vector())
    {
        Object* clone = Object::IDToPointer(entry.second);
        if (clone == nullptr)
            continue;
        clone->SetHideFlags(Object::kHideFlagsNone);
        queue.Add(*clone);
    }
    queue.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);

    if (transformOwner != nullptr)
        *result = transformOwner->QueryTransform();
}

void RemapReferences(Object* const* objects, size_t count, const TempRemapTable& remap)
{
    RemapFunctorTempRemapTable functor(remap);
    RemapPPtrTransfer transfer(kCloneWriteFlags, true);
    transfer.SetGenerateIDFunctor(&functor);
    for (size_t i = 0; i < count; ++i)
        if (objects[i] != nullptr)
            objects[i]->VirtualRedirectTransfer(transfer);
}

Object* CloneObject(Object& original)
{
    PROFILER_AUTO(&gInstantiateMarker);
    TempRemapTable remap;
    Object* clone = CloneObjectImpl(original, nullptr, remap);
    if (clone != nullptr)
        NameClonedObject(*clone);
    AwakeAndActivateClonedObjects(&clone, remap);
    return clone;
}

void CopyWorldSpaceTransformDataWithoutNotifications(Object& original, Object& clone)
{
    Transform* from = GetTransformFromComponentOrGameObject(&original);
    Transform* to = GetTransformFromComponentOrGameObject(&clone);
    if (from == nullptr || to == nullptr)
        return;
    // A rect transform's rectangle is kept in world space as well: read
    // before the pose moves, written after.
    UI::RectTransform* fromRect =
        from->GetType() == TypeOf<UI::RectTransform>() ? static_cast<UI::RectTransform*>(from) : nullptr;
    UI::RectTransform* toRect = dynamic_pptr_cast<UI::RectTransform*>(to);
    Vector3f rectPosition;
    Vector2f rectSize;
    if (fromRect != nullptr)
        fromRect->GetWorldSpace(rectPosition, rectSize);

    from->EnsureTransformHierarchyExists();
    to->EnsureTransformHierarchyExists();
    math::float3 position;
    math::float4 rotation;
    CalculateGlobalPositionAndRotation(from->GetTransformAccess(), position, rotation);
    const math::float3x3 scale = CalculateGlobalScaleMatrix(from->GetTransformAccess());
    SetGlobalMatrixLossy(to->GetTransformAccess(), position, rotation, scale);

    if (fromRect != nullptr && toRect != nullptr)
        toRect->SetWorldSpace(rectPosition, rectSize, false);
}

Object* CloneObject(Object& original, Transform& parent, bool worldPositionStays)
{
    PROFILER_AUTO(&gInstantiateMarker);
    TempRemapTable remap;
    Object* clone = CloneObjectImpl(original, &parent, remap);
    if (clone != nullptr)
    {
        NameClonedObject(*clone);
        if (worldPositionStays)
            CopyWorldSpaceTransformDataWithoutNotifications(original, *clone);
    }
    AwakeAndActivateClonedObjects(&clone, remap);
    SendChildrenChanged(&parent);
    return clone;
}

Object* InstantiateObject(Object& original, Transform* parent, const Vector3f& position, const Quaternionf& rotation,
                          TempRemapTable& remap)
{
    Object* clone = CloneObjectImpl(original, parent, remap);
    if (clone == nullptr)
        return nullptr;
    NameClonedObject(*clone);
    if (Transform* transform = GetTransformFromComponentOrGameObject(clone))
        PlaceInstantiatedTransform(*transform, position, rotation);
    return clone;
}

Object* InstantiateObject(Object& original, const Vector3f& position, const Quaternionf& rotation)
{
    PROFILER_AUTO(&gInstantiateMarker);
    TempRemapTable remap;
    Object* clone = InstantiateObject(original, nullptr, position, rotation, remap);
    AwakeAndActivateClonedObjects(&clone, remap);
    return clone;
}

Object* InstantiateObject(Object& original, Transform& parent, const Vector3f& position, const Quaternionf& rotation)
{
    GameObject* parentGameObject = parent.GetGameObjectPtr();
    if (parentGameObject != nullptr && parentGameObject->IsDestroying())
    {
        DebugStringToFile("Cannot instantiate objects with a parent which is being destroyed. New object will be "
                          "created without a parent.",
                          0, __FILE__, __LINE__, kLogFlagError, parentGameObject->GetInstanceID());
        return InstantiateObject(original, position, rotation);
    }
    PROFILER_AUTO(&gInstantiateMarker);
    TempRemapTable remap;
    Object* clone = InstantiateObject(original, &parent, position, rotation, remap);
    AwakeAndActivateClonedObjects(&clone, remap);
    SendChildrenChanged(&parent);
    return clone;
}
