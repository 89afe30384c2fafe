// kavex-write-archive: archives of every form the player reads, made with
// the engine's creator where it writes the form and laid out by hand where
// it does not (the legacy forms, compressed indexes, LZMA streams), and the
// player's reading of one archive.
//
//   kavex-write-archive --seeds <folder>   writes the table of archives
//   kavex-write-archive --summary <file>   prints what our reader finds
//
// The summary is one line for the archive ("archive <signature> <blocks>
// <data size>") and one per node ("node <path> <size> <flags> <crc32>"),
// the form Tools/archive_reader.py prints for the same file.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <lz4.h>
#include <lzma.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageCreator.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
typedef ArchiveStorageHeader ASH;
typedef std::vector<uint8_t> Bytes;

Bytes Content(size_t size, uint32_t seed)
{
    Bytes bytes(size);
    uint32_t state = seed * 2654435761u + 7;
    for (size_t i = 0; i < size; ++i)
    {
        if (i % 48 == 0)
            state = state * 1664525u + 1013904223u;
        bytes[i] = uint8_t("abcdefgh \n01234"[(state >> (i % 24)) % 15]);
    }
    return bytes;
}

struct Writer
{
    Bytes bytes;
    Writer& Raw(const void* data, size_t size)
    {
        const uint8_t* in = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), in, in + size);
        return *this;
    }
    Writer& Raw(const Bytes& data) { return Raw(data.data(), data.size()); }
    Writer& U8(uint8_t v) { return Raw(&v, 1); }
    Writer& U16(uint16_t v) { return U8(uint8_t(v >> 8)).U8(uint8_t(v)); }
    Writer& U32(uint32_t v) { return U16(uint16_t(v >> 16)).U16(uint16_t(v)); }
    Writer& U64(uint64_t v) { return U32(uint32_t(v >> 32)).U32(uint32_t(v)); }
    Writer& Text(const char* text) { return Raw(text, strlen(text) + 1); }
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

Bytes LzmaStream(const Bytes& data)
{
    lzma_options_lzma options;
    lzma_lzma_preset(&options, 4);
    options.dict_size = 1 << 20;
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    Bytes out(data.size() + data.size() / 2 + 1024);
    out[0] = uint8_t((options.pb * 5 + options.lp) * 9 + options.lc);
    for (int i = 0; i < 4; ++i)
        out[1 + i] = uint8_t(options.dict_size >> (8 * i));
    size_t position = 5;
    if (lzma_raw_buffer_encode(filters, nullptr, data.data(), data.size(), out.data(), &position, out.size()) !=
        LZMA_OK)
        return Bytes();
    out.resize(position);
    return out;
}

Bytes Lz4Block(const Bytes& data)
{
    Bytes out(size_t(LZ4_compressBound(int(data.size()))));
    out.resize(size_t(LZ4_compress_default(reinterpret_cast<const char*>(data.data()),
                                           reinterpret_cast<char*>(out.data()), int(data.size()), int(out.size()))));
    return out;
}

bool WriteFile(const std::string& path, const Bytes& bytes)
{
    FileAccessor file;
    uint64_t written = 0;
    return file.Open(path.c_str(), kWritePermission, kNormalBehavior) &&
           file.Write(bytes.size(), bytes.data(), &written) && written == bytes.size() && file.Close();
}

struct Named
{
    const char* path;
    Bytes bytes;
    uint32_t flags;
};

std::vector<Named> Files()
{
    std::vector<Named> files;
    files.push_back({"CAB-one/CAB-one", Content(70000, 1), ASH::kNodeSerializedFile});
    files.push_back({"CAB-one/empty", Bytes(), 0});
    files.push_back({"CAB-one/CAB-one.resS", Content(150000, 2), 0});
    files.push_back({"CAB-one/small.assets", Content(333, 3), ASH::kNodeSerializedFile});
    return files;
}

// The engine's creator: chunk or stream blocks, blocks info at either end.
bool Created(const std::string& path, bool infoAtStart, bool streamed, CompressionType type, uint32_t chunk)
{
    ArchiveStorageCreator creator;
    if (!creator.Initialize(path.c_str(), infoAtStart))
        return false;
    bool ok = streamed ? creator.BeginStreamBlock(type, kCompressionLevelMaximum)
                       : creator.BeginBlock(type, kCompressionLevelMaximum, chunk);
    for (const Named& file : Files())
        ok = ok && creator.AppendData(core::string(file.path), ASH::NodeFlags(file.flags), file.bytes.data(),
                                      file.bytes.size());
    ok = ok && creator.AppendRawNode(core::string("CAB-one/folder"), ASH::kNodeDirectory, 0, 0);
    return ok && creator.Finalize();
}

// The current form by hand: an LZ4-compressed index, a chunk and a streamed
// LZMA block; or, with webSignature, uncompressed under "KavexWeb".
Bytes CurrentByHand(bool webSignature)
{
    const std::vector<Named> files = Files();
    Bytes all;
    for (const Named& file : files)
        all.insert(all.end(), file.bytes.begin(), file.bytes.end());
    const size_t split = 50000;
    const Bytes first(all.begin(), all.begin() + split);
    const Bytes rest(all.begin() + split, all.end());
    const Bytes firstStored = Lz4Block(first);
    const Bytes restStored = LzmaStream(rest);

    Writer record;
    record.Raw(Bytes(16, 0)).U32(2);
    record.U32(uint32_t(first.size())).U32(uint32_t(firstStored.size())).U16(kCompressionLz4);
    record.U32(uint32_t(rest.size()))
        .U32(uint32_t(restStored.size()))
        .U16(ASH::kStorageBlockStreamed | kCompressionLzma);
    record.U32(uint32_t(files.size()));
    uint64_t offset = 0;
    for (const Named& file : files)
    {
        record.U64(offset).U64(file.bytes.size()).U32(file.flags).Text(file.path);
        offset += file.bytes.size();
    }
    const Bytes index = webSignature ? record.bytes : Lz4Block(record.bytes);
    Writer out;
    out.Text(webSignature ? "KavexWeb" : "KavexFS").U32(6).Text("5.x.x").Text("kavex-write-archive");
    const size_t sizeAt = out.bytes.size();
    out.U64(0).U32(uint32_t(index.size())).U32(uint32_t(record.bytes.size()));
    out.U32(uint32_t(ASH::kArchiveBlocksAndDirectoryInfoCombined) |
            (webSignature ? uint32_t(ASH::kArchiveLegacyWebSignature) : uint32_t(kCompressionLz4)));
    out.Raw(index).Raw(firstStored).Raw(restStored);
    out.PatchU64(sizeAt, out.bytes.size());
    return out.bytes;
}

// "KavexWeb" (LZMA) or "KavexRaw": the directory leads the stream.
Bytes LegacyStream(bool web, uint32_t version)
{
    const std::vector<Named> files = Files();
    Writer directory;
    directory.U32(uint32_t(files.size()));
    size_t directorySize = 4;
    for (const Named& file : files)
        directorySize += strlen(file.path) + 1 + 8;
    uint64_t offset = directorySize;
    for (const Named& file : files)
    {
        directory.Text(file.path).U32(uint32_t(offset)).U32(uint32_t(file.bytes.size()));
        offset += file.bytes.size();
    }
    Bytes stream = directory.bytes;
    for (const Named& file : files)
        stream.insert(stream.end(), file.bytes.begin(), file.bytes.end());
    Bytes stored = stream;
    if (web)
    {
        const Bytes lzma = LzmaStream(stream);
        stored.assign(lzma.begin(), lzma.begin() + 5);
        stored.insert(stored.end(), 8, 0);
        stored.insert(stored.end(), lzma.begin() + 5, lzma.end());
    }
    Writer out;
    out.Text(web ? "KavexWeb" : "KavexRaw").U32(version).Text("2.x.x").Text("legacy");
    if (version >= 4)
        out.Raw(Bytes(16, 0)).U32(0);
    out.U32(0);
    const size_t headerSizeAt = out.bytes.size();
    out.U32(0).U32(1).U32(1).U32(uint32_t(stored.size())).U32(uint32_t(stream.size()));
    const size_t fileSizeAt = out.bytes.size();
    if (version >= 2)
        out.U32(0);
    if (version >= 3)
        out.U32(0);
    out.PatchU32(headerSizeAt, uint32_t(out.bytes.size()));
    if (version >= 2)
        out.PatchU32(fileSizeAt, uint32_t(out.bytes.size() + stored.size()));
    out.Raw(stored);
    return out.bytes;
}

// "KavexArchive": the data first, then an index at a position it names.
Bytes Container()
{
    const std::vector<Named> files = Files();
    Writer out;
    out.Text("KavexArchive");
    const size_t indexAt = out.bytes.size();
    out.U64(0);
    const uint32_t dataPosition = uint32_t(out.bytes.size());
    Bytes all;
    for (const Named& file : files)
        all.insert(all.end(), file.bytes.begin(), file.bytes.end());
    const uint64_t split = 100000;
    const Bytes second = Lz4Block(Bytes(all.begin() + split, all.end()));
    out.Raw(all.data(), split).Raw(second);
    const uint64_t index = out.bytes.size();
    out.PatchU64(indexAt, index);
    out.U32(5).Text("3.x.x").Text("container").Raw(Bytes(16, 0)).U32(0).U32(0);
    const size_t directoryAt = out.bytes.size();
    out.U32(0);
    out.PatchU32(directoryAt, uint32_t(out.bytes.size() - index));
    out.U32(dataPosition).U32(uint32_t(files.size()));
    uint64_t offset = 0;
    for (const Named& file : files)
    {
        out.U64(offset).U64(file.bytes.size()).U32(file.flags).Text(file.path);
        offset += file.bytes.size();
    }
    out.U32(2).U64(0).U64(split).U64(all.size());
    out.U64(0).U32(0).U32(0);
    out.U64(split).U32(kCompressionLz4).U32(0);
    out.U64(split + second.size()).U32(0).U32(0);
    return out.bytes;
}

int WriteSeeds(const std::string& folder)
{
    struct Made
    {
        const char* name;
        bool ok;
    };
    const std::string at = folder + "/";
    const Made made[] = {
        {"current-lz4-chunks", Created(at + "current-lz4-chunks.kavex", true, false, kCompressionLz4, 65536)},
        {"current-raw-stream-info-at-end",
         Created(at + "current-raw-stream-info-at-end.kavex", false, true, kCompressionNone, 0)},
        {"current-raw-chunks", Created(at + "current-raw-chunks.kavex", true, false, kCompressionNone, 20000)},
        {"current-lz4-index-lzma-stream", WriteFile(at + "current-lz4-index-lzma-stream.kavex", CurrentByHand(false))},
        {"current-web-signature", WriteFile(at + "current-web-signature.kavex", CurrentByHand(true))},
        {"legacy-web-v4", WriteFile(at + "legacy-web-v4.kavex", LegacyStream(true, 4))},
        {"legacy-web-v2", WriteFile(at + "legacy-web-v2.kavex", LegacyStream(true, 2))},
        {"legacy-raw-v3", WriteFile(at + "legacy-raw-v3.kavex", LegacyStream(false, 3))},
        {"legacy-raw-v1", WriteFile(at + "legacy-raw-v1.kavex", LegacyStream(false, 1))},
        {"container", WriteFile(at + "container.kavex", Container())},
    };
    int status = 0;
    for (const Made& m : made)
        if (!m.ok)
        {
            fprintf(stderr, "kavex-write-archive: could not write %s\n", m.name);
            status = 1;
        }
    return status;
}

int Summary(const char* path)
{
    ArchiveStorageReader* reader = KAVEX_NEW(ArchiveStorageReader, kMemFile)(kMemFile);
    if (reader->Initialize(core::string(path), 0) != ASH::kReadOk)
    {
        fprintf(stderr, "kavex-write-archive: %s is not a readable archive\n", path);
        reader->Release();
        return 1;
    }
    const uint64_t total = reader->GetUncompressedDataSize();
    // A legacy web archive's directory is found in the stream's first bytes.
    Bytes piece(65536);
    for (uint64_t at = 0; at < total && !reader->IsDirectoryKnown(); at += piece.size())
    {
        uint64_t read = 0;
        if (!reader->Read(at, std::min<uint64_t>(piece.size(), total - at), piece.data(), &read))
            break;
    }
    printf("archive %s %zu %llu\n", reader->GetHeader().signature.c_str(), reader->GetBlocksInfo().storageBlocks.size(),
           (unsigned long long)total);
    int status = 0;
    for (const ASH::Node& node : reader->GetDirectoryInfo().nodes)
    {
        Bytes bytes(size_t(node.size));
        uint64_t read = 0;
        if (!bytes.empty() && (!reader->Read(node.offset, node.size, bytes.data(), &read) || read != node.size))
        {
            fprintf(stderr, "kavex-write-archive: node %s of %s does not read\n", node.path.c_str(), path);
            status = 1;
        }
        printf("node %s %llu %u %08x\n", node.path.c_str(), (unsigned long long)node.size, node.flags,
               CRCDone(CRCFeed(CRCBegin(), bytes.data(), bytes.size())));
    }
    reader->Release();
    return status;
}
} // namespace

int main(int argc, char** argv)
{
    MemoryManager::StaticInitialize();
    FileSystem::Start();
    if (argc == 3 && strcmp(argv[1], "--seeds") == 0)
        return WriteSeeds(argv[2]);
    if (argc == 3 && strcmp(argv[1], "--summary") == 0)
        return Summary(argv[2]);
    fprintf(stderr, "usage: kavex-write-archive --seeds <folder> | --summary <archive>\n");
    return 2;
}
