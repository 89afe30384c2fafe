#pragma once

#include <cstddef>

#include "Runtime/Graphics/GraphicsFormat.h"

// Byte sizes of rows, mip levels and whole textures in a GraphicsFormat,
// and mip counts. Uncompressed formats count pixels; block-compressed
// formats count whole blocks, except the PVRTC, ETC, ETC2 and EAC formats,
// which count bits per pixel over a minimum size of one block.
//
// Pure functions of their arguments and the format table: any thread may
// call them. Sizes are computed in size_t, so large textures do not wrap.
// Arguments are not checked beyond what each function says; a negative
// width, or kFormatNone where a size is asked for, is a caller error.

// width x blockSize / blockWidth (multiplied first): for a block format the
// row's share of its blocks, not a count of whole blocks (DXT1 at width 5
// is 10 bytes).
size_t GetRowSize(int width, GraphicsFormat format);

// The smallest width and height a mip level of the format is given: the
// largest block edge for formats whose levels never shrink below a block
// (PVRTC, ETC, ETC2, EAC), 1 for all others.
int ComputeMinMipmapWidth(GraphicsFormat format);

// Bytes of one 2D mip level; 0 when width or height is 0 or less.
size_t ComputeMipmapSize(int width, int height, GraphicsFormat format);
// Bytes of one 3D mip level: depth slices of the 2D size (0 for a depth of
// 0 or less).
size_t ComputeMipmapSize(int width, int height, int depth, GraphicsFormat format);

// Bytes of a whole texture as a typical GPU stores it: mipCount levels
// (clamped to the full chain), each layerCount times, six times more for a
// cube map. 24-bit RGB formats are counted as 32-bit RGBA, which GPUs
// store them as. 0 for a mip count of 0 or less.
size_t ComputeTextureSizeForTypicalGPU(int width, int height, int depth, GraphicsFormat format, int mipCount,
                                       int layerCount, bool cubemap);

// Mip levels down to 1 x 1 x 1: floor(log2(largest dimension)) + 1, the
// dimensions read as unsigned 32-bit numbers; 0 when all are 0.
int CalculateMipMapCount3D(int width, int height, int depth);

// Writes "WARNING: <display name> format is not supported, decompressing
// texture" to the console, every time it is called.
void PrintWarningAboutDecompressingTexture(GraphicsFormat format);
