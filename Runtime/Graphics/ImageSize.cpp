#include "Runtime/Graphics/ImageSize.h"

#include <algorithm>

namespace imagesize
{
// Past this many levels every dimension of a 32-bit size has reached 1;
// larger indices are treated as this one (and the shift stays defined).
constexpr unsigned int kLastMipLevel = 31;

size_t BlocksAlong(int value, int divisor)
{
    return static_cast<size_t>((value + divisor - 1) / divisor);
}

// Bits per pixel of a pixel-rate compressed format with its smallest
// addressed size, or 0 for other formats.
struct MinimumSizeFormat
{
    int bitsPerPixel;
    int minWidth;
    int minHeight;
};

MinimumSizeFormat GetMinimumSizeFormat(TextureFormat format)
{
    switch (format)
    {
        case kTexFormatPVRTC_RGB2:
        case kTexFormatPVRTC_RGBA2:
            return {2, 16, 8};
        case kTexFormatPVRTC_RGB4:
        case kTexFormatPVRTC_RGBA4:
            return {4, 8, 8};
        case kTexFormatETC_RGB4:
        case kTexFormatEAC_R:
        case kTexFormatEAC_R_SIGNED:
        case kTexFormatETC2_RGB:
        case kTexFormatETC2_RGBA1:
        case kTexFormatETC_RGB4_3DS:
            return {4, 4, 4};
        case kTexFormatEAC_RG:
        case kTexFormatEAC_RG_SIGNED:
        case kTexFormatETC2_RGBA8:
        case kTexFormatETC_RGBA8_3DS:
            return {8, 4, 4};
        default:
            return {0, 0, 0};
    }
}

// Block edge and bytes per block of a block format, or {0, 0}.
struct BlockFormat
{
    int edge;
    int bytes;
};

BlockFormat GetBlockFormat(TextureFormat format)
{
    switch (format)
    {
        case kTexFormatDXT1:
        case kTexFormatBC4:
        case kTexFormatATC_RGB4:
            return {4, 8};
        case kTexFormatDXT3:
        case kTexFormatDXT5:
        case kTexFormatBC6H:
        case kTexFormatBC7:
        case kTexFormatBC5:
        case kTexFormatATC_RGBA8:
        case kTexFormatASTC_RGB_4x4:
        case kTexFormatASTC_RGBA_4x4:
            return {4, 16};
        case kTexFormatASTC_RGB_5x5:
        case kTexFormatASTC_RGBA_5x5:
            return {5, 16};
        case kTexFormatASTC_RGB_6x6:
        case kTexFormatASTC_RGBA_6x6:
            return {6, 16};
        case kTexFormatASTC_RGB_8x8:
        case kTexFormatASTC_RGBA_8x8:
            return {8, 16};
        case kTexFormatASTC_RGB_10x10:
        case kTexFormatASTC_RGBA_10x10:
            return {10, 16};
        case kTexFormatASTC_RGB_12x12:
        case kTexFormatASTC_RGBA_12x12:
            return {12, 16};
        default:
            return {0, 0};
    }
}

int LevelDimension(int base, unsigned int level)
{
    const int size = base >> std::min(level, kLastMipLevel);
    return size <= 0 ? 1 : size;
}

int HighestBit(unsigned int value)
{
    return value == 0 ? 0 : 31 - __builtin_clz(value);
}

size_t SumOfLevels(int width, int height, TextureFormat format, unsigned int levelCount)
{
    size_t total = 0;
    for (unsigned int level = 0; level < levelCount; ++level)
        total += CalculateImageMipLevelSize(width, height, format, level);
    return total;
}
} // namespace imagesize
using namespace imagesize;

size_t CalculateImageSize(int width, int height, TextureFormat format)
{
    if (width <= 0 || height <= 0)
        return 0;
    const BlockFormat block = GetBlockFormat(format);
    if (block.edge != 0)
        return BlocksAlong(width, block.edge) * BlocksAlong(height, block.edge) * static_cast<size_t>(block.bytes);
    const MinimumSizeFormat rate = GetMinimumSizeFormat(format);
    if (rate.bitsPerPixel != 0)
    {
        const size_t bits = static_cast<size_t>(std::max(width, rate.minWidth)) *
                            static_cast<size_t>(std::max(height, rate.minHeight)) * rate.bitsPerPixel;
        return (bits + 7) / 8;
    }
    if (format == kTexFormatYUV)
        return static_cast<size_t>(width) * static_cast<size_t>(height) * 2;
    return static_cast<size_t>(height) * static_cast<size_t>(GetBytesFromTextureFormat(format)) *
           static_cast<size_t>(width);
}

size_t CalculateImageMipLevelSize(int width, int height, TextureFormat format, unsigned int level)
{
    return CalculateImageSize(LevelDimension(width, level), LevelDimension(height, level), format);
}

size_t CalculateMipMapOffset(int width, int height, TextureFormat format, int level)
{
    if (width == 0 || height == 0 || level <= 0)
        return 0;
    return SumOfLevels(width, height, format, static_cast<unsigned int>(level));
}

size_t CalculateImageSizeWithMipCount(int width, int height, TextureFormat format, unsigned int levelCount)
{
    if (width == 0 || height == 0)
        return 0;
    return SumOfLevels(width, height, format, levelCount);
}

size_t CalculateImageMipMapSize(int width, int height, TextureFormat format)
{
    if (width == 0 || height == 0)
        return 0;
    const int levels =
        1 + std::max(HighestBit(static_cast<unsigned int>(width)), HighestBit(static_cast<unsigned int>(height)));
    return SumOfLevels(width, height, format, static_cast<unsigned int>(levels));
}
