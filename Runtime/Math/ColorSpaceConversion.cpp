#include "Runtime/Math/ColorSpaceConversion.h"

#include <cmath>

#include "Runtime/Threads/ExtendedAtomicOps.h"

namespace
{
ActiveColorSpaceQuery gActiveColorSpaceQuery = nullptr;
}

float GammaToLinearSpace(float value)
{
    if (value <= 0.04045f)
        return value / 12.92f;
    if (value < 1.0f)
        return std::pow((value + 0.055f) / 1.055f, 2.4f);
    if (value == 1.0f)
        return 1.0f;
    return std::pow(value, 2.2f);
}

float LinearToGammaSpace(float value)
{
    if (value <= 0.0f)
        return 0.0f;
    if (value <= 0.0031308f)
        return value * 12.92f;
    if (value < 1.0f)
        return 1.055f * std::pow(value, 0.41666669f) - 0.055f;
    if (value == 1.0f)
        return 1.0f;
    return std::pow(value, 0.45454547f);
}

namespace
{
// The powers are taken lane by lane with the scalar power.
__m128 PowLanes(__m128 x, float exponent)
{
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, x);
    for (float& v : lanes)
        v = std::pow(v, exponent);
    return _mm_load_ps(lanes);
}

__m128 Constant(uint32_t bits)
{
    return _mm_set1_ps(BitsAsFloat(bits));
}

// 1 where x > 0, else 0: clamp(sign(x), 0, 1).
__m128 PositiveWeight(__m128 x)
{
    return math::clamp(math::sign(math::float4(x)), math::float4(0.0f), math::float4(1.0f)).p;
}

// (a - b) * w + b
__m128 Blend(__m128 a, __m128 b, __m128 w)
{
    return _mm_add_ps(_mm_mul_ps(_mm_sub_ps(a, b), w), b);
}
} // namespace

math::float4 GammaToLinearSpace(const math::float4& value)
{
    const __m128 c = _mm_max_ps(value.p, _mm_setzero_ps());
    const __m128 low = _mm_mul_ps(c, Constant(0x3D9E8391u)); // nearest 1/12.92
    // One step above the float nearest 1/1.055, so that (1 + 0.055) times it is exactly 1.
    const __m128 mid = PowLanes(_mm_mul_ps(_mm_add_ps(c, _mm_set1_ps(0.055f)), Constant(0x3F72A76Fu)), 2.4f);
    const __m128 w1 = PositiveWeight(_mm_sub_ps(c, _mm_set1_ps(0.04045f)));
    const __m128 r1 = Blend(mid, low, w1);
    const __m128 high = PowLanes(c, 2.2f);
    const __m128 w2 = PositiveWeight(_mm_sub_ps(c, _mm_set1_ps(1.0f)));
    return math::float4(Blend(high, r1, w2));
}

math::float4 LinearToGammaSpace01(const math::float4& value)
{
    const __m128 v = value.p;
    const __m128 low = _mm_mul_ps(v, _mm_set1_ps(12.92f));
    const __m128 high =
        _mm_add_ps(_mm_mul_ps(PowLanes(v, BitsAsFloat(0x3ED55556u)), _mm_set1_ps(1.055f)), _mm_set1_ps(-0.055f));
    const __m128 w = PositiveWeight(_mm_sub_ps(v, _mm_set1_ps(0.0031308f)));
    return math::float4(Blend(high, low, w));
}

ColorSpace GetActiveColorSpace()
{
    // The player settings own the project's colour space; this layer only
    // asks them, and without them the colour space is not known.
    const ActiveColorSpaceQuery query =
        Kavex::atomic_load_explicit(&gActiveColorSpaceQuery, Kavex::memory_order_acquire);
    return query != nullptr ? query() : kUninitializedColorSpace;
}

ActiveColorSpaceQuery SetActiveColorSpaceQuery(ActiveColorSpaceQuery query)
{
    return Kavex::atomic_exchange_explicit(&gActiveColorSpaceQuery, query, Kavex::memory_order_acq_rel);
}
