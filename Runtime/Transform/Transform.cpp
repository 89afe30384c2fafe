#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ComponentTransfer.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/RegisterAllClasses.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/SceneManager/KavexScene.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferFunctions/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Transform/TransformMarkers.h"
#include "Runtime/Utilities/Format.h"

KAVEX_IMPLEMENT_REGISTER_CLASS(Transform, 4, kTypeNoFlags);

using TransformInternal::ToFloat3;
using TransformInternal::ToFloat4;
using TransformInternal::ToQuaternion;
using TransformInternal::ToVector3;

namespace
{
const char* const kTransformSource = "Runtime/Transform/Transform";

// Marks an old storage as recorded by a rebuild (its free list is not read
// again: every recorded storage is freed when the rebuild ends).
const int32_t kRecordedForRebuild = -2;

// A child the storage walk follows: one that names its parent back.
bool IsLinkedChild(const Transform* child, const Transform& parent)
{
    return child != nullptr && child->GetParent() == &parent;
}

uint32_t TransformChangeTRSMask(const TransformHierarchy& h)
{
    return h.positionChangedMask | h.rotationChangedMask | h.scaleChangedMask;
}
} // namespace

Transform::Transform(MemLabelId label, ObjectCreationMode mode)
    : Kavex::Component(label, mode), m_Access(TransformAccess::Null()), m_LocalRotation(0.0f, 0.0f, 0.0f, 1.0f),
      m_LocalPosition(0.0f, 0.0f, 0.0f), m_LocalScale(1.0f, 1.0f, 1.0f), m_Children(GetMemoryLabel()),
      m_Father(nullptr), m_SceneRootLink(this), m_RootScene(nullptr)
{
}

Transform::~Transform() {}

void Transform::Reset()
{
    Kavex::Component::Reset();
    m_LocalRotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    m_LocalPosition = Vector3f(0.0f, 0.0f, 0.0f);
    m_LocalScale = Vector3f(1.0f, 1.0f, 1.0f);
}

// --- hierarchy links --------------------------------------------------------

Transform::TransformComList::iterator Transform::Find(const Transform* child)
{
    TransformComList::iterator it = m_Children.begin();
    for (; it != m_Children.end(); ++it)
        if (*it == child)
            break;
    return it;
}

Transform& Transform::GetRoot()
{
    // Brent's cycle detection: a father chain read from damaged data may
    // loop, and then the walk stops where the loop closes.
    Transform* current = this;
    Transform* saved = this;
    unsigned power = 1;
    unsigned length = 0;
    while (current->m_Father != nullptr)
    {
        Transform* next = current->m_Father;
        if (next == saved)
            break;
        current = next;
        if (++length == power)
        {
            saved = current;
            power *= 2;
            length = 0;
        }
    }
    return *current;
}

bool Transform::IsAncestorOf(const Transform& other) const
{
    const Transform* saved = &other;
    unsigned power = 1;
    unsigned length = 0;
    for (const Transform* current = other.m_Father; current != nullptr; current = current->m_Father)
    {
        if (current == this)
            return true;
        if (current == saved)
            return false; // a loop that does not contain this transform
        if (++length == power)
        {
            saved = current;
            power *= 2;
            length = 0;
        }
    }
    return false;
}

KavexScene* Transform::GetScene()
{
    return GetRoot().m_RootScene;
}

bool Transform::BreakParentCycles()
{
    bool broken = false;
    for (;;)
    {
        // Brent: `saved` ends inside the loop when there is one.
        Transform* current = this;
        Transform* saved = this;
        unsigned power = 1;
        unsigned length = 0;
        bool loops = false;
        while (current->m_Father != nullptr)
        {
            Transform* next = current->m_Father;
            if (next == saved)
            {
                loops = true;
                break;
            }
            current = next;
            if (++length == power)
            {
                saved = current;
                power *= 2;
                length = 0;
            }
        }
        if (!loops)
            return broken;

        // `saved` is on the loop; its father link closes it.
        Transform& child = *saved;
        Transform& father = *child.m_Father;
        TransformComList::iterator it = father.Find(&child);
        if (it != father.m_Children.end())
            father.m_Children.erase(it);
        child.m_Father = nullptr;
        DebugStringToFile(&father == &child
                              ? "Transform is its own parent; the link was removed and it became a root"
                              : "Transform parent chain loops back on itself; the link closing the loop was removed",
                          0, kTransformSource, __LINE__, kLogFlagError, child.GetInstanceID());
        broken = true;
    }
}

// --- hierarchy storage --------------------------------------------------------

uint32_t Transform::GetHierarchyCapacity() const
{
    Assert(m_Access.hierarchy != nullptr);
    return m_Access.hierarchy->capacity;
}

uint32_t Transform::GetHierarchyCount() const
{
    Assert(m_Access.hierarchy != nullptr);
    return m_Access.hierarchy->deepChildCount[0];
}

uint32_t Transform::CountNodesDeep() const
{
    // Over the linked children, iteratively: depth costs no stack.
    uint32_t count = 0;
    dynamic_array<const Transform*> pending(kMemTempAlloc);
    pending.push_back(this);
    while (!pending.empty())
    {
        const Transform* transform = pending.back();
        pending.resize_uninitialized(pending.size() - 1);
        ++count;
        for (const Transform* child : transform->m_Children)
            if (IsLinkedChild(child, *transform) && child != this)
                pending.push_back(child);
    }
    return count;
}

void Transform::InitializeTransformHierarchyRecursive(TransformHierarchy& hierarchy, int& nextSlot, int parentSlot)
{
    InitializeTransformHierarchyInternal(hierarchy, nextSlot, parentSlot, nullptr);
}

void Transform::InitializeTransformHierarchyInternal(TransformHierarchy& hierarchy, int& nextSlot, int parentSlot,
                                                     dynamic_array<TransformHierarchy*>* oldStorages)
{
    // Depth-first pre-order with an explicit stack, so depth costs no call
    // stack. A transform already placed in this storage (a child listed
    // twice) is not placed again.
    struct Frame
    {
        Transform* transform;
        int slot;
        uint32_t nextChild;
    };
    dynamic_array<Frame> stack(kMemTempAlloc);

    auto place = [&](Transform& t, int parent)
    {
        const int slot = nextSlot++;
        Assert(static_cast<uint32_t>(slot) < hierarchy.capacity);
        const TransformAccess old = t.m_Access;
        t.m_Access = TransformAccess{&hierarchy, slot};
        hierarchy.parentIndices[slot] = parent;
        hierarchy.transformPointers[slot] = &t;
        hierarchy.pendingLegacyChanges[slot] = 0;
        if (old.hierarchy != nullptr)
        {
            TransformHierarchy& from = *old.hierarchy;
            hierarchy.localTransforms[slot] = from.localTransforms[old.index];
            hierarchy.transformTypes[slot] = from.transformTypes[old.index];
            TransformInternal::SetLegacyMessageReceiver(hierarchy, slot,
                                                        TransformInternal::IsLegacyMessageReceiver(from, old.index));
            hierarchy.systemChanged[slot] = from.systemChanged[old.index];
            hierarchy.systemInterested[slot] = from.systemInterested[old.index];
            hierarchy.hierarchySystemInterested[slot] = from.hierarchySystemInterested[old.index];
            hierarchy.transformHandles[slot] = from.transformHandles[old.index];
            if (oldStorages != nullptr && from.firstFreeIndex != kRecordedForRebuild)
            {
                from.firstFreeIndex = kRecordedForRebuild;
                oldStorages->push_back(&from);
            }
        }
        else
        {
            hierarchy.localTransforms[slot] =
                math::trsX(ToFloat3(t.m_LocalPosition), ToFloat4(t.m_LocalRotation), ToFloat3(t.m_LocalScale));
            hierarchy.transformTypes[slot] =
                TransformInternal::ComputeTransformTypeOfScale(t.m_LocalScale.x, t.m_LocalScale.y, t.m_LocalScale.z);
            TransformInternal::SetLegacyMessageReceiver(hierarchy, slot, t.ComputeIsLegacyMessageReceiver());
            const uint32_t hasChanged = GetHasChangedDeprecatedSystemMask();
            hierarchy.systemChanged[slot] = hasChanged;
            hierarchy.systemInterested[slot] = hasChanged;
            hierarchy.hierarchySystemInterested[slot] = 0;
            hierarchy.transformHandles[slot] = -1;
        }
        stack.push_back(Frame{&t, slot, 0});
    };

    place(*this, parentSlot);
    while (!stack.empty())
    {
        Frame& top = stack.back();
        Transform& t = *top.transform;
        if (top.nextChild < t.m_Children.size())
        {
            Transform* child = t.m_Children[top.nextChild++];
            if (IsLinkedChild(child, t) && child->m_Access.hierarchy != &hierarchy)
                place(*child, top.slot);
            continue;
        }
        hierarchy.deepChildCount[top.slot] = static_cast<uint32_t>(nextSlot - top.slot);
        stack.resize_uninitialized(stack.size() - 1);
    }
}

TransformHierarchy* Transform::BuildStorageOfRoot(dynamic_array<TransformHierarchy*>& oldStorages)
{
    const uint32_t count = CountNodesDeep();
    TransformHierarchy* hierarchy = TransformInternal::CreateTransformHierarchy(count, GetMemoryLabel());
    TransformInternal::AllocateTransformThreadPrefix(*hierarchy, count);
    int nextSlot = 0;
    InitializeTransformHierarchyInternal(*hierarchy, nextSlot, -1, &oldStorages);
    const uint32_t placed = static_cast<uint32_t>(nextSlot);
    if (placed < count)
    {
        // Children listed twice were counted twice: the slots left over go
        // back to the free list.
        TransformHierarchy& h = *hierarchy;
        h.nextIndices[placed - 1] = -1;
        h.prevIndices[placed] = -1;
        h.nextIndices[count - 1] = h.firstFreeIndex;
        if (h.firstFreeIndex != -1)
            h.prevIndices[h.firstFreeIndex] = static_cast<int32_t>(count - 1);
        h.firstFreeIndex = static_cast<int32_t>(placed);
    }
    return hierarchy;
}

void Transform::RebuildTransformHierarchy()
{
    BreakParentCycles();
    Transform& root = GetRoot();

    // Every old storage a placed transform came from is recorded and freed
    // at the end, once every value has been copied out of it. A transform
    // left in such a storage belongs to another tree (its links were edited
    // by hand): that tree is rebuilt too, so no transform keeps a freed
    // storage.
    dynamic_array<TransformHierarchy*> oldStorages(kMemTempAlloc);
    dynamic_array<TransformHierarchy*> created(kMemTempAlloc);
    if (root.m_Access.hierarchy != nullptr && root.m_Access.hierarchy->firstFreeIndex != kRecordedForRebuild)
    {
        root.m_Access.hierarchy->firstFreeIndex = kRecordedForRebuild;
        oldStorages.push_back(root.m_Access.hierarchy);
    }
    created.push_back(root.BuildStorageOfRoot(oldStorages));

    auto isCreated = [&](const TransformHierarchy* h)
    {
        for (const TransformHierarchy* c : created)
            if (c == h)
                return true;
        return false;
    };
    for (size_t k = 0; k < oldStorages.size(); ++k)
    {
        TransformHierarchy& old = *oldStorages[k];
        for (int32_t i = 0; i != -1; i = old.nextIndices[i])
        {
            Transform* t = old.transformPointers[i];
            if (t->m_Access.hierarchy != &old)
                continue;
            t->BreakParentCycles();
            Transform& otherRoot = t->GetRoot();
            if (isCreated(otherRoot.m_Access.hierarchy))
                continue; // unreachable from its root; released below
            if (otherRoot.m_Access.hierarchy != nullptr &&
                otherRoot.m_Access.hierarchy->firstFreeIndex != kRecordedForRebuild)
            {
                otherRoot.m_Access.hierarchy->firstFreeIndex = kRecordedForRebuild;
                oldStorages.push_back(otherRoot.m_Access.hierarchy);
            }
            created.push_back(otherRoot.BuildStorageOfRoot(oldStorages));
        }
    }
    for (TransformHierarchy* old : oldStorages)
    {
        for (int32_t i = 0; i != -1; i = old->nextIndices[i])
        {
            Transform* t = old->transformPointers[i];
            if (t->m_Access.hierarchy == old)
            {
                t->ApplyRuntimeToSerializedData();
                t->m_Access.hierarchy = nullptr;
            }
        }
        TransformInternal::DestroyTransformHierarchy(old);
    }

    if (gTransformHierarchyChangeDispatch != nullptr)
        for (TransformHierarchy* h : created)
            gTransformHierarchyChangeDispatch->DispatchSelfAndAllChildren(
                TransformAccess{h, 0}, TransformHierarchyChangeDispatch::kInterestedInTransformAccess);
}

void Transform::EnsureTransformHierarchyExists()
{
    if (m_Access.hierarchy == nullptr)
        RebuildTransformHierarchy();
}

void Transform::UpdateTransformAccessors(TransformHierarchy& hierarchy, uint32_t slot)
{
    const uint32_t n = hierarchy.deepChildCount[slot];
    int32_t i = static_cast<int32_t>(slot);
    for (uint32_t k = 0; k < n; ++k)
    {
        Transform* t = hierarchy.transformPointers[i];
        t->m_Access = TransformAccess{&hierarchy, i};
        hierarchy.parentIndices[i] = i == 0 ? -1 : t->m_Father->m_Access.index;
        i = hierarchy.nextIndices[i];
    }
}

void Transform::SetHierarchyCapacity(size_t capacity)
{
    TransformHierarchy* old = m_Access.hierarchy;
    Assert(old != nullptr);
    if (capacity == old->capacity)
        return;
    Assert(capacity >= old->deepChildCount[0] && capacity <= UINT32_MAX);

    PROFILER_AUTO(gSetCapacityProfile);
    Transform& root = *old->transformPointers[0];
    TransformHierarchy* hierarchy =
        TransformInternal::CreateTransformHierarchy(static_cast<uint32_t>(capacity), root.GetMemoryLabel());
    const uint32_t n = old->deepChildCount[0];
    TransformInternal::AllocateTransformThreadPrefix(*hierarchy, n);
    int32_t from = 0;
    for (uint32_t to = 0; to < n; ++to)
    {
        TransformInternal::CopyTransform(*old, static_cast<uint32_t>(from), *hierarchy, to, 0);
        from = old->nextIndices[from];
    }
    UpdateTransformAccessors(*hierarchy, 0);
    TransformInternal::DestroyTransformHierarchy(old);

    if (TransformChangeDispatch* dispatch = TransformChangeDispatch::gTransformChangeDispatch)
        dispatch->QueueTransformChangeIfHasChanged(*hierarchy);
    if (gTransformHierarchyChangeDispatch != nullptr)
        gTransformHierarchyChangeDispatch->DispatchSelfAndAllChildren(
            root.m_Access, TransformHierarchyChangeDispatch::kInterestedInTransformAccess);
}

void Transform::EnsureCapacityIncrease(uint32_t count)
{
    const TransformHierarchy& h = *m_Access.hierarchy;
    const uint64_t needed = static_cast<uint64_t>(h.deepChildCount[0]) + count;
    if (h.capacity < needed)
        SetHierarchyCapacity(static_cast<size_t>(2 * needed));
}

void Transform::SetHierarchyCapacityFromScript(int requested)
{
    EnsureTransformHierarchyExists();
    const uint32_t count = GetHierarchyCount();
    int64_t capacity = requested;
    if (capacity < static_cast<int64_t>(count))
    {
        DebugStringToFile(
            Format("Changing desired transform hierarchy capacity (%i) to the current transform count (%i)", requested,
                   static_cast<int>(count)),
            0, kTransformSource, __LINE__, kLogFlagScriptingWarning, GetInstanceID());
        capacity = count;
    }
    else if (capacity > static_cast<int64_t>(std::max(kMaxTransformHierarchyCapacity, count)))
    {
        const uint32_t largest = std::max(kMaxTransformHierarchyCapacity, count);
        DebugStringToFile(
            Format("Changing desired transform hierarchy capacity (%i) to the largest supported capacity (%i)",
                   requested, static_cast<int>(largest)),
            0, kTransformSource, __LINE__, kLogFlagScriptingWarning, GetInstanceID());
        capacity = largest;
    }
    SetHierarchyCapacity(static_cast<size_t>(capacity));
}

void Transform::ApplySerializedToRuntimeData()
{
    TransformHierarchy& h = *m_Access.hierarchy;
    h.localTransforms[m_Access.index] =
        math::trsX(ToFloat3(m_LocalPosition), ToFloat4(m_LocalRotation), ToFloat3(m_LocalScale));
    h.transformTypes[m_Access.index] =
        TransformInternal::ComputeTransformTypeOfScale(m_LocalScale.x, m_LocalScale.y, m_LocalScale.z);
}

void Transform::ApplyRuntimeToSerializedData()
{
    const math::trsX& local = m_Access.hierarchy->localTransforms[m_Access.index];
    m_LocalPosition = ToVector3(local.t);
    m_LocalRotation = ToQuaternion(local.q);
    m_LocalScale = ToVector3(local.s);
}

void Transform::ClearTransformHierarchyAndApplyToSerializedData()
{
    TransformHierarchy* h = m_Access.hierarchy;
    if (h == nullptr)
        return;
    for (int32_t i = 0; i != -1; i = h->nextIndices[i])
    {
        Transform* t = h->transformPointers[i];
        t->ApplyRuntimeToSerializedData();
        t->m_Access.hierarchy = nullptr;
    }
    TransformInternal::DestroyTransformHierarchy(h);
}

void Transform::CleanupTransformHierarchy()
{
    if (m_Access.hierarchy != nullptr && m_Access.index == 0)
        TransformInternal::DestroyTransformHierarchy(m_Access.hierarchy);
    m_Access.hierarchy = nullptr;
}

void Transform::ValidateHierarchy(TransformHierarchy& hierarchy)
{
    const size_t kStackLimit = 2000;
    uint8_t stackMarks[kStackLimit];
    uint8_t* marks = hierarchy.capacity < kStackLimit
                         ? stackMarks
                         : static_cast<uint8_t*>(KAVEX_MALLOC(kMemTempAlloc, hierarchy.capacity));
    memset(marks, 0, hierarchy.capacity);
    ValidateHierarchyRecursive(hierarchy, marks);
    for (int32_t i = hierarchy.firstFreeIndex; i != -1; i = hierarchy.nextIndices[i])
        marks[i] = 1;
    if (marks != stackMarks)
        KAVEX_FREE(kMemTempAlloc, marks);
}

void Transform::ValidateHierarchyRecursive(TransformHierarchy& hierarchy, uint8_t* visited)
{
    dynamic_array<Transform*> pending(kMemTempAlloc);
    pending.push_back(this);
    while (!pending.empty())
    {
        Transform* t = pending.back();
        pending.resize_uninitialized(pending.size() - 1);
        if (t->m_Access.hierarchy == &hierarchy && static_cast<uint32_t>(t->m_Access.index) < hierarchy.capacity)
            visited[t->m_Access.index] = 1;
        for (Transform* child : t->m_Children)
            if (IsLinkedChild(child, *t))
                pending.push_back(child);
    }
}

// --- change dispatch ------------------------------------------------------------

void Transform::SetIsDispatchInterested(const TransformChangeSystemHandle& handle, bool interested)
{
    TransformChangeDispatch::gTransformChangeDispatch->SetSystemInterested(m_Access, handle, interested);
}

void Transform::SetIsHierarchyDispatchInterested(const TransformHierarchyChangeSystemHandle& handle, bool interested)
{
    TransformHierarchyChangeDispatch::SetSystemInterested(m_Access, handle, interested);
}

bool Transform::GetHasChangedDeprecated() const
{
    return (m_Access.hierarchy->systemChanged[m_Access.index] & GetHasChangedDeprecatedSystemMask()) != 0;
}

void Transform::SetHasChangedDeprecated(bool value)
{
    TransformInternal::SetSelfTransformHasChanged_Deprecated(m_Access, GetHasChangedDeprecatedSystemMask(), value);
}

void Transform::RemoveDeregisteredChangeSystemsFromAllTransforms()
{
    TransformChangeDispatch* dispatch = TransformChangeDispatch::gTransformChangeDispatch;
    uint32_t keep = 0;
    for (int k = 0; k < TransformChangeDispatch::kInterestTypeCount; ++k)
        keep |= dispatch->GetInterestMask(k);
    const uint32_t keepHierarchy =
        gTransformHierarchyChangeDispatch != nullptr ? gTransformHierarchyChangeDispatch->GetRegisteredSystemMask() : 0;

    dynamic_array<Object*> transforms(kMemTempAlloc);
    Object::FindObjectsOfType(TypeOf<Transform>(), transforms);
    for (Object* object : transforms)
    {
        Transform& t = static_cast<Transform&>(*object);
        TransformHierarchy* h = t.m_Access.hierarchy;
        if (h == nullptr)
            continue;
        dispatch->InitTransformHierarchyTRSChangedMasks(*h);
        h->systemChanged[t.m_Access.index] &= keep;
        h->systemInterested[t.m_Access.index] &= keep;
        h->combinedSystemChanged &= keep;
        h->hierarchySystemInterested[t.m_Access.index] &= keepHierarchy;
    }
}

bool Transform::ComputeIsLegacyMessageReceiver() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->WillHandleMessage(kTransformChanged);
}

// --- lifecycle ----------------------------------------------------------------

void Transform::DropUnlinkedChildren()
{
    // The storage leaves such children out already; m_Children must too, so
    // that nothing walking it (teardown first) meets a child that is not
    // there or belongs elsewhere.
    // A child listed twice would be torn down twice.
    dynamic_array<Transform*> sorted(kMemTempAlloc);
    sorted.reserve(m_Children.size());
    for (size_t i = 0; i < m_Children.size(); ++i)
        sorted.push_back(m_Children[i]);
    std::sort(sorted.begin(), sorted.end());
    const bool repeats = std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
    dynamic_array<bool> seen(kMemTempAlloc);
    if (repeats)
        seen.resize_initialized(sorted.size(), false);
    size_t kept = 0;
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        Transform* child = m_Children[i];
        if (!IsLinkedChild(child, *this))
            continue;
        if (repeats)
        {
            const size_t at =
                static_cast<size_t>(std::lower_bound(sorted.begin(), sorted.end(), child) - sorted.begin());
            if (seen[at])
                continue;
            seen[at] = true;
        }
        m_Children[kept++] = child;
    }
    const size_t dropped = m_Children.size() - kept;
    if (dropped == 0)
        return;
    m_Children.resize_uninitialized(kept);

    const core::string where = LoadedObjectLocation(*this);
    DebugStringToFile(Format("The Transform of '%s'%s lists %u children that were not loaded, name another parent "
                             "or are listed twice; they were dropped.",
                             GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->GetName() : "", where.c_str(),
                             static_cast<unsigned>(dropped)),
                      0, kTransformSource, __LINE__, kLogFlagScriptingWarning, GetInstanceID());
}

void Transform::DropUnlinkedFather(AwakeFromLoadMode mode)
{
    // The father's list is what the father keeps (DropUnlinkedChildren):
    // a father that does not list this transform is not its father.
    if (mode != kDidLoadFromDisk || m_Father == nullptr)
        return;
    if (m_Father->Find(this) == m_Father->m_Children.end())
    {
        m_Father = nullptr;
        DebugStringToFile(Format("The Transform of '%s'%s names a parent that does not list it; it was made a root.",
                                 GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->GetName() : "",
                                 LoadedObjectLocation(*this).c_str()),
                          0, kTransformSource, __LINE__, kLogFlagScriptingWarning, GetInstanceID());
        return;
    }
    // Parents that list each other round in a circle have no root: every
    // walk up the chain (the hierarchy's build first) would never end. The
    // circle is looked for with two walkers at one and two steps, and cut
    // where they meet, whether or not this transform is on it.
    Transform* slow = this;
    Transform* fast = this;
    while (fast != nullptr && fast->m_Father != nullptr)
    {
        slow = slow->m_Father;
        fast = fast->m_Father->m_Father;
        if (slow != fast)
            continue;
        Transform& cut = *slow;
        Transform& father = *cut.m_Father;
        TransformComList::iterator listed = father.Find(&cut);
        if (listed != father.m_Children.end())
            father.m_Children.erase(listed);
        cut.m_Father = nullptr;
        DebugStringToFile(Format("The Transform of '%s'%s is among its own parents; it was made a root.",
                                 cut.GetGameObjectPtr() != nullptr ? cut.GetGameObjectPtr()->GetName() : "",
                                 LoadedObjectLocation(cut).c_str()),
                          0, kTransformSource, __LINE__, kLogFlagScriptingWarning, cut.GetInstanceID());
        return;
    }
}

void Transform::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Kavex::Component::AwakeFromLoad(mode);
    DropUnlinkedChildren();
    DropUnlinkedFather(mode);
    if (m_Access.hierarchy == nullptr)
        RebuildTransformHierarchy();

    if (mode == kDefaultAwakeFromLoad)
    {
        ApplySerializedToRuntimeData();
        TransformInternal::MarkSubtreeChanged(m_Access, TransformChangeTRSMask(*m_Access.hierarchy));
        // The legacy message for position, rotation, scale and parenting;
        // it queues the storage for the change dispatch.
        SendTransformChanged(0x10b);
    }

    if (!m_SceneRootLink.is_linked() && m_Father == nullptr && !IsPersistent())
    {
        RuntimeSceneManager* scenes = GetSceneManager();
        if (KavexScene* scene = scenes != nullptr ? scenes->GetIntegratingScene() : nullptr)
            KavexScene::AddRootToScene(*scene, *this);
    }
}

void Transform::CheckConsistency()
{
    Kavex::Component::CheckConsistency();

    auto finite = [](float& value)
    {
        if (!std::isfinite(value))
            value = 0.0f;
    };
    finite(m_LocalRotation.x);
    finite(m_LocalRotation.y);
    finite(m_LocalRotation.z);
    finite(m_LocalRotation.w);
    finite(m_LocalPosition.x);
    finite(m_LocalPosition.y);
    finite(m_LocalPosition.z);
    finite(m_LocalScale.x);
    finite(m_LocalScale.y);
    finite(m_LocalScale.z);

    Quaternionf& q = m_LocalRotation;
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (length < Vector3f::epsilon)
        q = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    else
        q = Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);

    if (m_Father != nullptr && m_Father->Find(this) == m_Father->m_Children.end())
        m_Father->m_Children.push_back(this);

    for (size_t i = 0; i < m_Children.size();)
    {
        Transform* child = m_Children[i];
        if (child == nullptr)
        {
            m_Children.erase(m_Children.begin() + i);
            DebugStringToFile("CheckConsistency: Transform child can't be loaded", 0, kTransformSource, __LINE__,
                              kLogFlagError, GetInstanceID());
            continue;
        }
        if (child->m_Father != this)
        {
            m_Children.erase(m_Children.begin() + i);
            DebugStringToFile("CheckConsistency: Transform child has another parent", 0, kTransformSource, __LINE__,
                              kLogFlagError, child->GetInstanceID());
            continue;
        }
        bool removed = false;
        for (size_t j = i + 1; j < m_Children.size();)
        {
            if (m_Children[j] == child)
            {
                m_Children.erase(m_Children.begin() + j);
                removed = true;
            }
            else
            {
                ++j;
            }
        }
        if (removed)
            DebugStringToFile("CheckConsistency: Transform child is linked multiple times to parent; removed "
                              "extraneous links from parent",
                              0, kTransformSource, __LINE__, kLogFlagError, child->GetInstanceID());
        ++i;
    }
}

void Transform::MainThreadCleanup()
{
    // Only the transform's own state: a destroyed subtree under a surviving
    // parent has given its slots back already (RemoveFromParent), and its
    // father and children may be gone by now.
    if (m_Father == nullptr)
        KavexScene::RemoveRootFromScene(*this);
    CleanupTransformHierarchy();
    Kavex::Component::MainThreadCleanup();
}

// --- class ---------------------------------------------------------------------

void Transform::InitializeClass()
{
    TransformChangeDispatch* dispatch = TransformChangeDispatch::gTransformChangeDispatch;
    if (dispatch == nullptr)
        return;
    gHasChangedDeprecatedSystem = dispatch->RegisterHasChangedDeprecatedSystem(
        TransformChangeDispatch::kInterestedInPosition | TransformChangeDispatch::kInterestedInRotation |
        TransformChangeDispatch::kInterestedInScale);
}

void Transform::CleanupClass()
{
    if (gHasChangedDeprecatedSystem == -1)
        return;
    if (TransformChangeDispatch* dispatch = TransformChangeDispatch::gTransformChangeDispatch)
        dispatch->UnregisterHasChangedDeprecatedSystem(gHasChangedDeprecatedSystem);
    gHasChangedDeprecatedSystem = -1;
}

// --- serialization ---------------------------------------------------------------

template<class TransferFunction>
void Transform::CompleteTransformTransfer(TransferFunction& transfer)
{
    if ((transfer.GetFlags() & kTransferSkipHierarchy) != 0)
        return;

    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        for (ImmediatePtr<Transform>& child : m_Children)
        {
            Transform* pointer = child;
            TransferImmediateReference(transfer, pointer, "data", kComponentLinkMetaFlags);
            child = pointer;
        }
        Transform* father = m_Father;
        TransferImmediateReference(transfer, father, "m_Father", kMetaHidden);
        m_Father = father;
    }
    else
    {
        // The children travel as an array of references: a count, then one
        // file ID and path ID per child, aligned after the array.
        dynamic_array<PPtr<Transform>> stored(kMemTempAlloc);
        if constexpr (!TransferFunction::IsReading())
        {
            stored.resize_uninitialized(m_Children.size());
            for (size_t i = 0; i < m_Children.size(); ++i)
                stored[i] = PPtr<Transform>(m_Children[i].Get());
        }
        transfer.Transfer(stored, "m_Children", kComponentLinkMetaFlags);
        if constexpr (TransferFunction::IsReading())
        {
            bool read = !transfer.HasError();
            if constexpr (TransferFunction::IsSafeBinaryRead())
                read = read && transfer.DidReadLastProperty();
            if (read)
            {
                m_Children.clear();
                m_Children.resize_initialized(stored.size(), ImmediatePtr<Transform>());
                for (size_t i = 0; i < stored.size(); ++i)
                {
                    const int instanceID = stored[i].GetInstanceID();
                    m_Children[i] = ImmediateReferenceOfType<Transform>(
                        ResolveImmediateReference(instanceID, transfer.GetFlags()), instanceID);
                }
            }
        }
        Transform* father = m_Father;
        TransferImmediateReference(transfer, father, "m_Father", kMetaHidden);
        m_Father = father;
    }
}

template<class TransferFunction>
void Transform::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::IsWriting())
    {
        // The slot is authoritative while a storage exists.
        if (m_Access.hierarchy != nullptr)
            ApplyRuntimeToSerializedData();
    }
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_LocalRotation, "m_LocalRotation");
        transfer.Transfer(m_LocalPosition, "m_LocalPosition");
        transfer.Transfer(m_LocalScale, "m_LocalScale");
    }
    CompleteTransformTransfer(transfer);
}

KAVEX_IMPLEMENT_OBJECT_SERIALIZE(Transform);

// Derived transforms transfer the transform's fields first, from their own
// files: every transfer kind is instantiated here.
KAVEX_INSTANTIATE_TRANSFER(Transform);
