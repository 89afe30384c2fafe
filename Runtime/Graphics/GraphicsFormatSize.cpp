#include "Runtime/Graphics/GraphicsFormatSize.h"

#include <algorithm>
#include <cstdint>

#include "Runtime/Logging/Assertions.h"
#include "Runtime/Logging/LogOutput.h"

namespace
{
// Formats sized by bits per pixel rather than whole blocks.
bool IsBitsPerPixelFormat(GraphicsFormat format)
{
    return IsPVRTCFormat(format) || IsETCFormat(format) || IsEACFormat(format);
}

size_t CeilDiv(int value, int divisor)
{
    return (size_t(value) + size_t(divisor) - 1) / size_t(divisor);
}
} // namespace

size_t GetRowSize(int width, GraphicsFormat format)
{
    const FormatDesc& desc = GetDesc(format);
    AssertMsg(desc.blockWidth != 0, "kFormatNone has no row size");
    AssertMsg(width >= 0, "a row has no negative width");
    return size_t(int64_t(width) * desc.blockSize / desc.blockWidth);
}

int ComputeMinMipmapWidth(GraphicsFormat format)
{
    const FormatDesc& desc = GetDesc(format);
    if ((desc.flags & kFormatFlagBlockMinimum) == 0)
        return 1;
    return std::max({int(desc.blockWidth), int(desc.blockHeight), int(desc.blockDepth)});
}

size_t ComputeMipmapSize(int width, int height, GraphicsFormat format)
{
    if (width <= 0 || height <= 0)
        return 0;
    const FormatDesc& desc = GetDesc(format);
    const int minimum = ComputeMinMipmapWidth(format);
    width = std::max(width, minimum);
    height = std::max(height, minimum);

    if (IsBitsPerPixelFormat(format))
    {
        const size_t bitsPerPixel = desc.blockSize * 8 / desc.blockWidth / desc.blockHeight;
        width = std::max(width, int(desc.blockWidth));
        height = std::max(height, int(desc.blockHeight));
        return (size_t(width) * size_t(height) * bitsPerPixel + 7) / 8;
    }
    if ((desc.flags & kFormatFlagCompressed) != 0)
        return desc.blockSize * CeilDiv(width, desc.blockWidth) * CeilDiv(height, desc.blockHeight);
    return size_t(width) * size_t(height) * desc.blockSize;
}

size_t ComputeMipmapSize(int width, int height, int depth, GraphicsFormat format)
{
    if (depth <= 0)
        return 0;
    return size_t(depth) * ComputeMipmapSize(width, height, format);
}

size_t ComputeTextureSizeForTypicalGPU(int width, int height, int depth, GraphicsFormat format, int mipCount,
                                       int layerCount, bool cubemap)
{
    const FormatDesc& desc = GetDesc(format);
    const int kRGB24Bytes = 3;
    if (desc.colorComponents == 3 && desc.alphaComponents == 0 && desc.blockSize == kRGB24Bytes)
        format = kFormatRGBA8_UNorm;

    const int kCubeFaces = 6;
    const size_t faces = cubemap ? kCubeFaces : 1;
    mipCount = std::min(mipCount, CalculateMipMapCount3D(width, height, depth));
    size_t total = 0;
    for (int level = 0; level < mipCount; ++level)
    {
        total += ComputeMipmapSize(width, height, format) * size_t(depth) * size_t(layerCount) * faces;
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
        depth = std::max(depth / 2, 1);
    }
    return total;
}

int CalculateMipMapCount3D(int width, int height, int depth)
{
    const uint32_t largest = std::max({uint32_t(width), uint32_t(height), uint32_t(depth)});
    if (largest == 0)
        return 0;
    return 32 - __builtin_clz(largest);
}

void PrintWarningAboutDecompressingTexture(GraphicsFormat format)
{
    printf_console("WARNING: %s format is not supported, decompressing texture\n",
                   GetGraphicsFormatString(format).c_str());
}
