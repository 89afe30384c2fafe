#include "Runtime/Graphics/Material.h"

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/RegisterAllClasses.h"
#include "Runtime/GameCode/BuiltinResourceManager.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"

KAVEX_IMPLEMENT_REGISTER_CLASS(Material, 21, kTypeNoFlags);

Material* Material::GetDefaultDiffuseMaterial()
{
    // The default material is not a row of the built-in table: it is found
    // only once something registers it, and its absence is no error.
    BuiltinResourceManager* manager = GetBuiltinResourceManager();
    if (manager == nullptr || manager->GetResourceInstanceID(TypeOf<Material>(), "Default-Material.mat") == 0)
        return nullptr;
    return manager->GetResource<Material>("Default-Material.mat");
}

namespace
{
// The unused-asset collection: a material without shader or saved
// properties references nothing, so its serialized walk is skipped.
void MarkMaterial(GarbageCollectorThreadState&, const GarbageCollectorObjectEntry&) {}

GarbageCollectorMarkRegistrar s_MaterialMark(&TypeOf<Material>, &MarkMaterial);
} // namespace
