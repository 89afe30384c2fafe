// The remote screen's alpha fill over a 1280x720 frame (every fourth byte
// set to 255) against a memset of the same bytes. Goal: at least 0.5x
// memset's throughput, a time ratio of at most 2.0.
#include <cstring>
#include <vector>

#include "PlatformDependent/Linux/RemoteScreen.h"
#include "bench/BenchmarkRatios.h"

namespace
{
const size_t kFrameBytes = NScreenLayout::kPixelBytes;

std::vector<uint8_t>& Pixels()
{
    static std::vector<uint8_t> pixels(kFrameBytes, 0x21);
    return pixels;
}

void BM_RemoteScreenAlphaFillOurs(benchmark::State& state)
{
    std::vector<uint8_t>& pixels = Pixels();
    for (auto _ : state)
    {
        NScreenFillAlpha(pixels.data(), kFrameBytes);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kFrameBytes));
}
BENCHMARK(BM_RemoteScreenAlphaFillOurs);

void BM_RemoteScreenAlphaFillMemset(benchmark::State& state)
{
    std::vector<uint8_t>& pixels = Pixels();
    for (auto _ : state)
    {
        memset(pixels.data(), 255, kFrameBytes);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kFrameBytes));
}
BENCHMARK(BM_RemoteScreenAlphaFillMemset);
} // namespace

int main(int argc, char** argv)
{
    const std::vector<bench::RatioPair> pairs = {
        {"BM_RemoteScreenAlphaFillOurs", "BM_RemoteScreenAlphaFillMemset", 2.0},
    };
    return bench::RunInterleavedAndPrintRatios(argc, argv, pairs);
}
