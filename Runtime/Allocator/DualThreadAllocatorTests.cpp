#include <cstdint>
#include <sys/wait.h>
#include <unistd.h>
#include <cstring>
#include <functional>
#include <vector>

#include "Runtime/Allocator/BucketAllocator.h"
#include "Runtime/Allocator/DualThreadAllocator.h"
#include "Runtime/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Testing/MultiThreadedTestFixture.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"

namespace
{
typedef DynamicHeapAllocator<LowLevelAllocator> TestHeap;
typedef DualThreadAllocator<TestHeap> TestDualThreadAllocator;

class FunctionOnWorkers : public MultiThreadedTestFixture
{
public:
    FunctionOnWorkers(unsigned count, std::function<void(unsigned)> function)
        : MultiThreadedTestFixture(count, -1), m_Function(std::move(function))
    {
    }
    void ThreadFunc(unsigned long index) override { m_Function(static_cast<unsigned>(index)); }

private:
    std::function<void(unsigned)> m_Function;
};

// Runs function on one worker thread and returns when it has finished.
void OnWorkerThread(std::function<void()> function)
{
    FunctionOnWorkers worker(1, [&](unsigned) { function(); });
    worker.Run();
}

void FillPattern(void* p, size_t size, unsigned char seed)
{
    for (size_t i = 0; i < size; ++i)
        static_cast<unsigned char*>(p)[i] = static_cast<unsigned char>(seed + i * 7);
}

bool HasFill(const void* p, size_t size, unsigned char seed)
{
    for (size_t i = 0; i < size; ++i)
    {
        if (static_cast<const unsigned char*>(p)[i] != static_cast<unsigned char>(seed + i * 7))
            return false;
    }
    return true;
}

struct DualThreadFixture
{
    DualThreadFixture()
        : bucket("TestBucketAlloc", 16, 8, 1024 * 1024, 1), mainHeap(1024 * 1024, 1024, false, nullptr, "TestMainHeap"),
          threadHeap(1024 * 1024, 1024, true, nullptr, "TestThreadHeap"),
          allocator("TestDualThreadAlloc", &bucket, &mainHeap, &threadHeap)
    {
    }
    ~DualThreadFixture() { allocator.FrameMaintenance(true); }

    size_t PendingCount() const
    {
        DelayedPointerDeletionManager* delayed = allocator.GetDelayedDeletionManager();
        return delayed != nullptr ? delayed->GetPendingCount() : 0;
    }

    // Allocates main-heap blocks and frees them on a worker thread; returns
    // what the main heap counts for them.
    size_t QueueMainHeapBlocks(int count, size_t size)
    {
        std::vector<void*> blocks;
        const size_t before = mainHeap.GetAllocatedMemorySize();
        for (int i = 0; i < count; ++i)
            blocks.push_back(allocator.Allocate(size, 16));
        OnWorkerThread(
            [&]
            {
                for (void* p : blocks)
                    allocator.Deallocate(p);
            });
        return mainHeap.GetAllocatedMemorySize() - before;
    }

    // Whether the thread heap holds the pending list of that capacity and
    // nothing else (its count is the list's usable size).
    bool ThreadHeapHoldsOnlyTheList(size_t capacity) const
    {
        const size_t held = threadHeap.GetAllocatedMemorySize();
        return held >= capacity * sizeof(void*) && held < capacity * sizeof(void*) + 128;
    }

    BucketAllocator bucket;
    TestHeap mainHeap;
    TestHeap threadHeap;
    TestDualThreadAllocator allocator;
};
} // namespace

UNIT_TEST_SUITE(DualThreadAllocator)
{
    TEST_FIXTURE(DualThreadFixture, Allocate_ServesSmallBlocksFromTheBucket_AndLargerOnesFromThisThreadsHeap)
    {
        void* small = allocator.Allocate(128, 16);
        void* aligned = allocator.Allocate(16, 32);
        void* large = allocator.Allocate(129, 16);
        void* onWorker = nullptr;
        void* smallOnWorker = nullptr;
        OnWorkerThread(
            [&]
            {
                onWorker = allocator.Allocate(500, 16);
                smallOnWorker = allocator.Allocate(20, 16);
            });

        CHECK(bucket.Contains(small));
        CHECK(bucket.Contains(smallOnWorker));
        CHECK(mainHeap.Contains(aligned));
        CHECK(mainHeap.Contains(large));
        CHECK(threadHeap.Contains(onWorker));
        CHECK_EQUAL(128u + 32u, bucket.GetAllocatedMemorySize());
        // Bucket blocks are the bucket allocator's to report.
        CHECK(mainHeap.GetAllocatedMemorySize() >= 16u + 129u);
        CHECK(threadHeap.GetAllocatedMemorySize() >= 500u);
        CHECK_EQUAL(mainHeap.GetAllocatedMemorySize() + threadHeap.GetAllocatedMemorySize(),
                    allocator.GetAllocatedMemorySize());
        CHECK_EQUAL(mainHeap.GetReservedMemorySize() + threadHeap.GetReservedMemorySize(),
                    allocator.GetReservedMemorySize());
        CHECK_EQUAL(mainHeap.GetBookKeepingMemorySize() + threadHeap.GetBookKeepingMemorySize(),
                    allocator.GetBookKeepingMemorySize());

        CHECK_EQUAL(128u, allocator.GetPtrSize(small));
        CHECK_EQUAL(32u, allocator.GetPtrSize(smallOnWorker));
        CHECK_EQUAL(mainHeap.GetPtrSize(large), allocator.GetPtrSize(large));
        // The main heap answers for the thread heap's block from its header.
        CHECK_EQUAL(500u, allocator.GetPtrSize(onWorker));
        CHECK_EQUAL(500u, allocator.GetRequestedPtrSize(onWorker));

        for (void* p : {small, aligned, large, onWorker, smallOnWorker})
            allocator.Deallocate(p);
        CHECK_EQUAL(0u, allocator.GetAllocatedMemorySize());
        CHECK_EQUAL(0u, bucket.GetAllocatedMemorySize());
        CHECK_NULL(allocator.GetDelayedDeletionManager());
    }

    TEST_FIXTURE(DualThreadFixture, Contains_AnswersForEveryPartFromAnyThread)
    {
        void* inBucket = allocator.Allocate(64, 16);
        void* inMain = allocator.Allocate(1000, 16);
        void* inThread = nullptr;
        OnWorkerThread([&] { inThread = allocator.Allocate(1000, 16); });
        int local = 0;

        bool onWorker[4] = {};
        OnWorkerThread(
            [&]
            {
                onWorker[0] = allocator.Contains(inBucket);
                onWorker[1] = allocator.Contains(inMain);
                onWorker[2] = allocator.Contains(inThread);
                onWorker[3] = allocator.Contains(&local);
            });
        CHECK(allocator.Contains(inBucket) && onWorker[0]);
        CHECK(allocator.Contains(inMain) && onWorker[1]);
        CHECK(allocator.Contains(inThread) && onWorker[2]);
        CHECK(!allocator.Contains(&local) && !onWorker[3]);
        for (void* p : {inBucket, inMain, inThread})
            CHECK(allocator.TryDeallocate(p));
    }

    TEST_FIXTURE(DualThreadFixture, ForeignPointer_IsRefusedOnTheMainThread_AndQueuedAndIgnoredOnAWorker)
    {
        int local = 0;
        void* p = &local;
        CHECK(!allocator.TryDeallocate(p));

        bool accepted = false;
        OnWorkerThread([&] { accepted = allocator.TryDeallocate(p); });
        CHECK(accepted);
        CHECK_EQUAL(1u, PendingCount());
        allocator.FrameMaintenance(false);
        CHECK_EQUAL(0u, PendingCount());
        CHECK_EQUAL(0u, mainHeap.GetAllocatedMemorySize());
    }

    TEST_FIXTURE(DualThreadFixture, MainHeapBlockFreedOnWorker_StaysUntilTheMainThreadsNextHeapAllocation)
    {
        const size_t queued = QueueMainHeapBlocks(1, 1000);
        CHECK(queued >= 1000u);
        CHECK_EQUAL(queued, mainHeap.GetAllocatedMemorySize());
        CHECK_EQUAL(1u, PendingCount());

        // A bucket allocation does not reach the main heap, so nothing is
        // flushed yet.
        void* small = allocator.Allocate(16, 16);
        CHECK_EQUAL(queued, mainHeap.GetAllocatedMemorySize());

        void* p = allocator.Allocate(2000, 16);
        CHECK_EQUAL(mainHeap.GetPtrSize(p), mainHeap.GetAllocatedMemorySize());
        CHECK_EQUAL(0u, PendingCount());
        allocator.Deallocate(p);
        allocator.Deallocate(small);
        CHECK_EQUAL(0u, mainHeap.GetAllocatedMemorySize());
    }

    // A fork while a worker is inside the pending list must not hand the
    // child a list locked by a thread it does not have: the fork waits for
    // the worker, and the child's main-heap allocation (which flushes the
    // list) goes through.
    TEST_FIXTURE(DualThreadFixture, ForkWhileAWorkerHoldsThePendingList_ChildStillAllocates)
    {
        QueueMainHeapBlocks(1, 1000);
        DelayedPointerDeletionManager* delayed = allocator.GetDelayedDeletionManager();
        CHECK(delayed != nullptr);
        if (delayed == nullptr)
            return;
        Kavex::atomic_word holding = 0;
        FunctionOnWorkers worker(1,
                                 [&](unsigned)
                                 {
                                     delayed->LockForFork();
                                     atomic_store_explicit(&holding, 1, Kavex::memory_order_seq_cst);
                                     usleep(100000);
                                     delayed->UnlockAfterFork();
                                 });
        worker.StartWorkerThreads();
        while (atomic_load_explicit(&holding, Kavex::memory_order_seq_cst) == 0)
            usleep(1000);
        // This (main) thread forks while the worker is inside the list.
        const pid_t pid = fork();
        if (pid == 0)
        {
            alarm(20);
            void* p = allocator.Allocate(2000, 16);
            _exit(p != nullptr && PendingCount() == 0 ? 0 : 1);
        }
        int status = 0;
        int childStatus = -1;
        if (pid > 0 && waitpid(pid, &status, 0) == pid)
            childStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
        worker.WaitForThreads();
        CHECK_EQUAL(0, childStatus);
    }

    TEST_FIXTURE(DualThreadFixture, FrameMaintenance_FlushesThePendingBlocks_AndWithCleanupReleasesTheList)
    {
        CHECK(QueueMainHeapBlocks(3, 1000) >= 3000u);
        allocator.FrameMaintenance(false);
        CHECK_EQUAL(0u, mainHeap.GetAllocatedMemorySize());
        // The list stays for the next frame, in the thread heap.
        CHECK_NOT_NULL(allocator.GetDelayedDeletionManager());
        CHECK_EQUAL(128u, allocator.GetDelayedDeletionManager()->GetPendingCapacity());
        CHECK(ThreadHeapHoldsOnlyTheList(128));

        QueueMainHeapBlocks(2, 500);
        allocator.FrameMaintenance(true);
        CHECK_EQUAL(0u, mainHeap.GetAllocatedMemorySize());
        CHECK_EQUAL(0u, threadHeap.GetAllocatedMemorySize());
        CHECK_NULL(allocator.GetDelayedDeletionManager());
    }

    TEST_FIXTURE(DualThreadFixture, WorkerBlockFreedOnMain_IsFreedAtOnce)
    {
        void* p = nullptr;
        OnWorkerThread([&] { p = allocator.Allocate(1000, 16); });
        CHECK(threadHeap.GetAllocatedMemorySize() >= 1000u);
        allocator.Deallocate(p);
        CHECK_EQUAL(0u, threadHeap.GetAllocatedMemorySize());
        CHECK_NULL(allocator.GetDelayedDeletionManager());
    }

    TEST_FIXTURE(DualThreadFixture, PendingList_GrowsFrom128To256EntriesAtThe129thPointer)
    {
        std::vector<void*> blocks;
        for (int i = 0; i < 129; ++i)
            blocks.push_back(allocator.Allocate(200, 16));
        const size_t held = mainHeap.GetAllocatedMemorySize();
        size_t capacities[2] = {};
        OnWorkerThread(
            [&]
            {
                for (int i = 0; i < 128; ++i)
                    allocator.Deallocate(blocks[i]);
                capacities[0] = allocator.GetDelayedDeletionManager()->GetPendingCapacity();
                allocator.Deallocate(blocks[128]);
                capacities[1] = allocator.GetDelayedDeletionManager()->GetPendingCapacity();
            });
        CHECK_EQUAL(128u, capacities[0]);
        CHECK_EQUAL(256u, capacities[1]);
        CHECK_EQUAL(129u, PendingCount());
        CHECK(ThreadHeapHoldsOnlyTheList(256));
        CHECK_EQUAL(held, mainHeap.GetAllocatedMemorySize());

        allocator.FrameMaintenance(false);
        CHECK_EQUAL(0u, mainHeap.GetAllocatedMemorySize());
        CHECK_EQUAL(256u, allocator.GetDelayedDeletionManager()->GetPendingCapacity());
    }

    TEST_FIXTURE(DualThreadFixture, ThreadCleanup_DoesNothingOnAWorker_AndFlushesAndReleasesOnTheMainThread)
    {
        const size_t queued = QueueMainHeapBlocks(2, 1000);
        OnWorkerThread([&] { allocator.ThreadCleanup(); });
        CHECK_EQUAL(2u, PendingCount());
        CHECK_EQUAL(queued, mainHeap.GetAllocatedMemorySize());

        allocator.ThreadCleanup();
        CHECK_EQUAL(0u, mainHeap.GetAllocatedMemorySize());
        CHECK_NULL(allocator.GetDelayedDeletionManager());
        // The list went back to the thread heap as well.
        CHECK_EQUAL(0u, threadHeap.GetAllocatedMemorySize());

        // A later free on a worker makes a new list.
        QueueMainHeapBlocks(1, 1000);
        CHECK_EQUAL(1u, PendingCount());
    }

    TEST_FIXTURE(DualThreadFixture, ReallocateOnWorker_MovesAMainHeapBlockIntoTheThreadHeap_AndQueuesTheOld)
    {
        void* p = allocator.Allocate(1000, 16);
        FillPattern(p, 1000, 3);
        const size_t held = mainHeap.GetAllocatedMemorySize();
        void* moved = nullptr;
        OnWorkerThread([&] { moved = allocator.Reallocate(p, 3000, 16); });
        CHECK(threadHeap.Contains(moved));
        CHECK(HasFill(moved, 1000, 3));
        CHECK_EQUAL(1u, PendingCount());
        CHECK_EQUAL(held, mainHeap.GetAllocatedMemorySize());
        allocator.FrameMaintenance(false);
        CHECK_EQUAL(0u, mainHeap.GetAllocatedMemorySize());

        // Back on the main thread it moves into the main heap and the thread
        // heap's block is freed at once.
        void* back = allocator.Reallocate(moved, 2000, 16);
        CHECK(mainHeap.Contains(back));
        CHECK(HasFill(back, 1000, 3));
        CHECK(ThreadHeapHoldsOnlyTheList(128));

        // Within its own heap the heap reallocates, however small the size.
        void* shrunk = allocator.Reallocate(back, 50, 16);
        CHECK(mainHeap.Contains(shrunk));
        CHECK(HasFill(shrunk, 50, 3));
        allocator.Deallocate(shrunk);
        CHECK_EQUAL(0u, mainHeap.GetAllocatedMemorySize());
    }

    TEST_FIXTURE(DualThreadFixture, Reallocate_BucketBlocks_StayInTheBucketOrMoveToTheHeap)
    {
        void* p = allocator.Allocate(20, 16);
        FillPattern(p, 20, 9);
        CHECK_EQUAL(p, allocator.Reallocate(p, 30, 16));

        void* grown = allocator.Reallocate(p, 100, 16);
        CHECK(bucket.Contains(grown));
        CHECK(HasFill(grown, 20, 9));
        CHECK_EQUAL(112u, bucket.GetAllocatedMemorySize());

        // Too large or too aligned for a bucket: into this thread's heap,
        // with the bucket's capacity copied.
        FillPattern(grown, 112, 5);
        void* inHeap = allocator.Reallocate(grown, 500, 16);
        CHECK(mainHeap.Contains(inHeap));
        CHECK(HasFill(inHeap, 112, 5));
        CHECK_EQUAL(0u, bucket.GetAllocatedMemorySize());
        allocator.Deallocate(inHeap);

        void* small = allocator.Allocate(40, 16);
        FillPattern(small, 40, 1);
        void* aligned = allocator.Reallocate(small, 40, 64);
        CHECK(mainHeap.Contains(aligned));
        CHECK_EQUAL(0u, reinterpret_cast<uintptr_t>(aligned) % 64);
        CHECK(HasFill(aligned, 40, 1));
        CHECK_EQUAL(0u, bucket.GetAllocatedMemorySize());

        // Size 0 frees, whichever part holds the block.
        CHECK_NULL(allocator.Reallocate(aligned, 0, 16));
        void* again = allocator.Allocate(40, 16);
        CHECK_NULL(allocator.Reallocate(again, 0, 16));
        CHECK_EQUAL(0u, bucket.GetAllocatedMemorySize());
        CHECK_EQUAL(0u, mainHeap.GetAllocatedMemorySize());
        void* fresh = allocator.Reallocate(nullptr, 60, 16);
        CHECK(bucket.Contains(fresh));
        allocator.Deallocate(fresh);
    }

    TEST_FIXTURE(DualThreadFixture, WorkersFreeingMainHeapBlocksWhileTheMainThreadAllocates_LoseNothing)
    {
        const int kBlocksPerWorker = 2000;
        const unsigned kWorkers = 4;
        std::vector<void*> blocks;
        for (unsigned i = 0; i < kWorkers * kBlocksPerWorker; ++i)
            blocks.push_back(allocator.Allocate(200 + i % 300, 16));

        int finished = 0;
        int corrupted = 0;
        FunctionOnWorkers workers(kWorkers,
                                  [&](unsigned index)
                                  {
                                      for (int i = 0; i < kBlocksPerWorker; ++i)
                                      {
                                          allocator.Deallocate(blocks[index * kBlocksPerWorker + i]);
                                          // Small and thread-heap blocks of the worker's own.
                                          const size_t size = (i % 2) ? 16 + i % 48 : 300;
                                          unsigned char* own =
                                              static_cast<unsigned char*>(allocator.Allocate(size, 16));
                                          FillPattern(own, size, static_cast<unsigned char>(index));
                                          if (!HasFill(own, size, static_cast<unsigned char>(index)))
                                              atomic_fetch_add_explicit(&corrupted, 1, Kavex::memory_order_seq_cst);
                                          allocator.Deallocate(own);
                                      }
                                      atomic_fetch_add_explicit(&finished, 1, Kavex::memory_order_seq_cst);
                                  });
        workers.StartWorkerThreads();
        // Meanwhile the main thread's heap allocations keep flushing.
        while (atomic_load_explicit(&finished, Kavex::memory_order_seq_cst) < static_cast<int>(kWorkers))
        {
            void* p = allocator.Allocate(1000, 16);
            allocator.Deallocate(p);
        }
        workers.WaitForThreads();
        allocator.FrameMaintenance(false);

        CHECK_EQUAL(0, corrupted);
        CHECK_EQUAL(0u, PendingCount());
        CHECK_EQUAL(0u, mainHeap.GetAllocatedMemorySize());
        CHECK_EQUAL(0u, mainHeap.GetReservedMemorySize());
        CHECK_EQUAL(0u, bucket.GetAllocatedMemorySize());
        CHECK(ThreadHeapHoldsOnlyTheList(allocator.GetDelayedDeletionManager()->GetPendingCapacity()));
    }
}
