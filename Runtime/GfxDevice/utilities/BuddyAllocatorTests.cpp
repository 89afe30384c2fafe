#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/GfxDevice/utilities/BuddyAllocator.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"

namespace
{
unsigned BuddyShadowRoundUp(unsigned size, unsigned minimum)
{
    unsigned block = minimum;
    while (block < size)
        block *= 2;
    return block;
}

// An allocator beside a model of which minimum-size units are in use. Every
// allocation is checked against the model: it succeeds exactly when an
// aligned free range of its block size exists (freed buddies always merge,
// so a buddy allocator never misses one), its block is the request rounded
// up to a power of two, aligned to its size, inside the managed range and
// clear of every chunk still out. Empty() must hold exactly when no chunk
// is out.
class BuddyShadowFixture
{
public:
    BuddyShadowFixture(unsigned minBlock, unsigned maxBlock, unsigned blockCount)
        : m_Allocator(kMemGfxDevice, minBlock, maxBlock, blockCount), m_MinBlock(m_Allocator.GetMinBlockSize()),
          m_MaxBlock(m_Allocator.GetMaxBlockSize()),
          m_Owner(static_cast<size_t>(m_Allocator.GetBlockCount()) * m_MaxBlock / m_MinBlock, kNoOwner)
    {
    }

    ~BuddyShadowFixture()
    {
        while (!m_Live.empty())
            FreeLive(m_Live.size() - 1);
    }

    bool ModelFits(unsigned size) const
    {
        if (size > m_MaxBlock)
            return false;
        const size_t units = BuddyShadowRoundUp(size, m_MinBlock) / m_MinBlock;
        for (size_t start = 0; start + units <= m_Owner.size(); start += units)
        {
            bool free = true;
            for (size_t unit = start; free && unit < start + units; ++unit)
                free = m_Owner[unit] == kNoOwner;
            if (free)
                return true;
        }
        return false;
    }

    // The chunk (kInvalidChunk on failure), checked against the model.
    allocutil::Chunk Alloc(unsigned size)
    {
        const bool fits = ModelFits(size);
        const allocutil::Chunk chunk = m_Allocator.Alloc(size);
        CHECK_EQUAL(fits, chunk.IsValid());
        if (!chunk.IsValid())
        {
            CHECK_EQUAL(0u, m_Allocator.SizeOf(chunk));
            return chunk;
        }
        const unsigned block = m_Allocator.SizeOf(chunk);
        CHECK_EQUAL(BuddyShadowRoundUp(size, m_MinBlock), block);
        CHECK_EQUAL(0u, chunk.m_Offset % block);
        CHECK(static_cast<size_t>(chunk.m_Offset) + block <= m_Owner.size() * m_MinBlock);
        CHECK_EQUAL(chunk.m_Offset / m_MaxBlock, m_Allocator.BlockIndex(chunk));
        CHECK_EQUAL(chunk.m_Offset % m_MaxBlock, m_Allocator.BlockOffset(chunk));
        const size_t first = chunk.m_Offset / m_MinBlock;
        for (size_t unit = first; unit < first + block / m_MinBlock && unit < m_Owner.size(); ++unit)
        {
            CHECK_EQUAL(kNoOwner, m_Owner[unit]);
            m_Owner[unit] = static_cast<int>(m_Live.size());
        }
        m_Live.push_back(chunk);
        CHECK(!m_Allocator.Empty());
        return chunk;
    }

    // Frees the live chunk at position; the last one takes its place.
    void FreeLive(size_t position)
    {
        const allocutil::Chunk chunk = m_Live[position];
        const size_t first = chunk.m_Offset / m_MinBlock;
        for (size_t unit = first; unit < first + m_Allocator.SizeOf(chunk) / m_MinBlock; ++unit)
            m_Owner[unit] = kNoOwner;
        m_Live[position] = m_Live.back();
        m_Live.pop_back();
        m_Allocator.Free(chunk);
        CHECK_EQUAL(m_Live.empty(), m_Allocator.Empty());
    }

    static constexpr int kNoOwner = -1;
    allocutil::BuddyAllocator m_Allocator;
    const unsigned m_MinBlock;
    const unsigned m_MaxBlock;
    std::vector<int> m_Owner;
    std::vector<allocutil::Chunk> m_Live;
};

struct BuddyScenario
{
    unsigned minBlock, maxBlock, blockCount;
    // Steps separated by spaces: "aN" allocates N bytes and must succeed,
    // optionally followed by ":iK", ":oK" or ":sK" (its BlockIndex,
    // BlockOffset or SizeOf is K); "xN" allocates N bytes and must fail;
    // "fK" frees the chunk of the K-th successful allocation; "E" and "e":
    // Empty() is true or false.
    const char* steps;
};

void RunBuddyScenario(const BuddyScenario& scenario)
{
    BuddyShadowFixture fixture(scenario.minBlock, scenario.maxBlock, scenario.blockCount);
    std::vector<allocutil::Chunk> made;
    const std::string steps = scenario.steps;
    size_t at = 0;
    while (at < steps.size())
    {
        size_t end = steps.find(' ', at);
        if (end == std::string::npos)
            end = steps.size();
        const std::string step = steps.substr(at, end - at);
        at = end + 1;
        if (step.empty())
            continue;
        char* rest = nullptr;
        const unsigned long value = std::strtoul(step.c_str() + 1, &rest, 10);
        switch (step[0])
        {
            case 'a':
            case 'x':
            {
                const allocutil::Chunk chunk = fixture.Alloc(static_cast<unsigned>(value));
                CHECK_MSG(chunk.IsValid() == (step[0] == 'a'), step.c_str());
                if (!chunk.IsValid())
                    break;
                made.push_back(chunk);
                while (*rest == ':')
                {
                    const char probe = rest[1];
                    const unsigned long expected = std::strtoul(rest + 2, &rest, 10);
                    const unsigned actual = probe == 'i'   ? fixture.m_Allocator.BlockIndex(chunk)
                                            : probe == 'o' ? fixture.m_Allocator.BlockOffset(chunk)
                                                           : fixture.m_Allocator.SizeOf(chunk);
                    CHECK_MSG(expected == actual, step.c_str());
                }
                break;
            }
            case 'f':
                for (size_t live = 0; live < fixture.m_Live.size(); ++live)
                    if (fixture.m_Live[live] == made.at(value))
                    {
                        fixture.FreeLive(live);
                        break;
                    }
                break;
            case 'E':
            case 'e':
                CHECK_MSG(fixture.m_Allocator.Empty() == (step[0] == 'E'), step.c_str());
                break;
            default:
                CHECK_MSG(false, ("unknown step " + step).c_str());
        }
    }
}
} // namespace

UNIT_TEST_SUITE(BuddyAllocator)
{
    PARAMETRIC_TEST_SOURCE(Scenario_MatchesTheModelAndItsProbes, (BuddyScenario))
    {
        testCase.WithName("OneMinimumBlock").WithValues(BuddyScenario{4, 4, 1, "E a4:s4 e x4 x1 f0 E a4"});
        testCase.WithName("HalvesOfOneBlock").WithValues(BuddyScenario{4, 8, 1, "a4:o0 x8 a4:o4 x4"});
        testCase.WithName("FreedHalvesMerge").WithValues(BuddyScenario{4, 8, 1, "a4 a4 x8 f0 x8 f1 E a8:s8"});
        testCase.WithName("EmptyOnlyOnceAllIsFreed")
            .WithValues(BuddyScenario{1, 2, 3, "E a1 e a1 e a1 e a1 e a1 e a1 e x1 f0 f1 e f2 f3 f4 e f5 E"});
        testCase.WithName("SizeOfIsTheRoundedBlock")
            .WithValues(BuddyScenario{8, 16, 2, "a16:s16 a16:s16 f0 a1:s8 a8:s8 x0"});
        testCase.WithName("TopBlocksOfMinimumSize").WithValues(BuddyScenario{1, 1, 2, "a1:i0 a1:i1 x1 x0"});
        testCase.WithName("OffsetsInsideATopBlock").WithValues(BuddyScenario{1, 2, 2, "a2:i0:o0 a1:i1:o0 a1:i1:o1"});
        testCase.WithName("LowerHalvesAndLowestTopBlocksFirst")
            .WithValues(BuddyScenario{8, 16, 4, "a8:i0 a8:i0 a16:i1 a8:i2 f3 a16:i2 a16:i3 x1"});
        // The upper top block of the bitmaps' power of two never becomes free.
        testCase.WithName("BlockCountNotAPowerOfTwo")
            .WithValues(BuddyScenario{8, 16, 3, "a16:i0 a16:i1 a16:i2 x16 x8 f1 a8:i1:o0 a8:i1:o8"});
        testCase.WithName("SizesRoundUpToPowersOfTwo")
            .WithValues(
                BuddyScenario{3, 60, 1, "a64:s64 x1 f0 a0:s4:o0 a5:s8:o8 a3:s4:o4 a17:s32:o32 a9:s16:o16 x33 x1"});
        testCase.WithName("OversizeRequestsFail").WithValues(BuddyScenario{4, 64, 4, "x65 x4294967295 a64 e f0 E"});
        testCase.WithName("DeepSplitMergesAllTheWayUp")
            .WithValues(BuddyScenario{1, 1024, 1, "a1:o0 a1:o1 a512:o512 x512 f1 f0 x1024 f2 E a1024:s1024"});
    }
    PARAMETRIC_TEST(Scenario_MatchesTheModelAndItsProbes, (BuddyScenario scenario))
    {
        RunBuddyScenario(scenario);
    }

    TEST(InvalidChunk_HasNoSizeAndFreeingItDoesNothing)
    {
        allocutil::BuddyAllocator allocator(kMemGfxDevice, 4, 64, 1);
        CHECK_EQUAL(0u, allocator.SizeOf(allocutil::kInvalidChunk));
        allocator.Free(allocutil::kInvalidChunk);
        CHECK(allocator.Empty());
        CHECK_EQUAL(64u, allocator.SizeOf(allocator.Alloc(64)));
    }

    TEST(ChunkOf_SixtyFourMebibyteRange_KeepsItsTopOffset)
    {
        // The last byte of the largest range still fits the 26 offset bits.
        BuddyShadowFixture fixture(1u << 20, 1u << 20, 64);
        std::vector<allocutil::Chunk> chunks;
        for (int i = 0; i < 64; ++i)
            chunks.push_back(fixture.Alloc(1));
        CHECK_EQUAL(63u << 20, chunks.back().m_Offset);
        CHECK_EQUAL(63u, fixture.m_Allocator.BlockIndex(chunks.back()));
        CHECK(!fixture.m_Allocator.Alloc(1).IsValid());
    }

    // Ranges over 2^26 bytes would wrap chunk offsets into other chunks.
    PARAMETRIC_TEST_SOURCE(Construct_RangeOverTheOffsetLimit_IsRefused, (unsigned, unsigned, unsigned, bool))
    {
        testCase.WithName("OneBlockOfTheLimit").WithValues(1u, 1u << 26, 1u, true);
        testCase.WithName("ThreeBlocksBelowTheLimit").WithValues(16u, 1u << 24, 3u, true);
        testCase.WithName("SixtyFourBlocksOfTheLimit").WithValues(16u, 1u << 20, 64u, true);
        testCase.WithName("SixtyFiveBlocks").WithValues(16u, 1u << 20, 65u, false);
        testCase.WithName("TwoBlocksOfTheLimit").WithValues(1u, 1u << 26, 2u, false);
        testCase.WithName("MaximumRoundsOverTheLimit").WithValues(1u, (1u << 26) + 1, 1u, false);
        testCase.WithName("MinimumAloneOverTheLimit").WithValues(1u << 27, 0u, 1u, false);
        testCase.WithName("MaximumRoundsPast32Bits").WithValues(0u, 0xFFFFFFFFu, 1u, false);
        testCase.WithName("BlockCountPast32Bits").WithValues(1u, 1u << 26, 0xFFFFFFFFu, false);
        testCase.WithName("ManyTinyBlocks").WithValues(1u, 1u, 0xFFFFFFFFu, false);
    }
    PARAMETRIC_TEST(Construct_RangeOverTheOffsetLimit_IsRefused,
                    (unsigned minBlock, unsigned maxBlock, unsigned blockCount, bool accepted))
    {
        if (!accepted)
            ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "BuddyAllocator:");
        allocutil::BuddyAllocator allocator(kMemGfxDevice, minBlock, maxBlock, blockCount);
        CHECK_EQUAL(accepted, allocator.IsValid());
        CHECK(allocator.Empty());
        const allocutil::Chunk chunk = allocator.Alloc(1);
        CHECK_EQUAL(accepted, chunk.IsValid());
        allocator.Free(chunk);
        CHECK(allocator.Empty());
    }

    TEST(AlternatingSmallChunks_AroundAHeldBlock_NeverOverlap)
    {
        // 256 bytes; a 32-byte chunk is held, freed at step 7 and taken
        // again at step 21 while thirty chunks of 3 and 7 bytes come and stay.
        BuddyShadowFixture fixture(4, 64, 4);
        allocutil::Chunk held = fixture.Alloc(32);
        CHECK(held.IsValid());
        for (int step = 0; step < 30; ++step)
        {
            if (step == 7)
                fixture.FreeLive(0);
            if (step == 21)
                CHECK(fixture.Alloc(32).IsValid());
            CHECK(fixture.Alloc(step % 2 == 0 ? 3 : 7).IsValid());
        }
    }

    PARAMETRIC_TEST_SOURCE(RandomAllocsAndFrees_MatchTheModel, (unsigned, unsigned, unsigned, unsigned))
    {
        testCase.WithValues(1u, 2u, 3u, 1u);
        testCase.WithValues(4u, 64u, 4u, 2u);
        testCase.WithValues(8u, 16u, 3u, 3u);
        testCase.WithValues(1u, 1024u, 5u, 4u);
        testCase.WithValues(16u, 4096u, 7u, 5u);
        testCase.WithValues(32u, 32u, 40u, 6u);
        testCase.WithValues(2u, 256u, 33u, 7u);
    }
    PARAMETRIC_TEST(RandomAllocsAndFrees_MatchTheModel,
                    (unsigned minBlock, unsigned maxBlock, unsigned blockCount, unsigned seed))
    {
        BuddyShadowFixture fixture(minBlock, maxBlock, blockCount);
        std::mt19937 random(seed);
        // Sizes up to a quarter past the maximum, so that oversize requests
        // come too; frees a little less often than allocations, so that the
        // range fills and drains.
        std::uniform_int_distribution<unsigned> size(0, maxBlock + maxBlock / 4);
        for (int step = 0; step < 3000; ++step)
        {
            const bool drain = (step / 500) % 2 == 1;
            if (!fixture.m_Live.empty() && random() % 100 < (drain ? 70u : 40u))
                fixture.FreeLive(random() % fixture.m_Live.size());
            else
                fixture.Alloc(size(random) >> (random() % 4));
        }
        while (!fixture.m_Live.empty())
            fixture.FreeLive(random() % fixture.m_Live.size());
        // Everything merged back: every top block is whole again.
        for (unsigned block = 0; block < blockCount; ++block)
            CHECK(fixture.Alloc(maxBlock).IsValid());
    }

    TEST(ThreadsAllocatingAndFreeingAtOnce_NeverShareAUnit)
    {
        const unsigned kMinBlock = 16, kMaxBlock = 4096, kBlockCount = 8;
        const int kThreads = 4, kSteps = 3000;
        allocutil::BuddyAllocator allocator(kMemGfxDevice, kMinBlock, kMaxBlock, kBlockCount);
        // Each minimum unit's owner (thread + 1, 0 for none), claimed by
        // compare-exchange: a unit claimed twice is an overlap.
        std::vector<Kavex::atomic_word> owner(kBlockCount * kMaxBlock / kMinBlock, 0);
        Kavex::atomic_word overlaps = 0, badChunks = 0, ready = 0, go = 0;

        auto run = [&](int thread)
        {
            std::mt19937 random(100 + thread);
            std::vector<allocutil::Chunk> held;
            Kavex::atomic_fetch_add_explicit(&ready, 1, Kavex::memory_order_release);
            while (Kavex::atomic_load_explicit(&go, Kavex::memory_order_acquire) == 0)
                std::this_thread::yield();
            for (int step = 0; step < kSteps; ++step)
            {
                if (!held.empty() && (held.size() >= 12 || random() % 2 == 0))
                {
                    const size_t pick = random() % held.size();
                    const allocutil::Chunk chunk = held[pick];
                    held[pick] = held.back();
                    held.pop_back();
                    const unsigned first = chunk.m_Offset / kMinBlock;
                    for (unsigned unit = first; unit < first + allocator.SizeOf(chunk) / kMinBlock; ++unit)
                        Kavex::atomic_store_explicit(&owner[unit], 0, Kavex::memory_order_relaxed);
                    allocator.Free(chunk);
                    continue;
                }
                const unsigned size = 1 + random() % (kMaxBlock >> (random() % 8));
                const allocutil::Chunk chunk = allocator.Alloc(size);
                if (!chunk.IsValid())
                    continue; // the range may be full or a split under way
                const unsigned block = allocator.SizeOf(chunk);
                if (block < size || chunk.m_Offset % block != 0 || chunk.m_Offset + block > owner.size() * kMinBlock)
                {
                    Kavex::atomic_fetch_add_explicit(&badChunks, 1, Kavex::memory_order_relaxed);
                    continue;
                }
                const unsigned first = chunk.m_Offset / kMinBlock;
                for (unsigned unit = first; unit < first + block / kMinBlock; ++unit)
                {
                    Kavex::atomic_word none = 0;
                    if (!Kavex::atomic_compare_exchange_strong_explicit(
                            &owner[unit], &none, thread + 1, Kavex::memory_order_relaxed, Kavex::memory_order_relaxed))
                        Kavex::atomic_fetch_add_explicit(&overlaps, 1, Kavex::memory_order_relaxed);
                }
                held.push_back(chunk);
            }
            for (const allocutil::Chunk chunk : held)
            {
                const unsigned first = chunk.m_Offset / kMinBlock;
                for (unsigned unit = first; unit < first + allocator.SizeOf(chunk) / kMinBlock; ++unit)
                    Kavex::atomic_store_explicit(&owner[unit], 0, Kavex::memory_order_relaxed);
                allocator.Free(chunk);
            }
        };

        std::vector<std::thread> threads;
        for (int thread = 0; thread < kThreads; ++thread)
            threads.emplace_back(run, thread);
        // Start together once all are running, so that their steps interleave.
        while (Kavex::atomic_load_explicit(&ready, Kavex::memory_order_acquire) != kThreads)
            std::this_thread::yield();
        Kavex::atomic_store_explicit(&go, 1, Kavex::memory_order_release);
        for (std::thread& thread : threads)
            thread.join();

        CHECK_EQUAL(0, overlaps);
        CHECK_EQUAL(0, badChunks);
        // Every free merged back up, whichever thread freed the buddy.
        CHECK(allocator.Empty());
        for (unsigned block = 0; block < kBlockCount; ++block)
            CHECK_EQUAL(block, allocator.BlockIndex(allocator.Alloc(kMaxBlock)));
    }
}
