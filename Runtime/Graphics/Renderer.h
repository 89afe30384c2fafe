#pragma once

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Material.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

// The least forms of the renderers, as far as building primitives needs
// them: a renderer that keeps its material slots. No drawing. The renderer
// subsystem replaces them.

// Abstract base of every renderer.
class Renderer : public Kavex::Component
{
    KAVEX_DECLARE_OBJECT(Renderer, Kavex::Component);

public:
    Renderer(MemLabelId label, ObjectCreationMode mode);

    int GetMaterialCount() const { return static_cast<int>(m_Materials.size()); }
    // Null for an index past the slots or an empty slot.
    PPtr<Material> GetMaterial(int index) const;
    // Sets one slot; slots up to it are made (empty) when the renderer has
    // fewer. A negative index changes nothing.
    void SetMaterial(PPtr<Material> material, int index);

    void Reset() override;

protected:
    ~Renderer() override {}

private:
    dynamic_array<PPtr<Material>> m_Materials;
};

class MeshRenderer : public Renderer
{
    KAVEX_DECLARE_OBJECT(MeshRenderer, Renderer);

public:
    MeshRenderer(MemLabelId label, ObjectCreationMode mode) : Renderer(label, mode) {}

protected:
    ~MeshRenderer() override {}
};
