#pragma once

// The classification of a transform's scale as TransformType bits (no
// scale 0, uniform 1, non-uniform 2, mirroring 4 always together with 2).
// A slot of a hierarchy storage keeps the bits of its own local scale in
// transformTypes; they are recomputed whenever that scale is written and
// combined up the parent chain on demand, never stored combined.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Simd/vec-math.h"
#include "Runtime/Transform/TransformAccess.h"

// The tolerance of every comparison of the classification.
const float kTransformTypeScaleTolerance = 1e-4f;

// The bits of a local scale (lanes x, y, z; the fourth is ignored): 6 when
// an odd number of components has the sign bit set (-0.0 counts), else 2
// when two components differ by more than the tolerance, else 1 when all
// three differ from 1 by more than it, else 0. Comparisons with a NaN are
// false. Branch-free.
inline TransformType CalculateTransformTypeFromScale(const math::float3& s)
{
    using namespace math::detail;
    const __m128 tolerance = _mm_set1_ps(kTransformTypeScaleTolerance);
    const __m128 v = s.p;
    // |x - y|, |y - z|, |z - x| against the tolerance.
    const __m128 rotated = _mm_shuffle_ps(v, v, MATH_SHUFFLE(1, 2, 0, 3));
    const __m128 spread = _mm_and_ps(_mm_sub_ps(v, rotated), cst(0x7fffffffu));
    const int nonUniform = _mm_movemask_ps(_mm_cmpgt_ps(spread, tolerance)) & 7;
    // The sign of x ^ y ^ z: the parity of the negative components.
    const __m128i bits = _mm_castps_si128(v);
    const int parity =
        _mm_cvtsi128_si32(_mm_xor_si128(_mm_xor_si128(bits, _mm_shuffle_epi32(bits, MATH_SHUFFLE(1, 1, 1, 1))),
                                        _mm_shuffle_epi32(bits, MATH_SHUFFLE(2, 2, 2, 2))));
    const int oddNegative = static_cast<int>(static_cast<unsigned>(parity) >> 31);
    const __m128 offOne = _mm_and_ps(_mm_sub_ps(v, _mm_set1_ps(1.0f)), cst(0x7fffffffu));
    const int scaled = (_mm_movemask_ps(_mm_cmpgt_ps(offOne, tolerance)) & 7) == 7;

    const int notUniform = (nonUniform != 0) | oddNegative;
    // 2 | 4 * odd when not uniform, else 1 when scaled, else 0.
    const int type = notUniform * (kTransformTypeNonUniformScale | (oddNegative << 2)) + (1 - notUniform) * scaled;
    return static_cast<TransformType>(type);
}

// One step up the chain: bits 1 and 2 accumulate, bit 4 is the parity of
// the mirrors. The caller clears bit 1 when bit 2 ends up set.
inline int CombineTransformTypes(int a, int b)
{
    return ((a | b) & ~kTransformTypeOddNegativeScale) | ((a ^ b) & kTransformTypeOddNegativeScale);
}

// A combined value with bit 2 set never keeps bit 1.
inline TransformType FinishCombinedTransformType(int a)
{
    if (a & kTransformTypeNonUniformScale)
        a &= ~kTransformTypeUniformScale;
    return static_cast<TransformType>(a);
}

namespace TransformInternal
{
// The bits of the slot's current local scale; stores nothing.
TransformType CalculateTransformType(TransformAccess access);
// Recomputes the slot's bits from its local scale and stores them; for
// writers of a slot's scale outside the transform's own setters.
void OnScaleChangedCalculateTransformType(TransformAccess access);
} // namespace TransformInternal

// The slot's bits combined with every ancestor's, nearest first. Reads only
// parentIndices and transformTypes: safe from jobs while no writer runs.
TransformType CalculateHierarchyTransformType(TransformAccessReadOnly access);
