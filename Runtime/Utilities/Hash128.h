#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Core/Containers/StringFwd.h"

// A 128-bit content hash: sixteen bytes seen as bytes, four little-endian
// 32-bit words or two little-endian 64-bit halves. All zero is the unset
// value. The bytes, their order in text and in streams, reach files.
struct Hash128
{
    union
    {
        uint8_t bytes[16];
        uint32_t words[4];
        uint64_t halves[2];
    } hashData;

    Hash128() { Reset(); }
    Hash128(const uint8_t* data, size_t length) { SetData(data, length); }
    Hash128(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3)
    {
        hashData.words[0] = w0;
        hashData.words[1] = w1;
        hashData.words[2] = w2;
        hashData.words[3] = w3;
    }
    Hash128(uint64_t h0, uint64_t h1)
    {
        hashData.halves[0] = h0;
        hashData.halves[1] = h1;
    }

    // The first min(length, 16) bytes; the rest become zero.
    void SetData(const uint8_t* data, size_t length)
    {
        const size_t n = length < 16 ? length : 16;
        Reset();
        if (n != 0)
            memcpy(hashData.bytes, data, n);
    }

    void Reset() { memset(hashData.bytes, 0, sizeof(hashData.bytes)); }

    bool IsValid() const { return (hashData.halves[0] | hashData.halves[1]) != 0; }

    uint32_t PackToUInt32() const
    {
        return hashData.words[0] ^ hashData.words[1] ^ hashData.words[2] ^ hashData.words[3];
    }

    bool operator==(const Hash128& o) const
    {
        return hashData.halves[0] == o.hashData.halves[0] && hashData.halves[1] == o.hashData.halves[1];
    }
    bool operator!=(const Hash128& o) const { return !(*this == o); }
    bool operator<(const Hash128& o) const
    {
        if (hashData.halves[0] != o.hashData.halves[0])
            return hashData.halves[0] < o.hashData.halves[0];
        return hashData.halves[1] < o.hashData.halves[1];
    }

    static const char* GetTypeString() { return "Hash128"; }

    // Sixteen single-byte fields "bytes[0]" to "bytes[15]", in byte order.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[16] = {
            "bytes[0]", "bytes[1]", "bytes[2]",  "bytes[3]",  "bytes[4]",  "bytes[5]",  "bytes[6]",  "bytes[7]",
            "bytes[8]", "bytes[9]", "bytes[10]", "bytes[11]", "bytes[12]", "bytes[13]", "bytes[14]", "bytes[15]"};
        for (int i = 0; i < 16; ++i)
            transfer.Transfer(hashData.bytes[i], kNames[i]);
    }
};

static_assert(sizeof(Hash128) == 16, "Hash128 is sixteen bytes with nothing else");

// 32 lowercase hexadecimal digits, bytes 0 to 15, high nibble first.
core::string Hash128ToString(const Hash128& hash);
core::string Hash128ToString(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3);

// Parses up to 32 digits; an odd last digit and anything past 32 are
// ignored, and a character that is not a digit counts as 0.
Hash128 StringToHash128(const char* text, size_t length);
Hash128 StringToHash128(const core::string& text);
