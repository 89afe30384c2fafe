#pragma once

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"

// The least forms of a mesh and of the component that holds one, as far as
// building primitives needs them: a named asset without vertex data, and a
// filter that references it. The meshes subsystem replaces both.

class Mesh : public NamedObject
{
    KAVEX_DECLARE_OBJECT(Mesh, NamedObject);

public:
    Mesh(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

protected:
    ~Mesh() override {}
};

class MeshFilter : public Kavex::Component
{
    KAVEX_DECLARE_OBJECT(MeshFilter, Kavex::Component);

public:
    MeshFilter(MemLabelId label, ObjectCreationMode mode) : Kavex::Component(label, mode) {}

    // The mesh the renderer draws; null (an empty reference) for none. No
    // renderer is told yet: there is no rendering.
    void SetSharedMesh(PPtr<Mesh> mesh) { m_Mesh = mesh; }
    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }

    void Reset() override;

protected:
    ~MeshFilter() override {}

private:
    PPtr<Mesh> m_Mesh;
};
