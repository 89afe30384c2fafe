#include "BlitOperations/BlitOperations.h"
#include "BlitOperations/FloatBlitters.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Color.h"

// The blit driver: chooses the row routines for a pair of images and a
// mode, chains conversion and stretching through temporary rows, and the
// clear and vertical flip of one image.

namespace prcore
{
namespace
{
const char* const kBlitReportFile = "Runtime/Graphics/Image";
// Past this a source side shifted into 16.16 no longer fits 32 bits.
constexpr int kMaxScaledSourceSide = 0xFFFF;

bool IsEmptyImage(const ImageReference& image)
{
    return image.GetWidth() <= 0 || image.GetHeight() <= 0 || image.GetImageData() == nullptr;
}

bool IsHalfOrFloat(TextureFormat format)
{
    return IsHalfTextureFormat(format) || IsFloatTextureFormat(format);
}

InnerFunc RemapRoutine(int sourceSlot, int destSlot)
{
    if (sourceSlot < 0 || destSlot < 0)
        return nullptr;
    return gIntegerRemapBlitTable[sourceSlot * kIntegerFormatSlotCount + destSlot];
}

void CopyOverlappingRows(const ImageReference& source, const ImageReference& destination)
{
    const int width = std::min(source.GetWidth(), destination.GetWidth());
    const int height = std::min(source.GetHeight(), destination.GetHeight());
    const size_t rowBytes = size_t(width) * GetBytesFromTextureFormat(source.GetFormat());
    for (int y = 0; y < height; ++y)
        std::memcpy(destination.GetRowPtr(y), source.GetRowPtr(y), rowBytes);
}

// The start and step of one axis in 16.16 (sizes up to 65535).
struct AxisStep
{
    uint32_t start, step;
};

AxisStep ComputeAxisStep(uint32_t sourceSize, uint32_t destSize, ImageReference::BlitMode mode)
{
    const uint32_t scaled = sourceSize << 16;
    if (mode == ImageReference::kBlitPointScale)
    {
        const uint32_t step = scaled / destSize;
        return {step >> 1, step};
    }
    if (destSize < sourceSize)
    {
        const uint32_t step = scaled / destSize;
        return {(step >> 1) - 0x8000u, step};
    }
    return {0, (scaled - 0x10000u) / std::max<uint32_t>(destSize - 1, 1)};
}

// The format a stretch runs in, before falling back to ARGB32.
TextureFormat ChooseStretchFormat(TextureFormat source, TextureFormat dest, int sourceWidth, int destWidth,
                                  ImageReference::BlitMode mode)
{
    if (source == dest)
        return source;
    if (mode == ImageReference::kBlitPointScale)
        return sourceWidth > destWidth ? source : dest;
    static const TextureFormat kBilinearPreference[] = {kTexFormatARGB32, kTexFormatABGR32,    kTexFormatBGRA32,
                                                        kTexFormatRGBA32, kTexFormatRGB24,     kTexFormatBGR24,
                                                        kTexFormatRGB565, kTexFormatARGB4444,  kTexFormatRGBA4444,
                                                        kTexFormatAlpha8, kTexFormatIntensity8};
    for (TextureFormat format : kBilinearPreference)
    {
        if (format == source || format == dest)
            return format;
    }
    return TextureFormat(-1);
}

void StretchImage(const ImageReference& source, const ImageReference& destination, ImageReference::BlitMode mode)
{
    if (source.GetWidth() > kMaxScaledSourceSide || source.GetHeight() > kMaxScaledSourceSide)
    {
        DebugStringToFile("Scaled blits take sources of at most 65535 pixels a side", 0, kBlitReportFile, __LINE__,
                          kLogFlagError);
        return;
    }
    const TextureFormat sourceFormat = source.GetFormat();
    const TextureFormat destFormat = destination.GetFormat();
    TextureFormat stretchFormat =
        ChooseStretchFormat(sourceFormat, destFormat, source.GetWidth(), destination.GetWidth(), mode);
    InnerFunc stretcher = GetIntegerBlitter(stretchFormat, stretchFormat, mode);
    if (stretcher == nullptr)
    {
        stretchFormat = DefaultIntegerBlitFormat(mode);
        stretcher =
            mode == ImageReference::kBlitPointScale ? gIntegerPointFilterTable[3] : &inner_stretch_argb8888_bilinear;
    }

    const bool preConvert = sourceFormat != stretchFormat;
    const bool postConvert = stretchFormat != destFormat;
    BlitterRemapAny pre = preConvert ? CreateRemapAnyBlitter(sourceFormat, stretchFormat) : BlitterRemapAny();
    BlitterRemapAny post = postConvert ? CreateRemapAnyBlitter(stretchFormat, destFormat) : BlitterRemapAny();
    // A format no routine serves (RG16, R8, ...) cannot take part in a
    // conversion: write nothing rather than half a picture.
    if ((preConvert && !pre.CanConvert()) || (postConvert && !post.CanConvert()))
        return;

    const bool bilinear = mode == ImageReference::kBlitBilinearScale;
    const AxisStep xAxis = ComputeAxisStep(source.GetWidth(), destination.GetWidth(), mode);
    const AxisStep yAxis = ComputeAxisStep(source.GetHeight(), destination.GetHeight(), mode);

    const size_t bytesPerPixel = GetBytesFromTextureFormat(stretchFormat);
    const size_t rowBytes =
        size_t(std::max(preConvert ? source.GetWidth() : 0, postConvert ? destination.GetWidth() : 0) + 1) *
        bytesPerPixel;
    const int rowCount = (preConvert ? (bilinear ? 2 : 1) : 0) + (postConvert ? 1 : 0);
    uint8_t* rows = nullptr;
    if (rowCount != 0)
        rows = static_cast<uint8_t*>(
            malloc_internal(rowBytes * rowCount, 16, kMemTempAlloc, kAllocateOptionNone, kBlitReportFile, __LINE__));
    // Converted source rows, keyed by source row; a key of -1 is empty.
    const int preRowCount = preConvert ? (bilinear ? 2 : 1) : 0;
    uint8_t* cache[2] = {preRowCount > 0 ? rows : nullptr, preRowCount > 1 ? rows + rowBytes : nullptr};
    int64_t cacheKey[2] = {-1, -1};
    uint8_t* postRow = postConvert ? rows + rowBytes * preRowCount : nullptr;

    const uint32_t sourceHeight = uint32_t(source.GetHeight());
    uint32_t v = yAxis.start;
    for (int y = 0; y < destination.GetHeight(); ++y, v += yAxis.step)
    {
        const uint32_t row0 = v >> 16;
        const uint32_t row1 = row0 + 1 < sourceHeight ? row0 + 1 : row0;
        const void* upper;
        const void* lower;
        if (!preConvert)
        {
            upper = source.GetRowPtr(int(row0));
            lower = source.GetRowPtr(int(row1));
        }
        else
        {
            if (cacheKey[1] == int64_t(row0))
            {
                std::swap(cache[0], cache[1]);
                std::swap(cacheKey[0], cacheKey[1]);
            }
            else if (cacheKey[0] != int64_t(row0))
            {
                pre.ConvertRow(cache[0], source.GetRowPtr(int(row0)), uint32_t(source.GetWidth()));
                cacheKey[0] = row0;
            }
            upper = cache[0];
            lower = cache[0];
            if (bilinear)
            {
                if (cacheKey[1] != int64_t(row1))
                {
                    pre.ConvertRow(cache[1], source.GetRowPtr(int(row1)), uint32_t(source.GetWidth()));
                    cacheKey[1] = row1;
                }
                lower = cache[1];
            }
        }
        uint8_t* destRow = destination.GetRowPtr(y);
        const InnerInfo info = {postConvert ? postRow : destRow,
                                upper,
                                lower,
                                uint32_t(destination.GetWidth()),
                                xAxis.start,
                                xAxis.step,
                                v & 0xFFFFu};
        stretcher(&info);
        if (postConvert)
            post.ConvertRow(destRow, postRow, uint32_t(destination.GetWidth()));
    }
    if (rows != nullptr)
        free_alloc_internal(rows, kMemTempAlloc);
}

// The mask's highest set bit, or -1 for an empty mask.
int TopBitOf(uint32_t mask)
{
    return mask == 0 ? -1 : 31 - __builtin_clz(mask);
}

// An 8-bit component placed with its top bit at the mask's top bit.
uint32_t PlaceComponent(uint32_t component, uint32_t mask)
{
    const int top = TopBitOf(mask);
    if (top < 0)
        return 0;
    const uint32_t placed = top >= 7 ? component << (top - 7) : component >> (7 - top);
    return placed & mask;
}
} // namespace

BlitterRemapAny::BlitterRemapAny(BlitterRemapAny&& other) noexcept
    : twoStep(other.twoStep), first(other.first), second(other.second), tempRow(other.tempRow),
      tempCapacity(other.tempCapacity), tempBytesPerPixel(other.tempBytesPerPixel)
{
    other.tempRow = nullptr;
    other.tempCapacity = 0;
}

void BlitterRemapAny::ConvertRow(void* dest, const void* src, uint32_t count)
{
    if (!twoStep)
    {
        const InnerInfo info = {dest, src, nullptr, count, 0, 0, 0};
        first(&info);
        return;
    }
    if (tempCapacity < count)
    {
        delete[] tempRow;
        const size_t bytes = (size_t(count) + 1) * tempBytesPerPixel;
        tempRow = new uint8_t[bytes];
        std::memset(tempRow + bytes - tempBytesPerPixel, 0, tempBytesPerPixel);
        tempCapacity = count;
    }
    const InnerInfo toTemp = {tempRow, src, nullptr, count, 0, 0, 0};
    first(&toTemp);
    const InnerInfo fromTemp = {dest, tempRow, nullptr, count, 0, 0, 0};
    second(&fromTemp);
}

InnerFunc GetIntegerBlitter(TextureFormat source, TextureFormat destination, ImageReference::BlitMode mode)
{
    switch (mode)
    {
        case ImageReference::kBlitCopy:
            return RemapRoutine(GetIntegerFormatSlot(source), GetIntegerFormatSlot(destination));
        case ImageReference::kBlitPointScale:
        {
            const int bytes = GetBytesFromTextureFormat(source);
            return bytes >= 1 && bytes <= 4 ? gIntegerPointFilterTable[bytes - 1] : nullptr;
        }
        case ImageReference::kBlitBilinearScale:
        {
            const int slot = GetIntegerFormatSlot(source);
            return slot < 0 ? nullptr : gIntegerBilitearFilterTable[slot];
        }
        default:
            return nullptr;
    }
}

TextureFormat DefaultIntegerBlitFormat(ImageReference::BlitMode)
{
    return kTexFormatARGB32;
}

BlitterRemapAny CreateRemapAnyBlitter(TextureFormat source, TextureFormat destination)
{
    const int sourceSlot = GetIntegerFormatSlot(source);
    const int destSlot = GetIntegerFormatSlot(destination);
    BlitterRemapAny blitter;
    if (InnerFunc direct = RemapRoutine(sourceSlot, destSlot))
    {
        blitter.first = direct;
        return blitter;
    }
    const int hub = GetIntegerFormatSlot(kTexFormatARGB32);
    blitter.twoStep = true;
    blitter.first = RemapRoutine(sourceSlot, hub);
    blitter.second = RemapRoutine(hub, destSlot);
    blitter.tempBytesPerPixel = uint32_t(GetBytesFromTextureFormat(kTexFormatARGB32));
    return blitter;
}

void BlitCopyWithBlitter(const ImageReference& destination, const ImageReference& source, BlitterRemapAny& blitter)
{
    if (!blitter.CanConvert())
        return;
    const int width = std::min(destination.GetWidth(), source.GetWidth());
    const int height = std::min(destination.GetHeight(), source.GetHeight());
    if (width <= 0)
        return;
    for (int y = 0; y < height; ++y)
        blitter.ConvertRow(destination.GetRowPtr(y), source.GetRowPtr(y), uint32_t(width));
}

void BlitImage(const ImageReference& source, const ImageReference& destination, ImageReference::BlitMode mode)
{
    if (IsEmptyImage(source) || IsEmptyImage(destination))
        return;
    const bool sizesDiffer =
        source.GetWidth() != destination.GetWidth() || source.GetHeight() != destination.GetHeight();
    const bool stretch =
        sizesDiffer && (mode == ImageReference::kBlitPointScale || mode == ImageReference::kBlitBilinearScale);
    if (!stretch && source.GetFormat() == destination.GetFormat())
    {
        CopyOverlappingRows(source, destination);
        return;
    }
    if (IsHalfOrFloat(source.GetFormat()) || IsHalfOrFloat(destination.GetFormat()))
    {
        BlitImageFloat(source, destination, mode);
        return;
    }
    if (!stretch)
    {
        BlitterRemapAny blitter = CreateRemapAnyBlitter(source.GetFormat(), destination.GetFormat());
        BlitCopyWithBlitter(destination, source, blitter);
        return;
    }
    StretchImage(source, destination, mode);
}

void BlitImage(const ImageReference& source, const ImageReference& destination, int x, int y)
{
    const int x0 = std::max(x, 0);
    const int y0 = std::max(y, 0);
    const int x1 = int(std::min<int64_t>(int64_t(x) + source.GetWidth(), destination.GetWidth()));
    const int y1 = int(std::min<int64_t>(int64_t(y) + source.GetHeight(), destination.GetHeight()));
    const int width = std::max(x1 - x0, 0);
    const int height = std::max(y1 - y0, 0);
    if (width == 0 || height == 0 || IsEmptyImage(source) || IsEmptyImage(destination))
        return;
    const ptrdiff_t destBytes = GetBytesFromTextureFormat(destination.GetFormat());
    const ptrdiff_t sourceBytes = GetBytesFromTextureFormat(source.GetFormat());
    const ImageReference destView(width, height, destination.GetRowBytes(), destination.GetFormat(),
                                  destination.GetRowPtr(y0) + x0 * destBytes);
    const ImageReference sourceView(width, height, source.GetRowBytes(), source.GetFormat(),
                                    source.GetRowPtr(y0 - y) + (x0 - x) * sourceBytes);
    BlitImage(sourceView, destView, ImageReference::kBlitCopy);
}

namespace
{
ImageReference UpsideDown(const ImageReference& source)
{
    if (IsEmptyImage(source))
        return source;
    return ImageReference(source.GetWidth(), source.GetHeight(), -source.GetRowBytes(), source.GetFormat(),
                          source.GetRowPtr(source.GetHeight() - 1));
}
} // namespace

void BlitImageFlipY(const ImageReference& source, const ImageReference& destination, ImageReference::BlitMode mode)
{
    BlitImage(UpsideDown(source), destination, mode);
}

void BlitImageFlipY(const ImageReference& source, const ImageReference& destination, int x, int y)
{
    BlitImage(UpsideDown(source), destination, x, y);
}

void ClearImage(const ImageReference& image, const ColorRGBA32& colour, ImageReference::ClearMode clearMode)
{
    const TextureFormat format = image.GetFormat();
    if (IsHalfOrFloat(format))
    {
        DebugStringToFile("Clearing float images not supported in player", 0, kBlitReportFile, __LINE__, kLogFlagError);
        return;
    }
    if (IsEmptyImage(image))
        return;
    const int bytesPerPixel = GetBytesFromTextureFormat(format);
    const TextureFormatInfo& info = GetTextureFormatInfo(format);
    const uint32_t packed = PlaceComponent(colour.a, info.a.mask) | PlaceComponent(colour.r, info.r.mask) |
                            PlaceComponent(colour.g, info.g.mask) | PlaceComponent(colour.b, info.b.mask);
    uint32_t writeMask = 0;
    if (clearMode & ImageReference::kClearColor)
        writeMask |= info.r.mask | info.g.mask | info.b.mask;
    if (clearMode & ImageReference::kClearAlpha)
        writeMask |= info.a.mask;
    const uint32_t value = packed & writeMask;
    const uint32_t keep = ~writeMask;
    const uint32_t width = uint32_t(image.GetWidth());
    for (int y = 0; y < image.GetHeight(); ++y)
    {
        uint8_t* row = image.GetRowPtr(y);
        switch (bytesPerPixel)
        {
            case 1:
                inner_clear<1u>(row, width, value, keep);
                break;
            case 2:
                inner_clear<2u>(row, width, value, keep);
                break;
            case 3:
                inner_clear<3u>(row, width, value & 0xFFFFFFu, keep & 0xFFFFFFu);
                break;
            case 4:
                inner_clear<4u>(row, width, value, keep);
                break;
            default:
                return;
        }
    }
}

void FlipImageY(const ImageReference& image)
{
    if (IsEmptyImage(image))
        return;
    const TextureFormat format = image.GetFormat();
    const TextureFormatInfo& info = GetTextureFormatInfo(format);
    const uint32_t bytesPerPixel = uint32_t(GetBytesFromTextureFormat(format));
    const uint32_t width = uint32_t(image.GetWidth());
    void (*swapRows)(uint8_t*, uint8_t*, uint32_t) = nullptr;
    uint32_t count = width;
    if (info.isHalf)
    {
        swapRows = &inner_flip<2u>;
        count = width * bytesPerPixel / 2;
    }
    else if (info.isFloat)
    {
        swapRows = &inner_flip<4u>;
        count = width * bytesPerPixel / 4;
    }
    else if (info.isInteger && bytesPerPixel == 1)
        swapRows = &inner_flip<1u>;
    else if (info.isInteger && bytesPerPixel == 2)
        swapRows = &inner_flip<2u>;
    else if (info.isInteger && bytesPerPixel == 3)
        swapRows = &inner_flip<3u>;
    else if (info.isInteger && bytesPerPixel == 4)
        swapRows = &inner_flip<4u>;
    if (swapRows == nullptr)
        return;
    if (int64_t(image.GetHeight() - 1) * image.GetRowBytes() <= 0)
        return;
    uint8_t* top = image.GetRowPtr(0);
    uint8_t* bottom = image.GetRowPtr(image.GetHeight() - 1);
    while (top < bottom)
    {
        swapRows(top, bottom, count);
        top += image.GetRowBytes();
        bottom -= image.GetRowBytes();
    }
}
} // namespace prcore
