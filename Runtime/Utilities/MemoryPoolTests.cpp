#include "Runtime/Utilities/MemoryPool.h"

#include <cstring>
#include <list>

#include "Runtime/Testing/Testing.h"

UNIT_TEST_SUITE(MemoryPool)
{
    // Requested block and bubble sizes, then the pool's block and bubble
    // sizes.
    PARAMETRIC_TEST_SOURCE(Construction_SizesAreRounded, (int, int, int, int))
    {
        testCase.WithName("BlockSize1_RaisedToPointer").WithValues(1, 4096, 8, 4096);
        testCase.WithName("BlockSize4_RaisedToPointer").WithValues(4, 4096, 8, 4096);
        testCase.WithName("BlockSize8_Kept").WithValues(8, 4096, 8, 4096);
        testCase.WithName("BlockSize16").WithValues(16, 4096, 16, 4096);
        testCase.WithName("Bubble4097_RoundsTo8192").WithValues(16, 4097, 16, 8192);
        testCase.WithName("Bubble1_RoundsTo4096").WithValues(16, 1, 16, 4096);
        testCase.WithName("BlockNotDividingBubble").WithValues(24, 4096, 24, 4096);
        testCase.WithName("BubbleSmallerThanBlock_TakesOneBlock").WithValues(5000, 4096, 5000, 8192);
    }

    PARAMETRIC_TEST(Construction_SizesAreRounded,
                    (int blockSize, int bubbleSize, int expectedBlock, int expectedBubble))
    {
        MemoryPool pool(kMemDefault, false, "test", blockSize, bubbleSize);
        CHECK_EQUAL(expectedBlock, pool.GetBlockSize());
        CHECK_EQUAL(expectedBubble, pool.GetBubbleSize());
        CHECK_EQUAL(expectedBubble / expectedBlock, pool.GetBlocksPerBubble());
        CHECK_EQUAL(0u, pool.GetBubbleCount());
    }

    TEST(Allocate_WalksNewBubbleInAddressOrder_ThenAddsBubble)
    {
        MemoryPool pool(kMemDefault, false, "test", 16, 4096, 64);
        char* first = static_cast<char*>(pool.Allocate());
        CHECK_EQUAL(1u, pool.GetBubbleCount());
        CHECK_EQUAL(0u, reinterpret_cast<uintptr_t>(first) % 64);
        CHECK_EQUAL(static_cast<void*>(first + 16), pool.Allocate());
        for (int i = 2; i < pool.GetBlocksPerBubble(); ++i)
            CHECK_EQUAL(static_cast<void*>(first + 16 * i), pool.Allocate());
        CHECK_EQUAL(1u, pool.GetBubbleCount());
        void* next = pool.Allocate();
        CHECK_EQUAL(2u, pool.GetBubbleCount());
        CHECK(next < first || next >= first + 4096);
    }

    TEST(Allocate_OfExactlyBlockSize_Succeeds)
    {
        MemoryPool pool(kMemDefault, false, "test", 16, 4096);
        CHECK(pool.Allocate(16) != nullptr);
        CHECK(pool.Allocate(0) != nullptr);
    }

    TEST(Allocate_LargerThanBlockSize_LogsBothSizesAndLeavesPoolUnchanged)
    {
        MemoryPool pool(kMemDefault, false, "test", 16, 4096);
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "requested larger amount than block size! requested: 17, blocksize: 16");
        CHECK(pool.Allocate(17) == nullptr);
        CHECK_EQUAL(0u, pool.GetBubbleCount());
    }

    TEST(Allocate_AfterRaisedBlockSize_AcceptsPointerSize)
    {
        // A pool asked for 4-byte blocks still serves 8-byte requests.
        MemoryPool pool(kMemDefault, false, "test", 4, 4096);
        CHECK(pool.Allocate(8) != nullptr);
    }

    TEST(Deallocate_ReusesLastFreedFirst_AndIgnoresNull)
    {
        MemoryPool pool(kMemDefault, false, "test", 32, 4096);
        void* a = pool.Allocate();
        void* b = pool.Allocate();
        void* c = pool.Allocate();
        pool.Deallocate(nullptr);
        pool.Deallocate(a);
        pool.Deallocate(c);
        CHECK_EQUAL(c, pool.Allocate());
        CHECK_EQUAL(a, pool.Allocate());
        pool.Deallocate(nullptr);
        CHECK_EQUAL(static_cast<void*>(static_cast<char*>(b) + 64), pool.Allocate());
        CHECK_EQUAL(1u, pool.GetBubbleCount());
    }

    TEST(Reset_NextAllocateAddsBubble_OldBlocksStayUsable)
    {
        MemoryPool pool(kMemDefault, false, "test", 16, 4096);
        int* kept = static_cast<int*>(pool.Allocate());
        *kept = 42;
        pool.Reset();
        void* fresh = pool.Allocate();
        CHECK_EQUAL(2u, pool.GetBubbleCount());
        CHECK(fresh != static_cast<void*>(kept + 4));
        CHECK_EQUAL(42, *kept);
    }

    TEST(DeallocateAll_FreesEveryBubble_PoolCanBeUsedAgain)
    {
        MemoryPool pool(kMemDefault, false, "test", 16, 4096);
        pool.PreallocateMemory(3 * 4096);
        CHECK_EQUAL(4u, pool.GetBubbleCount());
        pool.DeallocateAll();
        CHECK_EQUAL(0u, pool.GetBubbleCount());
        CHECK(pool.Allocate() != nullptr);
        CHECK_EQUAL(1u, pool.GetBubbleCount());
    }

    // Bytes asked of PreallocateMemory, in bubbles' worth and extra bytes,
    // then the bubbles added.
    PARAMETRIC_TEST_SOURCE(PreallocateMemory_AddsQuotientPlusOne, (int, int, size_t))
    {
        testCase.WithName("Zero").WithValues(0, 0, 1);
        testCase.WithName("JustBelowOneBubble").WithValues(1, -1, 1);
        testCase.WithName("TwoBubbles").WithValues(2, 0, 3);
        testCase.WithName("MinusOne_RoundsTowardZero").WithValues(0, -1, 1);
        testCase.WithName("MinusOneBubble").WithValues(-1, 0, 0);
        testCase.WithName("MinusTwoBubbles").WithValues(-2, 0, 0);
    }

    PARAMETRIC_TEST(PreallocateMemory_AddsQuotientPlusOne, (int bubbles, int extra, size_t expected))
    {
        // 24-byte blocks: a bubble's worth of blocks (170 × 24) is less
        // than the bubble's 4096 bytes.
        MemoryPool pool(kMemDefault, false, "test", 24, 4096);
        const int perBubble = pool.GetBlockSize() * pool.GetBlocksPerBubble();
        pool.PreallocateMemory(bubbles * perBubble + extra);
        CHECK_EQUAL(expected, pool.GetBubbleCount());
    }

    TEST(PreallocateMemory_BlocksOfAllBubblesAreFree)
    {
        MemoryPool pool(kMemDefault, false, "test", 1024, 4096);
        pool.PreallocateMemory(4096);
        CHECK_EQUAL(2u, pool.GetBubbleCount());
        for (int i = 0; i < 8; ++i)
            CHECK(pool.Allocate() != nullptr);
        CHECK_EQUAL(2u, pool.GetBubbleCount());
        pool.Allocate();
        CHECK_EQUAL(3u, pool.GetBubbleCount());
    }

    TEST(RegisterStaticMemoryPool_RegistryOwnsPool)
    {
        const size_t before = MemoryPool::GetStaticMemoryPoolCount();
        void* block = malloc_internal(sizeof(MemoryPool), alignof(MemoryPool), kMemPoolAlloc, kAllocateOptionNone,
                                      __FILE__, __LINE__);
        MemoryPool* pool = new (block) MemoryPool(kMemPoolAlloc, true, "registered", 64, 4096);
        CHECK(pool->Allocate() != nullptr);
        MemoryPool::RegisterStaticMemoryPool(pool);
        CHECK_EQUAL(before + 1, MemoryPool::GetStaticMemoryPoolCount());
    }

    TEST(NodeAllocator_ContainersWithSameNodeSize_ShareOnePool)
    {
        typedef std::list<int64_t, memory_pool<int64_t>> IntList;
        typedef std::list<double, memory_pool<double>> DoubleList;
        IntList ints;
        ints.push_back(1);
        const size_t pools = MemoryPool::GetStaticMemoryPoolCount();
        const void* node = &ints.front();
        ints.clear();
        DoubleList doubles;
        doubles.push_back(2.0);
        // The node the first list gave back is the next one handed out.
        CHECK_EQUAL(node, static_cast<const void*>(&doubles.front()));
        CHECK_EQUAL(pools, MemoryPool::GetStaticMemoryPoolCount());
    }

    TEST(NodeAllocator_SharedPoolUsesThirtyTwoKilobyteBubbles)
    {
        MemoryPool& pool = memory_pool_impl<48>::GetPool();
        CHECK_EQUAL(48, pool.GetBlockSize());
        CHECK_EQUAL(32768, pool.GetBubbleSize());
        CHECK_EQUAL(kMemPoolAllocId, pool.GetMemoryLabel().identifier);
        CHECK_EQUAL(&pool, &memory_pool_impl<48>::GetPool());
    }

    TEST(ExplicitAllocator_DrawsFromGivenPool)
    {
        MemoryPool pool(kMemDefault, false, "explicit", 64, 4096);
        std::list<int, memory_pool_explicit<int>> values{memory_pool_explicit<int>(pool)};
        values.push_back(1);
        values.push_back(2);
        CHECK_EQUAL(1u, pool.GetBubbleCount());
        const char* node = reinterpret_cast<const char*>(&values.back());
        values.pop_back();
        // The freed node comes back first and holds the element's bytes.
        const char* block = static_cast<const char*>(pool.Allocate());
        CHECK(node >= block && node < block + 64);
    }

    // Byte counts 0 to 9; guard bytes of 0x11 surround the filled range.
    PARAMETRIC_TEST_SOURCE(memset32_RepeatsPatternAndStopsAtCount, (size_t))
    {
        for (size_t count = 0; count <= 9; ++count)
            testCase.WithValues(count);
    }

    PARAMETRIC_TEST(memset32_RepeatsPatternAndStopsAtCount, (size_t count))
    {
        const unsigned char image[4] = {0xdd, 0xcc, 0xbb, 0xaa};
        // Offset 1: the destination needs no alignment.
        unsigned char buffer[16];
        memset(buffer, 0x11, sizeof(buffer));
        memset32(buffer + 1, 0xaabbccddu, count);
        CHECK_EQUAL(0x11, buffer[0]);
        for (size_t i = 0; i < count; ++i)
            CHECK_EQUAL(image[i % 4], buffer[1 + i]);
        for (size_t i = 1 + count; i < sizeof(buffer); ++i)
            CHECK_EQUAL(0x11, buffer[i]);
    }
}
