#pragma once

#include "Runtime/Utilities/Compression/Compression.h"

// LZ4 blocks. Every level compresses the same way; streams are not offered.
class Lz4Compressor : public Compressor
{
public:
    CompressionType GetType() const override { return kCompressionLz4; }
    size_t CalculateCompressedBufferSize(size_t sourceSize) const override;
    bool CompressMemory(const void* source, size_t sourceSize, void* destination, size_t* destinationSize,
                        CompressionLevel level) const override;
    bool CompressStreamInit(void**, CompressionLevel) const override { return false; }
    void CompressStreamDeinit(void*) const override {}
    bool CompressStream(void*, const void*, size_t*, void*, size_t*, bool) const override { return false; }
};

// Decodes LZ4 and LZ4 high-compression blocks alike.
class Lz4Decompressor : public Decompressor
{
public:
    CompressionType GetType() const override { return kCompressionLz4; }
    bool DecompressMemory(const void* source, size_t* sourceSize, void* destination,
                          size_t* destinationSize) const override;
    bool DecompressStreamInit(void**) const override { return false; }
    void DecompressStreamDeinit(void*) const override {}
    bool DecompressStream(void*, const void*, size_t*, void*, size_t*, bool) const override { return false; }

    // The LZ4 calls take sizes up to 0x7FFFFFFE.
    static bool ValidateBufferSize(size_t size) { return size < 0x7FFFFFFF; }
};
