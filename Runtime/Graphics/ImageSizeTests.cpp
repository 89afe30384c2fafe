#include "Runtime/Graphics/ImageSize.h"

#include "Runtime/Testing/Testing.h"

UNIT_TEST_SUITE(ImageSize)
{
    TEST(CalculateImageSize_PerFormatFamily)
    {
        struct Case
        {
            int width, height;
            TextureFormat format;
            size_t bytes;
        };
        const Case cases[] = {
            {0, 5, kTexFormatRGBA32, 0},
            {5, 0, kTexFormatDXT1, 0},
            {-4, 4, kTexFormatPVRTC_RGB2, 0},
            {5, 5, kTexFormatDXT1, 32},
            {5, 5, kTexFormatBC4, 32},
            {5, 5, kTexFormatDXT5, 64},
            {4, 4, kTexFormatBC7, 16},
            {1, 1, kTexFormatASTC_RGB_5x5, 16},
            {6, 6, kTexFormatASTC_RGBA_5x5, 64},
            {7, 7, kTexFormatASTC_RGB_6x6, 64},
            {9, 8, kTexFormatASTC_RGBA_8x8, 32},
            {11, 10, kTexFormatASTC_RGB_10x10, 32},
            {13, 13, kTexFormatASTC_RGB_12x12, 64},
            {5, 5, kTexFormatETC_RGB4, 13},
            {5, 5, kTexFormatETC2_RGBA1, 13},
            {1, 1, kTexFormatETC_RGB4, 8},
            {1, 1, kTexFormatPVRTC_RGB2, 32},
            {17, 9, kTexFormatPVRTC_RGBA2, 39},
            {1, 1, kTexFormatPVRTC_RGB4, 32},
            {1, 1, kTexFormatEAC_RG, 16},
            {5, 6, kTexFormatETC2_RGBA8, 30},
            {3, 3, kTexFormatYUV, 18},
            {7, 3, kTexFormatARGB32, 84},
            {3, 2, kTexFormatRGBFloat, 72},
            {3, 2, kTexFormatAlpha16, 12},
            {3, 2, kTexFormatDXT1Crunched, 0},
            {3, 2, TextureFormat(38), 0},
            {3, 2, TextureFormat(500), 0},
        };
        for (const Case& c : cases)
            CHECK_EQUAL(c.bytes, CalculateImageSize(c.width, c.height, c.format));
    }

    TEST(ImageSize_OfALargeImage_DoesNotWrap)
    {
        // 40000 x 30000 four-float pixels: 19.2 GB, past 32 bits.
        CHECK_EQUAL(size_t(40000) * 30000 * 16, CalculateImageSize(40000, 30000, kTexFormatRGBAFloat));
    }

    TEST(MipChains_SizesAndOffsets)
    {
        CHECK_EQUAL(28u, CalculateImageMipMapSize(4, 1, kTexFormatRGBA32));
        CHECK_EQUAL(72u, CalculateImageMipMapSize(5, 3, kTexFormatRGBA32));
        CHECK_EQUAL(56u, CalculateImageMipMapSize(8, 8, kTexFormatDXT1));
        CHECK_EQUAL(0u, CalculateImageMipMapSize(0, 8, kTexFormatRGBA32));
        // 1 x 64: seven levels 1 x 64 down to 1 x 1.
        CHECK_EQUAL(127u, CalculateImageMipMapSize(1, 64, kTexFormatAlpha8));

        CHECK_EQUAL(16u, CalculateMipMapOffset(4, 4, kTexFormatDXT1, 2));
        CHECK_EQUAL(336u, CalculateMipMapOffset(8, 8, kTexFormatRGBA32, 3));
        CHECK_EQUAL(0u, CalculateMipMapOffset(0, 8, kTexFormatRGBA32, 3));
        CHECK_EQUAL(0u, CalculateMipMapOffset(8, 8, kTexFormatRGBA32, 0));
        CHECK_EQUAL(0u, CalculateMipMapOffset(8, 8, kTexFormatRGBA32, -2));

        CHECK_EQUAL(340u, CalculateImageSizeWithMipCount(8, 8, kTexFormatRGBA32, 4));
        CHECK_EQUAL(0u, CalculateImageSizeWithMipCount(8, 8, kTexFormatRGBA32, 0));
        CHECK_EQUAL(0u, CalculateImageSizeWithMipCount(0, 8, kTexFormatRGBA32, 4));

        CHECK_EQUAL(16u, CalculateImageMipLevelSize(0, 4, kTexFormatRGBA32, 0));
        CHECK_EQUAL(4u, CalculateImageMipLevelSize(8, 8, kTexFormatRGBA32, 40));
    }

    TEST(MipChain_OffsetsAreRunningSumsOfLevels)
    {
        const TextureFormat formats[] = {kTexFormatRGB24,    kTexFormatDXT5,         kTexFormatPVRTC_RGBA2,
                                         kTexFormatETC_RGB4, kTexFormatASTC_RGB_6x6, kTexFormatRGBAHalf};
        const int sizes[][2] = {{256, 64}, {13, 7}, {1, 100}};
        for (TextureFormat format : formats)
            for (const auto& size : sizes)
            {
                size_t sum = 0;
                unsigned int levels = 0;
                for (int w = size[0], h = size[1];; w = w > 1 ? w / 2 : 1, h = h > 1 ? h / 2 : 1)
                {
                    CHECK_EQUAL(sum, CalculateMipMapOffset(size[0], size[1], format, int(levels)));
                    CHECK_EQUAL(CalculateImageSize(w, h, format),
                                CalculateImageMipLevelSize(size[0], size[1], format, levels));
                    sum += CalculateImageSize(w, h, format);
                    ++levels;
                    CHECK_EQUAL(sum, CalculateImageSizeWithMipCount(size[0], size[1], format, levels));
                    if (w == 1 && h == 1)
                        break;
                }
                CHECK_EQUAL(sum, CalculateImageMipMapSize(size[0], size[1], format));
            }
    }
}
