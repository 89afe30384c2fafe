#pragma once

#include <cstddef>

#include "Runtime/Graphics/TextureFormat.h"

// Byte sizes of images and mip chains in any texture format, the block and
// PVRTC/ETC formats included. A chain is stored level after level with no
// gap, the base level first; level i is (width >> i) x (height >> i), each
// dimension at least 1. Formats without a size (the crunched formats,
// unused values) give 0.

// Bytes of one width x height image; 0 when either is 0 or negative.
size_t CalculateImageSize(int width, int height, TextureFormat format);
// Bytes of one level of a chain. A zero base dimension counts as 1.
size_t CalculateImageMipLevelSize(int width, int height, TextureFormat format, unsigned int level);
// Offset of a level from the start of the chain; 0 for a zero base or a
// level of 0 or below.
size_t CalculateMipMapOffset(int width, int height, TextureFormat format, int level);
// Bytes of the first levelCount levels; 0 for a zero base.
size_t CalculateImageSizeWithMipCount(int width, int height, TextureFormat format, unsigned int levelCount);
// Bytes of the full chain down to the level whose larger side is 1.
size_t CalculateImageMipMapSize(int width, int height, TextureFormat format);
