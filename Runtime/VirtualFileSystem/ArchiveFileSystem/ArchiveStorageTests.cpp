#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <lz4.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Testing/TestFixtureWithFileSystemSupport.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageCreator.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageHeader.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/IFileAdapter.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFile.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileData.h"
#include "Tools/ArchiveWriter/ArchiveBytes.h"

namespace
{
typedef ArchiveStorageHeader ASH;
typedef std::vector<uint8_t> Bytes;

// Bytes that differ from one position to the next and compress somewhat.
Bytes PatternBytes(size_t size, uint32_t seed)
{
    Bytes bytes(size);
    uint32_t state = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i)
    {
        if (i % 64 == 0)
            state = state * 1664525u + 1013904223u;
        bytes[i] = uint8_t((state >> 24) + (i % 7));
    }
    return bytes;
}

using archive_bytes::ArchiveBytes;
using archive_bytes::LegacyDirectory;

// The LZMA preset of the test streams.
const uint32_t kTestLzmaPreset = 3;

// The raw LZMA1 stream of the data behind its 5 property bytes, with an end
// mark, as the legacy web form and streamed blocks hold it.
Bytes LzmaStream(const Bytes& data)
{
    return archive_bytes::LzmaStream(data, kTestLzmaPreset);
}

// An archive of the current form with the given blocks, written by hand so
// that block kinds the creator never writes (streamed LZMA, empty blocks)
// can be read.
struct HandBlock
{
    Bytes stored;
    uint32_t uncompressedSize;
    uint16_t flags;
};

Bytes CurrentFormArchive(const std::vector<HandBlock>& blocks, const std::vector<ASH::Node>& nodes)
{
    ArchiveBytes record;
    record.Zeros(16).U32(uint32_t(blocks.size()));
    for (const HandBlock& block : blocks)
        record.U32(block.uncompressedSize).U32(uint32_t(block.stored.size())).U16(block.flags);
    record.U32(uint32_t(nodes.size()));
    for (const ASH::Node& node : nodes)
        record.U64(node.offset).U64(node.size).U32(node.flags).Text(node.path.c_str());

    ArchiveBytes file;
    file.Text("KavexFS").U32(6).Text("5.x.x").Text("test");
    const size_t sizeAt = file.Size();
    file.U64(0)
        .U32(uint32_t(record.Size()))
        .U32(uint32_t(record.Size()))
        .U32(ASH::kArchiveBlocksAndDirectoryInfoCombined);
    file.Raw(record.bytes);
    for (const HandBlock& block : blocks)
        file.Raw(block.stored);
    const uint64_t total = file.Size();
    for (int i = 0; i < 8; ++i)
        file.bytes[sizeAt + i] = uint8_t(total >> (56 - 8 * i));
    return file.bytes;
}

ASH::Node MakeNode(const char* path, uint64_t offset, uint64_t size, uint32_t flags = ASH::kNodeSerializedFile)
{
    ASH::Node node;
    node.path = path;
    node.offset = offset;
    node.size = size;
    node.flags = flags;
    return node;
}

// A file on the local disk in the test's own folder, and readers over it.
struct ArchiveFixture : TestFixtureWithFileSystemSupport
{
    core::string InRoot(const char* name) const { return AppendPathName(GetTemporaryRoot(), core::string(name)); }

    core::string WriteFile(const char* name, const Bytes& bytes) const
    {
        const core::string path = InRoot(name);
        FileAccessor file;
        uint64_t written = 0;
        file.Open(path.c_str(), kWritePermission, kNormalBehavior);
        if (!bytes.empty())
            file.Write(bytes.size(), bytes.data(), &written);
        file.Close();
        return path;
    }

    Bytes ReadFile(const core::string& path) const
    {
        FileAccessor file;
        Bytes bytes;
        if (!file.Open(path.c_str(), kReadPermission, kNormalBehavior))
            return bytes;
        bytes.resize(size_t(file.Size()));
        uint64_t read = 0;
        if (!bytes.empty())
            file.Read(0, bytes.size(), bytes.data(), &read);
        return bytes;
    }
};

// Owns a reader and releases it.
struct ReaderHolder
{
    ArchiveStorageReader* reader;
    ReaderHolder() : reader(KAVEX_NEW(ArchiveStorageReader, kMemFile)(kMemFile)) {}
    ~ReaderHolder() { reader->Release(); }
    ArchiveStorageReader* operator->() { return reader; }
};

// Reads the node back in steps of pseudo-random sizes between 1 and 1024.
bool NodeReadsBackAs(ArchiveStorageReader& reader, const ASH::Node& node, const Bytes& expected)
{
    if (node.size != expected.size())
        return false;
    Bytes back(expected.size());
    uint64_t done = 0;
    uint32_t state = uint32_t(node.offset) + 7;
    while (done < node.size)
    {
        state = state * 1103515245u + 12345u;
        const uint64_t step = std::min<uint64_t>(1 + (state >> 8) % 1024, node.size - done);
        uint64_t read = 0;
        if (!reader.Read(node.offset + done, step, back.data() + done, &read) || read != step)
            return false;
        done += step;
    }
    return back == expected;
}

// Header fields as written and read back through a memory file.
bool HeaderRoundTrips(const ASH::Header& header, uint32_t* bytesWritten)
{
    FileSystemEntry entry = CreateFileSystemEntryFromFile(
        KAVEX_NEW(MemoryFile, kMemTempAlloc)(kMemTempAlloc, nullptr, kReadWritePermission), kMemTempAlloc, true);
    FileAccessor file;
    if (!file.Open(entry, kReadWritePermission, kNormalBehavior) || !ASH::WriteHeader(file, header))
        return false;
    *bytesWritten = uint32_t(file.Position());
    ASH::Header back;
    back.signature = "";
    back.version = 0;
    file.Seek(0, kFileOriginBegin);
    if (ASH::ReadHeaderSignature(file, back) != ASH::kReadOk || ASH::ReadHeader(file, back) != ASH::kReadOk)
        return false;
    return back.signature == header.signature && back.version == header.version &&
           back.engineVersion == header.engineVersion && back.engineRevision == header.engineRevision &&
           back.size == header.size && back.compressedBlocksInfoSize == header.compressedBlocksInfoSize &&
           back.uncompressedBlocksInfoSize == header.uncompressedBlocksInfoSize && back.flags == header.flags &&
           file.Position() == *bytesWritten;
}

} // namespace

UNIT_TEST_SUITE(Archives)
{
    TEST(HeaderSize_EqualsTheBytesWritten_UnderBothSignatures)
    {
        // Under the legacy web signature the header is one byte longer than
        // under "KavexFS"; the size must still count exactly what is written,
        // or the data offset of such an archive lands one byte late.
        const uint32_t flagSets[] = {0, ASH::kArchiveBlocksInfoAtTheEnd | ASH::kArchiveBlocksAndDirectoryInfoCombined,
                                     ASH::kArchiveLegacyWebSignature, ASH::kArchiveLegacyWebSignature | 2};
        for (uint32_t flags : flagSets)
        {
            ASH::Header header;
            header.engineRevision = "rev-1234";
            header.size = 0x123456789ull;
            header.compressedBlocksInfoSize = 77;
            header.uncompressedBlocksInfoSize = 91;
            header.flags = flags;
            uint32_t written = 0;
            CHECK_MSG(HeaderRoundTrips(header, &written), Format("flags %u", flags).c_str());
            CHECK_EQUAL(written, ASH::GetHeaderSize(header));
        }
        ASH::Header web;
        web.flags = ASH::kArchiveLegacyWebSignature;
        ASH::Header plain;
        CHECK_EQUAL(ASH::GetHeaderSize(plain) + 1, ASH::GetHeaderSize(web));
    }

    TEST(RecordSizes_MatchTheirLayout)
    {
        ASH::BlocksInfo blocks;
        ASH::DirectoryInfo directory;
        CHECK_EQUAL(20u, ASH::GetBlocksInfoSize(blocks));
        CHECK_EQUAL(4u, ASH::GetDirectoryInfoSize(directory));
        ASH::StorageBlock block = {1, 2, 3};
        blocks.storageBlocks.push_back(block);
        blocks.storageBlocks.push_back(block);
        directory.nodes.push_back(MakeNode("a/b.assets", 0, 5));
        directory.nodes.push_back(MakeNode("", 5, 0));
        CHECK_EQUAL(40u, ASH::GetBlocksInfoSize(blocks));
        CHECK_EQUAL(4u + 21 + 10 + 21, ASH::GetDirectoryInfoSize(directory));
        CHECK_EQUAL(uint64_t(1036 + 2104 * 3 + 12 * 4),
                    ArchiveStorageCreator::GetEstimatedHeaderSize(3, 4 * 4096 + 5, 4096));
    }

    TEST(BlocksInfoAndDirectory_RoundTrip_BigEndian)
    {
        ASH::BlocksInfo blocks;
        for (int i = 0; i < 16; ++i)
            blocks.dataHash[i] = uint8_t(i * 3);
        ASH::StorageBlock a = {0x01020304, 0x05060708, 0x0142};
        ASH::StorageBlock b = {0, 0, 0};
        blocks.storageBlocks.push_back(a);
        blocks.storageBlocks.push_back(b);
        ASH::DirectoryInfo directory;
        directory.nodes.push_back(MakeNode("CAB-1/CAB-1", 0x0102030405060708ull, 9, ASH::kNodeSerializedFile));
        directory.nodes.push_back(MakeNode("dir", 9, 0, ASH::kNodeDirectory));

        MemoryFile* memory = KAVEX_NEW(MemoryFile, kMemTempAlloc)(kMemTempAlloc, nullptr, kReadWritePermission);
        FileSystemEntry entry = CreateFileSystemEntryFromFile(memory, kMemTempAlloc, true);
        FileAccessor file;
        CHECK(file.Open(entry, kReadWritePermission, kNormalBehavior));
        CHECK(ASH::WriteBlocksInfo(file, blocks));
        CHECK(ASH::WriteDirectoryInfo(file, directory));
        CHECK_EQUAL(uint64_t(ASH::GetBlocksInfoSize(blocks) + ASH::GetDirectoryInfoSize(directory)), file.Size());

        uint8_t firstBlock[10];
        uint64_t read = 0;
        CHECK(file.Read(20, 10, firstBlock, &read));
        const uint8_t expected[10] = {1, 2, 3, 4, 5, 6, 7, 8, 0x01, 0x42};
        CHECK_ARRAY_EQUAL(expected, firstBlock, 10);

        ASH::Header header;
        ASH::BlocksInfo blocksBack;
        ASH::DirectoryInfo directoryBack;
        CHECK(file.Seek(0, kFileOriginBegin));
        CHECK_EQUAL(ASH::kReadOk, ASH::ReadBlocksInfo(file, header, blocksBack));
        CHECK_EQUAL(ASH::kReadOk, ASH::ReadDirectoryInfo(file, header, directoryBack));
        CHECK_ARRAY_EQUAL(blocks.dataHash, blocksBack.dataHash, 16);
        CHECK_EQUAL(2u, blocksBack.storageBlocks.size());
        CHECK_EQUAL(0x05060708u, blocksBack.storageBlocks[0].compressedSize);
        CHECK_EQUAL(0x0142, blocksBack.storageBlocks[0].flags);
        CHECK_EQUAL(2u, directoryBack.nodes.size());
        CHECK_EQUAL(0x0102030405060708ull, directoryBack.nodes[0].offset);
        CHECK_EQUAL("CAB-1/CAB-1", directoryBack.nodes[0].path.c_str());
        CHECK_EQUAL(uint32_t(ASH::kNodeDirectory), directoryBack.nodes[1].flags);
        file.Close();
    }

    TEST(Signatures_AreClassified)
    {
        struct Case
        {
            Bytes bytes;
            ASH::ReadResult result;
            const char* signature;
            uint32_t flags;
        };
        const Case cases[] = {
            {ArchiveBytes().Text("KavexFS").bytes, ASH::kReadOk, "KavexFS", 0},
            {ArchiveBytes().Text("KavexWeb").U32(6).bytes, ASH::kReadOk, "KavexFS", ASH::kArchiveLegacyWebSignature},
            {ArchiveBytes().Text("KavexWeb").U32(3).bytes, ASH::kReadOk, "KavexWeb", 0},
            {ArchiveBytes().Text("KavexRaw").bytes, ASH::kReadOk, "KavexRaw",
             ASH::kArchiveBlocksAndDirectoryInfoCombined},
            {ArchiveBytes().Text("KavexArchive").bytes, ASH::kReadOk, "KavexArchive",
             ASH::kArchiveBlocksAndDirectoryInfoCombined},
            {ArchiveBytes().Raw("Kave", 4).bytes, ASH::kReadInvalid, "Kave", 0},
            {ArchiveBytes().Text("OtherFS").bytes, ASH::kReadInvalid, "OtherFS", 0},
            {Bytes(), ASH::kReadInvalid, "", 0},
        };
        for (const Case& c : cases)
        {
            Bytes copy = c.bytes;
            FileSystemEntry entry =
                MemoryFile::CreateFileSystemEntry(kMemTempAlloc, kReadPermission, copy.data(), copy.size(), false);
            FileAccessor file;
            CHECK(file.Open(entry, kReadPermission, kNormalBehavior));
            ASH::Header header;
            header.flags = 0x3F; // the low bits are cleared for the legacy forms
            if (c.result == ASH::kReadOk && strcmp(c.signature, "KavexFS") == 0 && c.flags == 0)
                header.flags = 0;
            CHECK_EQUAL(c.result, ASH::ReadHeaderSignature(file, header));
            CHECK_EQUAL(c.signature, header.signature.c_str());
            if (c.result == ASH::kReadOk)
                CHECK_EQUAL(c.flags, header.flags);
            file.Seek(0, kFileOriginBegin);
            CHECK_EQUAL(c.result == ASH::kReadOk, ASH::IsArchiveFile(file));
            file.Close();
        }
    }

    TEST(CurrentHeader_RefusesNewerVersionsAndShrinkingBlocksInfo_AndCutsAreIncomplete)
    {
        ArchiveBytes good;
        good.Text("KavexFS").U32(6).Text("5.x.x").Text("r").U64(100).U32(10).U32(20).U32(0x40);
        struct Case
        {
            Bytes bytes;
            ASH::ReadResult result;
        };
        std::vector<Case> cases;
        cases.push_back({good.bytes, ASH::kReadOk});
        cases.push_back(
            {ArchiveBytes().Text("KavexFS").U32(7).Text("5.x.x").Text("r").U64(100).U32(10).U32(20).U32(0).bytes,
             ASH::kReadInvalid});
        cases.push_back(
            {ArchiveBytes().Text("KavexFS").U32(6).Text("5.x.x").Text("r").U64(100).U32(21).U32(20).U32(0).bytes,
             ASH::kReadInvalid});
        // Every cut after the signature, inside the strings included.
        for (size_t cut = 8; cut < good.Size(); ++cut)
            cases.push_back({Bytes(good.bytes.begin(), good.bytes.begin() + cut), ASH::kReadIncomplete});
        for (const Case& c : cases)
        {
            Bytes copy = c.bytes;
            FileSystemEntry entry =
                MemoryFile::CreateFileSystemEntry(kMemTempAlloc, kReadPermission, copy.data(), copy.size(), false);
            FileAccessor file;
            file.Open(entry, kReadPermission, kNormalBehavior);
            ASH::Header header;
            CHECK_EQUAL(ASH::kReadOk, ASH::ReadHeaderSignature(file, header));
            CHECK_EQUAL(c.result, ASH::ReadHeader(file, header));
            file.Close();
        }
    }

    TEST(Offsets_FollowThePlacementOfTheBlocksInfo)
    {
        ASH::Header header;
        header.size = 1000;
        header.compressedBlocksInfoSize = 100;
        const uint64_t headerSize = ASH::GetHeaderSize(header);
        CHECK_EQUAL(headerSize, ASH::GetBlocksInfoOffset(header));
        CHECK_EQUAL(headerSize + 100, ASH::GetDataOffset(header));
        CHECK_EQUAL(headerSize + 100, ASH::GetSizeRequiredToParseHeaderAndBlocksInfo(header));
        header.flags = ASH::kArchiveBlocksInfoAtTheEnd;
        CHECK_EQUAL(900u, ASH::GetBlocksInfoOffset(header));
        CHECK_EQUAL(headerSize, ASH::GetDataOffset(header));
        CHECK_EQUAL(1000u, ASH::GetSizeRequiredToParseHeaderAndBlocksInfo(header));
        header.size = 0;
        CHECK_EQUAL(~uint64_t(0), ASH::GetBlocksInfoOffset(header));
        CHECK_EQUAL(0u, ASH::GetSizeRequiredToParseHeaderAndBlocksInfo(header));
    }

    TEST(LegacyDirectory_MarksSerializedFilesByExtension)
    {
        const struct
        {
            const char* path;
            uint32_t flags;
        } cases[] = {
            {"CAB-abc", ASH::kNodeSerializedFile},
            {"level0.assets", ASH::kNodeSerializedFile},
            {"a.sharedAssets", ASH::kNodeSerializedFile},
            {"a.ASSETS", 0},
            {"a.resS", 0},
            {"folder.d/file", ASH::kNodeSerializedFile},
        };
        std::vector<ASH::Node> nodes;
        for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
            nodes.push_back(MakeNode(cases[i].path, i * 10, 10));
        Bytes directory = LegacyDirectory(nodes);
        FileSystemEntry entry = MemoryFile::CreateFileSystemEntry(kMemTempAlloc, kReadPermission, directory.data(),
                                                                  directory.size(), false);
        FileAccessor file;
        file.Open(entry, kReadPermission, kNormalBehavior);
        ASH::DirectoryInfo back;
        CHECK_EQUAL(ASH::kReadOk, ReadDirectoryInfo_KavexWebAndKavexRaw(file, back));
        CHECK_EQUAL(nodes.size(), back.nodes.size());
        for (size_t i = 0; i < back.nodes.size() && i < nodes.size(); ++i)
        {
            CHECK_EQUAL(cases[i].path, back.nodes[i].path.c_str());
            CHECK_EQUAL(cases[i].flags, back.nodes[i].flags);
            CHECK_EQUAL(uint64_t(i * 10), back.nodes[i].offset);
        }
        file.Close();
    }

    TEST(Counts_LargerThanTheFile_AreRefusedBeforeAllocating)
    {
        // Each count claims four billion records in a file of a few bytes: a
        // reader that allocated for the count first would ask for tens of
        // gigabytes.
        struct Case
        {
            const char* name;
            Bytes bytes;
            int kind; // 0 blocks info, 1 directory, 2 legacy directory, 3 legacy header
        };
        const Case cases[] = {
            {"blocks", ArchiveBytes().Zeros(16).U32(0xFFFFFFFFu).Zeros(30).bytes, 0},
            {"nodes", ArchiveBytes().U32(0xFFFFFFFFu).Zeros(40).bytes, 1},
            {"legacy nodes", ArchiveBytes().U32(0xFFFFFFFFu).Zeros(40).bytes, 2},
            {"levels", ArchiveBytes().U32(1).Text("a").Text("b").U32(0).U32(60).U32(0).U32(0xFFFFFFFFu).Zeros(16).bytes,
             3},
        };
        for (const Case& c : cases)
        {
            Bytes copy = c.bytes;
            FileSystemEntry entry =
                MemoryFile::CreateFileSystemEntry(kMemTempAlloc, kReadPermission, copy.data(), copy.size(), false);
            FileAccessor file;
            file.Open(entry, kReadPermission, kNormalBehavior);
            ASH::Header header;
            header.signature = c.kind == 1 ? "KavexFS" : "KavexRaw";
            ASH::BlocksInfo blocks;
            ASH::DirectoryInfo directory;
            ASH::ReadResult result = ASH::kReadOk;
            if (c.kind == 0)
                result = ASH::ReadBlocksInfo(file, header, blocks);
            else if (c.kind == 1)
                result = ASH::ReadDirectoryInfo(file, header, directory);
            else if (c.kind == 2)
                result = ReadDirectoryInfo_KavexWebAndKavexRaw(file, directory);
            else
                result = ReadHeaderAndBlocksInfo_KavexWebAndKavexRaw(file, header, blocks);
            CHECK_MSG(result == ASH::kReadIncomplete, c.name);
            CHECK(blocks.storageBlocks.capacity() < 1000);
            CHECK(directory.nodes.capacity() < 1000);
            file.Close();
        }
    }
}

namespace
{
// The creator's file sets, written to disk: twelve files of growing sizes
// (chunks then span files), a folder between two small files, and only
// empty files (an archive without data). A size of -1 is a folder.
const int64_t kTwelveFiles[] = {0, 1, 23, 431, 5743, 20000, 26567, 63000, 81000, 144567, 324572, 2710000};
const int64_t kFolderBetweenFiles[] = {700, -1, 65536};
const int64_t kOnlyEmptyFiles[] = {0, 0};
struct FileSet
{
    const char* name;
    const int64_t* sizes;
    size_t count;
};
const FileSet kFileSets[] = {
    {"twelve files", kTwelveFiles, sizeof(kTwelveFiles) / sizeof(kTwelveFiles[0])},
    {"folder between files", kFolderBetweenFiles, sizeof(kFolderBetweenFiles) / sizeof(kFolderBetweenFiles[0])},
    {"only empty files", kOnlyEmptyFiles, sizeof(kOnlyEmptyFiles) / sizeof(kOnlyEmptyFiles[0])},
};

enum BlockKind
{
    kStreamNone,
    kChunkNone,
    kChunkLz4,
};

const char* BlockKindName(BlockKind kind)
{
    return kind == kStreamNone ? "stream/none" : kind == kChunkNone ? "chunk/none" : "chunk/lz4";
}

struct CreatorFixture : ArchiveFixture
{
    std::vector<Bytes> sources;
    std::vector<core::string> sourcePaths;
    std::vector<bool> isFolder;

    void WriteSources(const FileSet& set)
    {
        sources.clear();
        sourcePaths.clear();
        isFolder.clear();
        for (size_t i = 0; i < set.count; ++i)
        {
            const core::string name = Format("%s-%zu", set.name, i);
            isFolder.push_back(set.sizes[i] < 0);
            sources.push_back(set.sizes[i] < 0 ? Bytes() : PatternBytes(size_t(set.sizes[i]), uint32_t(i)));
            if (set.sizes[i] < 0)
            {
                sourcePaths.push_back(InRoot(name.c_str()));
                CreateDirectory(sourcePaths.back());
            }
            else
                sourcePaths.push_back(WriteFile(name.c_str(), sources.back()));
        }
    }

    bool BeginKind(ArchiveStorageCreator& creator, BlockKind kind)
    {
        switch (kind)
        {
            case kStreamNone:
                return creator.BeginStreamBlock(kCompressionNone, kCompressionLevelMaximum);
            case kChunkNone:
                return creator.BeginBlock(kCompressionNone, kCompressionLevelMaximum, 65536);
            default:
                return creator.BeginBlock(kCompressionLz4, kCompressionLevelMaximum, 65536);
        }
    }

    // Every source appended from disk, with a new block per file or one for
    // all; the CRC of the creator in crc.
    core::string Create(BlockKind kind, bool blockPerFile, bool infoAtStart, uint32_t* crc)
    {
        const core::string path = InRoot("archive.kavex");
        ArchiveStorageCreator creator;
        bool ok = creator.Initialize(path, infoAtStart) && BeginKind(creator, kind);
        for (size_t i = 0; ok && i < sources.size(); ++i)
        {
            if (blockPerFile && i > 0)
                ok = BeginKind(creator, kind);
            ok = ok &&
                 creator.AppendDataFromFile(sourcePaths[i], Format("CAB-%zu", i).c_str(), ASH::kNodeSerializedFile);
        }
        ok = ok && creator.Finalize(crc);
        return ok ? path : core::string();
    }
};
} // namespace

INTEGRATION_TEST_SUITE(Archives)
{
    TEST_FIXTURE(CreatorFixture, CreatedArchives_ReadBackByteForByte_ForEveryFileSetKindAndPlacement)
    {
        const BlockKind kinds[] = {kStreamNone, kChunkNone, kChunkLz4};
        for (const FileSet& set : kFileSets)
        {
            WriteSources(set);
            uint32_t allCrc = CRCBegin();
            uint64_t total = 0;
            for (const Bytes& source : sources)
            {
                allCrc = CRCFeed(allCrc, source.data(), source.size());
                total += source.size();
            }
            allCrc = CRCDone(allCrc);

            for (BlockKind kind : kinds)
                for (int blockPerFile = 0; blockPerFile < 2; ++blockPerFile)
                    for (int atStart = 0; atStart < 2; ++atStart)
                    {
                        const core::string name =
                            Format("%s, %s, %s, info at %s", set.name, BlockKindName(kind),
                                   blockPerFile ? "block per file" : "one block", atStart ? "start" : "end");
                        const size_t fileMemoryBefore = GetMemoryManager().GetAllocatedMemory(kMemFile);
                        uint32_t crc = 0xDEADBEEF;
                        const core::string path = Create(kind, blockPerFile != 0, atStart != 0, &crc);
                        CHECK_MSG(!path.empty(), name.c_str());
                        CHECK_MSG(crc == (atStart ? allCrc : 0u), name.c_str());
                        CHECK_MSG(!IsFileCreated(path + ".tmp"), name.c_str());

                        {
                            ReaderHolder reader;
                            CHECK_MSG(reader->Initialize(path, 0) == ASH::kReadOk, name.c_str());
                            const ASH::Header& header = reader->GetHeader();
                            CHECK_MSG(header.HasBlocksAndDirectoryInfoCombined(), name.c_str());
                            CHECK_MSG(((header.flags & ASH::kArchiveBlocksInfoAtTheEnd) != 0) == (atStart == 0),
                                      name.c_str());
                            CHECK_MSG(reader->GetBlocksInfo().storageBlocks.empty() == (total == 0), name.c_str());
                            CHECK_MSG(reader->GetUncompressedDataSize() == total, name.c_str());
                            CHECK_MSG(header.size == ReadFile(path).size(), name.c_str());
                            CHECK_MSG(reader->IsDirectoryKnown(), name.c_str());
                            const dynamic_array<ASH::Node>& nodes = reader->GetDirectoryInfo().nodes;
                            CHECK_MSG(nodes.size() == sources.size(), name.c_str());
                            uint64_t expectedOffset = 0;
                            for (size_t i = 0; i < nodes.size() && i < sources.size(); ++i)
                            {
                                const core::string nodeName = name + ", " + nodes[i].path;
                                CHECK_MSG(nodes[i].path == Format("CAB-%zu", i).c_str(), nodeName.c_str());
                                // Empty nodes and folders sit where the next node starts.
                                CHECK_MSG(nodes[i].offset == expectedOffset, nodeName.c_str());
                                CHECK_MSG(((nodes[i].flags & ASH::kNodeDirectory) != 0) == isFolder[i],
                                          nodeName.c_str());
                                CHECK_MSG(NodeReadsBackAs(*reader.reader, nodes[i], sources[i]), nodeName.c_str());
                                // The end of every node can be read from: nothing, and true.
                                uint8_t byte;
                                uint64_t read = 99;
                                CHECK_MSG(reader->Read(nodes[i].offset + nodes[i].size, 1, &byte, &read) &&
                                              (read == 1 || nodes[i].offset + nodes[i].size == total),
                                          nodeName.c_str());
                                expectedOffset += nodes[i].size;
                            }
                            bool anyLz4 = false;
                            for (const ASH::StorageBlock& block : reader->GetBlocksInfo().storageBlocks)
                            {
                                anyLz4 |= block.GetCompressionType() == kCompressionLz4;
                                CHECK_MSG(block.IsStreamed() == (kind == kStreamNone), name.c_str());
                                CHECK_MSG(block.uncompressedSize > 0, name.c_str());
                            }
                            CHECK_MSG(anyLz4 == (kind == kChunkLz4 && total > 0), name.c_str());
                        }
                        // Creator and reader give back all the file memory they took.
                        CHECK_MSG(GetMemoryManager().GetAllocatedMemory(kMemFile) == fileMemoryBefore, name.c_str());
                    }
        }
    }

    TEST_FIXTURE(ArchiveFixture, Lz4Chunks_AreReadAcrossBlockBoundaries_AndRawChunksKeepTypeNone)
    {
        // Three compressible chunks, then one of noise LZ4 cannot shrink.
        Bytes data = PatternBytes(3 * 4096, 5);
        Bytes noise(4096);
        uint32_t state = 99;
        for (uint8_t& b : noise)
        {
            state = state * 1103515245u + 12345u;
            b = uint8_t(state >> 23);
        }
        data.insert(data.end(), noise.begin(), noise.end());
        const core::string path = InRoot("chunks.kavex");
        ArchiveStorageCreator creator;
        CHECK(creator.Initialize(path, true));
        CHECK(creator.BeginBlock(kCompressionLz4, kCompressionLevelFastest, 4096));
        CHECK(creator.AppendData(core::string("all"), ASH::kNodeSerializedFile, data.data(), data.size()));
        CHECK(creator.Finalize());

        ReaderHolder reader;
        CHECK_EQUAL(ASH::kReadOk, reader->Initialize(path, 0));
        const dynamic_array<ASH::StorageBlock>& blocks = reader->GetBlocksInfo().storageBlocks;
        CHECK_EQUAL(4u, blocks.size());
        CHECK_EQUAL(int(kCompressionLz4), int(blocks[0].GetCompressionType()));
        CHECK(blocks[0].compressedSize < 4096);
        CHECK_EQUAL(int(kCompressionNone), int(blocks[3].GetCompressionType()));
        CHECK_EQUAL(4096u, blocks[3].compressedSize);

        // One read from the middle of the first chunk to the middle of the
        // last covers all four blocks.
        Bytes back(4096 * 3);
        uint64_t read = 0;
        CHECK(reader->Read(2048, back.size(), back.data(), &read));
        CHECK_EQUAL(uint64_t(back.size()), read);
        CHECK(memcmp(back.data(), data.data() + 2048, back.size()) == 0);
        // Repeated small reads inside one chunk share one decoded block.
        for (int i = 0; i < 20; ++i)
            CHECK(reader->Read(4096 + i * 100, 50, back.data(), &read) && read == 50);
        CHECK(reader->GetCachedBlockCount() <= 2);
    }

    TEST_FIXTURE(ArchiveFixture, CurrentFormUnderTheWebSignature_FindsItsDataAfterTheLongerHeader)
    {
        // The same archive with its header rewritten under "KavexWeb": the
        // header is one byte longer, and every offset after it must follow.
        const Bytes data = PatternBytes(100000, 61);
        for (int atStart = 0; atStart < 2; ++atStart)
        {
            const core::string path = InRoot("plain.kavex");
            ArchiveStorageCreator creator;
            CHECK(creator.Initialize(path, atStart != 0));
            CHECK(creator.BeginBlock(kCompressionLz4, kCompressionLevelFastest, 16384));
            CHECK(creator.AppendData(core::string("CAB-web"), ASH::kNodeSerializedFile, data.data(), data.size()));
            CHECK(creator.Finalize());
            const Bytes plain = ReadFile(path);

            ASH::Header header = creator.GetHeader();
            const uint32_t oldSize = ASH::GetHeaderSize(header);
            header.flags |= ASH::kArchiveLegacyWebSignature;
            header.size += ASH::GetHeaderSize(header) - oldSize;
            MemoryFile* memory = KAVEX_NEW(MemoryFile, kMemTempAlloc)(kMemTempAlloc, nullptr, kReadWritePermission);
            FileSystemEntry entry = CreateFileSystemEntryFromFile(memory, kMemTempAlloc, true);
            FileAccessor file;
            CHECK(file.Open(entry, kReadWritePermission, kNormalBehavior));
            CHECK(ASH::WriteHeader(file, header));
            Bytes web(size_t(file.Position()));
            uint64_t read = 0;
            file.Read(0, web.size(), web.data(), &read);
            file.Close();
            CHECK_EQUAL(uint64_t(ASH::GetHeaderSize(header)), uint64_t(web.size()));
            CHECK(memcmp(web.data(), "KavexWeb", 9) == 0);
            web.insert(web.end(), plain.begin() + oldSize, plain.end());

            ReaderHolder reader;
            CHECK_EQUAL(ASH::kReadOk, reader->Initialize(WriteFile("web.kavex", web), 0));
            CHECK_EQUAL("KavexFS", reader->GetHeader().signature.c_str());
            CHECK(reader->GetDirectoryInfo().nodes.size() == 1);
            if (reader->GetDirectoryInfo().nodes.size() == 1)
                CHECK(NodeReadsBackAs(*reader.reader, reader->GetDirectoryInfo().nodes[0], data));
        }
    }

    TEST_FIXTURE(ArchiveFixture, StreamedLzmaBlocks_AreDecodedInWindows_ForwardAndBackward)
    {
        // 300 KiB spans five windows; a chunk block around it checks that
        // offsets of the blocks after a stream are right.
        const Bytes head = PatternBytes(1000, 1);
        const Bytes streamed = PatternBytes(300 * 1024 + 17, 2);
        const Bytes tail = PatternBytes(3000, 3);
        std::vector<HandBlock> blocks;
        blocks.push_back({head, uint32_t(head.size()), 0});
        blocks.push_back({Bytes(), 0, 0}); // an empty block between them
        blocks.push_back(
            {LzmaStream(streamed), uint32_t(streamed.size()), uint16_t(ASH::kStorageBlockStreamed | kCompressionLzma)});
        blocks.push_back({tail, uint32_t(tail.size()), uint16_t(ASH::kStorageBlockStreamed)});
        Bytes all = head;
        all.insert(all.end(), streamed.begin(), streamed.end());
        all.insert(all.end(), tail.begin(), tail.end());
        std::vector<ASH::Node> nodes;
        nodes.push_back(MakeNode("all", 0, all.size()));
        const core::string path = WriteFile("stream.kavex", CurrentFormArchive(blocks, nodes));

        ReaderHolder reader;
        CHECK_EQUAL(ASH::kReadOk, reader->Initialize(path, 0));
        CHECK(reader->HasStreamBlocks());
        CHECK(NodeReadsBackAs(*reader.reader, reader->GetDirectoryInfo().nodes[0], all));
        // Backwards: each read starts before the window the last one left.
        const uint64_t offsets[] = {250000, 200000, 70000, 65536, 65535, 1000, 999, 0};
        for (uint64_t offset : offsets)
        {
            Bytes back(5000);
            uint64_t read = 0;
            CHECK(reader->Read(offset, back.size(), back.data(), &read));
            CHECK_EQUAL(uint64_t(back.size()), read);
            CHECK_MSG(memcmp(back.data(), all.data() + offset, back.size()) == 0,
                      Format("offset %llu", (unsigned long long)offset).c_str());
        }
        // The end of the data is a place to read from: nothing, and true;
        // past it there is nothing.
        uint8_t byte = 0;
        uint64_t read = 77;
        CHECK(reader->Read(all.size(), 10, &byte, &read));
        CHECK_EQUAL(0u, read);
        CHECK(!reader->Read(all.size() + 1, 10, &byte, &read));
        CHECK(reader->Read(10, 0, &byte, &read));
        CHECK_EQUAL(0u, read);
    }

    TEST_FIXTURE(ArchiveFixture, StreamedLzmaBlock_ClaimingHugeSizes_TakesMemoryByWhatItDecodes)
    {
        // A small stream in a block that claims 200 MiB, whose properties
        // claim the largest dictionary: its first window reads back (the
        // block as a whole is short), and the decoder's memory follows what
        // it decodes, not the claims.
        const Bytes streamed = PatternBytes(100000, 4);
        Bytes stored = LzmaStream(streamed);
        for (int i = 0; i < 4; ++i)
            stored[1 + i] = 0xFF;
        const uint32_t claimed = 200u << 20;
        std::vector<HandBlock> blocks;
        blocks.push_back({stored, claimed, uint16_t(ASH::kStorageBlockStreamed | kCompressionLzma)});
        std::vector<ASH::Node> nodes;
        nodes.push_back(MakeNode("big", 0, claimed));
        ReaderHolder reader;
        CHECK_EQUAL(ASH::kReadOk, reader->Initialize(WriteFile("claims.kavex", CurrentFormArchive(blocks, nodes)), 0));

        const size_t before = GetMemoryManager().GetAllocatedMemory(kMemFile);
        Bytes back(ArchiveStorageReader::kStreamBufferSize);
        uint64_t read = 0;
        CHECK(reader->Read(0, back.size(), back.data(), &read));
        CHECK_EQUAL(uint64_t(back.size()), read);
        CHECK(memcmp(back.data(), streamed.data(), back.size()) == 0);
        const size_t during = GetMemoryManager().GetAllocatedMemory(kMemFile);
        CHECK(during < before + (8u << 20));
    }

    TEST_FIXTURE(ArchiveFixture, ConcurrentReaders_ShareChunks_AndTakeTurnsOnStreams)
    {
        // Small LZ4 chunks and one streamed LZMA block in one archive: four
        // threads read overlapping ranges at once, so chunks are awaited
        // while another thread fills them and the stream changes hands.
        const Bytes chunked = PatternBytes(64 * 1024, 51);
        const Bytes streamed = PatternBytes(200 * 1024, 52);
        std::vector<HandBlock> blocks;
        for (size_t at = 0; at < chunked.size(); at += 4096)
        {
            const Bytes piece(chunked.begin() + at, chunked.begin() + at + 4096);
            Bytes stored(size_t(LZ4_compressBound(4096)));
            const int size = LZ4_compress_default(reinterpret_cast<const char*>(piece.data()),
                                                  reinterpret_cast<char*>(stored.data()), 4096, int(stored.size()));
            stored.resize(size_t(size));
            blocks.push_back({stored, 4096, kCompressionLz4});
        }
        blocks.push_back(
            {LzmaStream(streamed), uint32_t(streamed.size()), uint16_t(ASH::kStorageBlockStreamed | kCompressionLzma)});
        Bytes all = chunked;
        all.insert(all.end(), streamed.begin(), streamed.end());
        std::vector<ASH::Node> nodes;
        nodes.push_back(MakeNode("all", 0, all.size()));
        const core::string path = WriteFile("shared.kavex", CurrentFormArchive(blocks, nodes));

        ReaderHolder reader;
        CHECK_EQUAL(ASH::kReadOk, reader->Initialize(path, 0));
        const int kThreads = 4;
        int mismatches[kThreads] = {};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back(
                [&, t]
                {
                    uint32_t state = uint32_t(t) * 7919u + 1;
                    Bytes back(3000);
                    for (int i = 0; i < 150; ++i)
                    {
                        state = state * 1103515245u + 12345u;
                        const uint64_t offset = (state >> 4) % (all.size() - back.size());
                        uint64_t read = 0;
                        if (!reader->Read(offset, back.size(), back.data(), &read) || read != back.size() ||
                            memcmp(back.data(), all.data() + offset, back.size()) != 0)
                            ++mismatches[t];
                    }
                });
        for (std::thread& thread : threads)
            thread.join();
        for (int t = 0; t < kThreads; ++t)
            CHECK_EQUAL(0, mismatches[t]);
    }

    TEST_FIXTURE(ArchiveFixture, Index_FindsAndListsNodes_AndEstimatesTheWorkingSize)
    {
        std::vector<HandBlock> blocks;
        blocks.push_back({Bytes(1000, 0), 4000, kCompressionLz4});
        blocks.push_back({Bytes(50000, 0), 100000, uint16_t(ASH::kStorageBlockStreamed | kCompressionLzma)});
        std::vector<ASH::Node> nodes;
        nodes.push_back(MakeNode("CAB-1/CAB-1", 0, 100));
        nodes.push_back(MakeNode("CAB-1/CAB-1.resS", 100, 100, 0));
        nodes.push_back(MakeNode("CAB-1/.hidden", 200, 0, 0));
        nodes.push_back(MakeNode("CAB-1/sub", 200, 0, ASH::kNodeDirectory));
        nodes.push_back(MakeNode("CAB-2/CAB-2", 200, 100));
        nodes.push_back(MakeNode("CAB-1/late", 300, 0, 0)); // after another prefix: never listed
        nodes.push_back(MakeNode(std::string(1100, 'x').c_str(), 300, 0, 0));
        ReaderHolder reader;
        CHECK_EQUAL(ASH::kReadOk, reader->Initialize(WriteFile("index.kavex", CurrentFormArchive(blocks, nodes)), 0));
        // 65536 (the least chunk estimate) over the smallest ratio, 1/4.
        CHECK_EQUAL(262144u, reader->GetMaxWorkingSize());
        CHECK(reader->HasStreamBlocks());

        CHECK(reader->FindNode("CAB-1/CAB-1.resS") == &reader->GetDirectoryInfo().nodes[1]);
        CHECK_NULL(reader->FindNode("cab-1/CAB-1.resS"));
        CHECK_NULL(reader->FindNode("CAB-1"));

        const struct
        {
            const char* prefix;
            FileEnumerationFlag flags;
            const char* listed; // last components, space-separated
        } cases[] = {
            {"CAB-1/", kEnumerateAll, "CAB-1 CAB-1.resS .hidden sub"},
            {"CAB-1/", kSkipDirectories, "CAB-1 CAB-1.resS .hidden"},
            {"CAB-1/", kSkipFiles, "sub"},
            {"CAB-2", kEnumerateAll, "CAB-2"},
            {"CAB-3", kEnumerateAll, ""},
        };
        for (const auto& c : cases)
        {
            dynamic_array<FileEntryInfo> list;
            CHECK(reader->Enumerate(c.prefix, &list, c.flags));
            std::string listed;
            for (const FileEntryInfo& info : list)
                listed += (listed.empty() ? "" : " ") +
                          std::string(GetLastPathNameComponent(core::string(info.m_path)).c_str());
            CHECK_MSG(listed == c.listed, (std::string(c.prefix) + ": " + listed).c_str());
        }
        dynamic_array<FileEntryInfo> all;
        CHECK(reader->Enumerate("", &all, kEnumerateAll));
        CHECK_EQUAL(nodes.size(), all.size());
        CHECK_EQUAL(kMaxPathLength, strlen(all.back().m_path));
        CHECK(!reader->Enumerate("", nullptr, kEnumerateAll));
    }

    TEST_FIXTURE(ArchiveFixture, UsersComingAndGoing_NeverLoseTheBlocksTheyRead)
    {
        // Each thread takes a use, reads, and gives it back: the file closes
        // and reopens under them, and the last user's release drops the
        // cached blocks while others arrive.
        const core::string path = InRoot("cycled.kavex");
        const Bytes data = PatternBytes(200000, 81);
        {
            ArchiveStorageCreator creator;
            CHECK(creator.Initialize(path, true));
            CHECK(creator.BeginBlock(kCompressionLz4, kCompressionLevelFastest, 8192));
            CHECK(creator.AppendData(core::string("c"), ASH::kNodeSerializedFile, data.data(), data.size()));
            CHECK(creator.Finalize());
        }
        ReaderHolder reader;
        CHECK_EQUAL(ASH::kReadOk, reader->Initialize(path, 0));
        reader->MakeStorageUnused();
        const int kThreads = 4;
        int failures[kThreads] = {};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back(
                [&, t]
                {
                    uint32_t state = uint32_t(t) + 11;
                    Bytes back(1000);
                    for (int i = 0; i < 200; ++i)
                    {
                        state = state * 1103515245u + 12345u;
                        const uint64_t offset = (state >> 4) % (data.size() - back.size());
                        uint64_t read = 0;
                        if (!reader->MakeStorageUsed())
                        {
                            ++failures[t];
                            continue;
                        }
                        if (!reader->Read(offset, back.size(), back.data(), &read) || read != back.size() ||
                            memcmp(back.data(), data.data() + offset, back.size()) != 0)
                            ++failures[t];
                        reader->MakeStorageUnused();
                    }
                });
        for (std::thread& thread : threads)
            thread.join();
        for (int t = 0; t < kThreads; ++t)
            CHECK_EQUAL(0, failures[t]);
        CHECK_EQUAL(0, reader->GetStorageUsageCount());
    }

    TEST_FIXTURE(ArchiveFixture, StorageUse_OpensTheFileOnce_AndClosesWithTheLastUser)
    {
        const core::string path = InRoot("use.kavex");
        ArchiveStorageCreator creator;
        CHECK(creator.Initialize(path, false));
        CHECK(creator.BeginBlock(kCompressionLz4, kCompressionLevelFastest, 1024));
        const Bytes data = PatternBytes(5000, 8);
        CHECK(creator.AppendData(core::string("a"), ASH::kNodeSerializedFile, data.data(), data.size()));
        CHECK(creator.Finalize());

        ReaderHolder reader;
        CHECK_EQUAL(ASH::kReadOk, reader->Initialize(path, 0));
        CHECK_EQUAL(1, reader->GetStorageUsageCount());
        uint8_t back[100];
        uint64_t read = 0;
        CHECK(reader->Read(1500, 100, back, &read));
        CHECK(reader->GetCachedBlockCount() > 0);
        reader->MakeStorageUnused();
        CHECK_EQUAL(0, reader->GetStorageUsageCount());
        CHECK_EQUAL(0u, reader->GetCachedBlockCount());
        CHECK(reader->MakeStorageUsed());
        CHECK(reader->MakeStorageUsed());
        reader->MakeStorageUnused();
        CHECK_EQUAL(1, reader->GetStorageUsageCount());
        CHECK(reader->Read(1500, 100, back, &read));
        CHECK(memcmp(back, data.data() + 1500, 100) == 0);
        reader->MakeStorageUnused();
        CHECK_EQUAL(0, reader->GetStorageUsageCount());
    }

    TEST_FIXTURE(ArchiveFixture, MissingFilesAndOtherFormats_AreRefusedAndLeaveNoUse)
    {
        ReaderHolder missing;
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Unable to open archive file: ");
        CHECK_EQUAL(ASH::kReadInvalid, missing->Initialize(InRoot("missing.kavex"), 0));
        CHECK_EQUAL(0, missing->GetStorageUsageCount());

        ReaderHolder other;
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Unable to read header from archive file: ");
        CHECK_EQUAL(ASH::kReadInvalid, other->Initialize(WriteFile("other.bin", PatternBytes(500, 3)), 0));
        CHECK_EQUAL(0, other->GetStorageUsageCount());
    }

    TEST_FIXTURE(ArchiveFixture, LegacyForms_ReadTheirIndexAndData)
    {
        const Bytes first = PatternBytes(3000, 11);
        const Bytes second = PatternBytes(70000, 12);
        std::vector<ASH::Node> nodes;
        nodes.push_back(MakeNode("CAB-first", 0, first.size()));
        nodes.push_back(MakeNode("second.resS", 0, second.size()));
        // The legacy directory precedes the files in the stream: offsets
        // count from the stream's start.
        const uint64_t directorySize = LegacyDirectory(nodes).size();
        nodes[0].offset = directorySize;
        nodes[1].offset = directorySize + first.size();
        Bytes stream = LegacyDirectory(nodes);
        stream.insert(stream.end(), first.begin(), first.end());
        stream.insert(stream.end(), second.begin(), second.end());

        struct Case
        {
            const char* signature;
            uint32_t version;
        };
        const Case cases[] = {{"KavexRaw", 1}, {"KavexRaw", 3}, {"KavexWeb", 2}, {"KavexWeb", 4}};
        for (const Case& c : cases)
        {
            const bool web = strcmp(c.signature, "KavexWeb") == 0;
            // Web: the properties, the 8 bytes outside the stream, then the stream.
            const Bytes stored = web ? archive_bytes::LegacyWebStored(stream, 0xEE, kTestLzmaPreset) : stream;
            // Two levels, of which only the last counts.
            ArchiveBytes file = archive_bytes::LegacyStreamHeader(
                c.signature, c.version, {{1, 1}, {uint32_t(stored.size()), uint32_t(stream.size())}},
                uint32_t(stored.size()));
            file.Raw(stored);
            // A few bytes before the archive: it may start anywhere in its file.
            Bytes withPrefix(7, 0x55);
            withPrefix.insert(withPrefix.end(), file.bytes.begin(), file.bytes.end());
            const core::string path = WriteFile("legacy.kavex", withPrefix);
            const core::string name = Format("%s %u", c.signature, c.version);

            ReaderHolder reader;
            CHECK_MSG(reader->Initialize(path, 7) == ASH::kReadOk, name.c_str());
            CHECK_MSG(reader->IsDirectoryKnown() == !web, name.c_str());
            if (web)
            {
                // The directory is found in the decoded bytes of the first read
                // from the start, collected over several reads.
                uint8_t piece[10];
                uint64_t read = 0;
                for (uint64_t at = 0; at < directorySize && !reader->IsDirectoryKnown(); at += sizeof(piece))
                    CHECK(reader->Read(at, sizeof(piece), piece, &read));
                CHECK_MSG(reader->IsDirectoryKnown(), name.c_str());
            }
            const dynamic_array<ASH::Node>& back = reader->GetDirectoryInfo().nodes;
            CHECK_MSG(back.size() == 2, name.c_str());
            if (back.size() != 2)
                continue;
            CHECK_EQUAL(uint32_t(ASH::kNodeSerializedFile), back[0].flags);
            CHECK_EQUAL(0u, back[1].flags);
            CHECK_MSG(NodeReadsBackAs(*reader.reader, back[0], first), name.c_str());
            CHECK_MSG(NodeReadsBackAs(*reader.reader, back[1], second), name.c_str());
        }
    }

    TEST_FIXTURE(ArchiveFixture, ContainerForm_ReadsItsIndexAtTheNamedPositions)
    {
        const Bytes a = PatternBytes(4000, 21);
        const Bytes b = PatternBytes(100000, 22);
        Bytes data = a;
        data.insert(data.end(), b.begin(), b.end());
        ArchiveBytes file;
        file.Text("KavexArchive");
        const size_t indexAt = file.Size();
        file.U64(0);
        const uint32_t dataPosition = 512;
        file.Zeros(dataPosition - file.Size()).Raw(data);
        const uint64_t index = file.Size();
        file.PatchU32(indexAt + 4, uint32_t(index));
        file.U32(5).Text("3.x.x").Text("container").Zeros(16).U32(0).U32(0);
        const size_t directoryPositionAt = file.Size();
        file.U32(0);
        file.PatchU32(directoryPositionAt, uint32_t(file.Size() - index));
        file.U32(dataPosition).U32(2);
        file.U64(0).U64(a.size()).U32(ASH::kNodeSerializedFile).Text("a");
        file.U64(a.size()).U64(b.size()).U32(0).Text("b.resource");
        // Two raw blocks split inside b.
        const uint64_t split = 70000;
        file.U32(2).U64(0).U64(split).U64(data.size());
        file.U64(0).U32(0).U32(0).U64(split).U32(0).U32(1).U64(data.size()).U32(0).U32(0);
        const core::string path = WriteFile("container.kavex", file.bytes);

        ReaderHolder reader;
        CHECK_EQUAL(ASH::kReadOk, reader->Initialize(path, 0));
        CHECK_EQUAL(uint64_t(dataPosition), reader->GetDataOffset());
        const dynamic_array<ASH::StorageBlock>& blocks = reader->GetBlocksInfo().storageBlocks;
        CHECK_EQUAL(2u, blocks.size());
        CHECK_EQUAL(uint32_t(split), blocks[0].uncompressedSize);
        CHECK_EQUAL(uint16_t(ASH::kStorageBlockStreamed), blocks[1].flags);
        CHECK_EQUAL(2u, reader->GetDirectoryInfo().nodes.size());
        CHECK(NodeReadsBackAs(*reader.reader, reader->GetDirectoryInfo().nodes[1], b));
        // A version other than 5 is refused.
        file.PatchU32(size_t(index), 4);
        const core::string badPath = WriteFile("container4.kavex", file.bytes);
        ReaderHolder bad;
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Unable to read header from archive file");
        CHECK_EQUAL(ASH::kReadInvalid, bad->Initialize(badPath, 0));
    }

    TEST_FIXTURE(ArchiveFixture, DamagedArchives_FailWithoutCrashing)
    {
        // A good archive of LZ4 chunks, and one of a raw stream, then every
        // cut of them: reads of what is missing fail, never deliver stale
        // bytes.
        const Bytes data = PatternBytes(20000, 31);
        for (int streamed = 0; streamed < 2; ++streamed)
        {
            const core::string path = InRoot("good.kavex");
            {
                ArchiveStorageCreator creator;
                CHECK(creator.Initialize(path, true));
                CHECK(streamed ? creator.BeginStreamBlock(kCompressionNone, kCompressionLevelFastest)
                               : creator.BeginBlock(kCompressionLz4, kCompressionLevelFastest, 8192));
                CHECK(creator.AppendData(core::string("n"), ASH::kNodeSerializedFile, data.data(), data.size()));
                CHECK(creator.Finalize());
            }
            const Bytes good = ReadFile(path);
            ReaderHolder probe;
            CHECK_EQUAL(ASH::kReadOk, probe->Initialize(path, 0));
            const uint64_t dataStart = probe->GetDataOffset();
            for (size_t cut = 0; cut < good.size(); cut += (cut < dataStart ? 1 : 97))
            {
                const core::string cutPath = WriteFile("cut.kavex", Bytes(good.begin(), good.begin() + cut));
                ReaderHolder reader;
                // A cut signature is unknown (logged); the whole signature
                // without its NUL is known, and what follows it is missing.
                if (cut < 7)
                    ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                                 "Unable to read header from archive file");
                const ASH::ReadResult result = reader->Initialize(cutPath, 0);
                const core::string name = Format("%s cut at %zu", streamed ? "stream" : "chunks", cut);
                if (cut < dataStart)
                {
                    CHECK_MSG(result != ASH::kReadOk, name.c_str());
                    continue;
                }
                CHECK_EQUAL(ASH::kReadOk, result);
                Bytes back(data.size());
                uint64_t read = 0;
                CHECK_MSG(!reader->Read(0, back.size(), back.data(), &read), name.c_str());
            }
        }

        // An empty block in the middle and one whose stored size is zero but
        // which claims content: the first reads as nothing, the second fails.
        std::vector<HandBlock> blocks;
        blocks.push_back({Bytes(10, 1), 10, 0});
        blocks.push_back({Bytes(), 0, kCompressionLz4});
        blocks.push_back({Bytes(10, 2), 10, 0});
        blocks.push_back({Bytes(), 50, kCompressionLz4});
        std::vector<ASH::Node> nodes;
        nodes.push_back(MakeNode("n", 0, 70));
        const core::string zeroPath = WriteFile("zero.kavex", CurrentFormArchive(blocks, nodes));
        ReaderHolder reader;
        CHECK_EQUAL(ASH::kReadOk, reader->Initialize(zeroPath, 0));
        CHECK(reader->GetMaxWorkingSize() > 0);
        uint8_t back[70];
        uint64_t read = 0;
        CHECK(reader->Read(5, 10, back, &read));
        CHECK_EQUAL(10u, read);
        CHECK_EQUAL(1, back[4]);
        CHECK_EQUAL(2, back[5]);
        CHECK(!reader->Read(0, 70, back, &read));
        CHECK(!reader->Read(25, 1, back, &read));

        // Sizes no stored bytes can back: a chunk of 10 bytes that claims to
        // decode to 4 GB, and one that claims 4 GB of stored bytes in a file
        // of a few hundred. Both fail before a buffer of that size exists.
        const struct
        {
            uint32_t stored;
            uint32_t uncompressed;
        } forged[] = {{10, 0xFFFFFFF0u}, {0xFFFFFFF0u, 0xFFFFFFF8u}};
        for (const auto& f : forged)
        {
            ArchiveBytes file;
            file.Text("KavexFS")
                .U32(6)
                .Text("5.x.x")
                .Text("t")
                .U64(0)
                .U32(20 + 10 + 4 + 22)
                .U32(20 + 10 + 4 + 22)
                .U32(0x40);
            file.Zeros(16).U32(1).U32(f.uncompressed).U32(f.stored).U16(kCompressionLz4);
            file.U32(1).U64(0).U64(f.uncompressed).U32(0).Text("n");
            file.Raw(Bytes(10, 7));
            ReaderHolder forgedReader;
            CHECK_EQUAL(ASH::kReadOk, forgedReader->Initialize(WriteFile("forged.kavex", file.bytes), 0));
            CHECK(!forgedReader->Read(0, 5, back, &read));
            CHECK(!forgedReader->Read(1000, 5, back, &read));
        }

        // Large chunks are measured before their buffer is taken, LZ4 from
        // its sequences and LZMA by decoding: the true size reads back, a
        // size beyond what the stored bytes produce fails, and so does an
        // LZ4 size one byte short (LZMA stops at a full buffer).
        {
            Bytes lz4Source = PatternBytes(3 << 20, 73);
            for (size_t i = 0; i < lz4Source.size(); i += 2)
                lz4Source[i] = 0;
            Bytes lz4Stored(size_t(LZ4_compressBound(int(lz4Source.size()))));
            lz4Stored.resize(size_t(LZ4_compress_default(reinterpret_cast<const char*>(lz4Source.data()),
                                                         reinterpret_cast<char*>(lz4Stored.data()),
                                                         int(lz4Source.size()), int(lz4Stored.size()))));
            const Bytes lzmaSource = PatternBytes(3 << 20, 74);
            const struct
            {
                const Bytes& source;
                Bytes stored;
                uint16_t flags;
                int firstClaim;
            } chunks[] = {{lz4Source, lz4Stored, kCompressionLz4, -1},
                          {lzmaSource, LzmaStream(lzmaSource), kCompressionLzma, 0}};
            for (const auto& chunk : chunks)
            {
                for (int claim = chunk.firstClaim; claim <= 1; ++claim)
                {
                    std::vector<HandBlock> one;
                    one.push_back({chunk.stored, uint32_t(int64_t(chunk.source.size()) + claim), chunk.flags});
                    std::vector<ASH::Node> node;
                    node.push_back(MakeNode("big", 0, 100));
                    ReaderHolder bigReader;
                    CHECK_EQUAL(ASH::kReadOk,
                                bigReader->Initialize(WriteFile("big.kavex", CurrentFormArchive(one, node)), 0));
                    Bytes head(100);
                    const bool ok = bigReader->Read(0, head.size(), head.data(), &read);
                    CHECK_EQUAL(claim == 0, ok);
                    if (ok)
                        CHECK(memcmp(head.data(), chunk.source.data(), head.size()) == 0);
                }
            }
        }

        // An LZMA blocks-info record of a few bytes, padded to 2000 stored
        // bytes, that claims to decode to 12 MB, within what LZMA could
        // expand that many bytes to: the header is refused, because the
        // stream does not produce that much.
        {
            ArchiveBytes record;
            record.Zeros(16).U32(0).U32(0);
            Bytes stream = LzmaStream(record.bytes);
            stream.resize(2000, 0);
            ArchiveBytes file;
            file.Text("KavexFS")
                .U32(6)
                .Text("5.x.x")
                .Text("t")
                .U64(0)
                .U32(uint32_t(stream.size()))
                .U32(12u << 20)
                .U32(ASH::kArchiveBlocksAndDirectoryInfoCombined | kCompressionLzma);
            file.Raw(stream);
            ReaderHolder claimReader;
            ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Unable to read header from archive file");
            CHECK(ASH::kReadOk != claimReader->Initialize(WriteFile("claimInfo.kavex", file.bytes), 0));
        }

        // A damaged stream fails its read; the cached block it leaves goes to
        // the next chunk without its stream state.
        {
            Bytes chunk = PatternBytes(4096, 71);
            Bytes stored(size_t(LZ4_compressBound(4096)));
            stored.resize(
                size_t(LZ4_compress_default(reinterpret_cast<const char*>(chunk.data()),
                                            reinterpret_cast<char*>(stored.data()), 4096, int(stored.size()))));
            Bytes damaged = LzmaStream(PatternBytes(100000, 72));
            for (size_t i = 40; i < damaged.size(); i += 3)
                damaged[i] = uint8_t(damaged[i] * 13 + 1);
            std::vector<HandBlock> mixed;
            mixed.push_back({damaged, 100000, uint16_t(ASH::kStorageBlockStreamed | kCompressionLzma)});
            mixed.push_back({stored, 4096, kCompressionLz4});
            std::vector<ASH::Node> one;
            one.push_back(MakeNode("m", 0, 104096));
            const core::string mixedPath = WriteFile("mixed.kavex", CurrentFormArchive(mixed, one));
            const size_t fileMemoryBefore = GetMemoryManager().GetAllocatedMemory(kMemFile);
            {
                ReaderHolder mixedReader;
                CHECK_EQUAL(ASH::kReadOk,
                            mixedReader->Initialize(WriteFile("mixed.kavex", CurrentFormArchive(mixed, one)), 0));
                Bytes whole(100000);
                CHECK(!mixedReader->Read(0, whole.size(), whole.data(), &read));
                CHECK(mixedReader->Read(100000 + 10, 100, whole.data(), &read));
                CHECK(memcmp(whole.data(), chunk.data() + 10, 100) == 0);
            }
            CHECK_EQUAL(fileMemoryBefore, GetMemoryManager().GetAllocatedMemory(kMemFile));
        }

        // An unsupported compression type fails the read.
        blocks.clear();
        blocks.push_back({Bytes(10, 1), 20, 9});
        const core::string oddPath = WriteFile("odd.kavex", CurrentFormArchive(blocks, nodes));
        ReaderHolder odd;
        CHECK_EQUAL(ASH::kReadOk, odd->Initialize(oddPath, 0));
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Decompressing this format (9) is not supported");
        CHECK(!odd->Read(0, 5, back, &read));
    }

    TEST_FIXTURE(ArchiveFixture, Creator_RefusesMisuse)
    {
        const core::string path = InRoot("misuse.kavex");
        ArchiveStorageCreator creator;
        CHECK(creator.Initialize(path, false));
        const uint8_t bytes[4] = {1, 2, 3, 4};
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "BeginBlock must be called before adding any data");
        CHECK(!creator.AppendData(bytes, 4));
        CHECK(creator.BeginBlock(kCompressionNone, kCompressionLevelFastest, 16));
        CHECK(creator.AppendRawNode(core::string("a"), ASH::kNodeSerializedFile, 0, 4));
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Node 'a' already exists in the archive");
        CHECK(!creator.AppendNode(core::string("a"), ASH::kNodeSerializedFile, 4));
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Node 'b' overlaps with existing node 'a'");
        CHECK(!creator.AppendRawNode(core::string("b"), ASH::kNodeSerializedFile, 3, 4));
        CHECK(creator.AppendRawNode(core::string("c"), ASH::kNodeSerializedFile, 2, 0));
        CHECK(creator.AppendRawNode(core::string("d"), ASH::kNodeSerializedFile, 4, 4));
        // Only LZ4 chunks can be written here.
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Compressing this format (1) is not supported");
        CHECK(!creator.BeginBlock(kCompressionLzma, kCompressionLevelFastest, 16));
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Compressing this format (3) is not supported");
        CHECK(!creator.BeginBlock(kCompressionLz4HC, kCompressionLevelFastest, 16));
        CHECK(!creator.BeginBlock(kCompressionNone, kCompressionLevelFastest, 0));
    }

    TEST_FIXTURE(ArchiveFixture, StreamedBlockOfTypeNone_StoresTheBytesUnchanged)
    {
        const core::string path = InRoot("plain.kavex");
        const Bytes data = PatternBytes(300000, 41);
        ArchiveStorageCreator creator;
        CHECK(creator.Initialize(path, false));
        CHECK(creator.BeginStreamBlock(kCompressionNone, kCompressionLevelFastest));
        CHECK(creator.AppendData(core::string("p"), ASH::kNodeSerializedFile, data.data(), 1000));
        CHECK(creator.AppendData(data.data() + 1000, data.size() - 1000));
        CHECK(creator.Finalize());
        const Bytes file = ReadFile(path);
        ReaderHolder reader;
        CHECK_EQUAL(ASH::kReadOk, reader->Initialize(path, 0));
        CHECK_EQUAL(1u, reader->GetBlocksInfo().storageBlocks.size());
        const ASH::StorageBlock& block = reader->GetBlocksInfo().storageBlocks[0];
        CHECK_EQUAL(block.uncompressedSize, block.compressedSize);
        CHECK(memcmp(file.data() + reader->GetDataOffset(), data.data(), data.size()) == 0);
    }
}

UNIT_TEST_SUITE(IFileAdapter)
{
    TEST(EntryFromFile_ReadsThroughTheFile_AndOwnershipDecidesItsLifetime)
    {
        for (int owns = 0; owns < 2; ++owns)
        {
            char text[] = "0123456789";
            MemoryFileData* data = KAVEX_NEW(SingleBlockMemoryFileData, kMemTempAlloc)(kMemTempAlloc, text, 10, false);
            MemoryFile* file = KAVEX_NEW(MemoryFile, kMemTempAlloc)(kMemTempAlloc, data, kReadPermission);
            // The test keeps its own reference, to see whether the file let go.
            FileSystemEntry entry = CreateFileSystemEntryFromFile(file, kMemTempAlloc, owns != 0);
            CHECK_EQUAL(10u, entry.Size());
            CHECK_EQUAL('\0', entry.Path()[0]);
            {
                FileAccessor accessor;
                CHECK(accessor.Open(entry, kReadPermission, kNormalBehavior));
                char back[4] = {};
                uint64_t read = 0;
                CHECK(accessor.Read(3, back, &read));
                CHECK(memcmp(back, "012", 3) == 0);
                CHECK_EQUAL(3u, file->Position());
                CHECK(accessor.Seek(-2, kFileOriginEnd));
                CHECK_EQUAL(8u, file->Position());
                CHECK(accessor.Read(2, 2, back, &read));
                CHECK(memcmp(back, "23", 2) == 0);
            } // the accessor's destructor closes
            // An owned file was destroyed and gave its data back; a borrowed
            // one still holds it, open.
            CHECK_EQUAL(owns != 0 ? 1 : 2, data->GetRefCount());
            if (owns == 0)
            {
                CHECK(file->IsOpen());
                KAVEX_DELETE(file, kMemTempAlloc);
            }
            data->Release();
        }
    }
}
