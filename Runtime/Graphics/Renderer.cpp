#include "Runtime/Graphics/Renderer.h"

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/RegisterAllClasses.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"

KAVEX_IMPLEMENT_REGISTER_CLASS(Renderer, 25, kTypeIsAbstract);
KAVEX_IMPLEMENT_REGISTER_CLASS(MeshRenderer, 23, kTypeNoFlags);

Renderer::Renderer(MemLabelId label, ObjectCreationMode mode) : Kavex::Component(label, mode), m_Materials(label) {}

PPtr<Material> Renderer::GetMaterial(int index) const
{
    if (index < 0 || index >= GetMaterialCount())
        return PPtr<Material>();
    return m_Materials[index];
}

void Renderer::SetMaterial(PPtr<Material> material, int index)
{
    if (index < 0)
        return;
    if (index >= GetMaterialCount())
        m_Materials.resize_initialized(index + 1, PPtr<Material>());
    m_Materials[index] = material;
}

void Renderer::Reset()
{
    Super::Reset();
    m_Materials.clear();
}

namespace
{
// The unused-asset collection: a mesh renderer keeps its game object and its
// materials.
void MarkMeshRenderer(GarbageCollectorThreadState& state, const GarbageCollectorObjectEntry& entry)
{
    MeshRenderer& renderer = static_cast<MeshRenderer&>(*entry.object);
    MarkPersistentComponentsGameObject(state, entry);
    for (int i = 0; i < renderer.GetMaterialCount(); ++i)
        MarkInstanceIDAsRoot(renderer.GetMaterial(i).GetInstanceID(), state);
}

GarbageCollectorMarkRegistrar s_MeshRendererMark(&TypeOf<MeshRenderer>, &MarkMeshRenderer);
} // namespace
