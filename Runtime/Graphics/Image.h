#pragma once

#include "Runtime/Graphics/ImageReference.h"

// An image that owns its pixels. Rows are always tightly packed (row bytes =
// width x bytes per pixel, whatever pitch a source had). The storage is one
// block of height x row bytes + GetMaxBytesPerPixel() bytes, 16-byte
// aligned, under kMemNewDelete; the tail after the last row is zero so that
// a routine reading one pixel past the end reads zeros. The rows themselves
// are not initialised. Storage exists only for a positive size in an
// accepted format (CheckImageFormatValid); otherwise the pointer is null
// and the other fields keep the values given.
//
// Not copyable: copy pixels explicitly with SetImage(source).
class Image : public ImageReference
{
public:
    Image() = default;
    Image(int width, int height, TextureFormat format);
    // Allocates as above, then copies the source rows (sourceRowBytes apart)
    // in, converting the pitch to the tight one.
    Image(int width, int height, int sourceRowBytes, TextureFormat format, const void* sourcePixels);
    ~Image();

    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // Changes size and format without touching pixels. The storage is kept
    // (old bytes and all) when it is large enough, or, with exactAllocation,
    // exactly as large as the new size needs; otherwise it is replaced by an
    // uninitialised block (or none).
    void SetImage(int width, int height, TextureFormat format, bool exactAllocation);
    // Makes this image a copy of the source's size, format and pixels; does
    // nothing when the source is this image.
    void SetImage(const ImageReference& source, bool exactAllocation);

    // Fills new storage of the given size and format from the source with
    // the blit mode's conversion and scaling, then adopts it; the source may
    // be this image. A size or format that cannot hold pixels leaves the
    // image without storage.
    void ReformatImage(const ImageReference& source, int width, int height, TextureFormat format, BlitMode mode);
    // Converts the image itself when NeedsReformat says the size or format
    // differ; otherwise does nothing.
    void ReformatImage(int width, int height, TextureFormat format, BlitMode mode);

private:
    void Allocate();
    void Free();
};
