#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/ImmediatePtr.h"
#include "Runtime/Core/Containers/StringFwd.h"
#include "Runtime/Math/EulerRotation.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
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
    // Drops children that did not load or name another parent, with one
    // warning naming the object and its file; run at every load.
    void DropUnlinkedChildren();
    // Read from a file, a father that does not list this transform among
    // its children is dropped with one warning: the transform is a root.
    void DropUnlinkedFather(AwakeFromLoadMode mode);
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

    // --- world space, type flags, matrices, Euler angles, parenting and sibling order ---
    // Every operation below needs a storage. World values are composed up
    // the parent chain on every call; nothing world-space is cached. A
    // setter stores its value unconditionally and reports a change only when
    // a component differs (floating-point inequality; rotations compared
    // after normalization).

    // 1 keeps the world position, rotation and (as far as a local scale can)
    // scale; 2 keeps the local values.
    enum SetParentOption
    {
        kWorldSpaceStays = 1,
        kLocalSpaceStays = 2
    };
    // 0 changes only the father's child list; 1 also gives the subtree's
    // slots back and tells the father's chain.
    enum RemoveFromParentMode
    {
        kKeepHierarchySlots = 0,
        kReleaseHierarchySlots = 1
    };

    // Local values, as stored (the serialized fields while there is no
    // storage).
    Vector3f GetLocalPosition() const;
    Quaternionf GetLocalRotation() const;
    Vector3f GetLocalScale() const;
    const math::trsX& LocalTRS() const { return m_Access.hierarchy->localTransforms[m_Access.index]; }

    // World values.
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    void GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const;
    // Inverse world rotation times the world rotation-and-scale matrix.
    Matrix3x3f GetWorldScale() const;
    // The diagonal of GetWorldScale.
    Vector3f GetWorldScaleLossy() const;
    // The combined scale classification of this transform's chain.
    TransformType GetTransformType() const;

    // Local setters: mark the subtree, send the legacy change message and
    // queue the storage when the value changed.
    void SetLocalPosition(const Vector3f& position);
    void SetLocalRotation(const Quaternionf& rotation);
    void SetLocalScale(const Vector3f& scale);
    void SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
    // Mark the subtree and record the legacy bits unsent; queue nothing.
    // Without a storage they write the serialized fields.
    void SetLocalPositionWithoutNotification(const math::float3& position);
    void SetLocalRotationWithoutNotification(const math::float4& rotation);
    void SetLocalScaleWithoutNotification(const math::float3& scale);
    void SetLocalPositionWithoutNotification(const Vector3f& v)
    {
        SetLocalPositionWithoutNotification(TransformInternal::ToFloat3(v));
    }
    void SetLocalRotationWithoutNotification(const Quaternionf& q)
    {
        SetLocalRotationWithoutNotification(TransformInternal::ToFloat4(q));
    }
    void SetLocalScaleWithoutNotification(const Vector3f& v)
    {
        SetLocalScaleWithoutNotification(TransformInternal::ToFloat3(v));
    }

    // World setters, converted into the parent's space first.
    void SetPosition(const Vector3f& position);
    void SetRotation(const Quaternionf& rotation);
    void SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation);
    // Mark the subtree only: no legacy bits, nothing queued.
    void SetPositionWithoutNotification(const Vector3f& position);
    void SetRotationWithoutNotification(const Quaternionf& rotation);
    void SetPositionAndRotationWithoutNotification(const Vector3f& position, const Quaternionf& rotation);
    // Moves the transform so that its local point offset lands on point.
    void SetPositionWithLocalOffset(const Vector3f& point, const Vector3f& offset);
    // The world position SetPositionWithLocalOffset would set; changes nothing.
    Vector3f TransformPointWithLocalOffset(const Vector3f& point, const Vector3f& offset) const;
    // About a world axis, angle in radians; the position stays.
    void RotateAround(const Vector3f& worldAxis, float angle);
    // About an axis in the parent's space, angle in radians; an axis of
    // squared length at most 1e-5 does nothing.
    void RotateAroundLocal(const Vector3f& localAxis, float angle);
    // Snaps the local position and scale to integers within 1e-5.
    void MakeEditorValuesLookNice();

    // Euler angles in degrees under a rotation order (0 to 5; another value
    // is refused with a logged argument error and changes nothing).
    void SetLocalEulerAngles(const Vector3f& degrees, math::RotationOrder order);
    Vector3f GetLocalEulerAngles(math::RotationOrder order) const;

    // Points, vectors and directions between local space and the world.
    Vector3f TransformPoint(const Vector3f& point) const;
    Vector3f InverseTransformPoint(const Vector3f& point) const;
    Vector3f TransformVector(const Vector3f& vector) const;
    Vector3f InverseTransformVector(const Vector3f& vector) const;
    Vector3f TransformDirection(const Vector3f& direction) const;
    Vector3f InverseTransformDirection(const Vector3f& direction) const;
    // Matrices (bottom row 0, 0, 0, 1); the world-to-local one is the product
    // of the levels' inverses, finite for zero scales.
    Matrix4x4f GetLocalToWorldMatrix() const;
    void GetLocalToWorldMatrix(Matrix4x4f& matrix) const;
    Matrix4x4f GetWorldToLocalMatrix() const;
    Matrix4x4f GetLocalToWorldMatrixNoScale() const;
    Matrix4x4f GetWorldToLocalMatrixNoScale() const;

    // Reparents, moving the subtree's slots into the new tree's storage.
    // Returns false, changing and sending nothing, while this transform's or
    // the new parent's game object is being destroyed, while the old or new
    // parent's game object is being activated or deactivated (logged), and
    // when the new parent is this transform or one of its descendants.
    bool SetParent(Transform* newParent, SetParentOption option = kWorldSpaceStays);
    // Leaves the father before destruction (the destruction code's step).
    void RemoveFromParent(RemoveFromParentMode mode);
    // Moves this transform to position index among its siblings (clamped to
    // the last; a negative index counts as beyond the end); a root does not
    // move.
    void SetSiblingIndexInternal(int index, bool notify);
    // Moves this transform right after sibling (null: first); nothing when
    // the sibling has another father or is this transform or a descendant.
    void MoveAfterSiblingInternal(const Transform* sibling, bool notify);
    int GetSiblingIndex() const;
    // The sibling before this one; null for the first child and a root.
    Transform* FindPreviousSibling();
    // The slot of the last transform of this subtree in depth-first order.
    int FindLastChildIndex() const;
    void UpdateAllChildrenOrders();
    // The legacy bits for the subtree, then the parent-changed (0x80) or the
    // children-changed (0x200, to the father) messages.
    void SendTransformParentingMessages(int bits);
    // No father and not persistent.
    bool IsSceneRoot() const;
    // Wires cloned transforms already copied into storage slots: for each
    // slot from firstSlot along the thread to its end, the slot's transform
    // gets its access, its father (the transform of the parent slot, none
    // for -1) and the children of the source it copies (sourceBySlot, by
    // slot), each found through slotMap (source slot to copy slot).
    // firstSlot -1 (as uint32) does nothing.
    static void InstantiateTransformSubhierarchyInternal(TransformHierarchy& storage, Transform** sourceBySlot,
                                                         int* slotMap, uint32_t firstSlot);

    // Where the scripts reach the storage size.
    uint32_t GetHierarchyCapacityFromScript() const { return GetHierarchyCapacity(); }
    uint32_t GetHierarchyCountFromScript() const { return GetHierarchyCount(); }

    // --- paths and the legacy change message ------------------------------
    // The legacy change message for this transform's subtree
    // (SendTransformChangedMask), then the storage is queued for the change
    // dispatch. Nothing without a storage.
    void SendTransformChanged(int bits);
    // Sends every pending legacy change of the subtree: one message per
    // receiver, from its topmost changed ancestor, with the bits of
    // extraBits under 0x3c0 added. Queues the storage first.
    void SendTransformChangedToModifiedTransforms();
    void SendTransformChangedToModifiedTransforms(int extraBits);
    // The message to this game object and then to every descendant's, in
    // depth-first pre-order.
    void BroadcastMessageAny(const MessageIdentifier& message, MessageData& data);
    // The bit of "OnTransformChanged" when the game object handles it.
    uint32_t CalculateSupportedMessages() override;
    // Sets the slot's legacy receiver bit from the supported messages.
    void SupportedMessagesDidChange(uint32_t supported) override;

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
