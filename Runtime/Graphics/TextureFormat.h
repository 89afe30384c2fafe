#pragma once

#include <cstdint>

// The legacy texture formats by the number the engine stores, as far as the
// device layer reads them; 0 is none. Block-compressed formats have no
// bytes per pixel.
enum TextureFormat : int32_t
{
    kTexFormatNone = 0,
    kTexFormatAlpha8 = 1,
    kTexFormatARGB4444 = 2,
    kTexFormatRGB24 = 3,
    kTexFormatRGBA32 = 4,
    kTexFormatARGB32 = 5,
    kTexFormatRGB565 = 7,
    kTexFormatR16 = 9,
    kTexFormatDXT1 = 10,
    kTexFormatDXT5 = 12,
    kTexFormatRGBA4444 = 13,
    kTexFormatBGRA32 = 14
};

// Bytes of one pixel of an uncompressed format; 0 for a compressed or an
// unknown one.
inline int GetBytesFromTextureFormat(int32_t format)
{
    switch (format)
    {
        case kTexFormatAlpha8:
            return 1;
        case kTexFormatARGB4444:
        case kTexFormatRGB565:
        case kTexFormatR16:
        case kTexFormatRGBA4444:
            return 2;
        case kTexFormatRGB24:
            return 3;
        case kTexFormatRGBA32:
        case kTexFormatARGB32:
        case kTexFormatBGRA32:
            return 4;
        default:
            return 0;
    }
}
