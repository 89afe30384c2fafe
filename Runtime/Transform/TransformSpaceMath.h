#pragma once

// The per-level arithmetic of a hierarchy storage's local transforms, shared
// by the world getters and setters, the point transforms, the matrices and
// the inverse helpers. A level is a slot's local transform (t, q, s);
// applying it to a point is t + R(q) (s * v): scale, rotate, translate.
// R(q) is formed from the components of q as they are (never normalized).
// Everything is 4-lane single precision; positions and scales use lanes x,
// y, z and carry 0 in the fourth lane.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Simd/vec-math.h"
#include "Runtime/Math/Simd/vec-matrix.h"
#include "Runtime/Math/Simd/vec-quat.h"
#include "Runtime/Math/Simd/vec-trig.h"
#include "Runtime/Math/Vector3.h"

namespace TransformSpaceMath
{
// Below this magnitude a scale component inverts to 0, never to an
// infinity (the single-precision value 1e-9).
const float kInverseScaleEpsilon = 1e-9f;
// Squared lengths at or below this normalize to nothing (identity or zero).
const float kNormalizeEpsilon = 1e-30f;

inline __m128 SignMaskXYZ()
{
    return _mm_castsi128_ps(_mm_setr_epi32(int(0x80000000u), int(0x80000000u), int(0x80000000u), 0));
}

// Lane 3 set to 0; stored positions and scales keep it so.
inline math::float3 ZeroW(const math::float3& v)
{
    return math::float3(_mm_and_ps(v.p, _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0))));
}

// The rotation carried through a parent of scale s: x negated when exactly
// one of s.y, s.z has the sign bit set, y for s.x, s.z, z for s.x, s.y;
// w never. -0.0 counts as negative. Its own inverse.
inline math::float4 MirrorRotation(const math::float4& q, const math::float3& s)
{
    using math::detail::swz;
    const __m128 a = swz<1, 0, 0, 3>(s.p);
    const __m128 b = swz<2, 2, 1, 3>(s.p);
    return math::float4(_mm_xor_ps(q.p, _mm_and_ps(_mm_xor_ps(a, b), SignMaskXYZ())));
}

// 1/s per component with the refined reciprocal estimate, 0 where
// |s| < 1e-9.
inline math::float3 InverseScale(const math::float3& s)
{
    using namespace math::detail;
    const __m128 tiny = _mm_cmplt_ps(_mm_and_ps(s.p, cst(0x7fffffffu)), _mm_set1_ps(kInverseScaleEpsilon));
    return math::float3(_mm_andnot_ps(tiny, rcp(s.p)));
}

// The direction mirror of a parent: components whose scale compares below
// 0 are negated (-0.0 does not count).
inline math::float3 MirrorDirection(const math::float3& v, const math::float3& s)
{
    const __m128 negative = _mm_cmplt_ps(s.p, _mm_setzero_ps());
    return math::float3(_mm_xor_ps(v.p, _mm_and_ps(negative, SignMaskXYZ())));
}

// t + R(q) (s * v), the rotation in the form v + (R(q) - I) v. Fewer
// operations than applying the columns of R(q) diag(s): a walk up a chain
// is bound by the operations of its levels more than by their latency,
// since the calls of independent chains overlap.
inline math::float3 ApplyLevelToPoint(const math::trsX& l, const math::float3& v)
{
    return math::quatMulVec(l.q, l.s * v) + l.t;
}

inline math::float3 InverseLevelToPoint(const math::trsX& l, const math::float3& v)
{
    return math::quatMulVec(math::quatConj(l.q), v - l.t) * InverseScale(l.s);
}

// R(q) diag(s).
inline math::float3x3 LevelRotationScale(const math::trsX& l)
{
    using math::detail::swz;
    const math::float3x3 r = math::quatToMatrix(l.q);
    return math::float3x3(r.m0 * math::float3(swz<0, 0, 0, 0>(l.s.p)), r.m1 * math::float3(swz<1, 1, 1, 1>(l.s.p)),
                          r.m2 * math::float3(swz<2, 2, 2, 2>(l.s.p)));
}

// diag(1/s) R(q)^T with the inverse-scale rule; R(q)^T is R of the
// conjugate.
inline math::float3x3 LevelInverseRotationScale(const math::trsX& l)
{
    const math::float3x3 r = math::quatToMatrix(math::quatConj(l.q));
    const math::float3 inv = InverseScale(l.s);
    return math::float3x3(r.m0 * inv, r.m1 * inv, r.m2 * inv);
}

// The quaternion divided by its length, or the identity when the squared
// length is at most 1e-30 or NaN.
inline math::float4 NormalizeRotation(const math::float4& q)
{
    return math::quatNormalize(q);
}

// v times the reciprocal square root of its squared length when that is
// above 1e-30, otherwise the zero vector (NaN included).
inline math::float3 SafeNormalize(const math::float3& v)
{
    const math::float1 d = math::dot(v, v);
    const __m128 ok = _mm_cmplt_ps(_mm_set1_ps(kNormalizeEpsilon), d.p);
    return math::float3(_mm_and_ps(ok, (math::rsqrt(d) * v).p));
}

// The rotation of a rotation vector: axis v / |v|, angle |v|, with the
// polynomial half-angle sine and cosine; the identity for |v| = 0.
inline math::float4 RotationVectorToQuaternion(const math::float3& v)
{
    using namespace math::detail;
    const __m128 d = math::dot(v, v).p;
    const __m128 len = _mm_sqrt_ps(d);
    __m128 s, c;
    sincos<math::kPrecisionHigh>(_mm_mul_ps(len, _mm_set1_ps(0.5f)), s, c);
    const __m128 nonZero = _mm_cmplt_ps(_mm_setzero_ps(), d);
    // s / |v| on the axis lanes, c in the fourth.
    const __m128 axisScale = _mm_and_ps(nonZero, _mm_div_ps(s, len));
    const __m128 xyz = _mm_mul_ps(v.p, axisScale);
    const __m128 w = fsel(_mm_set1_ps(1.0f), c, nonZero);
    const __m128 zw = _mm_shuffle_ps(xyz, w, MATH_SHUFFLE(2, 2, 0, 0)); // z z w w
    return math::float4(_mm_shuffle_ps(xyz, zw, MATH_SHUFFLE(0, 1, 0, 2)));
}

// Exact component-wise equality (+0.0 equals -0.0; NaN equals nothing) of
// lanes x, y, z or of all four.
inline bool EqualXYZ(const math::float3& a, const math::float3& b)
{
    return (_mm_movemask_ps(_mm_cmpeq_ps(a.p, b.p)) & 7) == 7;
}
inline bool EqualXYZW(const math::float4& a, const math::float4& b)
{
    return _mm_movemask_ps(_mm_cmpeq_ps(a.p, b.p)) == 15;
}
} // namespace TransformSpaceMath
