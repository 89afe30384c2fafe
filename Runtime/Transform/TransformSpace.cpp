#include "Runtime/Transform/TransformSpace.h"

#include <cmath>
#include <cstring>

#include "Runtime/AI/InverseTransform.h"
#include "Runtime/Animation/AnimatorWorldPose.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformChangedMessage.h"
#include "Runtime/Transform/TransformSpaceMath.h"
#include "Runtime/Transform/TransformTypeFlags.h"

using namespace TransformSpaceMath;

// --- world getters ------------------------------------------------------

math::float3 CalculateGlobalPosition(TransformAccessReadOnly access)
{
    const TransformHierarchy& h = *access.hierarchy;
    const math::trsX* local = h.localTransforms;
    const int32_t* parents = h.parentIndices;
    int slot = access.index;
    math::float3 v = local[slot].t;
    for (slot = parents[slot]; slot >= 0; slot = parents[slot])
        v = ApplyLevelToPoint(local[slot], v);
    return v;
}

math::float4 CalculateGlobalRotation(TransformAccessReadOnly access)
{
    const TransformHierarchy& h = *access.hierarchy;
    const math::trsX* local = h.localTransforms;
    const int32_t* parents = h.parentIndices;
    int slot = access.index;
    math::float4 r = local[slot].q;
    for (slot = parents[slot]; slot >= 0; slot = parents[slot])
        r = math::quatMul(local[slot].q, MirrorRotation(r, local[slot].s));
    return r;
}

void CalculateGlobalPositionAndRotation(TransformAccessReadOnly access, math::float3& position, math::float4& rotation)
{
    const TransformHierarchy& h = *access.hierarchy;
    const math::trsX* local = h.localTransforms;
    const int32_t* parents = h.parentIndices;
    int slot = access.index;
    math::float3 v = local[slot].t;
    math::float4 r = local[slot].q;
    for (slot = parents[slot]; slot >= 0; slot = parents[slot])
    {
        v = ApplyLevelToPoint(local[slot], v);
        r = math::quatMul(local[slot].q, MirrorRotation(r, local[slot].s));
    }
    position = v;
    rotation = r;
}

math::float3x3 CalculateGlobalRotationScale(TransformAccessReadOnly access)
{
    const TransformHierarchy& h = *access.hierarchy;
    const math::trsX* local = h.localTransforms;
    const int32_t* parents = h.parentIndices;
    int slot = access.index;
    math::float3x3 m = LevelRotationScale(local[slot]);
    for (slot = parents[slot]; slot >= 0; slot = parents[slot])
        m = math::mul(LevelRotationScale(local[slot]), m);
    return m;
}

math::float3x3 CalculateGlobalScaleMatrix(TransformAccessReadOnly access)
{
    const math::float4 w = CalculateGlobalRotation(access);
    return math::mul(math::quatToMatrix(math::quatConj(w)), CalculateGlobalRotationScale(access));
}

// --- setters' steps -----------------------------------------------------

namespace TransformInternal
{
bool StoreLocalPosition(TransformAccess access, const math::float3& position)
{
    math::float3& t = access.hierarchy->localTransforms[access.index].t;
    const math::float3 value = ZeroW(position);
    const bool changed = !EqualXYZ(t, value);
    t = value;
    return changed;
}

bool StoreLocalRotation(TransformAccess access, const math::float4& rotation)
{
    math::float4& q = access.hierarchy->localTransforms[access.index].q;
    const math::float4 value = NormalizeRotation(rotation);
    const bool changed = !EqualXYZW(q, value);
    q = value;
    return changed;
}

bool StoreLocalScale(TransformAccess access, const math::float3& scale)
{
    TransformHierarchy& h = *access.hierarchy;
    math::float3& s = h.localTransforms[access.index].s;
    const math::float3 value = ZeroW(scale);
    const bool changed = !EqualXYZ(s, value);
    s = value;
    if (changed)
        h.transformTypes[access.index] = CalculateTransformTypeFromScale(value);
    return changed;
}

void InitLocalTRS(TransformAccess access, const math::float3& position, const math::float4& rotation,
                  const math::float3& scale)
{
    TransformHierarchy& h = *access.hierarchy;
    math::trsX& l = h.localTransforms[access.index];
    l.t = position;
    l.q = rotation;
    l.s = scale;
    h.transformTypes[access.index] = CalculateTransformTypeFromScale(scale);
}
} // namespace TransformInternal

using namespace TransformInternal;

namespace
{
void SendAndQueue(TransformAccess access, int legacyBits)
{
    SendTransformChangedMask(*access.hierarchy, access.index, legacyBits);
    TransformChangeDispatch::gTransformChangeDispatch->QueueTransformChangeIfHasChanged(*access.hierarchy);
}

void RecordPendingLegacy(TransformAccess access, int legacyBits)
{
    access.hierarchy->pendingLegacyChanges[access.index] |= static_cast<uint8_t>(legacyBits);
}

// A world position in the space the slot's local position lives in.
math::float3 WorldToParentPosition(TransformAccess access, const math::float3& world)
{
    math::float3 p = world;
    if (access.index != 0)
    {
        TransformAccessReadOnly parent = {access.hierarchy, access.hierarchy->parentIndices[access.index]};
        InverseTransformPosition(parent, p);
    }
    return p;
}

math::float4 WorldToParentRotation(TransformAccess access, const math::float4& world)
{
    math::float4 r = world;
    if (access.index != 0)
    {
        TransformAccessReadOnly parent = {access.hierarchy, access.hierarchy->parentIndices[access.index]};
        InverseTransformRotation(parent, r);
    }
    return r;
}

// Stores a local position and rotation; marks position, plus rotation when
// the rotation changed. Returns whether either changed.
bool StoreLocalPositionAndRotation(TransformAccess access, const math::float3& p, const math::float4& r)
{
    const bool positionChanged = StoreLocalPosition(access, p);
    const bool rotationChanged = StoreLocalRotation(access, r);
    if (!positionChanged && !rotationChanged)
        return false;
    TransformHierarchy& h = *access.hierarchy;
    MarkSubtreeChanged(access, rotationChanged ? RotationChangeMask(h) : PositionChangeMask(h));
    return true;
}

bool SetWorldPositionAndRotation(TransformAccess access, const math::float3& position, const math::float4& rotation)
{
    math::float3 p = position;
    math::float4 r = rotation;
    if (access.index != 0)
    {
        TransformAccessReadOnly parent = {access.hierarchy, access.hierarchy->parentIndices[access.index]};
        InverseTransformPositionAndRotation(parent, p, r);
    }
    return StoreLocalPositionAndRotation(access, p, r);
}

// Rounds a component to a nearby integer when it lies within 1e-5 of one,
// keeping magnitudes of 2^24 and more and flushing those below 2^-23 to +0.
float LookNice(float v)
{
    const float a = std::fabs(v);
    uint32_t bits;
    std::memcpy(&bits, &a, sizeof(bits));
    const int exponent = static_cast<int>((bits >> 23) & 0xff) - 127;
    if (exponent >= 24)
        return v;
    if (exponent < -23)
        return 0.0f;
    const float n = std::floor(a);
    const float d = a - n;
    float snapped;
    if (d < 1e-5f)
        snapped = n;
    else if (d > 0.99999f)
        snapped = n + 1.0f;
    else
        return v;
    return v < 0.0f ? -snapped : snapped;
}

math::float3 LookNice(const math::float3& v)
{
    const Vector3f c = ToVector3(v);
    return ToFloat3(Vector3f(LookNice(c.x), LookNice(c.y), LookNice(c.z)));
}
} // namespace

bool RotateAround(TransformAccess access, const math::float3& worldAxis, float angle)
{
    const math::float3 v = SafeNormalize(worldAxis) * math::float1(angle);
    const math::float4 r = RotationVectorToQuaternion(v);
    const math::float4 world = math::quatMul(r, CalculateGlobalRotation(access));
    if (!StoreLocalRotation(access, WorldToParentRotation(access, world)))
        return false;
    MarkSubtreeChanged(access, RotationChangeMask(*access.hierarchy));
    return true;
}

// --- Transform members --------------------------------------------------

// Without a storage (a transform not yet awoken) the local values are the
// serialized fields, which the storage takes over when it is built.
Vector3f Transform::GetLocalPosition() const
{
    const TransformAccessReadOnly a = GetTransformAccess();
    return a.hierarchy != nullptr ? ToVector3(a.hierarchy->localTransforms[a.index].t) : m_LocalPosition;
}

Quaternionf Transform::GetLocalRotation() const
{
    const TransformAccessReadOnly a = GetTransformAccess();
    return a.hierarchy != nullptr ? ToQuaternion(a.hierarchy->localTransforms[a.index].q) : m_LocalRotation;
}

Vector3f Transform::GetLocalScale() const
{
    const TransformAccessReadOnly a = GetTransformAccess();
    return a.hierarchy != nullptr ? ToVector3(a.hierarchy->localTransforms[a.index].s) : m_LocalScale;
}

Vector3f Transform::GetPosition() const
{
    return ToVector3(CalculateGlobalPosition(GetTransformAccess()));
}

Quaternionf Transform::GetRotation() const
{
    return ToQuaternion(CalculateGlobalRotation(GetTransformAccess()));
}

void Transform::GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const
{
    math::float3 p;
    math::float4 r;
    CalculateGlobalPositionAndRotation(GetTransformAccess(), p, r);
    position = ToVector3(p);
    rotation = ToQuaternion(r);
}

Matrix3x3f Transform::GetWorldScale() const
{
    const math::float3x3 m = CalculateGlobalScaleMatrix(GetTransformAccess());
    Matrix3x3f result;
    const math::float3* columns[3] = {&m.m0, &m.m1, &m.m2};
    for (int c = 0; c < 3; c++)
    {
        const Vector3f column = ToVector3(*columns[c]);
        result.Get(0, c) = column.x;
        result.Get(1, c) = column.y;
        result.Get(2, c) = column.z;
    }
    return result;
}

Vector3f Transform::GetWorldScaleLossy() const
{
    const Matrix3x3f m = GetWorldScale();
    return Vector3f(m.Get(0, 0), m.Get(1, 1), m.Get(2, 2));
}

void Transform::SetLocalPosition(const Vector3f& position)
{
    const TransformAccess a = GetTransformAccess();
    if (!StoreLocalPosition(a, ToFloat3(position)))
        return;
    MarkSubtreeChanged(a, PositionChangeMask(*a.hierarchy));
    SendAndQueue(a, kPositionChanged);
}

void Transform::SetLocalRotation(const Quaternionf& rotation)
{
    const TransformAccess a = GetTransformAccess();
    if (!StoreLocalRotation(a, ToFloat4(rotation)))
        return;
    MarkSubtreeChanged(a, RotationChangeMask(*a.hierarchy));
    SendAndQueue(a, kRotationChanged);
}

void Transform::SetLocalScale(const Vector3f& scale)
{
    const TransformAccess a = GetTransformAccess();
    if (!StoreLocalScale(a, ToFloat3(scale)))
        return;
    MarkSubtreeChanged(a, ScaleChangeMask(*a.hierarchy));
    SendAndQueue(a, kPositionChanged | kRotationChanged | kScaleChanged);
}

void Transform::SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    const TransformAccess a = GetTransformAccess();
    const bool positionOrRotation = StoreLocalPositionAndRotation(a, ToFloat3(position), ToFloat4(rotation));
    if (StoreLocalScale(a, ToFloat3(scale)))
    {
        MarkSubtreeChanged(a, ScaleChangeMask(*a.hierarchy));
        SendAndQueue(a, kPositionChanged | kRotationChanged | kScaleChanged);
    }
    else if (positionOrRotation)
    {
        SendAndQueue(a, kPositionChanged | kRotationChanged);
    }
}

void Transform::SetLocalPositionWithoutNotification(const math::float3& position)
{
    const TransformAccess a = GetTransformAccess();
    if (a.hierarchy == nullptr)
    {
        m_LocalPosition = ToVector3(position);
        return;
    }
    if (!StoreLocalPosition(a, position))
        return;
    MarkSubtreeChanged(a, PositionChangeMask(*a.hierarchy));
    RecordPendingLegacy(a, kPositionChanged);
}

void Transform::SetLocalRotationWithoutNotification(const math::float4& rotation)
{
    const TransformAccess a = GetTransformAccess();
    if (a.hierarchy == nullptr)
    {
        m_LocalRotation = ToQuaternion(rotation);
        return;
    }
    if (!StoreLocalRotation(a, rotation))
        return;
    MarkSubtreeChanged(a, RotationChangeMask(*a.hierarchy));
    RecordPendingLegacy(a, kRotationChanged);
}

void Transform::SetLocalScaleWithoutNotification(const math::float3& scale)
{
    const TransformAccess a = GetTransformAccess();
    if (a.hierarchy == nullptr)
    {
        m_LocalScale = ToVector3(scale);
        return;
    }
    if (!StoreLocalScale(a, scale))
        return;
    MarkSubtreeChanged(a, ScaleChangeMask(*a.hierarchy));
    RecordPendingLegacy(a, kScaleChanged);
}

void Transform::SetPosition(const Vector3f& position)
{
    const TransformAccess a = GetTransformAccess();
    if (!StoreLocalPosition(a, WorldToParentPosition(a, ToFloat3(position))))
        return;
    MarkSubtreeChanged(a, PositionChangeMask(*a.hierarchy));
    SendAndQueue(a, kPositionChanged);
}

void Transform::SetRotation(const Quaternionf& rotation)
{
    const TransformAccess a = GetTransformAccess();
    if (!StoreLocalRotation(a, WorldToParentRotation(a, ToFloat4(rotation))))
        return;
    MarkSubtreeChanged(a, RotationChangeMask(*a.hierarchy));
    SendAndQueue(a, kRotationChanged);
}

void Transform::SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation)
{
    const TransformAccess a = GetTransformAccess();
    if (SetWorldPositionAndRotation(a, ToFloat3(position), ToFloat4(rotation)))
        SendAndQueue(a, kPositionChanged | kRotationChanged);
}

void Transform::SetPositionWithoutNotification(const Vector3f& position)
{
    const TransformAccess a = GetTransformAccess();
    if (StoreLocalPosition(a, WorldToParentPosition(a, ToFloat3(position))))
        MarkSubtreeChanged(a, PositionChangeMask(*a.hierarchy));
}

void Transform::SetRotationWithoutNotification(const Quaternionf& rotation)
{
    const TransformAccess a = GetTransformAccess();
    if (StoreLocalRotation(a, WorldToParentRotation(a, ToFloat4(rotation))))
        MarkSubtreeChanged(a, RotationChangeMask(*a.hierarchy));
}

void Transform::SetPositionAndRotationWithoutNotification(const Vector3f& position, const Quaternionf& rotation)
{
    SetWorldPositionAndRotation(GetTransformAccess(), ToFloat3(position), ToFloat4(rotation));
}

Vector3f Transform::TransformPointWithLocalOffset(const Vector3f& point, const Vector3f& offset) const
{
    const Vector3f moved = TransformPoint(offset);
    const Vector3f position = GetPosition();
    return Vector3f(point.x - moved.x + position.x, point.y - moved.y + position.y, point.z - moved.z + position.z);
}

void Transform::SetPositionWithLocalOffset(const Vector3f& point, const Vector3f& offset)
{
    SetPosition(TransformPointWithLocalOffset(point, offset));
}

void Transform::RotateAround(const Vector3f& worldAxis, float angle)
{
    const TransformAccess a = GetTransformAccess();
    if (::RotateAround(a, ToFloat3(worldAxis), angle))
        SendAndQueue(a, kRotationChanged);
}

void Transform::RotateAroundLocal(const Vector3f& localAxis, float angle)
{
    const float n = localAxis.x * localAxis.x + localAxis.y * localAxis.y + localAxis.z * localAxis.z;
    if (!(n > Vector3f::epsilon))
        return;
    const float length = std::sqrt(n);
    const float half = angle * 0.5f;
    const float s = std::sin(half);
    const Quaternionf r((localAxis.x / length) * s, (localAxis.y / length) * s, (localAxis.z / length) * s,
                        std::cos(half));
    const TransformAccess a = GetTransformAccess();
    const math::float4 q = math::quatMul(ToFloat4(r), a.hierarchy->localTransforms[a.index].q);
    if (!StoreLocalRotation(a, q))
        return;
    MarkSubtreeChanged(a, RotationChangeMask(*a.hierarchy));
    SendAndQueue(a, kRotationChanged);
}

void Transform::MakeEditorValuesLookNice()
{
    const TransformAccess a = GetTransformAccess();
    const math::trsX& l = a.hierarchy->localTransforms[a.index];
    if (StoreLocalPosition(a, LookNice(l.t)))
        MarkSubtreeChanged(a, PositionChangeMask(*a.hierarchy));
    if (StoreLocalScale(a, LookNice(l.s)))
        MarkSubtreeChanged(a, ScaleChangeMask(*a.hierarchy));
}
