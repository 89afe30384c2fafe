// Reading a boot.config of many distinct keys beside a std::unordered_map
// that takes the same keys and values: what the start-up pays per setting
// against the plainest hashed insert.
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "Runtime/Bootstrap/BootConfig.h"
#include "bench/BenchmarkRatios.h"

namespace
{
const size_t kBootConfigKeyCount = 200000;

struct BootConfigBenchData
{
    std::string text;
    // The same keys and values as the text, split beforehand: the anchor
    // pays only for its inserts.
    std::vector<std::string> keys;
    std::vector<std::string> values;

    BootConfigBenchData()
    {
        for (size_t i = 0; i < kBootConfigKeyCount; ++i)
        {
            keys.push_back("setting" + std::to_string(i));
            values.push_back("value" + std::to_string(i));
            text += keys.back() + "=" + values.back() + "\n";
        }
    }
};

const BootConfigBenchData& GetBootConfigBenchData()
{
    static BootConfigBenchData data;
    return data;
}

void BM_BootConfigParseOurs(benchmark::State& state)
{
    const BootConfigBenchData& data = GetBootConfigBenchData();
    for (auto _ : state)
    {
        BootConfig::Data table(kMemBootstrap);
        table.InitFromString(data.text.c_str(), nullptr, 0);
        benchmark::DoNotOptimize(table.GetKeyCount());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kBootConfigKeyCount));
}
BENCHMARK(BM_BootConfigParseOurs)->Unit(benchmark::kMillisecond);

void BM_BootConfigParseAnchorUnorderedMap(benchmark::State& state)
{
    const BootConfigBenchData& data = GetBootConfigBenchData();
    for (auto _ : state)
    {
        std::unordered_map<std::string, std::string> table;
        for (size_t i = 0; i < kBootConfigKeyCount; ++i)
            table.emplace(data.keys[i], data.values[i]);
        benchmark::DoNotOptimize(table.size());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kBootConfigKeyCount));
}
BENCHMARK(BM_BootConfigParseAnchorUnorderedMap)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return bench::RunInterleavedAndPrintRatios(
        argc, argv, {{"BM_BootConfigParseOurs", "BM_BootConfigParseAnchorUnorderedMap", 2.0}});
}
