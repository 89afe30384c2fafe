#include "Runtime/Graphics/Image.h"

#include <algorithm>
#include <cstring>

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

// Copies the overlapping top-left rectangle of two views of one format.
void CopyRows(const ImageReference& source, const ImageReference& destination)
{
    Assert(source.GetFormat() == destination.GetFormat());
    const int width = std::min(source.GetWidth(), destination.GetWidth());
    const int height = std::min(source.GetHeight(), destination.GetHeight());
    const size_t rowBytes = static_cast<size_t>(width) * GetBytesFromTextureFormat(source.GetFormat());
    for (int y = 0; y < height; ++y)
        std::memcpy(destination.GetRowPtr(y), source.GetRowPtr(y), rowBytes);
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
        CopyRows(source, *this);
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
        CopyRows(source, *this);
}
