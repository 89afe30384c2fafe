#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "External/TLSF/TLSF.h"
#include "Runtime/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"

namespace
{
typedef DynamicHeapAllocator<LowLevelAllocator> Heap;

const size_t kPoolSize = 102400;

void Fill(void* p, size_t bytes, uint8_t seed)
{
    uint8_t* c = static_cast<uint8_t*>(p);
    for (size_t i = 0; i < bytes; ++i)
        c[i] = static_cast<uint8_t>(seed + i * 7);
}

bool Holds(const void* p, size_t begin, size_t end, uint8_t seed)
{
    const uint8_t* c = static_cast<const uint8_t*>(p);
    for (size_t i = begin; i < end; ++i)
        if (c[i] != static_cast<uint8_t>(seed + i * 7))
            return false;
    return true;
}

bool Holds(const void* p, size_t bytes, uint8_t seed)
{
    return Holds(p, 0, bytes, seed);
}

bool IsAligned(const void* p, size_t align)
{
    return reinterpret_cast<uintptr_t>(p) % align == 0;
}

// The TLSF block behind a pool block (its allocation header and padding).
uint8_t* RawOf(void* p)
{
    const uint8_t* bytes = static_cast<uint8_t*>(p);
    uint32_t sizeWord;
    memcpy(&sizeWord, bytes - 12, 4);
    uint32_t padding = 0;
    if (sizeWord & 1u)
        memcpy(&padding, bytes - 16, 4);
    return const_cast<uint8_t*>(bytes) - 12 - padding;
}

struct HeapFixture
{
    HeapFixture() : heap(kPoolSize, 0, true, nullptr, "TestHeap") {}
    Heap heap;
};
} // namespace

UNIT_TEST_SUITE(DynamicHeapAllocator)
{
    TEST_FIXTURE(HeapFixture, PoolAndLargeAllocations_ReserveAndCountAsTheirSourcesDo)
    {
        // A 1024-byte block opens one pool and counts its usable size: the
        // 1056-byte TLSF block less the 12-byte header and 4 bytes of padding.
        void* small = heap.Allocate(1024, 16);
        CHECK_NOT_NULL(small);
        CHECK_EQUAL(kPoolSize, heap.GetReservedMemorySize());
        CHECK_EQUAL(1040u, heap.GetAllocatedMemorySize());
        CHECK_EQUAL(Heap::kPoolBlockBookKeeping, heap.GetBookKeepingMemorySize());

        // 51200 bytes round to a 52224-byte block in the same pool.
        uint8_t* medium = static_cast<uint8_t*>(heap.Allocate(51200, 16));
        CHECK_NOT_NULL(medium);
        CHECK_EQUAL(kPoolSize, heap.GetReservedMemorySize());
        CHECK_EQUAL(1040u + 52208u, heap.GetAllocatedMemorySize());
        Fill(medium, 51200, 0x5A);

        // Too big for the pool: it becomes a large allocation.
        medium = static_cast<uint8_t*>(heap.Reallocate(medium, 102400, 16));
        CHECK_NOT_NULL(medium);
        CHECK_EQUAL(204800u, heap.GetReservedMemorySize());
        CHECK(Holds(medium, 0, 1024, 0x5A));
        CHECK(Holds(medium, 51200 - 1024, 51200, 0x5A));
        CHECK_EQUAL(1040u + 102400u, heap.GetAllocatedMemorySize());
        CHECK_EQUAL(102400u, heap.GetPtrSize(medium));
        CHECK_EQUAL(2u * Heap::kPoolBlockBookKeeping, heap.GetBookKeepingMemorySize()); // 27 + (16 + 11)
        Fill(medium, 102400, 0x3C);

        medium = static_cast<uint8_t*>(heap.Reallocate(medium, 103424, 16));
        CHECK_NOT_NULL(medium);
        CHECK_EQUAL(205824u, heap.GetReservedMemorySize());
        CHECK_EQUAL(104464u, heap.GetAllocatedMemorySize());
        CHECK(Holds(medium, 0, 1024, 0x3C));
        CHECK(Holds(medium, 102400 - 1024, 102400, 0x3C));
        CHECK_EQUAL(2, heap.GetNumberOfAllocations());
        // The new large block was counted before the old one was released.
        CHECK_EQUAL(1040u + 102400u + 103424u, heap.GetPeakAllocatedMemorySize());

        // The pool goes back with its last block.
        heap.Deallocate(small);
        CHECK_EQUAL(103424u, heap.GetReservedMemorySize());
        heap.Deallocate(medium);
        CHECK_EQUAL(0u, heap.GetReservedMemorySize());
        CHECK_EQUAL(0u, heap.GetAllocatedMemorySize());
        CHECK_EQUAL(0u, heap.GetBookKeepingMemorySize());
        CHECK_EQUAL(0, heap.GetNumberOfAllocations());
        CHECK_NULL(heap.GetActivePool(0));
    }

    // size, align, usable size and reserved memory of one block in a fresh
    // heap of 102400-byte pools. A pool block counts 27 bytes of bookkeeping,
    // a large allocation align + 11. Below 256 bytes of need TLSF rounds
    // to 8 bytes and at least 24, so 0, 1 and 200 bytes get 4 bytes more
    // than with 4-byte rounding.
    PARAMETRIC_TEST_SOURCE(SingleBlock_HasPinnedUsableSizeAndCounters, (size_t, int, size_t, size_t))
    {
        testCase.WithValues(size_t(0), 16, size_t(16), kPoolSize);
        testCase.WithValues(size_t(1), 16, size_t(16), kPoolSize);
        testCase.WithValues(size_t(20), 16, size_t(32), kPoolSize);
        testCase.WithValues(size_t(100), 16, size_t(112), kPoolSize);
        testCase.WithValues(size_t(200), 16, size_t(216), kPoolSize);
        testCase.WithValues(size_t(1024), 16, size_t(1040), kPoolSize);
        testCase.WithValues(size_t(1024), 32, size_t(1056), kPoolSize);
        testCase.WithValues(size_t(1024), 64, size_t(1056), kPoolSize);
        testCase.WithValues(size_t(4000), 16, size_t(4016), kPoolSize);
        testCase.WithValues(size_t(25000), 16, size_t(25072), kPoolSize);
        // From a quarter of the pool size on, an empty heap serves straight
        // from the system: exactly the request, overhead align + 11.
        testCase.WithValues(size_t(25600), 16, size_t(25600), size_t(25600));
        testCase.WithValues(size_t(30000), 64, size_t(30000), size_t(30000));
        testCase.WithValues(size_t(200000), 16, size_t(200000), size_t(200000));
    }

    PARAMETRIC_TEST(SingleBlock_HasPinnedUsableSizeAndCounters,
                    (size_t size, int align, size_t usable, size_t reserved))
    {
        const size_t bookKeeping = reserved == kPoolSize ? 27 : align + 11;
        Heap heap(kPoolSize, 0, true, nullptr, "TestHeap");
        void* p = heap.Allocate(size, align);
        CHECK_NOT_NULL(p);
        CHECK(IsAligned(p, align));
        CHECK_EQUAL(usable, heap.GetPtrSize(p));
        CHECK_EQUAL(size, heap.GetRequestedPtrSize(p));
        CHECK_EQUAL(usable, heap.GetAllocatedMemorySize());
        CHECK_EQUAL(usable, heap.GetPeakAllocatedMemorySize());
        CHECK_EQUAL(bookKeeping, heap.GetBookKeepingMemorySize());
        CHECK_EQUAL(reserved, heap.GetReservedMemorySize());
        CHECK_EQUAL(1, heap.GetNumberOfAllocations());
        CHECK_EQUAL(static_cast<void*>(static_cast<char*>(p) - 8), static_cast<void*>(heap.GetProfilerHeader(p)));
        Fill(p, usable, 3);
        CHECK(heap.CheckIntegrity());
        heap.Deallocate(p);
        CHECK_EQUAL(0u, heap.GetAllocatedMemorySize());
        CHECK_EQUAL(0u, heap.GetBookKeepingMemorySize());
        CHECK_EQUAL(0u, heap.GetReservedMemorySize());
        CHECK_EQUAL(0, heap.GetNumberOfAllocations());
    }

    TEST_FIXTURE(HeapFixture, MediumRequests_TryOnlyTheFrontPool_SmallOnesWalkTheListAndReviveAPool)
    {
        // Pool 1: three 25000-byte blocks leave no room for a fourth, which
        // opens pool 2 at the front.
        void* first[3];
        for (void*& p : first)
            p = heap.Allocate(25000, 16);
        void* second[3];
        second[0] = heap.Allocate(25000, 16);
        CHECK_EQUAL(2 * kPoolSize, heap.GetReservedMemorySize());
        CHECK(heap.GetActivePool(0)->Contains(second[0]));
        // Room again in pool 1; pool 2 fills up.
        heap.Deallocate(first[1]);
        heap.Deallocate(first[2]);
        second[1] = heap.Allocate(25000, 16);
        second[2] = heap.Allocate(25000, 16);
        CHECK_EQUAL(2 * kPoolSize, heap.GetReservedMemorySize());
        CHECK(heap.GetActivePool(0)->Contains(second[2]));

        // Between a quarter of the pool size and the pool size: the front pool
        // is full, so it goes to the system although pool 1 has room.
        void* medium = heap.Allocate(30000, 16);
        CHECK_EQUAL(2 * kPoolSize + 30000, heap.GetReservedMemorySize());
        CHECK_EQUAL(30000u, heap.GetPtrSize(medium));
        CHECK(heap.FindPoolFromPtr(medium) == nullptr);

        // At least the pool size never touches a pool.
        void* huge = heap.Allocate(kPoolSize, 16);
        CHECK_EQUAL(3 * kPoolSize + 30000, heap.GetReservedMemorySize());
        CHECK(heap.FindPoolFromPtr(huge) == nullptr);

        // Below a quarter: the list is walked, pool 1 serves and moves to the
        // front; no pool is made.
        void* small = heap.Allocate(24000, 16);
        CHECK(heap.FindPoolFromPtr(small) == heap.FindPoolFromPtr(first[0]));
        CHECK(heap.GetActivePool(0) == heap.FindPoolFromPtr(first[0]));
        CHECK_EQUAL(3 * kPoolSize + 30000, heap.GetReservedMemorySize());

        for (void* p : {first[0], second[0], second[1], second[2], medium, huge, small})
            heap.Deallocate(p);
        CHECK_EQUAL(0u, heap.GetReservedMemorySize());
        CHECK_EQUAL(0u, heap.GetAllocatedMemorySize());
    }

    // System memory of a freed large allocation or a dead pool stays as a
    // spare block and serves the next request that fits it; the figures do
    // not see it.
    TEST_FIXTURE(HeapFixture, SpareBlocks_ServeTheNextFittingRequest_OutsideTheFigures)
    {
        const size_t need = 200000 + 16 + 11; // size + align + 11
        void* large = heap.Allocate(200000, 16);
        heap.Deallocate(large);
        CHECK_EQUAL(0u, heap.GetReservedMemorySize());
        CHECK_EQUAL(0u, heap.GetAllocatedMemorySize());
        CHECK_EQUAL(0u, heap.GetBookKeepingMemorySize());
        CHECK(!heap.Contains(large));
        CHECK_EQUAL(1, heap.GetSpareBlockCount());
        CHECK_EQUAL(need, heap.GetSpareMemorySize());

        // Needing up to a quarter less takes the spare block, with figures of
        // its own size.
        void* again = heap.Allocate(161000, 16);
        CHECK(again == large);
        CHECK_EQUAL(0, heap.GetSpareBlockCount());
        CHECK_EQUAL(161000u, heap.GetReservedMemorySize());
        CHECK_EQUAL(161000u, heap.GetPtrSize(again));
        CHECK_EQUAL(size_t(16 + 11), heap.GetBookKeepingMemorySize());
        Fill(again, 161000, 3);
        heap.Deallocate(again);
        // A much smaller need gets memory of its own.
        void* smaller = heap.Allocate(150000, 16);
        CHECK(smaller != large);
        CHECK_EQUAL(1, heap.GetSpareBlockCount());
        heap.Deallocate(smaller);
        CHECK_EQUAL(2, heap.GetSpareBlockCount());

        // A pool that dies leaves its memory; the next pool is made in it.
        void* small = heap.Allocate(1024, 16);
        void* const poolMemory = heap.FindPoolFromPtr(small)->m_Memory;
        heap.Deallocate(small);
        CHECK_EQUAL(0u, heap.GetReservedMemorySize());
        CHECK_EQUAL(3, heap.GetSpareBlockCount());
        small = heap.Allocate(2048, 16);
        CHECK(heap.FindPoolFromPtr(small)->m_Memory == poolMemory);
        CHECK_EQUAL(kPoolSize, heap.GetReservedMemorySize());
        CHECK_EQUAL(2, heap.GetSpareBlockCount());
        heap.Deallocate(small);

        heap.ReleaseSpareBlocks();
        CHECK_EQUAL(0, heap.GetSpareBlockCount());
        CHECK_EQUAL(0u, heap.GetSpareMemorySize());
        CHECK(heap.CheckIntegrity());
    }

    // Freed blocks in the given sizes (MB), in order: what stays spare.
    PARAMETRIC_TEST_SOURCE(SpareBlocks_KeepTheNewestWithinTheLimits, (std::vector<int>, int, int))
    {
        testCase.WithName("nine blocks, the oldest goes").WithValues(std::vector<int>(9, 1), 8, 8);
        testCase.WithName("bytes over the limit, the oldest go").WithValues(std::vector<int>{30, 20, 30, 30}, 2, 60);
        testCase.WithName("a block over the limit is not kept").WithValues(std::vector<int>{10, 65}, 1, 10);
        testCase.WithName("exactly the limit").WithValues(std::vector<int>{32, 32}, 2, 64);
    }
    PARAMETRIC_TEST(SpareBlocks_KeepTheNewestWithinTheLimits, (std::vector<int> sizes, int blocks, int megabytes))
    {
        const size_t kMB = 1024 * 1024;
        const size_t overhead = 16 + 11; // the need of a block beyond its size at alignment 16
        Heap heap(kPoolSize, 0, true, nullptr, "TestHeap");
        std::vector<void*> live;
        for (int size : sizes)
            live.push_back(heap.Allocate(size * kMB - overhead, 16));
        for (void* p : live)
            heap.Deallocate(p);
        CHECK_EQUAL(blocks, heap.GetSpareBlockCount());
        CHECK_EQUAL(megabytes * kMB, heap.GetSpareMemorySize());
        CHECK_EQUAL(0u, heap.GetReservedMemorySize());
        // The newest block is still there when it was kept: its own size
        // takes it.
        void* last = heap.Allocate(sizes.back() * kMB - overhead, 16);
        CHECK_EQUAL(sizes.back() <= 64 ? blocks - 1 : blocks, heap.GetSpareBlockCount());
        heap.Deallocate(last);
    }

    TEST(SplitLimit_SeparatesSmallAndLargeRequestsIntoTheirOwnPools)
    {
        Heap split(kPoolSize, 1024, false, nullptr, "TestHeap");
        void* small = split.Allocate(100, 16);
        void* large = split.Allocate(2000, 16);
        CHECK_EQUAL(2 * kPoolSize, split.GetReservedMemorySize());
        CHECK(split.FindPoolFromPtr(small) != split.FindPoolFromPtr(large));
        CHECK(split.GetActivePool(100)->Contains(small));
        CHECK(split.GetActivePool(2000)->Contains(large));
        split.Deallocate(small);
        split.Deallocate(large);
        CHECK_EQUAL(0u, split.GetReservedMemorySize());

        Heap joined(kPoolSize, 0, false, nullptr, "TestHeap");
        small = joined.Allocate(100, 16);
        large = joined.Allocate(2000, 16);
        CHECK_EQUAL(kPoolSize, joined.GetReservedMemorySize());
        CHECK(joined.FindPoolFromPtr(small) == joined.FindPoolFromPtr(large));
        joined.Deallocate(small);
        joined.Deallocate(large);
    }

    TEST_FIXTURE(HeapFixture, Contains_HoldsPoolMemoryAndLargeBlockAddressesOnly)
    {
        Heap other(kPoolSize, 0, true, nullptr, "OtherHeap");
        void* poolBlock = heap.Allocate(64, 16);
        uint8_t* large = static_cast<uint8_t*>(heap.Allocate(kPoolSize, 16));
        void* foreign = other.Allocate(64, 16);
        int local = 0;

        CHECK(heap.Contains(poolBlock));
        CHECK(heap.Contains(large));
        CHECK(!heap.Contains(large + 16));
        CHECK(!heap.Contains(foreign));
        CHECK(!heap.Contains(&local));

        // A foreign pointer is left alone.
        const size_t allocated = heap.GetAllocatedMemorySize();
        CHECK(!heap.TryDeallocate(foreign));
        CHECK(!heap.TryDeallocate(large + 16));
        CHECK(heap.TryDeallocate(nullptr));
        CHECK_EQUAL(allocated, heap.GetAllocatedMemorySize());
        CHECK_EQUAL(2, heap.GetNumberOfAllocations());
        CHECK(other.Contains(foreign));

        CHECK(heap.TryDeallocate(large));
        CHECK(!heap.Contains(large));
        CHECK(heap.TryDeallocate(poolBlock));
        CHECK(!heap.Contains(poolBlock)); // its pool is gone
        other.Deallocate(foreign);
    }

    TEST_FIXTURE(HeapFixture, Reallocate_ResizesInsideThePoolWhenItCan)
    {
        uint8_t* a = static_cast<uint8_t*>(heap.Allocate(1000, 16));
        Fill(a, 1000, 9);
        // The last block grows into the free rest of the pool.
        uint8_t* grown = static_cast<uint8_t*>(heap.Reallocate(a, 3000, 16));
        CHECK(grown == a);
        CHECK(Holds(grown, 1000, 9));
        CHECK(heap.GetPtrSize(grown) >= 3000u);
        CHECK_EQUAL(3000u, heap.GetRequestedPtrSize(grown));
        CHECK_EQUAL(heap.GetPtrSize(grown), heap.GetAllocatedMemorySize());
        CHECK_EQUAL(1, heap.GetNumberOfAllocations());
        CHECK_EQUAL(Heap::kPoolBlockBookKeeping, heap.GetBookKeepingMemorySize());

        uint8_t* shrunk = static_cast<uint8_t*>(heap.Reallocate(grown, 500, 16));
        CHECK(shrunk == a);
        CHECK(Holds(shrunk, 500, 9));
        CHECK(heap.GetPtrSize(shrunk) < 1000u);
        CHECK_EQUAL(heap.GetPtrSize(shrunk), heap.GetAllocatedMemorySize());

        // With a used neighbour it moves within the pool.
        uint8_t* b = static_cast<uint8_t*>(heap.Allocate(200, 16));
        Fill(b, 200, 4);
        uint8_t* moved = static_cast<uint8_t*>(heap.Reallocate(shrunk, 5000, 16));
        CHECK(moved != a);
        CHECK(Holds(moved, 500, 9));
        CHECK(Holds(b, 200, 4));
        CHECK_EQUAL(kPoolSize, heap.GetReservedMemorySize());
        CHECK_EQUAL(heap.GetPtrSize(moved) + heap.GetPtrSize(b), heap.GetAllocatedMemorySize());
        CHECK(heap.CheckIntegrity());

        CHECK_NULL(heap.Reallocate(moved, 0, 16));
        CHECK_EQUAL(1, heap.GetNumberOfAllocations());
        void* fresh = heap.Reallocate(nullptr, 64, 16);
        CHECK(heap.Contains(fresh));
        heap.Deallocate(fresh);
        heap.Deallocate(b);
        CHECK_EQUAL(0u, heap.GetReservedMemorySize());
    }

    TEST_FIXTURE(HeapFixture, Reallocate_ToALargerAlignmentInPlace_KeepsTheContents)
    {
        // Find a 16-aligned block whose TLSF block starts on a 64-byte
        // boundary; it is the last block, so it can grow where it is. At
        // alignment 64 its padding grows from 4 to 52 bytes, over the first
        // contents.
        std::vector<void*> blocks;
        void* p = nullptr;
        for (int i = 0; i < 16 && p == nullptr; ++i)
        {
            void* candidate = heap.Allocate(300, 16);
            if (IsAligned(RawOf(candidate), 64))
                p = candidate;
            else
                blocks.push_back(candidate);
        }
        CHECK_NOT_NULL(p);
        if (p == nullptr)
            return;
        Fill(p, 300, 21);
        uint8_t* raw = RawOf(p);
        void* q = heap.Reallocate(p, 300, 64);
        CHECK(RawOf(q) == raw);
        CHECK(q == raw + 64);
        CHECK(Holds(q, 300, 21));
        CHECK_EQUAL(300u, heap.GetRequestedPtrSize(q));
        CHECK(heap.CheckIntegrity());

        // And back: the padding shrinks again.
        void* r = heap.Reallocate(q, 300, 16);
        CHECK(r == raw + 16);
        CHECK(Holds(r, 300, 21));
        blocks.push_back(r);
        size_t usable = 0;
        for (void* block : blocks)
            usable += heap.GetPtrSize(block);
        CHECK_EQUAL(usable, heap.GetAllocatedMemorySize());
        for (void* block : blocks)
            heap.Deallocate(block);
        CHECK_EQUAL(0u, heap.GetReservedMemorySize());
    }

    TEST_FIXTURE(HeapFixture, Reallocate_ToALargerAlignmentThatMoves_KeepsTheContents)
    {
        void* blocks[4];
        for (int i = 0; i < 4; ++i)
        {
            blocks[i] = heap.Allocate(700, 16);
            Fill(blocks[i], 700, static_cast<uint8_t>(i));
        }
        for (int i = 0; i < 3; ++i)
        {
            // The neighbour is used, so any block not already on a 128-byte
            // boundary has to move.
            void* moved = heap.Reallocate(blocks[i], 700, 128);
            CHECK(IsAligned(moved, 128));
            CHECK(Holds(moved, 700, static_cast<uint8_t>(i)));
            CHECK_EQUAL(700u, heap.GetRequestedPtrSize(moved));
            blocks[i] = moved;
        }
        CHECK(Holds(blocks[3], 700, 3));
        CHECK(heap.CheckIntegrity());
        for (void* block : blocks)
            heap.Deallocate(block);
        CHECK_EQUAL(0u, heap.GetAllocatedMemorySize());
    }

    PARAMETRIC_TEST_SOURCE(Overflow_IsReportedOnce_AndTheHeapStaysUsable, (bool))
    {
        testCase.WithName("Locked").WithValues(true);
        testCase.WithName("Unlocked").WithValues(false);
    }

    PARAMETRIC_TEST(Overflow_IsReportedOnce_AndTheHeapStaysUsable, (bool useLocking))
    {
        Heap heap(kPoolSize, 0, useLocking, nullptr, "TestHeap");
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Size overflow in allocator.");
        CHECK_NULL(heap.Allocate(0xFE000000u, 16));

        // Sizes the header's 31-bit field cannot record are refused, not
        // truncated, and so is arithmetic that would wrap.
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Size overflow in allocator.");
        CHECK_NULL(heap.Allocate(size_t(1) << 31, 16));
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Size overflow in allocator.");
        CHECK_NULL(heap.Allocate(~size_t(0) - 8, 16));

        uint8_t* p = static_cast<uint8_t*>(heap.Allocate(100, 16));
        CHECK_NOT_NULL(p);
        Fill(p, 100, 1);
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Size overflow in allocator.");
        CHECK_NULL(heap.Reallocate(p, (size_t(1) << 32) + 100, 16));
        CHECK(Holds(p, 100, 1));
        CHECK_EQUAL(100u, heap.GetRequestedPtrSize(p));
        CHECK_EQUAL(1, heap.GetNumberOfAllocations());
        heap.Deallocate(p);
        CHECK_EQUAL(0u, heap.GetReservedMemorySize());
    }

    TEST_FIXTURE(HeapFixture, CheckIntegrity_ReportsADamagedPool)
    {
        void* a = heap.Allocate(500, 16);
        void* b = heap.Allocate(500, 16);
        CHECK(heap.CheckIntegrity());
        // Clear the used flag in the TLSF size word in front of the block.
        uint64_t* sizeWord = reinterpret_cast<uint64_t*>(RawOf(b)) - 1;
        const uint64_t saved = *sizeWord;
        *sizeWord ^= 1;
        CHECK(!heap.CheckIntegrity());
        *sizeWord = saved;
        CHECK(heap.CheckIntegrity());
        heap.Deallocate(a);
        heap.Deallocate(b);
    }

    TEST(BlockCountWalkers_CountByHighestBit_ClampedToTheLastSlot)
    {
        std::vector<uint64_t> memory(65536 / 8);
        tlsf_t tlsf = tlsf_create(memory.data(), memory.size() * 8);
        void* a = tlsf_malloc(tlsf, 1056); // bit 10
        void* b = tlsf_malloc(tlsf, 40);   // bit 5
        void* c = tlsf_malloc(tlsf, 5000); // bit 12
        void* d = tlsf_malloc(tlsf, 1000); // holds the free block between c and e
        void* e = tlsf_malloc(tlsf, 64);
        tlsf_free(tlsf, d);

        int used[16] = {};
        Heap::BlockCounts usedCounts = {used, 16};
        tlsf_walk_heap(tlsf, Heap::UsedBlockCount, &usedCounts);
        CHECK_EQUAL(1, used[10]);
        CHECK_EQUAL(1, used[5]);
        CHECK_EQUAL(1, used[12]);
        CHECK_EQUAL(1, used[6]);
        int usedTotal = 0;
        for (int count : used)
            usedTotal += count;
        CHECK_EQUAL(4, usedTotal);

        int clamped[8] = {};
        Heap::BlockCounts clampedCounts = {clamped, 8};
        tlsf_walk_heap(tlsf, Heap::UsedBlockCount, &clampedCounts);
        CHECK_EQUAL(2, clamped[7]);

        int freeBlocks[16] = {};
        Heap::BlockCounts freeCounts = {freeBlocks, 16};
        tlsf_walk_heap(tlsf, Heap::FreeBlockCount, &freeCounts);
        int freeTotal = 0;
        for (int count : freeBlocks)
            freeTotal += count;
        CHECK_EQUAL(2, freeTotal); // the hole and the rest of the region
        CHECK_EQUAL(1, freeBlocks[9]);
        (void)a;
        (void)b;
        (void)c;
        (void)e;
    }

    TEST(SeveralThreads_ShareALockedHeap)
    {
        Heap heap(kPoolSize, 1024, true, nullptr, "TestHeap");
        Kavex::atomic_word failures = 0;
        auto work = [&heap, &failures](int index)
        {
            uint32_t state = 1234u + index;
            auto next = [&state]()
            {
                state = state * 1664525u + 1013904223u;
                return state >> 8;
            };
            struct Block
            {
                uint8_t* p;
                size_t size;
                uint8_t seed;
            };
            std::vector<Block> live;
            for (int i = 0; i < 3000; ++i)
            {
                const uint32_t action = next() % 4;
                if (action < 2 || live.empty())
                {
                    const size_t size = next() % 4 == 0 ? 20000 + next() % 20000 : 1 + next() % 3000;
                    Block block = {static_cast<uint8_t*>(heap.Allocate(size, 16 << (next() % 3))), size,
                                   static_cast<uint8_t>(next())};
                    Fill(block.p, size, block.seed);
                    live.push_back(block);
                }
                else
                {
                    const size_t at = next() % live.size();
                    Block& block = live[at];
                    if (!Holds(block.p, block.size, block.seed))
                        atomic_fetch_add_explicit(&failures, 1, Kavex::memory_order_seq_cst);
                    if (action == 2)
                    {
                        const size_t size = 1 + next() % 30000;
                        block.p = static_cast<uint8_t*>(heap.Reallocate(block.p, size, 16));
                        if (!Holds(block.p, size < block.size ? size : block.size, block.seed))
                            atomic_fetch_add_explicit(&failures, 1, Kavex::memory_order_seq_cst);
                        block.size = size;
                        Fill(block.p, size, block.seed);
                    }
                    else
                    {
                        heap.Deallocate(block.p);
                        live[at] = live.back();
                        live.pop_back();
                    }
                }
            }
            for (Block& block : live)
            {
                if (!heap.Contains(block.p) || !Holds(block.p, block.size, block.seed))
                    atomic_fetch_add_explicit(&failures, 1, Kavex::memory_order_seq_cst);
                heap.Deallocate(block.p);
            }
        };
        std::vector<std::thread> threads;
        for (int i = 0; i < 4; ++i)
            threads.emplace_back(work, i);
        for (std::thread& thread : threads)
            thread.join();
        CHECK_EQUAL(0, atomic_load_explicit(&failures, Kavex::memory_order_seq_cst));
        CHECK_EQUAL(0, heap.GetNumberOfAllocations());
        CHECK_EQUAL(0u, heap.GetAllocatedMemorySize());
        CHECK_EQUAL(0u, heap.GetBookKeepingMemorySize());
        CHECK_EQUAL(0u, heap.GetReservedMemorySize());
        CHECK(heap.CheckIntegrity());
    }

    TEST(UnlockedHeap_AnswersOwnershipQueriesFromOtherThreads)
    {
        // The main-thread heap makes and releases a pool per round while
        // another thread asks about a large block.
        Heap heap(16384, 0, false, nullptr, "TestHeap");
        void* kept = heap.Allocate(16384, 16);
        Kavex::atomic_word stop = 0;
        Kavex::atomic_word wrong = 0;
        std::thread asker(
            [&]()
            {
                while (!atomic_load_explicit(&stop, Kavex::memory_order_seq_cst))
                    if (!heap.Contains(kept) || heap.GetPtrSize(kept) != 16384)
                        atomic_fetch_add_explicit(&wrong, 1, Kavex::memory_order_seq_cst);
            });
        for (int i = 0; i < 2000; ++i)
        {
            void* p = heap.Allocate(3000, 16);
            void* q = heap.Allocate(3000, 16);
            heap.Deallocate(p);
            heap.Deallocate(q);
            if (heap.GetReservedMemorySize() != 16384)
                atomic_fetch_add_explicit(&wrong, 1, Kavex::memory_order_seq_cst);
        }
        atomic_store_explicit(&stop, 1, Kavex::memory_order_seq_cst);
        asker.join();
        CHECK_EQUAL(0, atomic_load_explicit(&wrong, Kavex::memory_order_seq_cst));
        heap.Deallocate(kept);
        CHECK_EQUAL(0u, heap.GetReservedMemorySize());
    }

    // The configurations the memory manager builds: name, pool size, split
    // limit, locking.
    PARAMETRIC_TEST_SOURCE(Configurations_ServeFromPoolsOfTheirSize, (const char*, unsigned int, size_t, bool))
    {
        testCase.WithValues("ALLOC_FALLBACK", 1048576u, size_t(0), true);
        testCase.WithValues("ALLOC_DEFAULT_MAIN", 4194304u, size_t(1024), false);
        testCase.WithValues("ALLOC_DEFAULT_THREAD", 1048576u, size_t(1024), true);
        testCase.WithValues("ALLOC_CACHEOBJECTS_MAIN", 8388608u, size_t(0), false);
        testCase.WithValues("ALLOC_CACHEOBJECTS_THREAD", 2097152u, size_t(0), true);
    }

    PARAMETRIC_TEST(Configurations_ServeFromPoolsOfTheirSize,
                    (const char* name, unsigned int poolSize, size_t splitLimit, bool useLocking))
    {
        Heap heap(poolSize, splitLimit, useLocking, nullptr, name);
        CHECK_EQUAL(name, heap.GetName());
        std::vector<void*> blocks;
        for (int i = 0; i < 200; ++i)
            blocks.push_back(heap.Allocate(64 + i * 8, 16));
        blocks.push_back(heap.Allocate(poolSize / 4 - 1024, 16));
        const size_t pools = splitLimit > 0 ? 2 : 1;
        CHECK_EQUAL(pools * poolSize, heap.GetReservedMemorySize());
        void* large = heap.Allocate(poolSize, 16);
        CHECK_EQUAL(pools * poolSize + poolSize, heap.GetReservedMemorySize());
        heap.Deallocate(large);
        for (void* p : blocks)
            heap.Deallocate(p);
        CHECK_EQUAL(0u, heap.GetReservedMemorySize());
        CHECK_EQUAL(0u, heap.GetAllocatedMemorySize());
    }
}
