#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Graphics/TextureFormat.h"

// True when an image view may hold pixels of this size and format: width and
// height above zero and an uncompressed format the image code addresses
// pixel by pixel (Alpha8 to BGR24, RGBA4444 to RGBFloat, RG16, R8, ABGR32
// and ARGB1555). Alpha16, Intensity8, the block formats and every other
// value are refused. Reports nothing.
bool CheckImageFormatValid(int width, int height, TextureFormat format);

// A view of pixels someone else owns: rows of rowBytes bytes from the
// pointer, in a texture format. Pixel (x, y) starts at
// data + y * rowBytes + x * bytes per pixel; a negative rowBytes walks the
// rows upward from a view's pointer at another image's last row. Nothing is
// assumed about the bytes between the end of a row's pixels and the next
// row. Copying the view copies no pixels.
//
// Invariant kept by the pointer-taking constructor, ClipImage and Image: a
// non-null pointer comes with width > 0, height > 0 and an accepted format
// (CheckImageFormatValid). The fields are plain data; nothing guards later
// direct changes.
class ImageReference
{
public:
    // How a blit scales: kBlitCopy copies the overlapping top-left rectangle
    // unscaled; the other two cover the whole destination.
    enum BlitMode
    {
        kBlitCopy = 0,
        kBlitPointScale = 1,
        kBlitBilinearScale = 2
    };
    // Which channels a clear writes (bit 0 the colour, bit 1 the alpha).
    enum ClearMode
    {
        kClearColor = 1,
        kClearAlpha = 2,
        kClearAll = 3
    };

    // Every field zero, no pixels.
    ImageReference() = default;
    // Keeps the pointer only when it is not null and
    // CheckImageFormatValid(width, height, format) holds; the other fields
    // are stored as given.
    ImageReference(int width, int height, int rowBytes, TextureFormat format, void* data);
    // A view without pixels, rows tightly packed (width x bytes per pixel).
    ImageReference(int width, int height, TextureFormat format);

    TextureFormat GetFormat() const { return m_Format; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetRowBytes() const { return m_RowBytes; }
    uint8_t* GetImageData() const { return m_ImageData; }
    // Row y's first byte; y below the height.
    uint8_t* GetRowPtr(int y) const { return m_ImageData + static_cast<ptrdiff_t>(y) * m_RowBytes; }
    // The bytes height x row bytes cover, in size_t so that large images do
    // not wrap (0 for a negative row pitch).
    size_t GetImageSizeBytes() const;

    // A view of the rectangle (x, y, width, height), clamped to this view:
    // a negative start moves to 0 without shortening the extent. The result
    // keeps the format and row bytes; it has no pixels when either extent
    // is 0. A view without pixels clips to width, height and row bytes 0.
    ImageReference ClipImage(int x, int y, int width, int height) const;
    // True when the size or the format differs from this view's.
    bool NeedsReformat(int width, int height, TextureFormat format) const;
    // A pointer, a positive size and an accepted format.
    bool IsValidImage() const;

    // Equal fields and either both pointers null or the first
    // height x row bytes bytes behind both identical, the bytes between
    // rows included. Meaningful for a non-negative row pitch only.
    friend bool operator==(const ImageReference& a, const ImageReference& b);
    friend bool operator!=(const ImageReference& a, const ImageReference& b) { return !(a == b); }

protected:
    TextureFormat m_Format = kTexFormatNone;
    int m_Width = 0;
    int m_Height = 0;
    int m_RowBytes = 0;
    uint8_t* m_ImageData = nullptr;
};
