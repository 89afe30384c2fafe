#pragma once

// The inverse of an affine transform, which never fails.

#include "Runtime/Math/Simd/vec-svd.h"

namespace math
{
// The matrix is first brought to a root-mean-square column length of about 1,
// so that the thresholds below do not depend on its overall scale; the scale
// factor k is applied again to the inverse of the scaled matrix, which cancels
// whatever error the estimate k carries. A clearly regular matrix is inverted
// through its adjugate, a (near-)singular one in the least-squares sense, and
// a vanishing one gives the zero transform.
inline affineX inverse(const affineX& x)
{
    const float3x3& m = x.rs;
    float1 n = ((dot(m.m0, m.m0) + dot(m.m1, m.m1)) + dot(m.m2, m.m2)) * float1(detail::cst(0x3EAAAA9Fu));
    const float3 negT = -x.t;
    if (_mm_movemask_ps(_mm_cmplt_ss(n.p, detail::cst(0x0DA24260u))) & 1)
    {
        const float3x3 zero(float3(0.0f), float3(0.0f), float3(0.0f));
        return affineX(zero, mul(zero, negT));
    }
    const float3 k(rsqrte(n).p);
    const float3x3 scaled(m.m0 * k, m.m1 * k, m.m2 * k);
    float3x3 inv;
    if (!adjInverse(scaled, inv, _mm_cvtss_f32(detail::cst(0x358637BDu))))
        inv = svdInverse(scaled);
    const float3x3 rs(inv.m0 * k, inv.m1 * k, inv.m2 * k);
    return affineX(rs, mul(rs, negT));
}
} // namespace math
