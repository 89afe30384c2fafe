#pragma once

#include "Runtime/Math/Color.h"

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

ColorSpace GetActiveColorSpace();
