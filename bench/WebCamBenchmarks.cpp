// The web camera's frame copy (rows bottom-up, by the source pitch) of a
// 1280x720 BGRA frame against one memcpy of the same bytes. Goal: at least
// 0.8x memcpy's throughput, a time ratio of at most 1.25.
#include <cstring>
#include <vector>

#include "PlatformDependent/Linux/WebCamController.h"
#include "bench/BenchmarkRatios.h"

namespace
{
const uint32_t kFrameWidth = 1280;
const uint32_t kFrameHeight = 720;
const size_t kFrameBytes = static_cast<size_t>(kFrameWidth) * kFrameHeight * 4;

struct FrameBuffers
{
    std::vector<uint8_t> source = std::vector<uint8_t>(kFrameBytes, 0x5a);
    std::vector<uint8_t> destination = std::vector<uint8_t>(kFrameBytes, 0);
};

FrameBuffers& Buffers()
{
    static FrameBuffers buffers;
    return buffers;
}

void BM_WebCamFlipOurs(benchmark::State& state)
{
    FrameBuffers& buffers = Buffers();
    const WebCamPixelBuffer frame = {buffers.source.data(), kFrameWidth, kFrameHeight, kFrameWidth * 4u};
    for (auto _ : state)
    {
        unsigned long width = 0, height = 0;
        DecodeCVImageBufferFrame(frame, width, height, buffers.destination.data());
        benchmark::DoNotOptimize(buffers.destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kFrameBytes));
}
BENCHMARK(BM_WebCamFlipOurs);

void BM_WebCamFlipMemcpy(benchmark::State& state)
{
    FrameBuffers& buffers = Buffers();
    for (auto _ : state)
    {
        memcpy(buffers.destination.data(), buffers.source.data(), kFrameBytes);
        benchmark::DoNotOptimize(buffers.destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kFrameBytes));
}
BENCHMARK(BM_WebCamFlipMemcpy);
} // namespace

int main(int argc, char** argv)
{
    const std::vector<bench::RatioPair> pairs = {
        {"BM_WebCamFlipOurs", "BM_WebCamFlipMemcpy", 1.25},
    };
    return bench::RunInterleavedAndPrintRatios(argc, argv, pairs);
}
