#include "Runtime/Graphics/Primitives.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/GameCode/BuiltinResourceManager.h"
#include "Runtime/Graphics/Material.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Misc/GameObjectUtility.h"

namespace
{
// What the collider of a primitive needs once the mesh is there.
enum PrimitiveColliderTreatment
{
    kColliderAsAdded,
    kCapsuleHeightTwo,
    kColliderResetForMesh
};

struct PrimitiveShape
{
    const char* name;
    const char* colliderClass;
    const char* meshResource;
    PrimitiveColliderTreatment treatment;
};

const PrimitiveShape kPrimitiveShapes[] = {
    {"Sphere", "SphereCollider", "New-Sphere.fbx", kColliderAsAdded},
    {"Capsule", "CapsuleCollider", "New-Capsule.fbx", kCapsuleHeightTwo},
    {"Cylinder", "CapsuleCollider", "New-Cylinder.fbx", kCapsuleHeightTwo},
    {"Cube", "BoxCollider", "Cube.fbx", kColliderResetForMesh},
    {"Plane", "MeshCollider", "New-Plane.fbx", kColliderResetForMesh},
    {"Quad", "MeshCollider", "Quad.fbx", kColliderResetForMesh},
};
const int kPrimitiveShapeCount = sizeof(kPrimitiveShapes) / sizeof(kPrimitiveShapes[0]);

const PrimitiveShape* FindPrimitiveShape(int primitiveType)
{
    return primitiveType >= 0 && primitiveType < kPrimitiveShapeCount ? &kPrimitiveShapes[primitiveType] : nullptr;
}
} // namespace

GameObject* CreatePrimitive(int primitiveType)
{
    const PrimitiveShape* shape = FindPrimitiveShape(primitiveType);
    return shape != nullptr ? CreatePrimitive(shape->name, primitiveType) : nullptr;
}

GameObject* CreatePrimitive(const char* name, int primitiveType)
{
    const PrimitiveShape* shape = FindPrimitiveShape(primitiveType);
    if (shape == nullptr)
        return nullptr;
    // The mesh filter requires the transform, so the transform comes first.
    GameObject& gameObject = CreateGameObject(name, "MeshFilter", shape->colliderClass, "MeshRenderer", nullptr);

    if (MeshFilter* filter = gameObject.QueryComponent<MeshFilter>())
        if (BuiltinResourceManager* resources = GetBuiltinResourceManager())
            filter->SetSharedMesh(resources->GetResource<Mesh>(shape->meshResource));

    switch (shape->treatment)
    {
        case kCapsuleHeightTwo:
            // The physics module sets a capsule's height; with no physics
            // shapes the collider's own setter is all there is.
            if (CapsuleCollider* capsule = gameObject.QueryComponent<CapsuleCollider>())
                capsule->SetHeight(2.0f);
            break;
        case kColliderResetForMesh:
            // Now that the mesh is there, a collider fits itself to it again.
            if (Collider* collider = gameObject.QueryComponent<Collider>())
                SmartResetObject(*collider);
            break;
        case kColliderAsAdded:
            break;
    }

    if (Renderer* renderer = gameObject.QueryComponent<Renderer>())
        renderer->SetMaterial(Material::GetDefaultDiffuseMaterial(), 0);
    return &gameObject;
}
