#include "Runtime/Transform/TransformMatrices.h"

#include "Runtime/AI/InverseTransform.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformAncestorChain.h"
#include "Runtime/Transform/TransformSpace.h"
#include "Runtime/Transform/TransformSpaceMath.h"

using namespace TransformSpaceMath;
using TransformInternal::ToFloat3;
using TransformInternal::ToVector3;

math::float3 TransformPoint(TransformAccessReadOnly access, const math::float3& point)
{
    const math::trsX* local = access.hierarchy->localTransforms;
    const int32_t* parents = access.hierarchy->parentIndices;
    math::float3 v = point;
    for (int slot = access.index; slot >= 0; slot = parents[slot])
        v = ApplyLevelToPoint(local[slot], v);
    return v;
}

math::float3 TransformVector(TransformAccessReadOnly access, const math::float3& vector)
{
    const math::trsX* local = access.hierarchy->localTransforms;
    const int32_t* parents = access.hierarchy->parentIndices;
    math::float3 v = vector;
    for (int slot = access.index; slot >= 0; slot = parents[slot])
        v = math::quatMulVec(local[slot].q, local[slot].s * v);
    return v;
}

math::float3 TransformDirection(TransformAccessReadOnly access, const math::float3& direction)
{
    const math::trsX* local = access.hierarchy->localTransforms;
    const int32_t* parents = access.hierarchy->parentIndices;
    int slot = access.index;
    math::float3 v = math::quatMulVec(local[slot].q, direction);
    for (slot = parents[slot]; slot >= 0; slot = parents[slot])
        v = math::quatMulVec(local[slot].q, MirrorDirection(v, local[slot].s));
    return v;
}

math::float3 InverseTransformVector(TransformAccessReadOnly access, const math::float3& vector)
{
    const math::trsX* local = access.hierarchy->localTransforms;
    math::float3 v = vector;
    TransformAncestorChain chain(*access.hierarchy, access.index);
    for (int slot : chain)
        v = math::quatMulVec(math::quatConj(local[slot].q), v) * InverseScale(local[slot].s);
    return v;
}

namespace
{
math::affineX LevelMatrix(const math::trsX& l)
{
    return math::affineX(LevelRotationScale(l), l.t);
}

math::affineX LevelInverseMatrix(const math::trsX& l)
{
    const math::float3x3 rs = LevelInverseRotationScale(l);
    return math::affineX(rs, -math::mul(rs, l.t));
}
} // namespace

math::affineX CalculateGlobalMatrix(TransformAccessReadOnly access)
{
    const math::trsX* local = access.hierarchy->localTransforms;
    const int32_t* parents = access.hierarchy->parentIndices;
    int slot = access.index;
    math::affineX a = LevelMatrix(local[slot]);
    for (slot = parents[slot]; slot >= 0; slot = parents[slot])
        a = math::mul(LevelMatrix(local[slot]), a);
    return a;
}

math::affineX CalculateGlobalMatrixInverse(TransformAccessReadOnly access)
{
    const math::trsX* local = access.hierarchy->localTransforms;
    const int32_t* parents = access.hierarchy->parentIndices;
    int slot = access.index;
    math::affineX b = LevelInverseMatrix(local[slot]);
    for (slot = parents[slot]; slot >= 0; slot = parents[slot])
        b = math::mul(b, LevelInverseMatrix(local[slot]));
    return b;
}

void AffineToMatrix4x4(const math::affineX& x, Matrix4x4f& m)
{
    float* d = m.GetPtr();
    alignas(16) float lanes[4];
    const math::float3* columns[4] = {&x.rs.m0, &x.rs.m1, &x.rs.m2, &x.t};
    for (int c = 0; c < 4; c++)
    {
        _mm_store_ps(lanes, columns[c]->p);
        d[c * 4 + 0] = lanes[0];
        d[c * 4 + 1] = lanes[1];
        d[c * 4 + 2] = lanes[2];
        d[c * 4 + 3] = c == 3 ? 1.0f : 0.0f;
    }
}

// --- Transform members --------------------------------------------------

Vector3f Transform::TransformPoint(const Vector3f& point) const
{
    return ToVector3(::TransformPoint(GetTransformAccess(), ToFloat3(point)));
}

Vector3f Transform::InverseTransformPoint(const Vector3f& point) const
{
    math::float3 p = ToFloat3(point);
    ::InverseTransformPosition(GetTransformAccess(), p);
    return ToVector3(p);
}

Vector3f Transform::TransformVector(const Vector3f& vector) const
{
    return ToVector3(::TransformVector(GetTransformAccess(), ToFloat3(vector)));
}

Vector3f Transform::InverseTransformVector(const Vector3f& vector) const
{
    return ToVector3(::InverseTransformVector(GetTransformAccess(), ToFloat3(vector)));
}

Vector3f Transform::TransformDirection(const Vector3f& direction) const
{
    return ToVector3(::TransformDirection(GetTransformAccess(), ToFloat3(direction)));
}

Vector3f Transform::InverseTransformDirection(const Vector3f& direction) const
{
    return ToVector3(::InverseTransformDirection(GetTransformAccess(), ToFloat3(direction), false));
}

Matrix4x4f Transform::GetLocalToWorldMatrix() const
{
    Matrix4x4f m;
    GetLocalToWorldMatrix(m);
    return m;
}

void Transform::GetLocalToWorldMatrix(Matrix4x4f& m) const
{
    AffineToMatrix4x4(CalculateGlobalMatrix(GetTransformAccess()), m);
}

Matrix4x4f Transform::GetWorldToLocalMatrix() const
{
    Matrix4x4f m;
    AffineToMatrix4x4(CalculateGlobalMatrixInverse(GetTransformAccess()), m);
    return m;
}

Matrix4x4f Transform::GetLocalToWorldMatrixNoScale() const
{
    Vector3f p;
    Quaternionf q;
    GetPositionAndRotation(p, q);
    Matrix4x4f m;
    m.SetTR(p, q);
    return m;
}

Matrix4x4f Transform::GetWorldToLocalMatrixNoScale() const
{
    Vector3f p;
    Quaternionf q;
    GetPositionAndRotation(p, q);
    Matrix4x4f m;
    m.SetTRInverse(p, q);
    return m;
}
