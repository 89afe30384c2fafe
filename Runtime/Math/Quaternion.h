#pragma once

#include <cmath>

#include <pmmintrin.h>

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

namespace QuaternionDetail
{
// The lanes of v in _MM_SHUFFLE order, by the integer shuffle, which does
// not overwrite v and has more execution ports than the float one.
template<int L3, int L2, int L1, int L0>
inline __m128 Swizzle(__m128 v)
{
    return _mm_castsi128_ps(_mm_shuffle_epi32(_mm_castps_si128(v), _MM_SHUFFLE(L3, L2, L1, L0)));
}
} // namespace QuaternionDetail

// Hamilton product: b acts first, then a.
//   x = a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y
//   y = a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z
//   z = a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x
//   w = a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z
// Each column of terms is one lane-wise product, and the lanes are summed
// left to right as the scalar expressions are, so every lane rounds as they
// do. Adding -p is exactly subtracting p: the w lane's second term enters
// negated, and the third column goes through add-subtract (which subtracts
// in lanes x and z) with the terms of lanes x, z and w negated.
inline Quaternionf operator*(const Quaternionf& a, const Quaternionf& b)
{
    const __m128 va = _mm_loadu_ps(&a.x);
    const __m128 vb = _mm_loadu_ps(&b.x);
    // (-a.x, -a.y, a.z, a.w)
    const __m128 na = _mm_xor_ps(va, _mm_setr_ps(-0.0f, -0.0f, 0.0f, 0.0f));
    // a.w * (b.x, b.y, b.z, b.w)
    const __m128 t0 = _mm_mul_ps(QuaternionDetail::Swizzle<3, 3, 3, 3>(va), vb);
    // (a.x, a.y, a.z, -a.x) * (b.w, b.w, b.w, b.x)
    const __m128 t1 =
        _mm_mul_ps(_mm_shuffle_ps(va, na, _MM_SHUFFLE(0, 2, 1, 0)), QuaternionDetail::Swizzle<0, 3, 3, 3>(vb));
    // (-a.y, a.z, -a.x, -a.y) * (b.z, b.x, b.y, b.y)
    const __m128 t2 = _mm_mul_ps(QuaternionDetail::Swizzle<1, 0, 2, 1>(na), QuaternionDetail::Swizzle<1, 1, 0, 2>(vb));
    // (a.z, a.x, a.y, a.z) * (b.y, b.z, b.x, b.z)
    const __m128 t3 = _mm_mul_ps(QuaternionDetail::Swizzle<2, 1, 0, 2>(va), QuaternionDetail::Swizzle<2, 0, 2, 1>(vb));
    Quaternionf q;
    _mm_storeu_ps(&q.x, _mm_sub_ps(_mm_addsub_ps(_mm_add_ps(t0, t1), t2), t3));
    return q;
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
