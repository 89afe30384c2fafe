#pragma once

#include <cstdint>

#include "Runtime/Graphics/TextureFormat.h"

// A view of pixels someone else owns: rows of rowBytes bytes from data, in
// a texture format. Copying the view copies no pixels.
class ImageReference
{
public:
    ImageReference() = default;
    ImageReference(int width, int height, int rowBytes, TextureFormat format, void* data)
        : m_Format(format), m_Width(width), m_Height(height), m_RowBytes(rowBytes), m_Image(static_cast<uint8_t*>(data))
    {
    }

    TextureFormat GetFormat() const { return m_Format; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetRowBytes() const { return m_RowBytes; }
    uint8_t* GetImageData() const { return m_Image; }
    // Row y's first byte; y below the height.
    uint8_t* GetRowPtr(int y) const { return m_Image + static_cast<intptr_t>(y) * m_RowBytes; }

private:
    TextureFormat m_Format = kTexFormatNone;
    int m_Width = 0;
    int m_Height = 0;
    int m_RowBytes = 0;
    uint8_t* m_Image = nullptr;
};
