#include "Runtime/Graphics/GraphicsFormatSize.h"

#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Testing.h"

UNIT_TEST_SUITE(ImageGraphicsFormatSize)
{
    TEST(GetRowSize_SpreadsBlocksOverTheirWidth)
    {
        const struct
        {
            GraphicsFormat format;
            int width;
            size_t expected;
        } cases[] = {
            {kFormatRGBA8_SRGB, 2, 8},
            {kFormatRGBA8_SInt, 2, 8},
            {kFormatRGB10A2_UNorm, 2, 8},
            {kFormatRG11B10_UFloat, 2, 8},
            {kFormatRGBA16_SFloat, 2, 16},
            {kFormatRGBA16_UInt, 2, 16},
            {kFormatRGBA32_SFloat, 2, 32},
            {kFormatARGB32_SFloat, 2, 32},
            {kFormatD24_UInt_S8_UInt, 2, 8},
            {kFormatRGB8_UNorm, 3, 9},
            {kFormatRGB_DXT1_UNorm, 5, 10},
            {kFormatRGBA_DXT5_UNorm, 5, 20},
            {kFormatRGB_PVRTC_2BPP_UNorm, 16, 32},
            {kFormatRGBA_ASTC5X5_UNorm, 7, 22},
            {kFormatRGBA8_UNorm, 0, 0},
        };
        for (const auto& c : cases)
            CHECK_EQUAL(c.expected, GetRowSize(c.width, c.format));
    }

    TEST(ComputeMinMipmapWidth_IsTheBlockOnlyForBitsPerPixelFamilies)
    {
        for (int value = 1; value < kGraphicsFormatCount; ++value)
        {
            const GraphicsFormat format = GraphicsFormat(value);
            int expected = 1;
            if (IsETCFormat(format) || IsEACFormat(format))
                expected = 4;
            else if (format == kFormatRGB_PVRTC_4BPP_SRGB || format == kFormatRGBA_PVRTC_4BPP_UNorm ||
                     format == kFormatRGB_PVRTC_4BPP_UNorm || format == kFormatRGBA_PVRTC_4BPP_SRGB)
                expected = 8;
            else if (IsPVRTCFormat(format))
                expected = 16;
            CHECK_EQUAL(expected, ComputeMinMipmapWidth(format));
        }
    }

    TEST(ComputeMipmapSize_PerFamily)
    {
        const struct
        {
            GraphicsFormat format;
            int width, height;
            size_t expected;
        } cases[] = {
            {kFormatRGBA8_SRGB, 0, 0, 0},
            {kFormatRGBA8_SRGB, 1, 0, 0},
            {kFormatRGBA8_SRGB, 0, 1, 0},
            {kFormatRGBA8_SRGB, -3, 4, 0},
            {kFormatRGBA8_SRGB, 1, 1, 4},
            {kFormatRGB8_UNorm, 5, 3, 45},
            {kFormatRGBA_DXT5_SRGB, 0, 0, 0},
            {kFormatRGBA_DXT5_SRGB, 1, 0, 0},
            {kFormatRGBA_DXT5_SRGB, 0, 1, 0},
            {kFormatRGBA_DXT5_SRGB, 1, 1, 16},
            {kFormatRGBA_DXT5_SRGB, 3, 4, 16},
            {kFormatRGBA_DXT5_SRGB, 4, 4, 16},
            {kFormatRGBA_DXT5_SRGB, 5, 4, 32},
            {kFormatRGBA_DXT5_SRGB, 4, 5, 32},
            {kFormatRGBA_DXT5_SRGB, 5, 5, 64},
            {kFormatRGB_DXT1_UNorm, 5, 5, 32},
            {kFormatRGBA_ASTC12X12_UNorm, 13, 1, 32},
            {kFormatRGBA_ATC_UNorm, 1, 1, 16}, // ATC counts whole blocks
            // Bits per pixel, not rounded to whole blocks.
            {kFormatRGBA_ETC2_SRGB, 4, 4, 16},
            {kFormatRGBA_ETC2_SRGB, 5, 4, 20},
            {kFormatRGBA_ETC2_SRGB, 4, 5, 20},
            {kFormatRGBA_ETC2_SRGB, 5, 5, 25},
            {kFormatRGB_ETC2_UNorm, 5, 5, 13}, // 4 bits: 100 bits round up
            {kFormatRGB_PVRTC_2BPP_SRGB, 1, 1, 64},
            {kFormatRGB_PVRTC_4BPP_SRGB, 1, 1, 32},
            {kFormatRGB_ETC_UNorm, 1, 1, 8},
            {kFormatR_EAC_UNorm, 1, 1, 8},
            {kFormatRG_EAC_SNorm, 1, 1, 16},
        };
        for (const auto& c : cases)
            CHECK_EQUAL(c.expected, ComputeMipmapSize(c.width, c.height, c.format));
    }

    TEST(ComputeMipmapSize_Uncompressed_IsRowsOfRowSize)
    {
        for (int value = 1; value < kGraphicsFormatCount; ++value)
        {
            const GraphicsFormat format = GraphicsFormat(value);
            if (IsCompressedFormat(format) || GetDesc(format).blockWidth != 1)
                continue;
            CHECK_EQUAL(GetRowSize(7, format) * 3, ComputeMipmapSize(7, 3, format));
            CHECK_EQUAL(GetRowSize(7, format) * 3 * 5, ComputeMipmapSize(7, 3, 5, format));
        }
    }

    TEST(Sizes_PastFourGigabytes_DoNotWrap)
    {
        const size_t kSide = 65536;
        CHECK_EQUAL(kSide * kSide * 16, ComputeMipmapSize(65536, 65536, kFormatRGBA32_SFloat));
        CHECK_EQUAL(kSide * kSide * 4 * 3, ComputeMipmapSize(65536, 65536, 3, kFormatRGBA8_UNorm));
        CHECK_EQUAL(kSide * kSide * 4 * 6 * 2,
                    ComputeTextureSizeForTypicalGPU(65536, 65536, 1, kFormatRGBA8_UNorm, 1, 2, true));
    }

    TEST(ComputeMipmapSize3D_DepthSlices)
    {
        CHECK_EQUAL(0u, ComputeMipmapSize(4, 4, 0, kFormatRGBA8_UNorm));
        CHECK_EQUAL(0u, ComputeMipmapSize(4, 4, -1, kFormatRGBA8_UNorm));
        CHECK_EQUAL(3u * 16, ComputeMipmapSize(4, 4, 3, kFormatRGBA_DXT5_UNorm));
    }

    TEST(ComputeTextureSizeForTypicalGPU_CountsLevelsLayersAndFaces)
    {
        const struct
        {
            GraphicsFormat format;
            int width, height, depth, mips, layers;
            bool cube;
            size_t expected;
        } cases[] = {
            // 24-bit RGB is stored as RGBA.
            {kFormatRGB8_SRGB, 1, 1, 1, 1, 1, false, 4},
            {kFormatRGB8_SNorm, 1, 1, 1, 2, 1, false, 4},
            {kFormatRGB8_UInt, 1, 1, 1, 2, 1, false, 4},
            {kFormatBGR8_UNorm, 1, 1, 1, 1, 1, false, 4},
            {kFormatRGBA8_SRGB, 1, 1, 1, 2, 1, false, 4},
            {kFormatRGBA8_SNorm, 1, 1, 1, 1, 1, false, 4},
            {kFormatD24_UInt, 1, 1, 1, 1, 1, false, 3}, // 3 bytes, but not RGB
            {kFormatRGBA8_SRGB, 2, 2, 2, 1, 1, false, 32},
            {kFormatRGBA16_UNorm, 2, 2, 2, 1, 1, false, 64},
            {kFormatRGBA8_SRGB, 1, 1, 1, 1, 2, false, 8},
            {kFormatRGBA8_SRGB, 1, 1, 1, 2, 1, true, 24},
            {kFormatRGBA8_SRGB, 1, 1, 1, 2, 2, true, 48},
            {kFormatRGBA8_SRGB, 2, 2, 1, 2, 1, false, 20},
            {kFormatRGBA8_SRGB, 2, 2, 1, 2, 2, false, 40},
            {kFormatRGBA8_SRGB, 2, 2, 1, 2, 1, true, 120},
            {kFormatRGBA8_SRGB, 2, 2, 1, 2, 2, true, 240},
            // A 4 x 2 x 8 chain: 4x2x8, 2x1x4, 1x1x2, 1x1x1.
            {kFormatR8_UNorm, 4, 2, 8, 10, 1, false, 64 + 8 + 2 + 1},
            // Block formats keep their minimum: 8x8, 4x4, 2x2, 1x1 DXT5.
            {kFormatRGBA_DXT5_UNorm, 8, 8, 1, 4, 1, false, 64 + 16 + 16 + 16},
            {kFormatRGBA8_SRGB, 2, 2, 1, 0, 1, false, 0},
            {kFormatRGBA8_SRGB, 2, 2, 1, -1, 1, false, 0},
        };
        for (const auto& c : cases)
            CHECK_EQUAL(c.expected, ComputeTextureSizeForTypicalGPU(c.width, c.height, c.depth, c.format, c.mips,
                                                                    c.layers, c.cube));
    }

    TEST(CalculateMipMapCount3D_FollowsTheLargestDimension)
    {
        const int cases[][4] = {{1, 1, 1, 1},   {256, 1, 1, 9}, {255, 255, 1, 8},  {1, 1, 1024, 11}, {0, 0, 0, 0},
                                {1, 257, 3, 9}, {0, 0, 1, 1},   {65536, 1, 1, 17}, {-1, 1, 1, 32}};
        for (const auto& c : cases)
            CHECK_EQUAL(c[3], CalculateMipMapCount3D(c[0], c[1], c[2]));
    }

    TEST(PrintWarningAboutDecompressingTexture_WritesOneLineEachTime)
    {
        Testing::ConsoleCapture console;
        PrintWarningAboutDecompressingTexture(kFormatRGBA_ASTC4X4_UNorm);
        PrintWarningAboutDecompressingTexture(kFormatRGBA_ASTC4X4_UNorm);
        CHECK_EQUAL("WARNING: RGBA Compressed ASTC4X4 UNorm format is not supported, decompressing texture\n"
                    "WARNING: RGBA Compressed ASTC4X4 UNorm format is not supported, decompressing texture\n",
                    console.Text());
    }
}
