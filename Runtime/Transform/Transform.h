#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/ImmediatePtr.h"
#include "Runtime/Core/Containers/StringFwd.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Transform/TransformAccess.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

class KavexScene;

// A game object's place in the world: its local position, rotation and
// scale relative to its parent, its parent and its ordered children.
//
// The values live twice. The serialized fields (m_LocalRotation,
// m_LocalPosition, m_LocalScale, m_Children, m_Father) are what is loaded
// and saved. At run time the local values and the shape of the tree live in
// the tree's TransformHierarchy, one storage shared by every transform of
// the tree; m_Access names this transform's slot. While a storage exists its
// local values are authoritative and the three serialized value fields may
// be stale (ApplyRuntimeToSerializedData refreshes them); m_Children and
// m_Father are always current, every operation that changes the tree changes
// them and the storage together. Main thread only.
class Transform : public Kavex::Component
{
    KAVEX_DECLARE_OBJECT(Transform, Kavex::Component);
    KAVEX_DECLARE_OBJECT_SERIALIZE();

public:
    typedef dynamic_array<ImmediatePtr<Transform>> TransformComList;

    Transform(MemLabelId label, ObjectCreationMode mode);

    // --- lifecycle --------------------------------------------------------

    // Identity local values; neither the storage nor the links change.
    void Reset() override;
    virtual void ResetReplacement() {}
    void CommonTransformReset() {}
    void ThreadedCleanup() {}
    // Builds the tree's storage when there is none; with mode 0 takes the
    // serialized values into the slot and reports the subtree changed; a
    // root that is not persistent joins the scene being integrated (or the
    // active one).
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Repairs serialized data before the storage is built: non-finite
    // components, unnormalised rotations, a missing link from the father,
    // null, foreign and duplicate children (each logged).
    void CheckConsistency() override;
    // Leaves the scene's root list; a root frees its tree's storage.
    void MainThreadCleanup() override;

    static void InitializeClass();
    static void CleanupClass();

    // Children and father (skipped with kTransformChildrenAndFatherSkipped).
    template<class TransferFunction>
    void CompleteTransformTransfer(TransferFunction& transfer);

    // --- hierarchy links ----------------------------------------------------

    Transform* GetParent() const { return m_Father; }
    int GetChildrenCount() const { return static_cast<int>(m_Children.size()); }
    Transform& GetChild(int index) const { return *m_Children[index]; }
    TransformComList& GetChildrenInternal() { return m_Children; }
    const TransformComList& GetChildrenInternal() const { return m_Children; }
    // The child's position in m_Children, its end when it is not there.
    TransformComList::iterator Find(const Transform* child);
    // The top of the father chain; a chain that loops ends at the last
    // transform before the loop closes.
    Transform& GetRoot();
    // Whether this transform is the father or a further ancestor of other.
    bool IsAncestorOf(const Transform& other) const;
    // Writes m_Father alone (repairs and tests that build trees by hand).
    void SetParentInternal(Transform* parent) { m_Father = parent; }

    // The scene whose root list holds the tree's root; null otherwise.
    KavexScene* GetScene();
    KavexScene* GetRootScene() const { return m_RootScene; }
    void SetRootSceneInternal(KavexScene* scene) { m_RootScene = scene; }
    ListNode<Transform>& GetSceneRootLink() { return m_SceneRootLink; }

    // --- hierarchy storage --------------------------------------------------

    TransformAccess GetTransformAccess() { return m_Access; }
    TransformAccessReadOnly GetTransformAccess() const { return m_Access; }
    int32_t GetTransformHierarchyIndex() const { return m_Access.index; }
    // Storage-changing code points a transform at its new slot.
    void SetTransformAccessInternal(TransformAccess access) { m_Access = access; }
    bool HasTransformHierarchy() const { return m_Access.hierarchy != nullptr; }

    // Slots of the tree's storage, and those in use; both need a storage.
    uint32_t GetHierarchyCapacity() const;
    uint32_t GetHierarchyCount() const;
    // Moves the whole tree into a storage of `capacity` slots (at least the
    // count); the same capacity does nothing.
    void SetHierarchyCapacity(size_t capacity);
    // Doubles the room when `count` more transforms would not fit.
    void EnsureCapacityIncrease(uint32_t count);
    // The script setter: a value below the count becomes the count (with a
    // warning), one above the storage limit becomes the limit (with a
    // warning); a transform without a storage gets one first.
    void SetHierarchyCapacityFromScript(int requested);

    // Builds the storage of the root's tree from the child lists (exact
    // size), replacing the old one; reports every transform's new access.
    void RebuildTransformHierarchy();
    // RebuildTransformHierarchy when this transform has no storage.
    void EnsureTransformHierarchyExists();
    // Fills slots in depth-first order from nextSlot; iterative, so the
    // depth of a tree is bounded only by its size.
    void InitializeTransformHierarchyRecursive(TransformHierarchy& hierarchy, int& nextSlot, int parentSlot);
    // 1 plus the counts of all children, over m_Children.
    uint32_t CountNodesDeep() const;
    // For every slot of the subtree of `slot`: the owner's m_Access and
    // the parent index from the father's slot (-1 for slot 0).
    static void UpdateTransformAccessors(TransformHierarchy& hierarchy, uint32_t slot);

    // Serialized local values into the slot (transform type included); no
    // change is raised.
    void ApplySerializedToRuntimeData();
    // The slot's local values into the serialized fields.
    void ApplyRuntimeToSerializedData();
    // Every transform of the tree takes its slot's values into its fields and
    // loses its storage, which is freed; nothing without a storage.
    void ClearTransformHierarchyAndApplyToSerializedData();
    // When this transform holds slot 0, frees the storage; then this
    // transform has none.
    void CleanupTransformHierarchy();

    // Walks the storage from this transform's child lists and its free list;
    // reports nothing (see ValidateTransformHierarchy for the full check).
    void ValidateHierarchy(TransformHierarchy& hierarchy);
    void ValidateHierarchyRecursive(TransformHierarchy& hierarchy, uint8_t* visited);

    // --- change dispatch ------------------------------------------------------

    // Interest of this transform for a change system (valid handle).
    void SetIsDispatchInterested(const TransformChangeSystemHandle& handle, bool interested);
    // Interest of this transform for a hierarchy change system.
    void SetIsHierarchyDispatchInterested(const TransformHierarchyChangeSystemHandle& handle, bool interested);
    // The legacy hasChanged flag of scripts.
    bool GetHasChangedDeprecated() const;
    void SetHasChangedDeprecated(bool value);
    // After systems were unregistered: every live transform drops the bits
    // of change and hierarchy systems that are gone.
    static void RemoveDeregisteredChangeSystemsFromAllTransforms();

    // The legacy receiver bit of this transform's slot, from whether its game
    // object handles "OnTransformChanged".
    bool ComputeIsLegacyMessageReceiver() const;

    // Breaks loops in the father chains of this transform's tree: a father
    // link that closes a cycle is cleared (and the child list entry that
    // matches it removed), with an error naming the transform. Returns
    // whether anything was broken. Run before a storage is built.
    bool BreakParentCycles();

    // --- trmath: world space, type flags, matrices, Euler angles, parenting and sibling order ---
    // Until the full forms land, the least ones below keep the existing
    // callers building: local values read from the slot when there is one,
    // and reparenting through the child lists and a rebuild.
    enum SetParentOption
    {
        kWorldSpaceStays = 1,
        kLocalSpaceStays = 2
    };
    bool SetParent(Transform* parent, SetParentOption option = kWorldSpaceStays)
    {
        return SetParentThroughRebuildInternal(parent, option);
    }
    Vector3f GetLocalPosition() const
    {
        return m_Access.hierarchy != nullptr ? TransformInternal::ToVector3(LocalTRS().t) : m_LocalPosition;
    }
    Quaternionf GetLocalRotation() const
    {
        return m_Access.hierarchy != nullptr ? TransformInternal::ToQuaternion(LocalTRS().q) : m_LocalRotation;
    }
    Vector3f GetLocalScale() const
    {
        return m_Access.hierarchy != nullptr ? TransformInternal::ToVector3(LocalTRS().s) : m_LocalScale;
    }
    void SetLocalPositionWithoutNotification(const Vector3f& value)
    {
        m_LocalPosition = value;
        if (m_Access.hierarchy != nullptr)
            ApplySerializedToRuntimeData();
    }
    void SetLocalRotationWithoutNotification(const Quaternionf& value)
    {
        m_LocalRotation = value;
        if (m_Access.hierarchy != nullptr)
            ApplySerializedToRuntimeData();
    }
    void SetLocalScaleWithoutNotification(const Vector3f& value)
    {
        m_LocalScale = value;
        if (m_Access.hierarchy != nullptr)
            ApplySerializedToRuntimeData();
    }
    const math::trsX& LocalTRS() const { return m_Access.hierarchy->localTransforms[m_Access.index]; }
    // --- end trmath ---

    // The least reparenting: refuses loops, moves the links, rebuilds the
    // storages of the old and the new tree and sends the parent-changed
    // messages. World values are not kept (there are none yet).
    bool SetParentThroughRebuildInternal(Transform* parent, int option);

    // Where the scripts reach the storage size.
    uint32_t GetHierarchyCapacityFromScript() const { return GetHierarchyCapacity(); }
    uint32_t GetHierarchyCountFromScript() const { return GetHierarchyCount(); }

    // --- rect: paths, legacy change message ---
    // --- end rect ---

protected:
    ~Transform() override;

private:
    void InitializeTransformHierarchyInternal(TransformHierarchy& hierarchy, int& nextSlot, int parentSlot,
                                              dynamic_array<TransformHierarchy*>* oldStorages);
    // A storage of exactly this root's tree; the storages its transforms
    // came from are recorded (once each) for the caller to free.
    TransformHierarchy* BuildStorageOfRoot(dynamic_array<TransformHierarchy*>& oldStorages);

    friend class GameObject;
    friend void MergeTransformComponents(Transform& source, Transform& target, bool copyLocalValues);

    TransformAccess m_Access;
    Quaternionf m_LocalRotation;
    Vector3f m_LocalPosition;
    Vector3f m_LocalScale;
    TransformComList m_Children;
    ImmediatePtr<Transform> m_Father;
    ListNode<Transform> m_SceneRootLink;
    KavexScene* m_RootScene;
};

// Instruction flag: children and father are neither written nor read.
const uint32_t kTransformChildrenAndFatherSkipped = 0x4000;
