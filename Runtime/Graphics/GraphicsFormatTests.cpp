#include "Runtime/Graphics/GraphicsFormat.h"

#include <cstring>

#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// Every format with what the format list says of it: display name, block
// bytes, fall-back, alpha format, texture format and render texture format
// (26 for none).
struct FormatExpectation
{
    GraphicsFormat format;
    const char* displayName;
    int blockSize;
    int fallback;
    int alphaFormat;
    int textureFormat;
    int renderTextureFormat;
};

const FormatExpectation kFormats[] = {
    {kFormatNone, "None", 0, 0, 0, 0, 26},
    {kFormatR8_SRGB, "R8 sRGB", 1, 4, 4, 0, 26},
    {kFormatRG8_SRGB, "RG8 sRGB", 2, 4, 4, 0, 26},
    {kFormatRGB8_SRGB, "RGB8 sRGB", 3, 4, 4, 3, 26},
    {kFormatRGBA8_SRGB, "RGBA8 sRGB", 4, 0, 4, 4, 0},
    {kFormatR8_UNorm, "R8 UNorm", 1, 8, 8, 63, 16},
    {kFormatRG8_UNorm, "RG8 UNorm", 2, 8, 8, 62, 25},
    {kFormatRGB8_UNorm, "RGB8 UNorm", 3, 8, 8, 3, 26},
    {kFormatRGBA8_UNorm, "RGBA8 UNorm", 4, 0, 8, 4, 0},
    {kFormatR8_SNorm, "R8 SNorm", 1, 12, 12, 0, 26},
    {kFormatRG8_SNorm, "RG8 SNorm", 2, 12, 12, 0, 26},
    {kFormatRGB8_SNorm, "RGB8 SNorm", 3, 12, 12, 0, 26},
    {kFormatRGBA8_SNorm, "RGBA8 SNorm", 4, 0, 12, 0, 26},
    {kFormatR8_UInt, "R8 UInt", 1, 16, 16, 0, 26},
    {kFormatRG8_UInt, "RG8 UInt", 2, 16, 16, 0, 26},
    {kFormatRGB8_UInt, "RGB8 UInt", 3, 16, 16, 0, 26},
    {kFormatRGBA8_UInt, "RGBA8 UInt", 4, 0, 16, 0, 26},
    {kFormatR8_SInt, "R8 SInt", 1, 20, 20, 0, 26},
    {kFormatRG8_SInt, "RG8 SInt", 2, 20, 20, 0, 26},
    {kFormatRGB8_SInt, "RGB8 SInt", 3, 20, 20, 0, 26},
    {kFormatRGBA8_SInt, "RGBA8 SInt", 4, 0, 20, 0, 26},
    {kFormatR16_UNorm, "R16 UNorm", 2, 24, 24, 0, 26},
    {kFormatRG16_UNorm, "RG16 UNorm", 4, 24, 24, 0, 23},
    {kFormatRGB16_UNorm, "RGB16 UNorm", 6, 24, 24, 0, 26},
    {kFormatRGBA16_UNorm, "RGBA16 UNorm", 8, 0, 24, 0, 10},
    {kFormatR16_SNorm, "R16 SNorm", 2, 28, 28, 0, 26},
    {kFormatRG16_SNorm, "RG16 SNorm", 4, 28, 28, 0, 26},
    {kFormatRGB16_SNorm, "RGB16 SNorm", 6, 28, 28, 0, 26},
    {kFormatRGBA16_SNorm, "RGBA16 SNorm", 8, 0, 28, 0, 26},
    {kFormatR16_UInt, "R16 UInt", 2, 32, 32, 0, 26},
    {kFormatRG16_UInt, "RG16 UInt", 4, 32, 32, 0, 26},
    {kFormatRGB16_UInt, "RGB16 UInt", 6, 32, 32, 0, 26},
    {kFormatRGBA16_UInt, "RGBA16 UInt", 8, 0, 32, 0, 24},
    {kFormatR16_SInt, "R16 SInt", 2, 36, 36, 0, 26},
    {kFormatRG16_SInt, "RG16 SInt", 4, 36, 36, 0, 26},
    {kFormatRGB16_SInt, "RGB16 SInt", 6, 36, 36, 0, 26},
    {kFormatRGBA16_SInt, "RGBA16 SInt", 8, 0, 36, 0, 26},
    {kFormatR32_UInt, "R32 UInt", 4, 0, 40, 0, 26},
    {kFormatRG32_UInt, "RG32 UInt", 8, 0, 40, 0, 26},
    {kFormatRGB32_UInt, "RGB32 UInt", 12, 0, 40, 0, 26},
    {kFormatRGBA32_UInt, "RGBA32 UInt", 16, 0, 40, 0, 26},
    {kFormatR32_SInt, "R32 SInt", 4, 0, 44, 0, 19},
    {kFormatRG32_SInt, "RG32 SInt", 8, 0, 44, 0, 18},
    {kFormatRGB32_SInt, "RGB32 SInt", 12, 0, 44, 0, 26},
    {kFormatRGBA32_SInt, "RGBA32 SInt", 16, 0, 44, 0, 17},
    {kFormatR16_SFloat, "R16 SFloat", 2, 48, 48, 15, 15},
    {kFormatRG16_SFloat, "RG16 SFloat", 4, 48, 48, 16, 13},
    {kFormatRGB16_SFloat, "RGB16 SFloat", 6, 48, 48, 0, 26},
    {kFormatRGBA16_SFloat, "RGBA16 SFloat", 8, 52, 48, 17, 2},
    {kFormatR32_SFloat, "R32 SFloat", 4, 52, 52, 18, 14},
    {kFormatRG32_SFloat, "RG32 SFloat", 8, 52, 52, 19, 12},
    {kFormatRGB32_SFloat, "RGB32 SFloat", 12, 52, 52, 23, 26},
    {kFormatRGBA32_SFloat, "RGBA32 SFloat", 16, 0, 52, 20, 11},
    {kFormatR5G6B5_UNorm, "R5G6B5 UNorm", 2, 8, 55, 7, 4},
    {kFormatRGB5A1_UNorm, "RGB5A1 UNorm", 2, 8, 55, 0, 6},
    {kFormatRGBA4_UNorm, "RGBA4 UNorm", 2, 8, 55, 13, 5},
    {kFormatRGB10A2_UNorm, "RGB10A2 UNorm", 4, 0, 56, 0, 8},
    {kFormatRGB10A2_UInt, "RGB10A2 UInt", 4, 0, 57, 0, 26},
    {kFormatRGB10A2_SInt, "RGB10A2 SInt", 4, 0, 58, 0, 26},
    {kFormatRGB9E5_UFloat, "RGB9E5 UFloat", 4, 47, 48, 22, 26},
    {kFormatRG11B10_UFloat, "RG11B10 UFloat", 4, 47, 48, 0, 22},
    {kFormatAlpha8_UNorm, "Alpha8 UNorm", 1, 8, 61, 1, 26},
    {kFormatAlpha16_UNorm, "Alpha16 UNorm", 2, 61, 62, 9, 26},
    {kFormatBGR8_SRGB, "BGR8 sRGB", 3, 3, 64, 8, 26},
    {kFormatBGRA8_SRGB, "BGRA8 sRGB", 4, 4, 64, 14, 20},
    {kFormatBGR8_UNorm, "BGR8 UNorm", 3, 7, 66, 8, 26},
    {kFormatBGRA8_UNorm, "BGRA8 UNorm", 4, 8, 66, 14, 20},
    {kFormatBGR8_SNorm, "BGR8 SNorm", 3, 11, 68, 0, 26},
    {kFormatBGRA8_SNorm, "BGRA8 SNorm", 4, 12, 68, 0, 26},
    {kFormatBGR8_UInt, "BGR8 UInt", 3, 15, 70, 0, 26},
    {kFormatBGRA8_UInt, "BGRA8 UInt", 4, 16, 70, 0, 26},
    {kFormatBGR8_SInt, "BGR8 SInt", 3, 19, 72, 0, 26},
    {kFormatBGRA8_SInt, "BGRA8 SInt", 4, 20, 72, 0, 26},
    {kFormatB5G6R5_UNorm, "B5G6B5 UNorm", 2, 53, 75, 0, 26},
    {kFormatBGR5A1_UNorm, "BGR5A1 UNorm", 2, 54, 75, 0, 26},
    {kFormatBGRA4_UNorm, "BGRA4 UNorm", 2, 55, 75, 2, 26},
    {kFormatBGR10A2_UNorm, "BGR10A2 UNorm", 4, 56, 76, 0, 26},
    {kFormatBGR10A2_UInt, "BGR10A2 UInt", 4, 57, 77, 0, 26},
    {kFormatBGR10A2XR_SRGB, "BGR10A2XR sRGB", 4, 0, 78, 0, 26},
    {kFormatBGR10A2XR_UNorm, "BGR10A2XR UNorm", 4, 0, 79, 0, 26},
    {kFormatARGB8_SRGB, "ARGB8 sRGB", 4, 4, 80, 5, 26},
    {kFormatARGB8_UNorm, "ARGB8 UNorm", 4, 8, 81, 5, 26},
    {kFormatARGB32_SFloat, "ARGB32 SFloat", 16, 52, 82, 6, 26},
    {kFormatD16_UInt, "D16 UInt", 2, 0, 0, 0, 26},
    {kFormatD24_UInt, "D24 UInt", 3, 0, 0, 0, 26},
    {kFormatD24_UInt_S8_UInt, "D24 UInt S8 UInt", 4, 0, 0, 0, 26},
    {kFormatD32_SFloat, "D32 SFloat", 4, 0, 0, 0, 26},
    {kFormatD32_SFloat_S8_UInt, "D32 SFloat S8 UInt", 8, 0, 0, 0, 26},
    {kFormatS8_UInt, "S8 UInt", 1, 0, 0, 0, 26},
    {kFormatRGB_DXT1_SRGB, "RGB Compressed DXT1 sRGB", 8, 4, 93, 10, 26},
    {kFormatRGB_DXT1_UNorm, "RGB Compressed DXT1 UNorm", 8, 8, 94, 10, 26},
    {kFormatRGBA_DXT3_SRGB, "RGBA Compressed DXT3 sRGB", 16, 4, 91, 11, 26},
    {kFormatRGBA_DXT3_UNorm, "RGBA Compressed DXT3 UNorm", 16, 8, 92, 11, 26},
    {kFormatRGBA_DXT5_SRGB, "RGBA Compressed DXT5 sRGB", 16, 4, 93, 12, 26},
    {kFormatRGBA_DXT5_UNorm, "RGBA Compressed DXT5 UNorm", 16, 8, 94, 12, 26},
    {kFormatR_BC4_UNorm, "R Compressed BC4 UNorm", 8, 5, 0, 26, 26},
    {kFormatR_BC4_SNorm, "R Compressed BC4 SNorm", 8, 10, 0, 0, 26},
    {kFormatRG_BC5_UNorm, "RG Compressed BC5 UNorm", 16, 6, 0, 27, 26},
    {kFormatRG_BC5_SNorm, "RG Compressed BC5 SNorm", 16, 10, 0, 0, 26},
    {kFormatRGB_BC6H_UFloat, "RGB Compressed BC6H UFloat", 16, 48, 0, 24, 26},
    {kFormatRGB_BC6H_SFloat, "RGB Compressed BC6H SFloat", 16, 48, 0, 0, 26},
    {kFormatRGBA_BC7_SRGB, "RGBA Compressed BC7 sRGB", 16, 4, 101, 25, 26},
    {kFormatRGBA_BC7_UNorm, "RGBA Compressed BC7 UNorm", 16, 8, 102, 25, 26},
    {kFormatRGB_PVRTC_2BPP_SRGB, "RGB Compressed PVRTC 2BPP sRGB", 32, 4, 107, 30, 26},
    {kFormatRGB_PVRTC_2BPP_UNorm, "RGB Compressed PVRTC 2BPP UNorm", 32, 8, 108, 30, 26},
    {kFormatRGB_PVRTC_4BPP_SRGB, "RGB Compressed PVRTC 4BPP sRGB", 32, 4, 109, 32, 26},
    {kFormatRGB_PVRTC_4BPP_UNorm, "RGB Compressed PVRTC 4BPP UNorm", 32, 8, 110, 32, 26},
    {kFormatRGBA_PVRTC_2BPP_SRGB, "RGBA Compressed PVRTC 2BPP sRGB", 32, 4, 107, 31, 26},
    {kFormatRGBA_PVRTC_2BPP_UNorm, "RGBA Compressed PVRTC 2BPP UNorm", 32, 8, 108, 31, 26},
    {kFormatRGBA_PVRTC_4BPP_SRGB, "RGBA Compressed PVRTC 4BPP sRGB", 32, 4, 109, 33, 26},
    {kFormatRGBA_PVRTC_4BPP_UNorm, "RGBA Compressed PVRTC 4BPP UNorm", 32, 8, 110, 33, 26},
    {kFormatRGB_ATC_UNorm, "RGB Compressed ATC UNorm", 8, 8, 112, 35, 26},
    {kFormatRGBA_ATC_UNorm, "RGBA Compressed ATC UNorm", 16, 8, 112, 36, 26},
    {kFormatRGB_ETC_UNorm, "RGB Compressed ETC UNorm", 8, 8, 119, 34, 26},
    {kFormatRGB_ETC2_SRGB, "RGB Compressed ETC2 sRGB", 8, 4, 118, 45, 26},
    {kFormatRGB_ETC2_UNorm, "RGB Compressed ETC2 UNorm", 8, 8, 119, 45, 26},
    {kFormatRGBA_ETC2_punchthrough_SRGB, "RGBA Compressed ETC2 punchthrough sRGB", 8, 4, 118, 46, 26},
    {kFormatRGBA_ETC2_punchthrough_UNorm, "RGBA Compressed ETC2 punchthrough UNorm", 8, 8, 119, 46, 26},
    {kFormatRGBA_ETC2_SRGB, "RGBA Compressed ETC2 sRGB", 16, 4, 118, 47, 26},
    {kFormatRGBA_ETC2_UNorm, "RGBA Compressed ETC2 UNorm", 16, 8, 119, 47, 26},
    {kFormatR_EAC_UNorm, "R Compressed EAC UNorm", 8, 5, 0, 41, 26},
    {kFormatR_EAC_SNorm, "R Compressed EAC SNorm", 8, 10, 0, 42, 26},
    {kFormatRG_EAC_UNorm, "RG Compressed EAC UNorm", 16, 6, 0, 43, 26},
    {kFormatRG_EAC_SNorm, "RG Compressed EAC SNorm", 16, 10, 0, 44, 26},
    {kFormatRGBA_ASTC4X4_SRGB, "RGBA Compressed ASTC4X4 sRGB", 16, 4, 124, 48, 26},
    {kFormatRGBA_ASTC4X4_UNorm, "RGBA Compressed ASTC4X4 UNorm", 16, 8, 125, 48, 26},
    {kFormatRGBA_ASTC5X5_SRGB, "RGBA Compressed ASTC5X5 sRGB", 16, 4, 126, 49, 26},
    {kFormatRGBA_ASTC5X5_UNorm, "RGBA Compressed ASTC5X5 UNorm", 16, 8, 127, 49, 26},
    {kFormatRGBA_ASTC6X6_SRGB, "RGBA Compressed ASTC6X6 sRGB", 16, 4, 128, 50, 26},
    {kFormatRGBA_ASTC6X6_UNorm, "RGBA Compressed ASTC6X6 UNorm", 16, 8, 129, 50, 26},
    {kFormatRGBA_ASTC8X8_SRGB, "RGBA Compressed ASTC8X8 sRGB", 16, 4, 130, 51, 26},
    {kFormatRGBA_ASTC8X8_UNorm, "RGBA Compressed ASTC8X8 UNorm", 16, 8, 131, 51, 26},
    {kFormatRGBA_ASTC10X10_SRGB, "RGBA Compressed ASTC10X10 sRGB", 16, 4, 132, 52, 26},
    {kFormatRGBA_ASTC10X10_UNorm, "RGBA Compressed ASTC10X10 UNorm", 16, 8, 133, 52, 26},
    {kFormatRGBA_ASTC12X12_SRGB, "RGBA Compressed ASTC12X12 sRGB", 16, 4, 134, 53, 26},
    {kFormatRGBA_ASTC12X12_UNorm, "RGBA Compressed ASTC12X12 UNorm", 16, 8, 135, 53, 26},
    {kFormatYUV, "YUV", 2, 0, 0, 21, 26},
    {kFormatDefaultLDR, "RGBA4 UNorm", 2, 55, 137, 13, 7},
    {kFormatDefaultHDR, "RGBA4 UNorm", 2, 55, 138, 13, 9},
    {kFormatDefaultDepth, "RGBA4", 2, 55, 0, 13, 1},
    {kFormatDefaultShadow, "RGBA4", 2, 55, 0, 13, 3},
    {kFormatVideo, "YUV", 2, 0, 0, 0, 21},
};
static_assert(sizeof(kFormats) / sizeof(kFormats[0]) == kGraphicsFormatCount, "one row per format");

bool EndsWith(const char* text, const char* suffix)
{
    const size_t length = strlen(text);
    const size_t suffixLength = strlen(suffix);
    return length >= suffixLength && strcmp(text + length - suffixLength, suffix) == 0;
}

GraphicsFormat FormatAt(int value)
{
    return GraphicsFormat(value);
}

// A set of format values given as inclusive ranges.
struct FormatRange
{
    int first;
    int last;
};

template<size_t N>
bool InRanges(int value, const FormatRange (&ranges)[N])
{
    for (const FormatRange& range : ranges)
    {
        if (value >= range.first && value <= range.last)
            return true;
    }
    return false;
}

// The process's capabilities with no format usable, put back afterwards.
struct NoFormatCapsFixture
{
    GraphicsCaps savedCaps = GetGraphicsCaps();
    NoFormatCapsFixture()
    {
        for (uint32_t& usage : GetGraphicsCaps().formatCaps)
            usage = 0;
    }
    ~NoFormatCapsFixture() { GetGraphicsCaps() = savedCaps; }
};
} // namespace

UNIT_TEST_SUITE(ImageGraphicsFormat)
{
    TEST(EveryFormat_NameSizeFallbackAndTranslations_MatchTheFormatList)
    {
        for (int value = 0; value < kGraphicsFormatCount; ++value)
        {
            const FormatExpectation& e = kFormats[value];
            const GraphicsFormat format = FormatAt(value);
            CHECK_EQUAL(value, int(e.format));
            CHECK_EQUAL(e.displayName, GetGraphicsFormatString(format).c_str());
            CHECK_EQUAL(e.blockSize, GetBlockSize(format));
            CHECK_EQUAL(e.fallback, int(GetDesc(format).fallbackFormat));
            CHECK_EQUAL(e.alphaFormat, int(ConvertToAlphaFormat(format)));
            CHECK_EQUAL(e.textureFormat, int(GetTextureFormat(format)));
            CHECK_EQUAL(e.textureFormat != 0, HasTextureFormatTranslation(format));
            CHECK_EQUAL(e.renderTextureFormat, int(GetRenderTextureFormat(format)));
            CHECK_EQUAL(e.renderTextureFormat != kRTFormatCount, HasRenderTextureFormatTranslation(format));
        }
    }

    TEST(FallbackChains_EndAtNoneWithinFourSteps)
    {
        // The longest chain is RGB9E5, RGB16 SFloat, RGBA16 SFloat, RGBA32
        // SFloat, None.
        int longest = 0;
        for (int value = 0; value < kGraphicsFormatCount; ++value)
        {
            GraphicsFormat format = FormatAt(value);
            int steps = 0;
            while (format != kFormatNone && steps <= kGraphicsFormatCount)
            {
                format = GetDesc(format).fallbackFormat;
                ++steps;
            }
            CHECK_MSG(format == kFormatNone, kFormats[value].displayName);
            longest = steps > longest ? steps : longest;
        }
        CHECK_EQUAL(4, longest);
    }

    TEST(AlphaFormat_HasAlphaAndIsStable)
    {
        for (int value = 0; value < kGraphicsFormatCount; ++value)
        {
            const GraphicsFormat format = FormatAt(value);
            const GraphicsFormat alpha = ConvertToAlphaFormat(format);
            CHECK_MSG(alpha == kFormatNone || HasAlphaChannel(alpha), kFormats[value].displayName);
            CHECK_MSG(ConvertToAlphaFormat(alpha) == alpha, kFormats[value].displayName);
            // A format with alpha is its own alpha format, except the
            // 1-bit alphas, which move to a full alpha channel.
            const bool oneBitAlpha = format == kFormatRGB5A1_UNorm || format == kFormatBGR5A1_UNorm ||
                                     format == kFormatRGBA_ETC2_punchthrough_SRGB ||
                                     format == kFormatRGBA_ETC2_punchthrough_UNorm;
            if (HasAlphaChannel(format) && !IsDepthFormat(format) && !oneBitAlpha)
                CHECK_MSG(alpha == format, kFormats[value].displayName);
        }
    }

    TEST(FlagPredicates_HoldExactlyForTheirFormats)
    {
        const FormatRange compressed[] = {{89, 135}};
        const FormatRange alphaOnly[] = {{61, 62}};
        const FormatRange depth[] = {{83, 87}, {139, 140}};
        const FormatRange stencil[] = {{85, 85}, {87, 88}};
        const FormatRange floats[] = {{49, 52}, {82, 82}, {86, 87}};
        const FormatRange halves[] = {{45, 48}};
        const FormatRange swizzled[] = {{61, 82}};
        for (int value = 0; value < kGraphicsFormatCount; ++value)
        {
            const GraphicsFormat format = FormatAt(value);
            const char* name = kFormats[value].displayName;
            CHECK_MSG(InRanges(value, compressed) == IsCompressedFormat(format), name);
            CHECK_MSG(InRanges(value, alphaOnly) == IsAlphaOnlyFormat(format), name);
            CHECK_MSG(InRanges(value, depth) == IsDepthFormat(format), name);
            CHECK_MSG(InRanges(value, stencil) == IsStencilFormat(format), name);
            CHECK_MSG(InRanges(value, floats) == IsFloatFormat(format), name);
            CHECK_MSG(InRanges(value, halves) == IsHalfFormat(format), name);
            CHECK_MSG(InRanges(value, swizzled) == IsSwizzledFormat(format), name);
            // Integer answers true for everything that is not normalized:
            // the sRGB, UNorm and SNorm formats and the default targets
            // (which repeat RGBA4 UNorm) are the exceptions.
            const bool normalized = EndsWith(name, " sRGB") || EndsWith(name, " UNorm") || EndsWith(name, " SNorm") ||
                                    (value >= 137 && value <= 140);
            CHECK_MSG(!normalized == IsIntegerFormat(format), name);
            CHECK_MSG(EndsWith(name, " sRGB") == IsSRGBFormat(format), name);
            // sRGB colour is unsigned normalized too.
            const bool unsignedNormalized =
                EndsWith(name, " UNorm") || EndsWith(name, " sRGB") || (value >= 137 && value <= 140);
            CHECK_MSG(unsignedNormalized == IsUNormFormat(format), name);
        }
    }

    TEST(CompressedFormats_BelongToExactlyOneFamily)
    {
        for (int value = 0; value < kGraphicsFormatCount; ++value)
        {
            const GraphicsFormat format = FormatAt(value);
            const int families = IsDXTCFormat(format) + IsRGTCFormat(format) + IsBPTCFormat(format) +
                                 IsPVRTCFormat(format) + IsATCFormat(format) + IsETCFormat(format) +
                                 IsEACFormat(format) + IsASTCFormat(format);
            CHECK_EQUAL(IsCompressedFormat(format) ? 1 : 0, families);
            CHECK_EQUAL(IsDXTCFormat(format) || IsRGTCFormat(format) || IsBPTCFormat(format), IsBCFormat(format));
        }
        const struct
        {
            GraphicsFormat format;
            bool (*family)(GraphicsFormat);
        } members[] = {
            {kFormatRGBA_DXT5_UNorm, IsDXTCFormat}, {kFormatRG_BC5_SNorm, IsRGTCFormat},
            {kFormatRGB_BC6H_UFloat, IsBPTCFormat}, {kFormatRGBA_PVRTC_4BPP_UNorm, IsPVRTCFormat},
            {kFormatRGB_ATC_UNorm, IsATCFormat},    {kFormatRGBA_ETC2_punchthrough_SRGB, IsETCFormat},
            {kFormatRG_EAC_UNorm, IsEACFormat},     {kFormatRGBA_ASTC12X12_UNorm, IsASTCFormat},
        };
        for (const auto& m : members)
            CHECK_MSG(m.family(m.format), kFormats[m.format].displayName);
    }

    TEST(ComponentsAndBlocks_OfFormatsWithUnusualLayouts)
    {
        const struct
        {
            GraphicsFormat format;
            int components;
            int blockWidth;
            int blockHeight;
            int blockDepth;
        } cases[] = {
            {kFormatNone, 0, 0, 0, 0},
            {kFormatD16_UInt, 1, 1, 1, 1},
            {kFormatS8_UInt, 1, 1, 1, 1},
            {kFormatD24_UInt_S8_UInt, 2, 1, 1, 1},
            {kFormatD32_SFloat_S8_UInt, 2, 1, 1, 1},
            {kFormatRGB9E5_UFloat, 3, 1, 1, 1},
            {kFormatRG11B10_UFloat, 3, 1, 1, 1},
            {kFormatYUV, 3, 2, 2, 2},
            {kFormatVideo, 3, 2, 2, 2},
            {kFormatRGB_PVRTC_2BPP_UNorm, 3, 16, 8, 1},
            {kFormatRGBA_PVRTC_4BPP_SRGB, 4, 8, 8, 1},
            {kFormatRGBA_ASTC10X10_SRGB, 4, 10, 10, 1},
            {kFormatAlpha16_UNorm, 1, 1, 1, 1},
        };
        for (const auto& c : cases)
        {
            const FormatDesc& desc = GetDesc(c.format);
            const char* name = kFormats[c.format].displayName;
            CHECK_MSG(c.components == GetComponentCount(c.format), name);
            CHECK_MSG(GetColorComponentCount(c.format) + GetAlphaComponentCount(c.format) == c.components, name);
            CHECK_MSG(c.blockWidth == desc.blockWidth && c.blockHeight == desc.blockHeight &&
                          c.blockDepth == desc.blockDepth,
                      name);
        }
    }

    TEST(MSAALevels_RecordsAndCounts)
    {
        const FormatUsage usages[] = {kUsageRender, kUsageMSAA2x, kUsageMSAA4x, kUsageMSAA8x};
        const int samples[] = {1, 2, 4, 8};
        for (int level = 0; level < kMSAALevelCount; ++level)
        {
            CHECK_EQUAL(usages[level], GetMSAALevelDesc(MSAALevel(level)).usage);
            CHECK_EQUAL(samples[level], GetMSAALevelDesc(MSAALevel(level)).sampleCount);
            CHECK(level == 0 || FormatUsageFlag(usages[level - 1]) < FormatUsageFlag(usages[level]));
        }
        const int counts[][2] = {{0, 0}, {1, 0}, {2, 1}, {3, 0}, {4, 2}, {7, 0}, {8, 3}, {16, 0}, {32, 0}, {-2, 0}};
        for (const auto& c : counts)
            CHECK_EQUAL(c[1], int(GetMSAALevel(c[0])));
    }

    TEST(MatchUsageFlagsSampleCount_RoundsDownAndCapsByTheSharedLevels)
    {
        const uint32_t kNoRender = FormatUsageFlag(kUsageSample) | FormatUsageFlag(kUsageLoadStore);
        const struct
        {
            int count;
            uint32_t a;
            uint32_t b;
            int expected;
        } cases[] = {
            {1, 8, 8, 1},
            {2, 8, 8, 1},
            {4, 8, 8, 1},
            {8, 8, 8, 1},
            {2, 16, 16, 2},
            {3, 16, 16, 2},
            {4, 16, 16, 2},
            {2, 48, 16, 2},
            {3, 48, 16, 2},
            {4, 48, 16, 2},
            {2, 48, 48, 2},
            {3, 48, 48, 2},
            {4, 48, 48, 4},
            {4, 96, 96, 4},
            {7, 96, 96, 4},
            {8, 96, 96, 8},
            {0, 96, 96, 0},
            {6, 64, 64, 4},
            {16, 64, 64, 8},
            // Only 2x and 8x in common: 4 is granted though neither lists it.
            {4, 16 | 64, 16 | 64, 4},
            // No render usage in common.
            {4, 16, 32, 0},
            {1, kNoRender, kNoRender, 0},
        };
        for (const auto& c : cases)
            CHECK_EQUAL(c.expected, MatchUsageFlagsSampleCount(c.count, c.a, c.b));
    }

    TEST_FIXTURE(NoFormatCapsFixture, CapsFallbackWalk_FollowsTheFormatTable)
    {
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.formatCaps[kFormatRGBA32_SFloat] = kFormatUsageSample;
        caps.formatCaps[kFormatRGBA8_UNorm] = kFormatUsageSample;
        CHECK_EQUAL(kFormatRGBA32_SFloat, GetFallbackSampledFormat(kFormatRGB9E5_UFloat));
        CHECK_EQUAL(kFormatRGBA8_UNorm, GetFallbackSampledFormat(kFormatRGB_ETC2_UNorm));
        CHECK_EQUAL(kFormatNone, GetFallbackSampledFormat(kFormatRGBA8_SRGB));
        CHECK(HasSampledTexture(kFormatRGBA_DXT5_UNorm, 1));
        CHECK(!HasSampledTexture(kFormatRGBA_DXT5_UNorm, 0));
    }
}
