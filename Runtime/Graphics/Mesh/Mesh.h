#pragma once

#include "Runtime/BaseClasses/NamedObject.h"

// The least form of a mesh, as far as building primitives needs it: a named
// asset without vertex data. The meshes subsystem replaces it.
class Mesh : public NamedObject
{
    KAVEX_DECLARE_OBJECT(Mesh, NamedObject);

public:
    Mesh(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

protected:
    ~Mesh() override {}
};
