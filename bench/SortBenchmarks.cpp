// The engine's quicksort family beside std::sort: random ints, 16-byte
// records keyed by their first word, and ints with few distinct keys for the
// 3-way form, a million of each; and the job-spread sorts over the worker
// threads.
//
// The machine the benchmarks run on is shared, so every pair is repeated
// with the repetitions interleaved, and the ratio is printed for the fastest
// and for the median repetition of each side.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchmarkRatios.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Jobs/QSortJobs.h"

namespace
{
const int kCount = 1000000;

struct Record
{
    uint32_t key;
    uint32_t index;
    uint64_t payload;
};
static_assert(sizeof(Record) == 16, "records are 16 bytes");

bool operator<(const Record& a, const Record& b)
{
    return a.key < b.key;
}
bool operator==(const Record& a, const Record& b)
{
    return a.key == b.key;
}

struct Less
{
    template<typename T>
    bool operator()(const T& a, const T& b) const
    {
        return a < b;
    }
};

struct Equal
{
    template<typename T>
    bool operator()(const T& a, const T& b) const
    {
        return a == b;
    }
};

enum Shape
{
    kRandom,
    kFewKeys
};

template<typename T>
T MakeValue(uint32_t key, int index);
template<>
int MakeValue<int>(uint32_t key, int)
{
    return static_cast<int>(key);
}
template<>
Record MakeValue<Record>(uint32_t key, int index)
{
    return Record{key, static_cast<uint32_t>(index), static_cast<uint64_t>(index) * 7};
}

// Several inputs of each kind, sorted in turn, so that no single arrangement
// (one lucky or unlucky pivot in the first partitions, which decide how
// evenly the job-spread sorts share the work) decides a ratio.
const int kInputCount = 8;

template<typename T, Shape kShape>
const std::vector<std::vector<T>>& Unsorted()
{
    static const std::vector<std::vector<T>> inputs = []
    {
        std::mt19937 random(kShape == kRandom ? 12345u : 777u);
        std::vector<std::vector<T>> all(kInputCount, std::vector<T>(kCount));
        for (std::vector<T>& v : all)
            for (int i = 0; i < kCount; ++i)
            {
                const uint32_t key = static_cast<uint32_t>(random());
                v[i] = MakeValue<T>(kShape == kRandom ? key : key % 16, i);
            }
        return all;
    }();
    return inputs;
}

ProfilerInformation g_SortMarker("SortBenchmark", kProfilerOther, ProfilerInformation::kNone);

enum Sorter
{
    kStdSort,
    kQSort,
    kQSortFast,
    kQSortMultiThreaded,
    kQSortFastMultiThreaded
};

template<typename T>
void SortWith(Sorter sorter, T* first, T* last)
{
    JobFence fence;
    switch (sorter)
    {
        case kStdSort:
            std::sort(first, last, Less());
            return;
        case kQSort:
            QSort(first, last, Less());
            return;
        case kQSortFast:
            QSortFast(first, last, Less(), Equal());
            return;
        case kQSortMultiThreaded:
            QSortMultiThreaded(fence, first, last, Less(), JobFence(), &g_SortMarker);
            break;
        case kQSortFastMultiThreaded:
            QSortFastMultiThreaded(fence, first, last, Less(), Equal(), JobFence(), &g_SortMarker);
            break;
    }
    SyncFence(fence);
}

template<typename T, Shape kShape, Sorter kSorter>
void BM_Sort(benchmark::State& state)
{
    const std::vector<std::vector<T>>& sources = Unsorted<T, kShape>();
    std::vector<T> work(kCount);
    size_t next = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        const std::vector<T>& source = sources[next++ % sources.size()];
        std::copy(source.begin(), source.end(), work.begin());
        state.ResumeTiming();
        SortWith(kSorter, work.data(), work.data() + work.size());
        benchmark::DoNotOptimize(work.data());
        benchmark::ClobberMemory();
    }
    if (!std::is_sorted(work.begin(), work.end(), Less()))
        state.SkipWithError("not sorted");
    state.SetItemsProcessed(state.iterations() * kCount);
}

double Fastest(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

#define SORT_BENCHMARK(name, T, shape, sorter)    \
    BENCHMARK_TEMPLATE(BM_Sort, T, shape, sorter) \
        ->Name(name)                              \
        ->Unit(benchmark::kMillisecond)           \
        ->ComputeStatistics("min", Fastest)

SORT_BENCHMARK("Ints/QSort", int, kRandom, kQSort);
SORT_BENCHMARK("Ints/std_sort", int, kRandom, kStdSort);
SORT_BENCHMARK("Records/QSort", Record, kRandom, kQSort);
SORT_BENCHMARK("Records/std_sort", Record, kRandom, kStdSort);
SORT_BENCHMARK("FewKeyInts/QSortFast", int, kFewKeys, kQSortFast);
SORT_BENCHMARK("FewKeyInts/QSort", int, kFewKeys, kQSort);
SORT_BENCHMARK("FewKeyInts/std_sort", int, kFewKeys, kStdSort);
SORT_BENCHMARK("Ints/QSortMultiThreaded", int, kRandom, kQSortMultiThreaded);
SORT_BENCHMARK("Ints/QSortFastMultiThreaded", int, kRandom, kQSortFastMultiThreaded);
SORT_BENCHMARK("Records/QSortMultiThreaded", Record, kRandom, kQSortMultiThreaded);

bool HasFlag(int argc, char** argv, const char* prefix)
{
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind(prefix, 0) == 0)
            return true;
    return false;
}
} // namespace

int main(int argc, char** argv)
{
    MemoryManager::StaticInitialize();
    JobSystem::CreateJobSystem();

    // Repeat and interleave unless the caller says otherwise.
    std::vector<char*> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=7";
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    std::string aggregates = "--benchmark_report_aggregates_only=true";
    if (!HasFlag(argc, argv, "--benchmark_repetitions"))
        args.push_back(&repetitions[0]);
    if (!HasFlag(argc, argv, "--benchmark_enable_random_interleaving"))
        args.push_back(&interleave[0]);
    if (!HasFlag(argc, argv, "--benchmark_report_aggregates_only"))
        args.push_back(&aggregates[0]);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());

    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    struct Pair
    {
        const char* ours;
        const char* anchor;
        double goal;
        bool cpu;
    };
    // Single-threaded sorts compare processor time, which a loaded machine
    // disturbs less; the job-spread sorts compare real time.
    const Pair pairs[] = {{"Ints/QSort", "Ints/std_sort", 1.1, true},
                          {"Records/QSort", "Records/std_sort", 1.1, true},
                          {"FewKeyInts/QSortFast", "FewKeyInts/std_sort", 1.1, true},
                          {"FewKeyInts/QSort", "FewKeyInts/std_sort", 0, true},
                          {"Ints/QSortMultiThreaded", "Ints/std_sort", 0.4, false},
                          {"Ints/QSortFastMultiThreaded", "Ints/std_sort", 0.4, false},
                          {"Records/QSortMultiThreaded", "Records/std_sort", 0.4, false}};
    printf("\nours / anchor (time per sort, lower is better; fastest and median repetition):\n");
    for (const Pair& pair : pairs)
    {
        double oursMin, oursMedian, anchorMin, anchorMedian;
        if (!reporter.MinAndMedian(pair.ours, pair.cpu, oursMin, oursMedian) ||
            !reporter.MinAndMedian(pair.anchor, pair.cpu, anchorMin, anchorMedian))
            continue;
        const double ratioMin = oursMin / anchorMin;
        const double ratioMedian = oursMedian / anchorMedian;
        printf("  %-28s vs %-20s %s min %.2fx  median %.2fx", pair.ours, pair.anchor, pair.cpu ? "cpu " : "real",
               ratioMin, ratioMedian);
        if (pair.goal > 0)
            printf("  (goal %.2fx%s)", pair.goal, ratioMedian <= pair.goal ? "" : ", missed");
        printf("\n");
    }
    printf("  job-spread sorts: %d worker threads beside the calling thread\n", JobSystem::GetJobQueueThreadCount());
    JobSystem::DestroyJobSystem();
    return 0;
}
