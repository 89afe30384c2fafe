#include "Runtime/Graphics/GraphicsFormat.h"

#include "Runtime/Logging/Assertions.h"
#include "Runtime/Utilities/Format.h"

namespace
{
const RenderTextureFormat kRTFormatNone = kRTFormatCount;

// The numeric kinds of the formats' names, as flag sets.
const uint32_t kUNorm = kFormatFlagNorm | kFormatFlagUnsigned;
const uint32_t kSRGB = kFormatFlagSRGB | kUNorm;
const uint32_t kSNorm = kFormatFlagNorm | kFormatFlagSigned;
const uint32_t kUInt = kFormatFlagInteger | kFormatFlagUnsigned;
const uint32_t kSInt = kFormatFlagInteger | kFormatFlagSigned;
const uint32_t kUFloat = kFormatFlagIEEE754 | kFormatFlagUnsigned;
const uint32_t kSFloat = kFormatFlagIEEE754 | kFormatFlagSigned;

// One row per GraphicsFormat, by value. Fields: block bytes, width,
// height, depth; swizzle; fall-back; alpha format; texture format; render
// texture format (filled in from kRenderTextureTranslations); colour and
// alpha components; stored name; flags.
// clang-format off
const FormatDesc kFormatRows[kGraphicsFormatCount] = {
    {0, 0, 0, 0, {kSwizzle0, kSwizzle0, kSwizzle0, kSwizzle1}, kFormatNone, kFormatNone, kTexFormatNone, kRTFormatNone, 0, 0, "None", 0},
    {1, 1, 1, 1, {kSwizzleR, kSwizzle0, kSwizzle0, kSwizzle1}, kFormatRGBA8_SRGB, kFormatRGBA8_SRGB, kTexFormatNone, kRTFormatNone, 1, 0, "", kSRGB},
    {2, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzle0, kSwizzle1}, kFormatRGBA8_SRGB, kFormatRGBA8_SRGB, kTexFormatNone, kRTFormatNone, 2, 0, "", kSRGB},
    {3, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1}, kFormatRGBA8_SRGB, kFormatRGBA8_SRGB, kTexFormatRGB24, kRTFormatNone, 3, 0, "", kSRGB},
    {4, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, kFormatNone, kFormatRGBA8_SRGB, kTexFormatRGBA32, kRTFormatNone, 3, 1, "", kSRGB},
    {1, 1, 1, 1, {kSwizzleR, kSwizzle0, kSwizzle0, kSwizzle1}, kFormatRGBA8_UNorm, kFormatRGBA8_UNorm, kTexFormatR8, kRTFormatNone, 1, 0, "", kUNorm},
    {2, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzle0, kSwizzle1}, kFormatRGBA8_UNorm, kFormatRGBA8_UNorm, kTexFormatRG16, kRTFormatNone, 2, 0, "", kUNorm},
    {3, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1}, kFormatRGBA8_UNorm, kFormatRGBA8_UNorm, kTexFormatRGB24, kRTFormatNone, 3, 0, "", kUNorm},
    {4, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, kFormatNone, kFormatRGBA8_UNorm, kTexFormatRGBA32, kRTFormatNone, 3, 1, "", kUNorm},
    {1, 1, 1, 1, {kSwizzleR, kSwizzle0, kSwizzle0, kSwizzle1}, kFormatRGBA8_SNorm, kFormatRGBA8_SNorm, kTexFormatNone, kRTFormatNone, 1, 0, "", kSNorm},
    {2, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzle0, kSwizzle1}, kFormatRGBA8_SNorm, kFormatRGBA8_SNorm, kTexFormatNone, kRTFormatNone, 2, 0, "", kSNorm},
    {3, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1}, kFormatRGBA8_SNorm, kFormatRGBA8_SNorm, kTexFormatNone, kRTFormatNone, 3, 0, "", kSNorm},
    {4, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, kFormatNone, kFormatRGBA8_SNorm, kTexFormatNone, kRTFormatNone, 3, 1, "", kSNorm},
    {1, 1, 1, 1, {kSwizzleR, kSwizzle0, kSwizzle0, kSwizzle1}, kFormatRGBA8_UInt, kFormatRGBA8_UInt, kTexFormatNone, kRTFormatNone, 1, 0, "", kUInt},
    {2, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzle0, kSwizzle1}, kFormatRGBA8_UInt, kFormatRGBA8_UInt, kTexFormatNone, kRTFormatNone, 2, 0, "", kUInt},
    {3, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1}, kFormatRGBA8_UInt, kFormatRGBA8_UInt, kTexFormatNone, kRTFormatNone, 3, 0, "", kUInt},
    {4, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, kFormatNone, kFormatRGBA8_UInt, kTexFormatNone, kRTFormatNone, 3, 1, "", kUInt},
    {1, 1, 1, 1, {kSwizzleR, kSwizzle0, kSwizzle0, kSwizzle1}, kFormatRGBA8_SInt, kFormatRGBA8_SInt, kTexFormatNone, kRTFormatNone, 1, 0, "", kSInt},
    {2, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzle0, kSwizzle1}, kFormatRGBA8_SInt, kFormatRGBA8_SInt, kTexFormatNone, kRTFormatNone, 2, 0, "", kSInt},
    {3, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1}, kFormatRGBA8_SInt, kFormatRGBA8_SInt, kTexFormatNone, kRTFormatNone, 3, 0, "", kSInt},
    {4, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, kFormatNone, kFormatRGBA8_SInt, kTexFormatNone, kRTFormatNone, 3, 1, "", kSInt},
    {2, 1, 1, 1, {kSwizzleR, kSwizzle0, kSwizzle0, kSwizzle1}, kFormatRGBA16_UNorm, kFormatRGBA16_UNorm, kTexFormatNone, kRTFormatNone, 1, 0, "", kUNorm},
    {4, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzle0, kSwizzle1}, kFormatRGBA16_UNorm, kFormatRGBA16_UNorm, kTexFormatNone, kRTFormatNone, 2, 0, "", kUNorm},
    {6, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1}, kFormatRGBA16_UNorm, kFormatRGBA16_UNorm, kTexFormatNone, kRTFormatNone, 3, 0, "", kUNorm},
    {8, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, kFormatNone, kFormatRGBA16_UNorm, kTexFormatNone, kRTFormatNone, 3, 1, "", kUNorm},
    {2, 1, 1, 1, {kSwizzleR, kSwizzle0, kSwizzle0, kSwizzle1}, kFormatRGBA16_SNorm, kFormatRGBA16_SNorm, kTexFormatNone, kRTFormatNone, 1, 0, "", kSNorm},
    {4, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzle0, kSwizzle1}, kFormatRGBA16_SNorm, kFormatRGBA16_SNorm, kTexFormatNone, kRTFormatNone, 2, 0, "", kSNorm},
    {6, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1}, kFormatRGBA16_SNorm, kFormatRGBA16_SNorm, kTexFormatNone, kRTFormatNone, 3, 0, "", kSNorm},
    {8, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, kFormatNone, kFormatRGBA16_SNorm, kTexFormatNone, kRTFormatNone, 3, 1, "", kSNorm},
    {2, 1, 1, 1, {kSwizzleR, kSwizzle0, kSwizzle0, kSwizzle1}, kFormatRGBA16_UInt, kFormatRGBA16_UInt, kTexFormatNone, kRTFormatNone, 1, 0, "", kUInt},
    {4, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzle0, kSwizzle1}, kFormatRGBA16_UInt, kFormatRGBA16_UInt, kTexFormatNone, kRTFormatNone, 2, 0, "", kUInt},
    {6, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1}, kFormatRGBA16_UInt, kFormatRGBA16_UInt, kTexFormatNone, kRTFormatNone, 3, 0, "", kUInt},
    {8, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, kFormatNone, kFormatRGBA16_UInt, kTexFormatNone, kRTFormatNone, 3, 1, "", kUInt},
    {2, 1, 1, 1, {kSwizzleR, kSwizzle0, kSwizzle0, kSwizzle1}, kFormatRGBA16_SInt, kFormatRGBA16_SInt, kTexFormatNone, kRTFormatNone, 1, 0, "", kSInt},
    {4, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzle0, kSwizzle1}, kFormatRGBA16_SInt, kFormatRGBA16_SInt, kTexFormatNone, kRTFormatNone, 2, 0, "", kSInt},
    {6, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1}, kFormatRGBA16_SInt, kFormatRGBA16_SInt, kTexFormatNone, kRTFormatNone, 3, 0, "", kSInt},
    {8, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, kFormatNone, kFormatRGBA16_SInt, kTexFormatNone, kRTFormatNone, 3, 1, "", kSInt},
    {4, 1, 1, 1, {kSwizzleR, kSwizzle0, kSwizzle0, kSwizzle1}, kFormatNone, kFormatRGBA32_UInt, kTexFormatNone, kRTFormatNone, 1, 0, "", kUInt},
    {8, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzle0, kSwizzle1}, kFormatNone, kFormatRGBA32_UInt, kTexFormatNone, kRTFormatNone, 2, 0, "", kUInt},
    {12, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1}, kFormatNone, kFormatRGBA32_UInt, kTexFormatNone, kRTFormatNone, 3, 0, "", kUInt},
    {16, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, kFormatNone, kFormatRGBA32_UInt, kTexFormatNone, kRTFormatNone, 3, 1, "", kUInt},
    {4, 1, 1, 1, {kSwizzleR, kSwizzle0, kSwizzle0, kSwizzle1}, kFormatNone, kFormatRGBA32_SInt, kTexFormatNone, kRTFormatNone, 1, 0, "", kSInt},
    {8, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzle0, kSwizzle1}, kFormatNone, kFormatRGBA32_SInt, kTexFormatNone, kRTFormatNone, 2, 0, "", kSInt},
    {12, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1}, kFormatNone, kFormatRGBA32_SInt, kTexFormatNone, kRTFormatNone, 3, 0, "", kSInt},
    {16, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, kFormatNone, kFormatRGBA32_SInt, kTexFormatNone, kRTFormatNone, 3, 1, "", kSInt},
    {2, 1, 1, 1, {kSwizzleR, kSwizzle0, kSwizzle0, kSwizzle1}, kFormatRGBA16_SFloat, kFormatRGBA16_SFloat, kTexFormatRHalf, kRTFormatNone, 1, 0, "", kSFloat},
    {4, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzle0, kSwizzle1}, kFormatRGBA16_SFloat, kFormatRGBA16_SFloat, kTexFormatRGHalf, kRTFormatNone, 2, 0, "", kSFloat},
    {6, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1}, kFormatRGBA16_SFloat, kFormatRGBA16_SFloat, kTexFormatNone, kRTFormatNone, 3, 0, "", kSFloat},
    {8, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, kFormatRGBA32_SFloat, kFormatRGBA16_SFloat, kTexFormatRGBAHalf, kRTFormatNone, 3, 1, "", kSFloat},
    {4, 1, 1, 1, {kSwizzleR, kSwizzle0, kSwizzle0, kSwizzle1}, kFormatRGBA32_SFloat, kFormatRGBA32_SFloat, kTexFormatRFloat, kRTFormatNone, 1, 0, "", kSFloat},
    {8, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzle0, kSwizzle1}, kFormatRGBA32_SFloat, kFormatRGBA32_SFloat, kTexFormatRGFloat, kRTFormatNone, 2, 0, "", kSFloat},
    {12, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1}, kFormatRGBA32_SFloat, kFormatRGBA32_SFloat, kTexFormatRGBFloat, kRTFormatNone, 3, 0, "", kSFloat},
    {16, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, kFormatNone, kFormatRGBA32_SFloat, kTexFormatRGBAFloat, kRTFormatNone, 3, 1, "", kSFloat},
    {2, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1}, kFormatRGBA8_UNorm, kFormatRGBA4_UNorm, kTexFormatRGB565, kRTFormatNone, 3, 0, "R5G6B5", kUNorm | kFormatFlagPacked},
    {2, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, kFormatRGBA8_UNorm, kFormatRGBA4_UNorm, kTexFormatNone, kRTFormatNone, 3, 1, "RGB5A1", kUNorm | kFormatFlagPacked},
    {2, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, kFormatRGBA8_UNorm, kFormatRGBA4_UNorm, kTexFormatRGBA4444, kRTFormatNone, 3, 1, "RGBA4", kUNorm | kFormatFlagPacked},
    {4, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, kFormatNone, kFormatRGB10A2_UNorm, kTexFormatNone, kRTFormatNone, 3, 1, "RGB10A2", kUNorm | kFormatFlagPacked},
    {4, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, kFormatNone, kFormatRGB10A2_UInt, kTexFormatNone, kRTFormatNone, 3, 1, "RGB10A2", kUInt | kFormatFlagPacked},
    {4, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, kFormatNone, kFormatRGB10A2_SInt, kTexFormatNone, kRTFormatNone, 3, 1, "RGB10A2", kSInt | kFormatFlagPacked},
    {4, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1}, kFormatRGB16_SFloat, kFormatRGBA16_SFloat, kTexFormatRGB9e5Float, kRTFormatNone, 3, 0, "RGB9E5", kUFloat | kFormatFlagPacked},
    {4, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1}, kFormatRGB16_SFloat, kFormatRGBA16_SFloat, kTexFormatNone, kRTFormatNone, 3, 0, "RG11B10", kUFloat | kFormatFlagPacked},
    {1, 1, 1, 1, {kSwizzle0, kSwizzle0, kSwizzle0, kSwizzleR}, kFormatRGBA8_UNorm, kFormatAlpha8_UNorm, kTexFormatAlpha8, kRTFormatNone, 0, 1, "", kUNorm},
    {2, 1, 1, 1, {kSwizzle0, kSwizzle0, kSwizzle0, kSwizzleR}, kFormatAlpha8_UNorm, kFormatAlpha16_UNorm, kTexFormatAlpha16, kRTFormatNone, 0, 1, "", kUNorm},
    {3, 1, 1, 1, {kSwizzleB, kSwizzleG, kSwizzleR, kSwizzle1}, kFormatRGB8_SRGB, kFormatBGRA8_SRGB, kTexFormatBGR24, kRTFormatNone, 3, 0, "", kSRGB},
    {4, 1, 1, 1, {kSwizzleB, kSwizzleG, kSwizzleR, kSwizzleA}, kFormatRGBA8_SRGB, kFormatBGRA8_SRGB, kTexFormatBGRA32, kRTFormatNone, 3, 1, "", kSRGB},
    {3, 1, 1, 1, {kSwizzleB, kSwizzleG, kSwizzleR, kSwizzle1}, kFormatRGB8_UNorm, kFormatBGRA8_UNorm, kTexFormatBGR24, kRTFormatNone, 3, 0, "", kUNorm},
    {4, 1, 1, 1, {kSwizzleB, kSwizzleG, kSwizzleR, kSwizzleA}, kFormatRGBA8_UNorm, kFormatBGRA8_UNorm, kTexFormatBGRA32, kRTFormatNone, 3, 1, "", kUNorm},
    {3, 1, 1, 1, {kSwizzleB, kSwizzleG, kSwizzleR, kSwizzle1}, kFormatRGB8_SNorm, kFormatBGRA8_SNorm, kTexFormatNone, kRTFormatNone, 3, 0, "", kSNorm},
    {4, 1, 1, 1, {kSwizzleB, kSwizzleG, kSwizzleR, kSwizzleA}, kFormatRGBA8_SNorm, kFormatBGRA8_SNorm, kTexFormatNone, kRTFormatNone, 3, 1, "", kSNorm},
    {3, 1, 1, 1, {kSwizzleB, kSwizzleG, kSwizzleR, kSwizzle1}, kFormatRGB8_UInt, kFormatBGRA8_UInt, kTexFormatNone, kRTFormatNone, 3, 0, "", kUInt},
    {4, 1, 1, 1, {kSwizzleB, kSwizzleG, kSwizzleR, kSwizzleA}, kFormatRGBA8_UInt, kFormatBGRA8_UInt, kTexFormatNone, kRTFormatNone, 3, 1, "", kUInt},
    {3, 1, 1, 1, {kSwizzleB, kSwizzleG, kSwizzleR, kSwizzle1}, kFormatRGB8_SInt, kFormatBGRA8_SInt, kTexFormatNone, kRTFormatNone, 3, 0, "", kSInt},
    {4, 1, 1, 1, {kSwizzleB, kSwizzleG, kSwizzleR, kSwizzleA}, kFormatRGBA8_SInt, kFormatBGRA8_SInt, kTexFormatNone, kRTFormatNone, 3, 1, "", kSInt},
    {2, 1, 1, 1, {kSwizzleB, kSwizzleG, kSwizzleR, kSwizzle1}, kFormatR5G6B5_UNorm, kFormatBGRA4_UNorm, kTexFormatNone, kRTFormatNone, 3, 0, "B5G6B5", kUNorm | kFormatFlagPacked},
    {2, 1, 1, 1, {kSwizzleB, kSwizzleG, kSwizzleR, kSwizzleA}, kFormatRGB5A1_UNorm, kFormatBGRA4_UNorm, kTexFormatNone, kRTFormatNone, 3, 1, "BGR5A1", kUNorm | kFormatFlagPacked},
    {2, 1, 1, 1, {kSwizzleB, kSwizzleG, kSwizzleR, kSwizzleA}, kFormatRGBA4_UNorm, kFormatBGRA4_UNorm, kTexFormatARGB4444, kRTFormatNone, 3, 1, "BGRA4", kUNorm | kFormatFlagPacked},
    {4, 1, 1, 1, {kSwizzleB, kSwizzleG, kSwizzleR, kSwizzleA}, kFormatRGB10A2_UNorm, kFormatBGR10A2_UNorm, kTexFormatNone, kRTFormatNone, 3, 1, "BGR10A2", kUNorm | kFormatFlagPacked},
    {4, 1, 1, 1, {kSwizzleB, kSwizzleG, kSwizzleR, kSwizzleA}, kFormatRGB10A2_UInt, kFormatBGR10A2_UInt, kTexFormatNone, kRTFormatNone, 3, 1, "BGR10A2", kUInt | kFormatFlagPacked},
    {4, 1, 1, 1, {kSwizzleB, kSwizzleG, kSwizzleR, kSwizzleA}, kFormatNone, kFormatBGR10A2XR_SRGB, kTexFormatNone, kRTFormatNone, 3, 1, "BGR10A2XR", kSRGB | kFormatFlagPacked},
    {4, 1, 1, 1, {kSwizzleB, kSwizzleG, kSwizzleR, kSwizzleA}, kFormatNone, kFormatBGR10A2XR_UNorm, kTexFormatNone, kRTFormatNone, 3, 1, "BGR10A2XR", kUNorm | kFormatFlagPacked},
    {4, 1, 1, 1, {kSwizzleA, kSwizzleR, kSwizzleG, kSwizzleB}, kFormatRGBA8_SRGB, kFormatARGB8_SRGB, kTexFormatARGB32, kRTFormatNone, 3, 1, "", kSRGB},
    {4, 1, 1, 1, {kSwizzleA, kSwizzleR, kSwizzleG, kSwizzleB}, kFormatRGBA8_UNorm, kFormatARGB8_UNorm, kTexFormatARGB32, kRTFormatNone, 3, 1, "", kUNorm},
    {16, 1, 1, 1, {kSwizzleA, kSwizzleR, kSwizzleG, kSwizzleB}, kFormatRGBA32_SFloat, kFormatARGB32_SFloat, kTexFormatARGBFloat, kRTFormatNone, 3, 1, "", kSFloat},
    {2, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, kFormatNone, kFormatNone, kTexFormatNone, kRTFormatNone, 1, 0, "D16 UInt", kFormatFlagPacked | kFormatFlagInteger | kFormatFlagDepth},
    {3, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, kFormatNone, kFormatNone, kTexFormatNone, kRTFormatNone, 1, 0, "D24 UInt", kFormatFlagPacked | kFormatFlagInteger | kFormatFlagDepth},
    {4, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, kFormatNone, kFormatNone, kTexFormatNone, kRTFormatNone, 2, 0, "D24 UInt S8 UInt", kFormatFlagPacked | kFormatFlagInteger | kFormatFlagDepth | kFormatFlagStencil},
    {4, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, kFormatNone, kFormatNone, kTexFormatNone, kRTFormatNone, 1, 0, "D32 SFloat", kFormatFlagPacked | kFormatFlagIEEE754 | kFormatFlagDepth},
    {8, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, kFormatNone, kFormatNone, kTexFormatNone, kRTFormatNone, 2, 0, "D32 SFloat S8 UInt", kFormatFlagPacked | kFormatFlagIEEE754 | kFormatFlagDepth | kFormatFlagStencil},
    {1, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, kFormatNone, kFormatNone, kTexFormatNone, kRTFormatNone, 1, 0, "S8 UInt", kFormatFlagPacked | kFormatFlagInteger | kFormatFlagStencil},
    {8, 4, 4, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1}, kFormatRGBA8_SRGB, kFormatRGBA_DXT5_SRGB, kTexFormatDXT1, kRTFormatNone, 3, 0, "DXT1", kSRGB | kFormatFlagCompressed},
    {8, 4, 4, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1}, kFormatRGBA8_UNorm, kFormatRGBA_DXT5_UNorm, kTexFormatDXT1, kRTFormatNone, 3, 0, "DXT1", kUNorm | kFormatFlagCompressed},
    {16, 4, 4, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, kFormatRGBA8_SRGB, kFormatRGBA_DXT3_SRGB, kTexFormatDXT3, kRTFormatNone, 3, 1, "DXT3", kSRGB | kFormatFlagCompressed},
    {16, 4, 4, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, kFormatRGBA8_UNorm, kFormatRGBA_DXT3_UNorm, kTexFormatDXT3, kRTFormatNone, 3, 1, "DXT3", kUNorm | kFormatFlagCompressed},
    {16, 4, 4, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, kFormatRGBA8_SRGB, kFormatRGBA_DXT5_SRGB, kTexFormatDXT5, kRTFormatNone, 3, 1, "DXT5", kSRGB | kFormatFlagCompressed},
    {16, 4, 4, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, kFormatRGBA8_UNorm, kFormatRGBA_DXT5_UNorm, kTexFormatDXT5, kRTFormatNone, 3, 1, "DXT5", kUNorm | kFormatFlagCompressed},
    {8, 4, 4, 1, {kSwizzleR, kSwizzle0, kSwizzle0, kSwizzle1}, kFormatR8_UNorm, kFormatNone, kTexFormatBC4, kRTFormatNone, 1, 0, "BC4", kUNorm | kFormatFlagCompressed},
    {8, 4, 4, 1, {kSwizzleR, kSwizzle0, kSwizzle0, kSwizzle1}, kFormatRG8_SNorm, kFormatNone, kTexFormatNone, kRTFormatNone, 1, 0, "BC4", kSNorm | kFormatFlagCompressed},
    {16, 4, 4, 1, {kSwizzleR, kSwizzleG, kSwizzle0, kSwizzle1}, kFormatRG8_UNorm, kFormatNone, kTexFormatBC5, kRTFormatNone, 2, 0, "BC5", kUNorm | kFormatFlagCompressed},
    {16, 4, 4, 1, {kSwizzleR, kSwizzleG, kSwizzle0, kSwizzle1}, kFormatRG8_SNorm, kFormatNone, kTexFormatNone, kRTFormatNone, 2, 0, "BC5", kSNorm | kFormatFlagCompressed},
    {16, 4, 4, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1}, kFormatRGBA16_SFloat, kFormatNone, kTexFormatBC6H, kRTFormatNone, 3, 0, "BC6H", kUFloat | kFormatFlagCompressed},
    {16, 4, 4, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1}, kFormatRGBA16_SFloat, kFormatNone, kTexFormatNone, kRTFormatNone, 3, 0, "BC6H", kSFloat | kFormatFlagCompressed},
    {16, 4, 4, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, kFormatRGBA8_SRGB, kFormatRGBA_BC7_SRGB, kTexFormatBC7, kRTFormatNone, 3, 1, "BC7", kSRGB | kFormatFlagCompressed},
    {16, 4, 4, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, kFormatRGBA8_UNorm, kFormatRGBA_BC7_UNorm, kTexFormatBC7, kRTFormatNone, 3, 1, "BC7", kUNorm | kFormatFlagCompressed},
    {32, 16, 8, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1}, kFormatRGBA8_SRGB, kFormatRGBA_PVRTC_2BPP_SRGB, kTexFormatPVRTC_RGB2, kRTFormatNone, 3, 0, "PVRTC 2BPP", kSRGB | kFormatFlagCompressed | kFormatFlagBlockMinimum},
    {32, 16, 8, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1}, kFormatRGBA8_UNorm, kFormatRGBA_PVRTC_2BPP_UNorm, kTexFormatPVRTC_RGB2, kRTFormatNone, 3, 0, "PVRTC 2BPP", kUNorm | kFormatFlagCompressed | kFormatFlagBlockMinimum},
    {32, 8, 8, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1}, kFormatRGBA8_SRGB, kFormatRGBA_PVRTC_4BPP_SRGB, kTexFormatPVRTC_RGB4, kRTFormatNone, 3, 0, "PVRTC 4BPP", kSRGB | kFormatFlagCompressed | kFormatFlagBlockMinimum},
    {32, 8, 8, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1}, kFormatRGBA8_UNorm, kFormatRGBA_PVRTC_4BPP_UNorm, kTexFormatPVRTC_RGB4, kRTFormatNone, 3, 0, "PVRTC 4BPP", kUNorm | kFormatFlagCompressed | kFormatFlagBlockMinimum},
    {32, 16, 8, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, kFormatRGBA8_SRGB, kFormatRGBA_PVRTC_2BPP_SRGB, kTexFormatPVRTC_RGBA2, kRTFormatNone, 3, 1, "PVRTC 2BPP", kSRGB | kFormatFlagCompressed | kFormatFlagBlockMinimum},
    {32, 16, 8, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, kFormatRGBA8_UNorm, kFormatRGBA_PVRTC_2BPP_UNorm, kTexFormatPVRTC_RGBA2, kRTFormatNone, 3, 1, "PVRTC 2BPP", kUNorm | kFormatFlagCompressed | kFormatFlagBlockMinimum},
    {32, 8, 8, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, kFormatRGBA8_SRGB, kFormatRGBA_PVRTC_4BPP_SRGB, kTexFormatPVRTC_RGBA4, kRTFormatNone, 3, 1, "PVRTC 4BPP", kSRGB | kFormatFlagCompressed | kFormatFlagBlockMinimum},
    {32, 8, 8, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, kFormatRGBA8_UNorm, kFormatRGBA_PVRTC_4BPP_UNorm, kTexFormatPVRTC_RGBA4, kRTFormatNone, 3, 1, "PVRTC 4BPP", kUNorm | kFormatFlagCompressed | kFormatFlagBlockMinimum},
    {8, 4, 4, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1}, kFormatRGBA8_UNorm, kFormatRGBA_ATC_UNorm, kTexFormatATC_RGB4, kRTFormatNone, 3, 0, "ATC", kUNorm | kFormatFlagCompressed},
    {16, 4, 4, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, kFormatRGBA8_UNorm, kFormatRGBA_ATC_UNorm, kTexFormatATC_RGBA8, kRTFormatNone, 3, 1, "ATC", kUNorm | kFormatFlagCompressed},
    {8, 4, 4, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1}, kFormatRGBA8_UNorm, kFormatRGBA_ETC2_UNorm, kTexFormatETC_RGB4, kRTFormatNone, 3, 0, "ETC", kUNorm | kFormatFlagCompressed | kFormatFlagBlockMinimum},
    {8, 4, 4, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1}, kFormatRGBA8_SRGB, kFormatRGBA_ETC2_SRGB, kTexFormatETC2_RGB, kRTFormatNone, 3, 0, "ETC2", kSRGB | kFormatFlagCompressed | kFormatFlagBlockMinimum},
    {8, 4, 4, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1}, kFormatRGBA8_UNorm, kFormatRGBA_ETC2_UNorm, kTexFormatETC2_RGB, kRTFormatNone, 3, 0, "ETC2", kUNorm | kFormatFlagCompressed | kFormatFlagBlockMinimum},
    {8, 4, 4, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, kFormatRGBA8_SRGB, kFormatRGBA_ETC2_SRGB, kTexFormatETC2_RGBA1, kRTFormatNone, 3, 1, "ETC2 punchthrough", kSRGB | kFormatFlagCompressed | kFormatFlagBlockMinimum},
    {8, 4, 4, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, kFormatRGBA8_UNorm, kFormatRGBA_ETC2_UNorm, kTexFormatETC2_RGBA1, kRTFormatNone, 3, 1, "ETC2 punchthrough", kUNorm | kFormatFlagCompressed | kFormatFlagBlockMinimum},
    {16, 4, 4, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, kFormatRGBA8_SRGB, kFormatRGBA_ETC2_SRGB, kTexFormatETC2_RGBA8, kRTFormatNone, 3, 1, "ETC2", kSRGB | kFormatFlagCompressed | kFormatFlagBlockMinimum},
    {16, 4, 4, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, kFormatRGBA8_UNorm, kFormatRGBA_ETC2_UNorm, kTexFormatETC2_RGBA8, kRTFormatNone, 3, 1, "ETC2", kUNorm | kFormatFlagCompressed | kFormatFlagBlockMinimum},
    {8, 4, 4, 1, {kSwizzleR, kSwizzle0, kSwizzle0, kSwizzle1}, kFormatR8_UNorm, kFormatNone, kTexFormatEAC_R, kRTFormatNone, 1, 0, "EAC", kUNorm | kFormatFlagCompressed | kFormatFlagBlockMinimum},
    {8, 4, 4, 1, {kSwizzleR, kSwizzle0, kSwizzle0, kSwizzle1}, kFormatRG8_SNorm, kFormatNone, kTexFormatEAC_R_SIGNED, kRTFormatNone, 1, 0, "EAC", kSNorm | kFormatFlagCompressed | kFormatFlagBlockMinimum},
    {16, 4, 4, 1, {kSwizzleR, kSwizzleG, kSwizzle0, kSwizzle1}, kFormatRG8_UNorm, kFormatNone, kTexFormatEAC_RG, kRTFormatNone, 2, 0, "EAC", kUNorm | kFormatFlagCompressed | kFormatFlagBlockMinimum},
    {16, 4, 4, 1, {kSwizzleR, kSwizzleG, kSwizzle0, kSwizzle1}, kFormatRG8_SNorm, kFormatNone, kTexFormatEAC_RG_SIGNED, kRTFormatNone, 2, 0, "EAC", kSNorm | kFormatFlagCompressed | kFormatFlagBlockMinimum},
    {16, 4, 4, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, kFormatRGBA8_SRGB, kFormatRGBA_ASTC4X4_SRGB, kTexFormatASTC_RGB_4x4, kRTFormatNone, 3, 1, "ASTC4X4", kSRGB | kFormatFlagCompressed},
    {16, 4, 4, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, kFormatRGBA8_UNorm, kFormatRGBA_ASTC4X4_UNorm, kTexFormatASTC_RGB_4x4, kRTFormatNone, 3, 1, "ASTC4X4", kUNorm | kFormatFlagCompressed},
    {16, 5, 5, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, kFormatRGBA8_SRGB, kFormatRGBA_ASTC5X5_SRGB, kTexFormatASTC_RGB_5x5, kRTFormatNone, 3, 1, "ASTC5X5", kSRGB | kFormatFlagCompressed},
    {16, 5, 5, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, kFormatRGBA8_UNorm, kFormatRGBA_ASTC5X5_UNorm, kTexFormatASTC_RGB_5x5, kRTFormatNone, 3, 1, "ASTC5X5", kUNorm | kFormatFlagCompressed},
    {16, 6, 6, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, kFormatRGBA8_SRGB, kFormatRGBA_ASTC6X6_SRGB, kTexFormatASTC_RGB_6x6, kRTFormatNone, 3, 1, "ASTC6X6", kSRGB | kFormatFlagCompressed},
    {16, 6, 6, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, kFormatRGBA8_UNorm, kFormatRGBA_ASTC6X6_UNorm, kTexFormatASTC_RGB_6x6, kRTFormatNone, 3, 1, "ASTC6X6", kUNorm | kFormatFlagCompressed},
    {16, 8, 8, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, kFormatRGBA8_SRGB, kFormatRGBA_ASTC8X8_SRGB, kTexFormatASTC_RGB_8x8, kRTFormatNone, 3, 1, "ASTC8X8", kSRGB | kFormatFlagCompressed},
    {16, 8, 8, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, kFormatRGBA8_UNorm, kFormatRGBA_ASTC8X8_UNorm, kTexFormatASTC_RGB_8x8, kRTFormatNone, 3, 1, "ASTC8X8", kUNorm | kFormatFlagCompressed},
    {16, 10, 10, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, kFormatRGBA8_SRGB, kFormatRGBA_ASTC10X10_SRGB, kTexFormatASTC_RGB_10x10, kRTFormatNone, 3, 1, "ASTC10X10", kSRGB | kFormatFlagCompressed},
    {16, 10, 10, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, kFormatRGBA8_UNorm, kFormatRGBA_ASTC10X10_UNorm, kTexFormatASTC_RGB_10x10, kRTFormatNone, 3, 1, "ASTC10X10", kUNorm | kFormatFlagCompressed},
    {16, 12, 12, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, kFormatRGBA8_SRGB, kFormatRGBA_ASTC12X12_SRGB, kTexFormatASTC_RGB_12x12, kRTFormatNone, 3, 1, "ASTC12X12", kSRGB | kFormatFlagCompressed},
    {16, 12, 12, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, kFormatRGBA8_UNorm, kFormatRGBA_ASTC12X12_UNorm, kTexFormatASTC_RGB_12x12, kRTFormatNone, 3, 1, "ASTC12X12", kUNorm | kFormatFlagCompressed},
    {2, 2, 2, 2, {kSwizzle0, kSwizzle0, kSwizzle0, kSwizzle1}, kFormatNone, kFormatNone, kTexFormatYUV, kRTFormatNone, 3, 0, "YUV", 0},
    {2, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, kFormatRGBA4_UNorm, kFormatDefaultLDR, kTexFormatRGBA4444, kRTFormatNone, 3, 1, "RGBA4", kUNorm | kFormatFlagPacked},
    {2, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, kFormatRGBA4_UNorm, kFormatDefaultHDR, kTexFormatRGBA4444, kRTFormatNone, 3, 1, "RGBA4", kUNorm | kFormatFlagPacked},
    {2, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, kFormatRGBA4_UNorm, kFormatNone, kTexFormatRGBA4444, kRTFormatNone, 3, 1, "RGBA4", kUNorm | kFormatFlagPacked | kFormatFlagDepth},
    {2, 1, 1, 1, {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA}, kFormatRGBA4_UNorm, kFormatNone, kTexFormatRGBA4444, kRTFormatNone, 3, 1, "RGBA4", kUNorm | kFormatFlagPacked | kFormatFlagDepth},
    {2, 2, 2, 2, {kSwizzle0, kSwizzle0, kSwizzle0, kSwizzle1}, kFormatNone, kFormatNone, kTexFormatNone, kRTFormatNone, 3, 0, "Video", 0},
};
// clang-format on

// The formats that have a render texture format; every other format has
// none.
const struct
{
    GraphicsFormat format;
    RenderTextureFormat renderTextureFormat;
} kRenderTextureTranslations[] = {
    {kFormatRGBA8_SRGB, kRTFormatARGB32},
    {kFormatR8_UNorm, kRTFormatR8},
    {kFormatRG8_UNorm, kRTFormatRG16},
    {kFormatRGBA8_UNorm, kRTFormatARGB32},
    {kFormatRG16_UNorm, kRTFormatRG32},
    {kFormatRGBA16_UNorm, kRTFormatARGB64},
    {kFormatRGBA16_UInt, kRTFormatRGBAUShort},
    {kFormatR32_SInt, kRTFormatRInt},
    {kFormatRG32_SInt, kRTFormatRGInt},
    {kFormatRGBA32_SInt, kRTFormatARGBInt},
    {kFormatR16_SFloat, kRTFormatRHalf},
    {kFormatRG16_SFloat, kRTFormatRGHalf},
    {kFormatRGBA16_SFloat, kRTFormatARGBHalf},
    {kFormatR32_SFloat, kRTFormatRFloat},
    {kFormatRG32_SFloat, kRTFormatRGFloat},
    {kFormatRGBA32_SFloat, kRTFormatARGBFloat},
    {kFormatR5G6B5_UNorm, kRTFormatRGB565},
    {kFormatRGB5A1_UNorm, kRTFormatARGB1555},
    {kFormatRGBA4_UNorm, kRTFormatARGB4444},
    {kFormatRGB10A2_UNorm, kRTFormatARGB2101010},
    {kFormatRG11B10_UFloat, kRTFormatRGB111110Float},
    {kFormatBGRA8_SRGB, kRTFormatBGRA32},
    {kFormatBGRA8_UNorm, kRTFormatBGRA32},
    {kFormatDefaultLDR, kRTFormatDefault},
    {kFormatDefaultHDR, kRTFormatDefaultHDR},
    {kFormatDefaultDepth, kRTFormatDepth},
    {kFormatDefaultShadow, kRTFormatShadowMap},
    {kFormatVideo, kRTFormatVideo},
};

struct FormatTable
{
    FormatDesc desc[kGraphicsFormatCount];
};

FormatTable BuildFormatTable()
{
    FormatTable table;
    for (int format = 0; format < kGraphicsFormatCount; ++format)
        table.desc[format] = kFormatRows[format];
    for (const auto& translation : kRenderTextureTranslations)
        table.desc[translation.format].renderTextureFormat = translation.renderTextureFormat;
    return table;
}

const FormatTable& GetFormatTable()
{
    // Built by the first caller; concurrent first callers wait for it.
    static const FormatTable s_Table = BuildFormatTable();
    return s_Table;
}

const MSAALevelDesc kMSAALevels[kMSAALevelCount] = {
    {kUsageRender, 1},
    {kUsageMSAA2x, 2},
    {kUsageMSAA4x, 4},
    {kUsageMSAA8x, 8},
};

static_assert(kUsageMSAA8x - kUsageRender + 1 == kMSAALevelCount, "one render usage per multisample level");

const FormatUsageFlags kRenderUsageFlags = FormatUsageFlag(kUsageRender) | FormatUsageFlag(kUsageMSAA2x) |
                                           FormatUsageFlag(kUsageMSAA4x) | FormatUsageFlag(kUsageMSAA8x);

bool HasFlags(GraphicsFormat format, uint32_t flags)
{
    return (GetDesc(format).flags & flags) == flags;
}

bool InRange(GraphicsFormat format, GraphicsFormat first, GraphicsFormat last)
{
    return format >= first && format <= last;
}

// Bytes per component, in integer division; 0 for formats without any.
int BytesPerComponent(const FormatDesc& desc)
{
    const int components = desc.colorComponents + desc.alphaComponents;
    return components == 0 ? 0 : desc.blockSize / components;
}

const char* SuffixOf(uint32_t flags)
{
    const bool norm = (flags & kFormatFlagNorm) != 0;
    const bool isUnsigned = (flags & kFormatFlagUnsigned) != 0;
    const bool isSigned = (flags & kFormatFlagSigned) != 0;
    const bool ieee = (flags & kFormatFlagIEEE754) != 0;
    const bool integer = !norm || (flags & kFormatFlagInteger) != 0;
    if ((flags & kFormatFlagSRGB) != 0)
        return " sRGB";
    if (ieee && isUnsigned)
        return " UFloat";
    if (ieee && isSigned)
        return " SFloat";
    if (norm && isUnsigned)
        return " UNorm";
    if (norm && isSigned)
        return " SNorm";
    if (integer && isUnsigned)
        return " UInt";
    if (integer && isSigned)
        return " SInt";
    return "";
}
} // namespace

const FormatDesc& GetDesc(GraphicsFormat format)
{
    AssertMsg(format >= 0 && format < kGraphicsFormatCount, "not a GraphicsFormat");
    return GetFormatTable().desc[format];
}

int GetBlockSize(GraphicsFormat format)
{
    return GetDesc(format).blockSize;
}

int GetColorComponentCount(GraphicsFormat format)
{
    return GetDesc(format).colorComponents;
}

int GetAlphaComponentCount(GraphicsFormat format)
{
    return GetDesc(format).alphaComponents;
}

int GetComponentCount(GraphicsFormat format)
{
    const FormatDesc& desc = GetDesc(format);
    return desc.colorComponents + desc.alphaComponents;
}

bool IsCompressedFormat(GraphicsFormat format)
{
    return HasFlags(format, kFormatFlagCompressed);
}

bool IsPackedFormat(GraphicsFormat format)
{
    return HasFlags(format, kFormatFlagPacked);
}

bool IsSRGBFormat(GraphicsFormat format)
{
    return HasFlags(format, kFormatFlagSRGB);
}

bool IsNormFormat(GraphicsFormat format)
{
    return HasFlags(format, kFormatFlagNorm);
}

bool IsUNormFormat(GraphicsFormat format)
{
    return HasFlags(format, kFormatFlagNorm | kFormatFlagUnsigned);
}

bool IsUnsignedFormat(GraphicsFormat format)
{
    return HasFlags(format, kFormatFlagUnsigned);
}

bool IsSignedFormat(GraphicsFormat format)
{
    return HasFlags(format, kFormatFlagSigned);
}

bool IsIntegerFormat(GraphicsFormat format)
{
    return !HasFlags(format, kFormatFlagNorm) || HasFlags(format, kFormatFlagInteger);
}

bool IsIEEE754Format(GraphicsFormat format)
{
    return HasFlags(format, kFormatFlagIEEE754);
}

bool IsFloatFormat(GraphicsFormat format)
{
    return IsIEEE754Format(format) && BytesPerComponent(GetDesc(format)) == 4;
}

bool IsHalfFormat(GraphicsFormat format)
{
    return IsIEEE754Format(format) && BytesPerComponent(GetDesc(format)) == 2;
}

bool IsDepthFormat(GraphicsFormat format)
{
    return HasFlags(format, kFormatFlagDepth);
}

bool IsStencilFormat(GraphicsFormat format)
{
    return HasFlags(format, kFormatFlagStencil);
}

bool IsAlphaOnlyFormat(GraphicsFormat format)
{
    const FormatDesc& desc = GetDesc(format);
    return desc.colorComponents == 0 && desc.alphaComponents == 1;
}

bool HasAlphaChannel(GraphicsFormat format)
{
    return GetDesc(format).alphaComponents != 0;
}

bool IsSwizzledFormat(GraphicsFormat format)
{
    const FormatSwizzle* swizzle = GetDesc(format).swizzle;
    const bool inOrder =
        (swizzle[0] == kSwizzleR || swizzle[0] == kSwizzle0) && (swizzle[1] == kSwizzleG || swizzle[1] == kSwizzle0) &&
        (swizzle[2] == kSwizzleB || swizzle[2] == kSwizzle0) && (swizzle[3] == kSwizzleA || swizzle[3] == kSwizzle1);
    return !inOrder;
}

GraphicsFormat ConvertToAlphaFormat(GraphicsFormat format)
{
    return GetDesc(format).alphaFormat;
}

TextureFormat GetTextureFormat(GraphicsFormat format)
{
    return GetDesc(format).textureFormat;
}

bool HasTextureFormatTranslation(GraphicsFormat format)
{
    return GetTextureFormat(format) != kTexFormatNone;
}

RenderTextureFormat GetRenderTextureFormat(GraphicsFormat format)
{
    return GetDesc(format).renderTextureFormat;
}

bool HasRenderTextureFormatTranslation(GraphicsFormat format)
{
    return GetRenderTextureFormat(format) != kRTFormatNone;
}

core::string GetGraphicsFormatString(GraphicsFormat format)
{
    if (format == kFormatNone)
        return core::string("None");
    if (format == kFormatYUV || format == kFormatVideo)
        return core::string("YUV");

    const FormatDesc& desc = GetDesc(format);
    core::string result;
    if ((desc.flags & kFormatFlagPacked) != 0)
        result = desc.name;
    else if (IsAlphaOnlyFormat(format))
        result = "Alpha";
    else
    {
        static const char kComponentLetters[] = "RGBA";
        for (FormatSwizzle component : desc.swizzle)
        {
            if (component <= kSwizzleA)
                result += kComponentLetters[component];
        }
    }

    if ((desc.flags & kFormatFlagCompressed) != 0)
    {
        result += " Compressed ";
        result += desc.name;
    }
    else if ((desc.flags & kFormatFlagPacked) == 0)
    {
        const int components = desc.colorComponents + desc.alphaComponents;
        const int bitsPerComponent = components == 0 ? 0 : desc.blockSize * 8 / components;
        result += Format("%d", bitsPerComponent);
    }

    if ((desc.flags & (kFormatFlagDepth | kFormatFlagStencil)) == 0)
        result += SuffixOf(desc.flags);
    return result;
}

bool IsDXTCFormat(GraphicsFormat format)
{
    return InRange(format, kFormatRGB_DXT1_SRGB, kFormatRGBA_DXT5_UNorm);
}

bool IsRGTCFormat(GraphicsFormat format)
{
    return InRange(format, kFormatR_BC4_UNorm, kFormatRG_BC5_SNorm);
}

bool IsBPTCFormat(GraphicsFormat format)
{
    return InRange(format, kFormatRGB_BC6H_UFloat, kFormatRGBA_BC7_UNorm);
}

bool IsBCFormat(GraphicsFormat format)
{
    return InRange(format, kFormatRGB_DXT1_SRGB, kFormatRGBA_BC7_UNorm);
}

bool IsPVRTCFormat(GraphicsFormat format)
{
    return InRange(format, kFormatRGB_PVRTC_2BPP_SRGB, kFormatRGBA_PVRTC_4BPP_UNorm);
}

bool IsATCFormat(GraphicsFormat format)
{
    return InRange(format, kFormatRGB_ATC_UNorm, kFormatRGBA_ATC_UNorm);
}

bool IsETCFormat(GraphicsFormat format)
{
    return InRange(format, kFormatRGB_ETC_UNorm, kFormatRGBA_ETC2_UNorm);
}

bool IsEACFormat(GraphicsFormat format)
{
    return InRange(format, kFormatR_EAC_UNorm, kFormatRG_EAC_SNorm);
}

bool IsASTCFormat(GraphicsFormat format)
{
    return InRange(format, kFormatRGBA_ASTC4X4_SRGB, kFormatRGBA_ASTC12X12_UNorm);
}

const MSAALevelDesc& GetMSAALevelDesc(MSAALevel level)
{
    AssertMsg(level >= 0 && level < kMSAALevelCount, "not an MSAALevel");
    return kMSAALevels[level];
}

MSAALevel GetMSAALevel(int sampleCount)
{
    switch (sampleCount)
    {
        case 2:
            return kMSAALevel2x;
        case 4:
            return kMSAALevel4x;
        case 8:
            return kMSAALevel8x;
        default:
            return kMSAALevelNone;
    }
}

int MatchUsageFlagsSampleCount(int sampleCount, FormatUsageFlags a, FormatUsageFlags b)
{
    // Round a count that is not a power of two down to one (3 to 2, 5-7 to
    // 4); 0 and powers of two pass unchanged.
    if (sampleCount > 0 && (sampleCount & (sampleCount - 1)) != 0)
    {
        int power = 1;
        while (power <= sampleCount / 2)
            power *= 2;
        sampleCount = power;
    }

    const FormatUsageFlags common = a & b & kRenderUsageFlags;
    int supported = 0;
    for (int level = kMSAALevelCount - 1; level >= 0; --level)
    {
        const MSAALevelDesc& desc = kMSAALevels[level];
        if ((common & FormatUsageFlag(desc.usage)) != 0)
        {
            supported = desc.sampleCount;
            break;
        }
    }
    return sampleCount < supported ? sampleCount : supported;
}
