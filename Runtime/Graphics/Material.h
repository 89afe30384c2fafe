#pragma once

#include "Runtime/BaseClasses/NamedObject.h"

// The least form of a material, as far as building primitives needs it: a
// named asset without shader or properties. The shader subsystem replaces
// it.
class Material : public NamedObject
{
    KAVEX_DECLARE_OBJECT(Material, NamedObject);

public:
    Material(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

    // The built-in resource "Default-Material.mat"; null while the built-in
    // resources do not hold it.
    static Material* GetDefaultDiffuseMaterial();

protected:
    ~Material() override {}
};
