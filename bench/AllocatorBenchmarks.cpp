// Times the memory manager's labelled entry points beside the C library's
// malloc/free and beside mimalloc, and prints our time over each anchor's.
//
//   small blocks  8..128 bytes through kMemDefault (the bucket allocator
//                 behind ALLOC_DEFAULT), at 1 and 8 threads
//   temporary     kMemTempAlloc scopes of 4 blocks of 64..1024 bytes freed in
//                 LIFO order, on the main thread and on 8 engine threads
//   mixed         8 engine threads allocating and freeing kMemDefault and
//                 kMemTempJobAlloc blocks of engine-like sizes, a quarter of
//                 them freed by the next thread
//
// mimalloc is opened with dlopen and called through mi_malloc/mi_free only:
// Debian's libmimalloc.so also exports malloc and free, so linking it would
// replace the process allocator, the anchor of every other figure here.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchmarkRatios.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/Thread.h"

namespace
{
typedef void* (*MallocFunction)(size_t);
typedef void (*FreeFunction)(void*);

MallocFunction g_MiMalloc = nullptr;
FreeFunction g_MiFree = nullptr;

bool LoadMimalloc()
{
    void* library = dlopen(KAVEX_MIMALLOC_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return false;
    g_MiMalloc = reinterpret_cast<MallocFunction>(dlsym(library, "mi_malloc"));
    g_MiFree = reinterpret_cast<FreeFunction>(dlsym(library, "mi_free"));
    return g_MiMalloc != nullptr && g_MiFree != nullptr;
}

// The three allocators under test, with the same two calls.
struct KavexDefault
{
    static void* Allocate(size_t size) { return KAVEX_MALLOC(kMemDefault, size); }
    static void Free(void* p) { KAVEX_FREE(kMemDefault, p); }
};

struct KavexTemp
{
    static void* Allocate(size_t size) { return KAVEX_MALLOC(kMemTempAlloc, size); }
    static void Free(void* p) { KAVEX_FREE(kMemTempAlloc, p); }
};

struct Glibc
{
    static void* Allocate(size_t size) { return malloc(size); }
    static void Free(void* p) { free(p); }
};

struct Mimalloc
{
    static void* Allocate(size_t size) { return g_MiMalloc(size); }
    static void Free(void* p) { g_MiFree(p); }
};

// A fixed mix of sizes, the same for every allocator and thread.
template<int Count>
struct SizePattern
{
    SizePattern(unsigned smallest, unsigned largest)
    {
        uint32_t state = 12345u;
        for (unsigned& size : sizes)
        {
            state = state * 1664525u + 1013904223u;
            size = smallest + (state >> 8) % (largest - smallest + 1);
        }
    }
    unsigned sizes[Count];
};

// Small blocks: a batch is allocated, touched, then freed in an order that
// differs from the allocation order, so no allocator sees pure LIFO.
const int kSmallBatch = 64;
const SizePattern<kSmallBatch> g_SmallSizes(8, 128);

template<class Allocator>
void SmallBlocks(benchmark::State& state)
{
    void* blocks[kSmallBatch];
    for (auto _ : state)
    {
        for (int i = 0; i < kSmallBatch; ++i)
        {
            blocks[i] = Allocator::Allocate(g_SmallSizes.sizes[i]);
            *static_cast<char*>(blocks[i]) = static_cast<char>(i);
        }
        benchmark::ClobberMemory();
        for (int i = 0; i < kSmallBatch; i += 2)
            Allocator::Free(blocks[i]);
        for (int i = 1; i < kSmallBatch; i += 2)
            Allocator::Free(blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * kSmallBatch);
}

// Temporary memory: a scope takes 4 blocks and gives them back newest first.
const int kScopeBlocks = 4;
const int kScopePatterns = 16;
const SizePattern<kScopeBlocks * kScopePatterns> g_ScopeSizes(64, 1024);

template<class Allocator>
inline void TempScope(int pattern)
{
    const unsigned* sizes = g_ScopeSizes.sizes + pattern * kScopeBlocks;
    void* blocks[kScopeBlocks];
    for (int i = 0; i < kScopeBlocks; ++i)
    {
        blocks[i] = Allocator::Allocate(sizes[i]);
        *static_cast<char*>(blocks[i]) = static_cast<char>(i);
    }
    benchmark::ClobberMemory();
    for (int i = kScopeBlocks - 1; i >= 0; --i)
        Allocator::Free(blocks[i]);
}

template<class Allocator>
void TempScopes(benchmark::State& state)
{
    int pattern = 0;
    for (auto _ : state)
    {
        TempScope<Allocator>(pattern);
        pattern = (pattern + 1) % kScopePatterns;
    }
    state.SetItemsProcessed(state.iterations() * kScopeBlocks);
}

// The temporary stack exists only on engine threads: the multi-threaded form
// runs the scopes on engine Threads that start together, and one iteration
// is the wall time until the last of them has run its share.
const int kEngineThreads = 8;
const int kScopesPerThread = 20000;

struct EngineThreadRun
{
    Kavex::atomic_word* start; // 0 until the threads may go
    void (*body)(int);
    std::chrono::steady_clock::time_point end;
};

void* EngineThreadEntry(void* userData)
{
    EngineThreadRun* run = static_cast<EngineThreadRun*>(userData);
    // A first round outside the timing: the thread's first touch of its
    // temporary stack or its malloc arena costs page faults.
    run->body(kScopesPerThread / 10);
    while (!atomic_load_explicit(run->start, Kavex::memory_order_acquire))
    {
    }
    run->body(kScopesPerThread);
    run->end = std::chrono::steady_clock::now();
    return nullptr;
}

template<class Allocator>
void RunTempScopes(int count)
{
    for (int i = 0; i < count; ++i)
        TempScope<Allocator>(i % kScopePatterns);
}

template<class Allocator>
void TempScopesOnEngineThreads(benchmark::State& state)
{
    for (auto _ : state)
    {
        Kavex::atomic_word start = 0;
        Thread threads[kEngineThreads];
        EngineThreadRun runs[kEngineThreads];
        for (int i = 0; i < kEngineThreads; ++i)
        {
            runs[i].start = &start;
            runs[i].body = RunTempScopes<Allocator>;
            threads[i].SetName("BenchTemp");
            threads[i].Run(EngineThreadEntry, &runs[i]);
        }
        // Let the threads reach the start line, so that creating them is
        // not timed.
        Thread::Sleep(0.005);
        const auto begin = std::chrono::steady_clock::now();
        atomic_store_explicit(&start, 1, Kavex::memory_order_release);
        auto end = begin;
        for (int i = 0; i < kEngineThreads; ++i)
        {
            threads[i].WaitForExit(false);
            if (runs[i].end > end)
                end = runs[i].end;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
    }
    state.SetItemsProcessed(state.iterations() * kEngineThreads * kScopesPerThread * kScopeBlocks);
}

// Mixed: every engine thread keeps a window of live blocks; each step frees
// the block in the next window slot and allocates a new one there. Sizes
// are mostly 16..256 bytes, some up to 4 KB and a few up to 32 KB; a
// quarter of the blocks go to the job label. A quarter of the blocks that
// leave the window are handed to the next thread through a ring that only
// these two threads touch, and that thread frees them.
const int kMixedThreads = 8;
const int kMixedStepsPerThread = 20000;
const int kMixedWindow = 64;
const int kMixedPatterns = 1024;
const unsigned kHandoffCapacity = 256; // a power of two

struct MixedStep
{
    unsigned size;
    bool job;     // kMemTempJobAlloc, else kMemDefault
    bool handOff; // the block is freed by the next thread
};

struct MixedPattern
{
    MixedPattern()
    {
        uint32_t state = 2463534242u;
        for (MixedStep& step : steps)
        {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            const unsigned kind = state % 100;
            const unsigned spread = state >> 8;
            step.size = kind < 80 ? 16 + spread % 241 : kind < 97 ? 257 + spread % 3840 : 4097 + spread % 28672;
            step.job = (state >> 4) % 4 == 0;
            step.handOff = (state >> 6) % 4 == 0;
        }
    }
    MixedStep steps[kMixedPatterns];
};
const MixedPattern g_MixedPattern;

// One producer (the previous thread), one consumer (the owner).
struct HandoffRing
{
    struct Entry
    {
        void* block;
        bool job;
    };
    Kavex::atomic_word head; // next slot the producer writes
    char pad0[60];
    Kavex::atomic_word tail; // next slot the consumer reads
    char pad1[60];
    Entry entries[kHandoffCapacity];

    bool Push(void* block, bool job)
    {
        const int h = atomic_load_explicit(&head, Kavex::memory_order_relaxed);
        if (h - atomic_load_explicit(&tail, Kavex::memory_order_acquire) >= static_cast<int>(kHandoffCapacity))
            return false;
        entries[h & (kHandoffCapacity - 1)].block = block;
        entries[h & (kHandoffCapacity - 1)].job = job;
        atomic_store_explicit(&head, h + 1, Kavex::memory_order_release);
        return true;
    }
    template<class Allocator>
    void FreeAll()
    {
        const int h = atomic_load_explicit(&head, Kavex::memory_order_acquire);
        int t = atomic_load_explicit(&tail, Kavex::memory_order_relaxed);
        for (; t != h; ++t)
            Allocator::Free(entries[t & (kHandoffCapacity - 1)].block, entries[t & (kHandoffCapacity - 1)].job);
        atomic_store_explicit(&tail, t, Kavex::memory_order_release);
    }
};

struct KavexMixed
{
    static void* Allocate(size_t size, bool job) { return KAVEX_MALLOC(job ? kMemTempJobAlloc : kMemDefault, size); }
    static void Free(void* p, bool job) { KAVEX_FREE(job ? kMemTempJobAlloc : kMemDefault, p); }
};

template<class Anchor>
struct AnchorMixed
{
    static void* Allocate(size_t size, bool) { return Anchor::Allocate(size); }
    static void Free(void* p, bool) { Anchor::Free(p); }
};

struct MixedRun
{
    Kavex::atomic_word* start;
    HandoffRing* rings; // one a thread
    int index;
    void (*body)(MixedRun&, int steps);
    std::chrono::steady_clock::time_point end;
};

template<class Allocator>
void RunMixedSteps(MixedRun& run, int steps)
{
    struct Slot
    {
        void* block;
        bool job;
    } window[kMixedWindow] = {};
    HandoffRing& incoming = run.rings[run.index];
    HandoffRing& outgoing = run.rings[(run.index + 1) % kMixedThreads];
    for (int i = 0; i < steps; ++i)
    {
        const MixedStep& step = g_MixedPattern.steps[(i * 7 + run.index * 131) % kMixedPatterns];
        Slot& slot = window[i % kMixedWindow];
        if (slot.block != nullptr && !(step.handOff && outgoing.Push(slot.block, slot.job)))
            Allocator::Free(slot.block, slot.job);
        slot.block = Allocator::Allocate(step.size, step.job);
        slot.job = step.job;
        *static_cast<char*>(slot.block) = static_cast<char>(i);
        if (i % 16 == 0)
            incoming.FreeAll<Allocator>();
    }
    for (Slot& slot : window)
        if (slot.block != nullptr)
            Allocator::Free(slot.block, slot.job);
}

void* MixedThreadEntry(void* userData)
{
    MixedRun* run = static_cast<MixedRun*>(userData);
    while (!atomic_load_explicit(run->start, Kavex::memory_order_acquire))
    {
    }
    run->body(*run, kMixedStepsPerThread);
    run->end = std::chrono::steady_clock::now();
    return nullptr;
}

template<class Allocator>
void MixedOnEngineThreads(benchmark::State& state)
{
    std::vector<HandoffRing> rings(kMixedThreads);
    for (auto _ : state)
    {
        for (HandoffRing& ring : rings)
        {
            atomic_store_explicit(&ring.head, 0, Kavex::memory_order_relaxed);
            atomic_store_explicit(&ring.tail, 0, Kavex::memory_order_relaxed);
        }
        Kavex::atomic_word start = 0;
        Thread threads[kMixedThreads];
        MixedRun runs[kMixedThreads];
        for (int i = 0; i < kMixedThreads; ++i)
        {
            runs[i].start = &start;
            runs[i].rings = rings.data();
            runs[i].index = i;
            runs[i].body = RunMixedSteps<Allocator>;
            threads[i].SetName("BenchMixed");
            threads[i].Run(MixedThreadEntry, &runs[i]);
        }
        Thread::Sleep(0.005);
        const auto begin = std::chrono::steady_clock::now();
        atomic_store_explicit(&start, 1, Kavex::memory_order_release);
        auto end = begin;
        for (int i = 0; i < kMixedThreads; ++i)
        {
            threads[i].WaitForExit(false);
            if (runs[i].end > end)
                end = runs[i].end;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
        // What the last handoffs left behind, outside the timing.
        for (HandoffRing& ring : rings)
            ring.FreeAll<Allocator>();
    }
    state.SetItemsProcessed(state.iterations() * kMixedThreads * kMixedStepsPerThread);
}

BENCHMARK_TEMPLATE(SmallBlocks, KavexDefault)->Name("SmallBlocks/Kavex")->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK_TEMPLATE(SmallBlocks, Glibc)->Name("SmallBlocks/glibc")->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK_TEMPLATE(SmallBlocks, Mimalloc)->Name("SmallBlocks/mimalloc")->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK_TEMPLATE(TempScopes, KavexTemp)->Name("TempScopes/Kavex")->Threads(1)->UseRealTime();
BENCHMARK_TEMPLATE(TempScopes, Glibc)->Name("TempScopes/glibc")->Threads(1)->UseRealTime();
BENCHMARK_TEMPLATE(TempScopesOnEngineThreads, KavexTemp)
    ->Name("TempScopes8/Kavex")
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(TempScopesOnEngineThreads, Glibc)
    ->Name("TempScopes8/glibc")
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(MixedOnEngineThreads, KavexMixed)
    ->Name("Mixed8/Kavex")
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(MixedOnEngineThreads, AnchorMixed<Glibc>)
    ->Name("Mixed8/glibc")
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(MixedOnEngineThreads, AnchorMixed<Mimalloc>)
    ->Name("Mixed8/mimalloc")
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

const char* LibraryOf(void* function)
{
    Dl_info info;
    return dladdr(function, &info) != 0 && info.dli_fname != nullptr ? info.dli_fname : "?";
}
} // namespace

int main(int argc, char** argv)
{
    // As the player does: the main thread starts the memory manager and gets
    // its temporary stack before anything else runs.
    MemoryManager::StaticInitialize();
    benchmark::Initialize(&argc, argv);
    if (!LoadMimalloc())
    {
        fprintf(stderr, "cannot open %s: %s\n", KAVEX_MIMALLOC_LIBRARY, dlerror());
        return 1;
    }
    printf("malloc from %s, mi_malloc from %s\n", LibraryOf(reinterpret_cast<void*>(&malloc)),
           LibraryOf(reinterpret_cast<void*>(g_MiMalloc)));

    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    bench::PrintRatios(reporter,
                       {
                           {"SmallBlocks/Kavex/real_time/threads:1", "SmallBlocks/glibc/real_time/threads:1", 1.0},
                           {"SmallBlocks/Kavex/real_time/threads:8", "SmallBlocks/glibc/real_time/threads:8", 1.0},
                           {"SmallBlocks/Kavex/real_time/threads:1", "SmallBlocks/mimalloc/real_time/threads:1", 1.5},
                           {"SmallBlocks/Kavex/real_time/threads:8", "SmallBlocks/mimalloc/real_time/threads:8", 1.5},
                           {"TempScopes/Kavex/real_time/threads:1", "TempScopes/glibc/real_time/threads:1", 0.5},
                           {"TempScopes8/Kavex/manual_time", "TempScopes8/glibc/manual_time", 0.5},
                           {"Mixed8/Kavex/manual_time", "Mixed8/glibc/manual_time", 1.0},
                           {"Mixed8/Kavex/manual_time", "Mixed8/mimalloc/manual_time", 1.5},
                       });
    // How our small blocks scale: items per second at 8 threads over 1
    // thread, higher is better.
    double one, eight;
    if (reporter.ItemRate("SmallBlocks/Kavex/real_time/threads:1", one) &&
        reporter.ItemRate("SmallBlocks/Kavex/real_time/threads:8", eight))
        printf("  SmallBlocks/Kavex throughput, 8 threads over 1 thread %.2fx (goal at least 5.00x%s)\n",
               eight / one, eight / one >= 5.0 ? "" : ", missed");
    return 0;
}
