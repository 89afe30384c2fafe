#include "Runtime/Filters/Mesh/MeshFilter.h"

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/RegisterAllClasses.h"

KAVEX_IMPLEMENT_REGISTER_CLASS(MeshFilter, 33, kTypeNoFlags);

void MeshFilter::Reset()
{
    Super::Reset();
    m_Mesh = PPtr<Mesh>();
}
