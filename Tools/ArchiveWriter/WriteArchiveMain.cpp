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

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageCreator.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Tools/ArchiveWriter/ArchiveBytes.h"

namespace
{
typedef ArchiveStorageHeader ASH;
using archive_bytes::ArchiveBytes;
using archive_bytes::Bytes;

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

// The LZMA preset of the streams this program writes.
const uint32_t kLzmaPreset = 4;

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
    const Bytes restStored = archive_bytes::LzmaStream(rest, kLzmaPreset);

    ArchiveBytes record;
    record.Zeros(16).U32(2);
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
    ArchiveBytes out;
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
    std::vector<ASH::Node> nodes(files.size());
    for (size_t i = 0; i < files.size(); ++i)
    {
        nodes[i].path = files[i].path;
        nodes[i].offset = 0;
        nodes[i].size = files[i].bytes.size();
        nodes[i].flags = 0;
    }
    uint64_t offset = archive_bytes::LegacyDirectory(nodes).size();
    for (ASH::Node& node : nodes)
    {
        node.offset = offset;
        offset += node.size;
    }
    Bytes stream = archive_bytes::LegacyDirectory(nodes);
    for (const Named& file : files)
        stream.insert(stream.end(), file.bytes.begin(), file.bytes.end());
    const Bytes stored = web ? archive_bytes::LegacyWebStored(stream, 0, kLzmaPreset) : stream;
    ArchiveBytes out = archive_bytes::LegacyStreamHeader(web ? "KavexWeb" : "KavexRaw", version,
                                                         {{uint32_t(stored.size()), uint32_t(stream.size())}},
                                                         uint32_t(stored.size()));
    out.Raw(stored);
    return out.bytes;
}

// "KavexArchive": the data first, then an index at a position it names.
Bytes Container()
{
    const std::vector<Named> files = Files();
    ArchiveBytes out;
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
    out.U32(5).Text("3.x.x").Text("container").Zeros(16).U32(0).U32(0);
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
