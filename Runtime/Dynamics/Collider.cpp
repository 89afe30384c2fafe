#include "Runtime/Dynamics/Collider.h"

#include "Runtime/BaseClasses/ObjectDefines.h"

KAVEX_IMPLEMENT_REGISTER_CLASS(Collider, 56, kTypeIsAbstract);
KAVEX_IMPLEMENT_REGISTER_CLASS(BoxCollider, 65, kTypeNoFlags);
KAVEX_IMPLEMENT_REGISTER_CLASS(SphereCollider, 135, kTypeNoFlags);
KAVEX_IMPLEMENT_REGISTER_CLASS(CapsuleCollider, 136, kTypeNoFlags);
KAVEX_IMPLEMENT_REGISTER_CLASS(MeshCollider, 64, kTypeNoFlags);

void CapsuleCollider::Reset()
{
    Super::Reset();
    m_Height = 1.0f;
}
