#pragma once

#include <cstddef>

#include "Runtime/Allocator/MemoryLabels.h"

// Callers store these numbers (archive block flags): keep them. The type of
// a block is read from the file as six bits, so every such number must be a
// value of the type (a fixed underlying type); the readers refuse the ones
// without a codec by their number.
enum CompressionType : int
{
    kCompressionNone = 0,
    kCompressionLzma = 1,
    kCompressionLz4 = 2,
    kCompressionLz4HC = 3,
};

enum CompressionLevel
{
    kCompressionLevelNone = 0,
    kCompressionLevelFastest = 1,
    kCompressionLevelFast = 2,
    kCompressionLevelNormal = 3,
    kCompressionLevelHigh = 4,
    kCompressionLevelMaximum = 5,
};

// Block and stream codecs behind one interface. Codec objects hold no state
// and may be shared between threads; a stream state belongs to one user.
// Every call reports failure as false; in-out sizes are unchanged then,
// except where a codec says otherwise.
class Compressor
{
public:
    virtual ~Compressor() {}
    virtual CompressionType GetType() const = 0;
    virtual size_t CalculateCompressedBufferSize(size_t sourceSize) const = 0;
    virtual bool CompressMemory(const void* source, size_t sourceSize, void* destination, size_t* destinationSize,
                                CompressionLevel level) const = 0;
    virtual bool CompressStreamInit(void** state, CompressionLevel level) const = 0;
    virtual void CompressStreamDeinit(void* state) const = 0;
    virtual bool CompressStream(void* state, const void* source, size_t* sourceSize, void* destination,
                                size_t* destinationSize, bool final) const = 0;
};

class Decompressor
{
public:
    virtual ~Decompressor() {}
    virtual CompressionType GetType() const = 0;
    virtual bool DecompressMemory(const void* source, size_t* sourceSize, void* destination,
                                  size_t* destinationSize) const = 0;
    // A null *state makes a new state; an existing one is reset for the
    // next stream.
    virtual bool DecompressStreamInit(void** state) const = 0;
    virtual void DecompressStreamDeinit(void* state) const = 0;
    virtual bool DecompressStream(void* state, const void* source, size_t* sourceSize, void* destination,
                                  size_t* destinationSize, bool final) const = 0;
};

// Null for kCompressionNone, and with an error for a type that cannot be
// compressed (decompressed) here. Allocated under the label: delete with
// KAVEX_DELETE and the same label.
Compressor* CreateCompressor(CompressionType type, const MemLabelId& label);
Decompressor* CreateDecompressor(CompressionType type, const MemLabelId& label);
