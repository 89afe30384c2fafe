#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Graphics/TextureFormat.h"

// The engine's one list of pixel formats: every uncompressed, packed,
// depth-stencil and block-compressed layout a texture or a render target
// can have, in its colour-space and numeric variants. Each value has a
// constant description (FormatDesc) that every query below reads.
//
// Thread contract: every function may be called from any thread at any
// time. The description table is built once, on first use, under the
// language's thread-safe guard for function-local statics, and is never
// written or freed afterwards.
//
// No function checks its argument: a GraphicsFormat outside 0 to
// kGraphicsFormatCount - 1, or an MSAALevel outside 0 to kMSAALevelCount - 1,
// is a caller error (asserted in debug builds).
enum GraphicsFormat : int32_t
{
    kFormatNone = 0,
    kFormatR8_SRGB = 1,
    kFormatRG8_SRGB = 2,
    kFormatRGB8_SRGB = 3,
    kFormatRGBA8_SRGB = 4,
    kFormatR8_UNorm = 5,
    kFormatRG8_UNorm = 6,
    kFormatRGB8_UNorm = 7,
    kFormatRGBA8_UNorm = 8,
    kFormatR8_SNorm = 9,
    kFormatRG8_SNorm = 10,
    kFormatRGB8_SNorm = 11,
    kFormatRGBA8_SNorm = 12,
    kFormatR8_UInt = 13,
    kFormatRG8_UInt = 14,
    kFormatRGB8_UInt = 15,
    kFormatRGBA8_UInt = 16,
    kFormatR8_SInt = 17,
    kFormatRG8_SInt = 18,
    kFormatRGB8_SInt = 19,
    kFormatRGBA8_SInt = 20,
    kFormatR16_UNorm = 21,
    kFormatRG16_UNorm = 22,
    kFormatRGB16_UNorm = 23,
    kFormatRGBA16_UNorm = 24,
    kFormatR16_SNorm = 25,
    kFormatRG16_SNorm = 26,
    kFormatRGB16_SNorm = 27,
    kFormatRGBA16_SNorm = 28,
    kFormatR16_UInt = 29,
    kFormatRG16_UInt = 30,
    kFormatRGB16_UInt = 31,
    kFormatRGBA16_UInt = 32,
    kFormatR16_SInt = 33,
    kFormatRG16_SInt = 34,
    kFormatRGB16_SInt = 35,
    kFormatRGBA16_SInt = 36,
    kFormatR32_UInt = 37,
    kFormatRG32_UInt = 38,
    kFormatRGB32_UInt = 39,
    kFormatRGBA32_UInt = 40,
    kFormatR32_SInt = 41,
    kFormatRG32_SInt = 42,
    kFormatRGB32_SInt = 43,
    kFormatRGBA32_SInt = 44,
    kFormatR16_SFloat = 45,
    kFormatRG16_SFloat = 46,
    kFormatRGB16_SFloat = 47,
    kFormatRGBA16_SFloat = 48,
    kFormatR32_SFloat = 49,
    kFormatRG32_SFloat = 50,
    kFormatRGB32_SFloat = 51,
    kFormatRGBA32_SFloat = 52,
    kFormatR5G6B5_UNorm = 53,
    kFormatRGB5A1_UNorm = 54,
    kFormatRGBA4_UNorm = 55,
    kFormatRGB10A2_UNorm = 56,
    kFormatRGB10A2_UInt = 57,
    kFormatRGB10A2_SInt = 58,
    kFormatRGB9E5_UFloat = 59,
    kFormatRG11B10_UFloat = 60,
    kFormatAlpha8_UNorm = 61,
    kFormatAlpha16_UNorm = 62,
    kFormatBGR8_SRGB = 63,
    kFormatBGRA8_SRGB = 64,
    kFormatBGR8_UNorm = 65,
    kFormatBGRA8_UNorm = 66,
    kFormatBGR8_SNorm = 67,
    kFormatBGRA8_SNorm = 68,
    kFormatBGR8_UInt = 69,
    kFormatBGRA8_UInt = 70,
    kFormatBGR8_SInt = 71,
    kFormatBGRA8_SInt = 72,
    kFormatB5G6R5_UNorm = 73,
    kFormatBGR5A1_UNorm = 74,
    kFormatBGRA4_UNorm = 75,
    kFormatBGR10A2_UNorm = 76,
    kFormatBGR10A2_UInt = 77,
    kFormatBGR10A2XR_SRGB = 78,
    kFormatBGR10A2XR_UNorm = 79,
    kFormatARGB8_SRGB = 80,
    kFormatARGB8_UNorm = 81,
    kFormatARGB32_SFloat = 82,
    kFormatD16_UInt = 83,
    kFormatD24_UInt = 84,
    kFormatD24_UInt_S8_UInt = 85,
    kFormatD32_SFloat = 86,
    kFormatD32_SFloat_S8_UInt = 87,
    kFormatS8_UInt = 88,
    kFormatRGB_DXT1_SRGB = 89,
    kFormatRGB_DXT1_UNorm = 90,
    kFormatRGBA_DXT3_SRGB = 91,
    kFormatRGBA_DXT3_UNorm = 92,
    kFormatRGBA_DXT5_SRGB = 93,
    kFormatRGBA_DXT5_UNorm = 94,
    kFormatR_BC4_UNorm = 95,
    kFormatR_BC4_SNorm = 96,
    kFormatRG_BC5_UNorm = 97,
    kFormatRG_BC5_SNorm = 98,
    kFormatRGB_BC6H_UFloat = 99,
    kFormatRGB_BC6H_SFloat = 100,
    kFormatRGBA_BC7_SRGB = 101,
    kFormatRGBA_BC7_UNorm = 102,
    kFormatRGB_PVRTC_2BPP_SRGB = 103,
    kFormatRGB_PVRTC_2BPP_UNorm = 104,
    kFormatRGB_PVRTC_4BPP_SRGB = 105,
    kFormatRGB_PVRTC_4BPP_UNorm = 106,
    kFormatRGBA_PVRTC_2BPP_SRGB = 107,
    kFormatRGBA_PVRTC_2BPP_UNorm = 108,
    kFormatRGBA_PVRTC_4BPP_SRGB = 109,
    kFormatRGBA_PVRTC_4BPP_UNorm = 110,
    kFormatRGB_ATC_UNorm = 111,
    kFormatRGBA_ATC_UNorm = 112,
    kFormatRGB_ETC_UNorm = 113,
    kFormatRGB_ETC2_SRGB = 114,
    kFormatRGB_ETC2_UNorm = 115,
    kFormatRGBA_ETC2_punchthrough_SRGB = 116,
    kFormatRGBA_ETC2_punchthrough_UNorm = 117,
    kFormatRGBA_ETC2_SRGB = 118,
    kFormatRGBA_ETC2_UNorm = 119,
    kFormatR_EAC_UNorm = 120,
    kFormatR_EAC_SNorm = 121,
    kFormatRG_EAC_UNorm = 122,
    kFormatRG_EAC_SNorm = 123,
    kFormatRGBA_ASTC4X4_SRGB = 124,
    kFormatRGBA_ASTC4X4_UNorm = 125,
    kFormatRGBA_ASTC5X5_SRGB = 126,
    kFormatRGBA_ASTC5X5_UNorm = 127,
    kFormatRGBA_ASTC6X6_SRGB = 128,
    kFormatRGBA_ASTC6X6_UNorm = 129,
    kFormatRGBA_ASTC8X8_SRGB = 130,
    kFormatRGBA_ASTC8X8_UNorm = 131,
    kFormatRGBA_ASTC10X10_SRGB = 132,
    kFormatRGBA_ASTC10X10_UNorm = 133,
    kFormatRGBA_ASTC12X12_SRGB = 134,
    kFormatRGBA_ASTC12X12_UNorm = 135,
    kFormatYUV = 136,
    kFormatDefaultLDR = 137,
    kFormatDefaultHDR = 138,
    kFormatDefaultDepth = 139,
    kFormatDefaultShadow = 140,
    kFormatVideo = 141,
};

constexpr int kGraphicsFormatCount = 142;

// One component position of a format's layout.
enum FormatSwizzle : uint32_t
{
    kSwizzleR = 0,
    kSwizzleG = 1,
    kSwizzleB = 2,
    kSwizzleA = 3,
    kSwizzle0 = 4, // constant zero
    kSwizzle1 = 5  // constant one
};

// Property bits of FormatDesc::flags.
enum FormatFlags : uint32_t
{
    kFormatFlagCompressed = 0x1,
    // Components packed into one word (5-6-5, 10-10-10-2, depth-stencil and
    // the like); the display name comes from FormatDesc::name.
    kFormatFlagPacked = 0x2,
    kFormatFlagSRGB = 0x4,
    kFormatFlagNorm = 0x8, // UNorm or SNorm
    kFormatFlagUnsigned = 0x10,
    kFormatFlagSigned = 0x20,
    kFormatFlagInteger = 0x40, // UInt or SInt
    // Half, float, the packed RGB9E5 and RG11B10, BC6H.
    kFormatFlagIEEE754 = 0x80,
    kFormatFlagDepth = 0x100,
    kFormatFlagStencil = 0x200,
    // Mip levels never get narrower or lower than the largest block edge
    // (PVRTC, ETC, ETC2, EAC).
    kFormatFlagBlockMinimum = 0x400
};

// The description of one GraphicsFormat.
struct FormatDesc
{
    // Bytes of one block and its size in pixels; an uncompressed format's
    // block is one pixel.
    uint8_t blockSize;
    uint8_t blockWidth;
    uint8_t blockHeight;
    uint8_t blockDepth;
    // Component layout, first to fourth position.
    FormatSwizzle swizzle[4];
    // The next format to try when this one is not available; kFormatNone
    // ends every chain.
    GraphicsFormat fallbackFormat;
    // The format to use when an alpha channel is needed: the format itself
    // when it has alpha, kFormatNone when there is none.
    GraphicsFormat alphaFormat;
    // kTexFormatNone when no texture format matches.
    TextureFormat textureFormat;
    // kRTFormatCount when no render texture format matches.
    RenderTextureFormat renderTextureFormat;
    // Colour components (R, G, B; depth and stencil count here too) and
    // alpha components (0 or 1).
    uint8_t colorComponents;
    uint8_t alphaComponents;
    // The display name's stored part for packed, depth-stencil and
    // compressed formats (the family after "Compressed"); "" for others.
    const char* name;
    uint32_t flags; // FormatFlags
};

// The description of format (read-only, lives for the whole process).
const FormatDesc& GetDesc(GraphicsFormat format);

// Single fields and flags of the description.
int GetBlockSize(GraphicsFormat format);
int GetColorComponentCount(GraphicsFormat format);
int GetAlphaComponentCount(GraphicsFormat format);
int GetComponentCount(GraphicsFormat format);
bool IsCompressedFormat(GraphicsFormat format);
bool IsPackedFormat(GraphicsFormat format);
bool IsSRGBFormat(GraphicsFormat format);
bool IsNormFormat(GraphicsFormat format);
bool IsUNormFormat(GraphicsFormat format);
bool IsUnsignedFormat(GraphicsFormat format);
bool IsSignedFormat(GraphicsFormat format);
// True when the norm flag is clear or the integer flag is set: every
// format that is not UNorm, SNorm or sRGB answers true, the float,
// depth-stencil and YUV formats and kFormatNone included.
bool IsIntegerFormat(GraphicsFormat format);
bool IsIEEE754Format(GraphicsFormat format);
// IEEE 754 with 4 (float) or 2 (half) bytes per component; the packed
// floats and BC6H are neither.
bool IsFloatFormat(GraphicsFormat format);
bool IsHalfFormat(GraphicsFormat format);
bool IsDepthFormat(GraphicsFormat format);
bool IsStencilFormat(GraphicsFormat format);
bool IsAlphaOnlyFormat(GraphicsFormat format);
bool HasAlphaChannel(GraphicsFormat format);
// The layout is anything but R or 0, G or 0, B or 0, A or 1 in order.
bool IsSwizzledFormat(GraphicsFormat format);

// The translations: the alpha-carrying variant, the matching texture and
// render texture formats (kTexFormatNone and kRTFormatCount when none).
GraphicsFormat ConvertToAlphaFormat(GraphicsFormat format);
TextureFormat GetTextureFormat(GraphicsFormat format);
bool HasTextureFormatTranslation(GraphicsFormat format);
RenderTextureFormat GetRenderTextureFormat(GraphicsFormat format);
bool HasRenderTextureFormatTranslation(GraphicsFormat format);

// The display name ("RGBA8 sRGB", "RGB Compressed DXT1 UNorm", ...), in
// string memory. The only query that allocates.
core::string GetGraphicsFormatString(GraphicsFormat format);

// Compressed families, by value range.
bool IsDXTCFormat(GraphicsFormat format); // DXT1, DXT3, DXT5
bool IsRGTCFormat(GraphicsFormat format); // BC4, BC5
bool IsBPTCFormat(GraphicsFormat format); // BC6H, BC7
bool IsBCFormat(GraphicsFormat format);   // DXTC, RGTC or BPTC
bool IsPVRTCFormat(GraphicsFormat format);
bool IsATCFormat(GraphicsFormat format);
bool IsETCFormat(GraphicsFormat format); // ETC and ETC2, punch-through included
bool IsEACFormat(GraphicsFormat format);
bool IsASTCFormat(GraphicsFormat format);

// Multisample levels.
enum MSAALevel : int32_t
{
    kMSAALevelNone = 0, // one sample
    kMSAALevel2x = 1,
    kMSAALevel4x = 2,
    kMSAALevel8x = 3,
    kMSAALevelCount = 4
};

// What a device can do with a format. The render usages are consecutive,
// in increasing sample count, one per MSAALevel.
enum FormatUsage : int32_t
{
    kUsageNone = 0,      // not used by the format code; the capability code's own
    kUsageSample = 1,    // sampled texture
    kUsageLoadStore = 2, // random read-write texture
    kUsageRender = 3,    // render target, one sample
    kUsageMSAA2x = 4,
    kUsageMSAA4x = 5,
    kUsageMSAA8x = 6
};

// A set of FormatUsage: bit n for usage n (the render usages are 8, 16, 32
// and 64).
typedef uint32_t FormatUsageFlags;
constexpr FormatUsageFlags FormatUsageFlag(FormatUsage usage)
{
    return FormatUsageFlags(1) << usage;
}

struct MSAALevelDesc
{
    FormatUsage usage; // the render usage at this level
    int32_t sampleCount;
};

// The level's record (read-only).
const MSAALevelDesc& GetMSAALevelDesc(MSAALevel level);
// 1, 2, 4 and 8 samples give their level; every other count gives
// kMSAALevelNone.
MSAALevel GetMSAALevel(int sampleCount);
// The sample count for a target that must satisfy both usage sets: the
// request rounded down to a power of two, capped by the highest render
// usage the sets share (0 when they share none). The result need not be a
// level both sets list.
int MatchUsageFlagsSampleCount(int sampleCount, FormatUsageFlags a, FormatUsageFlags b);
