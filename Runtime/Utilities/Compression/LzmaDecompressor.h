#pragma once

#include <cstdint>

#include "Runtime/Utilities/Compression/Compression.h"

// LZMA data: 5 property bytes (lc/lp/pb, then the little-endian dictionary
// size) followed by the raw LZMA stream; no size field.
class LzmaDecompressor : public Decompressor
{
public:
    // A stream's dictionary starts at the declared size or at
    // firstStreamDictionarySize, whichever is smaller, and grows with the
    // output (kStreamDictionaryGrowth times what the stream has produced, up
    // to the declared size); each growth decodes the stream again from its
    // start. Streams that declare no more than the first size are decoded
    // once.
    explicit LzmaDecompressor(uint32_t firstStreamDictionarySize = kFirstStreamDictionarySize)
        : m_FirstStreamDictionarySize(firstStreamDictionarySize < 4096 ? 4096 : firstStreamDictionarySize)
    {
    }

    CompressionType GetType() const override { return kCompressionLzma; }
    // Decodes until the end mark or until *destinationSize bytes are
    // produced, whichever comes first, and answers the bytes produced and
    // consumed. It does not check that the block filled the destination:
    // a caller that knows the decoded size compares it. Damaged data, and
    // input that ends before either stop, give false with both sizes
    // unchanged.
    bool DecompressMemory(const void* source, size_t* sourceSize, void* destination,
                          size_t* destinationSize) const override;
    bool DecompressStreamInit(void** state) const override;
    void DecompressStreamDeinit(void* state) const override;
    bool DecompressStream(void* state, const void* source, size_t* sourceSize, void* destination,
                          size_t* destinationSize, bool final) const override;

    // The largest dictionary a stream may make us allocate: the property
    // bytes are untrusted, and larger sizes are cut to this. A stream that
    // really reaches further back fails as damaged data.
    static const uint32_t kMaxStreamDictionarySize = 128u * 1024u * 1024u;
    // Decoding the first megabytes twice would cost more than holding them:
    // below this a stream takes the dictionary it declares at once.
    static const uint32_t kFirstStreamDictionarySize = 4u * 1024u * 1024u;
    // How far ahead of its output a stream's dictionary may grow. Growth
    // reaches the declared size once the output is 1/32 of it, so decoding
    // again costs at most about a sixteenth of the stream.
    static const uint32_t kStreamDictionaryGrowth = 32;

private:
    uint32_t m_FirstStreamDictionarySize;
};
