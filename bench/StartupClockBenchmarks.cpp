// The start-up clock read by the time manager, the frame pacer and the
// input threads, against the system's monotonic clock read directly, and
// against the bare tick conversion it is built on.

#include <time.h>

#include "BenchmarkRatios.h"
#include "Runtime/Misc/MonotonicClock.h"
#include "Runtime/Misc/SystemInfo.h"

namespace
{
void BM_StartupClock(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(systeminfo::GetStartupClockTime());
}

void BM_MonotonicTicksSeconds(benchmark::State& state)
{
    static const uint64_t start = GetMonotonicTicks();
    for (auto _ : state)
        benchmark::DoNotOptimize(static_cast<double>(MonotonicTicksToNanoseconds(GetMonotonicTicks() - start)) * 1e-9);
}

void BM_ClockGettimeMonotonic(benchmark::State& state)
{
    for (auto _ : state)
    {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        benchmark::DoNotOptimize(static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9);
    }
}
} // namespace

BENCHMARK(BM_ClockGettimeMonotonic);
BENCHMARK(BM_ClockGettimeMonotonic)->Threads(4);
BENCHMARK(BM_MonotonicTicksSeconds);
BENCHMARK(BM_StartupClock);
BENCHMARK(BM_StartupClock)->Threads(4);

int main(int argc, char** argv)
{
    return bench::RunInterleavedAndPrintRatios(
        argc, argv,
        {{"BM_StartupClock", "BM_ClockGettimeMonotonic", 1.5},
         {"BM_StartupClock/threads:4", "BM_ClockGettimeMonotonic/threads:4", 1.5},
         {"BM_MonotonicTicksSeconds", "BM_ClockGettimeMonotonic", 0}});
}
