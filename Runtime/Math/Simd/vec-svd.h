#pragma once

// Singular value decomposition and pseudo-inverse of 3x3 matrices.
//
// A = U * diag(s) * V^T with U and V rotations held as quaternions. V comes
// from a cyclic Jacobi eigen-analysis of A^T A with approximate Givens
// rotations (five sweeps, no convergence test); the columns of A * V are
// sorted by decreasing length; U and s come from a QR factorisation of that
// product by three Givens rotations. The work is fixed: every decision is a
// compare mask and a blend, and there is no division.
//
// svd does no scaling of the matrix: entries so large that A^T A overflows are
// outside its range. Rotation pairs too small to normalize directly are
// scaled up first, so that small singular values still give rotations.

#include "Runtime/Math/Simd/vec-matrix.h"

namespace math
{
namespace detail
{
// Element (row R, column C) of m in every lane.
template<int R, int C>
inline __m128 element(const float3x3& m)
{
    const __m128 c = C == 0 ? m.m0.p : (C == 1 ? m.m1.p : m.m2.p);
    return _mm_shuffle_ps(c, c, _MM_SHUFFLE(R, R, R, R));
}

// All ones in lane I.
template<int I>
inline __m128 laneMask()
{
    return _mm_castsi128_ps(_mm_setr_epi32(I == 0 ? -1 : 0, I == 1 ? -1 : 0, I == 2 ? -1 : 0, I == 3 ? -1 : 0));
}

// The scalar a in lane Axis and w in lane 3, zeros elsewhere.
template<int Axis>
inline __m128 axisQuat(__m128 a, __m128 w)
{
    return _mm_or_ps(_mm_and_ps(a, laneMask<Axis>()), _mm_and_ps(w, laneMask<3>()));
}

// normalize(x), also where the squared length of x is below the smallest
// normal float. There the plain form takes an infinite reciprocal square root
// and turns the zero lanes into NaN, so x is scaled by 2^100 first; everywhere
// else the result is that of normalize(x), bit for bit. The pairs that the
// rotations are built from get that small when two singular values of the
// matrix lie below about 1e-7 of the largest.
inline float4 normalizeRotation(const float4& x)
{
    __m128 d = dot(x, x).p;
    __m128 y = _mm_mul_ps(x.p, cst(0x71800000u));
    __m128 dy = dot(float4(y), float4(y)).p;
    __m128 tiny = _mm_cmplt_ps(d, cst(0x00800000u));
    return float4(_mm_mul_ps(rsqrt(fsel(d, dy, tiny)), fsel(x.p, y, tiny)));
}

// Columns a and b swapped as (b, -a) where m is set.
inline void swapNegate(float3& a, float3& b, __m128 m)
{
    __m128 na = _mm_xor_ps(a.p, cst(0x80000000u));
    __m128 newA = fsel(a.p, b.p, m);
    __m128 newB = fsel(b.p, na, m);
    a = float3(newA);
    b = float3(newB);
}
} // namespace detail

// One Jacobi rotation about the axis Axis (0 = x, 1 = y, 2 = z) for the pair
// (p, q): spp = S(p, p), sqq = S(q, q), sqp = S(q, p), each broadcast. Where
// the rotation that the pair asks for is too large to approximate, a turn of
// pi/4 stands in for it.
template<int Axis>
inline float4 approxGivensQuat(const float1& spp, const float1& sqq, const float1& sqp)
{
    __m128 d = _mm_sub_ps(spp.p, sqq.p);
    __m128 ch = _mm_add_ps(d, d);
    __m128 sh = sqp.p;
    __m128 small = _mm_cmplt_ps(_mm_mul_ps(_mm_mul_ps(sh, detail::cst(0x40BA827Au)), sh), _mm_mul_ps(ch, ch));
    sh = detail::fsel(detail::cst(0x3EC3EF15u), sh, small);
    ch = detail::fsel(detail::cst(0x3F6C835Eu), ch, small);
    return detail::normalizeRotation(float4(detail::axisQuat<Axis>(sh, ch)));
}

// The rotation about the axis Axis (0 = x, 1 = y, 2 = z) whose transpose takes
// (a1, a2), pivot first, to (rho, 0) with rho >= 0, each broadcast. The
// rotation about y is taken the other way round, as the pair it works on
// (x, z) lies the other way round in its plane.
template<int Axis>
inline float4 qrGivensQuat(const float1& a1, const float1& a2)
{
    const __m128 eps = detail::cst(0x0DA24260u);
    __m128 rho = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(a1.p, a1.p), _mm_mul_ps(a2.p, a2.p)));
    __m128 big = _mm_cmpgt_ps(rho, eps);
    __m128 sh = _mm_and_ps(big, a2.p);
    __m128 ch = _mm_add_ps(_mm_and_ps(a1.p, detail::cst(0x7FFFFFFFu)), _mm_max_ps(rho, eps));
    __m128 negative = _mm_cmplt_ps(a1.p, _mm_setzero_ps());
    __m128 s = detail::fsel(sh, ch, negative);
    __m128 c = detail::fsel(ch, sh, negative);
    if (Axis == 1)
        s = _mm_xor_ps(s, detail::cst(0x80000000u));
    __m128 q = detail::normalizeRotation(float4(detail::axisQuat<Axis>(s, c))).p;
    // Below the floor the pair points along the pivot: no turn, or a half
    // turn when the pivot is negative.
    const __m128 one = _mm_set1_ps(Axis == 1 ? -1.0f : 1.0f);
    __m128 direct =
        detail::fsel(_mm_setr_ps(0.0f, 0.0f, 0.0f, 1.0f), _mm_and_ps(one, detail::laneMask<Axis>()), negative);
    return float4(detail::fsel(direct, q, big));
}

// a = quatToMatrix(u) * diag(s) * quatToMatrix(v)^T up to rounding, with
// s.x >= s.y >= |s.z|, s.x and s.y non-negative and s.z of the sign of the
// determinant of a.
inline void svd(const float3x3& a, float4& u, float3& s, float4& v)
{
    using detail::element;

    // Eigen-analysis of A^T A.
    float3x3 S = mul(transpose(a), a);
    float4 V(0.0f, 0.0f, 0.0f, 1.0f);
#pragma GCC unroll 5
    for (int sweep = 0; sweep < 5; ++sweep)
    {
        float4 r = approxGivensQuat<2>(float1(element<0, 0>(S)), float1(element<1, 1>(S)), float1(element<1, 0>(S)));
        float3x3 Q = quatToMatrix(r);
        S = mul(mul(transpose(Q), S), Q);
        V = quatMul(V, r);

        r = approxGivensQuat<0>(float1(element<1, 1>(S)), float1(element<2, 2>(S)), float1(element<2, 1>(S)));
        Q = quatToMatrix(r);
        S = mul(mul(transpose(Q), S), Q);
        V = quatMul(V, r);

        r = approxGivensQuat<1>(float1(element<2, 2>(S)), float1(element<0, 0>(S)), float1(element<0, 2>(S)));
        Q = quatToMatrix(r);
        S = mul(mul(transpose(Q), S), Q);
        V = quatMul(V, r);
    }

    // Columns of A * V by decreasing length; each swap is a quarter turn of V.
    float3x3 B = mul(a, quatToMatrix(V));
    __m128 rho0 = dot(B.m0, B.m0).p;
    __m128 rho1 = dot(B.m1, B.m1).p;
    __m128 rho2 = dot(B.m2, B.m2).p;
    const __m128 h = detail::cst(0x3F3504F3u);
    const __m128 identity = _mm_setr_ps(0.0f, 0.0f, 0.0f, 1.0f);

    __m128 m = _mm_cmplt_ps(rho0, rho1);
    detail::swapNegate(B.m0, B.m1, m);
    V = quatMul(V, float4(detail::fsel(identity, _mm_mul_ps(h, _mm_setr_ps(0.0f, 0.0f, 1.0f, 1.0f)), m)));
    __m128 t = rho0;
    rho0 = detail::fsel(rho0, rho1, m);
    rho1 = detail::fsel(rho1, t, m);

    m = _mm_cmplt_ps(rho0, rho2);
    detail::swapNegate(B.m0, B.m2, m);
    V = quatMul(V, float4(detail::fsel(identity, _mm_mul_ps(h, _mm_setr_ps(0.0f, -1.0f, 0.0f, 1.0f)), m)));
    rho2 = detail::fsel(rho2, rho0, m);

    m = _mm_cmplt_ps(rho1, rho2);
    detail::swapNegate(B.m1, B.m2, m);
    V = quatMul(V, float4(detail::fsel(identity, _mm_mul_ps(h, _mm_setr_ps(1.0f, 0.0f, 0.0f, 1.0f)), m)));

    // QR factorisation of the sorted product.
    float4 r1 = qrGivensQuat<2>(float1(element<0, 0>(B)), float1(element<1, 0>(B)));
    B = mul(quatToMatrix(quatConj(r1)), B);
    float4 r2 = qrGivensQuat<1>(float1(element<0, 0>(B)), float1(element<2, 0>(B)));
    B = mul(quatToMatrix(quatConj(r2)), B);
    float4 r3 = qrGivensQuat<0>(float1(element<1, 1>(B)), float1(element<2, 1>(B)));
    B = mul(quatToMatrix(quatConj(r3)), B);

    u = quatMul(quatMul(r1, r2), r3);
    v = V;
    __m128 d01 = _mm_unpacklo_ps(B.m0.p, B.m1.p); // B00 B01 B10 B11
    __m128 d22 = _mm_movehl_ps(B.m2.p, B.m2.p);   // B22 lanes 0 and 1
    s = float3(_mm_shuffle_ps(d01, d22, MATH_SHUFFLE(0, 3, 0, 0)));
}

// The Moore-Penrose pseudo-inverse: V * diag(s+) * U^T, where s+ holds the
// reciprocal of every singular value of magnitude 1e-6 or more and 0 for the
// others. The cut-off is absolute, so a matrix whose singular values all lie
// below it gives the zero matrix.
inline float3x3 svdInverse(const float3x3& a)
{
    float4 u, v;
    float3 s;
    svd(a, u, s, v);
    __m128 cut = _mm_cmplt_ps(_mm_and_ps(s.p, detail::cst(0x7FFFFFFFu)), detail::cst(0x358637BDu));
    float3 sInv(_mm_andnot_ps(cut, rcp(s).p));
    float3x3 w = transpose(quatToMatrix(u));
    w = float3x3(w.m0 * sInv, w.m1 * sInv, w.m2 * sInv);
    return mul(quatToMatrix(v), w);
}
} // namespace math
