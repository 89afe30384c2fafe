#include <functional>
#include <set>
#include <vector>

#include "Runtime/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Allocator/HeapThreadCache.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/ParkedThreadTestHelper.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadTestUtility.h"

namespace
{
typedef DynamicHeapAllocator<LowLevelAllocator> CachingHeap;

const size_t kCachingPoolSize = 4 * 1024 * 1024;

// A locking heap whose threads keep caches, as the worker heaps of the
// memory manager are.
struct CachingHeapFixture
{
    CachingHeapFixture() : heap(kCachingPoolSize, 0, true, nullptr, "TestCachingHeap") { heap.EnableThreadCaches(); }
    CachingHeap heap;
};

// Runs a function on an engine thread and waits until the thread is gone.
void RunOnEngineThread(std::function<void()> function)
{
    struct Call
    {
        static void* Entry(void* data)
        {
            (*static_cast<std::function<void()>*>(data))();
            return nullptr;
        }
    };
    Thread thread;
    thread.Run(Call::Entry, &function);
    thread.WaitForExit(false);
}

size_t MediumSize(int i)
{
    return 129 + static_cast<size_t>(i * 97) % 4000;
}

size_t UsableSum(CachingHeap& heap, const std::vector<void*>& blocks)
{
    size_t total = 0;
    for (void* p : blocks)
        total += heap.GetPtrSize(p);
    return total;
}
} // namespace

UNIT_TEST_SUITE(DynamicHeapAllocatorThreadCaches)
{
    TEST(SizeClasses_CoverEveryMediumSize_AndABlockServesEveryRequestOfItsClass)
    {
        using namespace heap_cache;
        CHECK_EQUAL(-1, ClassOfRequest(kUnclassedSize));
        CHECK_EQUAL(-1, ClassOfRequest(kLargestClassSize + 1));
        CHECK_EQUAL(-1, ClassOfUsableSize(ClassSize(0) - 1));
        CHECK_EQUAL(kClassCount - 1, ClassOfUsableSize(size_t(1) << 20));
        CHECK_EQUAL(size_t(kLargestClassSize), ClassSize(kClassCount - 1));
        bool ok = true;
        for (size_t size = kUnclassedSize + 1; size <= kLargestClassSize; ++size)
        {
            // The smallest class that holds the request...
            const int cls = ClassOfRequest(size);
            ok = ok && cls >= 0 && cls < kClassCount && ClassSize(cls) >= size &&
                 (cls == 0 || ClassSize(cls - 1) < size);
            // ...and the largest class a block of this usable size serves.
            const int served = ClassOfUsableSize(size);
            ok = ok && (size < ClassSize(0)
                            ? served == -1
                            : ClassSize(served) <= size && (served == kClassCount - 1 || ClassSize(served + 1) > size));
            // A class is bounded in blocks and bytes.
            ok = ok && ClassLimit(cls) >= 2 && ClassLimit(cls) <= kMostBlocksInAClass;
        }
        CHECK(ok);
    }

    TEST_FIXTURE(CachingHeapFixture, BlocksFreedOnAnotherThread_LeaveTheFiguresAtOnce_AndServeThatThreadsNextRequests)
    {
        std::vector<void*> blocks;
        RunOnEngineThread(
            [&]
            {
                for (int i = 0; i < 40; ++i)
                    blocks.push_back(heap.Allocate(200, 16));
            });
        CHECK_EQUAL(40, heap.GetNumberOfAllocations());
        const size_t reserved = heap.GetReservedMemorySize();

        RunOnEngineThread(
            [&]
            {
                // This thread allocates once, in another class, so that it
                // has a cache for the frees.
                void* own = heap.Allocate(3000, 16);
                for (void* p : blocks)
                    heap.Deallocate(p);
                CHECK_EQUAL(1, heap.GetNumberOfAllocations());
                CHECK_EQUAL(heap.GetPtrSize(own), heap.GetAllocatedMemorySize());
                CHECK(heap.GetCachedMemorySize() > 0);
                // Its next requests of the class take the blocks it cached,
                // newest first, and still hold what they are given.
                const std::set<void*> freed(blocks.begin(), blocks.end());
                void* again = heap.Allocate(200, 16);
                CHECK(freed.count(again) == 1);
                CHECK(heap.Contains(again));
                CHECK(heap.GetPtrSize(again) >= 200u);
                memset(again, 0x5A, 200);
                heap.Deallocate(again);
                heap.Deallocate(own);
            });
        CHECK_EQUAL(0, heap.GetNumberOfAllocations());
        CHECK_EQUAL(0u, heap.GetAllocatedMemorySize());
        CHECK_EQUAL(0u, heap.GetBookKeepingMemorySize());
        CHECK_EQUAL(reserved, heap.GetReservedMemorySize());
    }

    PARAMETRIC_TEST_SOURCE(ThreadEndingWithCachedBlocks_GivesBackItsBlocksAndCounts, (bool))
    {
        testCase.WithValues(true);
        testCase.WithValues(false);
    }

    PARAMETRIC_TEST(ThreadEndingWithCachedBlocks_GivesBackItsBlocksAndCounts, (bool callsThreadCleanup))
    {
        CachingHeap heap(kCachingPoolSize, 0, true, nullptr, "TestCachingHeap");
        heap.EnableThreadCaches();
        std::vector<void*> kept;
        std::set<void*> parked;
        size_t peak = 0;
        RunOnEngineThread(
            [&]
            {
                std::vector<void*> blocks;
                for (int i = 0; i < 300; ++i)
                    blocks.push_back(heap.Allocate(MediumSize(i), 16));
                peak = UsableSum(heap, blocks);
                // 40 stay allocated; the others are parked in this thread's
                // cache (or the depot behind it) when it ends.
                kept.assign(blocks.begin(), blocks.begin() + 40);
                for (size_t i = 40; i < blocks.size(); ++i)
                {
                    parked.insert(blocks[i]);
                    heap.Deallocate(blocks[i]);
                }
                if (callsThreadCleanup)
                    heap.ThreadCleanup();
            });
        CHECK_EQUAL(40, heap.GetNumberOfAllocations());
        CHECK_EQUAL(UsableSum(heap, kept), heap.GetAllocatedMemorySize());
        CHECK_EQUAL(40u * CachingHeap::kPoolBlockBookKeeping, heap.GetBookKeepingMemorySize());
        CHECK(heap.GetPeakAllocatedMemorySize() >= peak);

        // The parked blocks serve the next thread: the same requests need
        // no new memory and are given blocks the first thread freed.
        const size_t reserved = heap.GetReservedMemorySize();
        RunOnEngineThread(
            [&]
            {
                std::vector<void*> again;
                for (int i = 40; i < 300; ++i)
                    again.push_back(heap.Allocate(MediumSize(i), 16));
                size_t reused = 0;
                for (void* p : again)
                    reused += parked.count(p);
                CHECK(reused > again.size() / 2);
                CHECK_EQUAL(reserved, heap.GetReservedMemorySize());
                for (void* p : again)
                    heap.Deallocate(p);
            });
        for (void* p : kept)
            heap.Deallocate(p);
        CHECK_EQUAL(0, heap.GetNumberOfAllocations());
        CHECK_EQUAL(0u, heap.GetAllocatedMemorySize());
        CHECK_EQUAL(0u, heap.GetBookKeepingMemorySize());
    }

    TEST(ThreadEndingWithCachedBlocks_LabelAndManagerFiguresAreExactOnceItIsGone)
    {
        MemoryManager& manager = GetMemoryManager();
        // The list itself comes from the default heap too: made first.
        std::vector<void*> kept;
        kept.reserve(40);
        const size_t labelBefore = manager.GetAllocatedMemory(kMemDefault);
        const int countBefore = manager.GetAllocCount(kMemDefault);
        const size_t totalBefore = manager.GetTotalAllocatedMemory();
        RunOnEngineThread(
            [&]
            {
                std::vector<void*> blocks;
                for (int i = 0; i < 300; ++i)
                    blocks.push_back(KAVEX_MALLOC(kMemDefault, MediumSize(i)));
                kept.assign(blocks.begin(), blocks.begin() + 40);
                for (size_t i = 40; i < blocks.size(); ++i)
                    KAVEX_FREE(kMemDefault, blocks[i]);
            });
        size_t keptBytes = 0;
        for (int i = 0; i < 40; ++i)
            keptBytes += MediumSize(i);
        CHECK_EQUAL(labelBefore + keptBytes, manager.GetAllocatedMemory(kMemDefault));
        CHECK_EQUAL(countBefore + 40, manager.GetAllocCount(kMemDefault));
        CHECK(manager.GetTotalAllocatedMemory() >= totalBefore + keptBytes);
        for (void* p : kept)
            KAVEX_FREE(kMemDefault, p);
        CHECK_EQUAL(labelBefore, manager.GetAllocatedMemory(kMemDefault));
        CHECK_EQUAL(countBefore, manager.GetAllocCount(kMemDefault));
        CHECK_EQUAL(totalBefore, manager.GetTotalAllocatedMemory());
    }

    TEST(OutOfMemory_TakesTheBlocksAParkedThreadHoldsInItsCache)
    {
        // Room for one pool and nothing else: a second pool or a large
        // allocation is refused as if the system had refused it.
        const size_t poolSize = 102400;
        size_t capacity = 0;
        {
            CachingHeap plain(poolSize, 0, true, nullptr, "TestPlainHeap");
            plain.SetSystemMemoryBudget(poolSize);
            std::vector<void*> blocks;
            while (void* p = plain.Allocate(1000, 16))
                blocks.push_back(p);
            capacity = blocks.size();
            for (void* p : blocks)
                plain.Deallocate(p);
        }
        CachingHeap heap(poolSize, 0, true, nullptr, "TestCachingHeap");
        heap.EnableThreadCaches();
        heap.SetSystemMemoryBudget(poolSize);

        std::vector<void*> workerFreed;
        void* workerLate = &workerFreed;
        ParkedThread worker(
            [&]
            {
                for (int i = 0; i < 60; ++i)
                    workerFreed.push_back(heap.Allocate(1000, 16));
                for (void* p : workerFreed)
                    heap.Deallocate(p);
            },
            [&] { workerLate = heap.Allocate(1000, 16); });
        CHECK_EQUAL(0u, heap.GetAllocatedMemorySize());
        CHECK(heap.GetCachedMemorySize() >= 60u * 1000u);

        // Without the parked blocks the pool would run out some 60 blocks
        // early; with them this thread gets about what a heap without
        // caches holds (the pool's free space may split differently).
        std::vector<void*> blocks;
        while (void* p = heap.Allocate(1000, 16))
            blocks.push_back(p);
        const std::set<void*> distinct(blocks.begin(), blocks.end());
        CHECK_EQUAL(blocks.size(), distinct.size());
        CHECK(capacity > 60u);
        CHECK(blocks.size() + 2 >= capacity);
        CHECK_EQUAL(poolSize, heap.GetReservedMemorySize());
        CHECK_EQUAL(0u, heap.GetCachedMemorySize());
        CHECK_EQUAL(static_cast<int>(blocks.size()), heap.GetNumberOfAllocations());
        CHECK_EQUAL(UsableSum(heap, blocks), heap.GetAllocatedMemorySize());

        // The parked thread wakes to an empty cache and a full pool.
        worker.Finish();
        CHECK_NULL(workerLate);
        for (void* p : blocks)
            heap.Deallocate(p);
        CHECK_EQUAL(0u, heap.GetAllocatedMemorySize());
        CHECK_EQUAL(0, heap.GetNumberOfAllocations());
    }

    TEST_FIXTURE(CachingHeapFixture, FiguresReadWhileOtherThreadsAllocate_StayWithinBounds_AndAreExactOnceTheyStop)
    {
        // Pairs of threads: one allocates and hands its blocks to the other,
        // which frees them, so the two caches' nets move apart all the time.
        struct Lane
        {
            Mutex mutex;
            std::vector<void*> blocks;
        } lanes[2];
        Kavex::atomic_word producersDone = 0;
        Kavex::atomic_word finished = 0;
        Thread runner;
        std::function<void()> run = [&]
        {
            RunOnThreads(4,
                         [&](unsigned index)
                         {
                             Lane& lane = lanes[index / 2];
                             if (index % 2 == 0)
                             {
                                 for (int i = 0; i < 20000; ++i)
                                 {
                                     void* p = heap.Allocate(MediumSize(i), 16);
                                     Mutex::AutoLock lock(lane.mutex);
                                     lane.blocks.push_back(p);
                                 }
                                 atomic_fetch_add_explicit(&producersDone, 1, Kavex::memory_order_seq_cst);
                                 return;
                             }
                             // The consumer also allocates a little, so that it
                             // has a cache to free into.
                             heap.Deallocate(heap.Allocate(300, 16));
                             for (;;)
                             {
                                 std::vector<void*> taken;
                                 {
                                     Mutex::AutoLock lock(lane.mutex);
                                     taken.swap(lane.blocks);
                                 }
                                 for (void* p : taken)
                                     heap.Deallocate(p);
                                 if (taken.empty() &&
                                     atomic_load_explicit(&producersDone, Kavex::memory_order_seq_cst) == 2)
                                 {
                                     Mutex::AutoLock lock(lane.mutex);
                                     if (lane.blocks.empty())
                                         return;
                                 }
                             }
                         });
            atomic_store_explicit(&finished, 1, Kavex::memory_order_seq_cst);
        };
        runner.Run(
            [](void* data) -> void*
            {
                (*static_cast<std::function<void()>*>(data))();
                return nullptr;
            },
            &run);

        // Never negative (a huge figure), never above what the pools hold,
        // and the peak never goes down nor falls below a figure read.
        bool ok = true;
        size_t lastPeak = 0;
        int reads = 0;
        while (atomic_load_explicit(&finished, Kavex::memory_order_seq_cst) == 0 || reads < 100)
        {
            // Each figure is read on its own, so pools may be added between
            // two reads: the used size is held against the larger of the
            // reserved sizes read before and after it.
            const size_t reservedBefore = heap.GetReservedMemorySize();
            const size_t used = heap.GetAllocatedMemorySize();
            const size_t reservedAfter = heap.GetReservedMemorySize();
            const size_t reserved = reservedBefore > reservedAfter ? reservedBefore : reservedAfter;
            const int count = heap.GetNumberOfAllocations();
            const size_t peak = heap.GetPeakAllocatedMemorySize();
            ok = ok && used <= reserved + kCachingPoolSize && count >= 0 && peak >= used && peak >= lastPeak;
            lastPeak = peak;
            ++reads;
        }
        runner.WaitForExit(false);
        CHECK(ok);
        CHECK_EQUAL(0u, heap.GetAllocatedMemorySize());
        CHECK_EQUAL(0, heap.GetNumberOfAllocations());
        CHECK_EQUAL(0u, heap.GetBookKeepingMemorySize());
    }

    TEST_FIXTURE(CachingHeapFixture, PoolRanges_AnswerOwnershipWithoutTheLock_AndForgetADeadPool)
    {
        CachingHeap other(kCachingPoolSize, 0, true, nullptr, "TestOtherHeap");
        void* inPool = other.Allocate(5000, 16);
        void* large = other.Allocate(kCachingPoolSize, 16);
        CHECK(other.Contains(inPool));
        CHECK(other.Contains(large));
        CHECK(!other.Contains(static_cast<char*>(large) + 16));
        CHECK(!heap.Contains(inPool));
        CHECK(other.GetPtrSize(inPool) >= 5000u);
        CHECK_EQUAL(size_t(kCachingPoolSize), other.GetPtrSize(large));
        other.Deallocate(inPool);
        // The pool died with its last block: its memory is not the heap's.
        CHECK(!other.Contains(inPool));
        other.Deallocate(large);
    }
}
