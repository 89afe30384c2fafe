#include "Runtime/Filters/Mesh/MeshFilter.h"

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/RegisterAllClasses.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"

KAVEX_IMPLEMENT_REGISTER_CLASS(MeshFilter, 33, kTypeNoFlags);

void MeshFilter::Reset()
{
    Super::Reset();
    m_Mesh = PPtr<Mesh>();
}

namespace
{
// The unused-asset collection: a mesh filter keeps its game object and its mesh.
void MarkMeshFilter(GarbageCollectorThreadState& state, const GarbageCollectorObjectEntry& entry)
{
    MarkPersistentComponentsGameObject(state, entry);
    MarkInstanceIDAsRoot(static_cast<MeshFilter&>(*entry.object).GetSharedMesh().GetInstanceID(), state);
}

GarbageCollectorMarkRegistrar s_MeshFilterMark(&TypeOf<MeshFilter>, &MarkMeshFilter);
} // namespace
