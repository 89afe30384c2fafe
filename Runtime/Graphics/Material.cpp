#include "Runtime/Graphics/Material.h"

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/RegisterAllClasses.h"
#include "Runtime/GameCode/BuiltinResourceManager.h"

KAVEX_IMPLEMENT_CORE_CLASS(Material, 21, kTypeNoFlags);

Material* Material::GetDefaultDiffuseMaterial()
{
    return GetBuiltinResourceManager().GetResource<Material>("Default-Material.mat");
}
