#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <set>
#include <vector>

#include "Runtime/Allocator/AllocationHeader.h"
#include "Runtime/Allocator/BucketAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/ParkedThreadTestHelper.h"
#include "Runtime/Testing/MultiThreadedTestFixture.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"

namespace
{
const size_t kPage = BucketAllocator::kPageSize;

uintptr_t Address(const void* p)
{
    return reinterpret_cast<uintptr_t>(p);
}

uintptr_t PageOf(const void* p)
{
    return Address(p) & ~static_cast<uintptr_t>(kPage - 1);
}

// Granularity 16, four buckets (blocks up to 64 bytes), one 1 MB large block.
struct SmallBucketAllocatorFixture
{
    SmallBucketAllocatorFixture() : allocator("TestBucketAlloc", 16, 4, 1024 * 1024, 1) {}
    BucketAllocator allocator;
};

// 64 KB large blocks: wherever the system places one, the page cursor hands
// out the pages at its second and third 16 KB boundaries only.
const size_t kTwoPageLargeBlock = 4 * kPage;

// Takes blocks of one size until the allocator refuses.
std::vector<void*> AllocateUntilRefused(BucketAllocator& allocator, size_t size, size_t limit)
{
    std::vector<void*> blocks;
    while (blocks.size() < limit)
    {
        void* p = allocator.Allocate(size, 16);
        if (p == nullptr)
            break;
        blocks.push_back(p);
    }
    return blocks;
}

// Fills blocks of the given sizes with values derived from their index and
// checks them before freeing everything.
bool AllocateWriteCheckAndFree(BaseAllocator& allocator, unsigned seed, int count)
{
    static const size_t kSizes[] = {16, 32, 48, 64};
    std::vector<uint32_t*> blocks;
    blocks.reserve(count * 4);
    bool ok = true;
    for (size_t size : kSizes)
    {
        for (int i = 0; i < count; ++i)
        {
            uint32_t* p = static_cast<uint32_t*>(allocator.Allocate(size, 16));
            if (p == nullptr)
                return false;
            for (size_t w = 0; w < size / 4; ++w)
                p[w] = seed * 0x9E3779B9u + static_cast<uint32_t>(blocks.size() * 131 + w);
            blocks.push_back(p);
        }
    }
    size_t index = 0;
    for (size_t size : kSizes)
    {
        for (int i = 0; i < count; ++i, ++index)
        {
            for (size_t w = 0; w < size / 4; ++w)
                ok = ok && blocks[index][w] == seed * 0x9E3779B9u + static_cast<uint32_t>(index * 131 + w);
            allocator.Deallocate(blocks[index]);
        }
    }
    return ok;
}
} // namespace

UNIT_TEST_SUITE(BucketAllocatorTests)
{
    TEST_FIXTURE(SmallBucketAllocatorFixture, Allocate_CountsBucketSizes_AndTryDeallocateReturnsThem)
    {
        const struct
        {
            size_t request;
            size_t bucketSize;
        } cases[] = {{0, 16}, {1, 16}, {16, 16}, {17, 32}, {40, 48}, {64, 64}};
        for (const auto& c : cases)
        {
            void* p = allocator.Allocate(c.request, 16);
            CHECK_NOT_NULL(p);
            CHECK_EQUAL(c.bucketSize, allocator.GetAllocatedMemorySize());
            CHECK_EQUAL(c.bucketSize, allocator.GetPtrSize(p));
            CHECK_EQUAL(c.request, allocator.GetRequestedPtrSize(p));
            CHECK(allocator.Contains(p));
            CHECK(allocator.TryDeallocate(p));
            CHECK_EQUAL(0u, allocator.GetAllocatedMemorySize());
        }
        // Peaks are kept per bucket: one block at a time in each of the four.
        CHECK_EQUAL(16u + 32u + 48u + 64u, allocator.GetPeakAllocatedMemorySize());
        CHECK_EQUAL(0u, allocator.GetBookKeepingMemorySize());
        CHECK_EQUAL(1024u * 1024u, allocator.GetReservedMemorySize());
    }

    TEST_FIXTURE(SmallBucketAllocatorFixture, Allocate_RefusesTooLargeOrTooAligned_AndForeignPointersAreNotOwned)
    {
        CHECK_EQUAL(64u, allocator.GetMaxBucketSize());
        CHECK_NULL(allocator.Allocate(65, 16));
        CHECK_NULL(allocator.Allocate(80, 16));
        CHECK_NULL(allocator.Allocate(1, 32));
        CHECK_EQUAL(0u, allocator.GetAllocatedMemorySize());

        int local = 0;
        CHECK(!allocator.TryDeallocate(nullptr));
        CHECK(!allocator.TryDeallocate(&local));
        CHECK(!allocator.Contains(&local));
        CHECK_EQUAL(0u, allocator.GetPtrSize(&local));
        CHECK_EQUAL(0u, allocator.GetPtrSize(nullptr));
    }

    TEST_FIXTURE(SmallBucketAllocatorFixture, Allocate_HonoursAlignment_WithTheHeaderInFront)
    {
        const struct
        {
            int align;
            size_t padding;
        } cases[] = {{1, 0}, {2, 0}, {4, 0}, {8, 4}, {16, 4}};
        for (const auto& c : cases)
        {
            void* p = allocator.Allocate(1, c.align);
            CHECK_NOT_NULL(p);
            CHECK_EQUAL(0u, Address(p) % c.align);
            // Blocks are 16-byte aligned; the caller's pointer follows the
            // 12-byte header and the padding.
            CHECK_EQUAL(c.padding, AllocationHeader::GetPadding(p));
            CHECK_EQUAL(0u, Address(AllocationHeader::GetRawPtr(p)) % 16);
            CHECK_EQUAL(Address(p) - 8, Address(allocator.GetProfilerHeader(p)));
            allocator.Deallocate(p);
        }
    }

    TEST(RealBlockSizes_AndBlocksPerPage_OfTheDefaultBuckets)
    {
        const int realSizes[] = {48, 64, 80, 96, 112, 128, 144, 160};
        const size_t blocksPerPage[] = {341, 255, 204, 170, 146, 127, 113, 102};
        BucketAllocator allocator("TestBucketAlloc", 16, 8, 1024 * 1024, 1);
        for (int i = 0; i < 8; ++i)
        {
            const size_t size = (i + 1) * 16;
            CHECK_EQUAL(realSizes[i], BucketAllocator::GetRealBucketSize(static_cast<int>(size)));

            // A fresh bucket gets one page: its blocks are distinct, lie in
            // that page a stride apart, and the next block needs a new page.
            std::vector<void*> blocks;
            for (size_t n = 0; n < blocksPerPage[i]; ++n)
                blocks.push_back(allocator.Allocate(size, 16));
            std::set<uintptr_t> starts;
            for (void* p : blocks)
            {
                CHECK_EQUAL(PageOf(blocks[0]), PageOf(p));
                const uintptr_t start = Address(AllocationHeader::GetRawPtr(p));
                CHECK_EQUAL(0u, (start - PageOf(p) - BucketAllocator::kPageHeaderSize) % realSizes[i]);
                starts.insert(start);
            }
            CHECK_EQUAL(blocksPerPage[i], starts.size());
            void* next = allocator.Allocate(size, 16);
            CHECK(PageOf(next) != PageOf(blocks[0]));
            CHECK_EQUAL(size, allocator.GetPtrSize(next));
            allocator.Deallocate(next);
            for (void* p : blocks)
                allocator.Deallocate(p);
        }
        CHECK_EQUAL(0u, allocator.GetAllocatedMemorySize());
    }

    TEST(DefaultConfiguration_HandsOut1022PagesOfItsLargeBlock)
    {
        BucketAllocator allocator("TestBucketAlloc", 16, 8, 16 * 1024 * 1024, 1);
        CHECK_EQUAL(16u * 1024u * 1024u, allocator.GetReservedMemorySize());
        std::vector<void*> blocks = AllocateUntilRefused(allocator, 16, 1023 * 341);
        CHECK_EQUAL(1022u * 341u, blocks.size());
        std::set<uintptr_t> pages;
        for (void* p : blocks)
            pages.insert(PageOf(p));
        CHECK_EQUAL(1022u, pages.size());
        CHECK_EQUAL(1022u * 341u * 16u, allocator.GetAllocatedMemorySize());
        // Every bucket is out of pages now, not only the one that ran out.
        CHECK_NULL(allocator.Allocate(128, 16));
        for (void* p : blocks)
            allocator.Deallocate(p);
        CHECK_EQUAL(0u, allocator.GetAllocatedMemorySize());
        CHECK_EQUAL(1022u * 341u * 16u, allocator.GetPeakAllocatedMemorySize());
    }

    TEST(LargeBlocksUsedUp_BucketsWithFreeBlocksStillServe_EmptyBucketsReturnNull)
    {
        BucketAllocator allocator("TestBucketAlloc", 16, 4, kTwoPageLargeBlock, 1);
        void* first16 = allocator.Allocate(16, 16);
        void* first32 = allocator.Allocate(32, 16);
        CHECK_NOT_NULL(first16);
        CHECK_NOT_NULL(first32);
        // Both pages are taken: a bucket without a page cannot get one.
        CHECK_NULL(allocator.Allocate(48, 16));
        CHECK_NULL(allocator.Allocate(48, 16));

        std::vector<void*> blocks = AllocateUntilRefused(allocator, 16, 1000);
        CHECK_EQUAL(340u, blocks.size());
        // A freed block is served again, from the same bucket.
        allocator.Deallocate(blocks.back());
        void* again = allocator.Allocate(16, 16);
        CHECK_EQUAL(blocks.back(), again);
        CHECK_NULL(allocator.Allocate(16, 16));
        // The 32-byte bucket still has the rest of its page.
        CHECK_NOT_NULL(allocator.Allocate(32, 16));
        CHECK_EQUAL(kTwoPageLargeBlock, allocator.GetReservedMemorySize());
    }

    TEST(FullLargeBlock_IsFollowedByAnotherUpToTheMaximum)
    {
        BucketAllocator allocator("TestBucketAlloc", 16, 4, kTwoPageLargeBlock, 3);
        std::vector<void*> blocks = AllocateUntilRefused(allocator, 64, 10000);
        // Three large blocks of two pages each, 170 blocks of 64 bytes a page.
        CHECK_EQUAL(6u * 170u, blocks.size());
        CHECK_EQUAL(3u * kTwoPageLargeBlock, allocator.GetReservedMemorySize());
        std::set<uintptr_t> pages;
        for (void* p : blocks)
        {
            pages.insert(PageOf(p));
            CHECK(allocator.Contains(p));
            CHECK_EQUAL(64u, allocator.GetPtrSize(p));
        }
        CHECK_EQUAL(6u, pages.size());
        for (void* p : blocks)
            CHECK(allocator.TryDeallocate(p));
        CHECK_EQUAL(0u, allocator.GetAllocatedMemorySize());
    }

    TEST(NoLargeBlock_EveryRequestReturnsNull)
    {
        BucketAllocator allocator("TestBucketAlloc", 16, 8, 1024 * 1024, 0);
        CHECK_NULL(allocator.Allocate(16, 16));
        CHECK_NULL(allocator.Allocate(0, 4));
        CHECK_EQUAL(0u, allocator.GetReservedMemorySize());
        int local = 0;
        CHECK(!allocator.Contains(&local));
    }

    TEST_FIXTURE(SmallBucketAllocatorFixture, Reallocate_StaysWithinItsBucket_AndMovesBeyondIt)
    {
        char* p = static_cast<char*>(allocator.Allocate(20, 16));
        for (int i = 0; i < 20; ++i)
            p[i] = static_cast<char>('a' + i);

        // Within the 32-byte bucket the block stays and records the new size.
        CHECK_EQUAL(static_cast<void*>(p), allocator.Reallocate(p, 32, 16));
        CHECK_EQUAL(32u, allocator.GetRequestedPtrSize(p));
        CHECK_EQUAL(static_cast<void*>(p), allocator.Reallocate(p, 17, 16));
        CHECK_EQUAL(17u, allocator.GetRequestedPtrSize(p));

        // Beyond it the capacity of the old block moves with the contents.
        for (int i = 17; i < 32; ++i)
            p[i] = static_cast<char>('a' + i);
        char* moved = static_cast<char*>(allocator.Reallocate(p, 50, 16));
        CHECK(moved != p);
        CHECK_EQUAL(64u, allocator.GetPtrSize(moved));
        CHECK_EQUAL(50u, allocator.GetRequestedPtrSize(moved));
        for (int i = 0; i < 32; ++i)
            CHECK_EQUAL(static_cast<char>('a' + i), moved[i]);
        CHECK_EQUAL(64u, allocator.GetAllocatedMemorySize());

        // Beyond the largest bucket: null, and the block is still valid.
        CHECK_NULL(allocator.Reallocate(moved, 65, 16));
        CHECK_EQUAL(64u, allocator.GetAllocatedMemorySize());
        CHECK_EQUAL(50u, allocator.GetRequestedPtrSize(moved));
        CHECK_EQUAL('a', moved[0]);

        // Null reallocates as a new block, size 0 frees.
        void* fresh = allocator.Reallocate(nullptr, 8, 16);
        CHECK_NOT_NULL(fresh);
        CHECK_EQUAL(80u, allocator.GetAllocatedMemorySize());
        CHECK_NULL(allocator.Reallocate(fresh, 0, 16));
        CHECK_NULL(allocator.Reallocate(moved, 0, 16));
        CHECK_EQUAL(0u, allocator.GetAllocatedMemorySize());
    }

    PARAMETRIC_TEST_SOURCE(Reallocate_ToAnotherAlignment_KeepsTheContents, (int, int))
    {
        testCase.WithValues(4, 16);
        testCase.WithValues(16, 4);
        testCase.WithValues(1, 8);
        testCase.WithValues(8, 2);
    }

    PARAMETRIC_TEST(Reallocate_ToAnotherAlignment_KeepsTheContents, (int fromAlign, int toAlign))
    {
        BucketAllocator allocator("TestBucketAlloc", 16, 4, 1024 * 1024, 1);
        unsigned char* p = static_cast<unsigned char*>(allocator.Allocate(40, fromAlign));
        void* start = AllocationHeader::GetRawPtr(p);
        for (int i = 0; i < 40; ++i)
            p[i] = static_cast<unsigned char>(0x40 + i);

        // The block stays, but the padding changes: the caller's bytes move
        // by 4 and the header is rewritten in front of them.
        unsigned char* q = static_cast<unsigned char*>(allocator.Reallocate(p, 44, toAlign));
        CHECK_EQUAL(start, AllocationHeader::GetRawPtr(q));
        CHECK_EQUAL(0u, Address(q) % toAlign);
        CHECK_EQUAL(44u, allocator.GetRequestedPtrSize(q));
        for (int i = 0; i < 40; ++i)
            CHECK_EQUAL(0x40 + i, q[i]);
        CHECK_EQUAL(48u, allocator.GetAllocatedMemorySize());
        allocator.Deallocate(q);
        CHECK_EQUAL(0u, allocator.GetAllocatedMemorySize());
        // The block went back to its own bucket.
        CHECK_EQUAL(static_cast<void*>(start), AllocationHeader::GetRawPtr(allocator.Allocate(33, 16)));
    }

    TEST(ManyBlocks_OnOneThread_AllValuesSurviveAndTheCountReturns)
    {
        BucketAllocator allocator("TestBucketAlloc", 16, 8, 16 * 1024 * 1024, 1);
        for (unsigned round = 0; round < 4; ++round)
        {
            CHECK(AllocateWriteCheckAndFree(allocator, round, 8192));
            CHECK_EQUAL(0u, allocator.GetAllocatedMemorySize());
        }
    }
}

namespace
{
// Every worker allocates, fills, checks and frees blocks of 16 to 64 bytes.
class FillAndCheckOnThreads : public MultiThreadedTestFixture
{
public:
    FillAndCheckOnThreads(BaseAllocator& allocator, unsigned threads, int blocksPerSize, int rounds)
        : MultiThreadedTestFixture(threads, -1), m_Allocator(allocator), m_BlocksPerSize(blocksPerSize),
          m_Rounds(rounds), m_Failures(0)
    {
    }

    void ThreadFunc(unsigned long threadIndex) override
    {
        for (int round = 0; round < m_Rounds; ++round)
        {
            if (!AllocateWriteCheckAndFree(m_Allocator, static_cast<unsigned>(threadIndex * 1000 + round),
                                           m_BlocksPerSize))
                atomic_fetch_add_explicit(&m_Failures, 1, Kavex::memory_order_seq_cst);
        }
    }

    int GetFailures() const { return atomic_load_explicit(&m_Failures, Kavex::memory_order_seq_cst); }

private:
    BaseAllocator& m_Allocator;
    int m_BlocksPerSize;
    int m_Rounds;
    int m_Failures;
};

unsigned StressThreadCount()
{
    const unsigned processors = MultiThreadedTestFixture::GetSuggestedThreadsCount();
    return processors < 4 ? 4 : processors > 16 ? 16 : processors;
}
} // namespace

STRESS_TEST_SUITE(BucketAllocatorStressTests)
{
    TEST(ThreadPerProcessor_EightThousandBlocksOfEachSize_ValuesSurvive)
    {
        // Each thread holds about 150 pages at once: room for 16 threads.
        BucketAllocator allocator("TestBucketAlloc", 16, 8, 16 * 1024 * 1024, 3);
        const size_t before = allocator.GetAllocatedMemorySize();
        FillAndCheckOnThreads threads(allocator, StressThreadCount(), 8192, 4);
        threads.Run();
        CHECK_EQUAL(0, threads.GetFailures());
        CHECK_EQUAL(before, allocator.GetAllocatedMemorySize());
    }

    TEST(SmallLargeBlocks_ManyThreadsGrowingAtOnce_ValuesSurvive)
    {
        // Two pages per large block: the threads keep running out of the
        // current block together, so adding pages and large blocks races.
        BucketAllocator allocator("TestBucketAlloc", 16, 4, kTwoPageLargeBlock, 256);
        FillAndCheckOnThreads threads(allocator, StressThreadCount(), 400, 1);
        threads.Run();
        CHECK_EQUAL(0, threads.GetFailures());
        CHECK_EQUAL(0u, allocator.GetAllocatedMemorySize());
        // Blocks freed into a bucket are reused: a second run needs no more
        // memory than the blocks it holds at once.
        const size_t reserved = allocator.GetReservedMemorySize();
        FillAndCheckOnThreads again(allocator, 1, 400, 1);
        again.Run();
        CHECK_EQUAL(0, again.GetFailures());
        CHECK_EQUAL(reserved, allocator.GetReservedMemorySize());
    }

    TEST(ThreadPerProcessor_ThroughTheDefaultLabel_ValuesSurvive)
    {
        class LabelAllocator : public BaseAllocator
        {
        public:
            LabelAllocator() : BaseAllocator("TestLabelAlloc") {}
            void* Allocate(size_t size, int align) override { return KAVEX_MALLOC_ALIGNED(kMemDefault, size, align); }
            void* Reallocate(void*, size_t, int) override { return nullptr; }
            void Deallocate(void* p) override { KAVEX_FREE(kMemDefault, p); }
            bool Contains(const void*) const override { return false; }
            size_t GetPtrSize(const void*) const override { return 0; }
            ProfilerAllocationHeader* GetProfilerHeader(const void*) const override { return nullptr; }
            size_t GetRequestedPtrSize(const void*) const override { return 0; }
        } labelAllocator;

        const size_t before = GetMemoryManager().GetAllocatedMemory(kMemDefault);
        FillAndCheckOnThreads threads(labelAllocator, StressThreadCount(), 8192, 1);
        threads.Run();
        CHECK_EQUAL(0, threads.GetFailures());
        CHECK_EQUAL(before, GetMemoryManager().GetAllocatedMemory(kMemDefault));
    }
}

namespace
{
// Runs a function on an engine thread and waits until the thread is gone.
template<typename Function>
void RunOnThreadAndJoin(Function function)
{
    struct Call
    {
        static void* Entry(void* data)
        {
            (*static_cast<Function*>(data))();
            return nullptr;
        }
    };
    Thread thread;
    thread.Run(Call::Entry, &function);
    thread.WaitForExit(false);
}

std::set<uintptr_t> PagesOf(const std::vector<void*>& blocks)
{
    std::set<uintptr_t> pages;
    for (void* p : blocks)
        pages.insert(PageOf(p));
    return pages;
}

// 16-byte blocks in a two-page allocator: 682 of them in all.
const size_t kBlocksInTwoPages = 2 * 341;
} // namespace

namespace
{
// Pairs of threads: the even one allocates blocks of every bucket and hands
// them to the odd one, which frees them, so the counts of the two caches
// move in opposite directions all the time.
class HandOverBlocks : public MultiThreadedTestFixture
{
public:
    HandOverBlocks(BucketAllocator& allocator, int blocksPerProducer)
        : MultiThreadedTestFixture(4, -1), m_Allocator(allocator), m_BlocksPerProducer(blocksPerProducer),
          m_ProducersDone(0)
    {
    }

    void ThreadFunc(unsigned long threadIndex) override
    {
        Lane& lane = m_Lanes[threadIndex / 2];
        if (threadIndex % 2 == 0)
        {
            for (int i = 0; i < m_BlocksPerProducer; ++i)
            {
                void* p = m_Allocator.Allocate(1 + (i * 7) % 64, 16);
                Mutex::AutoLock lock(lane.mutex);
                lane.blocks.push_back(p);
            }
            atomic_fetch_add_explicit(&m_ProducersDone, 1, Kavex::memory_order_seq_cst);
            return;
        }
        for (;;)
        {
            std::vector<void*> taken;
            {
                Mutex::AutoLock lock(lane.mutex);
                taken.swap(lane.blocks);
            }
            for (void* p : taken)
                m_Allocator.Deallocate(p);
            if (taken.empty() && atomic_load_explicit(&m_ProducersDone, Kavex::memory_order_seq_cst) == 2)
            {
                Mutex::AutoLock lock(lane.mutex);
                if (lane.blocks.empty())
                    return;
            }
        }
    }

    bool Finished() const { return atomic_load_explicit(&m_ProducersDone, Kavex::memory_order_seq_cst) == 2; }

private:
    struct Lane
    {
        Mutex mutex;
        std::vector<void*> blocks;
    };
    BucketAllocator& m_Allocator;
    int m_BlocksPerProducer;
    int m_ProducersDone;
    Lane m_Lanes[2];
};

void* RunHandOver(void* fixture)
{
    static_cast<HandOverBlocks*>(fixture)->Run();
    return nullptr;
}
} // namespace

UNIT_TEST_SUITE(BucketAllocatorThreadCaches)
{
    TEST(BlocksFreedOnAnotherThread_CountAsFreed_AndAreServedAgainFromTheirPage)
    {
        BucketAllocator allocator("TestBucketAlloc", 16, 4, 1024 * 1024, 1);
        std::vector<void*> blocks;
        for (int i = 0; i < 341; ++i)
            blocks.push_back(allocator.Allocate(16, 16));
        CHECK_EQUAL(1u, PagesOf(blocks).size());
        const uintptr_t page = PageOf(blocks[0]);

        RunOnThreadAndJoin(
            [&]
            {
                for (void* p : blocks)
                    allocator.Deallocate(p);
                // Counted at once, although the allocating thread counted them.
                CHECK_EQUAL(0u, allocator.GetUsedBlockCountOfBucket(0));
            });
        CHECK_EQUAL(0u, allocator.GetAllocatedMemorySize());
        CHECK_EQUAL(341u * 16u, allocator.GetPeakAllocatedMemorySize());

        // The freeing thread's cache came back when it ended: the page holds
        // all of them again, and only the next block needs a new page.
        std::vector<void*> again;
        for (int i = 0; i < 341; ++i)
            again.push_back(allocator.Allocate(16, 16));
        CHECK_EQUAL(1u, PagesOf(again).size());
        CHECK_EQUAL(page, PageOf(again[0]));
        void* next = allocator.Allocate(16, 16);
        CHECK(PageOf(next) != page);
        CHECK_EQUAL(342u * 16u, allocator.GetAllocatedMemorySize());
    }

    PARAMETRIC_TEST_SOURCE(ThreadEndingWithCachedBlocks_GivesBackItsBlocksAndCounts, (bool))
    {
        testCase.WithValues(true);
        testCase.WithValues(false);
    }

    PARAMETRIC_TEST(ThreadEndingWithCachedBlocks_GivesBackItsBlocksAndCounts, (bool callsThreadCleanup))
    {
        BucketAllocator allocator("TestBucketAlloc", 16, 4, kTwoPageLargeBlock, 1);
        std::vector<void*> kept;
        RunOnThreadAndJoin(
            [&]
            {
                // Every block of both pages; all but 50 go back to the cache
                // of this thread, which ends holding them.
                std::vector<void*> blocks = AllocateUntilRefused(allocator, 16, 10000);
                CHECK_EQUAL(kBlocksInTwoPages, blocks.size());
                kept.assign(blocks.begin(), blocks.begin() + 50);
                for (size_t i = 50; i < blocks.size(); ++i)
                    allocator.Deallocate(blocks[i]);
                if (callsThreadCleanup)
                    allocator.ThreadCleanup();
            });
        CHECK_EQUAL(50u, allocator.GetUsedBlockCountOfBucket(0));
        CHECK_EQUAL(50u * 16u, allocator.GetAllocatedMemorySize());
        CHECK_EQUAL(kBlocksInTwoPages * 16u, allocator.GetPeakAllocatedMemorySize());

        std::vector<void*> again = AllocateUntilRefused(allocator, 16, 10000);
        CHECK_EQUAL(kBlocksInTwoPages - 50u, again.size());
        for (void* p : again)
            allocator.Deallocate(p);
        for (void* p : kept)
            allocator.Deallocate(p);
        CHECK_EQUAL(0u, allocator.GetAllocatedMemorySize());
    }

    TEST(ThreadEndingWithCachedBlocks_LabelStatisticsAreExactOnceItIsGone)
    {
        // Only what this test's threads do is measured: the label is one no
        // engine thread allocates with, and the block figures come from an
        // allocator of the test's own, so that other threads of the process
        // allocating meanwhile cannot move the figures.
        const MemLabelId label = kMemTest;
        MemoryManager& manager = GetMemoryManager();
        BucketAllocator buckets("TestBucketAlloc", 16, 8, 1024 * 1024, 1);
        const size_t bytesBefore = manager.GetAllocatedMemory(label);
        const int countBefore = manager.GetAllocCount(label);
        std::vector<void*> kept, keptBuckets;
        kept.reserve(40);
        keptBuckets.reserve(40);
        size_t keptBucketBytes = 0;
        RunOnThreadAndJoin(
            [&]
            {
                std::vector<void*> blocks, bucketBlocks;
                for (int i = 0; i < 300; ++i)
                {
                    blocks.push_back(KAVEX_MALLOC(label, 8 + i % 120));
                    bucketBlocks.push_back(buckets.Allocate(8 + i % 112, 16));
                    CHECK(bucketBlocks.back() != nullptr);
                    if (i == 39)
                        keptBucketBytes = buckets.GetAllocatedMemorySize();
                }
                // 40 stay allocated, the others are parked in this thread's
                // caches when it ends.
                kept.assign(blocks.begin(), blocks.begin() + 40);
                keptBuckets.assign(bucketBlocks.begin(), bucketBlocks.begin() + 40);
                for (size_t i = 40; i < blocks.size(); ++i)
                {
                    KAVEX_FREE(label, blocks[i]);
                    buckets.Deallocate(bucketBlocks[i]);
                }
            });
        size_t keptBytes = 0;
        for (int i = 0; i < 40; ++i)
            keptBytes += 8 + i % 120;
        CHECK_EQUAL(bytesBefore + keptBytes, manager.GetAllocatedMemory(label));
        CHECK_EQUAL(countBefore + 40, manager.GetAllocCount(label));
        CHECK(keptBucketBytes != 0);
        CHECK_EQUAL(keptBucketBytes, buckets.GetAllocatedMemorySize());
        for (void* p : kept)
            KAVEX_FREE(label, p);
        for (void* p : keptBuckets)
            buckets.Deallocate(p);
        CHECK_EQUAL(bytesBefore, manager.GetAllocatedMemory(label));
        CHECK_EQUAL(countBefore, manager.GetAllocCount(label));
        CHECK_EQUAL(0u, buckets.GetAllocatedMemorySize());
    }

    TEST(OutOfPages_TakesTheBlocksAParkedThreadHoldsInItsCache_BothWays)
    {
        BucketAllocator allocator("TestBucketAlloc", 16, 4, kTwoPageLargeBlock, 1);
        std::vector<void*> workerBlocks;
        std::vector<void*> mainBlocks;
        ParkedThread worker(
            [&]
            {
                workerBlocks = AllocateUntilRefused(allocator, 16, 10000);
                // Fewer than a cache keeps: none of them reach the shared list.
                for (int i = 0; i < 60; ++i)
                {
                    allocator.Deallocate(workerBlocks.back());
                    workerBlocks.pop_back();
                }
            },
            [&]
            {
                // Now the main thread's cache holds the 60: this thread gets
                // them back from it.
                std::vector<void*> again = AllocateUntilRefused(allocator, 16, 10000);
                CHECK_EQUAL(60u, again.size());
                workerBlocks.insert(workerBlocks.end(), again.begin(), again.end());
            });

        // Without taking from the parked thread's cache the allocator would
        // refuse at once: it has no page left.
        mainBlocks = AllocateUntilRefused(allocator, 16, 10000);
        CHECK_EQUAL(60u, mainBlocks.size());
        CHECK_EQUAL(kBlocksInTwoPages * 16u, allocator.GetAllocatedMemorySize());
        for (void* p : mainBlocks)
            allocator.Deallocate(p);

        worker.Finish();
        CHECK_EQUAL(kBlocksInTwoPages, workerBlocks.size());
        std::set<void*> distinct(workerBlocks.begin(), workerBlocks.end());
        CHECK_EQUAL(kBlocksInTwoPages, distinct.size());
        for (void* p : workerBlocks)
            allocator.Deallocate(p);
        CHECK_EQUAL(0u, allocator.GetAllocatedMemorySize());
    }

    TEST(StatisticsReadWhileOtherThreadsAllocate_StayWithinBounds_AndAreExactOnceTheyStop)
    {
        BucketAllocator allocator("TestBucketAlloc", 16, 4, 1024 * 1024, 4);
        HandOverBlocks threads(allocator, 20000);
        Thread runner;
        runner.Run(RunHandOver, &threads);

        // Never negative (a huge figure), never above what the pages hold,
        // and the peak never goes down nor falls below a used count seen.
        bool ok = true;
        size_t lastPeak = 0;
        int reads = 0;
        while (!threads.Finished() || reads < 100)
        {
            // Reserved memory only grows while the threads run: read last,
            // it bounds every figure read before it. Read first, a page
            // reserved between the reads would fail a sound allocator.
            const size_t used = allocator.GetAllocatedMemorySize();
            const size_t peak = allocator.GetPeakAllocatedMemorySize();
            size_t largestBucketCount = 0;
            for (int b = 0; b < allocator.GetBucketsCount(); ++b)
                largestBucketCount = std::max<size_t>(largestBucketCount, allocator.GetUsedBlockCountOfBucket(b));
            const size_t reserved = allocator.GetReservedMemorySize();
            ok = ok && used <= reserved && peak <= reserved && peak >= used && peak >= lastPeak &&
                 largestBucketCount <= reserved / 16;
            lastPeak = peak;
            ++reads;
        }
        runner.WaitForExit(false);
        CHECK(ok);
        CHECK_EQUAL(0u, allocator.GetAllocatedMemorySize());
        for (int b = 0; b < allocator.GetBucketsCount(); ++b)
            CHECK_EQUAL(0u, allocator.GetUsedBlockCountOfBucket(b));
    }
}
