// Times the archive storage reader beside the codecs it wraps, on the same
// bytes: 8 MiB in LZ4 chunks of 64 KiB read in 64 KiB reads against
// LZ4_decompress_safe on each stored chunk, and one streamed LZMA block read
// in 64 KiB reads against liblzma's raw decoder over the same stream. The
// archive lives in a memory file, so the figures measure the reader's
// locking, caching and copying, not the disk. Prints our time over the
// anchor's.
#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <lz4.h>
#include <lzma.h>
#include <unistd.h>

#include "BenchmarkRatios.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageCreator.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/IFileAdapter.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFile.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileData.h"

namespace
{
typedef ArchiveStorageHeader ASH;
const size_t kDataBytes = 8 << 20;
const uint32_t kChunkBytes = 64 << 10;

// Text-like bytes that LZ4 shrinks to about a third and LZMA further.
const std::vector<uint8_t>& Data()
{
    static const std::vector<uint8_t> bytes = []
    {
        static const char* const kWords[] = {"transform ", "position ", "m_Name ",   "0.5 ",    "1024 ", "mesh ",
                                             "material ",  "shader ",   "_MainTex ", "vertex ", "\n",    "float "};
        std::vector<uint8_t> data;
        data.reserve(kDataBytes);
        uint32_t state = 12345;
        while (data.size() < kDataBytes)
        {
            state = state * 1664525u + 1013904223u;
            const char* word = kWords[(state >> 16) % 12];
            data.insert(data.end(), word, word + strlen(word));
            if ((state & 0xF) == 0)
                for (int i = 0; i < 6; ++i)
                    data.push_back(uint8_t('0' + ((state >> (i * 3)) & 7)));
        }
        data.resize(kDataBytes);
        return data;
    }();
    return bytes;
}

std::vector<uint8_t> ReadWholeFile(const char* path)
{
    FileAccessor file;
    std::vector<uint8_t> bytes;
    if (!file.Open(path, kReadPermission, kNormalBehavior))
        return bytes;
    bytes.resize(size_t(file.Size()));
    uint64_t read = 0;
    file.Read(0, bytes.size(), bytes.data(), &read);
    return bytes;
}

// The archive's bytes and a reader over them in a memory file.
struct ArchiveInMemory
{
    std::vector<uint8_t> bytes;
    ArchiveStorageReader* reader = nullptr;

    bool Open()
    {
        MemoryFileData* data =
            KAVEX_NEW(SingleBlockMemoryFileData, kMemFile)(kMemFile, bytes.data(), bytes.size(), false);
        MemoryFile* file = KAVEX_NEW(MemoryFile, kMemFile)(kMemFile, data, kReadPermission);
        data->Release();
        FileSystemEntry entry = CreateFileSystemEntryFromFile(file, kMemFile, true);
        reader = KAVEX_NEW(ArchiveStorageReader, kMemFile)(kMemFile);
        return reader->Initialize(entry, 0) == ASH::kReadOk;
    }
    ~ArchiveInMemory()
    {
        if (reader != nullptr)
            reader->Release();
    }
};

ArchiveInMemory& Lz4Archive()
{
    static ArchiveInMemory archive = []
    {
        ArchiveInMemory made;
        char path[] = "/tmp/kavex-archive-bench-XXXXXX";
        const int fd = mkstemp(path);
        if (fd >= 0)
            close(fd);
        ArchiveStorageCreator creator;
        const std::vector<uint8_t>& data = Data();
        if (creator.Initialize(path, true) &&
            creator.BeginBlock(kCompressionLz4, kCompressionLevelMaximum, kChunkBytes) &&
            creator.AppendData(core::string("data"), ASH::kNodeSerializedFile, data.data(), data.size()) &&
            creator.Finalize())
            made.bytes = ReadWholeFile(path);
        else
            fprintf(stderr, "could not create the archive at %s\n", path);
        unlink(path);
        return made;
    }();
    return archive;
}

// The stream with its 5 property bytes, as a streamed block stores it.
std::vector<uint8_t> LzmaStream(const std::vector<uint8_t>& data)
{
    lzma_options_lzma options;
    lzma_lzma_preset(&options, 6);
    options.dict_size = 1 << 22;
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    std::vector<uint8_t> out(data.size() + data.size() / 2 + 1024);
    out[0] = uint8_t((options.pb * 5 + options.lp) * 9 + options.lc);
    for (int i = 0; i < 4; ++i)
        out[1 + i] = uint8_t(options.dict_size >> (8 * i));
    size_t position = 5;
    if (lzma_raw_buffer_encode(filters, nullptr, data.data(), data.size(), out.data(), &position, out.size()) !=
        LZMA_OK)
        return std::vector<uint8_t>();
    out.resize(position);
    return out;
}

void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 3; i >= 0; --i)
        out.push_back(uint8_t(v >> (8 * i)));
}

struct LzmaArchive
{
    std::vector<uint8_t> stream;
    ArchiveInMemory archive;
};

// One streamed LZMA block, laid out by hand: the creator writes no LZMA.
LzmaArchive& StreamArchive()
{
    static LzmaArchive made = []
    {
        LzmaArchive result;
        const std::vector<uint8_t> data(Data().begin(), Data().begin() + (2 << 20));
        result.stream = LzmaStream(data);
        // Blocks info and directory: one streamed block, one node over it.
        std::vector<uint8_t> fixed(16, 0);
        PutU32(fixed, 1);
        PutU32(fixed, uint32_t(data.size()));
        PutU32(fixed, uint32_t(result.stream.size()));
        fixed.push_back(0);
        fixed.push_back(uint8_t(ASH::kStorageBlockStreamed | kCompressionLzma));
        PutU32(fixed, 1);
        for (int i = 0; i < 8; ++i)
            fixed.push_back(0); // offset
        for (int i = 0; i < 4; ++i)
            fixed.push_back(0); // size, high half
        PutU32(fixed, uint32_t(data.size()));
        PutU32(fixed, ASH::kNodeSerializedFile);
        fixed.push_back('s');
        fixed.push_back(0);

        std::vector<uint8_t>& file = result.archive.bytes;
        const char* head = "KavexFS";
        file.insert(file.end(), head, head + 8);
        PutU32(file, 6);
        file.insert(file.end(), {'5', '.', 'x', '.', 'x', 0, 'b', 0});
        const size_t sizeAt = file.size();
        file.insert(file.end(), 8, 0);
        PutU32(file, uint32_t(fixed.size()));
        PutU32(file, uint32_t(fixed.size()));
        PutU32(file, ASH::kArchiveBlocksAndDirectoryInfoCombined);
        file.insert(file.end(), fixed.begin(), fixed.end());
        file.insert(file.end(), result.stream.begin(), result.stream.end());
        const uint64_t total = file.size();
        for (int i = 0; i < 8; ++i)
            file[sizeAt + i] = uint8_t(total >> (56 - 8 * i));
        return result;
    }();
    return made;
}

void Archive_Lz4Chunks_Read64K(benchmark::State& state)
{
    ArchiveInMemory& archive = Lz4Archive();
    if (archive.reader == nullptr && !archive.Open())
    {
        state.SkipWithError("archive not readable");
        return;
    }
    std::vector<uint8_t> out(kChunkBytes);
    for (auto _ : state)
    {
        for (uint64_t offset = 0; offset < kDataBytes; offset += kChunkBytes)
        {
            uint64_t read = 0;
            if (!archive.reader->Read(offset, kChunkBytes, out.data(), &read) || read != kChunkBytes)
                state.SkipWithError("short read");
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kDataBytes));
}

void Lz4DecompressSafe_Chunks64K(benchmark::State& state)
{
    ArchiveInMemory& archive = Lz4Archive();
    if (archive.reader == nullptr && !archive.Open())
    {
        state.SkipWithError("archive not readable");
        return;
    }
    // The same stored chunks, straight from the archive's bytes.
    const dynamic_array<ASH::StorageBlock>& blocks = archive.reader->GetBlocksInfo().storageBlocks;
    const dynamic_array<uint64_t>& stored = archive.reader->GetStoredBlockOffsets();
    const uint8_t* dataArea = archive.bytes.data() + archive.reader->GetDataOffset();
    std::vector<uint8_t> out(kChunkBytes);
    for (auto _ : state)
    {
        for (size_t i = 0; i < blocks.size(); ++i)
        {
            const char* in = reinterpret_cast<const char*>(dataArea + stored[i]);
            if (blocks[i].GetCompressionType() == kCompressionNone)
                memcpy(out.data(), in, blocks[i].uncompressedSize);
            else if (LZ4_decompress_safe(in, reinterpret_cast<char*>(out.data()), int(blocks[i].compressedSize),
                                         int(kChunkBytes)) != int(blocks[i].uncompressedSize))
                state.SkipWithError("bad chunk");
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kDataBytes));
}

void Archive_LzmaStream_Read64K(benchmark::State& state)
{
    LzmaArchive& lzma = StreamArchive();
    if (lzma.archive.reader == nullptr && !lzma.archive.Open())
    {
        state.SkipWithError("archive not readable");
        return;
    }
    const uint64_t total = lzma.archive.reader->GetUncompressedDataSize();
    std::vector<uint8_t> out(kChunkBytes);
    for (auto _ : state)
    {
        for (uint64_t offset = 0; offset < total; offset += kChunkBytes)
        {
            uint64_t read = 0;
            const uint64_t want = std::min<uint64_t>(kChunkBytes, total - offset);
            if (!lzma.archive.reader->Read(offset, want, out.data(), &read) || read != want)
                state.SkipWithError("short read");
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(total));
}

void LzmaRawDecoder_Stream64K(benchmark::State& state)
{
    LzmaArchive& lzma = StreamArchive();
    const std::vector<uint8_t>& stream = lzma.stream;
    const uint64_t total = 2 << 20;
    std::vector<uint8_t> out(kChunkBytes);
    for (auto _ : state)
    {
        lzma_options_lzma options;
        memset(&options, 0, sizeof(options));
        unsigned d = stream[0];
        options.lc = d % 9;
        d /= 9;
        options.lp = d % 5;
        options.pb = d / 5;
        options.dict_size =
            uint32_t(stream[1]) | uint32_t(stream[2]) << 8 | uint32_t(stream[3]) << 16 | uint32_t(stream[4]) << 24;
        lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
        lzma_stream decoder = LZMA_STREAM_INIT;
        if (lzma_raw_decoder(&decoder, filters) != LZMA_OK)
        {
            state.SkipWithError("decoder");
            break;
        }
        decoder.next_in = stream.data() + 5;
        decoder.avail_in = stream.size() - 5;
        uint64_t produced = 0;
        while (produced < total)
        {
            decoder.next_out = out.data();
            decoder.avail_out = out.size();
            const lzma_ret ret = lzma_code(&decoder, LZMA_RUN);
            produced += out.size() - decoder.avail_out;
            if (ret != LZMA_OK)
                break;
        }
        lzma_end(&decoder);
        if (produced != total)
            state.SkipWithError("short stream");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(total));
}

BENCHMARK(Archive_Lz4Chunks_Read64K)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Lz4DecompressSafe_Chunks64K)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Archive_LzmaStream_Read64K)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(LzmaRawDecoder_Stream64K)->UseRealTime()->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    MemoryManager::StaticInitialize();
    FileSystem::Start();
    // Repetitions of ours and of the anchor alternate, so that a change of
    // load on the machine falls on both sides of each ratio.
    std::vector<char*> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = int(args.size());
    return bench::RunAndPrintRatios(
        count, args.data(),
        {{"Archive_Lz4Chunks_Read64K/real_time", "Lz4DecompressSafe_Chunks64K/real_time", 1.2},
         {"Archive_LzmaStream_Read64K/real_time", "LzmaRawDecoder_Stream64K/real_time", 1.1}});
}
