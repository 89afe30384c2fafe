#include "Runtime/Geometry/Frustum.h"

#include <cmath>

#include "Runtime/Geometry/Sphere.h"
#include "Runtime/Logging/Assertions.h"

namespace
{
struct CornerAndSide
{
    float sx, sy, dx, dy;
};
const CornerAndSide kEdgeCorners[4] = {{-1, -1, 1, 0}, {1, -1, 0, 1}, {1, 1, -1, 0}, {-1, 1, 0, -1}};

inline Vector3f Column(const Matrix3x3f& m, int c)
{
    return Vector3f(m.Get(0, c), m.Get(1, c), m.Get(2, c));
}

// The rotation's columns are unit axes at right angles, to rounding: the
// corners, edges and distances are taken along them as they are.
[[maybe_unused]] bool HasOrthonormalRotation(const Frustum& f)
{
    const float kTolerance = 1e-4f;
    for (int i = 0; i < 3; ++i)
        for (int j = i; j < 3; ++j)
            if (std::fabs(Dot(Column(f.rotation, i), Column(f.rotation, j)) - (i == j ? 1.0f : 0.0f)) > kTolerance)
                return false;
    return true;
}

bool HasNearRectangle(const Frustum& f)
{
    return f.nearDistance > 0.0f;
}
int EdgeCount(const Frustum& f)
{
    return HasNearRectangle(f) ? 12 : 8;
}

// Which side of the plane through c with normal n the points lie on: -1 or
// +1 when none is on the other side (points on the plane count for +1), 0
// when they straddle it.
int SideOf(const dynamic_array<Vector3f>& points, const Vector3f& c, const Vector3f& n)
{
    bool anyBehind = false, anyInFront = false;
    for (const Vector3f& q : points)
    {
        const float s = Dot(q - c, n);
        if (s < 0.0f)
            anyBehind = true;
        else if (s > 0.0f)
            anyInFront = true;
        if (anyBehind && anyInFront)
            return 0;
    }
    return anyBehind ? -1 : 1;
}

// One of the frustum's face planes, by a point on it and an outward normal,
// has all of the other corners on or outside it.
bool FacePlaneSeparates(const Frustum& f, const dynamic_array<Vector3f>& otherCorners)
{
    const Vector3f forward = Column(f.rotation, 2);
    const Vector3f farCenter = f.position + forward * f.farDistance;
    if (SideOf(otherCorners, farCenter, forward * f.farDistance) > 0)
        return true;
    if (HasNearRectangle(f) &&
        SideOf(otherCorners, f.position + forward * f.nearDistance, forward * -f.farDistance) > 0)
        return true;
    const Vector3f axes[2] = {Column(f.rotation, 0), Column(f.rotation, 1)};
    const float extents[2] = {f.halfWidth, f.halfHeight};
    for (int i = 0; i < 2; ++i)
    {
        const Vector3f& a = axes[i];
        const float e = extents[i];
        if (SideOf(otherCorners, farCenter - a * e, a * -f.farDistance - forward * e) > 0)
            return true;
        if (SideOf(otherCorners, farCenter + a * e, a * f.farDistance - forward * e) > 0)
            return true;
    }
    return false;
}

bool EdgePairSeparates(const Frustum& a, const dynamic_array<Vector3f>& cornersA, const Frustum& b,
                       const dynamic_array<Vector3f>& cornersB)
{
    const int countA = EdgeCount(a), countB = EdgeCount(b);
    for (int i = 0; i < countA; ++i)
    {
        Vector3f pointA, directionA;
        GetFrustumEdge(a, i, pointA, directionA);
        for (int j = 0; j < countB; ++j)
        {
            Vector3f pointB, directionB;
            GetFrustumEdge(b, j, pointB, directionB);
            const Vector3f axis = Cross(directionA, directionB);
            const int sideA = SideOf(cornersA, pointA, axis);
            if (sideA == 0)
                continue;
            const int sideB = SideOf(cornersB, pointA, axis);
            if (sideB == 0)
                continue;
            if (sideA * sideB < 0)
                return true;
        }
    }
    return false;
}
} // namespace

void Frustum::ComputePoints(dynamic_array<Vector3f>& points) const
{
    Assert(farDistance > 0.0f);
    Assert(HasOrthonormalRotation(*this));
    const bool hasNear = HasNearRectangle(*this);
    points.reserve(hasNear ? 8 : 5);
    const float nearScale = hasNear ? nearDistance / farDistance : 0.0f;
    for (float sx = -1.0f; sx <= 1.0f; sx += 2.0f)
    {
        for (float sy = -1.0f; sy <= 1.0f; sy += 2.0f)
        {
            const Vector3f farLocal(sx * halfWidth, sy * halfHeight, farDistance);
            points.push_back(position + rotation.MultiplyVector3(farLocal));
            if (hasNear)
                points.push_back(position + rotation.MultiplyVector3(farLocal * nearScale));
        }
    }
    if (!hasNear)
        points.push_back(position);
}

void GetFrustumEdge(const Frustum& f, int edge, Vector3f& outPoint, Vector3f& outDirection)
{
    const CornerAndSide& k = kEdgeCorners[edge % 4];
    const Matrix3x3f& r = f.rotation;
    const float w = f.halfWidth, h = f.halfHeight;
    const Vector3f farCorner = r.MultiplyVector3(Vector3f(k.sx * w, k.sy * h, f.farDistance));
    if (edge <= 3)
    {
        outDirection = farCorner;
        outPoint = f.position + farCorner;
    }
    else if (edge <= 7)
    {
        outDirection = r.MultiplyVector3(Vector3f(k.dx * w, k.dy * h, 0.0f));
        outPoint = f.position + farCorner;
    }
    else
    {
        outDirection = r.MultiplyVector3(Vector3f(k.dx, k.dy, 0.0f));
        outPoint = f.position + farCorner * (f.nearDistance / f.farDistance);
    }
}

bool Frustum::Intersect(const Frustum& other) const
{
    dynamic_array<Vector3f> cornersA(kMemTempAlloc);
    dynamic_array<Vector3f> cornersB(kMemTempAlloc);
    ComputePoints(cornersA);
    other.ComputePoints(cornersB);
    if (FacePlaneSeparates(*this, cornersB) || FacePlaneSeparates(other, cornersA))
        return false;
    return !EdgePairSeparates(*this, cornersA, other, cornersB);
}

bool Frustum::Intersect(const Sphere& sphere) const
{
    return sphere.m_Radius * sphere.m_Radius > SqrDistanceToPoint(sphere.m_Center);
}

float Frustum::SqrDistanceToPoint(const Vector3f& point) const
{
    // In the local frame, folded into x >= 0, y >= 0: the frustum is
    // symmetric in both, so the distance is the same.
    Assert(farDistance > 0.0f);
    Assert(HasOrthonormalRotation(*this));
    const Vector3f d = point - position;
    const float X = std::fabs(Dot(d, Column(rotation, 0)));
    const float Y = std::fabs(Dot(d, Column(rotation, 1)));
    const float Z = Dot(d, Column(rotation, 2));

    const float F = farDistance, W = halfWidth, H = halfHeight;
    // Without a near rectangle the pyramid ends in its apex: a negative
    // nearDistance would otherwise mirror the near corners behind it.
    const float g = (nearDistance > 0.0f ? nearDistance : 0.0f) / F;
    const float N = g * F, Wn = g * W, Hn = g * H;
    const float LD = F * F + W * W, UD = F * F + H * H, LUD = W * W + H * H + F * F;
    const float rDot = F * X - W * Z, uDot = F * Y - H * Z;
    const float ld = W * X + F * Z, ud = H * Y + F * Z, lud = W * X + H * Y + F * Z;
    const float rEdge = H * lud - LUD * Y, uEdge = W * lud - LUD * X;

    enum Region
    {
        kInside,
        kFarFace,
        kNearFace,
        kLFace,
        kUFace,
        kLFEdge,
        kUFEdge,
        kLNEdge,
        kUNEdge,
        kLUEdge,
        kLUFVertex,
        kLUNVertex
    };
    Region region;
    if (Z >= F)
        region = kFarFace;
    else if (Z > N)
    {
        if (rDot <= 0.0f && uDot <= 0.0f)
            region = kInside;
        else if (rDot <= 0.0f)
            region = ud >= UD ? kUFEdge : kUFace;
        else if (uDot <= 0.0f || rEdge >= 0.0f)
            region = ld >= LD ? kLFEdge : kLFace;
        else if (uEdge >= 0.0f)
            region = ud >= UD ? kUFEdge : kUFace;
        else
            region = lud >= LUD ? kLUFVertex : kLUEdge;
    }
    else
    {
        const auto upper = [&] { return ud >= UD ? kUFEdge : (ud >= g * UD ? kUFace : kUNEdge); };
        const auto lateral = [&] { return ld >= LD ? kLFEdge : (ld >= g * LD ? kLFace : kLNEdge); };
        if (X <= Wn && Y <= Hn)
            region = kNearFace;
        else if (X <= Wn)
            region = upper();
        else if (Y <= Hn)
            region = lateral();
        else if (rEdge >= 0.0f)
            region = lateral();
        else if (uEdge >= 0.0f)
            region = upper();
        else
            region = lud >= LUD ? kLUFVertex : (lud >= g * LUD ? kLUEdge : kLUNVertex);
    }

    Vector3f c;
    switch (region)
    {
        case kInside:
            c = Vector3f(X, Y, Z);
            break;
        case kFarFace:
            c = Vector3f(X < W ? X : W, Y < H ? Y : H, F);
            break;
        case kNearFace:
            c = Vector3f(X, Y, N);
            break;
        case kLFace:
        {
            const float t = rDot / LD;
            c = Vector3f(X - F * t, Y, Z + W * t);
            break;
        }
        case kUFace:
        {
            const float t = uDot / UD;
            c = Vector3f(X, Y - F * t, Z + H * t);
            break;
        }
        case kLFEdge:
            c = Vector3f(W, Y, F);
            break;
        case kUFEdge:
            c = Vector3f(X, H, F);
            break;
        case kLNEdge:
            c = Vector3f(Wn, Y, N);
            break;
        case kUNEdge:
            c = Vector3f(X, Hn, N);
            break;
        case kLUEdge:
            c = Vector3f(W, H, F) * (lud / LUD);
            break;
        case kLUFVertex:
            c = Vector3f(W, H, F);
            break;
        case kLUNVertex:
            c = Vector3f(Wn, Hn, N);
            break;
    }
    return (X - c.x) * (X - c.x) + (Y - c.y) * (Y - c.y) + (Z - c.z) * (Z - c.z);
}
