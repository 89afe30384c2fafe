// Times core::hash_map beside std::unordered_map and absl::flat_hash_map:
// inserting a set of keys into a fresh map, and finding every key of a full
// map, for int and string keys at 1K and 1M entries. Prints our time over
// each anchor's.
#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <benchmark/benchmark.h>

#include "BenchmarkRatios.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/HashMap.h"
#include "Runtime/Core/Containers/String.h"

namespace
{
// Distinct keys in a scattered order: an odd multiplier is a bijection.
std::vector<int> IntKeys(size_t count)
{
    std::vector<int> keys(count);
    for (size_t i = 0; i < count; ++i)
        keys[i] = static_cast<int>(static_cast<uint32_t>(i) * 2654435761u);
    return keys;
}

// Names as generated text has them: half short enough for every string's
// inline buffer, half longer.
std::vector<std::string> StdStringKeys(size_t count)
{
    std::vector<std::string> keys(count);
    char text[64];
    for (size_t i = 0; i < count; ++i)
    {
        const unsigned scattered = static_cast<unsigned>(i) * 2654435761u;
        if (i % 2 == 0)
            snprintf(text, sizeof(text), "obj%08x", scattered);
        else
            snprintf(text, sizeof(text), "Assets/Prefabs/Level/obj%08x", scattered);
        keys[i] = text;
    }
    return keys;
}

template<typename Key>
std::vector<Key> Keys(size_t count);

template<>
std::vector<int> Keys<int>(size_t count)
{
    return IntKeys(count);
}

template<>
std::vector<std::string> Keys<std::string>(size_t count)
{
    return StdStringKeys(count);
}

template<>
std::vector<core::string> Keys<core::string>(size_t count)
{
    std::vector<std::string> text = StdStringKeys(count);
    std::vector<core::string> keys;
    keys.reserve(count);
    for (const std::string& s : text)
        keys.push_back(core::string(s.c_str(), s.size()));
    return keys;
}

template<typename Map>
void Insert(Map& map, const typename Map::key_type& key, int value)
{
    map.insert(typename Map::value_type(key, value));
}

template<typename Map>
void BM_Insert(benchmark::State& state)
{
    const std::vector<typename Map::key_type> keys = Keys<typename Map::key_type>(state.range(0));
    for (auto _ : state)
    {
        Map map;
        for (size_t i = 0; i < keys.size(); ++i)
            Insert(map, keys[i], static_cast<int>(i));
        benchmark::DoNotOptimize(map.size());
    }
    state.SetItemsProcessed(state.iterations() * keys.size());
}

template<typename Map>
void BM_Find(benchmark::State& state)
{
    std::vector<typename Map::key_type> keys = Keys<typename Map::key_type>(state.range(0));
    Map map;
    for (size_t i = 0; i < keys.size(); ++i)
        Insert(map, keys[i], static_cast<int>(i));
    // Look the keys up in another order than they went in.
    std::shuffle(keys.begin(), keys.end(), std::mt19937(12345));
    for (auto _ : state)
    {
        long sum = 0;
        for (const typename Map::key_type& key : keys)
            sum += map.find(key)->second;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * keys.size());
}

// Ours over absl::flat_hash_map for a million int keys inserted into a
// fresh map.
const double kInsertMillionIntsGoal = 1.3;
// Ours over each anchor for finding every key of a full map, at every key
// kind and size.
const double kFindGoalOverStd = 0.6;
const double kFindGoalOverAbsl = 1.3;

typedef core::hash_map<int, int> OurIntMap;
typedef std::unordered_map<int, int> StdIntMap;
typedef absl::flat_hash_map<int, int> AbslIntMap;
typedef core::hash_map<core::string, int> OurStringMap;
typedef std::unordered_map<std::string, int> StdStringMap;
typedef absl::flat_hash_map<std::string, int> AbslStringMap;

#define HASH_MAP_BENCHMARKS(Map)                                                                \
    BENCHMARK_TEMPLATE(BM_Insert, Map)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond); \
    BENCHMARK_TEMPLATE(BM_Find, Map)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

HASH_MAP_BENCHMARKS(OurIntMap)
HASH_MAP_BENCHMARKS(StdIntMap)
HASH_MAP_BENCHMARKS(AbslIntMap)
HASH_MAP_BENCHMARKS(OurStringMap)
HASH_MAP_BENCHMARKS(StdStringMap)
HASH_MAP_BENCHMARKS(AbslStringMap)
} // namespace

int main(int argc, char** argv)
{
    // As the player does: the main thread gets its temporary stack.
    MemoryManager::StaticInitialize();
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const char* operations[] = {"BM_Insert", "BM_Find"};
    const char* keyKinds[][3] = {{"OurIntMap", "StdIntMap", "AbslIntMap"},
                                 {"OurStringMap", "StdStringMap", "AbslStringMap"}};
    const char* sizes[] = {"1000", "1000000"};
    std::vector<bench::RatioPair> pairs;
    for (const char* operation : operations)
        for (auto& kinds : keyKinds)
            for (const char* size : sizes)
            {
                auto name = [&](const char* map) { return std::string(operation) + "<" + map + ">/" + size; };
                const bool find = std::string(operation) == "BM_Find";
                pairs.push_back({name(kinds[0]), name(kinds[1]), find ? kFindGoalOverStd : 0});
                pairs.push_back({name(kinds[0]), name(kinds[2]), find ? kFindGoalOverAbsl : 0});
                // Inserting a million int keys is mostly growth: the one
                // insert line with a goal.
                if (!find && &kinds == &keyKinds[0] && std::string(size) == "1000000")
                    pairs.back().goal = kInsertMillionIntsGoal;
            }
    bench::PrintRatios(
        reporter, pairs,
        "\nours / anchor (time per iteration, lower is better; find goals: unordered_map 0.6x, flat_hash_map 1.3x):");
    return 0;
}
