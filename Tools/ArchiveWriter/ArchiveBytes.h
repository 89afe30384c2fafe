#pragma once

// Archive bytes laid out by hand, for the forms and block kinds that the
// engine's creator never writes (the legacy stream forms, streamed LZMA
// blocks, damaged indexes): big-endian fields one by one, raw LZMA streams,
// and the pieces of the legacy "KavexWeb" and "KavexRaw" forms. Shared by
// kavex-write-archive and the archive tests, so that both write the same
// bytes for the same layout.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageHeader.h"

namespace archive_bytes
{
typedef std::vector<uint8_t> Bytes;

// A record written field by field, big-endian, strings with their NUL.
struct ArchiveBytes
{
    Bytes bytes;

    ArchiveBytes& Raw(const void* data, size_t size)
    {
        const uint8_t* in = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), in, in + size);
        return *this;
    }
    ArchiveBytes& Raw(const Bytes& data) { return Raw(data.data(), data.size()); }
    ArchiveBytes& U8(uint8_t v) { return Raw(&v, 1); }
    ArchiveBytes& U16(uint16_t v) { return U8(uint8_t(v >> 8)).U8(uint8_t(v)); }
    ArchiveBytes& U32(uint32_t v) { return U16(uint16_t(v >> 16)).U16(uint16_t(v)); }
    ArchiveBytes& U64(uint64_t v) { return U32(uint32_t(v >> 32)).U32(uint32_t(v)); }
    ArchiveBytes& Text(const char* text) { return Raw(text, strlen(text) + 1); }
    ArchiveBytes& Zeros(size_t count) { return Raw(Bytes(count, 0)); }
    size_t Size() const { return bytes.size(); }
    // Overwrites a field written earlier at byte position at.
    void PatchU32(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = uint8_t(v >> (24 - 8 * i));
    }
    void PatchU64(size_t at, uint64_t v)
    {
        PatchU32(at, uint32_t(v >> 32));
        PatchU32(at + 4, uint32_t(v));
    }
};

// The raw LZMA1 stream of data behind its 5 property bytes, with an end
// mark and a 1 MiB dictionary, as streamed blocks and the legacy web form
// hold it; preset is liblzma's (0 to 9). Empty when encoding fails.
Bytes LzmaStream(const Bytes& data, uint32_t preset);

// The legacy directory at the start of the uncompressed stream: the node
// count, then per node its path, 32-bit offset and 32-bit size.
Bytes LegacyDirectory(const std::vector<ArchiveStorageHeader::Node>& nodes);

// The stored form of a "KavexWeb" stream: the LZMA properties, 8 bytes of
// filler that are not part of the stream, then the rest of the stream.
Bytes LegacyWebStored(const Bytes& stream, uint8_t filler, uint32_t preset);

// One level entry of the legacy header; readers use only the last.
struct LegacyLevel
{
    uint32_t compressed;
    uint32_t uncompressed;
};

// The header of a "KavexWeb" or "KavexRaw" archive of the given version
// whose stored data, storedSize bytes, follows it: its header size field is
// its own size, its file size field (version 2 on) that plus storedSize, and
// one level is said to come before streaming.
ArchiveBytes LegacyStreamHeader(const char* signature, uint32_t version, const std::vector<LegacyLevel>& levels,
                                uint32_t storedSize);
} // namespace archive_bytes
