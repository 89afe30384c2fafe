// Reparenting and sibling order: the Transform links (m_Father, m_Children)
// and the slots of the hierarchy storages change together, then the
// change dispatch, the hierarchy change dispatch and the messages hear of
// it, in that order. Nothing here recurses over the depth of a tree.

#include "Runtime/Transform/Transform.h"

#include "Runtime/Animation/AnimatorWorldPose.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/SceneManager/KavexScene.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformChangedMessage.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Transform/TransformMarkers.h"
#include "Runtime/Transform/TransformParenting.h"
#include "Runtime/Transform/TransformSpace.h"

namespace
{
bool IsGameObjectBeingDestroyed(const Transform* transform)
{
    const GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
    return gameObject != nullptr && gameObject->IsDestroying();
}

bool IsGameObjectActivating(const Transform* transform)
{
    const GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
    return gameObject != nullptr && gameObject->IsActivating();
}

// Removes the first equal entry; later entries move down one place.
void RemoveChild(Transform::TransformComList& children, const Transform* child)
{
    for (size_t i = 0; i < children.size(); i++)
    {
        if (children[i] == child)
        {
            children.erase(children.begin() + i);
            return;
        }
    }
}

void SendToGameObject(Transform& transform, const MessageIdentifier& message)
{
    if (transform.GetGameObjectPtr() == nullptr)
        return;
    MessageData data;
    transform.SendMessageAny(message, data);
}

void BroadcastToSubtree(Transform& transform, const MessageIdentifier& message)
{
    MessageData data;
    transform.BroadcastMessageAny(message, data);
}
} // namespace

bool IsChildOrSameTransform(Transform* t, Transform* ancestor)
{
    for (Transform* i = t; i != nullptr; i = i->GetParent())
        if (i == ancestor)
            return true;
    return false;
}

bool IsChildOrSameTransform(Transform& t, Transform& ancestor)
{
    return IsChildOrSameTransform(&t, &ancestor);
}

int Transform::FindLastChildIndex() const
{
    const Transform* t = this;
    while (!t->m_Children.empty())
        t = t->m_Children.back();
    return t->m_Access.index;
}

int Transform::GetSiblingIndex() const
{
    if (m_Father == nullptr)
        return 0;
    const TransformComList& siblings = m_Father->m_Children;
    for (size_t i = 0; i < siblings.size(); i++)
        if (siblings[i] == this)
            return static_cast<int>(i);
    return 0;
}

Transform* Transform::FindPreviousSibling()
{
    if (m_Father == nullptr)
        return nullptr;
    const TransformComList& siblings = m_Father->m_Children;
    for (size_t i = 1; i < siblings.size(); i++)
        if (siblings[i] == this)
            return siblings[i - 1];
    return nullptr;
}

bool Transform::IsSceneRoot() const
{
    return m_Father == nullptr && !IsPersistent();
}

void Transform::UpdateAllChildrenOrders() {}

void Transform::SendTransformParentingMessages(int bits)
{
    SendTransformChangedMask(*m_Access.hierarchy, m_Access.index, bits);
    if (bits & kParentChanged)
    {
        if (GameObject* gameObject = GetGameObjectPtr())
            gameObject->TransformParentHasChanged();
        BroadcastToSubtree(*this, kTransformParentChanged);
    }
    else if ((bits & kSiblingOrderChanged) && m_Father != nullptr)
    {
        SendToGameObject(*m_Father, kTransformChildrenChanged);
    }
}

bool Transform::SetParent(Transform* newParent, SetParentOption option)
{
    PROFILER_AUTO(gSetParentProfile);

    Transform* const oldFather = m_Father;
    if (newParent == oldFather)
        return true;

    if (IsGameObjectBeingDestroyed(this) || IsGameObjectBeingDestroyed(newParent))
        return false;
    // A transform whose own game object is in an activation pass is refused
    // too: the pass walks the children lists that reparenting changes.
    if (IsGameObjectActivating(oldFather) || IsGameObjectActivating(newParent) || IsGameObjectActivating(this))
    {
        DebugStringToFile("Cannot change GameObject hierarchy while activating or deactivating the parent.", 0,
                          "Runtime/Transform/Transform", __LINE__, kLogFlagError, GetInstanceID());
        return false;
    }
    // A cycle would make every walk up the chain endless.
    if (newParent != nullptr && IsChildOrSameTransform(newParent, this))
    {
        DebugStringToFile("A transform cannot become a child of itself or of one of its own children.", 0,
                          "Runtime/Transform/Transform", __LINE__, kLogFlagError, GetInstanceID());
        return false;
    }

    // Transforms that were never awoken get their storage here.
    if (m_Access.hierarchy == nullptr)
        EnsureTransformHierarchyExists();
    if (newParent != nullptr && newParent->m_Access.hierarchy == nullptr)
        newParent->EnsureTransformHierarchyExists();

    BroadcastToSubtree(*this, kBeforeTransformParentChanged);

    const bool worldStays = option == kWorldSpaceStays;
    math::float3 worldPosition;
    math::float4 worldRotation;
    math::float3x3 worldScale;
    // A rect transform keeps its rectangle's world placement and size too,
    // taken after its layout is brought up to date.
    UI::RectTransform* const rect =
        GetType() == TypeOf<UI::RectTransform>() ? static_cast<UI::RectTransform*>(this) : nullptr;
    Vector3f rectPosition;
    Vector2f rectSize;
    if (worldStays)
    {
        CalculateGlobalPositionAndRotation(m_Access, worldPosition, worldRotation);
        worldScale = CalculateGlobalScaleMatrix(m_Access);
        if (rect != nullptr)
            rect->GetWorldSpace(rectPosition, rectSize);
    }

    const uint32_t slot = m_Access.index;
    const uint32_t count = m_Access.hierarchy->deepChildCount[slot];
    const uint32_t last = FindLastChildIndex();

    if (oldFather != nullptr)
        RemoveChild(oldFather->m_Children, this);

    int after = -1;
    if (newParent != nullptr)
    {
        TransformHierarchy& target = *newParent->m_Access.hierarchy;
        if (oldFather == nullptr || oldFather->m_Access.hierarchy != &target)
        {
            const uint32_t needed = target.deepChildCount[0] + count;
            if (needed > target.capacity)
                newParent->SetHierarchyCapacity(2 * static_cast<size_t>(needed));
        }
        after = newParent->FindLastChildIndex();
        newParent->m_Children.push_back(this);
    }
    m_Father = newParent;

    using namespace TransformInternal;
    TransformHierarchy* const oldHierarchy = m_Access.hierarchy;
    uint32_t kinds = TransformHierarchyChangeDispatch::kInterestedInParentHierarchy;
    if (oldFather != nullptr && newParent != nullptr && newParent->m_Access.hierarchy == oldHierarchy)
    {
        // Within one storage only links and counts change.
        TransformHierarchy& h = *oldHierarchy;
        DetachTransformThread(h, slot, last);
        UpdateDeepChildCountUpwards(h, oldFather->m_Access.index, -static_cast<int>(count));
        InsertTransformThreadAfter(h, after, slot, last);
        UpdateDeepChildCountUpwards(h, newParent->m_Access.index, static_cast<int>(count));
        UpdateTransformAccessors(h, slot);
    }
    else if (oldFather != nullptr && newParent != nullptr)
    {
        TransformHierarchy& from = *oldHierarchy;
        TransformHierarchy& to = *newParent->m_Access.hierarchy;
        const uint32_t first = static_cast<uint32_t>(to.firstFreeIndex);
        uint32_t source = slot, target = first, lastNew = first;
        for (uint32_t i = 0; i < count; i++)
        {
            CopyTransform(from, source, to, target, 0);
            lastNew = target;
            source = static_cast<uint32_t>(from.nextIndices[source]);
            target = static_cast<uint32_t>(to.nextIndices[target]);
        }
        AllocateTransformThread(to, first, lastNew);
        DetachTransformThread(from, slot, last);
        FreeTransformThread(from, slot, last);
        UpdateDeepChildCountUpwards(from, oldFather->m_Access.index, -static_cast<int>(count));
        InsertTransformThreadAfter(to, after, first, lastNew);
        UpdateDeepChildCountUpwards(to, newParent->m_Access.index, static_cast<int>(count));
        UpdateTransformAccessors(to, first);
        kinds |= TransformHierarchyChangeDispatch::kInterestedInTransformAccess;
    }
    else if (oldFather != nullptr)
    {
        // The subtree becomes the whole of a storage of exactly its size.
        TransformHierarchy& from = *oldHierarchy;
        TransformHierarchy* to = CreateTransformHierarchy(count, GetMemoryLabel());
        AllocateTransformThreadPrefix(*to, count);
        uint32_t source = slot;
        for (uint32_t i = 0; i < count; i++)
        {
            CopyTransform(from, source, *to, i, 0);
            source = static_cast<uint32_t>(from.nextIndices[source]);
        }
        DetachTransformThread(from, slot, last);
        FreeTransformThread(from, slot, last);
        UpdateDeepChildCountUpwards(from, oldFather->m_Access.index, -static_cast<int>(count));
        UpdateTransformAccessors(*to, 0);
        kinds |= TransformHierarchyChangeDispatch::kInterestedInTransformAccess;
    }
    else
    {
        // A root's whole storage moves into the new parent's.
        TransformHierarchy& from = *oldHierarchy;
        TransformHierarchy& to = *newParent->m_Access.hierarchy;
        const uint32_t total = from.deepChildCount[0];
        const uint32_t first = static_cast<uint32_t>(to.firstFreeIndex);
        uint32_t source = 0, target = first, lastNew = first;
        for (uint32_t i = 0; i < total; i++)
        {
            CopyTransform(from, source, to, target, 0);
            lastNew = target;
            source = static_cast<uint32_t>(from.nextIndices[source]);
            target = static_cast<uint32_t>(to.nextIndices[target]);
        }
        AllocateTransformThread(to, first, lastNew);
        InsertTransformThreadAfter(to, after, first, lastNew);
        UpdateDeepChildCountUpwards(to, newParent->m_Access.index, static_cast<int>(count));
        UpdateTransformAccessors(to, first);
        DestroyTransformHierarchy(&from);
        kinds |= TransformHierarchyChangeDispatch::kInterestedInTransformAccess;
    }

    TransformHierarchy& h = *m_Access.hierarchy;
    MarkSubtreeChanged(m_Access, ScaleChangeMask(h));
    if (worldStays)
    {
        SetGlobalMatrixLossy(m_Access, worldPosition, worldRotation, worldScale);
        if (rect != nullptr)
            rect->SetWorldSpace(rectPosition, rectSize, true);
    }
    TransformChangeDispatch::gTransformChangeDispatch->QueueTransformChangeIfHasChanged(h);

    TransformHierarchyChangeDispatch& hierarchyDispatch = *gTransformHierarchyChangeDispatch;
    hierarchyDispatch.DispatchSelfAndAllChildren(m_Access,
                                                 static_cast<TransformHierarchyChangeDispatch::InterestType>(kinds));
    if (oldFather != nullptr)
        hierarchyDispatch.DispatchSelfAndParents(oldFather->m_Access,
                                                 TransformHierarchyChangeDispatch::kInterestedInChildHierarchy);
    if (newParent != nullptr)
        hierarchyDispatch.DispatchSelfAndParents(newParent->m_Access,
                                                 TransformHierarchyChangeDispatch::kInterestedInChildHierarchy);

    SendTransformChangedMask(h, m_Access.index, kParentChanged | kScaleChanged | kRotationChanged | kPositionChanged);
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->TransformParentHasChanged();
    BroadcastToSubtree(*this, kTransformParentChanged);
    if (oldFather != nullptr)
        SendToGameObject(*oldFather, kTransformChildrenChanged);
    if (newParent != nullptr)
        SendToGameObject(*newParent, kTransformChildrenChanged);

    // Scene roots: a child that becomes a root joins its former tree's
    // scene (or the active one); a root that gets a parent leaves its list.
    if (oldFather != nullptr && newParent == nullptr)
    {
        KavexScene* scene =
            oldFather->m_SceneRootLink.is_linked() ? oldFather->m_RootScene : oldFather->GetRoot().m_RootScene;
        if (scene == nullptr && GetSceneManager() != nullptr)
            scene = GetSceneManager()->GetActiveScene();
        if (scene != nullptr && !IsPersistent())
            KavexScene::AddRootToScene(*scene, *this);
    }
    else if (oldFather == nullptr && (m_SceneRootLink.is_linked() || m_RootScene != nullptr))
    {
        KavexScene::RemoveRootFromScene(*this);
    }
    return true;
}

void Transform::RemoveFromParent(RemoveFromParentMode mode)
{
    TransformHierarchy* h = m_Access.hierarchy;
    if (mode == kReleaseHierarchySlots && h != nullptr && gTransformHierarchyChangeDispatch != nullptr)
        gTransformHierarchyChangeDispatch->DispatchSelfAndAllChildren(
            m_Access, TransformHierarchyChangeDispatch::kInterestedInDestruction);
    if (h != nullptr)
        TransformInternal::FreeTransformHandles(*h, m_Access.index);
    Transform* const father = m_Father;
    if (father == nullptr)
        return;
    TransformComList& siblings = father->m_Children;
    if (!siblings.empty() && siblings.back() == this)
        siblings.resize_uninitialized(siblings.size() - 1);
    else
        RemoveChild(siblings, this);
    if (mode == kKeepHierarchySlots)
        return;

    // The subtree's run goes back to the father's storage; its transforms
    // keep their stale accesses and father, which their clean-up ignores.
    // The run's end is found along the thread, so it holds even where the
    // child lists were edited by hand. A subtree in a storage of its own
    // (linked by hand without a rebuild) gives nothing back.
    TransformHierarchy* const fatherStorage = father->m_Access.hierarchy;
    if (h != nullptr && h == fatherStorage && m_Access.index != 0)
    {
        const uint32_t first = static_cast<uint32_t>(m_Access.index);
        const uint32_t count = h->deepChildCount[first];
        uint32_t last = first;
        for (uint32_t k = 1; k < count; k++)
            last = static_cast<uint32_t>(h->nextIndices[last]);
        TransformInternal::DetachTransformThread(*h, first, last);
        TransformInternal::FreeTransformThread(*h, first, last);
        TransformInternal::UpdateDeepChildCountUpwards(*h, father->m_Access.index, -static_cast<int>(count));
    }
    if (fatherStorage != nullptr && gTransformHierarchyChangeDispatch != nullptr)
        gTransformHierarchyChangeDispatch->DispatchSelfAndParents(
            father->m_Access, TransformHierarchyChangeDispatch::kInterestedInChildHierarchy);
    SendToGameObject(*father, kTransformChildrenChanged);
}

void Transform::SetSiblingIndexInternal(int index, bool notify)
{
    if (m_Father == nullptr)
        return;
    TransformComList& siblings = m_Father->m_Children;
    const unsigned count = static_cast<unsigned>(siblings.size());
    const unsigned wanted = static_cast<unsigned>(index);
    if (wanted < count && siblings[wanted] == this)
        return;
    const unsigned target = wanted < count - 1 ? wanted : count - 1;

    RemoveChild(siblings, this);
    siblings.insert(siblings.begin() + target, ImmediatePtr<Transform>(this));

    if (TransformHierarchy* h = m_Access.hierarchy)
    {
        const uint32_t slot = m_Access.index;
        const uint32_t last = FindLastChildIndex();
        const uint32_t after =
            target == 0 ? m_Father->m_Access.index : static_cast<uint32_t>(siblings[target - 1]->FindLastChildIndex());
        TransformInternal::DetachTransformThread(*h, slot, last);
        TransformInternal::InsertTransformThreadAfter(*h, after, slot, last);
    }

    if (notify)
    {
        gTransformHierarchyChangeDispatch->DispatchSelfAndParents(
            m_Father->m_Access, TransformHierarchyChangeDispatch::kInterestedInChildHierarchy);
        if (m_Access.hierarchy != nullptr)
            SendTransformChangedMask(*m_Access.hierarchy, m_Access.index, kSiblingOrderChanged);
        SendToGameObject(*m_Father, kTransformChildrenChanged);
    }
}

void Transform::MoveAfterSiblingInternal(const Transform* sibling, bool notify)
{
    if (sibling == nullptr)
    {
        SetSiblingIndexInternal(0, notify);
        return;
    }
    if (sibling->m_Father != m_Father || IsChildOrSameTransform(const_cast<Transform*>(sibling), this))
        return;
    if (m_Father == nullptr)
        return;
    const int s = sibling->GetSiblingIndex();
    const int i = GetSiblingIndex();
    SetSiblingIndexInternal(s < i ? s + 1 : s, notify);
}

void Transform::InstantiateTransformSubhierarchyInternal(TransformHierarchy& storage, Transform** sourceBySlot,
                                                         int* slotMap, uint32_t firstSlot)
{
    for (int32_t slot = static_cast<int32_t>(firstSlot); slot != -1; slot = storage.nextIndices[slot])
    {
        Transform& t = *storage.transformPointers[slot];
        t.m_Access = TransformAccess{&storage, slot};
        const int32_t parent = storage.parentIndices[slot];
        t.m_Father = parent == -1 ? nullptr : storage.transformPointers[parent];
        const Transform& source = *sourceBySlot[slot];
        const size_t count = source.m_Children.size();
        if (t.m_Children.capacity() < count)
            t.m_Children.reserve(count);
        t.m_Children.resize_uninitialized(count);
        for (size_t i = 0; i < count; i++)
            t.m_Children[i] = storage.transformPointers[slotMap[source.m_Children[i]->m_Access.index]];
    }
}
