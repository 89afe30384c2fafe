#pragma once

// Transforms on game objects for the world-space, matrix, Euler and
// parenting tests, with comparisons of vectors and quaternions. Everything
// made is destroyed by the game-object fixture at the end of the test.

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectTestClasses.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchy.h"

class TransformMathFixture : public GameObjectFixture
{
public:
    // Every transform made leaves its parent again, deepest first, before
    // the game objects are destroyed: the destruction of a hierarchy whose
    // members are destroyed one by one reads children already gone.
    ~TransformMathFixture()
    {
        for (size_t i = m_Transforms.size(); i-- > 0;)
        {
            Transform* t = Object::IDToPointer<Transform>(m_Transforms[i]);
            if (t != nullptr && t->GetParent() != nullptr && t->GetTransformAccess().hierarchy != nullptr)
                t->SetParent(nullptr, Transform::kLocalSpaceStays);
        }
    }

    // A root transform on an active game object, with its own storage.
    Transform& NewTransform(const char* name = "t")
    {
        Transform& t = NewGameObjectWithTransform(name).GetTransform();
        t.EnsureTransformHierarchyExists();
        m_Transforms.push_back(t.GetInstanceID());
        return t;
    }

    // A new transform parented under parent with its local values kept.
    Transform& NewChild(Transform& parent, const char* name = "child")
    {
        Transform& t = NewTransform(name);
        CHECK(t.SetParent(&parent, Transform::kLocalSpaceStays));
        return t;
    }

private:
    std::vector<int> m_Transforms;
};

inline bool NearVector(const Vector3f& a, const Vector3f& b, float epsilon)
{
    return std::fabs(a.x - b.x) <= epsilon && std::fabs(a.y - b.y) <= epsilon && std::fabs(a.z - b.z) <= epsilon;
}

// The same rotation: q and -q are equal.
inline bool NearRotation(const Quaternionf& a, const Quaternionf& b, float epsilon)
{
    const float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    const float s = d < 0.0f ? -1.0f : 1.0f;
    return std::fabs(a.x - s * b.x) <= epsilon && std::fabs(a.y - s * b.y) <= epsilon &&
           std::fabs(a.z - s * b.z) <= epsilon && std::fabs(a.w - s * b.w) <= epsilon;
}

inline bool SameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof(float)) == 0;
}

inline bool SameBits(const Vector3f& a, const Vector3f& b)
{
    return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z);
}

#define CHECK_NEAR_VECTOR(expected, actual, epsilon) CHECK(NearVector((expected), (actual), (epsilon)))
#define CHECK_NEAR_ROTATION(expected, actual, epsilon) CHECK(NearRotation((expected), (actual), (epsilon)))

#include "Runtime/Transform/TransformSpaceMath.h"

inline math::float3 TransformSpaceMathScale(const Vector3f& v)
{
    return TransformInternal::ToFloat3(v);
}
