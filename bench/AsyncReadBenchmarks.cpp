// Hot-cache 1 MB reads through the asynchronous read manager against the
// same reads made with pread(2) on the calling thread. The file is read
// once before timing, so both sides copy from the page cache; ours adds the
// hand-over to the reader thread, the open-file cache and the wake-up of the
// waiting thread.

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#include <vector>

#include "BenchmarkRatios.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
const uint32_t kReadSize = 1u << 20;
const uint32_t kFileReads = 32; // a 32 MB file, read in turn
const int kInFlight = 4;        // commands queued at once in the batched form

struct HotFile
{
    HotFile()
    {
        snprintf(path, sizeof(path), "/tmp/kavex-bench-asyncread-XXXXXX");
        const int fd = mkstemp(path);
        std::vector<char> block(kReadSize);
        for (uint32_t i = 0; i < kFileReads; ++i)
        {
            memset(block.data(), static_cast<int>(i), block.size());
            if (write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size()))
                abort();
        }
        // Once through, so that every timed read finds its pages cached.
        for (uint32_t i = 0; i < kFileReads; ++i)
            if (pread(fd, block.data(), block.size(), static_cast<off_t>(i) * kReadSize) != kReadSize)
                abort();
        close(fd);
    }
    ~HotFile() { unlink(path); }
    char path[64];
};

HotFile& GetHotFile()
{
    static HotFile file;
    return file;
}

AsyncReadManagerThreaded& GetManager()
{
    static bool started = false;
    if (!started)
    {
        FileSystem::Start();
        started = true;
    }
    static AsyncReadManagerThreaded manager(kMemFile);
    return manager;
}

void BM_AsyncRead1MB(benchmark::State& state)
{
    AsyncReadManagerThreaded& manager = GetManager();
    std::vector<char> buffer(kReadSize);
    AsyncReadCommand command;
    command.fileName = GetHotFile().path;
    command.buffer = buffer.data();
    command.size = kReadSize;
    uint32_t next = 0;
    for (auto _ : state)
    {
        command.offset = (next++ % kFileReads) * kReadSize;
        manager.Request(&command);
        manager.WaitDone(&command);
        if (command.status != AsyncReadCommand::kCompleted)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kReadSize);
}
BENCHMARK(BM_AsyncRead1MB);

void BM_Pread1MB(benchmark::State& state)
{
    const int fd = open(GetHotFile().path, O_RDONLY);
    std::vector<char> buffer(kReadSize);
    uint32_t next = 0;
    for (auto _ : state)
    {
        const off_t offset = static_cast<off_t>(next++ % kFileReads) * kReadSize;
        if (pread(fd, buffer.data(), kReadSize, offset) != kReadSize)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(buffer.data());
    }
    close(fd);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kReadSize);
}
BENCHMARK(BM_Pread1MB);

// Loaders queue several reads before they wait: kInFlight 1 MB reads per
// iteration, against the same reads one after the other.
void BM_AsyncRead1MBQueued(benchmark::State& state)
{
    AsyncReadManagerThreaded& manager = GetManager();
    std::vector<char> buffers(static_cast<size_t>(kReadSize) * kInFlight);
    AsyncReadCommand commands[kInFlight];
    for (int i = 0; i < kInFlight; ++i)
    {
        commands[i].fileName = GetHotFile().path;
        commands[i].buffer = buffers.data() + static_cast<size_t>(i) * kReadSize;
        commands[i].size = kReadSize;
    }
    uint32_t next = 0;
    for (auto _ : state)
    {
        for (AsyncReadCommand& command : commands)
        {
            command.offset = (next++ % kFileReads) * kReadSize;
            manager.Request(&command);
        }
        for (AsyncReadCommand& command : commands)
        {
            manager.WaitDone(&command);
            if (command.status != AsyncReadCommand::kCompleted)
                state.SkipWithError("read failed");
        }
        benchmark::DoNotOptimize(buffers.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kReadSize * kInFlight);
}
BENCHMARK(BM_AsyncRead1MBQueued);

void BM_Pread1MBQueued(benchmark::State& state)
{
    const int fd = open(GetHotFile().path, O_RDONLY);
    std::vector<char> buffers(static_cast<size_t>(kReadSize) * kInFlight);
    uint32_t next = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kInFlight; ++i)
        {
            const off_t offset = static_cast<off_t>(next++ % kFileReads) * kReadSize;
            if (pread(fd, buffers.data() + static_cast<size_t>(i) * kReadSize, kReadSize, offset) != kReadSize)
                state.SkipWithError("read failed");
        }
        benchmark::DoNotOptimize(buffers.data());
    }
    close(fd);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kReadSize * kInFlight);
}
BENCHMARK(BM_Pread1MBQueued);
} // namespace

int main(int argc, char** argv)
{
    return bench::RunAndPrintRatios(
        argc, argv, {{"BM_AsyncRead1MB", "BM_Pread1MB", 1.2}, {"BM_AsyncRead1MBQueued", "BM_Pread1MBQueued", 1.2}});
}
