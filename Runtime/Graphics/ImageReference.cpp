#include "Runtime/Graphics/ImageReference.h"

#include <algorithm>
#include <cstring>

namespace imagereference
{
bool IsAcceptedImageFormat(TextureFormat format)
{
    const int value = format;
    return (value >= kTexFormatAlpha8 && value <= kTexFormatBGR24) ||
           (value >= kTexFormatRGBA4444 && value <= kTexFormatRGBFloat) || value == kTexFormatRG16 ||
           value == kTexFormatR8 || value == kTexFormatABGR32 || value == kTexFormatARGB1555;
}
} // namespace imagereference
using namespace imagereference;

bool CheckImageFormatValid(int width, int height, TextureFormat format)
{
    return width > 0 && height > 0 && format > 0 && IsAcceptedImageFormat(format);
}

ImageReference::ImageReference(int width, int height, int rowBytes, TextureFormat format, void* data)
    : m_Format(format), m_Width(width), m_Height(height), m_RowBytes(rowBytes)
{
    if (data != nullptr && CheckImageFormatValid(width, height, format))
        m_ImageData = static_cast<uint8_t*>(data);
}

ImageReference::ImageReference(int width, int height, TextureFormat format)
    : m_Format(format), m_Width(width), m_Height(height), m_RowBytes(GetRowBytesFromWidthAndFormat(width, format))
{
}

size_t ImageReference::GetImageSizeBytes() const
{
    if (m_Height <= 0 || m_RowBytes <= 0)
        return 0;
    return static_cast<size_t>(m_Height) * static_cast<size_t>(m_RowBytes);
}

ImageReference ImageReference::ClipImage(int x, int y, int width, int height) const
{
    if (m_ImageData == nullptr)
        return ImageReference(0, 0, 0, m_Format, nullptr);

    const int x0 = x < 0 ? 0 : std::min(x, m_Width);
    const int y0 = y < 0 ? 0 : std::min(y, m_Height);
    // 64-bit sums: a start near INT_MAX plus a large extent must not wrap.
    const int x1 = static_cast<int>(std::min<int64_t>(int64_t(x0) + width, m_Width));
    const int y1 = static_cast<int>(std::min<int64_t>(int64_t(y0) + height, m_Height));
    const int clippedWidth = std::max(x1 - x0, 0);
    const int clippedHeight = std::max(y1 - y0, 0);
    uint8_t* start = m_ImageData + static_cast<ptrdiff_t>(x0) * GetBytesFromTextureFormat(m_Format) +
                     static_cast<ptrdiff_t>(y0) * m_RowBytes;
    return ImageReference(clippedWidth, clippedHeight, m_RowBytes, m_Format, start);
}

bool ImageReference::NeedsReformat(int width, int height, TextureFormat format) const
{
    return width != m_Width || height != m_Height || format != m_Format;
}

bool ImageReference::IsValidImage() const
{
    return m_ImageData != nullptr && CheckImageFormatValid(m_Width, m_Height, m_Format);
}

bool operator==(const ImageReference& a, const ImageReference& b)
{
    if (a.m_Width != b.m_Width || a.m_Height != b.m_Height || a.m_RowBytes != b.m_RowBytes || a.m_Format != b.m_Format)
        return false;
    if (a.m_ImageData == nullptr || b.m_ImageData == nullptr)
        return a.m_ImageData == b.m_ImageData;
    return std::memcmp(a.m_ImageData, b.m_ImageData, a.GetImageSizeBytes()) == 0;
}
