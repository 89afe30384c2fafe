#include "Runtime/AI/NavMeshSettings.h"

// Registered on its own, as the navigation module's classes are.
KAVEX_IMPLEMENT_REGISTER_CLASS(NavMeshSettings, 196, kTypeNoFlags);

bool NavMeshSettings::ShouldWriteForBuild() const
{
    return m_NavMeshData.Resolve() != nullptr;
}
