#include "Runtime/Graphics/Image.h"

#include <algorithm>
#include <cstring>

#include "BlitOperations/BlitOperations.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/Assertions.h"

namespace image
{
// Bytes an image's storage needs beyond its rows: room for one pixel of any
// format past the last row.
size_t TailBytes()
{
    return static_cast<size_t>(GetMaxBytesPerPixel(kTexFormatRGBA32));
}

// A block for height rows of rowBytes and the zeroed tail.
uint8_t* AllocateImageBlock(int height, int rowBytes)
{
    const size_t rowsBytes = static_cast<size_t>(height) * static_cast<size_t>(rowBytes);
    uint8_t* block = static_cast<uint8_t*>(malloc_internal(rowsBytes + TailBytes(), 16, kMemNewDelete,
                                                           kAllocateOptionNone, "Runtime/Graphics/Image", __LINE__));
    std::memset(block + rowsBytes, 0, TailBytes());
    return block;
}
} // namespace image
using namespace image;

Image::Image(int width, int height, TextureFormat format)
    : ImageReference(width, height, GetRowBytesFromWidthAndFormat(width, format), format, nullptr)
{
    Allocate();
}

Image::Image(int width, int height, int sourceRowBytes, TextureFormat format, const void* sourcePixels)
    : Image(width, height, format)
{
    if (sourcePixels == nullptr || m_ImageData == nullptr)
        return;
    const ImageReference source(width, height, sourceRowBytes, format, const_cast<void*>(sourcePixels));
    if (source.GetImageData() != nullptr)
        prcore::BlitImage(source, *this, kBlitCopy);
}

Image::~Image()
{
    Free();
}

void Image::Allocate()
{
    Assert(m_ImageData == nullptr);
    if (!CheckImageFormatValid(m_Width, m_Height, m_Format))
        return;
    const size_t rowsBytes = static_cast<size_t>(m_Height) * static_cast<size_t>(m_RowBytes);
    m_ImageData = static_cast<uint8_t*>(malloc_internal(rowsBytes + TailBytes(), 16, kMemNewDelete, kAllocateOptionNone,
                                                        "Runtime/Graphics/Image", __LINE__));
    std::memset(m_ImageData + rowsBytes, 0, TailBytes());
}

void Image::Free()
{
    if (m_ImageData != nullptr)
        free_alloc_internal(m_ImageData, kMemNewDelete);
    m_ImageData = nullptr;
}

void Image::SetImage(int width, int height, TextureFormat format, bool exactAllocation)
{
    const size_t oldMeasure =
        static_cast<size_t>(std::max(m_Height, 0)) * static_cast<size_t>(std::max(m_RowBytes, 0)) +
        GetBytesFromTextureFormat(m_Format);
    m_Width = width;
    m_Height = height;
    m_Format = format;
    m_RowBytes = GetRowBytesFromWidthAndFormat(width, format);
    const size_t newMeasure =
        static_cast<size_t>(std::max(m_Height, 0)) * static_cast<size_t>(std::max(m_RowBytes, 0)) +
        GetBytesFromTextureFormat(m_Format);

    const bool keep = exactAllocation ? oldMeasure == newMeasure : oldMeasure >= newMeasure;
    // Kept storage must match the new size's validity: an image resized to
    // an empty or refused size drops its pixels, and one resized to a valid
    // size from no storage gets some, so that the invariant holds.
    const bool valid = CheckImageFormatValid(width, height, format);
    if (keep && (m_ImageData != nullptr) == valid)
        return;
    Free();
    Allocate();
}

void Image::SetImage(const ImageReference& source, bool exactAllocation)
{
    if (&source == this)
        return;
    SetImage(source.GetWidth(), source.GetHeight(), source.GetFormat(), exactAllocation);
    if (m_ImageData != nullptr && source.GetImageData() != nullptr)
        prcore::BlitImage(source, *this, kBlitCopy);
}

void Image::ReformatImage(const ImageReference& source, int width, int height, TextureFormat format, BlitMode mode)
{
    const int rowBytes = GetRowBytesFromWidthAndFormat(width, format);
    uint8_t* block = CheckImageFormatValid(width, height, format) ? AllocateImageBlock(height, rowBytes) : nullptr;
    const ImageReference target(width, height, rowBytes, format, block);
    // The copy and the two scaling modes go straight to the blitters; the
    // old storage is freed only afterwards, so the source may be this image.
    prcore::BlitImage(source, target, mode);
    Free();
    m_Format = format;
    m_Width = width;
    m_Height = height;
    m_RowBytes = rowBytes;
    m_ImageData = block;
}

void Image::ReformatImage(int width, int height, TextureFormat format, BlitMode mode)
{
    if (NeedsReformat(width, height, format))
        ReformatImage(*this, width, height, format, mode);
}
