#pragma once

// Column matrices acting on column vectors, affine transforms and
// translation-rotation-scale transforms. mul(a, b) applies b first.

#include "Runtime/Math/Simd/vec-quat.h"

namespace math
{
struct float3x3
{
    float3 m0, m1, m2;
    float3x3() = default;
    float3x3(const float3& c0, const float3& c1, const float3& c2) : m0(c0), m1(c1), m2(c2) {}
};

struct float4x4
{
    float4 m0, m1, m2, m3;
    float4x4() = default;
    float4x4(const float4& c0, const float4& c1, const float4& c2, const float4& c3) : m0(c0), m1(c1), m2(c2), m3(c3) {}
};

// Rotation times scale, then translation; default-constructed as the identity.
struct affineX
{
    float3x3 rs;
    float3 t;
    affineX() : rs(float3(1.0f, 0.0f, 0.0f), float3(0.0f, 1.0f, 0.0f), float3(0.0f, 0.0f, 1.0f)), t(0.0f, 0.0f, 0.0f) {}
    affineX(const float3x3& inRS, const float3& inT) : rs(inRS), t(inT) {}
    inline affineX(const float3& inT, const float4& q, const float3& s);
};

// Translation, rotation quaternion and scale; default-constructed as the
// identity. Serialized as "t", "q", "s": ten floats.
struct trsX
{
    float3 t;
    float4 q;
    float3 s;
    trsX() : t(0.0f, 0.0f, 0.0f), q(0.0f, 0.0f, 0.0f, 1.0f), s(1.0f, 1.0f, 1.0f) {}
    trsX(const float3& inT, const float4& inQ, const float3& inS) : t(inT), q(inQ), s(inS) {}
};

static_assert(sizeof(float3x3) == 48 && alignof(float3x3) == 16, "float3x3 is three 16-byte columns");
static_assert(sizeof(float4x4) == 64 && alignof(float4x4) == 16, "float4x4 is four 16-byte columns");
static_assert(sizeof(affineX) == 64 && alignof(affineX) == 16, "affineX is four 16-byte vectors");
static_assert(sizeof(trsX) == 48 && alignof(trsX) == 16, "trsX is three 16-byte vectors");

inline float3x3 transpose(const float3x3& m)
{
    __m128 a = _mm_unpacklo_ps(m.m0.p, m.m1.p); // m0.x m1.x m0.y m1.y
    __m128 b = _mm_unpackhi_ps(m.m0.p, m.m1.p); // m0.z m1.z m0.w m1.w
    __m128 c = m.m2.p;
    return float3x3(float3(_mm_shuffle_ps(a, c, _MM_SHUFFLE(0, 0, 1, 0))),
                    float3(_mm_shuffle_ps(a, c, _MM_SHUFFLE(1, 1, 3, 2))),
                    float3(_mm_shuffle_ps(b, c, _MM_SHUFFLE(2, 2, 1, 0))));
}

inline float3 mul(const float3x3& m, const float3& v)
{
    __m128 vx = _mm_shuffle_ps(v.p, v.p, _MM_SHUFFLE(0, 0, 0, 0));
    __m128 vy = _mm_shuffle_ps(v.p, v.p, _MM_SHUFFLE(1, 1, 1, 1));
    __m128 vz = _mm_shuffle_ps(v.p, v.p, _MM_SHUFFLE(2, 2, 2, 2));
    return float3(_mm_add_ps(_mm_add_ps(_mm_mul_ps(m.m1.p, vy), _mm_mul_ps(m.m2.p, vz)), _mm_mul_ps(m.m0.p, vx)));
}

inline float4 mul(const float4x4& m, const float4& v)
{
    __m128 vx = _mm_shuffle_ps(v.p, v.p, _MM_SHUFFLE(0, 0, 0, 0));
    __m128 vy = _mm_shuffle_ps(v.p, v.p, _MM_SHUFFLE(1, 1, 1, 1));
    __m128 vz = _mm_shuffle_ps(v.p, v.p, _MM_SHUFFLE(2, 2, 2, 2));
    __m128 vw = _mm_shuffle_ps(v.p, v.p, _MM_SHUFFLE(3, 3, 3, 3));
    return float4(_mm_add_ps(_mm_add_ps(_mm_mul_ps(m.m0.p, vx), _mm_mul_ps(m.m1.p, vy)),
                             _mm_add_ps(_mm_mul_ps(m.m2.p, vz), _mm_mul_ps(m.m3.p, vw))));
}

inline float3x3 mul(const float3x3& a, const float3x3& b)
{
    return float3x3(mul(a, b.m0), mul(a, b.m1), mul(a, b.m2));
}

inline affineX mul(const affineX& a, const affineX& b)
{
    return affineX(mul(a.rs, b.rs), mul(a.rs, b.t) + a.t);
}

// Each element is (p1 + p2), plus 1 on the diagonal last, with p1 and p2
// products of a doubled component and another; lane 3 comes out 0.
inline float3x3 quatToMatrix(const float4& q)
{
    using detail::swz;
    const __m128 one = _mm_setr_ps(1.0f, 0.0f, 0.0f, 0.0f);
    __m128 a1 = _mm_mul_ps(_mm_mul_ps(swz<1, 0, 0, 0>(q.p), _mm_setr_ps(-2.0f, 2.0f, 2.0f, 0.0f)), swz<1, 1, 2, 2>(q.p));
    __m128 a2 = _mm_mul_ps(_mm_mul_ps(swz<2, 2, 1, 1>(q.p), _mm_setr_ps(-2.0f, 2.0f, -2.0f, 0.0f)), swz<2, 3, 3, 3>(q.p));
    __m128 c0 = _mm_add_ps(_mm_add_ps(a2, a1), one);
    __m128 b1 = _mm_mul_ps(_mm_mul_ps(swz<0, 2, 1, 1>(q.p), _mm_setr_ps(2.0f, -2.0f, 2.0f, 0.0f)), swz<1, 2, 2, 2>(q.p));
    __m128 b2 = _mm_mul_ps(_mm_mul_ps(swz<2, 0, 0, 0>(q.p), _mm_setr_ps(-2.0f, -2.0f, 2.0f, 0.0f)), swz<3, 0, 3, 3>(q.p));
    __m128 c1 = _mm_add_ps(_mm_add_ps(b1, b2), swz<3, 0, 3, 3>(one));
    __m128 d1 = _mm_mul_ps(_mm_mul_ps(swz<0, 1, 1, 1>(q.p), _mm_setr_ps(2.0f, 2.0f, -2.0f, 0.0f)), swz<2, 2, 1, 1>(q.p));
    __m128 d2 = _mm_mul_ps(_mm_mul_ps(swz<1, 0, 0, 0>(q.p), _mm_setr_ps(2.0f, -2.0f, -2.0f, 0.0f)), swz<3, 3, 0, 0>(q.p));
    __m128 c2 = _mm_add_ps(_mm_add_ps(d1, d2), swz<3, 3, 0, 3>(one));
    return float3x3(float3(c0), float3(c1), float3(c2));
}

// R * diag(s), then t: scales along the local axes, rotates, translates.
inline affineX::affineX(const float3& inT, const float4& q, const float3& s) : t(inT)
{
    float3x3 r = quatToMatrix(q);
    rs = float3x3(r.m0 * float3(_mm_shuffle_ps(s.p, s.p, _MM_SHUFFLE(0, 0, 0, 0))),
                  r.m1 * float3(_mm_shuffle_ps(s.p, s.p, _MM_SHUFFLE(1, 1, 1, 1))),
                  r.m2 * float3(_mm_shuffle_ps(s.p, s.p, _MM_SHUFFLE(2, 2, 2, 2))));
}

inline affineX trsToAffine(const trsX& x)
{
    return affineX(x.t, x.q, x.s);
}

// The adjugate scaled by 1/det when |det| > epsilon (returns true); otherwise
// r holds the undivided adjugate and the result is false.
inline bool adjInverse(const float3x3& m, float3x3& r, float epsilon)
{
    float3 c0 = cross(m.m1, m.m2);
    float3 c1 = cross(m.m2, m.m0);
    float3 c2 = cross(m.m0, m.m1);
    float1 det = dot(m.m0, c0);
    __m128 ok = _mm_cmplt_ps(_mm_set1_ps(epsilon), _mm_and_ps(det.p, detail::cst(0x7FFFFFFFu)));
    __m128 f = detail::fsel(_mm_set1_ps(1.0f), _mm_div_ps(_mm_set1_ps(1.0f), det.p), ok);
    float3x3 t = transpose(float3x3(c0, c1, c2));
    r = float3x3(t.m0 * float3(f), t.m1 * float3(f), t.m2 * float3(f));
    return _mm_movemask_ps(ok) != 0;
}
} // namespace math
