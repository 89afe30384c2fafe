#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/ThreadsafeLinearAllocator.h"
#include "Runtime/Testing/MultiThreadedTestFixture.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"

namespace
{
const char* const kOldAllocationsWarning =
    "Internal: JobTempAlloc has allocations that are more than 4 frames old - this is not allowed and likely a leak";
const char* const kRemainingAllocationsWarning =
    "Internal: There are remaining Allocations on the JobTempAlloc. This is a leak, and will impact performance";
const char* const kInvalidPointerError =
    "Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!";

// Four blocks of 64 bytes: a 32-byte request at alignment 16 needs 59 and
// so takes a block of its own.
struct SmallBlocksFixture
{
    SmallBlocksFixture() : allocator(64, 4, "TestJobAlloc") {}
    ThreadsafeLinearAllocator allocator;
};

bool InOneBlockWith(const void* p, const void* q, int blockSize)
{
    const intptr_t distance = reinterpret_cast<intptr_t>(p) - reinterpret_cast<intptr_t>(q);
    return distance > -blockSize && distance < blockSize;
}

// Threads that allocate and free concurrently, each allocation marked with
// its index at both ends and checked before it is freed oldest first.
class ConcurrentPassesFixture : public MultiThreadedTestFixture
{
public:
    enum
    {
        kThreads = 10,
        kPasses = 200,
        kAllocationsPerPass = 50
    };

    ConcurrentPassesFixture() : MultiThreadedTestFixture(kThreads, -1), allocator(nullptr), failures(0) {}

    void ThreadFunc(unsigned long) override
    {
        static const size_t kSizes[] = {1234, 345,  763,  34768, 343,  2345,  45643,  85335,
                                        3453, 7843, 2346, 437,   3475, 23789, 423743, 4537};
        void* blocks[kAllocationsPerPass];
        for (int pass = 0; pass < kPasses; ++pass)
        {
            for (int i = 0; i < kAllocationsPerPass; ++i)
            {
                const size_t size = kSizes[i % 16] + 4;
                char* p = static_cast<char*>(allocator->Allocate(size, 16));
                blocks[i] = p;
                if (p == nullptr || (reinterpret_cast<uintptr_t>(p) & 15) != 0)
                {
                    atomic_fetch_add_explicit(&failures, 1, Kavex::memory_order_seq_cst);
                    continue;
                }
                memcpy(p, &i, sizeof(i));
                memcpy(p + size - sizeof(i), &i, sizeof(i));
            }
            for (int i = 0; i < kAllocationsPerPass; ++i)
            {
                char* p = static_cast<char*>(blocks[i]);
                if (p == nullptr)
                    continue;
                const size_t size = kSizes[i % 16] + 4;
                int first, last;
                memcpy(&first, p, sizeof(first));
                memcpy(&last, p + size - sizeof(last), sizeof(last));
                if (first != i || last != i || allocator->GetPtrSize(p) != size)
                    atomic_fetch_add_explicit(&failures, 1, Kavex::memory_order_seq_cst);
                allocator->Deallocate(p);
            }
        }
    }

    ThreadsafeLinearAllocator* allocator;
    Kavex::atomic_word failures;
};

// Half the threads allocate and hand their allocations over; the other
// half check and free them.
class HandOverFixture : public MultiThreadedTestFixture
{
public:
    enum
    {
        kThreads = 8,
        kAllocationsPerProducer = 5000
    };

    HandOverFixture()
        : MultiThreadedTestFixture(kThreads, -1), allocator(nullptr), producersLeft(kThreads / 2), failures(0)
    {
    }

    static size_t SizeOf(int i) { return 16 + (i * 7919) % 3000; }

    void ThreadFunc(unsigned long threadIndex) override
    {
        if (threadIndex % 2 == 0)
        {
            for (int i = 0; i < kAllocationsPerProducer; ++i)
            {
                char* p = static_cast<char*>(allocator->Allocate(SizeOf(i), 16));
                if (p == nullptr)
                {
                    atomic_fetch_add_explicit(&failures, 1, Kavex::memory_order_seq_cst);
                    continue;
                }
                memset(p, i & 0xFF, SizeOf(i));
                std::lock_guard<std::mutex> lock(mutex);
                handedOver.push_back(std::make_pair(p, i));
            }
            atomic_fetch_sub_explicit(&producersLeft, 1, Kavex::memory_order_seq_cst);
            return;
        }
        for (;;)
        {
            std::pair<char*, int> item(nullptr, 0);
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (!handedOver.empty())
                {
                    item = handedOver.back();
                    handedOver.pop_back();
                }
            }
            if (item.first == nullptr)
            {
                if (atomic_load_explicit(&producersLeft, Kavex::memory_order_seq_cst) == 0 && Empty())
                    return;
                std::this_thread::yield();
                continue;
            }
            const size_t size = SizeOf(item.second);
            for (size_t i = 0; i < size; ++i)
            {
                if (item.first[i] != char(item.second & 0xFF))
                {
                    atomic_fetch_add_explicit(&failures, 1, Kavex::memory_order_seq_cst);
                    break;
                }
            }
            allocator->Deallocate(item.first);
        }
    }

    bool Empty()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return handedOver.empty();
    }

    ThreadsafeLinearAllocator* allocator;
    std::mutex mutex;
    std::vector<std::pair<char*, int>> handedOver;
    Kavex::atomic_word producersLeft;
    Kavex::atomic_word failures;
};

struct BlockShape
{
    int blockSize;
    int maxBlocks;
};
} // namespace

INTEGRATION_TEST_SUITE(ThreadsafeLinearAllocator)
{
    TEST_FIXTURE(SmallBlocksFixture, Blocks_AreTakenOneAtATimeUpToTheMaximum)
    {
        CHECK_EQUAL(64u, allocator.GetReservedMemorySize());

        // needed = size + align + 11; a needed size of the block size
        // overflows.
        void* tooBig = allocator.Allocate(65, 16);
        void* exact = allocator.Allocate(37, 16);
        CHECK_EQUAL(2, allocator.GetOverflowAllocationCount());
        CHECK_EQUAL(64u, allocator.GetReservedMemorySize());
        CHECK_EQUAL(65u, allocator.GetPtrSize(tooBig));
        allocator.Deallocate(tooBig);
        allocator.Deallocate(exact);
        CHECK_EQUAL(0, allocator.GetOverflowAllocationCount());

        void* blocks[4];
        for (int i = 0; i < 4; ++i)
        {
            blocks[i] = allocator.Allocate(32, 16);
            CHECK_EQUAL(64u * (i + 1), allocator.GetReservedMemorySize());
            CHECK_EQUAL(i, allocator.GetCurrentBlockIndex());
            CHECK_EQUAL(0u, reinterpret_cast<uintptr_t>(blocks[i]) % 16);
        }
        CHECK_EQUAL(0, allocator.GetOverflowAllocationCount());
        // Used bytes that ran past a full block's end were never handed out.
        CHECK_EQUAL(3u * 64u + 59u, allocator.GetAllocatedMemorySize());

        void* fifth = allocator.Allocate(32, 16);
        void* sixth = allocator.Allocate(32, 16);
        CHECK_EQUAL(2, allocator.GetOverflowAllocationCount());
        CHECK_EQUAL(-1, allocator.GetCurrentBlockIndex());
        CHECK_EQUAL(256u, allocator.GetReservedMemorySize());
        allocator.Deallocate(fifth);
        allocator.Deallocate(sixth);
        CHECK_EQUAL(-1, allocator.GetCurrentBlockIndex());

        // Freeing the only allocation of block 0 makes it current again.
        allocator.Deallocate(blocks[0]);
        CHECK_EQUAL(0, allocator.GetCurrentBlockIndex());
        void* again = allocator.Allocate(32, 16);
        CHECK_EQUAL(reinterpret_cast<uintptr_t>(blocks[0]), reinterpret_cast<uintptr_t>(again));
        allocator.Deallocate(again);
        for (int i = 1; i < 4; ++i)
            allocator.Deallocate(blocks[i]);
        CHECK_EQUAL(0u, allocator.GetAllocatedMemorySize());
    }

    TEST(FullBlockWithoutLiveAllocations_IsReusedInsteadOfOverflowingForever)
    {
        ThreadsafeLinearAllocator allocator(64, 1, "TestJobAlloc");
        void* a = allocator.Allocate(32, 16);
        allocator.Deallocate(a);
        // The block is full although nothing in it is live; no free can
        // bring it back any more, so the switch takes it again.
        void* b = allocator.Allocate(32, 16);
        CHECK_EQUAL(0, allocator.GetOverflowAllocationCount());
        CHECK_EQUAL(0, allocator.GetCurrentBlockIndex());
        CHECK_EQUAL(reinterpret_cast<uintptr_t>(a), reinterpret_cast<uintptr_t>(b));

        // Busy with b, the next request overflows; once b is freed the
        // block serves again.
        void* c = allocator.Allocate(32, 16);
        CHECK_EQUAL(1, allocator.GetOverflowAllocationCount());
        allocator.Deallocate(b);
        allocator.Deallocate(c);
        void* d = allocator.Allocate(32, 16);
        CHECK_EQUAL(0, allocator.GetOverflowAllocationCount());
        CHECK(InOneBlockWith(d, a, 64));
        allocator.Deallocate(d);
    }

    TEST_FIXTURE(SmallBlocksFixture, FrameMaintenance_ReportsAllocationsOlderThanFourFrames)
    {
        void* p = allocator.Allocate(16, 16);
        for (int frame = 0; frame < 3; ++frame)
            allocator.FrameMaintenance(false);
        ExpectFailureTriggeredByTest(Testing::kExpectFailureWarning, kOldAllocationsWarning);
        allocator.FrameMaintenance(false);
        // Reported once: its count was cleared.
        for (int frame = 0; frame < 4; ++frame)
            allocator.FrameMaintenance(false);

        void* q = allocator.Allocate(32, 16);
        CHECK_EQUAL(128u, allocator.GetReservedMemorySize());
        ExpectFailureTriggeredByTest(Testing::kExpectFailureWarning, kRemainingAllocationsWarning);
        allocator.FrameMaintenance(true);
        allocator.Deallocate(p);
        allocator.Deallocate(q);
        allocator.FrameMaintenance(true);
    }

    TEST_FIXTURE(SmallBlocksFixture, PointersWithoutALiveTag_AreRefused)
    {
        // Two allocations of needed size 31 share block 0.
        void* live = allocator.Allocate(4, 16);
        void* p = allocator.Allocate(4, 16);
        allocator.Deallocate(p);
        // A second free leaves the block's count alone: live still holds it.
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, kInvalidPointerError);
        allocator.Deallocate(p);
        CHECK_EQUAL(62u, allocator.GetAllocatedMemorySize());
        allocator.Deallocate(live);
        CHECK_EQUAL(0u, allocator.GetAllocatedMemorySize());

        alignas(16) char foreign[64] = {};
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, kInvalidPointerError);
        allocator.Deallocate(foreign + 32);

        // The block still serves after the refused frees.
        void* r = allocator.Allocate(16, 16);
        CHECK(allocator.Contains(r));
        CHECK_EQUAL(0, allocator.GetOverflowAllocationCount());
        allocator.Deallocate(r);
    }

    TEST_FIXTURE(SmallBlocksFixture, Reallocate_KeepsBlocksThatAlreadyFit)
    {
        char* p = static_cast<char*>(allocator.Allocate(24, 16));
        memset(p, 0x42, 24);
        CHECK_EQUAL(reinterpret_cast<uintptr_t>(p), reinterpret_cast<uintptr_t>(allocator.Reallocate(p, 8, 16)));
        CHECK_EQUAL(24u, allocator.GetPtrSize(p));

        char* q = static_cast<char*>(allocator.Reallocate(p, 40, 16));
        CHECK(q != p);
        CHECK_EQUAL(40u, allocator.GetPtrSize(q));
        for (int i = 0; i < 24; ++i)
            CHECK_EQUAL(0x42, q[i]);
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, kInvalidPointerError);
        allocator.Deallocate(p);
        allocator.Deallocate(q);
    }

    TEST_FIXTURE(SmallBlocksFixture, Contains_CoversEveryObtainedBlock)
    {
        char* p = static_cast<char*>(allocator.Allocate(16, 16));
        allocator.Deallocate(p);
        // Inside an obtained block, live or not.
        CHECK(allocator.Contains(p));
        CHECK(allocator.Contains(p + 30));
        int local;
        CHECK(!allocator.Contains(&local));
        void* heap = malloc_internal(64, 16, kMemTempOverflow, kAllocateOptionNone, __FILE__, __LINE__);
        CHECK(!allocator.Contains(heap));
        // An overflow allocation is its own; the overflow heap's other blocks
        // are not, even while overflow allocations live.
        void* overflow = allocator.Allocate(100, 16);
        CHECK(allocator.Contains(overflow));
        CHECK(!allocator.Contains(heap));
        allocator.Deallocate(overflow);
        CHECK(!allocator.Contains(overflow));
        free_alloc_internal(heap, kMemTempOverflow);
    }

    PARAMETRIC_TEST_SOURCE(ConcurrentThreads_AllocateAndFreeWithContentsIntact, (BlockShape))
    {
        // The engine's shape, and one so small that threads keep switching
        // blocks and overflowing.
        testCase.WithName("OneMegabyteBlocks").WithValues(BlockShape{1048576, 64});
        testCase.WithName("FewSmallBlocks").WithValues(BlockShape{65536, 4});
    }

    PARAMETRIC_TEST(ConcurrentThreads_AllocateAndFreeWithContentsIntact, (BlockShape shape))
    {
        ThreadsafeLinearAllocator allocator(shape.blockSize, shape.maxBlocks, "TestJobAlloc");
        ConcurrentPassesFixture fixture;
        fixture.allocator = &allocator;
        fixture.Run();
        CHECK_EQUAL(0, atomic_load_explicit(&fixture.failures, Kavex::memory_order_seq_cst));
        CHECK_EQUAL(0u, allocator.GetAllocatedMemorySize());
        CHECK_EQUAL(0, allocator.GetOverflowAllocationCount());
        CHECK(allocator.GetBlockCount() <= shape.maxBlocks);
        CHECK(allocator.GetCurrentBlockIndex() >= 0);
    }

    PARAMETRIC_TEST_SOURCE(FrameMaintenance_CountsAllocationsAndFreesOfEveryThread, (int, bool))
    {
        testCase.WithValues(10, false);
        testCase.WithValues(9, true);
    }

    // The counts of a frame are kept per thread: ten allocations of one
    // thread freed on another, both gone by the time the frames pass,
    // leave nothing to report; one left over is reported once.
    PARAMETRIC_TEST(FrameMaintenance_CountsAllocationsAndFreesOfEveryThread, (int freedElsewhere, bool reported))
    {
        ThreadsafeLinearAllocator allocator(64 * 1024, 4, "TestJobAlloc");
        std::vector<void*> blocks;
        std::thread(
            [&]
            {
                for (int i = 0; i < 10; ++i)
                    blocks.push_back(allocator.Allocate(100, 16));
            })
            .join();
        std::thread(
            [&]
            {
                for (int i = 0; i < freedElsewhere; ++i)
                    allocator.Deallocate(blocks[i]);
            })
            .join();
        for (int frame = 0; frame < 3; ++frame)
            allocator.FrameMaintenance(false);
        if (reported)
            ExpectFailureTriggeredByTest(Testing::kExpectFailureWarning, kOldAllocationsWarning);
        allocator.FrameMaintenance(false);
        for (int frame = 0; frame < 4; ++frame)
            allocator.FrameMaintenance(false);
        for (int i = freedElsewhere; i < 10; ++i)
            allocator.Deallocate(blocks[i]);
        CHECK_EQUAL(0u, allocator.GetAllocatedMemorySize());
    }

    // A thread bumps into a chunk of its own; its block must not be reused
    // under it while it holds the chunk, even with nothing live in it, and
    // serves again once the thread is gone.
    TEST(BlockOfAChunkHeldByAnIdleThread_IsNotReusedUntilTheThreadEnds)
    {
        const int blockSize = 64 * 1024;
        ThreadsafeLinearAllocator allocator(blockSize, 2, "TestJobAlloc");
        std::mutex mutex;
        std::condition_variable wake;
        int step = 0;
        char* late = nullptr;
        std::thread holder(
            [&]
            {
                allocator.Deallocate(allocator.Allocate(100, 16));
                std::unique_lock<std::mutex> lock(mutex);
                step = 1;
                wake.notify_all();
                wake.wait(lock, [&] { return step == 2; });
                late = static_cast<char*>(allocator.Allocate(100, 16));
                memset(late, 0x11, 100);
            });
        {
            std::unique_lock<std::mutex> lock(mutex);
            wake.wait(lock, [&] { return step == 1; });
        }

        // Fill the first block and free what it holds, then fill the second
        // and more: the first block has nothing live but the held chunk, so
        // what does not fit the second overflows instead of landing on it.
        std::vector<char*> blocks;
        while (allocator.GetBlockCount() == 1)
            blocks.push_back(static_cast<char*>(allocator.Allocate(1000, 16)));
        char* const second = blocks.back();
        blocks.pop_back();
        for (char* p : blocks)
            allocator.Deallocate(p);
        blocks.assign(1, second);
        memset(second, 0x22, 1000);
        for (int i = 0; i < 2 * blockSize / 1024; ++i)
        {
            char* p = static_cast<char*>(allocator.Allocate(1000, 16));
            memset(p, 0x22, 1000);
            blocks.push_back(p);
        }
        CHECK_EQUAL(2, allocator.GetBlockCount());
        CHECK(allocator.GetOverflowAllocationCount() > 0);
        {
            std::lock_guard<std::mutex> lock(mutex);
            step = 2;
        }
        wake.notify_all();
        holder.join();
        bool apart = true;
        for (char* p : blocks)
            apart = apart && (late + 100 <= p || p + 1000 <= late);
        CHECK(apart);
        for (char* p : blocks)
        {
            for (int i = 0; i < 1000; ++i)
                apart = apart && p[i] == 0x22;
            allocator.Deallocate(p);
        }
        CHECK(apart);
        allocator.Deallocate(late);
        CHECK_EQUAL(0, allocator.GetOverflowAllocationCount());
        CHECK_EQUAL(0u, allocator.GetAllocatedMemorySize());
        // The holder is gone: both blocks serve again, and nothing is left.
        void* again = allocator.Allocate(1000, 16);
        CHECK(allocator.Contains(again));
        CHECK_EQUAL(0, allocator.GetOverflowAllocationCount());
        allocator.Deallocate(again);
        allocator.FrameMaintenance(true);
    }

    // Threads take chunks of a block, but what counts as allocated is what
    // they handed out: 127 bytes for each 100-byte request at alignment 16.
    TEST(AllocatedMemorySize_CountsTheBytesHandedOut_NotTheChunksThreadsHold)
    {
        ThreadsafeLinearAllocator allocator(64 * 1024, 4, "TestJobAlloc");
        std::vector<void*> blocks;
        std::mutex mutex;
        std::thread first(
            [&]
            {
                for (int i = 0; i < 3; ++i)
                {
                    void* p = allocator.Allocate(100, 16);
                    std::lock_guard<std::mutex> lock(mutex);
                    blocks.push_back(p);
                }
                CHECK_EQUAL(3u * 127u, allocator.GetAllocatedMemorySize());
            });
        first.join();
        std::thread second(
            [&]
            {
                for (int i = 0; i < 2; ++i)
                {
                    void* p = allocator.Allocate(100, 16);
                    std::lock_guard<std::mutex> lock(mutex);
                    blocks.push_back(p);
                }
            });
        second.join();
        CHECK_EQUAL(5u * 127u, allocator.GetAllocatedMemorySize());
        allocator.Deallocate(blocks[0]);
        CHECK_EQUAL(5u * 127u, allocator.GetAllocatedMemorySize());
        for (size_t i = 1; i < blocks.size(); ++i)
            allocator.Deallocate(blocks[i]);
        CHECK_EQUAL(0u, allocator.GetAllocatedMemorySize());
    }

    TEST(AllocationsFreedOnOtherThreads_KeepTheirContentsAndReturnEveryBlock)
    {
        ThreadsafeLinearAllocator allocator(16384, 4, "TestJobAlloc");
        HandOverFixture fixture;
        fixture.allocator = &allocator;
        fixture.Run();
        CHECK_EQUAL(0, atomic_load_explicit(&fixture.failures, Kavex::memory_order_seq_cst));
        CHECK(fixture.handedOver.empty());
        CHECK_EQUAL(0u, allocator.GetAllocatedMemorySize());
        CHECK_EQUAL(0, allocator.GetOverflowAllocationCount());
    }
}
