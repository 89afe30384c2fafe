// The engine's xorshift generator beside std::mt19937, both drawing 32-bit
// numbers and floats in [0, 1].
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>

#include <benchmark/benchmark.h>

#include "BenchmarkRatios.h"

#include "Runtime/Math/Random/Rand.h"

namespace
{
const int kDraws = 4096;

void BM_Draws_Rand(benchmark::State& state)
{
    Rand r(12345);
    for (auto _ : state)
    {
        uint32_t sum = 0;
        for (int i = 0; i < kDraws; ++i)
            sum += r.Get();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kDraws);
}
void BM_Draws_mt19937(benchmark::State& state)
{
    std::mt19937 r(12345);
    for (auto _ : state)
    {
        uint32_t sum = 0;
        for (int i = 0; i < kDraws; ++i)
            sum += static_cast<uint32_t>(r());
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kDraws);
}

void BM_Floats_Rand(benchmark::State& state)
{
    Rand r(12345);
    for (auto _ : state)
    {
        float sum = 0;
        for (int i = 0; i < kDraws; ++i)
            sum += r.GetFloat();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kDraws);
}
void BM_Floats_mt19937(benchmark::State& state)
{
    std::mt19937 r(12345);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (auto _ : state)
    {
        float sum = 0;
        for (int i = 0; i < kDraws; ++i)
            sum += unit(r);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kDraws);
}

BENCHMARK(BM_Draws_Rand);
BENCHMARK(BM_Draws_mt19937);
BENCHMARK(BM_Floats_Rand);
BENCHMARK(BM_Floats_mt19937);
} // namespace

int main(int argc, char** argv)
{
    return bench::RunAndPrintRatios(
        argc, argv, {{"BM_Draws_Rand", "BM_Draws_mt19937", 0.5}, {"BM_Floats_Rand", "BM_Floats_mt19937", 0.5}});
}
