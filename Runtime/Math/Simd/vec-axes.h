#pragma once

// Joint rotation axes: how the rotation of one skeleton joint corresponds to
// three values, each an angle divided by its limit (-1 at the lower limit, 0
// for no rotation, 1 at the upper limit).
//
// Inside the conversions the rotation is taken into the joint's frame,
// r = conj(m_PreQ) * q * m_PostQ, and read in one of four parametrisations:
//   0 (and any value but 1, 2, 3): the tangents of the half angles,
//   1: a twist about x followed by a swing about an axis in the y-z plane,
//   2: the swing followed by the twist,
//   3: Euler angles in the order XYZ.

#include <cmath>
#include <cstdint>

#include "Runtime/Math/EulerRotation.h"
#include "Runtime/Math/Simd/vec-euler.h"
#include "Runtime/Math/Simd/vec-trig.h"

namespace math
{
struct Limit
{
    float3 m_Min; // lower limit of each angle in radians, normally negative
    float3 m_Max; // upper limit of each angle in radians, normally positive
};

struct Axes
{
    float4 m_PreQ;
    float4 m_PostQ;
    float3 m_Sgn; // only the sign bit of each lane counts
    Limit m_Limit;
    float m_Length = 0.0f; // carried with the axes; the conversions do not read it
    uint32_t m_Type = 0;
};

static_assert(sizeof(Limit) == 32 && alignof(Limit) == 16, "Limit is two 16-byte vectors");
static_assert(sizeof(Axes) == 96 && alignof(Axes) == 16, "Axes is five 16-byte vectors, a length and a type, padded");

namespace detail
{
// Per lane: the candidate for a negative, a positive or a zero (or NaN) limit.
inline __m128 byLimitSign(__m128 limit, __m128 ifNegative, __m128 ifPositive)
{
    __m128 negative = _mm_cmplt_ps(limit, _mm_setzero_ps());
    __m128 positive = _mm_cmplt_ps(_mm_setzero_ps(), limit);
    return _mm_or_ps(_mm_and_ps(negative, ifNegative), _mm_and_ps(positive, ifPositive));
}

// Angles to values: each side of zero divided by the magnitude of its limit.
inline __m128 anglesToValues(__m128 a, const Limit& limit)
{
    __m128 mn = limit.m_Min.p, mx = limit.m_Max.p;
    __m128 lower = byLimitSign(mn, _mm_div_ps(_mm_xor_ps(a, cst(0x80000000u)), mn), a);
    __m128 upper = byLimitSign(mx, a, _mm_div_ps(a, mx));
    return fsel(upper, lower, _mm_cmplt_ps(a, _mm_setzero_ps()));
}

// Values to angles, the inverse of anglesToValues.
inline __m128 valuesToAngles(__m128 v, const Limit& limit)
{
    __m128 mn = limit.m_Min.p, mx = limit.m_Max.p;
    __m128 lower = byLimitSign(mn, _mm_xor_ps(_mm_mul_ps(mn, v), cst(0x80000000u)), v);
    __m128 upper = byLimitSign(mx, v, _mm_mul_ps(v, mx));
    return fsel(upper, lower, _mm_cmplt_ps(v, _mm_setzero_ps()));
}

inline __m128 perLane(float (*f)(float), __m128 x)
{
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, x);
    return _mm_setr_ps(f(lanes[0]), f(lanes[1]), f(lanes[2]), 0.0f);
}
} // namespace detail

// The three values of the joint for the rotation q, which need not be of unit
// length.
inline float3 quatToAxes(const Axes& axes, const float4& q)
{
    using detail::swz;
    const float4 r = normalize(quatMul(quatConj(axes.m_PreQ), quatMul(q, axes.m_PostQ)));
    __m128 a;
    if (axes.m_Type == 3)
        a = quatToEuler(r, kRotationOrderXYZ).p;
    else
    {
        // The half-angle tangents; a half turn (w near 0) divides by the
        // smallest divisor instead, whatever the sign of w.
        const __m128 eps = detail::cst(0x358637BDu);
        __m128 w = swz<3, 3, 3, 3>(r.p);
        __m128 small = _mm_cmplt_ps(_mm_and_ps(w, detail::cst(0x7FFFFFFFu)), eps);
        __m128 t = _mm_div_ps(r.p, detail::fsel(w, eps, small));
        if (axes.m_Type == 1 || axes.m_Type == 2)
        {
            __m128 tx = swz<0, 0, 0, 0>(t), ty = swz<1, 1, 1, 1>(t), tz = swz<2, 2, 2, 2>(t);
            __m128 d = _mm_add_ps(_mm_mul_ps(tx, tx), _mm_set1_ps(1.0f));
            __m128 u, v;
            if (axes.m_Type == 1)
            {
                u = _mm_sub_ps(ty, _mm_mul_ps(tz, tx));
                v = _mm_add_ps(_mm_mul_ps(ty, tx), tz);
            }
            else
            {
                u = _mm_add_ps(_mm_mul_ps(tz, tx), ty);
                v = _mm_sub_ps(tz, _mm_mul_ps(ty, tx));
            }
            __m128 yz = _mm_div_ps(_mm_unpacklo_ps(u, v), d); // u v u v
            t = _mm_shuffle_ps(_mm_unpacklo_ps(t, yz), yz, MATH_SHUFFLE(0, 1, 1, 1));
        }
        t = detail::chgsign(t, axes.m_Sgn.p);
        __m128 h = detail::perLane(::atanf, t);
        a = _mm_add_ps(h, h);
    }
    return float3(detail::anglesToValues(a, axes.m_Limit));
}

// The unit quaternion of the joint rotation that the three values stand for.
inline float4 axesToQuat(const Axes& axes, const float3& v)
{
    const __m128 angles = detail::valuesToAngles(v.p, axes.m_Limit);
    float4 q;
    if (axes.m_Type == 3)
    {
        // The values are angles divided by the limits here too, so they are
        // scaled back before they are read as Euler angles.
        q = eulerToQuat(float3(angles), kRotationOrderXYZ);
    }
    else
    {
        // Wrapped to at most pi in magnitude; the half angle is kept inside
        // +-pi/2 so that its tangent stays finite (a NaN becomes the lower
        // clamp).
        const __m128 pi = detail::cst(0x40490FDBu);
        __m128 m = _mm_sub_ps(detail::fmod(_mm_add_ps(detail::absolute(angles), pi), detail::cst(0x40C90FDBu)), pi);
        m = detail::chgsign(m, angles);
        __m128 h = _mm_mul_ps(m, _mm_set1_ps(0.5f));
        h = _mm_min_ps(_mm_max_ps(h, detail::cst(0xBFC90FD3u)), detail::cst(0x3FC90FD3u));
        __m128 t = detail::chgsign(detail::tan<kPrecisionHigh>(h), axes.m_Sgn.p);
        using detail::swz;
        __m128 tx = swz<0, 0, 0, 0>(t), ty = swz<1, 1, 1, 1>(t), tz = swz<2, 2, 2, 2>(t);
        __m128 j = t;
        if (axes.m_Type == 1)
            j = _mm_unpacklo_ps(_mm_unpacklo_ps(t, _mm_sub_ps(tz, _mm_mul_ps(ty, tx))),
                                _mm_unpacklo_ps(_mm_add_ps(_mm_mul_ps(tx, tz), ty), _mm_setzero_ps()));
        else if (axes.m_Type == 2)
            j = _mm_unpacklo_ps(_mm_unpacklo_ps(t, _mm_add_ps(_mm_mul_ps(tx, ty), tz)),
                                _mm_unpacklo_ps(_mm_sub_ps(ty, _mm_mul_ps(tx, tz)), _mm_setzero_ps()));
        j = detail::insert<3>(j, _mm_set1_ps(1.0f));
        q = normalize(float4(j));
    }
    return normalize(quatMul(axes.m_PreQ, quatMul(q, quatConj(axes.m_PostQ))));
}
} // namespace math
