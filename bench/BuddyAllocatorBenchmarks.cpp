// The graphics device's lock-free buddy allocator on 8 threads at once,
// beside std::pmr::synchronized_pool_resource doing the same work: each
// thread allocates blocks of 16 to 1024 bytes from one shared allocator,
// keeps the last 16 and frees the oldest for each new one. The buddy
// allocator hands out offsets into a 1 MiB range (16-byte minimum, 4 KiB
// top blocks); the pool resource hands out memory from new/delete. The goal
// is our time at most the anchor's (1.0x).
#include <cstdint>
#include <memory_resource>

#include "Runtime/GfxDevice/utilities/BuddyAllocator.h"
#include "bench/BenchmarkRatios.h"

namespace
{
const int kBuddyBenchHeld = 16;
const int kBuddyBenchThreads = 8;
const double kBuddyBenchGoal = 1.0;
const unsigned kBuddyBenchSizes[] = {16, 48, 256, 32, 1024, 96, 16, 512, 200, 64, 24, 128, 700, 40, 16, 300};
const unsigned kBuddyBenchSizeCount = sizeof(kBuddyBenchSizes) / sizeof(kBuddyBenchSizes[0]);

allocutil::BuddyAllocator* g_BuddyBenchAllocator = nullptr;
std::pmr::synchronized_pool_resource* g_BuddyBenchPool = nullptr;

void BuddyAllocator_AllocFree(benchmark::State& state)
{
    allocutil::Chunk held[kBuddyBenchHeld] = {};
    unsigned step = static_cast<unsigned>(state.thread_index()) * 5;
    int failed = 0;
    for (auto _ : state)
    {
        allocutil::Chunk& slot = held[step % kBuddyBenchHeld];
        g_BuddyBenchAllocator->Free(slot);
        slot = g_BuddyBenchAllocator->Alloc(kBuddyBenchSizes[step % kBuddyBenchSizeCount]);
        failed += slot.IsValid() ? 0 : 1;
        benchmark::DoNotOptimize(slot);
        ++step;
    }
    for (allocutil::Chunk& slot : held)
        g_BuddyBenchAllocator->Free(slot);
    if (failed != 0)
        state.SkipWithError("the buddy range ran out");
    state.SetItemsProcessed(state.iterations());
}

void SynchronizedPool_AllocFree(benchmark::State& state)
{
    void* held[kBuddyBenchHeld] = {};
    unsigned heldSize[kBuddyBenchHeld] = {};
    unsigned step = static_cast<unsigned>(state.thread_index()) * 5;
    for (auto _ : state)
    {
        const unsigned slot = step % kBuddyBenchHeld;
        if (held[slot] != nullptr)
            g_BuddyBenchPool->deallocate(held[slot], heldSize[slot], 16);
        heldSize[slot] = kBuddyBenchSizes[step % kBuddyBenchSizeCount];
        held[slot] = g_BuddyBenchPool->allocate(heldSize[slot], 16);
        benchmark::DoNotOptimize(held[slot]);
        ++step;
    }
    for (unsigned slot = 0; slot < kBuddyBenchHeld; ++slot)
        if (held[slot] != nullptr)
            g_BuddyBenchPool->deallocate(held[slot], heldSize[slot], 16);
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BuddyAllocator_AllocFree)->Threads(kBuddyBenchThreads)->UseRealTime();
BENCHMARK(SynchronizedPool_AllocFree)->Threads(kBuddyBenchThreads)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    allocutil::BuddyAllocator buddy(kMemGfxDevice, 16, 4096, 256);
    std::pmr::synchronized_pool_resource pool;
    g_BuddyBenchAllocator = &buddy;
    g_BuddyBenchPool = &pool;
    return bench::RunInterleavedAndPrintRatios(argc, argv,
                                               {{"BuddyAllocator_AllocFree/real_time/threads:8",
                                                 "SynchronizedPool_AllocFree/real_time/threads:8", kBuddyBenchGoal}});
}
