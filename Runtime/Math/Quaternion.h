#pragma once

#include <cmath>

#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/TransferMetaFlags.h"

class Matrix3x3f;
class Matrix4x4f;

// A rotation as (x, y, z, w), w the scalar part; q and -q are the same
// rotation. Four plain floats, also read as one four-lane vector.
struct Quaternionf
{
    float x, y, z, w;

    Quaternionf() = default;
    constexpr Quaternionf(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}

    void Set(float inX, float inY, float inZ, float inW)
    {
        x = inX;
        y = inY;
        z = inZ;
        w = inW;
    }
    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    bool operator==(const Quaternionf& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
    bool operator!=(const Quaternionf& q) const { return !(*this == q); }
    Quaternionf operator-() const { return Quaternionf(-x, -y, -z, -w); }

    static Quaternionf identity() { return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f); }

    static const char* GetTypeString() { return "Quaternionf"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.AddMetaFlag(kTransferUsingFlowMappingStyle);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }
};
static_assert(sizeof(Quaternionf) == 16, "Quaternionf is four plain floats");

inline Quaternionf operator+(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w);
}
inline Quaternionf operator-(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
}
inline Quaternionf operator*(const Quaternionf& q, float s) { return Quaternionf(q.x * s, q.y * s, q.z * s, q.w * s); }
inline Quaternionf operator*(float s, const Quaternionf& q) { return q * s; }
inline Quaternionf operator/(const Quaternionf& q, float s) { return Quaternionf(q.x / s, q.y / s, q.z / s, q.w / s); }

// Hamilton product: b acts first, then a.
inline Quaternionf operator*(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                       a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                       a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
                       a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}

inline float Dot(const Quaternionf& a, const Quaternionf& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
inline float Magnitude(const Quaternionf& q) { return std::sqrt(Dot(q, q)); }
inline Quaternionf Normalize(const Quaternionf& q) { return q / Magnitude(q); }
inline Quaternionf NormalizeSafe(const Quaternionf& q)
{
    const float magnitude = Magnitude(q);
    if (magnitude < Vector3f::epsilon)
        return Quaternionf::identity();
    return q / magnitude;
}
inline Quaternionf Inverse(const Quaternionf& q) { return Quaternionf(-q.x, -q.y, -q.z, q.w); }
inline Quaternionf Conjugate(const Quaternionf& q) { return Inverse(q); }

// Normalized linear interpolation along the shorter arc; t is not clamped.
inline Quaternionf Lerp(const Quaternionf& a, const Quaternionf& b, float t)
{
    const Quaternionf to = Dot(a, b) < 0.0f ? -b : b;
    return Normalize(a + t * (to - a));
}

inline Quaternionf AxisAngleToQuaternion(const Vector3f& axis, float angle)
{
    const float halfAngle = angle * 0.5f;
    const float s = std::sin(halfAngle);
    return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(halfAngle));
}

inline Quaternionf AxisAngleToQuaternionSafe(const Vector3f& axis, float angle)
{
    const float length = Magnitude(axis);
    if (!(length > 1e-6f))
        return Quaternionf::identity();
    const float halfAngle = angle * 0.5f;
    const float s = std::sin(halfAngle) / length;
    return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(halfAngle));
}

inline void QuaternionToAxisAngle(const Quaternionf& q, Vector3f* axis, float* angle)
{
    const Quaternionf unit = NormalizeSafe(q);
    *angle = 2.0f * std::acos(unit.w);
    if (std::fabs(*angle) <= 1e-6f)
        *axis = Vector3f::xAxis;
    else
        *axis = Vector3f(unit.x, unit.y, unit.z) * (1.0f / std::sqrt(1.0f - unit.w * unit.w));
}

inline Vector3f RotateVectorByQuat(const Quaternionf& q, const Vector3f& v)
{
    const float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    return Vector3f((1.0f - (yy + zz)) * v.x + (xy - wz) * v.y + (xz + wy) * v.z,
                    (xy + wz) * v.x + (1.0f - (xx + zz)) * v.y + (yz - wx) * v.z,
                    (xz - wy) * v.x + (yz + wx) * v.y + (1.0f - (xx + yy)) * v.z);
}

void MatrixToQuaternion(const Matrix3x3f& m, Quaternionf& q);
void MatrixToQuaternion(const Matrix4x4f& m, Quaternionf& q);
// False, with out untouched, for a zero view, an up parallel to it, or a
// basis that is not orthonormal.
bool LookRotationToQuaternion(const Vector3f& view, const Vector3f& up, Quaternionf* out);
Quaternionf FromToQuaternionSafe(const Vector3f& from, const Vector3f& to);
Quaternionf FromToQuaternion(const Vector3f& from, const Vector3f& to);
Quaternionf Slerp(const Quaternionf& q1, const Quaternionf& q2, float t);
float AngularDistance(const Quaternionf& a, const Quaternionf& b);
// (a * b) * c: c is applied first, then b, then a.
void CreateQuaternionFromAxisQuaternions(const Quaternionf& a, const Quaternionf& b, const Quaternionf& c,
                                         Quaternionf& out);
