#pragma once

// The float side of the blitters: conversion and bilinear stretching
// between the eight 32-bit float and 16-bit half formats, conversion between
// them and the integer formats (always through an ARGB32 row), and clearing
// of float and half images. Scaling with a float or half side is always
// bilinear and computed in single precision.
//
// Thread contract: constant tables only; a call touches its two images and
// its own temporary rows and images.

#include <array>

#include "BlitOperations/BlitOperations.h"

struct ColorRGBA32;

namespace prcore
{
// The float formats in table order: RFloat, RGFloat, RGBFloat, RGBAFloat,
// ARGBFloat, RHalf, RGHalf, RGBAHalf.
constexpr int kFloatFormatCount = 8;
// The table index of a float or half format, or -1.
int GetFloatFormatIndex(TextureFormat format);

// [source index * 8 + destination index]; the diagonal is empty.
typedef std::array<InnerFunc, kFloatFormatCount * kFloatFormatCount> FloatToFloatRemapTable;
extern const FloatToFloatRemapTable gFloatToFloatRemapBlitTable;
// Each float format to ARGB32, by float index.
extern const InnerFunc gFloatToIntegerRemapBlitTable[kFloatFormatCount];
// ARGB32 to each float format, by float index.
extern const InnerFunc gIntegerToFloatRemapBlitTable[kFloatFormatCount];
// One bilinearly stretched row in each float format; InnerInfo::vfrac holds
// the vertical weight as the bits of a float in [0, 1).
extern const InnerFunc gStretchBilinearFloatBlitTable[kFloatFormatCount];

// The single conversions every float routine uses.
// A byte times the float nearest 1/255: 255 gives exactly 1.
float ByteToUnitFloat(uint8_t value);
// Clamped to [0, 1], times 255, plus 0.5, truncated; negatives and NaN give 0.
uint8_t UnitFloatToByte(float value);

// Blits when the source or the destination is a float or half format (and
// the blit is not a copy between equal formats, which BlitImage does).
void BlitImageFloat(const ImageReference& source, const ImageReference& destination, ImageReference::BlitMode mode);
// Writes the channels clearMode selects of the colour (each byte / 255)
// into every pixel of a float or half image, keeping the other components;
// any other format is left unchanged.
void ClearImageFloat(const ImageReference& image, const ColorRGBA32& colour, ImageReference::ClearMode clearMode);
} // namespace prcore
