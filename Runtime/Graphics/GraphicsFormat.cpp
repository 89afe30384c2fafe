#include "Runtime/Graphics/GraphicsFormat.h"

#include "Runtime/Logging/Assertions.h"
#include "Runtime/Utilities/Format.h"

namespace
{
const RenderTextureFormat kRTFormatNone = kRTFormatCount;

// One row per GraphicsFormat, by value. Fields: block bytes, width,
// height, depth; swizzle; fall-back; alpha format; texture format; render
// texture format (filled in from kRenderTextureTranslations); colour and
// alpha components; stored name; flags.
const FormatDesc kFormatRows[kGraphicsFormatCount] = {
    {0,
     0,
     0,
     0,
     {kSwizzle0, kSwizzle0, kSwizzle0, kSwizzle1},
     kFormatNone,
     kFormatNone,
     kTexFormatNone,
     kRTFormatNone,
     0,
     0,
     "None",
     0}, // 0
    {1,
     1,
     1,
     1,
     {kSwizzleR, kSwizzle0, kSwizzle0, kSwizzle1},
     kFormatRGBA8_SRGB,
     kFormatRGBA8_SRGB,
     kTexFormatNone,
     kRTFormatNone,
     1,
     0,
     "",
     kFormatFlagSRGB | kFormatFlagNorm | kFormatFlagUnsigned}, // 1
    {2,
     1,
     1,
     1,
     {kSwizzleR, kSwizzleG, kSwizzle0, kSwizzle1},
     kFormatRGBA8_SRGB,
     kFormatRGBA8_SRGB,
     kTexFormatNone,
     kRTFormatNone,
     2,
     0,
     "",
     kFormatFlagSRGB | kFormatFlagNorm | kFormatFlagUnsigned}, // 2
    {3,
     1,
     1,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1},
     kFormatRGBA8_SRGB,
     kFormatRGBA8_SRGB,
     kTexFormatRGB24,
     kRTFormatNone,
     3,
     0,
     "",
     kFormatFlagSRGB | kFormatFlagNorm | kFormatFlagUnsigned}, // 3
    {4,
     1,
     1,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA},
     kFormatNone,
     kFormatRGBA8_SRGB,
     kTexFormatRGBA32,
     kRTFormatNone,
     3,
     1,
     "",
     kFormatFlagSRGB | kFormatFlagNorm | kFormatFlagUnsigned}, // 4
    {1,
     1,
     1,
     1,
     {kSwizzleR, kSwizzle0, kSwizzle0, kSwizzle1},
     kFormatRGBA8_UNorm,
     kFormatRGBA8_UNorm,
     kTexFormatR8,
     kRTFormatNone,
     1,
     0,
     "",
     kFormatFlagNorm | kFormatFlagUnsigned}, // 5
    {2,
     1,
     1,
     1,
     {kSwizzleR, kSwizzleG, kSwizzle0, kSwizzle1},
     kFormatRGBA8_UNorm,
     kFormatRGBA8_UNorm,
     kTexFormatRG16,
     kRTFormatNone,
     2,
     0,
     "",
     kFormatFlagNorm | kFormatFlagUnsigned}, // 6
    {3,
     1,
     1,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1},
     kFormatRGBA8_UNorm,
     kFormatRGBA8_UNorm,
     kTexFormatRGB24,
     kRTFormatNone,
     3,
     0,
     "",
     kFormatFlagNorm | kFormatFlagUnsigned}, // 7
    {4,
     1,
     1,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA},
     kFormatNone,
     kFormatRGBA8_UNorm,
     kTexFormatRGBA32,
     kRTFormatNone,
     3,
     1,
     "",
     kFormatFlagNorm | kFormatFlagUnsigned}, // 8
    {1,
     1,
     1,
     1,
     {kSwizzleR, kSwizzle0, kSwizzle0, kSwizzle1},
     kFormatRGBA8_SNorm,
     kFormatRGBA8_SNorm,
     kTexFormatNone,
     kRTFormatNone,
     1,
     0,
     "",
     kFormatFlagNorm | kFormatFlagSigned}, // 9
    {2,
     1,
     1,
     1,
     {kSwizzleR, kSwizzleG, kSwizzle0, kSwizzle1},
     kFormatRGBA8_SNorm,
     kFormatRGBA8_SNorm,
     kTexFormatNone,
     kRTFormatNone,
     2,
     0,
     "",
     kFormatFlagNorm | kFormatFlagSigned}, // 10
    {3,
     1,
     1,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1},
     kFormatRGBA8_SNorm,
     kFormatRGBA8_SNorm,
     kTexFormatNone,
     kRTFormatNone,
     3,
     0,
     "",
     kFormatFlagNorm | kFormatFlagSigned}, // 11
    {4,
     1,
     1,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA},
     kFormatNone,
     kFormatRGBA8_SNorm,
     kTexFormatNone,
     kRTFormatNone,
     3,
     1,
     "",
     kFormatFlagNorm | kFormatFlagSigned}, // 12
    {1,
     1,
     1,
     1,
     {kSwizzleR, kSwizzle0, kSwizzle0, kSwizzle1},
     kFormatRGBA8_UInt,
     kFormatRGBA8_UInt,
     kTexFormatNone,
     kRTFormatNone,
     1,
     0,
     "",
     kFormatFlagUnsigned | kFormatFlagInteger}, // 13
    {2,
     1,
     1,
     1,
     {kSwizzleR, kSwizzleG, kSwizzle0, kSwizzle1},
     kFormatRGBA8_UInt,
     kFormatRGBA8_UInt,
     kTexFormatNone,
     kRTFormatNone,
     2,
     0,
     "",
     kFormatFlagUnsigned | kFormatFlagInteger}, // 14
    {3,
     1,
     1,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1},
     kFormatRGBA8_UInt,
     kFormatRGBA8_UInt,
     kTexFormatNone,
     kRTFormatNone,
     3,
     0,
     "",
     kFormatFlagUnsigned | kFormatFlagInteger}, // 15
    {4,
     1,
     1,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA},
     kFormatNone,
     kFormatRGBA8_UInt,
     kTexFormatNone,
     kRTFormatNone,
     3,
     1,
     "",
     kFormatFlagUnsigned | kFormatFlagInteger}, // 16
    {1,
     1,
     1,
     1,
     {kSwizzleR, kSwizzle0, kSwizzle0, kSwizzle1},
     kFormatRGBA8_SInt,
     kFormatRGBA8_SInt,
     kTexFormatNone,
     kRTFormatNone,
     1,
     0,
     "",
     kFormatFlagSigned | kFormatFlagInteger}, // 17
    {2,
     1,
     1,
     1,
     {kSwizzleR, kSwizzleG, kSwizzle0, kSwizzle1},
     kFormatRGBA8_SInt,
     kFormatRGBA8_SInt,
     kTexFormatNone,
     kRTFormatNone,
     2,
     0,
     "",
     kFormatFlagSigned | kFormatFlagInteger}, // 18
    {3,
     1,
     1,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1},
     kFormatRGBA8_SInt,
     kFormatRGBA8_SInt,
     kTexFormatNone,
     kRTFormatNone,
     3,
     0,
     "",
     kFormatFlagSigned | kFormatFlagInteger}, // 19
    {4,
     1,
     1,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA},
     kFormatNone,
     kFormatRGBA8_SInt,
     kTexFormatNone,
     kRTFormatNone,
     3,
     1,
     "",
     kFormatFlagSigned | kFormatFlagInteger}, // 20
    {2,
     1,
     1,
     1,
     {kSwizzleR, kSwizzle0, kSwizzle0, kSwizzle1},
     kFormatRGBA16_UNorm,
     kFormatRGBA16_UNorm,
     kTexFormatNone,
     kRTFormatNone,
     1,
     0,
     "",
     kFormatFlagNorm | kFormatFlagUnsigned}, // 21
    {4,
     1,
     1,
     1,
     {kSwizzleR, kSwizzleG, kSwizzle0, kSwizzle1},
     kFormatRGBA16_UNorm,
     kFormatRGBA16_UNorm,
     kTexFormatNone,
     kRTFormatNone,
     2,
     0,
     "",
     kFormatFlagNorm | kFormatFlagUnsigned}, // 22
    {6,
     1,
     1,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1},
     kFormatRGBA16_UNorm,
     kFormatRGBA16_UNorm,
     kTexFormatNone,
     kRTFormatNone,
     3,
     0,
     "",
     kFormatFlagNorm | kFormatFlagUnsigned}, // 23
    {8,
     1,
     1,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA},
     kFormatNone,
     kFormatRGBA16_UNorm,
     kTexFormatNone,
     kRTFormatNone,
     3,
     1,
     "",
     kFormatFlagNorm | kFormatFlagUnsigned}, // 24
    {2,
     1,
     1,
     1,
     {kSwizzleR, kSwizzle0, kSwizzle0, kSwizzle1},
     kFormatRGBA16_SNorm,
     kFormatRGBA16_SNorm,
     kTexFormatNone,
     kRTFormatNone,
     1,
     0,
     "",
     kFormatFlagNorm | kFormatFlagSigned}, // 25
    {4,
     1,
     1,
     1,
     {kSwizzleR, kSwizzleG, kSwizzle0, kSwizzle1},
     kFormatRGBA16_SNorm,
     kFormatRGBA16_SNorm,
     kTexFormatNone,
     kRTFormatNone,
     2,
     0,
     "",
     kFormatFlagNorm | kFormatFlagSigned}, // 26
    {6,
     1,
     1,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1},
     kFormatRGBA16_SNorm,
     kFormatRGBA16_SNorm,
     kTexFormatNone,
     kRTFormatNone,
     3,
     0,
     "",
     kFormatFlagNorm | kFormatFlagSigned}, // 27
    {8,
     1,
     1,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA},
     kFormatNone,
     kFormatRGBA16_SNorm,
     kTexFormatNone,
     kRTFormatNone,
     3,
     1,
     "",
     kFormatFlagNorm | kFormatFlagSigned}, // 28
    {2,
     1,
     1,
     1,
     {kSwizzleR, kSwizzle0, kSwizzle0, kSwizzle1},
     kFormatRGBA16_UInt,
     kFormatRGBA16_UInt,
     kTexFormatNone,
     kRTFormatNone,
     1,
     0,
     "",
     kFormatFlagUnsigned | kFormatFlagInteger}, // 29
    {4,
     1,
     1,
     1,
     {kSwizzleR, kSwizzleG, kSwizzle0, kSwizzle1},
     kFormatRGBA16_UInt,
     kFormatRGBA16_UInt,
     kTexFormatNone,
     kRTFormatNone,
     2,
     0,
     "",
     kFormatFlagUnsigned | kFormatFlagInteger}, // 30
    {6,
     1,
     1,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1},
     kFormatRGBA16_UInt,
     kFormatRGBA16_UInt,
     kTexFormatNone,
     kRTFormatNone,
     3,
     0,
     "",
     kFormatFlagUnsigned | kFormatFlagInteger}, // 31
    {8,
     1,
     1,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA},
     kFormatNone,
     kFormatRGBA16_UInt,
     kTexFormatNone,
     kRTFormatNone,
     3,
     1,
     "",
     kFormatFlagUnsigned | kFormatFlagInteger}, // 32
    {2,
     1,
     1,
     1,
     {kSwizzleR, kSwizzle0, kSwizzle0, kSwizzle1},
     kFormatRGBA16_SInt,
     kFormatRGBA16_SInt,
     kTexFormatNone,
     kRTFormatNone,
     1,
     0,
     "",
     kFormatFlagSigned | kFormatFlagInteger}, // 33
    {4,
     1,
     1,
     1,
     {kSwizzleR, kSwizzleG, kSwizzle0, kSwizzle1},
     kFormatRGBA16_SInt,
     kFormatRGBA16_SInt,
     kTexFormatNone,
     kRTFormatNone,
     2,
     0,
     "",
     kFormatFlagSigned | kFormatFlagInteger}, // 34
    {6,
     1,
     1,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1},
     kFormatRGBA16_SInt,
     kFormatRGBA16_SInt,
     kTexFormatNone,
     kRTFormatNone,
     3,
     0,
     "",
     kFormatFlagSigned | kFormatFlagInteger}, // 35
    {8,
     1,
     1,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA},
     kFormatNone,
     kFormatRGBA16_SInt,
     kTexFormatNone,
     kRTFormatNone,
     3,
     1,
     "",
     kFormatFlagSigned | kFormatFlagInteger}, // 36
    {4,
     1,
     1,
     1,
     {kSwizzleR, kSwizzle0, kSwizzle0, kSwizzle1},
     kFormatNone,
     kFormatRGBA32_UInt,
     kTexFormatNone,
     kRTFormatNone,
     1,
     0,
     "",
     kFormatFlagUnsigned | kFormatFlagInteger}, // 37
    {8,
     1,
     1,
     1,
     {kSwizzleR, kSwizzleG, kSwizzle0, kSwizzle1},
     kFormatNone,
     kFormatRGBA32_UInt,
     kTexFormatNone,
     kRTFormatNone,
     2,
     0,
     "",
     kFormatFlagUnsigned | kFormatFlagInteger}, // 38
    {12,
     1,
     1,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1},
     kFormatNone,
     kFormatRGBA32_UInt,
     kTexFormatNone,
     kRTFormatNone,
     3,
     0,
     "",
     kFormatFlagUnsigned | kFormatFlagInteger}, // 39
    {16,
     1,
     1,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA},
     kFormatNone,
     kFormatRGBA32_UInt,
     kTexFormatNone,
     kRTFormatNone,
     3,
     1,
     "",
     kFormatFlagUnsigned | kFormatFlagInteger}, // 40
    {4,
     1,
     1,
     1,
     {kSwizzleR, kSwizzle0, kSwizzle0, kSwizzle1},
     kFormatNone,
     kFormatRGBA32_SInt,
     kTexFormatNone,
     kRTFormatNone,
     1,
     0,
     "",
     kFormatFlagSigned | kFormatFlagInteger}, // 41
    {8,
     1,
     1,
     1,
     {kSwizzleR, kSwizzleG, kSwizzle0, kSwizzle1},
     kFormatNone,
     kFormatRGBA32_SInt,
     kTexFormatNone,
     kRTFormatNone,
     2,
     0,
     "",
     kFormatFlagSigned | kFormatFlagInteger}, // 42
    {12,
     1,
     1,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1},
     kFormatNone,
     kFormatRGBA32_SInt,
     kTexFormatNone,
     kRTFormatNone,
     3,
     0,
     "",
     kFormatFlagSigned | kFormatFlagInteger}, // 43
    {16,
     1,
     1,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA},
     kFormatNone,
     kFormatRGBA32_SInt,
     kTexFormatNone,
     kRTFormatNone,
     3,
     1,
     "",
     kFormatFlagSigned | kFormatFlagInteger}, // 44
    {2,
     1,
     1,
     1,
     {kSwizzleR, kSwizzle0, kSwizzle0, kSwizzle1},
     kFormatRGBA16_SFloat,
     kFormatRGBA16_SFloat,
     kTexFormatRHalf,
     kRTFormatNone,
     1,
     0,
     "",
     kFormatFlagSigned | kFormatFlagIEEE754}, // 45
    {4,
     1,
     1,
     1,
     {kSwizzleR, kSwizzleG, kSwizzle0, kSwizzle1},
     kFormatRGBA16_SFloat,
     kFormatRGBA16_SFloat,
     kTexFormatRGHalf,
     kRTFormatNone,
     2,
     0,
     "",
     kFormatFlagSigned | kFormatFlagIEEE754}, // 46
    {6,
     1,
     1,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1},
     kFormatRGBA16_SFloat,
     kFormatRGBA16_SFloat,
     kTexFormatNone,
     kRTFormatNone,
     3,
     0,
     "",
     kFormatFlagSigned | kFormatFlagIEEE754}, // 47
    {8,
     1,
     1,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA},
     kFormatRGBA32_SFloat,
     kFormatRGBA16_SFloat,
     kTexFormatRGBAHalf,
     kRTFormatNone,
     3,
     1,
     "",
     kFormatFlagSigned | kFormatFlagIEEE754}, // 48
    {4,
     1,
     1,
     1,
     {kSwizzleR, kSwizzle0, kSwizzle0, kSwizzle1},
     kFormatRGBA32_SFloat,
     kFormatRGBA32_SFloat,
     kTexFormatRFloat,
     kRTFormatNone,
     1,
     0,
     "",
     kFormatFlagSigned | kFormatFlagIEEE754}, // 49
    {8,
     1,
     1,
     1,
     {kSwizzleR, kSwizzleG, kSwizzle0, kSwizzle1},
     kFormatRGBA32_SFloat,
     kFormatRGBA32_SFloat,
     kTexFormatRGFloat,
     kRTFormatNone,
     2,
     0,
     "",
     kFormatFlagSigned | kFormatFlagIEEE754}, // 50
    {12,
     1,
     1,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1},
     kFormatRGBA32_SFloat,
     kFormatRGBA32_SFloat,
     kTexFormatRGBFloat,
     kRTFormatNone,
     3,
     0,
     "",
     kFormatFlagSigned | kFormatFlagIEEE754}, // 51
    {16,
     1,
     1,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA},
     kFormatNone,
     kFormatRGBA32_SFloat,
     kTexFormatRGBAFloat,
     kRTFormatNone,
     3,
     1,
     "",
     kFormatFlagSigned | kFormatFlagIEEE754}, // 52
    {2,
     1,
     1,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1},
     kFormatRGBA8_UNorm,
     kFormatRGBA4_UNorm,
     kTexFormatRGB565,
     kRTFormatNone,
     3,
     0,
     "R5G6B5",
     kFormatFlagPacked | kFormatFlagNorm | kFormatFlagUnsigned}, // 53
    {2,
     1,
     1,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA},
     kFormatRGBA8_UNorm,
     kFormatRGBA4_UNorm,
     kTexFormatNone,
     kRTFormatNone,
     3,
     1,
     "RGB5A1",
     kFormatFlagPacked | kFormatFlagNorm | kFormatFlagUnsigned}, // 54
    {2,
     1,
     1,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA},
     kFormatRGBA8_UNorm,
     kFormatRGBA4_UNorm,
     kTexFormatRGBA4444,
     kRTFormatNone,
     3,
     1,
     "RGBA4",
     kFormatFlagPacked | kFormatFlagNorm | kFormatFlagUnsigned}, // 55
    {4,
     1,
     1,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA},
     kFormatNone,
     kFormatRGB10A2_UNorm,
     kTexFormatNone,
     kRTFormatNone,
     3,
     1,
     "RGB10A2",
     kFormatFlagPacked | kFormatFlagNorm | kFormatFlagUnsigned}, // 56
    {4,
     1,
     1,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA},
     kFormatNone,
     kFormatRGB10A2_UInt,
     kTexFormatNone,
     kRTFormatNone,
     3,
     1,
     "RGB10A2",
     kFormatFlagPacked | kFormatFlagUnsigned | kFormatFlagInteger}, // 57
    {4,
     1,
     1,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA},
     kFormatNone,
     kFormatRGB10A2_SInt,
     kTexFormatNone,
     kRTFormatNone,
     3,
     1,
     "RGB10A2",
     kFormatFlagPacked | kFormatFlagSigned | kFormatFlagInteger}, // 58
    {4,
     1,
     1,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1},
     kFormatRGB16_SFloat,
     kFormatRGBA16_SFloat,
     kTexFormatRGB9e5Float,
     kRTFormatNone,
     3,
     0,
     "RGB9E5",
     kFormatFlagPacked | kFormatFlagUnsigned | kFormatFlagIEEE754}, // 59
    {4,
     1,
     1,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1},
     kFormatRGB16_SFloat,
     kFormatRGBA16_SFloat,
     kTexFormatNone,
     kRTFormatNone,
     3,
     0,
     "RG11B10",
     kFormatFlagPacked | kFormatFlagUnsigned | kFormatFlagIEEE754}, // 60
    {1,
     1,
     1,
     1,
     {kSwizzle0, kSwizzle0, kSwizzle0, kSwizzleR},
     kFormatRGBA8_UNorm,
     kFormatAlpha8_UNorm,
     kTexFormatAlpha8,
     kRTFormatNone,
     0,
     1,
     "",
     kFormatFlagNorm | kFormatFlagUnsigned}, // 61
    {2,
     1,
     1,
     1,
     {kSwizzle0, kSwizzle0, kSwizzle0, kSwizzleR},
     kFormatAlpha8_UNorm,
     kFormatAlpha16_UNorm,
     kTexFormatAlpha16,
     kRTFormatNone,
     0,
     1,
     "",
     kFormatFlagNorm | kFormatFlagUnsigned}, // 62
    {3,
     1,
     1,
     1,
     {kSwizzleB, kSwizzleG, kSwizzleR, kSwizzle1},
     kFormatRGB8_SRGB,
     kFormatBGRA8_SRGB,
     kTexFormatBGR24,
     kRTFormatNone,
     3,
     0,
     "",
     kFormatFlagSRGB | kFormatFlagNorm | kFormatFlagUnsigned}, // 63
    {4,
     1,
     1,
     1,
     {kSwizzleB, kSwizzleG, kSwizzleR, kSwizzleA},
     kFormatRGBA8_SRGB,
     kFormatBGRA8_SRGB,
     kTexFormatBGRA32,
     kRTFormatNone,
     3,
     1,
     "",
     kFormatFlagSRGB | kFormatFlagNorm | kFormatFlagUnsigned}, // 64
    {3,
     1,
     1,
     1,
     {kSwizzleB, kSwizzleG, kSwizzleR, kSwizzle1},
     kFormatRGB8_UNorm,
     kFormatBGRA8_UNorm,
     kTexFormatBGR24,
     kRTFormatNone,
     3,
     0,
     "",
     kFormatFlagNorm | kFormatFlagUnsigned}, // 65
    {4,
     1,
     1,
     1,
     {kSwizzleB, kSwizzleG, kSwizzleR, kSwizzleA},
     kFormatRGBA8_UNorm,
     kFormatBGRA8_UNorm,
     kTexFormatBGRA32,
     kRTFormatNone,
     3,
     1,
     "",
     kFormatFlagNorm | kFormatFlagUnsigned}, // 66
    {3,
     1,
     1,
     1,
     {kSwizzleB, kSwizzleG, kSwizzleR, kSwizzle1},
     kFormatRGB8_SNorm,
     kFormatBGRA8_SNorm,
     kTexFormatNone,
     kRTFormatNone,
     3,
     0,
     "",
     kFormatFlagNorm | kFormatFlagSigned}, // 67
    {4,
     1,
     1,
     1,
     {kSwizzleB, kSwizzleG, kSwizzleR, kSwizzleA},
     kFormatRGBA8_SNorm,
     kFormatBGRA8_SNorm,
     kTexFormatNone,
     kRTFormatNone,
     3,
     1,
     "",
     kFormatFlagNorm | kFormatFlagSigned}, // 68
    {3,
     1,
     1,
     1,
     {kSwizzleB, kSwizzleG, kSwizzleR, kSwizzle1},
     kFormatRGB8_UInt,
     kFormatBGRA8_UInt,
     kTexFormatNone,
     kRTFormatNone,
     3,
     0,
     "",
     kFormatFlagUnsigned | kFormatFlagInteger}, // 69
    {4,
     1,
     1,
     1,
     {kSwizzleB, kSwizzleG, kSwizzleR, kSwizzleA},
     kFormatRGBA8_UInt,
     kFormatBGRA8_UInt,
     kTexFormatNone,
     kRTFormatNone,
     3,
     1,
     "",
     kFormatFlagUnsigned | kFormatFlagInteger}, // 70
    {3,
     1,
     1,
     1,
     {kSwizzleB, kSwizzleG, kSwizzleR, kSwizzle1},
     kFormatRGB8_SInt,
     kFormatBGRA8_SInt,
     kTexFormatNone,
     kRTFormatNone,
     3,
     0,
     "",
     kFormatFlagSigned | kFormatFlagInteger}, // 71
    {4,
     1,
     1,
     1,
     {kSwizzleB, kSwizzleG, kSwizzleR, kSwizzleA},
     kFormatRGBA8_SInt,
     kFormatBGRA8_SInt,
     kTexFormatNone,
     kRTFormatNone,
     3,
     1,
     "",
     kFormatFlagSigned | kFormatFlagInteger}, // 72
    {2,
     1,
     1,
     1,
     {kSwizzleB, kSwizzleG, kSwizzleR, kSwizzle1},
     kFormatR5G6B5_UNorm,
     kFormatBGRA4_UNorm,
     kTexFormatNone,
     kRTFormatNone,
     3,
     0,
     "B5G6B5",
     kFormatFlagPacked | kFormatFlagNorm | kFormatFlagUnsigned}, // 73
    {2,
     1,
     1,
     1,
     {kSwizzleB, kSwizzleG, kSwizzleR, kSwizzleA},
     kFormatRGB5A1_UNorm,
     kFormatBGRA4_UNorm,
     kTexFormatNone,
     kRTFormatNone,
     3,
     1,
     "BGR5A1",
     kFormatFlagPacked | kFormatFlagNorm | kFormatFlagUnsigned}, // 74
    {2,
     1,
     1,
     1,
     {kSwizzleB, kSwizzleG, kSwizzleR, kSwizzleA},
     kFormatRGBA4_UNorm,
     kFormatBGRA4_UNorm,
     kTexFormatARGB4444,
     kRTFormatNone,
     3,
     1,
     "BGRA4",
     kFormatFlagPacked | kFormatFlagNorm | kFormatFlagUnsigned}, // 75
    {4,
     1,
     1,
     1,
     {kSwizzleB, kSwizzleG, kSwizzleR, kSwizzleA},
     kFormatRGB10A2_UNorm,
     kFormatBGR10A2_UNorm,
     kTexFormatNone,
     kRTFormatNone,
     3,
     1,
     "BGR10A2",
     kFormatFlagPacked | kFormatFlagNorm | kFormatFlagUnsigned}, // 76
    {4,
     1,
     1,
     1,
     {kSwizzleB, kSwizzleG, kSwizzleR, kSwizzleA},
     kFormatRGB10A2_UInt,
     kFormatBGR10A2_UInt,
     kTexFormatNone,
     kRTFormatNone,
     3,
     1,
     "BGR10A2",
     kFormatFlagPacked | kFormatFlagUnsigned | kFormatFlagInteger}, // 77
    {4,
     1,
     1,
     1,
     {kSwizzleB, kSwizzleG, kSwizzleR, kSwizzleA},
     kFormatNone,
     kFormatBGR10A2XR_SRGB,
     kTexFormatNone,
     kRTFormatNone,
     3,
     1,
     "BGR10A2XR",
     kFormatFlagPacked | kFormatFlagSRGB | kFormatFlagNorm | kFormatFlagUnsigned}, // 78
    {4,
     1,
     1,
     1,
     {kSwizzleB, kSwizzleG, kSwizzleR, kSwizzleA},
     kFormatNone,
     kFormatBGR10A2XR_UNorm,
     kTexFormatNone,
     kRTFormatNone,
     3,
     1,
     "BGR10A2XR",
     kFormatFlagPacked | kFormatFlagNorm | kFormatFlagUnsigned}, // 79
    {4,
     1,
     1,
     1,
     {kSwizzleA, kSwizzleR, kSwizzleG, kSwizzleB},
     kFormatRGBA8_SRGB,
     kFormatARGB8_SRGB,
     kTexFormatARGB32,
     kRTFormatNone,
     3,
     1,
     "",
     kFormatFlagSRGB | kFormatFlagNorm | kFormatFlagUnsigned}, // 80
    {4,
     1,
     1,
     1,
     {kSwizzleA, kSwizzleR, kSwizzleG, kSwizzleB},
     kFormatRGBA8_UNorm,
     kFormatARGB8_UNorm,
     kTexFormatARGB32,
     kRTFormatNone,
     3,
     1,
     "",
     kFormatFlagNorm | kFormatFlagUnsigned}, // 81
    {16,
     1,
     1,
     1,
     {kSwizzleA, kSwizzleR, kSwizzleG, kSwizzleB},
     kFormatRGBA32_SFloat,
     kFormatARGB32_SFloat,
     kTexFormatARGBFloat,
     kRTFormatNone,
     3,
     1,
     "",
     kFormatFlagSigned | kFormatFlagIEEE754}, // 82
    {2,
     1,
     1,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA},
     kFormatNone,
     kFormatNone,
     kTexFormatNone,
     kRTFormatNone,
     1,
     0,
     "D16 UInt",
     kFormatFlagPacked | kFormatFlagInteger | kFormatFlagDepth}, // 83
    {3,
     1,
     1,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA},
     kFormatNone,
     kFormatNone,
     kTexFormatNone,
     kRTFormatNone,
     1,
     0,
     "D24 UInt",
     kFormatFlagPacked | kFormatFlagInteger | kFormatFlagDepth}, // 84
    {4,
     1,
     1,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA},
     kFormatNone,
     kFormatNone,
     kTexFormatNone,
     kRTFormatNone,
     2,
     0,
     "D24 UInt S8 UInt",
     kFormatFlagPacked | kFormatFlagInteger | kFormatFlagDepth | kFormatFlagStencil}, // 85
    {4,
     1,
     1,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA},
     kFormatNone,
     kFormatNone,
     kTexFormatNone,
     kRTFormatNone,
     1,
     0,
     "D32 SFloat",
     kFormatFlagPacked | kFormatFlagIEEE754 | kFormatFlagDepth}, // 86
    {8,
     1,
     1,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA},
     kFormatNone,
     kFormatNone,
     kTexFormatNone,
     kRTFormatNone,
     2,
     0,
     "D32 SFloat S8 UInt",
     kFormatFlagPacked | kFormatFlagIEEE754 | kFormatFlagDepth | kFormatFlagStencil}, // 87
    {1,
     1,
     1,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA},
     kFormatNone,
     kFormatNone,
     kTexFormatNone,
     kRTFormatNone,
     1,
     0,
     "S8 UInt",
     kFormatFlagPacked | kFormatFlagInteger | kFormatFlagStencil}, // 88
    {8,
     4,
     4,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1},
     kFormatRGBA8_SRGB,
     kFormatRGBA_DXT5_SRGB,
     kTexFormatDXT1,
     kRTFormatNone,
     3,
     0,
     "DXT1",
     kFormatFlagCompressed | kFormatFlagSRGB | kFormatFlagNorm | kFormatFlagUnsigned}, // 89
    {8,
     4,
     4,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1},
     kFormatRGBA8_UNorm,
     kFormatRGBA_DXT5_UNorm,
     kTexFormatDXT1,
     kRTFormatNone,
     3,
     0,
     "DXT1",
     kFormatFlagCompressed | kFormatFlagNorm | kFormatFlagUnsigned}, // 90
    {16,
     4,
     4,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA},
     kFormatRGBA8_SRGB,
     kFormatRGBA_DXT3_SRGB,
     kTexFormatDXT3,
     kRTFormatNone,
     3,
     1,
     "DXT3",
     kFormatFlagCompressed | kFormatFlagSRGB | kFormatFlagNorm | kFormatFlagUnsigned}, // 91
    {16,
     4,
     4,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA},
     kFormatRGBA8_UNorm,
     kFormatRGBA_DXT3_UNorm,
     kTexFormatDXT3,
     kRTFormatNone,
     3,
     1,
     "DXT3",
     kFormatFlagCompressed | kFormatFlagNorm | kFormatFlagUnsigned}, // 92
    {16,
     4,
     4,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA},
     kFormatRGBA8_SRGB,
     kFormatRGBA_DXT5_SRGB,
     kTexFormatDXT5,
     kRTFormatNone,
     3,
     1,
     "DXT5",
     kFormatFlagCompressed | kFormatFlagSRGB | kFormatFlagNorm | kFormatFlagUnsigned}, // 93
    {16,
     4,
     4,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA},
     kFormatRGBA8_UNorm,
     kFormatRGBA_DXT5_UNorm,
     kTexFormatDXT5,
     kRTFormatNone,
     3,
     1,
     "DXT5",
     kFormatFlagCompressed | kFormatFlagNorm | kFormatFlagUnsigned}, // 94
    {8,
     4,
     4,
     1,
     {kSwizzleR, kSwizzle0, kSwizzle0, kSwizzle1},
     kFormatR8_UNorm,
     kFormatNone,
     kTexFormatBC4,
     kRTFormatNone,
     1,
     0,
     "BC4",
     kFormatFlagCompressed | kFormatFlagNorm | kFormatFlagUnsigned}, // 95
    {8,
     4,
     4,
     1,
     {kSwizzleR, kSwizzle0, kSwizzle0, kSwizzle1},
     kFormatRG8_SNorm,
     kFormatNone,
     kTexFormatNone,
     kRTFormatNone,
     1,
     0,
     "BC4",
     kFormatFlagCompressed | kFormatFlagNorm | kFormatFlagSigned}, // 96
    {16,
     4,
     4,
     1,
     {kSwizzleR, kSwizzleG, kSwizzle0, kSwizzle1},
     kFormatRG8_UNorm,
     kFormatNone,
     kTexFormatBC5,
     kRTFormatNone,
     2,
     0,
     "BC5",
     kFormatFlagCompressed | kFormatFlagNorm | kFormatFlagUnsigned}, // 97
    {16,
     4,
     4,
     1,
     {kSwizzleR, kSwizzleG, kSwizzle0, kSwizzle1},
     kFormatRG8_SNorm,
     kFormatNone,
     kTexFormatNone,
     kRTFormatNone,
     2,
     0,
     "BC5",
     kFormatFlagCompressed | kFormatFlagNorm | kFormatFlagSigned}, // 98
    {16,
     4,
     4,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1},
     kFormatRGBA16_SFloat,
     kFormatNone,
     kTexFormatBC6H,
     kRTFormatNone,
     3,
     0,
     "BC6H",
     kFormatFlagCompressed | kFormatFlagUnsigned | kFormatFlagIEEE754}, // 99
    {16,
     4,
     4,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1},
     kFormatRGBA16_SFloat,
     kFormatNone,
     kTexFormatNone,
     kRTFormatNone,
     3,
     0,
     "BC6H",
     kFormatFlagCompressed | kFormatFlagSigned | kFormatFlagIEEE754}, // 100
    {16,
     4,
     4,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA},
     kFormatRGBA8_SRGB,
     kFormatRGBA_BC7_SRGB,
     kTexFormatBC7,
     kRTFormatNone,
     3,
     1,
     "BC7",
     kFormatFlagCompressed | kFormatFlagSRGB | kFormatFlagNorm | kFormatFlagUnsigned}, // 101
    {16,
     4,
     4,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA},
     kFormatRGBA8_UNorm,
     kFormatRGBA_BC7_UNorm,
     kTexFormatBC7,
     kRTFormatNone,
     3,
     1,
     "BC7",
     kFormatFlagCompressed | kFormatFlagNorm | kFormatFlagUnsigned}, // 102
    {32,
     16,
     8,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1},
     kFormatRGBA8_SRGB,
     kFormatRGBA_PVRTC_2BPP_SRGB,
     kTexFormatPVRTC_RGB2,
     kRTFormatNone,
     3,
     0,
     "PVRTC 2BPP",
     kFormatFlagCompressed | kFormatFlagSRGB | kFormatFlagNorm | kFormatFlagUnsigned | kFormatFlagBlockMinimum}, // 103
    {32,
     16,
     8,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1},
     kFormatRGBA8_UNorm,
     kFormatRGBA_PVRTC_2BPP_UNorm,
     kTexFormatPVRTC_RGB2,
     kRTFormatNone,
     3,
     0,
     "PVRTC 2BPP",
     kFormatFlagCompressed | kFormatFlagNorm | kFormatFlagUnsigned | kFormatFlagBlockMinimum}, // 104
    {32,
     8,
     8,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1},
     kFormatRGBA8_SRGB,
     kFormatRGBA_PVRTC_4BPP_SRGB,
     kTexFormatPVRTC_RGB4,
     kRTFormatNone,
     3,
     0,
     "PVRTC 4BPP",
     kFormatFlagCompressed | kFormatFlagSRGB | kFormatFlagNorm | kFormatFlagUnsigned | kFormatFlagBlockMinimum}, // 105
    {32,
     8,
     8,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1},
     kFormatRGBA8_UNorm,
     kFormatRGBA_PVRTC_4BPP_UNorm,
     kTexFormatPVRTC_RGB4,
     kRTFormatNone,
     3,
     0,
     "PVRTC 4BPP",
     kFormatFlagCompressed | kFormatFlagNorm | kFormatFlagUnsigned | kFormatFlagBlockMinimum}, // 106
    {32,
     16,
     8,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA},
     kFormatRGBA8_SRGB,
     kFormatRGBA_PVRTC_2BPP_SRGB,
     kTexFormatPVRTC_RGBA2,
     kRTFormatNone,
     3,
     1,
     "PVRTC 2BPP",
     kFormatFlagCompressed | kFormatFlagSRGB | kFormatFlagNorm | kFormatFlagUnsigned | kFormatFlagBlockMinimum}, // 107
    {32,
     16,
     8,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA},
     kFormatRGBA8_UNorm,
     kFormatRGBA_PVRTC_2BPP_UNorm,
     kTexFormatPVRTC_RGBA2,
     kRTFormatNone,
     3,
     1,
     "PVRTC 2BPP",
     kFormatFlagCompressed | kFormatFlagNorm | kFormatFlagUnsigned | kFormatFlagBlockMinimum}, // 108
    {32,
     8,
     8,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA},
     kFormatRGBA8_SRGB,
     kFormatRGBA_PVRTC_4BPP_SRGB,
     kTexFormatPVRTC_RGBA4,
     kRTFormatNone,
     3,
     1,
     "PVRTC 4BPP",
     kFormatFlagCompressed | kFormatFlagSRGB | kFormatFlagNorm | kFormatFlagUnsigned | kFormatFlagBlockMinimum}, // 109
    {32,
     8,
     8,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA},
     kFormatRGBA8_UNorm,
     kFormatRGBA_PVRTC_4BPP_UNorm,
     kTexFormatPVRTC_RGBA4,
     kRTFormatNone,
     3,
     1,
     "PVRTC 4BPP",
     kFormatFlagCompressed | kFormatFlagNorm | kFormatFlagUnsigned | kFormatFlagBlockMinimum}, // 110
    {8,
     4,
     4,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1},
     kFormatRGBA8_UNorm,
     kFormatRGBA_ATC_UNorm,
     kTexFormatATC_RGB4,
     kRTFormatNone,
     3,
     0,
     "ATC",
     kFormatFlagCompressed | kFormatFlagNorm | kFormatFlagUnsigned}, // 111
    {16,
     4,
     4,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA},
     kFormatRGBA8_UNorm,
     kFormatRGBA_ATC_UNorm,
     kTexFormatATC_RGBA8,
     kRTFormatNone,
     3,
     1,
     "ATC",
     kFormatFlagCompressed | kFormatFlagNorm | kFormatFlagUnsigned}, // 112
    {8,
     4,
     4,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1},
     kFormatRGBA8_UNorm,
     kFormatRGBA_ETC2_UNorm,
     kTexFormatETC_RGB4,
     kRTFormatNone,
     3,
     0,
     "ETC",
     kFormatFlagCompressed | kFormatFlagNorm | kFormatFlagUnsigned | kFormatFlagBlockMinimum}, // 113
    {8,
     4,
     4,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1},
     kFormatRGBA8_SRGB,
     kFormatRGBA_ETC2_SRGB,
     kTexFormatETC2_RGB,
     kRTFormatNone,
     3,
     0,
     "ETC2",
     kFormatFlagCompressed | kFormatFlagSRGB | kFormatFlagNorm | kFormatFlagUnsigned | kFormatFlagBlockMinimum}, // 114
    {8,
     4,
     4,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzle1},
     kFormatRGBA8_UNorm,
     kFormatRGBA_ETC2_UNorm,
     kTexFormatETC2_RGB,
     kRTFormatNone,
     3,
     0,
     "ETC2",
     kFormatFlagCompressed | kFormatFlagNorm | kFormatFlagUnsigned | kFormatFlagBlockMinimum}, // 115
    {8,
     4,
     4,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA},
     kFormatRGBA8_SRGB,
     kFormatRGBA_ETC2_SRGB,
     kTexFormatETC2_RGBA1,
     kRTFormatNone,
     3,
     1,
     "ETC2 punchthrough",
     kFormatFlagCompressed | kFormatFlagSRGB | kFormatFlagNorm | kFormatFlagUnsigned | kFormatFlagBlockMinimum}, // 116
    {8,
     4,
     4,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA},
     kFormatRGBA8_UNorm,
     kFormatRGBA_ETC2_UNorm,
     kTexFormatETC2_RGBA1,
     kRTFormatNone,
     3,
     1,
     "ETC2 punchthrough",
     kFormatFlagCompressed | kFormatFlagNorm | kFormatFlagUnsigned | kFormatFlagBlockMinimum}, // 117
    {16,
     4,
     4,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA},
     kFormatRGBA8_SRGB,
     kFormatRGBA_ETC2_SRGB,
     kTexFormatETC2_RGBA8,
     kRTFormatNone,
     3,
     1,
     "ETC2",
     kFormatFlagCompressed | kFormatFlagSRGB | kFormatFlagNorm | kFormatFlagUnsigned | kFormatFlagBlockMinimum}, // 118
    {16,
     4,
     4,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA},
     kFormatRGBA8_UNorm,
     kFormatRGBA_ETC2_UNorm,
     kTexFormatETC2_RGBA8,
     kRTFormatNone,
     3,
     1,
     "ETC2",
     kFormatFlagCompressed | kFormatFlagNorm | kFormatFlagUnsigned | kFormatFlagBlockMinimum}, // 119
    {8,
     4,
     4,
     1,
     {kSwizzleR, kSwizzle0, kSwizzle0, kSwizzle1},
     kFormatR8_UNorm,
     kFormatNone,
     kTexFormatEAC_R,
     kRTFormatNone,
     1,
     0,
     "EAC",
     kFormatFlagCompressed | kFormatFlagNorm | kFormatFlagUnsigned | kFormatFlagBlockMinimum}, // 120
    {8,
     4,
     4,
     1,
     {kSwizzleR, kSwizzle0, kSwizzle0, kSwizzle1},
     kFormatRG8_SNorm,
     kFormatNone,
     kTexFormatEAC_R_SIGNED,
     kRTFormatNone,
     1,
     0,
     "EAC",
     kFormatFlagCompressed | kFormatFlagNorm | kFormatFlagSigned | kFormatFlagBlockMinimum}, // 121
    {16,
     4,
     4,
     1,
     {kSwizzleR, kSwizzleG, kSwizzle0, kSwizzle1},
     kFormatRG8_UNorm,
     kFormatNone,
     kTexFormatEAC_RG,
     kRTFormatNone,
     2,
     0,
     "EAC",
     kFormatFlagCompressed | kFormatFlagNorm | kFormatFlagUnsigned | kFormatFlagBlockMinimum}, // 122
    {16,
     4,
     4,
     1,
     {kSwizzleR, kSwizzleG, kSwizzle0, kSwizzle1},
     kFormatRG8_SNorm,
     kFormatNone,
     kTexFormatEAC_RG_SIGNED,
     kRTFormatNone,
     2,
     0,
     "EAC",
     kFormatFlagCompressed | kFormatFlagNorm | kFormatFlagSigned | kFormatFlagBlockMinimum}, // 123
    {16,
     4,
     4,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA},
     kFormatRGBA8_SRGB,
     kFormatRGBA_ASTC4X4_SRGB,
     kTexFormatASTC_RGB_4x4,
     kRTFormatNone,
     3,
     1,
     "ASTC4X4",
     kFormatFlagCompressed | kFormatFlagSRGB | kFormatFlagNorm | kFormatFlagUnsigned}, // 124
    {16,
     4,
     4,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA},
     kFormatRGBA8_UNorm,
     kFormatRGBA_ASTC4X4_UNorm,
     kTexFormatASTC_RGB_4x4,
     kRTFormatNone,
     3,
     1,
     "ASTC4X4",
     kFormatFlagCompressed | kFormatFlagNorm | kFormatFlagUnsigned}, // 125
    {16,
     5,
     5,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA},
     kFormatRGBA8_SRGB,
     kFormatRGBA_ASTC5X5_SRGB,
     kTexFormatASTC_RGB_5x5,
     kRTFormatNone,
     3,
     1,
     "ASTC5X5",
     kFormatFlagCompressed | kFormatFlagSRGB | kFormatFlagNorm | kFormatFlagUnsigned}, // 126
    {16,
     5,
     5,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA},
     kFormatRGBA8_UNorm,
     kFormatRGBA_ASTC5X5_UNorm,
     kTexFormatASTC_RGB_5x5,
     kRTFormatNone,
     3,
     1,
     "ASTC5X5",
     kFormatFlagCompressed | kFormatFlagNorm | kFormatFlagUnsigned}, // 127
    {16,
     6,
     6,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA},
     kFormatRGBA8_SRGB,
     kFormatRGBA_ASTC6X6_SRGB,
     kTexFormatASTC_RGB_6x6,
     kRTFormatNone,
     3,
     1,
     "ASTC6X6",
     kFormatFlagCompressed | kFormatFlagSRGB | kFormatFlagNorm | kFormatFlagUnsigned}, // 128
    {16,
     6,
     6,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA},
     kFormatRGBA8_UNorm,
     kFormatRGBA_ASTC6X6_UNorm,
     kTexFormatASTC_RGB_6x6,
     kRTFormatNone,
     3,
     1,
     "ASTC6X6",
     kFormatFlagCompressed | kFormatFlagNorm | kFormatFlagUnsigned}, // 129
    {16,
     8,
     8,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA},
     kFormatRGBA8_SRGB,
     kFormatRGBA_ASTC8X8_SRGB,
     kTexFormatASTC_RGB_8x8,
     kRTFormatNone,
     3,
     1,
     "ASTC8X8",
     kFormatFlagCompressed | kFormatFlagSRGB | kFormatFlagNorm | kFormatFlagUnsigned}, // 130
    {16,
     8,
     8,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA},
     kFormatRGBA8_UNorm,
     kFormatRGBA_ASTC8X8_UNorm,
     kTexFormatASTC_RGB_8x8,
     kRTFormatNone,
     3,
     1,
     "ASTC8X8",
     kFormatFlagCompressed | kFormatFlagNorm | kFormatFlagUnsigned}, // 131
    {16,
     10,
     10,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA},
     kFormatRGBA8_SRGB,
     kFormatRGBA_ASTC10X10_SRGB,
     kTexFormatASTC_RGB_10x10,
     kRTFormatNone,
     3,
     1,
     "ASTC10X10",
     kFormatFlagCompressed | kFormatFlagSRGB | kFormatFlagNorm | kFormatFlagUnsigned}, // 132
    {16,
     10,
     10,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA},
     kFormatRGBA8_UNorm,
     kFormatRGBA_ASTC10X10_UNorm,
     kTexFormatASTC_RGB_10x10,
     kRTFormatNone,
     3,
     1,
     "ASTC10X10",
     kFormatFlagCompressed | kFormatFlagNorm | kFormatFlagUnsigned}, // 133
    {16,
     12,
     12,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA},
     kFormatRGBA8_SRGB,
     kFormatRGBA_ASTC12X12_SRGB,
     kTexFormatASTC_RGB_12x12,
     kRTFormatNone,
     3,
     1,
     "ASTC12X12",
     kFormatFlagCompressed | kFormatFlagSRGB | kFormatFlagNorm | kFormatFlagUnsigned}, // 134
    {16,
     12,
     12,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA},
     kFormatRGBA8_UNorm,
     kFormatRGBA_ASTC12X12_UNorm,
     kTexFormatASTC_RGB_12x12,
     kRTFormatNone,
     3,
     1,
     "ASTC12X12",
     kFormatFlagCompressed | kFormatFlagNorm | kFormatFlagUnsigned}, // 135
    {2,
     2,
     2,
     2,
     {kSwizzle0, kSwizzle0, kSwizzle0, kSwizzle1},
     kFormatNone,
     kFormatNone,
     kTexFormatYUV,
     kRTFormatNone,
     3,
     0,
     "YUV",
     0}, // 136
    {2,
     1,
     1,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA},
     kFormatRGBA4_UNorm,
     kFormatDefaultLDR,
     kTexFormatRGBA4444,
     kRTFormatNone,
     3,
     1,
     "RGBA4",
     kFormatFlagPacked | kFormatFlagNorm | kFormatFlagUnsigned}, // 137
    {2,
     1,
     1,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA},
     kFormatRGBA4_UNorm,
     kFormatDefaultHDR,
     kTexFormatRGBA4444,
     kRTFormatNone,
     3,
     1,
     "RGBA4",
     kFormatFlagPacked | kFormatFlagNorm | kFormatFlagUnsigned}, // 138
    {2,
     1,
     1,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA},
     kFormatRGBA4_UNorm,
     kFormatNone,
     kTexFormatRGBA4444,
     kRTFormatNone,
     3,
     1,
     "RGBA4",
     kFormatFlagPacked | kFormatFlagNorm | kFormatFlagUnsigned | kFormatFlagDepth}, // 139
    {2,
     1,
     1,
     1,
     {kSwizzleR, kSwizzleG, kSwizzleB, kSwizzleA},
     kFormatRGBA4_UNorm,
     kFormatNone,
     kTexFormatRGBA4444,
     kRTFormatNone,
     3,
     1,
     "RGBA4",
     kFormatFlagPacked | kFormatFlagNorm | kFormatFlagUnsigned | kFormatFlagDepth}, // 140
    {2,
     2,
     2,
     2,
     {kSwizzle0, kSwizzle0, kSwizzle0, kSwizzle1},
     kFormatNone,
     kFormatNone,
     kTexFormatNone,
     kRTFormatNone,
     3,
     0,
     "Video",
     0}, // 141
};

// The formats that have a render texture format; every other format has
// none.
const struct
{
    GraphicsFormat format;
    RenderTextureFormat renderTextureFormat;
} kRenderTextureTranslations[] = {
    {kFormatRGBA8_SRGB, RenderTextureFormat(0)},      {kFormatR8_UNorm, RenderTextureFormat(16)},
    {kFormatRG8_UNorm, RenderTextureFormat(25)},      {kFormatRGBA8_UNorm, RenderTextureFormat(0)},
    {kFormatRG16_UNorm, RenderTextureFormat(23)},     {kFormatRGBA16_UNorm, RenderTextureFormat(10)},
    {kFormatRGBA16_UInt, RenderTextureFormat(24)},    {kFormatR32_SInt, RenderTextureFormat(19)},
    {kFormatRG32_SInt, RenderTextureFormat(18)},      {kFormatRGBA32_SInt, RenderTextureFormat(17)},
    {kFormatR16_SFloat, RenderTextureFormat(15)},     {kFormatRG16_SFloat, RenderTextureFormat(13)},
    {kFormatRGBA16_SFloat, RenderTextureFormat(2)},   {kFormatR32_SFloat, RenderTextureFormat(14)},
    {kFormatRG32_SFloat, RenderTextureFormat(12)},    {kFormatRGBA32_SFloat, RenderTextureFormat(11)},
    {kFormatR5G6B5_UNorm, RenderTextureFormat(4)},    {kFormatRGB5A1_UNorm, RenderTextureFormat(6)},
    {kFormatRGBA4_UNorm, RenderTextureFormat(5)},     {kFormatRGB10A2_UNorm, RenderTextureFormat(8)},
    {kFormatRG11B10_UFloat, RenderTextureFormat(22)}, {kFormatBGRA8_SRGB, RenderTextureFormat(20)},
    {kFormatBGRA8_UNorm, RenderTextureFormat(20)},    {kFormatDefaultLDR, RenderTextureFormat(7)},
    {kFormatDefaultHDR, RenderTextureFormat(9)},      {kFormatDefaultDepth, RenderTextureFormat(1)},
    {kFormatDefaultShadow, RenderTextureFormat(3)},   {kFormatVideo, RenderTextureFormat(21)},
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
