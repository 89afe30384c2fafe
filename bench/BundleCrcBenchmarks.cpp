// Times the bundle load's CRC check beside zlib's crc32 on the same bytes:
// an 8 MiB archive of uncompressed chunks opened and checked by the load
// operation (header, blocks, 32 KiB reads through the reader, CRCFeed)
// against crc32 over the same data in memory, and CRCFeed alone against
// crc32. The archive lives in the memory file system, so the figures
// measure reading and checksumming, not the disk. Prints our time over the
// anchor's.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include "BenchmarkRatios.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/AssetBundles/AssetBundleLoadFromAsyncOperation.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageCreator.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
const size_t kBundleDataBytes = 8 << 20;
const char* const kBundleArchivePath = "mem:/bundle-crc.kavex3d";

const std::vector<uint8_t>& BundleData()
{
    static const std::vector<uint8_t> bytes = []
    {
        std::vector<uint8_t> out(kBundleDataBytes);
        uint32_t state = 0x12345678u;
        for (uint8_t& b : out)
        {
            state = state * 1664525u + 1013904223u;
            b = uint8_t(state >> 24);
        }
        return out;
    }();
    return bytes;
}

uint32_t BundleDataCrc()
{
    const std::vector<uint8_t>& data = BundleData();
    return uint32_t(crc32(0, data.data(), uInt(data.size())));
}

bool WriteBundleArchive()
{
    const std::vector<uint8_t>& data = BundleData();
    ArchiveStorageCreator creator;
    return creator.Initialize(kBundleArchivePath, true) &&
           creator.BeginBlock(kCompressionNone, kCompressionLevelNone, 131072) &&
           creator.AppendData(core::string("CAB-crc"), ArchiveStorageHeader::kNodeSerializedFile, data.data(),
                              data.size()) &&
           creator.Finalize();
}

void Bundle_OpenAndCheckCrc(benchmark::State& state)
{
    AssetBundleLoadFromAsyncOperation* operation = NewAsyncOperation<AssetBundleLoadFromAsyncOperation>(kMemDefault);
    operation->m_ExpectedCrc = BundleDataCrc();
    for (auto _ : state)
    {
        if (operation->InitializeAssetBundleStorage(kBundleArchivePath, 0) !=
            AssetBundleLoadFromAsyncOperation::kStorageReady)
        {
            state.SkipWithError("the archive did not pass its check");
            break;
        }
        operation->DeleteStorage();
    }
    operation->Release();
    operation->Release();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBundleDataBytes));
}

void ZlibCrc32_BundleData(benchmark::State& state)
{
    const std::vector<uint8_t>& data = BundleData();
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32(0, data.data(), uInt(data.size())));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBundleDataBytes));
}

void CRCFeed_BundleData(benchmark::State& state)
{
    const std::vector<uint8_t>& data = BundleData();
    for (auto _ : state)
        benchmark::DoNotOptimize(CRCDone(CRCFeed(CRCBegin(), data.data(), data.size())));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBundleDataBytes));
}

BENCHMARK(Bundle_OpenAndCheckCrc)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ZlibCrc32_BundleData)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(CRCFeed_BundleData)->UseRealTime()->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    MemoryManager::StaticInitialize();
    FileSystem::Start();
    GetFileSystem().MountMemoryFileSystem();
    if (!WriteBundleArchive())
    {
        fprintf(stderr, "BundleCrcBenchmarks: could not write the archive\n");
        return 1;
    }
    // Repetitions of ours and of the anchor alternate, so that a change of
    // load on the machine falls on both sides of each ratio.
    std::vector<char*> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = int(args.size());
    return bench::RunAndPrintRatios(count, args.data(),
                                    {{"Bundle_OpenAndCheckCrc/real_time", "ZlibCrc32_BundleData/real_time", 1.5},
                                     {"CRCFeed_BundleData/real_time", "ZlibCrc32_BundleData/real_time", 0}});
}
