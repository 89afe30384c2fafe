// The growable array's append beside std::vector, and the engine's quicksort
// beside std::sort, over a million ints and a million 16-byte records.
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
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"
#include "Runtime/Utilities/qsort_internal.h"

namespace
{
const int kCount = 1000000;

void BM_PushBack_dynamic_array(benchmark::State& state)
{
    for (auto _ : state)
    {
        dynamic_array<int> array;
        for (int i = 0; i < kCount; ++i)
            array.push_back(i);
        benchmark::DoNotOptimize(array.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
void BM_PushBack_std_vector(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::vector<int> array;
        for (int i = 0; i < kCount; ++i)
            array.push_back(i);
        benchmark::DoNotOptimize(array.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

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

template<typename T>
const std::vector<T>& Unsorted();

template<>
const std::vector<int>& Unsorted<int>()
{
    static const std::vector<int> values = [] {
        std::mt19937 random(12345);
        std::vector<int> v(kCount);
        for (int& value : v)
            value = static_cast<int>(random());
        return v;
    }();
    return values;
}

template<>
const std::vector<Record>& Unsorted<Record>()
{
    static const std::vector<Record> values = [] {
        std::mt19937 random(54321);
        std::vector<Record> v(kCount);
        for (int i = 0; i < kCount; ++i)
            v[i] = Record{static_cast<uint32_t>(random()), static_cast<uint32_t>(i), static_cast<uint64_t>(i) * 7};
        return v;
    }();
    return values;
}

struct Less
{
    template<typename T>
    bool operator()(const T& a, const T& b) const
    {
        return a < b;
    }
};

template<typename T, bool kOurs>
void BM_Sort(benchmark::State& state)
{
    const std::vector<T>& source = Unsorted<T>();
    std::vector<T> work(source.size());
    for (auto _ : state)
    {
        state.PauseTiming();
        std::copy(source.begin(), source.end(), work.begin());
        state.ResumeTiming();
        if (kOurs)
            QSort(work.data(), work.data() + work.size(), Less());
        else
            std::sort(work.data(), work.data() + work.size(), Less());
        benchmark::DoNotOptimize(work.data());
        benchmark::ClobberMemory();
    }
    if (!std::is_sorted(work.begin(), work.end(), Less()))
        state.SkipWithError("not sorted");
    state.SetItemsProcessed(state.iterations() * kCount);
}

BENCHMARK(BM_PushBack_dynamic_array)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PushBack_std_vector)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Sort, int, true)->Name("BM_SortInts_QSort")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Sort, int, false)->Name("BM_SortInts_std_sort")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Sort, Record, true)->Name("BM_SortRecords_QSort")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Sort, Record, false)->Name("BM_SortRecords_std_sort")->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    MemoryManager::StaticInitialize();
    return bench::RunAndPrintRatios(argc, argv,
                                    {{"BM_PushBack_dynamic_array", "BM_PushBack_std_vector", 1.1},
                                     {"BM_SortInts_QSort", "BM_SortInts_std_sort", 1.1},
                                     {"BM_SortRecords_QSort", "BM_SortRecords_std_sort", 1.1}});
}
