#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

class Transform;
class KavexScene;

// The flat storage of one hierarchy: one transform pointer per index, the
// root at index 0 and every descendant after it in depth-first order. Owned
// by the root transform, made on demand and dropped whenever the hierarchy
// changes shape.
struct TransformHierarchy
{
    explicit TransformHierarchy(MemLabelId inLabel) : label(inLabel), mainThreadOnlyTransformPointers(inLabel) {}
    MemLabelId label; // the storage is freed under the label it was made with
    dynamic_array<Transform*> mainThreadOnlyTransformPointers;
};

// A transform's slot in its hierarchy storage; null hierarchy while there
// is none.
struct TransformAccess
{
    TransformHierarchy* hierarchy;
    uint32_t index;

    static TransformAccess Null() { return TransformAccess{nullptr, 0}; }
    bool IsNull() const { return hierarchy == nullptr; }
};

// A game object's place in the world: a parent, ordered children and local
// position, rotation and scale.
//
// This is the small form the object model needs: the hierarchy is the plain
// parent pointer and children array, local values are plain fields, and the
// hierarchy storage is a flat index over a root's subtree. World-space
// values, change dispatch and scenes come with the transform hierarchy
// itself. Main thread only.
class Transform : public Kavex::Component
{
    KAVEX_DECLARE_OBJECT(Transform, Kavex::Component);

public:
    typedef dynamic_array<Transform*> TransformComList;

    enum SetParentOption
    {
        kLocalPositionStays = 0,
        kWorldPositionStays = 1 << 0,
        kAllowParentingFromPrefab = 1 << 1,
        kDisableTransformMessage = 1 << 2
    };

    Transform(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    void MainThreadCleanup() override;

    // --- hierarchy ------------------------------------------------------

    Transform* GetParent() const { return m_Father; }
    int GetChildrenCount() const { return static_cast<int>(m_Children.size()); }
    Transform& GetChild(int index) const { return *m_Children[index]; }
    TransformComList& GetChildrenInternal() { return m_Children; }
    // The child's position in the children array, the array's end when it
    // is not a child.
    TransformComList::iterator Find(const Transform* child);
    // The top of the parent chain; a chain that loops back on itself ends
    // at the last transform before the loop closes.
    Transform& GetRoot();
    // Whether this transform is parent or any further ancestor of other.
    bool IsAncestorOf(const Transform& other) const;
    // The scene holding the transform; scenes are not part of this form.
    KavexScene* GetScene() const { return nullptr; }

    // Moves the transform under parent (null: to the top). Refused, with an
    // error, while either game object is being destroyed or in an activation
    // pass, and when parent is this transform or one of its descendants.
    // The local values stay; the game object then follows its new parent's
    // active state and the hierarchy hears "OnTransformParentChanged".
    bool SetParent(Transform* parent, SetParentOption options = kWorldPositionStays);
    // Calls GameObject::TransformParentHasChanged and sends the parent-
    // changed message to the transform's game object and its descendants.
    void SendTransformParentingMessages();

    // Fields the repair of component lists rewires directly.
    void SetParentInternal(Transform* parent) { m_Father = parent; }

    // --- local values ---------------------------------------------------

    Vector3f GetLocalPosition() const { return m_LocalPosition; }
    Quaternionf GetLocalRotation() const { return m_LocalRotation; }
    Vector3f GetLocalScale() const { return m_LocalScale; }
    void SetLocalPositionWithoutNotification(const Vector3f& value) { m_LocalPosition = value; }
    void SetLocalRotationWithoutNotification(const Quaternionf& value) { m_LocalRotation = value; }
    void SetLocalScaleWithoutNotification(const Vector3f& value) { m_LocalScale = value; }

    // --- hierarchy storage ----------------------------------------------

    // Builds the storage of the root's subtree when it has none.
    void EnsureTransformHierarchyExists();
    // Drops the storage of the hierarchy this transform is in, after
    // writing runtime values back (the values are plain fields here).
    void ClearTransformHierarchyAndApplyToSerializedData();
    // Drops and rebuilds the storage of this transform's root.
    void RebuildTransformHierarchy();
    // Runtime values into the serialized fields; the same fields here.
    void ApplyRuntimeToSerializedData() {}
    TransformAccess GetTransformAccess() const { return m_TransformData; }
    void SetTransformAccessInternal(TransformAccess access) { m_TransformData = access; }

protected:
    ~Transform() override;

private:
    friend class GameObject;
    friend void MergeTransformComponents(Transform& source, Transform& target, bool copyLocalValues);

    Vector3f m_LocalPosition;
    Quaternionf m_LocalRotation;
    Vector3f m_LocalScale;
    Transform* m_Father;
    TransformComList m_Children;
    TransformAccess m_TransformData;
};
