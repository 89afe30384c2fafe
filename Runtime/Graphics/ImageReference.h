#pragma once

#include <cstdint>

// A view of pixels someone else owns: rows of rowBytes bytes from data, in
// a texture format. Copying the view copies no pixels.
class ImageReference
{
public:
    ImageReference() = default;
    ImageReference(int width, int height, int rowBytes, int32_t format, void* data)
        : m_Format(format), m_Width(width), m_Height(height), m_RowBytes(rowBytes), m_Image(static_cast<uint8_t*>(data))
    {
    }

    int32_t GetFormat() const { return m_Format; } // TextureFormat
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetRowBytes() const { return m_RowBytes; }
    uint8_t* GetImageData() const { return m_Image; }
    // Row y's first byte; y below the height.
    uint8_t* GetRowPtr(int y) const { return m_Image + static_cast<intptr_t>(y) * m_RowBytes; }

private:
    int32_t m_Format = 0;
    int m_Width = 0;
    int m_Height = 0;
    int m_RowBytes = 0;
    uint8_t* m_Image = nullptr;
};
