#include "Runtime/GfxDevice/threaded/ClientWorkerChainAllocator.h"

#include <cstring>
#include <vector>

#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/Thread.h"

namespace
{
const unsigned kChain = ClientWorkerChainAllocator::kMinimumChainSize;

// An allocator of the minimum chain size that gives everything back.
struct ChainAllocatorFixture
{
    ClientWorkerChainAllocator allocator{false, false, kChain};
    ~ChainAllocatorFixture() { allocator.ReleaseAllAllocations(); }
};

bool AllBytesAre(const void* block, size_t size, uint8_t value)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(block);
    for (size_t i = 0; i < size; ++i)
        if (bytes[i] != value)
            return false;
    return true;
}
} // namespace

UNIT_TEST_SUITE(ClientWorkerChainAllocator)
{
    TEST(ChainSize_IsRaisedToTheMinimum)
    {
        struct Case
        {
            unsigned asked, chainSize;
        };
        const Case cases[] = {{0, 0x10000}, {4096, 0x10000}, {0x10000, 0x10000}, {0x20000, 0x20000}};
        for (const Case& c : cases)
        {
            ClientWorkerChainAllocator allocator(false, false, c.asked);
            CHECK_EQUAL(c.chainSize, allocator.GetChainSize());
        }
    }

    TEST_FIXTURE(ChainAllocatorFixture, Alloc_GivesWholeChainSizesAndCountsUnits)
    {
        struct Case
        {
            unsigned size, outSize;
        };
        const Case cases[] = {{0, kChain}, {1, kChain}, {kChain, kChain}, {kChain + 1, 2 * kChain},
                              {kChain * 3 / 2, 2 * kChain}, {3 * kChain, 3 * kChain}};
        for (const Case& c : cases)
        {
            unsigned outSize = 0;
            void* block = allocator.Alloc(c.size, &outSize);
            CHECK_EQUAL(c.outSize, outSize);
            CHECK(block != nullptr);
            CHECK_EQUAL(0u, reinterpret_cast<uintptr_t>(block) % 16);
            CHECK_EQUAL(int(c.outSize / kChain), allocator.GetUnitsInUse());
            memset(block, 1, outSize); // the whole block is usable
            allocator.Free(block, c.size);
            CHECK_EQUAL(0, allocator.GetUnitsInUse());
        }
        const int cases_ = int(sizeof(cases) / sizeof(cases[0]));
        CHECK_EQUAL(cases_, allocator.GetAllocationCount());
        CHECK_EQUAL(cases_, allocator.GetFreeCount());
    }

    TEST_FIXTURE(ChainAllocatorFixture, SingleBlocks_AreRecycledAndOversizedOnesAreNot)
    {
        void* first = allocator.Alloc(0, nullptr);
        CHECK_EQUAL(1, allocator.GetChainBufferCount());
        allocator.Free(first, kChain);
        // Back from the free list: no new block from the system.
        CHECK(first == allocator.Alloc(0, nullptr));
        CHECK_EQUAL(1, allocator.GetChainBufferCount());

        // An oversized block goes back to the system, never to the free list.
        void* big = allocator.Alloc(kChain * 3 / 2, nullptr);
        allocator.Free(big, kChain * 3 / 2);
        CHECK_EQUAL(1, allocator.GetChainBufferCount());
        void* second = allocator.Alloc(0, nullptr);
        CHECK(second != first);
        CHECK_EQUAL(2, allocator.GetChainBufferCount());
        allocator.Free(first, kChain);
        allocator.Free(second, kChain);
    }

    TEST_FIXTURE(ChainAllocatorFixture, PurgeFreeChains_ReturnsEveryFreedSingleBlock)
    {
        void* blocks[4];
        for (void*& block : blocks)
            block = allocator.Alloc(0, nullptr);
        CHECK_EQUAL(4, allocator.GetChainBufferCount());
        for (int i = 0; i < 3; ++i)
            allocator.Free(blocks[i], 0);
        allocator.PurgeFreeChains();
        // The one still in use stays counted.
        CHECK_EQUAL(1, allocator.GetChainBufferCount());
        CHECK_EQUAL(1, allocator.GetUnitsInUse());
        allocator.Free(blocks[3], 0);
    }

    TEST(Fills_MarkNewAndFreedBlocks)
    {
        ClientWorkerChainAllocator allocator(true, true, kChain);
        unsigned size = 0;
        void* block = allocator.Alloc(0, &size);
        CHECK(AllBytesAre(block, size, ClientWorkerChainAllocator::kAllocateFill));
        memset(block, 0, size);
        allocator.Free(block, size);
        // Still on the free list, so still readable.
        CHECK(AllBytesAre(block, size, ClientWorkerChainAllocator::kFreeFill));
        void* again = allocator.Alloc(0, nullptr);
        CHECK(again == block);
        CHECK(AllBytesAre(again, size, ClientWorkerChainAllocator::kAllocateFill));
        allocator.Free(again, size);
        allocator.ReleaseAllAllocations();
    }

    struct Churner
    {
        ClientWorkerChainAllocator* allocator;
        bool overlapped = false; // read after the join
        static void* Run(void* self)
        {
            Churner& churner = *static_cast<Churner*>(self);
            ClientWorkerChainAllocator& allocator = *churner.allocator;
            for (int i = 0; i < 2000; ++i)
            {
                const unsigned size = i % 7 == 0 ? 2 * kChain : 0;
                unsigned outSize = 0;
                uint32_t* block = static_cast<uint32_t*>(allocator.Alloc(size, &outSize));
                // Nobody else may hold the block meanwhile.
                block[0] = uint32_t(i);
                block[outSize / 4 - 1] = uint32_t(i);
                if (block[0] != uint32_t(i) || block[outSize / 4 - 1] != uint32_t(i))
                    churner.overlapped = true;
                allocator.Free(block, size);
            }
            return nullptr;
        }
    };

    TEST_FIXTURE(ChainAllocatorFixture, ThreadsAllocatingAndFreeingAtOnce_LeaveTheCountsBalanced)
    {
        const int kThreads = 4;
        Churner churners[kThreads];
        Thread threads[kThreads];
        for (int t = 0; t < kThreads; ++t)
        {
            churners[t].allocator = &allocator;
            CHECK(threads[t].Run(Churner::Run, &churners[t]));
        }
        for (Thread& thread : threads)
            thread.WaitForExit(false);
        for (const Churner& churner : churners)
            CHECK(!churner.overlapped);
        CHECK_EQUAL(0, allocator.GetUnitsInUse());
        CHECK_EQUAL(kThreads * 2000, allocator.GetAllocationCount());
        CHECK_EQUAL(kThreads * 2000, allocator.GetFreeCount());
        // At most one single block per thread was ever out at once.
        CHECK(allocator.GetChainBufferCount() <= kThreads);
    }
}
