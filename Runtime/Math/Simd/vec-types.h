#pragma once

// The value types of the SIMD math library: float and integer vectors of one
// to four 32-bit lanes in SSE registers, the packed storage records, the
// structure-of-arrays records, and loads and stores.
//
// Lanes and swizzles are members of an anonymous union over the register, so
// that a.x reads or writes one lane and a.zyx makes a three-lane vector. A
// lane member's assignment writes only its own lane, also when the source is
// the same lane of another vector; this is why the vector types spell out
// their copy operations instead of copying the union.

#include <emmintrin.h>
#include <pmmintrin.h>
#include <xmmintrin.h>

#include "Runtime/Math/Simd/vec-swizzle.h"

namespace math
{
struct float4;
struct float3;
struct float2;
struct float1;
struct int4;
struct int3;
struct int2;
struct int1;

namespace detail
{
#define MATH_SHUFFLE(a, b, c, d) _MM_SHUFFLE(d, c, b, a)

inline __m128 load2(const double& d)
{
    return _mm_castpd_ps(_mm_load_sd(&d));
}
inline double store2(__m128 r)
{
    return _mm_cvtsd_f64(_mm_castps_pd(r));
}
inline __m128i load2i(const double& d)
{
    return _mm_castpd_si128(_mm_load_sd(&d));
}
inline double store2i(__m128i r)
{
    return _mm_cvtsd_f64(_mm_castsi128_pd(r));
}

// The packed float-to-integer conversions, written as instructions: the
// compiler would fold constant operands with saturating semantics, while the
// library relies on the processor's 0x80000000 for NaN and out-of-range lanes.
inline __m128i cvtt(__m128 x)
{
    __m128i r;
    __asm__("cvttps2dq %1, %0" : "=x"(r) : "xm"(x));
    return r;
}
inline __m128i cvt(__m128 x)
{
    __m128i r;
    __asm__("cvtps2dq %1, %0" : "=x"(r) : "xm"(x));
    return r;
}

// Replaces lane I of r by the scalar in every lane of v.
template<int I>
inline __m128 insert(__m128 r, __m128 v)
{
    const __m128 mask = _mm_castsi128_ps(_mm_set_epi32(I == 3 ? -1 : 0, I == 2 ? -1 : 0, I == 1 ? -1 : 0, I == 0 ? -1 : 0));
    return _mm_or_ps(_mm_andnot_ps(mask, r), _mm_and_ps(mask, v));
}
template<int I>
inline __m128i inserti(__m128i r, int v)
{
    const __m128i mask = _mm_set_epi32(I == 3 ? -1 : 0, I == 2 ? -1 : 0, I == 1 ? -1 : 0, I == 0 ? -1 : 0);
    return _mm_or_si128(_mm_andnot_si128(mask, r), _mm_and_si128(mask, _mm_set1_epi32(v)));
}

// Compound assignments of a single lane, as on a scalar of the lane type.
template<typename Lane, typename T>
struct LaneOps
{
    Lane& self() { return static_cast<Lane&>(*this); }
    T get() const { return static_cast<const Lane&>(*this).value(); }
    Lane& operator+=(T v) { return self() = T(get() + v); }
    Lane& operator-=(T v) { return self() = T(get() - v); }
    Lane& operator*=(T v) { return self() = T(get() * v); }
    Lane& operator/=(T v) { return self() = T(get() / v); }
    Lane& operator++() { return self() = T(get() + T(1)); }
    Lane& operator--() { return self() = T(get() - T(1)); }
    T operator++(int)
    {
        T old = get();
        self() = T(old + T(1));
        return old;
    }
    T operator--(int)
    {
        T old = get();
        self() = T(old - T(1));
        return old;
    }
};

// One float lane of a register-held vector.
template<int I>
struct flane
{
    __m128 p;
    float value() const { return _mm_cvtss_f32(_mm_shuffle_ps(p, p, _MM_SHUFFLE(I, I, I, I))); }
    operator float() const { return value(); }
    flane& operator=(float v)
    {
        p = insert<I>(p, _mm_set1_ps(v));
        return *this;
    }
    flane& operator=(const flane& o) { return *this = o.value(); }
    flane& operator+=(float v) { return *this = value() + v; }
    flane& operator-=(float v) { return *this = value() - v; }
    flane& operator*=(float v) { return *this = value() * v; }
    flane& operator/=(float v) { return *this = value() / v; }
    flane& operator++() { return *this = value() + 1.0f; }
    flane& operator--() { return *this = value() - 1.0f; }
    float operator++(int)
    {
        float old = value();
        *this = old + 1.0f;
        return old;
    }
    float operator--(int)
    {
        float old = value();
        *this = old - 1.0f;
        return old;
    }
};

// One float lane of a two-lane vector (held in 8 bytes).
template<int I>
struct flane2
{
    double d;
    float value() const
    {
        __m128 r = load2(d);
        return _mm_cvtss_f32(_mm_shuffle_ps(r, r, _MM_SHUFFLE(I, I, I, I)));
    }
    operator float() const { return value(); }
    flane2& operator=(float v)
    {
        d = store2(insert<I>(load2(d), _mm_set1_ps(v)));
        return *this;
    }
    flane2& operator=(const flane2& o) { return *this = o.value(); }
    flane2& operator+=(float v) { return *this = value() + v; }
    flane2& operator-=(float v) { return *this = value() - v; }
    flane2& operator*=(float v) { return *this = value() * v; }
    flane2& operator/=(float v) { return *this = value() / v; }
};

template<int I>
struct ilane
{
    __m128i p;
    int value() const { return _mm_cvtsi128_si32(_mm_shuffle_epi32(p, _MM_SHUFFLE(I, I, I, I))); }
    operator int() const { return value(); }
    ilane& operator=(int v)
    {
        p = inserti<I>(p, v);
        return *this;
    }
    ilane& operator=(const ilane& o) { return *this = o.value(); }
    ilane& operator+=(int v) { return *this = int(unsigned(value()) + unsigned(v)); }
    ilane& operator-=(int v) { return *this = int(unsigned(value()) - unsigned(v)); }
    ilane& operator*=(int v) { return *this = int(unsigned(value()) * unsigned(v)); }
    ilane& operator/=(int v) { return *this = value() / v; }
    ilane& operator++() { return *this += 1; }
    ilane& operator--() { return *this -= 1; }
    int operator++(int)
    {
        int old = value();
        *this += 1;
        return old;
    }
    int operator--(int)
    {
        int old = value();
        *this -= 1;
        return old;
    }
};

template<int I>
struct ilane2
{
    double d;
    int value() const { return _mm_cvtsi128_si32(_mm_shuffle_epi32(load2i(d), _MM_SHUFFLE(I, I, I, I))); }
    operator int() const { return value(); }
    ilane2& operator=(int v)
    {
        d = store2i(inserti<I>(load2i(d), v));
        return *this;
    }
    ilane2& operator=(const ilane2& o) { return *this = o.value(); }
    ilane2& operator+=(int v) { return *this = int(unsigned(value()) + unsigned(v)); }
    ilane2& operator-=(int v) { return *this = int(unsigned(value()) - unsigned(v)); }
    ilane2& operator*=(int v) { return *this = int(unsigned(value()) * unsigned(v)); }
    ilane2& operator/=(int v) { return *this = value() / v; }
};

// Read-only swizzles: a permutation of the source register, converted to the
// vector type R of the name's length.
template<typename R, int M>
struct fswz
{
    __m128 p;
    operator R() const { return R(_mm_shuffle_ps(p, p, M)); }
};
template<typename R, int M>
struct fswz2
{
    double d;
    operator R() const
    {
        __m128 r = load2(d);
        return R(_mm_shuffle_ps(r, r, M));
    }
};
template<typename R, int M>
struct iswz
{
    __m128i p;
    operator R() const { return R(_mm_shuffle_epi32(p, M)); }
};
template<typename R, int M>
struct iswz2
{
    double d;
    operator R() const { return R(_mm_shuffle_epi32(load2i(d), M)); }
};
} // namespace detail

#define MATH_FSW2(n, a, b) detail::fswz<float2, MATH_SHUFFLE(a, b, a, b)> n;
#define MATH_FSW3(n, a, b, c) detail::fswz<float3, MATH_SHUFFLE(a, b, c, c)> n;
#define MATH_FSW4(n, a, b, c, d) detail::fswz<float4, MATH_SHUFFLE(a, b, c, d)> n;
#define MATH_FSW2_2(n, a, b) detail::fswz2<float2, MATH_SHUFFLE(a, b, a, b)> n;
#define MATH_FSW3_2(n, a, b, c) detail::fswz2<float3, MATH_SHUFFLE(a, b, c, c)> n;
#define MATH_FSW4_2(n, a, b, c, d) detail::fswz2<float4, MATH_SHUFFLE(a, b, c, d)> n;
#define MATH_ISW2(n, a, b) detail::iswz<int2, MATH_SHUFFLE(a, b, a, b)> n;
#define MATH_ISW3(n, a, b, c) detail::iswz<int3, MATH_SHUFFLE(a, b, c, c)> n;
#define MATH_ISW4(n, a, b, c, d) detail::iswz<int4, MATH_SHUFFLE(a, b, c, d)> n;
#define MATH_ISW2_2(n, a, b) detail::iswz2<int2, MATH_SHUFFLE(a, b, a, b)> n;
#define MATH_ISW3_2(n, a, b, c) detail::iswz2<int3, MATH_SHUFFLE(a, b, c, c)> n;
#define MATH_ISW4_2(n, a, b, c, d) detail::iswz2<int4, MATH_SHUFFLE(a, b, c, d)> n;

// One float in all four lanes; behaves like a float.
struct alignas(16) float1
{
    __m128 p;
    float1() : p(_mm_setzero_ps()) {}
    float1(float v) : p(_mm_set1_ps(v)) {}
    explicit float1(__m128 r) : p(r) {}
    operator float() const { return _mm_cvtss_f32(p); }
};

// One int in all four lanes; behaves like an int.
struct alignas(16) int1
{
    __m128i p;
    int1() : p(_mm_setzero_si128()) {}
    int1(int v) : p(_mm_set1_epi32(v)) {}
    explicit int1(__m128i r) : p(r) {}
    operator int() const { return _mm_cvtsi128_si32(p); }
};

struct alignas(16) float4
{
    union
    {
        __m128 p;
        detail::flane<0> x;
        detail::flane<1> y;
        detail::flane<2> z;
        detail::flane<3> w;
        MATH_SWIZZLES_XYZW(MATH_FSW2, MATH_FSW3, MATH_FSW4)
    };
    float4() : p(_mm_setzero_ps()) {}
    float4(const float4& o) : p(o.p) {}
    float4& operator=(const float4& o)
    {
        p = o.p;
        return *this;
    }
    explicit float4(__m128 r) : p(r) {}
    float4(float v) : p(_mm_set1_ps(v)) {}
    float4(const float1& v) : p(v.p) {}
    float4(float a, float b, float c, float d) : p(_mm_setr_ps(a, b, c, d)) {}
    inline float4(const float3& v, float d);
    inline float4(const float2& v, float c, float d);
    inline float4(const float2& a, const float2& b);
};

struct alignas(16) float3
{
    union
    {
        __m128 p;
        detail::flane<0> x;
        detail::flane<1> y;
        detail::flane<2> z;
        MATH_SWIZZLES_XYZ(MATH_FSW2, MATH_FSW3, MATH_FSW4)
    };
    float3() : p(_mm_setzero_ps()) {}
    float3(const float3& o) : p(o.p) {}
    float3& operator=(const float3& o)
    {
        p = o.p;
        return *this;
    }
    explicit float3(__m128 r) : p(r) {}
    float3(float v) : p(_mm_set1_ps(v)) {}
    float3(const float1& v) : p(v.p) {}
    float3(float a, float b, float c) : p(_mm_setr_ps(a, b, c, 0.0f)) {}
    inline float3(const float2& v, float c);
};

struct alignas(8) float2
{
    union
    {
        double d;
        detail::flane2<0> x;
        detail::flane2<1> y;
        MATH_SWIZZLES_XY(MATH_FSW2_2, MATH_FSW3_2, MATH_FSW4_2)
    };
    float2() : d(0.0) {}
    float2(const float2& o) : d(o.d) {}
    float2& operator=(const float2& o)
    {
        d = o.d;
        return *this;
    }
    explicit float2(__m128 r) : d(detail::store2(r)) {}
    float2(float v) : d(detail::store2(_mm_set1_ps(v))) {}
    float2(const float1& v) : d(detail::store2(v.p)) {}
    float2(float a, float b) : d(detail::store2(_mm_setr_ps(a, b, 0.0f, 0.0f))) {}
    // The value in a register; lanes 2 and 3 are zero.
    __m128 reg() const { return detail::load2(d); }
};

struct alignas(16) int4
{
    union
    {
        __m128i p;
        detail::ilane<0> x;
        detail::ilane<1> y;
        detail::ilane<2> z;
        detail::ilane<3> w;
        MATH_SWIZZLES_XYZW(MATH_ISW2, MATH_ISW3, MATH_ISW4)
    };
    int4() : p(_mm_setzero_si128()) {}
    int4(const int4& o) : p(o.p) {}
    int4& operator=(const int4& o)
    {
        p = o.p;
        return *this;
    }
    explicit int4(__m128i r) : p(r) {}
    int4(int v) : p(_mm_set1_epi32(v)) {}
    int4(const int1& v) : p(v.p) {}
    int4(int a, int b, int c, int d) : p(_mm_setr_epi32(a, b, c, d)) {}
    inline int4(const int3& v, int d);
};

struct alignas(16) int3
{
    union
    {
        __m128i p;
        detail::ilane<0> x;
        detail::ilane<1> y;
        detail::ilane<2> z;
        MATH_SWIZZLES_XYZ(MATH_ISW2, MATH_ISW3, MATH_ISW4)
    };
    int3() : p(_mm_setzero_si128()) {}
    int3(const int3& o) : p(o.p) {}
    int3& operator=(const int3& o)
    {
        p = o.p;
        return *this;
    }
    explicit int3(__m128i r) : p(r) {}
    int3(int v) : p(_mm_set1_epi32(v)) {}
    int3(const int1& v) : p(v.p) {}
    int3(int a, int b, int c) : p(_mm_setr_epi32(a, b, c, 0)) {}
};

struct alignas(8) int2
{
    union
    {
        double d;
        detail::ilane2<0> x;
        detail::ilane2<1> y;
        MATH_SWIZZLES_XY(MATH_ISW2_2, MATH_ISW3_2, MATH_ISW4_2)
    };
    int2() : d(0.0) {}
    int2(const int2& o) : d(o.d) {}
    int2& operator=(const int2& o)
    {
        d = o.d;
        return *this;
    }
    explicit int2(__m128i r) : d(detail::store2i(r)) {}
    int2(int v) : d(detail::store2i(_mm_set1_epi32(v))) {}
    int2(const int1& v) : d(detail::store2i(v.p)) {}
    int2(int a, int b) : d(detail::store2i(_mm_setr_epi32(a, b, 0, 0))) {}
    __m128i reg() const { return detail::load2i(d); }
};

inline float4::float4(const float3& v, float d) : p(detail::insert<3>(v.p, _mm_set1_ps(d))) {}
inline float4::float4(const float2& v, float c, float d) : p(_mm_movelh_ps(v.reg(), _mm_setr_ps(c, d, 0.0f, 0.0f))) {}
inline float4::float4(const float2& a, const float2& b) : p(_mm_movelh_ps(a.reg(), b.reg())) {}
inline float3::float3(const float2& v, float c) : p(_mm_movelh_ps(v.reg(), _mm_set1_ps(c))) {}
inline int4::int4(const int3& v, int d) : p(detail::inserti<3>(v.p, d)) {}

typedef float4 floatN;
typedef int4 intN;

// Structure-of-arrays records: lane i of each member belongs to item i.
struct floatNx2
{
    floatN x, y;
};
struct floatNx3
{
    floatN x, y, z;
};
struct floatNx4
{
    floatN x, y, z, w;
};

// Packed records for arrays, vertex data and files: no padding, 4-byte
// alignment.
struct float2_storage
{
    float x, y;
    float2_storage() = default;
    float2_storage(float ax, float ay) : x(ax), y(ay) {}
    inline float2_storage(const float2& v);
    inline operator float2() const;
};
struct float3_storage
{
    float x, y, z;
    float3_storage() = default;
    float3_storage(float ax, float ay, float az) : x(ax), y(ay), z(az) {}
    inline float3_storage(const float3& v);
    inline operator float3() const;
};
struct float4_storage
{
    float x, y, z, w;
    float4_storage() = default;
    float4_storage(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}
};

static_assert(sizeof(float2_storage) == 8 && alignof(float2_storage) == 4, "float2_storage is two packed floats");
static_assert(sizeof(float3_storage) == 12 && alignof(float3_storage) == 4, "float3_storage is three packed floats");
static_assert(sizeof(float4_storage) == 16 && alignof(float4_storage) == 4, "float4_storage is four packed floats");
static_assert(sizeof(float4) == 16 && sizeof(float3) == 16 && sizeof(float2) == 8 && sizeof(float1) == 16, "float sizes");
static_assert(sizeof(int4) == 16 && sizeof(int3) == 16 && sizeof(int2) == 8 && sizeof(int1) == 16, "int sizes");
static_assert(sizeof(floatNx2) == 32 && sizeof(floatNx3) == 48 && sizeof(floatNx4) == 64, "SoA sizes");

// Loads and stores. The unaligned forms need 4-byte alignment and touch only
// the bytes of the lanes their type uses.
inline float4 vload4f(const float* p)
{
    return float4(_mm_loadu_ps(p));
}
inline float3 vload3f(const float* p)
{
    __m128 xy = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
    return float3(_mm_movelh_ps(xy, _mm_load_ss(p + 2)));
}
inline float2 vload2f(const float* p)
{
    return float2(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
}
inline float1 vload1f(const float* p)
{
    return float1(_mm_load1_ps(p));
}
inline void vstore4f(float* p, const float4& v)
{
    _mm_storeu_ps(p, v.p);
}
inline void vstore3f(float* p, const float3& v)
{
    _mm_store_ss(p, v.p);
    _mm_store_ss(p + 1, _mm_shuffle_ps(v.p, v.p, _MM_SHUFFLE(1, 1, 1, 1)));
    _mm_store_ss(p + 2, _mm_shuffle_ps(v.p, v.p, _MM_SHUFFLE(2, 2, 2, 2)));
}
inline void vstore2f(float* p, const float2& v)
{
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_castps_si128(v.reg()));
}
inline void vstore1f(float* p, const float1& v)
{
    _mm_store_ss(p, v.p);
}

inline int4 vload4i(const int* p)
{
    return int4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}
inline int3 vload3i(const int* p)
{
    __m128 r = vload3f(reinterpret_cast<const float*>(p)).p;
    return int3(_mm_castps_si128(r));
}
inline int2 vload2i(const int* p)
{
    return int2(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}
inline int1 vload1i(const int* p)
{
    return int1(_mm_castps_si128(_mm_load1_ps(reinterpret_cast<const float*>(p))));
}
inline void vstore4i(int* p, const int4& v)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v.p);
}
inline void vstore3i(int* p, const int3& v)
{
    vstore3f(reinterpret_cast<float*>(p), float3(_mm_castsi128_ps(v.p)));
}
inline void vstore2i(int* p, const int2& v)
{
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v.reg());
}
inline void vstore1i(int* p, const int1& v)
{
    _mm_store_ss(reinterpret_cast<float*>(p), _mm_castsi128_ps(v.p));
}

inline float2_storage::float2_storage(const float2& v)
{
    vstore2f(&x, v);
}
inline float2_storage::operator float2() const
{
    return vload2f(&x);
}
inline float3_storage::float3_storage(const float3& v)
{
    vstore3f(&x, v);
}
inline float3_storage::operator float3() const
{
    return vload3f(&x);
}

// Views an array of records that starts on a 16-byte boundary as vectors.
inline float4* float4_storage_aligned_cast(float4_storage* p)
{
    return reinterpret_cast<float4*>(p);
}
inline const float4* float4_storage_aligned_cast(const float4_storage* p)
{
    return reinterpret_cast<const float4*>(p);
}
} // namespace math
