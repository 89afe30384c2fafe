// What the file layer adds to a read and to an existence query: 4 KB reads
// at an offset through a file accessor and the local disk handler beside
// pread on the same hot-cache file, and an entry's handler lookup and
// Exists beside access(2).
#include <benchmark/benchmark.h>

#include "BenchmarkRatios.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

namespace
{
const size_t kFileSize = 1 << 20;
const size_t kReadSize = 4096;

// One megabyte of data in a temporary file, read once so it is in the cache.
struct BenchFile
{
    BenchFile()
    {
        snprintf(path, sizeof(path), "/tmp/kavex-bench-file-XXXXXX");
        const int fd = mkstemp(path);
        std::vector<char> bytes(kFileSize, 'k');
        if (fd >= 0)
        {
            if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
                perror("write");
            if (pread(fd, bytes.data(), bytes.size(), 0) < 0)
                perror("pread");
            close(fd);
        }
    }
    ~BenchFile() { unlink(path); }
    char path[64];
};

BenchFile& File()
{
    static BenchFile file;
    return file;
}

void BM_AccessorRead4KAtOffset(benchmark::State& state)
{
    FileSystemEntry entry(File().path);
    FileAccessor accessor;
    if (!accessor.Open(entry, kReadPermission, kNormalBehavior))
        state.SkipWithError("open failed");
    char buffer[kReadSize];
    uint64_t offset = 0;
    for (auto _ : state)
    {
        uint64_t read = 0;
        accessor.Read(offset, kReadSize, buffer, &read);
        benchmark::DoNotOptimize(buffer[0]);
        offset = (offset + kReadSize) % kFileSize;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kReadSize));
}

void BM_Pread4KAtOffset(benchmark::State& state)
{
    const int fd = open(File().path, O_RDONLY | O_CLOEXEC);
    char buffer[kReadSize];
    off_t offset = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(pread(fd, buffer, kReadSize, offset));
        benchmark::DoNotOptimize(buffer[0]);
        offset = static_cast<off_t>((offset + kReadSize) % kFileSize);
    }
    close(fd);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kReadSize));
}

void BM_EntryExists(benchmark::State& state)
{
    const char* path = File().path;
    for (auto _ : state)
    {
        const FileSystemEntry entry(path);
        benchmark::DoNotOptimize(entry.Exists());
    }
}

void BM_Access(benchmark::State& state)
{
    const char* path = File().path;
    for (auto _ : state)
        benchmark::DoNotOptimize(access(path, F_OK));
}
} // namespace

BENCHMARK(BM_Pread4KAtOffset);
BENCHMARK(BM_AccessorRead4KAtOffset);
BENCHMARK(BM_Access);
BENCHMARK(BM_EntryExists);

int main(int argc, char** argv)
{
    MemoryManager::StaticInitialize();
    FileSystem::Start();
    const int result = bench::RunAndPrintRatios(argc, argv,
                                                {{"BM_AccessorRead4KAtOffset", "BM_Pread4KAtOffset"},
                                                 {"BM_EntryExists", "BM_Access"}});
    FileSystem::Shutdown();
    return result;
}
