#pragma once

// Quaternions are plain float4 values (x, y, z, w), w the real part.
// quatMul(a, b) rotates by b first, then by a.

#include "Runtime/Math/Simd/vec-math.h"

namespace math
{
namespace detail
{
inline __m128 conjMask()
{
    return _mm_castsi128_ps(_mm_setr_epi32(int(0x80000000u), int(0x80000000u), int(0x80000000u), 0));
}
template<int A, int B, int C, int D>
inline __m128 swz(__m128 v)
{
    return _mm_shuffle_ps(v, v, MATH_SHUFFLE(A, B, C, D));
}
} // namespace detail

inline float4 quatConj(const float4& q)
{
    return float4(_mm_xor_ps(q.p, detail::conjMask()));
}

inline float4 quatMul(const float4& a, const float4& b)
{
    using detail::swz;
    __m128 t1 = _mm_mul_ps(swz<0, 3, 1, 2>(b.p), swz<1, 3, 2, 0>(a.p));
    __m128 t2 = _mm_mul_ps(swz<2, 0, 2, 0>(b.p), swz<3, 0, 1, 2>(a.p));
    __m128 t3 = _mm_mul_ps(swz<3, 2, 0, 1>(b.p), swz<2, 2, 3, 3>(a.p));
    __m128 t4 = _mm_mul_ps(swz<1, 1, 3, 3>(b.p), swz<0, 1, 0, 1>(a.p));
    __m128 s = _mm_sub_ps(_mm_sub_ps(_mm_sub_ps(t1, t2), t3), t4);
    return float4(_mm_xor_ps(swz<2, 3, 0, 1>(s), detail::conjMask()));
}

// v + (R - I) v, the columns of R - I formed from q alone; q is not
// normalized.
inline float3 quatMulVec(const float4& q, const float3& v)
{
    using detail::swz;
    const __m128 f0 = _mm_setr_ps(-2.0f, 2.0f, -2.0f, 0.0f);
    const __m128 f1 = _mm_setr_ps(2.0f, -2.0f, -2.0f, 0.0f);
    const __m128 f2 = _mm_setr_ps(-2.0f, -2.0f, 2.0f, 0.0f);
    __m128 xxx = swz<0, 0, 0, 0>(q.p);
    __m128 yyy = swz<1, 1, 1, 1>(q.p);
    __m128 zzz = swz<2, 2, 2, 2>(q.p);
    __m128 yxw = swz<1, 0, 3, 3>(q.p);
    __m128 zwx = swz<2, 3, 0, 0>(q.p);
    __m128 wzy = swz<3, 2, 1, 1>(q.p);
    __m128 c0 = _mm_sub_ps(_mm_mul_ps(_mm_mul_ps(yyy, f0), yxw), _mm_mul_ps(_mm_mul_ps(zzz, f1), zwx));
    __m128 c1 = _mm_sub_ps(_mm_mul_ps(_mm_mul_ps(zzz, f2), wzy), _mm_mul_ps(_mm_mul_ps(xxx, f0), yxw));
    __m128 c2 = _mm_sub_ps(_mm_mul_ps(_mm_mul_ps(xxx, f1), zwx), _mm_mul_ps(_mm_mul_ps(yyy, f2), wzy));
    __m128 vx = swz<0, 0, 0, 0>(v.p);
    __m128 vy = swz<1, 1, 1, 1>(v.p);
    __m128 vz = swz<2, 2, 2, 2>(v.p);
    __m128 r = _mm_add_ps(_mm_add_ps(_mm_mul_ps(c1, vy), _mm_mul_ps(c2, vz)), _mm_add_ps(_mm_mul_ps(c0, vx), v.p));
    return float3(r);
}

// Exact unit length, or the identity when the squared length is at most
// 1e-30 or NaN.
inline float4 quatNormalize(const float4& q)
{
    float1 d = dot(q, q);
    __m128 u = _mm_div_ps(q.p, _mm_sqrt_ps(d.p));
    __m128 mask = _mm_cmplt_ps(detail::cst(0x0DA24260u), d.p);
    return float4(detail::fsel(_mm_setr_ps(0.0f, 0.0f, 0.0f, 1.0f), u, mask));
}
} // namespace math
