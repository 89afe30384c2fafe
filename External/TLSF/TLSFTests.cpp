#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "External/TLSF/TLSF.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"

namespace
{
struct WalkedBlock
{
    uintptr_t address;
    size_t size;
    bool used;
};

void CollectBlock(void* ptr, size_t size, int used, void* user)
{
    static_cast<std::vector<WalkedBlock>*>(user)->push_back({reinterpret_cast<uintptr_t>(ptr), size, used != 0});
}

// A heap over a region of its own, with views of its blocks.
class HeapFixture
{
public:
    explicit HeapFixture(size_t bytes = 256 * 1024) : m_Memory(bytes), m_Heap(tlsf_create(m_Memory.data(), bytes))
    {
        m_InitialFree = Blocks().at(0).size;
    }

    std::vector<WalkedBlock> Blocks() const
    {
        std::vector<WalkedBlock> blocks;
        tlsf_walk_heap(m_Heap, CollectBlock, &blocks);
        return blocks;
    }

    // True when the heap is back to the single free block it started with.
    bool IsPristine() const
    {
        const std::vector<WalkedBlock> blocks = Blocks();
        return blocks.size() == 1 && !blocks[0].used && blocks[0].size == m_InitialFree;
    }

    size_t CountFree() const
    {
        size_t count = 0;
        for (const WalkedBlock& b : Blocks())
            count += b.used ? 0 : 1;
        return count;
    }

    std::vector<unsigned char> m_Memory;
    tlsf_t m_Heap;
    size_t m_InitialFree;
};

void FillTlsfBlock(void* p, size_t bytes, unsigned char seed)
{
    unsigned char* c = static_cast<unsigned char*>(p);
    for (size_t i = 0; i < bytes; ++i)
        c[i] = static_cast<unsigned char>(seed + i * 7);
}

bool Holds(const void* p, size_t bytes, unsigned char seed)
{
    const unsigned char* c = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < bytes; ++i)
        if (c[i] != static_cast<unsigned char>(seed + i * 7))
            return false;
    return true;
}

// The pool request the dynamic heap makes for size bytes at align: header
// and padding added, then rounded to the width of its size class.
size_t EngineRoundedRequest(size_t size, size_t align)
{
    const size_t real = size + align + 11;
    if (real <= 32)
        return real;
    const size_t step = size_t(1) << (63 - __builtin_clzll(real) - 5);
    return (real + step - 1) & ~(step - 1);
}

size_t* SizeWordOf(void* payload)
{
    return reinterpret_cast<size_t*>(payload) - 1;
}

void** BoundaryTagOf(void* payload)
{
    return reinterpret_cast<void**>(payload) - 2;
}
} // namespace

UNIT_TEST_SUITE(TLSF)
{
    TEST(Create_RefusesRegionsThatCannotHoldABlock)
    {
        std::vector<unsigned char> memory(64 * 1024);
        CHECK_NULL(tlsf_create(nullptr, memory.size()));
        CHECK_NULL(tlsf_create(memory.data(), 0));
        CHECK_NULL(tlsf_create(memory.data(), 1024));

        // Find the smallest region that works: it is one minimal free block.
        size_t bytes = 1024;
        while (tlsf_create(memory.data(), bytes) == nullptr)
            bytes += 8;
        tlsf_t heap = tlsf_create(memory.data(), bytes);
        std::vector<WalkedBlock> blocks;
        tlsf_walk_heap(heap, CollectBlock, &blocks);
        CHECK_EQUAL(1u, blocks.size());
        CHECK_EQUAL(24u, blocks.at(0).size);
        CHECK_EQUAL(0, tlsf_check_heap(heap));
        CHECK_NOT_NULL(tlsf_malloc(heap, 24));
        CHECK_NULL(tlsf_malloc(heap, 1));
        CHECK_NULL(tlsf_create(memory.data(), bytes - 8));
    }

    TEST(Create_OverMisalignedMemory_KeepsBlocksInsideTheRegion)
    {
        std::vector<unsigned char> memory(8 * 1024 + 16, 0x5c);
        unsigned char* begin = memory.data() + 3;
        const size_t bytes = 8 * 1024 + 5;
        tlsf_t heap = tlsf_create(begin, bytes);
        CHECK_NOT_NULL(heap);
        CHECK_EQUAL(0u, reinterpret_cast<uintptr_t>(heap) % 8);
        std::vector<WalkedBlock> blocks;
        tlsf_walk_heap(heap, CollectBlock, &blocks);
        CHECK_EQUAL(1u, blocks.size());
        size_t count = 0;
        while (void* p = tlsf_malloc(heap, 24))
        {
            CHECK(static_cast<unsigned char*>(p) + tlsf_block_size(p) <= begin + bytes);
            FillTlsfBlock(p, tlsf_block_size(p), 1);
            ++count;
        }
        CHECK(count > 32);
        CHECK_EQUAL(0, tlsf_check_heap(heap));
        CHECK_EQUAL(0x5c, memory[0]);
        CHECK_EQUAL(0x5c, memory[memory.size() - 1]);
    }

    TEST_FIXTURE(HeapFixture, NewHeap_IsOneHealthyFreeBlock)
    {
        CHECK_EQUAL(0, tlsf_check_heap(m_Heap));
        const std::vector<WalkedBlock> blocks = Blocks();
        CHECK_EQUAL(1u, blocks.size());
        CHECK(!blocks.at(0).used);
        // The control structure and the end marker take a few kilobytes.
        CHECK(m_InitialFree > m_Memory.size() - 8 * 1024);
        CHECK(blocks.at(0).address + m_InitialFree <= reinterpret_cast<uintptr_t>(m_Memory.data() + m_Memory.size()));
    }

    TEST(RequestAdjustment_RoundsToEightWithMinimumOf24)
    {
        struct Case
        {
            size_t bytes;
            size_t blockSize;
        };
        const Case cases[] = {{0, 24},    {1, 24},      {23, 24},     {24, 24},     {25, 32},      {100, 104},
                              {255, 256}, {1024, 1024}, {1025, 1032}, {1056, 1056}, {70001, 70008}};
        for (const Case& c : cases)
        {
            HeapFixture heap;
            void* p = tlsf_malloc(heap.m_Heap, c.bytes);
            CHECK_NOT_NULL(p);
            CHECK_EQUAL(c.blockSize, tlsf_block_size(p));
            CHECK_EQUAL(0u, reinterpret_cast<uintptr_t>(p) % 8);
        }
        CHECK_EQUAL(0u, tlsf_block_size(nullptr));
    }

    TEST(EngineRoundedRequests_GetBlocksOfExactlyThatSize)
    {
        // The dynamic heap's figures rest on this: usable = block - 12 - padding.
        HeapFixture heap(1024 * 1024);
        const size_t sizes[] = {1024, 250, 300, 4000, 51200, 65536, 100000};
        const size_t aligns[] = {16, 32, 64};
        for (size_t align : aligns)
            for (size_t size : sizes)
            {
                const size_t rounded = EngineRoundedRequest(size, align);
                void* p = tlsf_memalign(heap.m_Heap, align, rounded);
                CHECK_NOT_NULL(p);
                CHECK_EQUAL(0u, reinterpret_cast<uintptr_t>(p) % align);
                CHECK_EQUAL(rounded, tlsf_block_size(p));
            }
        const size_t rounded1024 = EngineRoundedRequest(1024, 16);
        CHECK_EQUAL(1056u, rounded1024);
        void* p = tlsf_memalign(heap.m_Heap, 16, rounded1024);
        const size_t padding = 4; // header of 12 bytes ends on the 16-byte boundary
        CHECK_EQUAL(1040u, tlsf_block_size(p) - 12 - padding);
        CHECK_EQUAL(0, tlsf_check_heap(heap.m_Heap));
    }

    TEST_FIXTURE(HeapFixture, Memalign_EveryAlignment_GivesAlignedDisjointBlocks)
    {
        const size_t sizes[] = {1, 24, 40, 250, 1000, 3000};
        std::vector<void*> live;
        unsigned char seed = 0;
        for (size_t align = 8; align <= 4096; align *= 2)
            for (size_t size : sizes)
            {
                void* p = tlsf_memalign(m_Heap, align, size);
                CHECK_NOT_NULL(p);
                if (p == nullptr)
                    continue;
                CHECK_EQUAL(0u, reinterpret_cast<uintptr_t>(p) % align);
                CHECK(tlsf_block_size(p) >= size);
                FillTlsfBlock(p, tlsf_block_size(p), seed++);
                live.push_back(p);
            }
        CHECK_EQUAL(0, tlsf_check_heap(m_Heap));
        seed = 0;
        for (void* p : live)
            CHECK(Holds(p, tlsf_block_size(p), seed++));

        std::vector<WalkedBlock> used;
        for (const WalkedBlock& b : Blocks())
            if (b.used)
                used.push_back(b);
        CHECK_EQUAL(live.size(), used.size());
        for (size_t i = 1; i < used.size(); ++i)
            CHECK(used[i - 1].address + used[i - 1].size <= used[i].address);

        for (void* p : live)
            tlsf_free(m_Heap, p);
        CHECK(IsPristine());
    }

    TEST_FIXTURE(HeapFixture, Memalign_RejectsAlignmentsThatAreNotPowersOfTwo)
    {
        CHECK_NULL(tlsf_memalign(m_Heap, 3, 100));
        CHECK_NULL(tlsf_memalign(m_Heap, 24, 100));
        CHECK_NULL(tlsf_memalign(m_Heap, size_t(1) << 40, 100));
        void* p = tlsf_memalign(m_Heap, 0, 100);
        CHECK_NOT_NULL(p);
        CHECK_EQUAL(0u, reinterpret_cast<uintptr_t>(p) % 8);
        CHECK_NOT_NULL(tlsf_memalign(m_Heap, 4, 100));
        CHECK_EQUAL(0, tlsf_check_heap(m_Heap));
    }

    TEST_FIXTURE(HeapFixture, Free_InEveryOrder_CoalescesBackToOneBlock)
    {
        // Sizes that leave the tail free and put blocks of different classes
        // side by side; the alignments create leading gap blocks as well.
        const size_t sizes[] = {100, 3000, 24, 700, 64};
        const size_t aligns[] = {8, 64, 8, 256, 16};
        int order[] = {0, 1, 2, 3, 4};
        int permutations = 0;
        do
        {
            void* blocks[5];
            for (int i = 0; i < 5; ++i)
                blocks[i] = tlsf_memalign(m_Heap, aligns[i], sizes[i]);
            for (int i = 0; i < 5; ++i)
            {
                tlsf_free(m_Heap, blocks[order[i]]);
                CHECK_EQUAL(0, tlsf_check_heap(m_Heap));
            }
            CHECK(IsPristine());
            ++permutations;
        } while (std::next_permutation(order, order + 5));
        CHECK_EQUAL(120, permutations);
    }

    TEST_FIXTURE(HeapFixture, Free_MergesWithBothNeighboursImmediately)
    {
        void* a = tlsf_malloc(m_Heap, 200);
        void* b = tlsf_malloc(m_Heap, 200);
        void* c = tlsf_malloc(m_Heap, 200);
        void* d = tlsf_malloc(m_Heap, 200);
        tlsf_free(m_Heap, a);
        tlsf_free(m_Heap, c);
        CHECK_EQUAL(3u, CountFree()); // a, c and the tail
        tlsf_free(m_Heap, b);
        CHECK_EQUAL(2u, CountFree());
        // a, b and c are one block again: the two headers went back to it.
        const std::vector<WalkedBlock> blocks = Blocks();
        CHECK_EQUAL(reinterpret_cast<uintptr_t>(a), blocks.at(0).address);
        CHECK_EQUAL(3u * 200 + 2 * 8, blocks.at(0).size);
        CHECK(!blocks.at(0).used);
        CHECK(blocks.at(1).used);
        tlsf_free(m_Heap, d);
        CHECK(IsPristine());
        tlsf_free(m_Heap, nullptr);
        CHECK(IsPristine());
    }

    TEST_FIXTURE(HeapFixture, Exhaustion_ReturnsNull_AndTheHeapRecovers)
    {
        std::vector<void*> live;
        while (void* p = tlsf_malloc(m_Heap, 992))
            live.push_back(p);
        CHECK(live.size() > 200);
        CHECK_EQUAL(0, tlsf_check_heap(m_Heap));
        CHECK_NULL(tlsf_memalign(m_Heap, 4096, 992));
        CHECK_NULL(tlsf_malloc(m_Heap, m_InitialFree + 8));
        CHECK_NULL(tlsf_malloc(m_Heap, tlsf_block_size_max));
        CHECK_NULL(tlsf_malloc(m_Heap, size_t(1) << 40));
        CHECK_NULL(tlsf_malloc(m_Heap, SIZE_MAX));
        CHECK_NULL(tlsf_memalign(m_Heap, 1 << 20, 16));
        tlsf_free(m_Heap, live[live.size() / 2]);
        live[live.size() / 2] = tlsf_malloc(m_Heap, 992);
        CHECK_NOT_NULL(live[live.size() / 2]);
        for (void* p : live)
            tlsf_free(m_Heap, p);
        CHECK(IsPristine());
    }

    TEST_FIXTURE(HeapFixture, LargestRequest_IsTheFreeBlocksClassBoundary)
    {
        // A request is served only from a class whose every block holds it:
        // the largest that the one free block serves is its class's lower
        // bound, and 8 bytes more need the next class up.
        const size_t width = size_t(1) << (63 - __builtin_clzll(m_InitialFree) - 5);
        const size_t boundary = m_InitialFree & ~(width - 1);
        CHECK_NULL(tlsf_malloc(m_Heap, boundary + 8));
        void* p = tlsf_malloc(m_Heap, boundary);
        CHECK_NOT_NULL(p);
        CHECK_EQUAL(boundary, tlsf_block_size(p));
        CHECK_EQUAL(0, tlsf_check_heap(m_Heap));
        tlsf_free(m_Heap, p);
        CHECK(IsPristine());
    }

    TEST_FIXTURE(HeapFixture, WalkHeap_CoversTheRegionWithoutGaps)
    {
        std::vector<void*> live;
        for (size_t i = 0; i < 40; ++i)
            live.push_back(tlsf_memalign(m_Heap, size_t(8) << (i % 6), 50 + i * 37));
        for (size_t i = 0; i < live.size(); i += 3)
            tlsf_free(m_Heap, live[i]);
        const std::vector<WalkedBlock> blocks = Blocks();
        size_t covered = 0;
        for (size_t i = 0; i < blocks.size(); ++i)
        {
            covered += blocks[i].size + 8;
            if (i > 0)
                CHECK_EQUAL(blocks[i - 1].address + blocks[i - 1].size + 8, blocks[i].address);
        }
        CHECK_EQUAL(m_InitialFree + 8, covered);
        tlsf_walk_heap(m_Heap, nullptr, nullptr);
    }

    TEST_FIXTURE(HeapFixture, RequestOnAClassBoundary_ReusesAHoleOfThatClass)
    {
        // A hole of 1048 bytes lies in the class [1024, 1056).
        void* hole = tlsf_malloc(m_Heap, 1048);
        void* guard = tlsf_malloc(m_Heap, 24);
        tlsf_free(m_Heap, hole);
        void* p = tlsf_malloc(m_Heap, 1024);
        CHECK(p == hole);
        CHECK_EQUAL(1048u, tlsf_block_size(p)); // 24 bytes spare: too few to split
        tlsf_free(m_Heap, p);
        tlsf_free(m_Heap, guard);
        CHECK(IsPristine());
    }

    TEST_FIXTURE(HeapFixture, RequestInsideAClass_NeverGetsASmallerBlockOfThatClass)
    {
        struct Case
        {
            size_t hole;
            size_t request;
        };
        // Each pair shares a class; the hole is too small for the request.
        const Case cases[] = {{1032, 1040}, {8200, 8400}, {2056, 2100}, {65600, 66000}};
        for (const Case& c : cases)
        {
            void* hole = tlsf_malloc(m_Heap, c.hole);
            void* guard = tlsf_malloc(m_Heap, 24);
            tlsf_free(m_Heap, hole);
            void* p = tlsf_malloc(m_Heap, c.request);
            CHECK_NOT_NULL(p);
            CHECK(p != hole);
            CHECK(tlsf_block_size(p) >= c.request);
            tlsf_free(m_Heap, p);
            tlsf_free(m_Heap, guard);
            CHECK(IsPristine());
        }
    }

    TEST_FIXTURE(HeapFixture, LinearClasses_BelowTheFirstPowerSplit)
    {
        // Below 256 bytes every multiple of 8 is a class of its own, so a
        // hole is reused by exactly its size and by nothing larger.
        void* hole = tlsf_malloc(m_Heap, 128);
        void* guard = tlsf_malloc(m_Heap, 24);
        tlsf_free(m_Heap, hole);
        void* larger = tlsf_malloc(m_Heap, 136);
        CHECK(larger != hole);
        void* exact = tlsf_malloc(m_Heap, 121);
        CHECK(exact == hole);
        tlsf_free(m_Heap, exact);
        tlsf_free(m_Heap, larger);
        tlsf_free(m_Heap, guard);
        CHECK(IsPristine());
    }

    TEST_FIXTURE(HeapFixture, CheckHeap_ReportsDamagedTagsAndFlags)
    {
        void* a = tlsf_malloc(m_Heap, 200);
        void* b = tlsf_malloc(m_Heap, 200);
        void* c = tlsf_malloc(m_Heap, 200);
        tlsf_free(m_Heap, b);
        CHECK_EQUAL(0, tlsf_check_heap(m_Heap));

        size_t* freeWord = SizeWordOf(b);
        size_t* nextWord = SizeWordOf(c);
        void** tag = BoundaryTagOf(c);
        const size_t freeSaved = *freeWord;
        const size_t nextSaved = *nextWord;
        void* tagSaved = *tag;

        *freeWord &= ~size_t(1); // free block marked used
        CHECK(tlsf_check_heap(m_Heap) > 0);
        *freeWord = freeSaved;
        *nextWord &= ~size_t(2); // successor forgets its free predecessor
        CHECK(tlsf_check_heap(m_Heap) > 0);
        *nextWord = nextSaved;
        *tag = a; // boundary tag names the wrong block
        CHECK(tlsf_check_heap(m_Heap) > 0);
        *tag = tagSaved;
        *freeWord = freeSaved + 8; // size that no longer fits its class's list
        CHECK(tlsf_check_heap(m_Heap) > 0);
        *freeWord = freeSaved;
        CHECK_EQUAL(0, tlsf_check_heap(m_Heap));
        tlsf_free(m_Heap, a);
        tlsf_free(m_Heap, c);
        CHECK(IsPristine());
    }

    TEST_FIXTURE(HeapFixture, ReallocAlign_NullAndZero)
    {
        void* p = tlsf_realloc_align(m_Heap, nullptr, 64, 300);
        CHECK_NOT_NULL(p);
        CHECK_EQUAL(0u, reinterpret_cast<uintptr_t>(p) % 64);
        CHECK_NULL(tlsf_realloc_align(m_Heap, p, 64, 0));
        CHECK(IsPristine());
    }

    TEST_FIXTURE(HeapFixture, ReallocAlign_ShrinksInPlace_AndReleasesTheTail)
    {
        void* p = tlsf_malloc(m_Heap, 2000);
        void* guard = tlsf_malloc(m_Heap, 24);
        FillTlsfBlock(p, 500, 9);
        void* q = tlsf_realloc_align(m_Heap, p, 8, 500);
        CHECK(q == p);
        CHECK_EQUAL(504u, tlsf_block_size(q));
        CHECK(Holds(q, 500, 9));
        CHECK_EQUAL(2u, CountFree());
        // A shrink that leaves too little to be a block keeps the size.
        CHECK(tlsf_realloc_align(m_Heap, q, 8, 480) == q);
        CHECK_EQUAL(504u, tlsf_block_size(q));
        CHECK_EQUAL(0, tlsf_check_heap(m_Heap));
        tlsf_free(m_Heap, q);
        tlsf_free(m_Heap, guard);
        CHECK(IsPristine());
    }

    TEST_FIXTURE(HeapFixture, ReallocAlign_ShrinkMergesTheTailWithAFreeSuccessor)
    {
        void* p = tlsf_malloc(m_Heap, 2000);
        void* next = tlsf_malloc(m_Heap, 400);
        void* guard = tlsf_malloc(m_Heap, 24);
        tlsf_free(m_Heap, next);
        CHECK(tlsf_realloc_align(m_Heap, p, 8, 1000) == p);
        CHECK_EQUAL(0, tlsf_check_heap(m_Heap));
        CHECK_EQUAL(2u, CountFree()); // the tail joined the freed successor
        tlsf_free(m_Heap, p);
        tlsf_free(m_Heap, guard);
        CHECK(IsPristine());
    }

    TEST_FIXTURE(HeapFixture, ReallocAlign_GrowsIntoAFreeSuccessor)
    {
        struct Case
        {
            size_t grow;
            size_t expectedSize;
            bool tailReleased;
        };
        // The successor has 600 bytes; with its header the block can reach 1208.
        const Case cases[] = {{800, 800, true}, {1208, 1208, false}, {1190, 1208, false}};
        for (const Case& c : cases)
        {
            // The guard is too large for the gap block below p, so it lies
            // behind the successor.
            void* p = tlsf_memalign(m_Heap, 64, 600);
            void* next = tlsf_malloc(m_Heap, 600);
            void* guard = tlsf_malloc(m_Heap, 200);
            FillTlsfBlock(p, 600, 3);
            tlsf_free(m_Heap, next);
            const size_t freeBefore = CountFree();
            void* q = tlsf_realloc_align(m_Heap, p, 64, c.grow);
            CHECK(q == p);
            CHECK_EQUAL(c.expectedSize, tlsf_block_size(q));
            CHECK(Holds(q, 600, 3));
            CHECK_EQUAL(c.tailReleased ? freeBefore : freeBefore - 1, CountFree());
            CHECK_EQUAL(0, tlsf_check_heap(m_Heap));
            tlsf_free(m_Heap, q);
            tlsf_free(m_Heap, guard);
            CHECK(IsPristine());
        }
    }

    TEST_FIXTURE(HeapFixture, ReallocAlign_MovesWhenItCannotStay)
    {
        struct Case
        {
            size_t align;
            size_t grow;
        };
        // Grow past a used successor; or keep the size but ask for an
        // alignment the block does not have.
        const Case cases[] = {{8, 5000}, {4096, 600}};
        for (const Case& c : cases)
        {
            void* p = tlsf_malloc(m_Heap, 600);
            void* guard = tlsf_malloc(m_Heap, 24);
            if (c.align > 8 && reinterpret_cast<uintptr_t>(p) % c.align == 0)
            {
                // Make the block misaligned for the case.
                tlsf_free(m_Heap, guard);
                tlsf_free(m_Heap, p);
                void* shift = tlsf_malloc(m_Heap, 24);
                p = tlsf_malloc(m_Heap, 600);
                guard = tlsf_malloc(m_Heap, 24);
                tlsf_free(m_Heap, shift);
            }
            FillTlsfBlock(p, 600, 5);
            void* q = tlsf_realloc_align(m_Heap, p, c.align, c.grow);
            CHECK_NOT_NULL(q);
            CHECK(q != p);
            CHECK_EQUAL(0u, reinterpret_cast<uintptr_t>(q) % c.align);
            CHECK(tlsf_block_size(q) >= c.grow);
            CHECK(Holds(q, 600, 5));
            CHECK_EQUAL(0, tlsf_check_heap(m_Heap));
            tlsf_free(m_Heap, q);
            tlsf_free(m_Heap, guard);
            CHECK(IsPristine());
        }
    }

    TEST_FIXTURE(HeapFixture, ReallocAlign_FailureLeavesTheBlockUntouched)
    {
        void* p = tlsf_malloc(m_Heap, 1000);
        void* guard = tlsf_malloc(m_Heap, 24);
        FillTlsfBlock(p, 1000, 7);
        const size_t requests[] = {m_InitialFree, tlsf_block_size_max, tlsf_block_size_max + 1, SIZE_MAX};
        for (size_t bytes : requests)
        {
            CHECK_NULL(tlsf_realloc_align(m_Heap, p, 16, bytes));
            CHECK_EQUAL(1000u, tlsf_block_size(p));
            CHECK(Holds(p, 1000, 7));
            CHECK_EQUAL(0, tlsf_check_heap(m_Heap));
        }
        CHECK_NULL(tlsf_realloc_align(m_Heap, p, 24, 100));
        CHECK(Holds(p, 1000, 7));
        tlsf_free(m_Heap, p);
        tlsf_free(m_Heap, guard);
        CHECK(IsPristine());
    }

    TEST(PoolOf102400Bytes_ServesTheDynamicHeapSequence)
    {
        // A 1024-byte and a 51200-byte block share one pool; growing the
        // second to 102400 bytes fails inside it and leaves it intact; with
        // both freed the pool is empty again.
        HeapFixture pool(102400);
        void* small = tlsf_memalign(pool.m_Heap, 16, EngineRoundedRequest(1024, 16));
        CHECK_NOT_NULL(small);
        CHECK_EQUAL(1040u, tlsf_block_size(small) - 12 - 4);
        void* medium = tlsf_memalign(pool.m_Heap, 16, EngineRoundedRequest(51200, 16));
        CHECK_NOT_NULL(medium);
        CHECK(tlsf_block_size(medium) - 12 - 4 >= 51200u);
        FillTlsfBlock(medium, 51200, 11);
        CHECK_NULL(tlsf_realloc_align(pool.m_Heap, medium, 16, 102400 + 11 + 16));
        CHECK(Holds(medium, 51200, 11));
        tlsf_free(pool.m_Heap, small);
        tlsf_free(pool.m_Heap, medium);
        CHECK(pool.IsPristine());
        CHECK_EQUAL(0, tlsf_check_heap(pool.m_Heap));
    }

    TEST_FIXTURE(HeapFixture, BlockSize_OfAUsedBlock_ReadWithoutTheLockWhileItsPredecessorChanges)
    {
        // A worker heap's free reads a live block's size without the heap's
        // lock while another thread, holding it, frees and retakes the block
        // before it, which flips a flag in the live block's size word. The
        // read must see the same size throughout, and (under
        // ThreadSanitizer) be no race.
        const int kRounds = 20000;
        std::mutex heapLock;
        void* before = tlsf_malloc(m_Heap, 64);
        void* live = tlsf_malloc(m_Heap, 200);
        void* after = tlsf_malloc(m_Heap, 64);
        CHECK(before != nullptr && live != nullptr && after != nullptr);
        const size_t liveSize = tlsf_block_size(live);
        volatile int arrived = 0;
        auto meet = [&arrived]()
        {
            Kavex::atomic_fetch_add_explicit(&arrived, 1, Kavex::memory_order_seq_cst);
            while (Kavex::atomic_load_explicit(&arrived, Kavex::memory_order_seq_cst) < 2)
                std::this_thread::yield();
        };
        std::thread writer(
            [&]()
            {
                meet();
                for (int i = 0; i < kRounds; ++i)
                {
                    std::lock_guard<std::mutex> hold(heapLock);
                    tlsf_free(m_Heap, before);
                    before = tlsf_malloc(m_Heap, 64);
                }
            });
        meet();
        int changed = 0;
        for (int i = 0; i < kRounds; ++i)
            changed += tlsf_block_size(live) != liveSize;
        writer.join();
        CHECK_EQUAL(0, changed);
        CHECK_NOT_NULL(before);
        CHECK_EQUAL(0, tlsf_check_heap(m_Heap));
        tlsf_free(m_Heap, before);
        tlsf_free(m_Heap, live);
        tlsf_free(m_Heap, after);
        CHECK(IsPristine());
    }

    TEST_FIXTURE(HeapFixture, RandomSequence_MatchesAShadowModel)
    {
        struct Live
        {
            size_t bytes;
            size_t align;
            unsigned char seed;
        };
        std::map<uintptr_t, Live> shadow;
        std::mt19937 random(20240611u);
        unsigned char seed = 0;
        int failures = 0;
        for (int step = 0; step < 6000 && failures == 0; ++step)
        {
            const unsigned op = random() % 10;
            const size_t align = size_t(8) << (random() % 10);
            size_t bytes = random() % 4 == 0 ? random() % 20000 : random() % 400;
            if (op < 5 || shadow.empty())
            {
                void* p = tlsf_memalign(m_Heap, align, bytes);
                if (p != nullptr)
                {
                    failures += reinterpret_cast<uintptr_t>(p) % align != 0;
                    failures += shadow.count(reinterpret_cast<uintptr_t>(p)) != 0;
                    FillTlsfBlock(p, bytes, ++seed);
                    shadow[reinterpret_cast<uintptr_t>(p)] = {bytes, align, seed};
                }
            }
            else
            {
                auto it = shadow.begin();
                std::advance(it, random() % shadow.size());
                void* p = reinterpret_cast<void*>(it->first);
                const Live old = it->second;
                failures += !Holds(p, old.bytes, old.seed);
                if (op < 8)
                {
                    tlsf_free(m_Heap, p);
                    shadow.erase(it);
                }
                else
                {
                    void* q = tlsf_realloc_align(m_Heap, p, align, bytes);
                    if (q == nullptr)
                    {
                        failures += bytes == 0 ? 0 : !Holds(p, old.bytes, old.seed);
                        if (bytes == 0)
                            shadow.erase(it);
                    }
                    else
                    {
                        failures += reinterpret_cast<uintptr_t>(q) % align != 0;
                        failures += !Holds(q, std::min(bytes, old.bytes), old.seed);
                        shadow.erase(it);
                        FillTlsfBlock(q, bytes, ++seed);
                        shadow[reinterpret_cast<uintptr_t>(q)] = {bytes, align, seed};
                    }
                }
            }
            failures += tlsf_check_heap(m_Heap) != 0;

            // The heap's used blocks are exactly the live ones, each large enough.
            size_t used = 0;
            for (const WalkedBlock& b : Blocks())
            {
                if (!b.used)
                    continue;
                ++used;
                auto found = shadow.find(b.address);
                failures += found == shadow.end() || b.size < found->second.bytes;
            }
            failures += used != shadow.size();
        }
        CHECK_EQUAL(0, failures);
        for (const auto& entry : shadow)
        {
            CHECK(Holds(reinterpret_cast<void*>(entry.first), entry.second.bytes, entry.second.seed));
            tlsf_free(m_Heap, reinterpret_cast<void*>(entry.first));
        }
        CHECK(IsPristine());
    }
}
