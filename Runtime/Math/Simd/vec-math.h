#pragma once

// Operators, comparisons and masks; bit casts, conversions and selection;
// sign, rounding and classification; reciprocal and square-root
// approximations; clamping and reductions; vector geometry; angle units,
// powers, remainders and interpolation.
//
// Everything is branch-free on whole registers. Where NaN or -0 results
// depend on it, the lane minimum and maximum get their operands in a fixed
// order: MINPS and MAXPS return the second operand when either is NaN.

#include <cmath>

#include "Runtime/Logging/Assertions.h"
#include "Runtime/Math/Simd/vec-types.h"

namespace math
{
namespace detail
{
inline __m128 reg(const float4& v)
{
    return v.p;
}
inline __m128 reg(const float3& v)
{
    return v.p;
}
inline __m128 reg(const float2& v)
{
    return v.reg();
}
inline __m128 reg(const float1& v)
{
    return v.p;
}
inline __m128i reg(const int4& v)
{
    return v.p;
}
inline __m128i reg(const int3& v)
{
    return v.p;
}
inline __m128i reg(const int2& v)
{
    return v.reg();
}
inline __m128i reg(const int1& v)
{
    return v.p;
}

template<typename T>
struct Mask;
template<>
struct Mask<float4>
{
    typedef int4 type;
};
template<>
struct Mask<float3>
{
    typedef int3 type;
};
template<>
struct Mask<float2>
{
    typedef int2 type;
};
template<>
struct Mask<float1>
{
    typedef int1 type;
};

inline __m128 cst(unsigned bits)
{
    return _mm_castsi128_ps(_mm_set1_epi32(int(bits)));
}
inline __m128 fsel(__m128 a, __m128 b, __m128 m)
{
    return _mm_or_ps(_mm_andnot_ps(m, a), _mm_and_ps(m, b));
}
inline __m128i isel(__m128i a, __m128i b, __m128i m)
{
    return _mm_or_si128(_mm_andnot_si128(m, a), _mm_and_si128(m, b));
}

// Low 32 bits of the lane products (SSE2 has no packed 32-bit multiply).
inline __m128i mul32(__m128i a, __m128i b)
{
    __m128i even = _mm_mul_epu32(a, b);
    __m128i odd = _mm_mul_epu32(_mm_srli_si128(a, 4), _mm_srli_si128(b, 4));
    return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                              _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
}

// Lane division for the lanes of the type only: the unused lanes may hold
// zeros, which must not be divided by.
template<int N>
inline __m128i div32(__m128i a, __m128i b)
{
    alignas(16) int x[4];
    alignas(16) int y[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(x), a);
    _mm_store_si128(reinterpret_cast<__m128i*>(y), b);
    for (int i = 0; i < N; ++i)
    {
        Assert(y[i] != 0);
        x[i] /= y[i];
    }
    for (int i = N; i < 4; ++i)
        x[i] = 0;
    return _mm_load_si128(reinterpret_cast<const __m128i*>(x));
}

inline __m128i imax(__m128i a, __m128i b)
{
    return isel(a, b, _mm_cmpgt_epi32(b, a));
}
inline __m128i imin(__m128i a, __m128i b)
{
    return _mm_sub_epi32(b, _mm_and_si128(_mm_sub_epi32(b, a), _mm_cmpgt_epi32(b, a)));
}

inline int movemask(__m128i m)
{
    return _mm_movemask_ps(_mm_castsi128_ps(m));
}
} // namespace detail

// ---------------------------------------------------------------------------
// Float vector operators.
#define MATH_FLOAT_VECTOR_OPS(T, M)                                                                     \
    inline T operator+(const T& a, const T& b)                                                          \
    {                                                                                                   \
        return T(_mm_add_ps(detail::reg(a), detail::reg(b)));                                           \
    }                                                                                                   \
    inline T operator-(const T& a, const T& b)                                                          \
    {                                                                                                   \
        return T(_mm_sub_ps(detail::reg(a), detail::reg(b)));                                           \
    }                                                                                                   \
    inline T operator*(const T& a, const T& b)                                                          \
    {                                                                                                   \
        return T(_mm_mul_ps(detail::reg(a), detail::reg(b)));                                           \
    }                                                                                                   \
    inline T operator/(const T& a, const T& b)                                                          \
    {                                                                                                   \
        return T(_mm_div_ps(detail::reg(a), detail::reg(b)));                                           \
    }                                                                                                   \
    inline T operator-(const T& a)                                                                      \
    {                                                                                                   \
        return T(_mm_xor_ps(detail::reg(a), detail::cst(0x80000000u)));                                \
    }                                                                                                   \
    inline T operator+(const T& a)                                                                      \
    {                                                                                                   \
        return a;                                                                                       \
    }                                                                                                   \
    inline T& operator+=(T& a, const T& b)                                                              \
    {                                                                                                   \
        return a = a + b;                                                                               \
    }                                                                                                   \
    inline T& operator-=(T& a, const T& b)                                                              \
    {                                                                                                   \
        return a = a - b;                                                                               \
    }                                                                                                   \
    inline T& operator*=(T& a, const T& b)                                                              \
    {                                                                                                   \
        return a = a * b;                                                                               \
    }                                                                                                   \
    inline T& operator/=(T& a, const T& b)                                                              \
    {                                                                                                   \
        return a = a / b;                                                                               \
    }                                                                                                   \
    inline T& operator++(T& a)                                                                          \
    {                                                                                                   \
        return a = a + T(1.0f);                                                                         \
    }                                                                                                   \
    inline T& operator--(T& a)                                                                          \
    {                                                                                                   \
        return a = a - T(1.0f);                                                                         \
    }                                                                                                   \
    inline T operator++(T& a, int)                                                                      \
    {                                                                                                   \
        T old = a;                                                                                      \
        a = a + T(1.0f);                                                                                \
        return old;                                                                                     \
    }                                                                                                   \
    inline T operator--(T& a, int)                                                                      \
    {                                                                                                   \
        T old = a;                                                                                      \
        a = a - T(1.0f);                                                                                \
        return old;                                                                                     \
    }                                                                                                   \
    inline M operator<(const T& a, const T& b)                                                          \
    {                                                                                                   \
        return M(_mm_castps_si128(_mm_cmplt_ps(detail::reg(a), detail::reg(b))));                      \
    }                                                                                                   \
    inline M operator<=(const T& a, const T& b)                                                         \
    {                                                                                                   \
        return M(_mm_castps_si128(_mm_cmple_ps(detail::reg(a), detail::reg(b))));                      \
    }                                                                                                   \
    inline M operator>(const T& a, const T& b)                                                          \
    {                                                                                                   \
        return M(_mm_castps_si128(_mm_cmplt_ps(detail::reg(b), detail::reg(a))));                      \
    }                                                                                                   \
    inline M operator>=(const T& a, const T& b)                                                         \
    {                                                                                                   \
        return M(_mm_castps_si128(_mm_cmple_ps(detail::reg(b), detail::reg(a))));                      \
    }                                                                                                   \
    inline M operator==(const T& a, const T& b)                                                         \
    {                                                                                                   \
        return M(_mm_castps_si128(_mm_cmpeq_ps(detail::reg(a), detail::reg(b))));                      \
    }                                                                                                   \
    inline M operator!=(const T& a, const T& b)                                                         \
    {                                                                                                   \
        return M(_mm_castps_si128(_mm_cmpneq_ps(detail::reg(a), detail::reg(b))));                     \
    }

MATH_FLOAT_VECTOR_OPS(float4, int4)
MATH_FLOAT_VECTOR_OPS(float3, int3)
MATH_FLOAT_VECTOR_OPS(float2, int2)

// Integer vector operators; N is the number of lanes that division touches.
#define MATH_INT_VECTOR_OPS(T, N)                                                                     \
    inline T operator+(const T& a, const T& b)                                                        \
    {                                                                                                 \
        return T(_mm_add_epi32(detail::reg(a), detail::reg(b)));                                      \
    }                                                                                                 \
    inline T operator-(const T& a, const T& b)                                                        \
    {                                                                                                 \
        return T(_mm_sub_epi32(detail::reg(a), detail::reg(b)));                                      \
    }                                                                                                 \
    inline T operator*(const T& a, const T& b)                                                        \
    {                                                                                                 \
        return T(detail::mul32(detail::reg(a), detail::reg(b)));                                      \
    }                                                                                                 \
    inline T operator/(const T& a, const T& b)                                                        \
    {                                                                                                 \
        return T(detail::div32<N>(detail::reg(a), detail::reg(b)));                                   \
    }                                                                                                 \
    inline T operator-(const T& a)                                                                    \
    {                                                                                                 \
        return T(_mm_sub_epi32(_mm_setzero_si128(), detail::reg(a)));                                 \
    }                                                                                                 \
    inline T operator+(const T& a)                                                                    \
    {                                                                                                 \
        return a;                                                                                     \
    }                                                                                                 \
    inline T operator&(const T& a, const T& b)                                                        \
    {                                                                                                 \
        return T(_mm_and_si128(detail::reg(a), detail::reg(b)));                                      \
    }                                                                                                 \
    inline T operator|(const T& a, const T& b)                                                        \
    {                                                                                                 \
        return T(_mm_or_si128(detail::reg(a), detail::reg(b)));                                       \
    }                                                                                                 \
    inline T operator^(const T& a, const T& b)                                                        \
    {                                                                                                 \
        return T(_mm_xor_si128(detail::reg(a), detail::reg(b)));                                      \
    }                                                                                                 \
    inline T operator~(const T& a)                                                                    \
    {                                                                                                 \
        return T(_mm_xor_si128(detail::reg(a), _mm_set1_epi32(-1)));                                  \
    }                                                                                                 \
    inline T operator<<(const T& a, int n)                                                            \
    {                                                                                                 \
        return T(_mm_sll_epi32(detail::reg(a), _mm_cvtsi32_si128(n)));                                \
    }                                                                                                 \
    inline T operator>>(const T& a, int n)                                                            \
    {                                                                                                 \
        return T(_mm_sra_epi32(detail::reg(a), _mm_cvtsi32_si128(n)));                                \
    }                                                                                                 \
    inline T shiftRightLogical(const T& a, int n)                                                     \
    {                                                                                                 \
        return T(_mm_srl_epi32(detail::reg(a), _mm_cvtsi32_si128(n)));                                \
    }                                                                                                 \
    inline T& operator+=(T& a, const T& b)                                                            \
    {                                                                                                 \
        return a = a + b;                                                                             \
    }                                                                                                 \
    inline T& operator-=(T& a, const T& b)                                                            \
    {                                                                                                 \
        return a = a - b;                                                                             \
    }                                                                                                 \
    inline T& operator*=(T& a, const T& b)                                                            \
    {                                                                                                 \
        return a = a * b;                                                                             \
    }                                                                                                 \
    inline T& operator/=(T& a, const T& b)                                                            \
    {                                                                                                 \
        return a = a / b;                                                                             \
    }                                                                                                 \
    inline T& operator&=(T& a, const T& b)                                                            \
    {                                                                                                 \
        return a = a & b;                                                                             \
    }                                                                                                 \
    inline T& operator|=(T& a, const T& b)                                                            \
    {                                                                                                 \
        return a = a | b;                                                                             \
    }                                                                                                 \
    inline T& operator^=(T& a, const T& b)                                                            \
    {                                                                                                 \
        return a = a ^ b;                                                                             \
    }                                                                                                 \
    inline T& operator<<=(T& a, int n)                                                                \
    {                                                                                                 \
        return a = a << n;                                                                            \
    }                                                                                                 \
    inline T& operator>>=(T& a, int n)                                                                \
    {                                                                                                 \
        return a = a >> n;                                                                            \
    }

#define MATH_INT_VECTOR_INC(T)                   \
    inline T& operator++(T& a)                   \
    {                                            \
        return a = a + T(1);                     \
    }                                            \
    inline T& operator--(T& a)                   \
    {                                            \
        return a = a - T(1);                     \
    }                                            \
    inline T operator++(T& a, int)               \
    {                                            \
        T old = a;                               \
        a = a + T(1);                            \
        return old;                              \
    }                                            \
    inline T operator--(T& a, int)               \
    {                                            \
        T old = a;                               \
        a = a - T(1);                            \
        return old;                              \
    }

#define MATH_INT_VECTOR_COMPARE(T)                                                  \
    inline T operator>(const T& a, const T& b)                                      \
    {                                                                               \
        return T(_mm_cmpgt_epi32(detail::reg(a), detail::reg(b)));                  \
    }                                                                               \
    inline T operator<(const T& a, const T& b)                                      \
    {                                                                               \
        return T(_mm_cmpgt_epi32(detail::reg(b), detail::reg(a)));                  \
    }                                                                               \
    inline T operator==(const T& a, const T& b)                                     \
    {                                                                               \
        return T(_mm_cmpeq_epi32(detail::reg(a), detail::reg(b)));                  \
    }                                                                               \
    inline T operator!=(const T& a, const T& b)                                     \
    {                                                                               \
        return ~(a == b);                                                           \
    }                                                                               \
    inline T operator<=(const T& a, const T& b)                                     \
    {                                                                               \
        return ~(a > b);                                                            \
    }                                                                               \
    inline T operator>=(const T& a, const T& b)                                     \
    {                                                                               \
        return ~(a < b);                                                            \
    }

MATH_INT_VECTOR_OPS(int4, 4)
MATH_INT_VECTOR_OPS(int3, 3)
MATH_INT_VECTOR_OPS(int2, 2)
MATH_INT_VECTOR_INC(int4)
MATH_INT_VECTOR_INC(int3)
MATH_INT_VECTOR_INC(int2)
MATH_INT_VECTOR_COMPARE(int4)
MATH_INT_VECTOR_COMPARE(int3)
MATH_INT_VECTOR_COMPARE(int2)

// ---------------------------------------------------------------------------
// One-lane types behave like scalars. The mixed overloads with plain scalars
// keep expressions such as f1 + 1.0f from being ambiguous with the built-in
// operators reached through the conversion to float.
#define MATH_ONE_LANE_BINARY(T, S, op, body)           \
    inline T operator op(const T& a, const T& b)       \
    {                                                  \
        return body;                                   \
    }                                                  \
    inline T operator op(const T& a, S s)              \
    {                                                  \
        return a op T(s);                              \
    }                                                  \
    inline T operator op(S s, const T& b)              \
    {                                                  \
        return T(s) op b;                              \
    }                                                  \
    inline T& operator op##=(T& a, const T& b)         \
    {                                                  \
        return a = a op b;                             \
    }

#define MATH_ONE_LANE_COMPARE(T, S, op, body)          \
    inline int1 operator op(const T& a, const T& b)    \
    {                                                  \
        return int1(_mm_and_si128(body, _mm_set1_epi32(1))); \
    }                                                  \
    inline int1 operator op(const T& a, S s)           \
    {                                                  \
        return a op T(s);                              \
    }                                                  \
    inline int1 operator op(S s, const T& b)           \
    {                                                  \
        return T(s) op b;                              \
    }

MATH_ONE_LANE_BINARY(float1, float, +, float1(_mm_add_ps(a.p, b.p)))
MATH_ONE_LANE_BINARY(float1, float, -, float1(_mm_sub_ps(a.p, b.p)))
MATH_ONE_LANE_BINARY(float1, float, *, float1(_mm_mul_ps(a.p, b.p)))
MATH_ONE_LANE_BINARY(float1, float, /, float1(_mm_div_ps(a.p, b.p)))
MATH_ONE_LANE_COMPARE(float1, float, <, _mm_castps_si128(_mm_cmplt_ps(a.p, b.p)))
MATH_ONE_LANE_COMPARE(float1, float, <=, _mm_castps_si128(_mm_cmple_ps(a.p, b.p)))
MATH_ONE_LANE_COMPARE(float1, float, >, _mm_castps_si128(_mm_cmplt_ps(b.p, a.p)))
MATH_ONE_LANE_COMPARE(float1, float, >=, _mm_castps_si128(_mm_cmple_ps(b.p, a.p)))
MATH_ONE_LANE_COMPARE(float1, float, ==, _mm_castps_si128(_mm_cmpeq_ps(a.p, b.p)))
MATH_ONE_LANE_COMPARE(float1, float, !=, _mm_castps_si128(_mm_cmpneq_ps(a.p, b.p)))
inline float1 operator-(const float1& a)
{
    return float1(_mm_xor_ps(a.p, detail::cst(0x80000000u)));
}

MATH_ONE_LANE_BINARY(int1, int, +, int1(_mm_add_epi32(a.p, b.p)))
MATH_ONE_LANE_BINARY(int1, int, -, int1(_mm_sub_epi32(a.p, b.p)))
MATH_ONE_LANE_BINARY(int1, int, *, int1(detail::mul32(a.p, b.p)))
MATH_ONE_LANE_BINARY(int1, int, /, int1(int(a) / int(b)))
MATH_ONE_LANE_BINARY(int1, int, &, int1(_mm_and_si128(a.p, b.p)))
MATH_ONE_LANE_BINARY(int1, int, |, int1(_mm_or_si128(a.p, b.p)))
MATH_ONE_LANE_BINARY(int1, int, ^, int1(_mm_xor_si128(a.p, b.p)))
MATH_ONE_LANE_COMPARE(int1, int, >, _mm_cmpgt_epi32(a.p, b.p))
MATH_ONE_LANE_COMPARE(int1, int, <, _mm_cmpgt_epi32(b.p, a.p))
MATH_ONE_LANE_COMPARE(int1, int, ==, _mm_cmpeq_epi32(a.p, b.p))
MATH_ONE_LANE_COMPARE(int1, int, !=, _mm_xor_si128(_mm_cmpeq_epi32(a.p, b.p), _mm_set1_epi32(-1)))
MATH_ONE_LANE_COMPARE(int1, int, <=, _mm_xor_si128(_mm_cmpgt_epi32(a.p, b.p), _mm_set1_epi32(-1)))
MATH_ONE_LANE_COMPARE(int1, int, >=, _mm_xor_si128(_mm_cmpgt_epi32(b.p, a.p), _mm_set1_epi32(-1)))
inline int1 operator-(const int1& a)
{
    return int1(_mm_sub_epi32(_mm_setzero_si128(), a.p));
}
inline int1 operator~(const int1& a)
{
    return int1(_mm_xor_si128(a.p, _mm_set1_epi32(-1)));
}
inline int1 operator<<(const int1& a, int n)
{
    return int1(_mm_sll_epi32(a.p, _mm_cvtsi32_si128(n)));
}
inline int1 operator>>(const int1& a, int n)
{
    return int1(_mm_sra_epi32(a.p, _mm_cvtsi32_si128(n)));
}
inline int1 shiftRightLogical(const int1& a, int n)
{
    return int1(_mm_srl_epi32(a.p, _mm_cvtsi32_si128(n)));
}

// Mask reductions read the sign bit of the lanes the type has.
inline bool all(const int4& m)
{
    return detail::movemask(m.p) == 0xF;
}
inline bool all(const int3& m)
{
    return (detail::movemask(m.p) & 0x7) == 0x7;
}
inline bool all(const int2& m)
{
    return (detail::movemask(m.reg()) & 0x3) == 0x3;
}
inline bool any(const int4& m)
{
    return detail::movemask(m.p) != 0;
}
inline bool any(const int3& m)
{
    return (detail::movemask(m.p) & 0x7) != 0;
}
inline bool any(const int2& m)
{
    return (detail::movemask(m.reg()) & 0x3) != 0;
}

// ---------------------------------------------------------------------------
// Bit casts, conversions and selection.
inline int4 as_int4(const float4& v)
{
    return int4(_mm_castps_si128(v.p));
}
inline int3 as_int3(const float3& v)
{
    return int3(_mm_castps_si128(v.p));
}
inline int2 as_int2(const float2& v)
{
    return int2(_mm_castps_si128(v.reg()));
}
inline int1 as_int1(const float1& v)
{
    return int1(_mm_castps_si128(v.p));
}
inline float4 as_float4(const int4& v)
{
    return float4(_mm_castsi128_ps(v.p));
}
inline float3 as_float3(const int3& v)
{
    return float3(_mm_castsi128_ps(v.p));
}
inline float2 as_float2(const int2& v)
{
    return float2(_mm_castsi128_ps(v.reg()));
}
inline float1 as_float1(const int1& v)
{
    return float1(_mm_castsi128_ps(v.p));
}
inline int4 convert_int4(const float4& v)
{
    return int4(detail::cvtt(v.p));
}
inline int3 convert_int3(const float3& v)
{
    return int3(detail::cvtt(v.p));
}
inline int2 convert_int2(const float2& v)
{
    return int2(detail::cvtt(v.reg()));
}
inline int1 convert_int1(const float1& v)
{
    return int1(detail::cvtt(v.p));
}
inline float4 convert_float4(const int4& v)
{
    return float4(_mm_cvtepi32_ps(v.p));
}
inline float3 convert_float3(const int3& v)
{
    return float3(_mm_cvtepi32_ps(v.p));
}
inline float2 convert_float2(const int2& v)
{
    return float2(_mm_cvtepi32_ps(v.reg()));
}
inline float1 convert_float1(const int1& v)
{
    return float1(_mm_cvtepi32_ps(v.p));
}

// bitselect: each bit from b where c has a 1, from a where it has a 0.
#define MATH_BITSELECT_INT(T)                                                         \
    inline T bitselect(const T& a, const T& b, const T& c)                            \
    {                                                                                 \
        return T(detail::isel(detail::reg(a), detail::reg(b), detail::reg(c)));       \
    }
MATH_BITSELECT_INT(int4)
MATH_BITSELECT_INT(int3)
MATH_BITSELECT_INT(int2)
MATH_BITSELECT_INT(int1)
inline int bitselect(int a, int b, int c)
{
    return int((unsigned(a) & ~unsigned(c)) | (unsigned(b) & unsigned(c)));
}
#define MATH_BITSELECT_FLOAT(T, M)                                                                            \
    inline T bitselect(const T& a, const T& b, const M& c)                                                    \
    {                                                                                                         \
        return T(detail::fsel(detail::reg(a), detail::reg(b), _mm_castsi128_ps(detail::reg(c))));            \
    }
MATH_BITSELECT_FLOAT(float4, int4)
MATH_BITSELECT_FLOAT(float3, int3)
MATH_BITSELECT_FLOAT(float2, int2)
MATH_BITSELECT_FLOAT(float1, int1)
inline float bitselect(float a, float b, int c)
{
    return _mm_cvtss_f32(detail::fsel(_mm_set_ss(a), _mm_set_ss(b), _mm_castsi128_ps(_mm_cvtsi32_si128(c))));
}

// select: the vector forms look only at the sign bit of each lane of c. The
// one-lane and scalar forms take b for any non-zero condition, so that the
// 1 of a one-lane comparison selects like a mask of ~0.
inline int4 select(const int4& a, const int4& b, const int4& c)
{
    return int4(detail::isel(a.p, b.p, _mm_srai_epi32(c.p, 31)));
}
inline int select(int a, int b, int c)
{
    return c != 0 ? b : a;
}
#define MATH_SELECT_FLOAT(T, M)                                                                                    \
    inline T select(const T& a, const T& b, const M& c)                                                            \
    {                                                                                                              \
        return T(detail::fsel(detail::reg(a), detail::reg(b), _mm_castsi128_ps(_mm_srai_epi32(detail::reg(c), 31)))); \
    }
MATH_SELECT_FLOAT(float4, int4)
MATH_SELECT_FLOAT(float3, int3)
MATH_SELECT_FLOAT(float2, int2)
inline float1 select(const float1& a, const float1& b, const int1& c)
{
    __m128i m = _mm_xor_si128(_mm_cmpeq_epi32(c.p, _mm_setzero_si128()), _mm_set1_epi32(-1));
    return float1(detail::fsel(a.p, b.p, _mm_castsi128_ps(m)));
}
inline float select(float a, float b, int c)
{
    return float(select(float1(a), float1(b), int1(c)));
}

// cond: the first operand when the condition holds, the second otherwise,
// as a whole.
#define MATH_COND(T)                                                                                             \
    inline T cond(bool c, const T& a, const T& b)                                                                \
    {                                                                                                            \
        return T(detail::fsel(detail::reg(b), detail::reg(a), _mm_castsi128_ps(_mm_set1_epi32(-int(c)))));       \
    }
MATH_COND(float4)
MATH_COND(float3)
MATH_COND(float2)
MATH_COND(float1)

// ---------------------------------------------------------------------------
// Sign, rounding and classification. Rounding converts to 32-bit integers
// and back; no SSE4.1 rounding instruction is available.
namespace detail
{
inline __m128 sign(__m128 x)
{
    __m128i n = _mm_castps_si128(_mm_cmplt_ps(x, _mm_setzero_ps()));
    __m128i p = _mm_castps_si128(_mm_cmplt_ps(_mm_setzero_ps(), x));
    return _mm_cvtepi32_ps(_mm_sub_epi32(n, p));
}
inline __m128 floor(__m128 x)
{
    __m128 r = _mm_cvtepi32_ps(detail::cvt(x));
    return _mm_sub_ps(r, _mm_and_ps(_mm_cmplt_ps(x, r), _mm_set1_ps(1.0f)));
}
inline __m128 ceil(__m128 x)
{
    __m128 r = _mm_cvtepi32_ps(detail::cvt(x));
    return _mm_add_ps(r, _mm_and_ps(_mm_cmplt_ps(r, x), _mm_set1_ps(1.0f)));
}
inline __m128 trunc(__m128 x)
{
    return _mm_cvtepi32_ps(detail::cvtt(x));
}
inline __m128 round(__m128 x)
{
    return _mm_cvtepi32_ps(detail::cvt(x));
}
inline __m128 chgsign(__m128 x, __m128 y)
{
    return _mm_xor_ps(x, _mm_and_ps(y, cst(0x80000000u)));
}
inline __m128 copysign(__m128 x, __m128 y)
{
    return _mm_xor_ps(_mm_and_ps(x, cst(0x7FFFFFFFu)), _mm_and_ps(y, cst(0x80000000u)));
}
inline __m128i isfinite(__m128 x)
{
    __m128i e = _mm_set1_epi32(0x7F800000);
    __m128i inf = _mm_cmpeq_epi32(_mm_and_si128(_mm_castps_si128(x), e), e);
    return _mm_xor_si128(inf, _mm_set1_epi32(-1));
}
} // namespace detail

inline int4 sign(const int4& x)
{
    return int4(_mm_sub_epi32(_mm_srai_epi32(x.p, 31), _mm_cmpgt_epi32(x.p, _mm_setzero_si128())));
}
inline int3 sign(const int3& x)
{
    return int3(sign(int4(x.p)).p);
}
inline int2 sign(const int2& x)
{
    return int2(sign(int4(x.reg())).p);
}
inline int1 sign(const int1& x)
{
    return int1(sign(int4(x.p)).p);
}
inline int sign(int x)
{
    return int(sign(int1(x)));
}

#define MATH_FLOAT_UNARY(name)                                          \
    inline float4 name(const float4& x)                                 \
    {                                                                   \
        return float4(detail::name(x.p));                               \
    }                                                                   \
    inline float3 name(const float3& x)                                 \
    {                                                                   \
        return float3(detail::name(x.p));                               \
    }                                                                   \
    inline float2 name(const float2& x)                                 \
    {                                                                   \
        return float2(detail::name(x.reg()));                           \
    }                                                                   \
    inline float1 name(const float1& x)                                 \
    {                                                                   \
        return float1(detail::name(x.p));                               \
    }
#define MATH_FLOAT_BINARY(name)                                         \
    inline float4 name(const float4& x, const float4& y)                \
    {                                                                   \
        return float4(detail::name(x.p, y.p));                          \
    }                                                                   \
    inline float3 name(const float3& x, const float3& y)                \
    {                                                                   \
        return float3(detail::name(x.p, y.p));                          \
    }                                                                   \
    inline float2 name(const float2& x, const float2& y)                \
    {                                                                   \
        return float2(detail::name(x.reg(), y.reg()));                  \
    }                                                                   \
    inline float1 name(const float1& x, const float1& y)                \
    {                                                                   \
        return float1(detail::name(x.p, y.p));                          \
    }                                                                   \
    inline float name(float x, float y)                                 \
    {                                                                   \
        return _mm_cvtss_f32(detail::name(_mm_set_ss(x), _mm_set_ss(y))); \
    }

MATH_FLOAT_UNARY(sign)
MATH_FLOAT_UNARY(floor)
MATH_FLOAT_UNARY(ceil)
MATH_FLOAT_UNARY(trunc)
MATH_FLOAT_UNARY(round)
MATH_FLOAT_BINARY(chgsign)
MATH_FLOAT_BINARY(copysign)

// The plain float forms run the vector steps on one lane, except round,
// which rounds halves away from zero like the C library.
inline float sign(float x)
{
    return _mm_cvtss_f32(detail::sign(_mm_set_ss(x)));
}
inline float floor(float x)
{
    return _mm_cvtss_f32(detail::floor(_mm_set_ss(x)));
}
inline float ceil(float x)
{
    return _mm_cvtss_f32(detail::ceil(_mm_set_ss(x)));
}
inline float trunc(float x)
{
    return _mm_cvtss_f32(detail::trunc(_mm_set_ss(x)));
}
inline float round(float x)
{
    return ::roundf(x);
}

inline int4 isfinite(const float4& x)
{
    return int4(detail::isfinite(x.p));
}
inline int3 isfinite(const float3& x)
{
    return int3(detail::isfinite(x.p));
}
inline int2 isfinite(const float2& x)
{
    return int2(detail::isfinite(x.reg()));
}
// The one-lane form answers 1 or 0 like the one-lane comparisons.
inline int1 isfinite(const float1& x)
{
    return int1(_mm_and_si128(detail::isfinite(x.p), _mm_set1_epi32(1)));
}
inline bool isfinite(float x)
{
    return _mm_cvtsi128_si32(detail::isfinite(_mm_set_ss(x))) != 0;
}

// ---------------------------------------------------------------------------
// Reciprocal and square-root approximations.
namespace detail
{
inline __m128 rcpe(__m128 x)
{
    return _mm_mul_ps(_mm_rcp_ps(x), cst(0x3F800801u));
}
inline __m128 rsqrte(__m128 x)
{
    return _mm_mul_ps(_mm_rsqrt_ps(x), cst(0x3F800801u));
}
// Two Newton-Raphson steps on the estimate. Lanes where the steps give NaN
// (x = +-0, +-inf) keep the estimate; so do lanes whose estimate is
// infinite: the estimate reads a denormal as a zero of its sign, and the
// steps would turn its infinity into one of the opposite sign.
inline __m128 rcp(__m128 x)
{
    __m128 e = _mm_rcp_ps(x);
    __m128 a = _mm_mul_ps(_mm_sub_ps(cst(0x40000002u), _mm_mul_ps(e, x)), e);
    __m128 b = _mm_mul_ps(_mm_sub_ps(_mm_set1_ps(2.0f), _mm_mul_ps(x, a)), a);
    __m128 finite = _mm_cmpneq_ps(_mm_and_ps(e, cst(0x7FFFFFFFu)), cst(0x7F800000u));
    __m128 mask = _mm_and_ps(_mm_cmpord_ps(_mm_setzero_ps(), b), finite);
    return fsel(e, b, mask);
}
// One Newton-Raphson step on the scaled and capped estimate; an estimate of
// +inf (x = +0) overflows to +inf through the step itself. A denormal x,
// which the estimate reads as a zero, gives +inf instead of the -inf that
// the step would make of it.
inline __m128 rsqrt(__m128 x)
{
    __m128 e = _mm_min_ps(_mm_mul_ps(_mm_rsqrt_ps(x), cst(0x3F7FFFFDu)), cst(0x7F7FFFFFu));
    __m128 h = _mm_mul_ps(_mm_set1_ps(0.5f), e);
    __m128 t = _mm_mul_ps(_mm_mul_ps(x, e), e);
    __m128 r = _mm_mul_ps(_mm_sub_ps(cst(0x40400001u), t), h);
    __m128 ax = _mm_and_ps(x, cst(0x7FFFFFFFu));
    __m128 denormal = _mm_and_ps(_mm_cmplt_ps(ax, cst(0x00800000u)), _mm_cmpneq_ps(ax, _mm_setzero_ps()));
    return fsel(r, cst(0x7F800000u), denormal);
}
inline __m128 sqrt(__m128 x)
{
    return _mm_sqrt_ps(x);
}
} // namespace detail

MATH_FLOAT_UNARY(rcpe)
MATH_FLOAT_UNARY(rsqrte)
MATH_FLOAT_UNARY(rcp)
MATH_FLOAT_UNARY(rsqrt)
MATH_FLOAT_UNARY(sqrt)
inline float rcpe(float x)
{
    return _mm_cvtss_f32(_mm_mul_ss(_mm_rcp_ss(_mm_set_ss(x)), detail::cst(0x3F800801u)));
}
inline float rsqrte(float x)
{
    return _mm_cvtss_f32(_mm_mul_ss(_mm_rsqrt_ss(_mm_set_ss(x)), detail::cst(0x3F800801u)));
}
inline float rcp(float x)
{
    return 1.0f / x;
}
inline float rsqrt(float x)
{
    return _mm_cvtss_f32(detail::rsqrt(_mm_set_ss(x)));
}
inline float sqrt(float x)
{
    return _mm_cvtss_f32(_mm_sqrt_ss(_mm_set_ss(x)));
}

// ---------------------------------------------------------------------------
// Clamping and horizontal reductions.
#define MATH_SATURATE_CLAMP(T)                                                                                      \
    inline T saturate(const T& x)                                                                                   \
    {                                                                                                               \
        return T(_mm_min_ps(_mm_set1_ps(1.0f), _mm_max_ps(_mm_setzero_ps(), detail::reg(x))));                    \
    }                                                                                                               \
    inline T clamp(const T& x, const T& lo, const T& hi)                                                            \
    {                                                                                                               \
        return T(_mm_min_ps(_mm_max_ps(detail::reg(x), detail::reg(lo)), detail::reg(hi)));                        \
    }
MATH_SATURATE_CLAMP(float4)
MATH_SATURATE_CLAMP(float3)
MATH_SATURATE_CLAMP(float2)
MATH_SATURATE_CLAMP(float1)
inline float saturate(float x)
{
    return float(saturate(float1(x)));
}
inline float clamp(float x, float lo, float hi)
{
    // The packed forms: GCC folds the scalar MAXSS/MINSS of constants without
    // their NaN rule.
    return float(clamp(float1(x), float1(lo), float1(hi)));
}
#define MATH_CLAMP_INT(T)                                                                                           \
    inline T clamp(const T& x, const T& lo, const T& hi)                                                            \
    {                                                                                                               \
        return T(detail::imin(detail::imax(detail::reg(x), detail::reg(lo)), detail::reg(hi)));                   \
    }
MATH_CLAMP_INT(int4)
MATH_CLAMP_INT(int3)
MATH_CLAMP_INT(int2)
MATH_CLAMP_INT(int1)
inline int clamp(int x, int lo, int hi)
{
    return int(clamp(int1(x), int1(lo), int1(hi)));
}

namespace detail
{
inline __m128 csum4(__m128 v)
{
    v = _mm_hadd_ps(v, v);
    return _mm_hadd_ps(v, v);
}
inline __m128 zeroW(__m128 v)
{
    return _mm_and_ps(v, _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0)));
}
inline __m128 cmax4(__m128 w)
{
    __m128 m = _mm_max_ps(w, _mm_shuffle_ps(w, w, MATH_SHUFFLE(1, 2, 3, 0)));
    return _mm_max_ps(m, _mm_shuffle_ps(m, m, MATH_SHUFFLE(2, 3, 0, 1)));
}
inline __m128 cmin4(__m128 w)
{
    __m128 m = _mm_min_ps(w, _mm_shuffle_ps(w, w, MATH_SHUFFLE(1, 2, 3, 0)));
    return _mm_min_ps(m, _mm_shuffle_ps(m, m, MATH_SHUFFLE(2, 3, 0, 1)));
}
inline __m128i icmax4(__m128i w)
{
    __m128i m = imax(w, _mm_shuffle_epi32(w, MATH_SHUFFLE(1, 2, 3, 0)));
    return imax(m, _mm_shuffle_epi32(m, MATH_SHUFFLE(2, 3, 0, 1)));
}
inline __m128i icmin4(__m128i w)
{
    __m128i m = imin(w, _mm_shuffle_epi32(w, MATH_SHUFFLE(1, 2, 3, 0)));
    return imin(m, _mm_shuffle_epi32(m, MATH_SHUFFLE(2, 3, 0, 1)));
}
} // namespace detail

inline float1 csum(const float4& x)
{
    return float1(detail::csum4(x.p));
}
inline float1 csum(const float3& x)
{
    return float1(detail::csum4(detail::zeroW(x.p)));
}
inline float1 csum(const float2& x)
{
    return float1(detail::csum4(x.reg()));
}
inline float1 cmax(const float4& x)
{
    return float1(detail::cmax4(x.p));
}
inline float1 cmax(const float3& x)
{
    return float1(detail::cmax4(_mm_shuffle_ps(x.p, x.p, MATH_SHUFFLE(0, 1, 2, 0))));
}
inline float1 cmax(const float2& x)
{
    __m128 r = x.reg();
    return float1(detail::cmax4(_mm_shuffle_ps(r, r, MATH_SHUFFLE(0, 0, 1, 1))));
}
inline float1 cmin(const float4& x)
{
    return float1(detail::cmin4(x.p));
}
inline float1 cmin(const float3& x)
{
    return float1(detail::cmin4(_mm_shuffle_ps(x.p, x.p, MATH_SHUFFLE(0, 1, 2, 0))));
}
inline float1 cmin(const float2& x)
{
    __m128 r = x.reg();
    return float1(detail::cmin4(_mm_shuffle_ps(r, r, MATH_SHUFFLE(0, 0, 1, 1))));
}
inline int1 cmax(const int4& x)
{
    return int1(detail::icmax4(x.p));
}
inline int1 cmax(const int3& x)
{
    return int1(detail::icmax4(_mm_shuffle_epi32(x.p, MATH_SHUFFLE(0, 1, 2, 0))));
}
inline int1 cmax(const int2& x)
{
    return int1(detail::icmax4(_mm_shuffle_epi32(x.reg(), MATH_SHUFFLE(0, 0, 1, 1))));
}
inline int1 cmin(const int4& x)
{
    return int1(detail::icmin4(x.p));
}
inline int1 cmin(const int3& x)
{
    return int1(detail::icmin4(_mm_shuffle_epi32(x.p, MATH_SHUFFLE(0, 1, 2, 0))));
}
inline int1 cmin(const int2& x)
{
    return int1(detail::icmin4(_mm_shuffle_epi32(x.reg(), MATH_SHUFFLE(0, 0, 1, 1))));
}

// ---------------------------------------------------------------------------
// Vector geometry.
inline float1 dot(const float4& a, const float4& b)
{
    return csum(a * b);
}
inline float1 dot(const float3& a, const float3& b)
{
    return csum(a * b);
}
inline float1 dot(const float2& a, const float2& b)
{
    return csum(a * b);
}
inline float1 length(const float4& x)
{
    return sqrt(dot(x, x));
}
inline float1 length(const float3& x)
{
    return sqrt(dot(x, x));
}
inline float1 length(const float2& x)
{
    return sqrt(dot(x, x));
}
inline float4 normalize(const float4& x)
{
    return rsqrt(dot(x, x)) * x;
}
inline float3 normalize(const float3& x)
{
    return rsqrt(dot(x, x)) * x;
}
inline float2 normalize(const float2& x)
{
    return rsqrt(dot(x, x)) * x;
}
namespace detail
{
inline __m128 cross(__m128 a, __m128 b)
{
    __m128 ra = _mm_shuffle_ps(a, a, MATH_SHUFFLE(1, 2, 0, 3));
    __m128 rb = _mm_shuffle_ps(b, b, MATH_SHUFFLE(1, 2, 0, 3));
    __m128 t = _mm_sub_ps(_mm_mul_ps(a, rb), _mm_mul_ps(ra, b));
    return _mm_shuffle_ps(t, t, MATH_SHUFFLE(1, 2, 0, 3));
}
} // namespace detail
inline float3 cross(const float3& a, const float3& b)
{
    return float3(detail::cross(a.p, b.p));
}
inline float4 cross(const float4& a, const float4& b)
{
    return float4(detail::cross(a.p, b.p));
}

// ---------------------------------------------------------------------------
// Angle units, powers, remainders and interpolation.
inline float pi()
{
    return 3.14159274f;
}
inline float pi_over_two()
{
    return 1.57079637f;
}
inline float pi_over_four()
{
    return 0.785398185f;
}

namespace detail
{
inline __m128 degrees(__m128 x)
{
    return _mm_mul_ps(x, cst(0x42652EE1u));
}
inline __m128 radians(__m128 x)
{
    return _mm_mul_ps(x, cst(0x3C8EFA35u));
}
// A cubic estimate of log2 on the mantissa and a quadratic estimate of the
// power of two of the fraction. A NaN product L*y is caught by the maximum
// (its second operand is the constant). Exponents of 128 and more would
// overflow into the sign bit of the assembled power of two, so those lanes
// give +inf.
inline __m128 powr(__m128 x, __m128 y)
{
    __m128i bits = _mm_castps_si128(x);
    __m128 m = _mm_castsi128_ps(_mm_or_si128(_mm_and_si128(bits, _mm_set1_epi32(int(0x807FFFFFu))), _mm_set1_epi32(0x3F800000)));
    __m128 u = _mm_sub_ps(m, _mm_set1_ps(1.0f));
    __m128 e = _mm_add_ps(_mm_cvtepi32_ps(_mm_srai_epi32(bits, 23)), _mm_set1_ps(-127.0f));
    __m128 s = _mm_mul_ps(u, u);
    __m128 q = _mm_add_ps(_mm_mul_ps(cst(0x3E470BD9u), u), cst(0xBF21DDA4u));
    __m128 v = _mm_add_ps(_mm_mul_ps(u, cst(0x3FB80D57u)), e);
    __m128 L = _mm_add_ps(_mm_mul_ps(q, s), v);
    __m128 t = _mm_max_ps(_mm_mul_ps(L, y), cst(0xC2FE0000u));
    __m128 n = floor(t);
    __m128 f = _mm_sub_ps(t, n);
    __m128 p = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(f, f), cst(0x3EA2AD7Fu)),
                          _mm_add_ps(_mm_mul_ps(f, cst(0x3F2EA941u)), _mm_set1_ps(1.0f)));
    __m128 two_n = _mm_castsi128_ps(_mm_add_epi32(_mm_slli_epi32(detail::cvtt(n), 23), _mm_set1_epi32(0x3F800000)));
    __m128 r = _mm_mul_ps(two_n, p);
    return fsel(r, cst(0x7F800000u), _mm_cmple_ps(_mm_set1_ps(128.0f), t));
}
inline __m128 fmod(__m128 x, __m128 y)
{
    __m128 q = trunc(_mm_div_ps(x, y));
    return _mm_sub_ps(x, _mm_mul_ps(q, y));
}
inline __m128 lerp(__m128 a, __m128 b, __m128 t)
{
    return _mm_add_ps(_mm_mul_ps(_mm_sub_ps(b, a), t), a);
}
} // namespace detail

MATH_FLOAT_UNARY(degrees)
MATH_FLOAT_UNARY(radians)
inline float degrees(float x)
{
    return _mm_cvtss_f32(detail::degrees(_mm_set_ss(x)));
}
inline float radians(float x)
{
    return _mm_cvtss_f32(detail::radians(_mm_set_ss(x)));
}

inline float4 powr(const float4& x, const float4& y)
{
    return float4(detail::powr(x.p, y.p));
}
inline float3 powr(const float3& x, const float3& y)
{
    return float3(detail::powr(x.p, y.p));
}
inline float2 powr(const float2& x, const float2& y)
{
    return float2(detail::powr(x.reg(), y.reg()));
}
inline float1 powr(const float1& x, const float1& y)
{
    return float1(detail::powr(x.p, y.p));
}
inline float powr(float x, float y)
{
    return ::exp2f(::log2f(x) * y);
}

inline float4 fmod(const float4& x, const float4& y)
{
    return float4(detail::fmod(x.p, y.p));
}
inline float3 fmod(const float3& x, const float3& y)
{
    return float3(detail::fmod(x.p, y.p));
}
inline float2 fmod(const float2& x, const float2& y)
{
    return float2(detail::fmod(x.reg(), y.reg()));
}
inline float1 fmod(const float1& x, const float1& y)
{
    return float1(detail::fmod(x.p, y.p));
}

inline float4 lerp(const float4& a, const float4& b, const float4& t)
{
    return float4(detail::lerp(a.p, b.p, t.p));
}
inline float3 lerp(const float3& a, const float3& b, const float3& t)
{
    return float3(detail::lerp(a.p, b.p, t.p));
}
inline float1 lerp(const float1& a, const float1& b, const float1& t)
{
    return float1(detail::lerp(a.p, b.p, t.p));
}
inline float lerp(float a, float b, float t)
{
    return _mm_cvtss_f32(detail::lerp(_mm_set_ss(a), _mm_set_ss(b), _mm_set_ss(t)));
}

// A direction: the first three lanes of v with 0 in the fourth.
inline float4 vector(const float4& v)
{
    return float4(detail::zeroW(v.p));
}
inline float4 vector(const float3& v)
{
    return float4(detail::zeroW(v.p));
}
} // namespace math
