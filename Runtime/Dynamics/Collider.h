#pragma once

#include "Runtime/BaseClasses/Component.h"

// The least forms of the 3D colliders, as far as building primitives needs
// them: the component types, and the capsule's height. No physics shapes.
// The 3D physics subsystem replaces them.

// Abstract base of every 3D collider.
class Collider : public Kavex::Component
{
    KAVEX_DECLARE_OBJECT(Collider, Kavex::Component);

public:
    Collider(MemLabelId label, ObjectCreationMode mode) : Kavex::Component(label, mode) {}

protected:
    ~Collider() override {}
};

class BoxCollider : public Collider
{
    KAVEX_DECLARE_OBJECT(BoxCollider, Collider);

public:
    BoxCollider(MemLabelId label, ObjectCreationMode mode) : Collider(label, mode) {}

protected:
    ~BoxCollider() override {}
};

class SphereCollider : public Collider
{
    KAVEX_DECLARE_OBJECT(SphereCollider, Collider);

public:
    SphereCollider(MemLabelId label, ObjectCreationMode mode) : Collider(label, mode) {}

protected:
    ~SphereCollider() override {}
};

class CapsuleCollider : public Collider
{
    KAVEX_DECLARE_OBJECT(CapsuleCollider, Collider);

public:
    CapsuleCollider(MemLabelId label, ObjectCreationMode mode) : Collider(label, mode), m_Height(1.0f) {}

    // Total height including both caps, in local space; 1 after Reset.
    float GetHeight() const { return m_Height; }
    void SetHeight(float height) { m_Height = height; }

    void Reset() override;

protected:
    ~CapsuleCollider() override {}

private:
    float m_Height;
};

class MeshCollider : public Collider
{
    KAVEX_DECLARE_OBJECT(MeshCollider, Collider);

public:
    MeshCollider(MemLabelId label, ObjectCreationMode mode) : Collider(label, mode) {}

protected:
    ~MeshCollider() override {}
};
