#include "Runtime/Utilities/Compression/Lz4Compressor.h"

#include <lz4.h>

size_t Lz4Compressor::CalculateCompressedBufferSize(size_t sourceSize) const
{
    if (!Lz4Decompressor::ValidateBufferSize(sourceSize))
        return 0;
    return static_cast<size_t>(LZ4_compressBound(static_cast<int>(sourceSize)));
}

bool Lz4Compressor::CompressMemory(const void* source, size_t sourceSize, void* destination, size_t* destinationSize,
                                   CompressionLevel) const
{
    if (!Lz4Decompressor::ValidateBufferSize(sourceSize) || !Lz4Decompressor::ValidateBufferSize(*destinationSize))
        return false;
    // The default call writes the same bytes as the older limited-output one.
    const int result = LZ4_compress_default(static_cast<const char*>(source), static_cast<char*>(destination),
                                            static_cast<int>(sourceSize), static_cast<int>(*destinationSize));
    *destinationSize = static_cast<size_t>(static_cast<ptrdiff_t>(result));
    return result > 0;
}

bool Lz4Decompressor::DecompressMemory(const void* source, size_t* sourceSize, void* destination,
                                       size_t* destinationSize) const
{
    if (!ValidateBufferSize(*sourceSize) || !ValidateBufferSize(*destinationSize))
        return false;
    const int result = LZ4_decompress_safe(static_cast<const char*>(source), static_cast<char*>(destination),
                                           static_cast<int>(*sourceSize), static_cast<int>(*destinationSize));
    *destinationSize = static_cast<size_t>(static_cast<ptrdiff_t>(result));
    return result > 0;
}
