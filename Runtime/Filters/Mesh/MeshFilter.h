#pragma once

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Mesh/Mesh.h"

// The least form of the component that holds a mesh, as far as building
// primitives needs it: a filter that references the mesh. The meshes
// subsystem replaces it.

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
