// The device layer's texture map beside a raw dense_hash_map of the same
// keys and values (goal at most 1.3x): lookups of registered identifiers,
// and registrations that replace what an identifier had. Ours takes the
// map's spin lock on every call, which the anchor does not.
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>
#include <sparsehash/dense_hash_map>

#include "BenchmarkRatios.h"

#include "Runtime/GfxDevice/TextureIdMap.h"

namespace
{
const uint32_t kTextureCount = 4096;
const uint32_t kFirstTexture = 11;

// The identifiers in a scattered order, the same for both.
const std::vector<TextureID>& LookupOrder()
{
    static const std::vector<TextureID> order = []
    {
        std::vector<TextureID> ids;
        uint32_t x = 12345;
        for (uint32_t i = 0; i < kTextureCount; ++i)
        {
            x = x * 1103515245u + 12345u;
            ids.push_back(TextureID(kFirstTexture + (x >> 8) % kTextureCount));
        }
        return ids;
    }();
    return order;
}

typedef google::dense_hash_map<TextureID, intptr_t, TextureIdMap::TextureIDHashFunctor> RawTextureMap;

RawTextureMap MakeRawMap()
{
    RawTextureMap map;
    map.set_empty_key(TextureID(0xFFFFFFFFu));
    map.set_deleted_key(TextureID(0xFFFFFFFEu));
    for (uint32_t i = 0; i < kTextureCount; ++i)
        map[TextureID(kFirstTexture + i)] = intptr_t(i) * 16;
    return map;
}

void FillTextureIdMap()
{
    TextureIdMap::Cleanup();
    TextureIdMap::Initialize();
    for (uint32_t i = 0; i < kTextureCount; ++i)
        TextureIdMap::UpdateTexture(TextureID(kFirstTexture + i), intptr_t(i) * 16);
}

void BM_TextureLookup_TextureIdMap(benchmark::State& state)
{
    FillTextureIdMap();
    const std::vector<TextureID>& order = LookupOrder();
    for (auto _ : state)
    {
        intptr_t sum = 0;
        for (TextureID id : order)
            sum += TextureIdMap::QueryNativeTexture(id);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * order.size());
    TextureIdMap::Cleanup();
}

void BM_TextureLookup_DenseHashMap(benchmark::State& state)
{
    const RawTextureMap map = MakeRawMap();
    const std::vector<TextureID>& order = LookupOrder();
    for (auto _ : state)
    {
        intptr_t sum = 0;
        for (TextureID id : order)
        {
            const RawTextureMap::const_iterator found = map.find(id);
            sum += found != map.end() ? found->second : 0;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * order.size());
}

void BM_TextureUpdate_TextureIdMap(benchmark::State& state)
{
    FillTextureIdMap();
    const std::vector<TextureID>& order = LookupOrder();
    intptr_t value = 0;
    for (auto _ : state)
        for (TextureID id : order)
            TextureIdMap::UpdateTexture(id, ++value);
    state.SetItemsProcessed(state.iterations() * order.size());
    TextureIdMap::Cleanup();
}

void BM_TextureUpdate_DenseHashMap(benchmark::State& state)
{
    RawTextureMap map = MakeRawMap();
    const std::vector<TextureID>& order = LookupOrder();
    intptr_t value = 0;
    for (auto _ : state)
    {
        for (TextureID id : order)
            map[id] = ++value;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * order.size());
}
} // namespace

BENCHMARK(BM_TextureLookup_TextureIdMap);
BENCHMARK(BM_TextureLookup_DenseHashMap);
BENCHMARK(BM_TextureUpdate_TextureIdMap);
BENCHMARK(BM_TextureUpdate_DenseHashMap);

int main(int argc, char** argv)
{
    return bench::RunAndPrintRatios(argc, argv,
                                    {{"BM_TextureLookup_TextureIdMap", "BM_TextureLookup_DenseHashMap", 1.3},
                                     {"BM_TextureUpdate_TextureIdMap", "BM_TextureUpdate_DenseHashMap", 1.3}});
}
