#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageConverter.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Testing/TestFixtureWithFileSystemSupport.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageCreator.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Tools/ArchiveWriter/ArchiveBytes.h"

namespace
{
enum SourceKind
{
    kSourceLz4Chunks,          // compressible nodes, LZ4 chunks of 64 KiB
    kSourceMixedChunks,        // an incompressible node: raw chunks beside LZ4 ones
    kSourceUncompressedStream, // one uncompressed streamed block
    kSourceLz4ChunksInfoAtEnd, // the index after the data: parsed once all arrived
    kSourceLegacyRaw,          // the older uncompressed form, its directory inside the stream
    kSourceLzmaStream,         // one streamed LZMA block, as downloads usually come
};

const uint32_t kSourceChunkSize = 65536;

std::vector<uint8_t> ReadWholeFile(const core::string& path)
{
    FileAccessor file;
    std::vector<uint8_t> bytes;
    if (!file.Open(path.c_str(), kReadPermission, kNormalBehavior))
        return bytes;
    bytes.resize(static_cast<size_t>(file.Size()));
    uint64_t read = 0;
    if (!bytes.empty())
        file.Read(0, bytes.size(), bytes.data(), &read);
    bytes.resize(static_cast<size_t>(read));
    return bytes;
}

// A small deterministic generator, so that failures repeat.
struct PieceRandom
{
    uint32_t state;
    explicit PieceRandom(uint32_t seed) : state(seed) {}
    uint32_t Next()
    {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
};

// Compressible bytes are words picked at random (LZ4 shrinks them to about
// a third, so chunks of several sizes arrive); the others are noise that
// LZ4 cannot shrink, stored as raw chunks.
std::string NodeBytes(size_t size, uint32_t seed, bool compressible)
{
    static const char* const kWords[] = {"kavex ", "archive ", "bundle ", "block ", "chunk ", "stream "};
    std::string bytes;
    bytes.reserve(size);
    PieceRandom random(seed);
    while (bytes.size() < size)
    {
        if (compressible)
            bytes += kWords[random.Next() % 6];
        else
            bytes += static_cast<char>(random.Next());
    }
    bytes.resize(size);
    return bytes;
}

struct SourceNode
{
    const char* path;
    size_t size;
    bool compressible;
    bool directory;
};

const SourceNode kSourceNodes[] = {
    {"CAB-main", 150000, true, false}, {"CAB-main.resS", 70001, true, false}, {"folder", 0, true, true},
    {"folder/empty", 0, true, false},  {"CAB-noise", 90000, false, false},
};

// The source archive (its file) and the bytes of its data stream.
struct SourceArchive
{
    core::string path;
    std::string stream;
};

// Big-endian fields of a hand-made archive of the older form.
using archive_bytes::ArchiveBytes;

std::string AsString(const archive_bytes::Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// "KavexRaw", version 3: the header, then one uncompressed stream that
// opens with the directory (path, offset, size per node).
void WriteLegacyRawSource(SourceArchive& source)
{
    const char* const paths[] = {"CAB-old", "CAB-old.resource", "level0.assets"};
    const size_t sizes[] = {120000, 33333, 45000};
    ArchiveBytes directory;
    size_t directorySize = 4;
    for (const char* path : paths)
        directorySize += strlen(path) + 1 + 8;
    directory.U32(3);
    std::string data;
    for (int i = 0; i < 3; ++i)
    {
        directory.Text(paths[i])
            .U32(static_cast<uint32_t>(directorySize + data.size()))
            .U32(static_cast<uint32_t>(sizes[i]));
        data += NodeBytes(sizes[i], static_cast<uint32_t>(i), true);
    }
    source.stream = AsString(directory.bytes) + data;
    const uint32_t headerSize = 53;
    const uint32_t streamSize = static_cast<uint32_t>(source.stream.size());
    ArchiveBytes header;
    header.Text("KavexRaw").U32(3).Text("5.x.x").Text("r").U32(0).U32(headerSize).U32(1).U32(1);
    header.U32(streamSize).U32(streamSize).U32(headerSize + streamSize).U32(0);
    CHECK_EQUAL(headerSize, static_cast<uint32_t>(header.bytes.size()));
    FileAccessor file;
    uint64_t written = 0;
    const std::string whole = AsString(header.bytes) + source.stream;
    CHECK(file.Open(source.path.c_str(), kWritePermission, kNormalBehavior));
    CHECK(file.Write(whole.size(), whole.data(), &written));
    file.Close();
}

// The current form with one streamed LZMA block, which the creator never
// writes: header, the combined record uncompressed, then the stream.
void WriteLzmaStreamSource(SourceArchive& source)
{
    ArchiveStorageHeader::DirectoryInfo directory;
    for (const SourceNode& node : kSourceNodes)
    {
        ArchiveStorageHeader::Node entry;
        entry.offset = source.stream.size();
        entry.size = node.size;
        entry.flags = node.directory ? ArchiveStorageHeader::kNodeDirectory : ArchiveStorageHeader::kNodeSerializedFile;
        entry.path = core::string(node.path);
        directory.nodes.push_back(entry);
        source.stream += NodeBytes(node.size, static_cast<uint32_t>(node.size), true);
    }
    // LZMA preset 3, with an end mark.
    const std::string stored =
        AsString(archive_bytes::LzmaStream(archive_bytes::Bytes(source.stream.begin(), source.stream.end()), 3));
    CHECK(!stored.empty());
    ArchiveStorageHeader::BlocksInfo blocks;
    ArchiveStorageHeader::StorageBlock block = {
        static_cast<uint32_t>(source.stream.size()), static_cast<uint32_t>(stored.size()),
        static_cast<uint16_t>(ArchiveStorageHeader::kStorageBlockStreamed | kCompressionLzma)};
    blocks.storageBlocks.push_back(block);
    ArchiveStorageHeader::Header header;
    header.flags = ArchiveStorageHeader::kArchiveBlocksAndDirectoryInfoCombined;
    header.compressedBlocksInfoSize =
        ArchiveStorageHeader::GetBlocksInfoSize(blocks) + ArchiveStorageHeader::GetDirectoryInfoSize(directory);
    header.uncompressedBlocksInfoSize = header.compressedBlocksInfoSize;
    header.size = ArchiveStorageHeader::GetHeaderSize(header) + header.compressedBlocksInfoSize + stored.size();
    FileAccessor file;
    uint64_t written = 0;
    CHECK(file.Open(source.path.c_str(), kWritePermission, kNormalBehavior));
    CHECK(ArchiveStorageHeader::WriteHeader(file, header));
    CHECK(ArchiveStorageHeader::WriteBlocksInfo(file, blocks));
    CHECK(ArchiveStorageHeader::WriteDirectoryInfo(file, directory));
    CHECK(file.Write(stored.size(), stored.data(), &written));
    file.Close();
}

SourceArchive WriteSource(const core::string& folder, SourceKind kind)
{
    SourceArchive source;
    source.path = AppendPathName(folder, core::string("source.kavex3d"));
    if (kind == kSourceLegacyRaw || kind == kSourceLzmaStream)
    {
        if (kind == kSourceLegacyRaw)
            WriteLegacyRawSource(source);
        else
            WriteLzmaStreamSource(source);
        return source;
    }
    ArchiveStorageCreator creator;
    creator.Initialize(source.path, kind != kSourceLz4ChunksInfoAtEnd);
    if (kind == kSourceUncompressedStream)
        creator.BeginStreamBlock(kCompressionNone, kCompressionLevelNone);
    else
        creator.BeginBlock(kCompressionLz4, kCompressionLevelFastest, kSourceChunkSize);
    for (const SourceNode& node : kSourceNodes)
    {
        const bool compressible = node.compressible || kind != kSourceMixedChunks;
        const std::string bytes = NodeBytes(node.size, static_cast<uint32_t>(node.size), compressible);
        const ArchiveStorageHeader::NodeFlags flags =
            node.directory ? ArchiveStorageHeader::kNodeDirectory : ArchiveStorageHeader::kNodeSerializedFile;
        creator.AppendData(core::string(node.path), flags, bytes.data(), bytes.size());
        source.stream += bytes;
    }
    CHECK(creator.Finalize());
    return source;
}

// Chooses the target in the blocks-info notification, as the bundle cache
// does, and records what it was told on which thread.
struct RecordingListener : IArchiveStorageConverterListener
{
    core::string targetPath;
    CompressionType targetType = kCompressionLz4;
    uint32_t targetChunkSize = 16384;
    bool chooseTarget = true;
    bool refuseBlocksInfo = false;
    bool refuseDirectory = false;
    int blocksInfoCalls = 0;
    int directoryCalls = 0;
    volatile ThreadId notifiedOn = 0;

    bool OnArchiveStorageBlocksInfoProcessed(ArchiveStorageConverter* converter, ArchiveStorageReader*) override
    {
        ++blocksInfoCalls;
        notifiedOn = Thread::GetCurrentThreadID();
        if (refuseBlocksInfo)
            return false;
        return !chooseTarget || converter->InitializeTargetArchive(targetPath, targetType, targetChunkSize);
    }
    bool OnArchiveStorageDirectoryInfoProcessed(ArchiveStorageConverter*, ArchiveStorageReader*) override
    {
        ++directoryCalls;
        return !refuseDirectory;
    }
};

enum FeedMode
{
    kFeedOnCallerThread,      // no conversion thread, random pieces
    kFeedThreadedPieces,      // a feeder thread and a conversion thread, random pieces
    kFeedThreadedWholeAtOnce, // one delivery, larger than the bounded buffer
};

struct FeedJob
{
    ArchiveStorageConverter* converter;
    const std::vector<uint8_t>* bytes;
    size_t maxPiece;
    int worst; // the lowest ProcessData result
};

void* FeedInPieces(void* user)
{
    FeedJob& job = *static_cast<FeedJob*>(user);
    PieceRandom random(7);
    size_t at = 0;
    job.worst = 1;
    while (at < job.bytes->size())
    {
        const size_t piece = std::min<size_t>(job.bytes->size() - at, 1 + random.Next() % job.maxPiece);
        job.worst = std::min(job.worst, job.converter->ProcessData(job.bytes->data() + at, piece));
        at += piece;
    }
    return nullptr;
}

struct ConverterFixture : TestFixtureWithFileSystemSupport
{
    RecordingListener listener;
    core::string TargetPath() const { return AppendPathName(GetTemporaryRoot(), core::string("target.kavex3d")); }

    ConverterFixture() { listener.targetPath = TargetPath(); }

    // Feeds the bytes as the mode says, from another thread for the threaded
    // modes; the lowest ProcessData result.
    int Feed(ArchiveStorageConverter& converter, const std::vector<uint8_t>& bytes, FeedMode mode)
    {
        FeedJob job = {&converter, &bytes, mode == kFeedThreadedWholeAtOnce ? bytes.size() : 5000, 1};
        if (mode == kFeedOnCallerThread)
        {
            FeedInPieces(&job);
            return job.worst;
        }
        Thread feeder;
        feeder.Run(FeedInPieces, &job);
        feeder.WaitForExit(false);
        return job.worst;
    }

    // The target, read back through the real reader, holds the source's
    // nodes and data stream.
    void CheckTargetHolds(const SourceArchive& source)
    {
        ArchiveStorageReader* expected = KAVEX_NEW(ArchiveStorageReader, kMemFile)(kMemFile);
        ArchiveStorageReader* target = KAVEX_NEW(ArchiveStorageReader, kMemFile)(kMemFile);
        CHECK_EQUAL(ArchiveStorageHeader::kReadOk, expected->Initialize(source.path, 0));
        CHECK_EQUAL(ArchiveStorageHeader::kReadOk, target->Initialize(TargetPath(), 0));
        const dynamic_array<ArchiveStorageHeader::Node>& want = expected->GetDirectoryInfo().nodes;
        const dynamic_array<ArchiveStorageHeader::Node>& got = target->GetDirectoryInfo().nodes;
        CHECK_EQUAL(want.size(), got.size());
        for (size_t i = 0; i < want.size() && i < got.size(); ++i)
        {
            CHECK_EQUAL(std::string(want[i].path.c_str()), std::string(got[i].path.c_str()));
            CHECK_EQUAL(want[i].offset, got[i].offset);
            CHECK_EQUAL(want[i].size, got[i].size);
            CHECK_EQUAL(want[i].flags, got[i].flags);
        }
        CHECK_EQUAL(static_cast<uint64_t>(source.stream.size()), target->GetUncompressedDataSize());
        std::string back(source.stream.size(), '\0');
        uint64_t read = 0;
        CHECK(target->Read(0, back.size(), &back[0], &read));
        CHECK_EQUAL(static_cast<uint64_t>(back.size()), read);
        CHECK(back == source.stream);
        target->MakeStorageUnused();
        target->Release();
        expected->MakeStorageUnused();
        expected->Release();
    }
};

struct ConversionCase
{
    const char* name;
    SourceKind source;
    CompressionType target;
    bool copied; // byte for byte
    bool streamedTarget;
};

const ConversionCase kConversionCases[] = {
    {"Lz4ChunksForLz4_AreCopied", kSourceLz4Chunks, kCompressionLz4, true, false},
    {"Lz4ChunksForNone_BecomeOneStream", kSourceLz4Chunks, kCompressionNone, false, true},
    {"MixedChunksForLz4_AreReencoded", kSourceMixedChunks, kCompressionLz4, false, false},
    {"StreamForLz4_BecomesLz4Chunks", kSourceUncompressedStream, kCompressionLz4, false, false},
    {"StreamForNone_IsCopied", kSourceUncompressedStream, kCompressionNone, true, true},
    {"IndexAtTheEnd_IsReadOnceAllArrived", kSourceLz4ChunksInfoAtEnd, kCompressionNone, false, true},
    {"LegacyRawForLz4_BecomesLz4Chunks", kSourceLegacyRaw, kCompressionLz4, false, false},
    {"LzmaStreamForLz4_BecomesLz4Chunks", kSourceLzmaStream, kCompressionLz4, false, false},
    {"LzmaStreamForNone_BecomesOneStream", kSourceLzmaStream, kCompressionNone, false, true},
};
const char* const kFeedModeNames[] = {"OnCallerThread", "ThreadedPieces", "ThreadedWholeAtOnce"};
} // namespace

INTEGRATION_TEST_SUITE(ArchiveStorageConverter)
{
    PARAMETRIC_TEST_SOURCE(Conversion_ProducesAnArchiveTheReaderOpens, (int, int))
    {
        for (int c = 0; c < static_cast<int>(sizeof(kConversionCases) / sizeof(kConversionCases[0])); ++c)
            for (int mode = kFeedOnCallerThread; mode <= kFeedThreadedWholeAtOnce; ++mode)
                testCase.WithName(core::string(kConversionCases[c].name) + "_" + kFeedModeNames[mode])
                    .WithValues(c, mode);
    }

    PARAMETRIC_TEST(Conversion_ProducesAnArchiveTheReaderOpens, (int caseIndex, int mode))
    {
        const ConversionCase& c = kConversionCases[caseIndex];
        ConverterFixture fixture;
        const SourceArchive source = WriteSource(fixture.GetTemporaryRoot(), c.source);
        const std::vector<uint8_t> bytes = ReadWholeFile(source.path);
        fixture.listener.targetType = c.target;

        ArchiveStorageConverter converter(&fixture.listener, mode != kFeedOnCallerThread);
        CHECK(fixture.Feed(converter, bytes, static_cast<FeedMode>(mode)) >= 0);
        uint32_t crc = 1;
        CHECK(converter.FinalizeTargetArchive(&crc));
        CHECK_EQUAL(0u, crc);
        CHECK_EQUAL(1, fixture.listener.blocksInfoCalls);
        CHECK_EQUAL(1, fixture.listener.directoryCalls);
        CHECK(fixture.listener.notifiedOn != 0);
        if (mode == kFeedOnCallerThread)
            CHECK(fixture.listener.notifiedOn == Thread::GetCurrentThreadID());
        CHECK_EQUAL(static_cast<uint64_t>(bytes.size()), converter.GetOriginalArchiveSize());
        CHECK_EQUAL(1.0f, converter.GetProgress());

        const std::vector<uint8_t> target = ReadWholeFile(fixture.TargetPath());
        CHECK_EQUAL(c.copied, target == bytes);
        fixture.CheckTargetHolds(source);

        ArchiveStorageReader* reader = KAVEX_NEW(ArchiveStorageReader, kMemFile)(kMemFile);
        CHECK_EQUAL(ArchiveStorageHeader::kReadOk, reader->Initialize(fixture.TargetPath(), 0));
        const dynamic_array<ArchiveStorageHeader::StorageBlock>& blocks = reader->GetBlocksInfo().storageBlocks;
        if (!c.copied)
        {
            CHECK((reader->GetHeader().flags & ArchiveStorageHeader::kArchiveBlocksInfoAtTheEnd) != 0);
            if (c.streamedTarget)
            {
                CHECK_EQUAL(1u, blocks.size());
                CHECK_EQUAL(static_cast<uint64_t>(source.stream.size()), reader->GetUncompressedDataSize());
            }
            else
            {
                // Chunks of the asked size, the last one shorter.
                for (size_t i = 0; i + 1 < blocks.size(); ++i)
                    CHECK_EQUAL(fixture.listener.targetChunkSize, blocks[i].uncompressedSize);
                CHECK(!reader->HasStreamBlocks());
            }
        }
        reader->MakeStorageUnused();
        reader->Release();
    }

    TEST_FIXTURE(ConverterFixture, ConversionThread_SleepsOnceAllIsStored)
    {
        const SourceArchive source = WriteSource(GetTemporaryRoot(), kSourceLz4Chunks);
        std::vector<uint8_t> bytes = ReadWholeFile(source.path);
        // Bytes after the archive's end are not part of it. Padding to whole
        // buffer blocks makes every byte readable before the end of the
        // stream is announced, so the thread stores all and then has
        // nothing to do.
        bytes.resize((bytes.size() / 32768 + 1) * 32768, 0);
        listener.targetType = kCompressionNone;
        ArchiveStorageConverter converter(&listener, true);
        CHECK_EQUAL(0, Feed(converter, bytes, kFeedThreadedPieces));
        for (int wait = 0; wait < 20000 && converter.GetProgress() < 1.0f; ++wait)
            Thread::Sleep(0.001);
        CHECK_EQUAL(1.0f, converter.GetProgress());

        const double before = Thread::GetThreadRunningTime(listener.notifiedOn);
        Thread::Sleep(0.3);
        const double busy = Thread::GetThreadRunningTime(listener.notifiedOn) - before;
        // A thread polling for work would have used the whole pause.
        CHECK_MSG(busy < 0.1, "the conversion thread kept running with nothing to do");
        CHECK(converter.FinalizeTargetArchive());
        CheckTargetHolds(source);
    }

    TEST_FIXTURE(ConverterFixture, IndexParsing_WaitsForTheBytesItNeeds)
    {
        // Larger than a buffer block, so that the index arrives before the
        // end of the stream is announced.
        const SourceArchive source = WriteSource(GetTemporaryRoot(), kSourceMixedChunks);
        const std::vector<uint8_t> bytes = ReadWholeFile(source.path);
        ArchiveStorageConverter converter(&listener, false);
        CHECK(!converter.InitializeTargetArchive(TargetPath(), kCompressionLz4, 16384));
        CHECK_EQUAL(1, converter.ProcessData(bytes.data(), 12));
        CHECK(!converter.IsHeaderProcessed());
        CHECK_NULL(converter.GetBlocksInfo());
        CHECK_NULL(converter.GetDirectoryInfo());
        CHECK_EQUAL(0u, converter.GetOriginalArchiveSize());
        CHECK_EQUAL(0u, converter.GetUncompressedArchiveSize());
        CHECK_EQUAL(0.0f, converter.GetProgress());
        CHECK_EQUAL(0, listener.blocksInfoCalls);

        // The rest; the index is readable once a buffer block is complete.
        CHECK(converter.ProcessData(bytes.data() + 12, bytes.size() - 12) >= 0);
        CHECK(converter.IsHeaderProcessed());
        CHECK_NOT_NULL(converter.GetBlocksInfo());
        CHECK_EQUAL(static_cast<uint64_t>(bytes.size()), converter.GetOriginalArchiveSize());
        CHECK(converter.GetUncompressedArchiveSize() > source.stream.size());
        CHECK(!converter.InitializeTargetArchive(TargetPath(), kCompressionLz4, 16384)); // chosen already
        CHECK(converter.FinalizeTargetArchive());
        // Raw chunks beside LZ4 ones: re-encoded, so the data stream counts.
        CHECK_EQUAL(static_cast<uint64_t>(source.stream.size()), converter.GetProcessedArchiveSize());
    }

    TEST_FIXTURE(ConverterFixture, BadInput_FailsTheConversion)
    {
        const SourceArchive source = WriteSource(GetTemporaryRoot(), kSourceUncompressedStream);
        const std::vector<uint8_t> archive = ReadWholeFile(source.path);
        std::vector<uint8_t> garbage(40000, 'x');
        std::vector<uint8_t> container(40000, 0);
        memcpy(container.data(), "KavexArchive", 13);

        struct Case
        {
            const char* name;
            const std::vector<uint8_t>* bytes;
            size_t length;
            bool refuseBlocksInfo;
            bool refuseDirectory;
            bool chooseTarget;
        };
        const Case cases[] = {
            {"garbage", &garbage, garbage.size(), false, false, true},
            {"a container of the older form", &container, container.size(), false, false, true},
            {"blocks info refused", &archive, archive.size(), true, false, true},
            {"directory refused", &archive, archive.size(), false, true, true},
            {"no target chosen", &archive, archive.size(), false, false, false},
        };
        for (const Case& c : cases)
        {
            for (int threaded = 0; threaded < 2; ++threaded)
            {
                RecordingListener refusing;
                refusing.targetPath = TargetPath();
                refusing.refuseBlocksInfo = c.refuseBlocksInfo;
                refusing.refuseDirectory = c.refuseDirectory;
                refusing.chooseTarget = c.chooseTarget;
                ArchiveStorageConverter converter(&refusing, threaded != 0);
                const std::vector<uint8_t> bytes(c.bytes->begin(), c.bytes->begin() + c.length);
                const int result = Feed(converter, bytes, threaded ? kFeedThreadedPieces : kFeedOnCallerThread);
                if (!threaded)
                    CHECK_MSG(result == -1, c.name);
                CHECK_MSG(!converter.FinalizeTargetArchive(), c.name);
                // A failed conversion thread fails every later delivery.
                if (threaded)
                    CHECK_MSG(converter.ProcessData("x", 1) == -1, c.name);
            }
        }
    }

    TEST_FIXTURE(ConverterFixture, TruncatedArchive_CannotBeFinalized)
    {
        const SourceArchive source = WriteSource(GetTemporaryRoot(), kSourceMixedChunks);
        const std::vector<uint8_t> bytes = ReadWholeFile(source.path);
        for (int threaded = 0; threaded < 2; ++threaded)
        {
            for (CompressionType type : {kCompressionLz4, kCompressionNone})
            {
                RecordingListener cut;
                cut.targetPath = TargetPath();
                cut.targetType = type;
                ArchiveStorageConverter converter(&cut, threaded != 0);
                const std::vector<uint8_t> half(bytes.begin(), bytes.begin() + bytes.size() / 2);
                CHECK(Feed(converter, half, threaded ? kFeedThreadedPieces : kFeedOnCallerThread) >= 0);
                CHECK(!converter.FinalizeTargetArchive());
                CHECK(converter.GetProgress() < 1.0f);
            }
        }
    }

    TEST_FIXTURE(ConverterFixture, UnwritableTarget_IsReported)
    {
        const SourceArchive source = WriteSource(GetTemporaryRoot(), kSourceMixedChunks);
        const std::vector<uint8_t> bytes = ReadWholeFile(source.path);
        listener.targetPath = AppendPathName(GetTemporaryRoot(), core::string("missing/folder/target"));
        ArchiveStorageConverter converter(&listener, false);
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Unable to open archive file for writing");
        CHECK_EQUAL(-1, Feed(converter, bytes, kFeedOnCallerThread));
    }
}
