#pragma once

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Simd/vec-math.h"

// The project's rendering colour space.
enum ColorSpace
{
    kUninitializedColorSpace = -1,
    kGammaColorSpace = 0,
    kLinearColorSpace = 1,
};

// sRGB below 1; a plain power of 2.2 above.
float GammaToLinearSpace(float value);
float LinearToGammaSpace(float value);

inline ColorRGBAf GammaToLinearSpace(const ColorRGBAf& c)
{
    return ColorRGBAf(GammaToLinearSpace(c.r), GammaToLinearSpace(c.g), GammaToLinearSpace(c.b), c.a);
}
inline ColorRGBAf LinearToGammaSpace(const ColorRGBAf& c)
{
    return ColorRGBAf(LinearToGammaSpace(c.r), LinearToGammaSpace(c.g), LinearToGammaSpace(c.b), c.a);
}

// Four lanes at once, without branches: every branch is computed and the
// results are blended with 0/1 weights. Valid on [0, inf); negative lanes
// (and NaN) give 0. Exactly 0 and 1 at 0 and 1.
math::float4 GammaToLinearSpace(const math::float4& value);
// Valid on [0, 1] only: no clamp below 0 and no 2.2 power above 1.
math::float4 LinearToGammaSpace01(const math::float4& value);

// The colour space of the loaded player settings; kUninitializedColorSpace
// while there are none. Any thread.
ColorSpace GetActiveColorSpace();
// Installed by the player settings: their colour space, or
// kUninitializedColorSpace when none are loaded. Null uninstalls. Returns
// the query it replaced.
typedef ColorSpace (*ActiveColorSpaceQuery)();
ActiveColorSpaceQuery SetActiveColorSpaceQuery(ActiveColorSpaceQuery query);
