#include "Runtime/Graphics/Mesh/Mesh.h"

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/RegisterAllClasses.h"

KAVEX_IMPLEMENT_REGISTER_CLASS(Mesh, 43, kTypeNoFlags);
