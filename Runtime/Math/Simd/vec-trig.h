#pragma once

// Sine, cosine, tangent and their inverses on every lane, branch-free and
// table-free, at high (the plain names) and medium precision.
//
// The forward functions reduce the angle to a signed quarter turn y and
// evaluate an odd polynomial for sin(2*pi*y). The inverse functions share one
// arctangent polynomial on [-1, 1], folded with atan(q) = pi/2 - atan(1/q).
// Every step is one rounded single-precision operation in a fixed order, so
// the results are the same bits on every SSE3 processor, except where a
// reciprocal estimate takes part (the fold of the inverse functions).

#include "Runtime/Math/Simd/vec-math.h"

namespace math
{
enum Precision
{
    kPrecisionHigh,
    kPrecisionMedium
};

namespace detail
{
template<Precision P>
inline __m128 sinPoly(__m128 y)
{
    __m128 y2 = _mm_mul_ps(y, y);
    __m128 y4 = _mm_mul_ps(y2, y2);
    if (P == kPrecisionHigh)
    {
        __m128 y8 = _mm_mul_ps(y4, y4);
        __m128 a = _mm_add_ps(_mm_mul_ps(y2, cst(0xc2992322u)), cst(0x42a33422u));
        a = _mm_mul_ps(a, y4);
        __m128 b = _mm_add_ps(_mm_mul_ps(y2, cst(0xc2255ddcu)), cst(0x40c90fdau));
        __m128 s = _mm_add_ps(a, b);
        s = _mm_add_ps(s, _mm_mul_ps(y8, cst(0x421ea0cdu)));
        return _mm_mul_ps(s, y);
    }
    __m128 s = _mm_add_ps(_mm_add_ps(_mm_mul_ps(y2, cst(0xc22521fbu)), cst(0x40c90fdbu)), _mm_mul_ps(y4, cst(0x42981228u)));
    return _mm_mul_ps(s, y);
}

// t in turns to y = 0.25 - |t - round(t)|.
inline __m128 quarterTurn(__m128 t)
{
    __m128 r = _mm_cvtepi32_ps(detail::cvt(t));
    return _mm_sub_ps(_mm_set1_ps(0.25f), _mm_and_ps(_mm_sub_ps(t, r), cst(0x7fffffffu)));
}

template<Precision P>
inline void sincos(__m128 x, __m128& s, __m128& c)
{
    __m128 t = _mm_mul_ps(x, cst(0x3e22f983u));
    s = sinPoly<P>(quarterTurn(_mm_add_ps(t, cst(0xbe800000u))));
    c = sinPoly<P>(quarterTurn(t));
}
template<Precision P>
inline __m128 sin(__m128 x)
{
    __m128 t = _mm_add_ps(_mm_mul_ps(x, cst(0x3e22f983u)), cst(0xbe800000u));
    return sinPoly<P>(quarterTurn(t));
}
template<Precision P>
inline __m128 cos(__m128 x)
{
    return sinPoly<P>(quarterTurn(_mm_mul_ps(x, cst(0x3e22f983u))));
}
template<Precision P>
inline __m128 tan(__m128 x)
{
    __m128 s, c;
    sincos<P>(x, s, c);
    return _mm_div_ps(s, c);
}

template<Precision P>
inline __m128 atanPoly(__m128 z)
{
    __m128 z2 = _mm_mul_ps(z, z);
    __m128 z4 = _mm_mul_ps(z2, z2);
    __m128 z6 = _mm_mul_ps(z2, z4);
    if (P == kPrecisionHigh)
    {
        __m128 z8 = _mm_mul_ps(z2, z6);
        __m128 z10 = _mm_mul_ps(z2, z8);
        __m128 z12 = _mm_mul_ps(z2, z10);
        __m128 p = _mm_add_ps(_mm_mul_ps(z2, cst(0xbeaaa1a8u)), cst(0x3f7ffff7u));
        p = _mm_add_ps(_mm_mul_ps(z4, cst(0x3e4b9639u)), p);
        p = _mm_add_ps(_mm_mul_ps(z6, cst(0xbe0a1c0fu)), p);
        p = _mm_add_ps(_mm_mul_ps(z8, cst(0x3dabc4bfu)), p);
        p = _mm_add_ps(_mm_mul_ps(z10, cst(0xbd179b18u)), p);
        p = _mm_add_ps(_mm_mul_ps(z12, cst(0x3c00d1c0u)), p);
        return _mm_mul_ps(p, z);
    }
    __m128 p = _mm_add_ps(_mm_mul_ps(z2, cst(0xbea6843fu)), cst(0x3f7ff309u));
    p = _mm_add_ps(_mm_mul_ps(z4, cst(0x3e1cd702u)), p);
    p = _mm_add_ps(_mm_mul_ps(z6, cst(0xbd2d6cf1u)), p);
    return _mm_mul_ps(p, z);
}

// atan(q) for q >= 0 or NaN, in [0, pi/2].
template<Precision P>
inline __m128 atanKernel(__m128 q)
{
    __m128 m = _mm_cmplt_ps(_mm_set1_ps(1.0f), q);
    __m128 a = atanPoly<P>(fsel(q, rcp(q), m));
    return fsel(a, _mm_sub_ps(cst(0x3fc90fdbu), a), m);
}

inline __m128 signBit(__m128 x)
{
    return _mm_and_ps(x, cst(0x80000000u));
}
inline __m128 absolute(__m128 x)
{
    return _mm_and_ps(x, cst(0x7fffffffu));
}

template<Precision P>
inline __m128 atan(__m128 x)
{
    __m128 m = _mm_cmplt_ps(_mm_set1_ps(1.0f), absolute(x));
    __m128 a = atanPoly<P>(fsel(x, rcp(x), m));
    __m128 s = _mm_or_ps(cst(0x3fc90fdbu), signBit(x));
    return fsel(a, _mm_sub_ps(s, a), m);
}
template<Precision P>
inline __m128 acos(__m128 x)
{
    __m128 w = _mm_sub_ps(_mm_set1_ps(1.0f), _mm_mul_ps(x, x));
    __m128 A = atanKernel<P>(absolute(_mm_div_ps(_mm_sqrt_ps(w), x)));
    __m128 negative = _mm_castsi128_ps(_mm_srai_epi32(_mm_castps_si128(x), 31));
    return fsel(A, _mm_sub_ps(cst(0x40490fdbu), A), negative);
}
template<Precision P>
inline __m128 asin(__m128 x)
{
    __m128 w = _mm_sub_ps(_mm_set1_ps(1.0f), _mm_mul_ps(x, x));
    __m128 A = atanKernel<P>(absolute(_mm_mul_ps(rsqrt(w), x)));
    return _mm_xor_ps(A, signBit(x));
}
template<Precision P>
inline __m128 atan2(__m128 y, __m128 x)
{
    __m128 A = atanKernel<P>(absolute(_mm_div_ps(y, x)));
    __m128 negative = _mm_castsi128_ps(_mm_srai_epi32(_mm_castps_si128(x), 31));
    A = fsel(A, _mm_sub_ps(cst(0x40490fdbu), A), negative);
    return _mm_xor_ps(A, signBit(y));
}
} // namespace detail

#define MATH_TRIG_UNARY(name)                                           \
    template<Precision P = kPrecisionHigh>                              \
    inline float4 name(const float4& x)                                 \
    {                                                                   \
        return float4(detail::name<P>(x.p));                            \
    }                                                                   \
    template<Precision P = kPrecisionHigh>                              \
    inline float3 name(const float3& x)                                 \
    {                                                                   \
        return float3(detail::name<P>(x.p));                            \
    }                                                                   \
    template<Precision P = kPrecisionHigh>                              \
    inline float2 name(const float2& x)                                 \
    {                                                                   \
        return float2(detail::name<P>(x.reg()));                        \
    }                                                                   \
    template<Precision P = kPrecisionHigh>                              \
    inline float1 name(const float1& x)                                 \
    {                                                                   \
        return float1(detail::name<P>(x.p));                            \
    }

MATH_TRIG_UNARY(sin)
MATH_TRIG_UNARY(cos)
MATH_TRIG_UNARY(tan)
MATH_TRIG_UNARY(acos)
MATH_TRIG_UNARY(asin)
MATH_TRIG_UNARY(atan)

template<Precision P = kPrecisionHigh>
inline float4 atan2(const float4& y, const float4& x)
{
    return float4(detail::atan2<P>(y.p, x.p));
}
template<Precision P = kPrecisionHigh>
inline float3 atan2(const float3& y, const float3& x)
{
    return float3(detail::atan2<P>(y.p, x.p));
}
template<Precision P = kPrecisionHigh>
inline float2 atan2(const float2& y, const float2& x)
{
    return float2(detail::atan2<P>(y.reg(), x.reg()));
}
template<Precision P = kPrecisionHigh>
inline float1 atan2(const float1& y, const float1& x)
{
    return float1(detail::atan2<P>(y.p, x.p));
}

// Sine and cosine from one reduction; bit for bit those of sin and cos.
template<Precision P = kPrecisionHigh>
inline void sincos(const float4& x, float4& s, float4& c)
{
    detail::sincos<P>(x.p, s.p, c.p);
}
template<Precision P = kPrecisionHigh>
inline void sincos(const float3& x, float3& s, float3& c)
{
    detail::sincos<P>(x.p, s.p, c.p);
}
template<Precision P = kPrecisionHigh>
inline void sincos(const float2& x, float2& s, float2& c)
{
    __m128 rs, rc;
    detail::sincos<P>(x.reg(), rs, rc);
    s = float2(rs);
    c = float2(rc);
}
template<Precision P = kPrecisionHigh>
inline void sincos(const float1& x, float1& s, float1& c)
{
    detail::sincos<P>(x.p, s.p, c.p);
}
} // namespace math
