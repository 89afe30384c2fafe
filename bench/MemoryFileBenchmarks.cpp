// Times the memory files' ring buffer beside pipe(2): one thread streams
// 64 MiB to another in pieces of 64 KiB, as the archive converter's
// producer and conversion thread do, and the receiver checks every piece.
// The stream cycles through a source of 1 MiB, so that both sides work in
// the cache and the figures measure the hand-over, not the memory bus. The
// ring buffer blocks on both sides with a fixed pool of blocks; the pipe
// keeps its default capacity. Prints our time over the anchor's.
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "BenchmarkRatios.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/RingBufferMemoryFileData.h"

namespace
{
const size_t kStreamBytes = 64 << 20;
const size_t kSourceBytes = 1 << 20;
const size_t kPieceBytes = 64 << 10;
static_assert(kSourceBytes % kPieceBytes == 0 && kStreamBytes % kPieceBytes == 0, "pieces tile the source");

const std::vector<uint8_t>& Source()
{
    static const std::vector<uint8_t> bytes = []
    {
        std::vector<uint8_t> source(kSourceBytes);
        for (size_t i = 0; i < source.size(); ++i)
            source[i] = static_cast<uint8_t>(i * 31 + (i >> 13));
        return source;
    }();
    return bytes;
}

const uint8_t* SourcePiece(size_t streamOffset)
{
    return Source().data() + streamOffset % kSourceBytes;
}

void RingBuffer_Stream(benchmark::State& state)
{
    std::vector<uint8_t> piece(kPieceBytes);
    for (auto _ : state)
    {
        RingBufferMemoryFileData* ring = KAVEX_NEW(RingBufferMemoryFileData, kMemFile)(kMemFile);
        ring->SetGrowable(false);
        ring->SetMaxAllocatedBlocksCount(8);
        std::thread writer(
            [&]
            {
                for (size_t done = 0; done < kStreamBytes; done += kPieceBytes)
                    ring->Write(0, kPieceBytes, SourcePiece(done));
                ring->NotifyWriteDone();
            });
        size_t done = 0;
        bool intact = true;
        while (done < kStreamBytes)
        {
            const uint64_t read = ring->Read(done, kPieceBytes, piece.data());
            if (read != kPieceBytes)
                break;
            intact &= memcmp(piece.data(), SourcePiece(done), kPieceBytes) == 0;
            done += kPieceBytes;
            ring->ConsumeReadBytes(done);
        }
        writer.join();
        ring->SetBlocking(false);
        ring->Release();
        if (done != kStreamBytes || !intact)
            state.SkipWithError("bytes lost");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kStreamBytes));
}

void Pipe_Stream(benchmark::State& state)
{
    std::vector<uint8_t> received(kPieceBytes);
    for (auto _ : state)
    {
        int ends[2];
        if (pipe(ends) != 0)
        {
            state.SkipWithError("no pipe");
            return;
        }
        std::thread writer(
            [&]
            {
                for (size_t done = 0; done < kStreamBytes;)
                {
                    // The rest of the current piece; pieces tile the source.
                    const ssize_t n = write(ends[1], SourcePiece(done), kPieceBytes - done % kPieceBytes);
                    if (n <= 0)
                        break;
                    done += static_cast<size_t>(n);
                }
                close(ends[1]);
            });
        size_t done = 0;
        bool intact = true;
        while (done < kStreamBytes)
        {
            // A whole piece, as the ring buffer's blocking read delivers it.
            size_t piece = 0;
            while (piece < kPieceBytes)
            {
                const ssize_t n = read(ends[0], received.data() + piece, kPieceBytes - piece);
                if (n <= 0)
                    break;
                piece += static_cast<size_t>(n);
            }
            if (piece != kPieceBytes)
                break;
            intact &= memcmp(received.data(), SourcePiece(done), kPieceBytes) == 0;
            done += kPieceBytes;
        }
        writer.join();
        close(ends[0]);
        if (done != kStreamBytes || !intact)
            state.SkipWithError("bytes lost");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kStreamBytes));
}

BENCHMARK(RingBuffer_Stream)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Pipe_Stream)->UseRealTime()->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return bench::RunAndPrintRatios(argc, argv, {{"RingBuffer_Stream/real_time", "Pipe_Stream/real_time", 0.7}});
}
