#include <cstring>
#include <pthread.h>
#include <string>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/Posix/PlatformThread.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadNameTestHelper.h"
#include "Runtime/Threads/ThreadTestUtility.h"

namespace
{
const int kBackgroundWorkers = 16;

// Uses the background queue that exists, or creates one (and the job
// system whose pools every queue shares) for the test. Tests may destroy
// and recreate the background queue; it is left as it was found.
struct BackgroundQueueFixture
{
    BackgroundQueueFixture() : ownsJobSystem(false)
    {
        if (!JobQueueCreated())
        {
            JobSystem::CreateJobSystem();
            ownsJobSystem = true;
        }
        hadQueue = GetBackgroundJobQueue() != nullptr;
        if (!hadQueue)
            CreateBackgroundJobQueue();
        queue = GetBackgroundJobQueue();
    }
    ~BackgroundQueueFixture()
    {
        if (hadQueue && GetBackgroundJobQueue() == nullptr)
            CreateBackgroundJobQueue();
        else if (!hadQueue && GetBackgroundJobQueue() != nullptr)
            DestroyBackgroundJobQueue();
        if (ownsJobSystem)
            JobSystem::DestroyJobSystem();
    }

    BackgroundJobQueue* queue;
    bool ownsJobSystem;
    bool hadQueue;
};

// A new thread names itself once it runs, so the count may lag behind the
// creation of the queue.
bool WaitForNamedWorkers(int expected)
{
    return WaitUntil([&] { return CountThreadsOfThisProcessNamed("BackgroundWorker") == expected; });
}

// The chain: job i checks that the background counter is i, counts and
// hands main-thread job i back, which checks the main-thread counter.
struct ChainData
{
    BackgroundJobQueue* queue;
    volatile int backgroundCounter;
    int mainThreadCounter;
    volatile int backgroundOrderErrors;
    int mainThreadOrderErrors;
    int mainThreadJobsOffMainThread;
};
struct ChainLink
{
    ChainData* chain;
    int index;
};

void MainThreadChainJob(void* data)
{
    ChainLink* link = static_cast<ChainLink*>(data);
    if (!Thread::CurrentThreadIsMainThread())
        link->chain->mainThreadJobsOffMainThread++;
    if (link->chain->mainThreadCounter != link->index)
        link->chain->mainThreadOrderErrors++;
    link->chain->mainThreadCounter++;
}

void BackgroundChainJob(void* data)
{
    ChainLink* link = static_cast<ChainLink*>(data);
    ChainData* chain = link->chain;
    if (atomic_load_explicit(&chain->backgroundCounter, Kavex::memory_order_acquire) != link->index)
        atomic_fetch_add_explicit(&chain->backgroundOrderErrors, 1, Kavex::memory_order_relaxed);
    atomic_fetch_add_explicit(&chain->backgroundCounter, 1, Kavex::memory_order_release);
    chain->queue->ScheduleMainThreadJobInternal(MainThreadChainJob, link);
}

// Sixteen jobs that only finish once all sixteen have started: they can
// only pass when every worker takes one at the same time.
struct RendezvousData
{
    volatile int arrived;
    volatile int timedOut;
    char names[kBackgroundWorkers][32];
    int niceValues[kBackgroundWorkers];
    size_t tempAllocatorSizes[kBackgroundWorkers];
};

void RendezvousJob(void* data)
{
    RendezvousData* rendezvous = static_cast<RendezvousData*>(data);
    const int slot = atomic_fetch_add_explicit(&rendezvous->arrived, 1, Kavex::memory_order_acq_rel);
    if (slot < kBackgroundWorkers)
    {
        pthread_getname_np(pthread_self(), rendezvous->names[slot], sizeof(rendezvous->names[slot]));
        rendezvous->niceValues[slot] = PlatformThread::GetCurrentSchedulingPriority();
        rendezvous->tempAllocatorSizes[slot] = GetMemoryManager().GetTempAllocatorSize();
    }
    if (!WaitUntil(
            [&]
            { return atomic_load_explicit(&rendezvous->arrived, Kavex::memory_order_acquire) >= kBackgroundWorkers; }))
        atomic_store_explicit(&rendezvous->timedOut, 1, Kavex::memory_order_release);
}

// A job that blocks until the test opens the gate; one whose gate stays shut
// past WaitUntil's timeout does not count as finished, which the test sees.
struct GateData
{
    volatile int open;
    volatile int started;
    volatile int finished;
};

void GatedJob(void* data)
{
    GateData* gate = static_cast<GateData*>(data);
    atomic_fetch_add_explicit(&gate->started, 1, Kavex::memory_order_acq_rel);
    if (!WaitUntil([&] { return atomic_load_explicit(&gate->open, Kavex::memory_order_acquire) != 0; }))
        return;
    atomic_fetch_add_explicit(&gate->finished, 1, Kavex::memory_order_acq_rel);
}

void CountJob(void* data)
{
    atomic_fetch_add_explicit(static_cast<volatile int*>(data), 1, Kavex::memory_order_acq_rel);
}

// Every worker hands many main-thread jobs back while the main thread runs
// and recycles their nodes; each must run exactly once.
const int kHandBacksPerJob = 200;
struct HandBackData
{
    BackgroundJobQueue* queue;
    int runs[kBackgroundWorkers * kHandBacksPerJob];
    int offMainThread;
};
struct HandBackItem
{
    HandBackData* shared;
    int index;
};
HandBackItem gHandBackItems[kBackgroundWorkers * kHandBacksPerJob];

void HandedBackJob(void* data)
{
    HandBackItem* item = static_cast<HandBackItem*>(data);
    if (!Thread::CurrentThreadIsMainThread())
        item->shared->offMainThread++;
    item->shared->runs[item->index]++;
}

void HandBackManyJob(void* data)
{
    HandBackItem* first = static_cast<HandBackItem*>(data);
    for (int i = 0; i < kHandBacksPerJob; i++)
        first->shared->queue->ScheduleMainThreadJobInternal(HandedBackJob, first + i);
}

// A main-thread job that hands another one back while the list is being run.
struct NestedData
{
    BackgroundJobQueue* queue;
    int outer;
    int inner;
};

void InnerMainThreadJob(void* data)
{
    static_cast<NestedData*>(data)->inner++;
}

void OuterMainThreadJob(void* data)
{
    NestedData* nested = static_cast<NestedData*>(data);
    nested->outer++;
    nested->queue->ScheduleMainThreadJobInternal(InnerMainThreadJob, nested);
}
} // namespace

INTEGRATION_TEST_SUITE(BackgroundJobQueueTests)
{
    TEST_FIXTURE(BackgroundQueueFixture, ChainedJobs_RunInOrder_AndHandBackInOrder)
    {
        const int kJobs = 100;
        ChainData chain = {queue, 0, 0, 0, 0, 0};
        ChainLink links[kJobs];
        BackgroundJobQueue::JobFence fence;
        for (int i = 0; i < kJobs; i++)
        {
            links[i].chain = &chain;
            links[i].index = i;
            fence = queue->ScheduleJobInternal(BackgroundChainJob, &links[i], fence);
        }
        CHECK(!fence.IsEmpty());

        for (;;)
        {
            const bool completed = queue->IsFenceCompleted(fence);
            ExecuteMainThreadJobs();
            if (completed)
                break;
            Thread::Sleep(0);
        }
        CHECK_EQUAL(kJobs, atomic_load_explicit(&chain.backgroundCounter, Kavex::memory_order_acquire));
        CHECK_EQUAL(kJobs, chain.mainThreadCounter);
        CHECK_EQUAL(0, atomic_load_explicit(&chain.backgroundOrderErrors, Kavex::memory_order_acquire));
        CHECK_EQUAL(0, chain.mainThreadOrderErrors);
        CHECK_EQUAL(0, chain.mainThreadJobsOffMainThread);
    }

    TEST_FIXTURE(BackgroundQueueFixture, ExecuteMainThreadJobs_RunsEverythingQueued_IncludingJobsQueuedMeanwhile)
    {
        // Nothing queued: returns at once.
        queue->ExecuteMainThreadJobs();
        CHECK(queue->IsFenceCompleted(BackgroundJobQueue::JobFence()));

        NestedData nested = {queue, 0, 0};
        for (int i = 0; i < 3; i++)
            queue->ScheduleMainThreadJobInternal(OuterMainThreadJob, &nested);
        CHECK_EQUAL(0, nested.outer);
        ExecuteMainThreadJobs();
        CHECK_EQUAL(3, nested.outer);
        CHECK_EQUAL(3, nested.inner);
        ExecuteMainThreadJobs();
        CHECK_EQUAL(3, nested.inner);
    }

    TEST_FIXTURE(BackgroundQueueFixture, MainThreadJobs_HandedBackFromManyWorkers_RunOnceEach)
    {
        static HandBackData shared;
        memset(&shared, 0, sizeof(shared));
        shared.queue = queue;
        for (int i = 0; i < kBackgroundWorkers * kHandBacksPerJob; i++)
        {
            gHandBackItems[i].shared = &shared;
            gHandBackItems[i].index = i;
        }
        BackgroundJobQueue::JobFence fences[kBackgroundWorkers];
        for (int j = 0; j < kBackgroundWorkers; j++)
            fences[j] = queue->ScheduleJobInternal(HandBackManyJob, &gHandBackItems[j * kHandBacksPerJob],
                                                   BackgroundJobQueue::JobFence());
        // Run the hand-backs while they arrive, then once more after the
        // last producer has completed.
        for (int j = 0; j < kBackgroundWorkers; j++)
        {
            while (!queue->IsFenceCompleted(fences[j]))
            {
                queue->ExecuteMainThreadJobs();
                Thread::Sleep(0);
            }
        }
        queue->ExecuteMainThreadJobs();

        int wrong = 0;
        for (int i = 0; i < kBackgroundWorkers * kHandBacksPerJob; i++)
            wrong += shared.runs[i] != 1;
        CHECK_EQUAL(0, wrong);
        CHECK_EQUAL(0, shared.offMainThread);
    }

    TEST_FIXTURE(BackgroundQueueFixture, MainThreadJobNodes_AreReused)
    {
        NestedData nested = {queue, 0, 0};
        for (int i = 0; i < 8; i++)
            queue->ScheduleMainThreadJobInternal(InnerMainThreadJob, &nested);
        queue->ExecuteMainThreadJobs();
        const size_t allocated = GetMemoryManager().GetAllocatedMemory(kMemThread);
        for (int round = 0; round < 4; round++)
        {
            for (int i = 0; i < 8; i++)
                queue->ScheduleMainThreadJobInternal(InnerMainThreadJob, &nested);
            queue->ExecuteMainThreadJobs();
        }
        CHECK_EQUAL(allocated, GetMemoryManager().GetAllocatedMemory(kMemThread));
        CHECK_EQUAL(40, nested.inner);
    }

    TEST_FIXTURE(BackgroundQueueFixture, SixteenWorkers_RunIndependentJobsAtOnce_AtTheLowestPriority)
    {
        RendezvousData rendezvous;
        memset(&rendezvous, 0, sizeof(rendezvous));
        BackgroundJobQueue::JobFence fences[kBackgroundWorkers];
        for (int i = 0; i < kBackgroundWorkers; i++)
            fences[i] = queue->ScheduleJobInternal(RendezvousJob, &rendezvous, BackgroundJobQueue::JobFence());
        CHECK(WaitUntil(
            [&]
            {
                for (const BackgroundJobQueue::JobFence& fence : fences)
                    if (!queue->IsFenceCompleted(fence))
                        return false;
                return true;
            }));
        CHECK_EQUAL(0, atomic_load_explicit(&rendezvous.timedOut, Kavex::memory_order_acquire));
        CHECK_EQUAL(kBackgroundWorkers, atomic_load_explicit(&rendezvous.arrived, Kavex::memory_order_acquire));

        char expectedName[ThreadHelper::kMaxThreadNameLength + 1];
        ThreadHelper::ShortenThreadName("BackgroundWorker", expectedName);
        for (int i = 0; i < kBackgroundWorkers; i++)
        {
            CHECK_EQUAL(static_cast<const char*>(expectedName), static_cast<const char*>(rendezvous.names[i]));
            CHECK_EQUAL(static_cast<int>(PlatformThread::kPolicyMinimum), rendezvous.niceValues[i]);
            CHECK_EQUAL(32u * 1024u, rendezvous.tempAllocatorSizes[i]);
        }
        CHECK_EQUAL(kBackgroundWorkers, CountThreadsOfThisProcessNamed("BackgroundWorker"));
    }

    TEST_FIXTURE(BackgroundQueueFixture, Workers_ExistExactlyWhileTheQueueExists)
    {
        CHECK(WaitForNamedWorkers(kBackgroundWorkers));
        DestroyBackgroundJobQueue();
        CHECK_NULL(GetBackgroundJobQueue());
        CHECK_EQUAL(0, WaitForThreadsOfThisProcessNamed("BackgroundWorker", 0));
        CreateBackgroundJobQueue();
        CHECK_NOT_NULL(GetBackgroundJobQueue());
        CHECK(WaitForNamedWorkers(kBackgroundWorkers));
    }

    TEST(JobSystem_CreatesTheBackgroundQueueWithTheMainQueue_AndDestroysItFirst)
    {
        // The test host may run with a job system of its own: take it down
        // for the test and bring it back afterwards.
        const bool existed = JobQueueCreated();
        if (existed)
            JobSystem::DestroyJobSystem();
        CHECK_NULL(GetBackgroundJobQueue());
        CHECK_EQUAL(0, WaitForThreadsOfThisProcessNamed("BackgroundWorker", 0));

        JobSystem::CreateJobSystem();
        CHECK(JobQueueCreated());
        CHECK_NOT_NULL(GetBackgroundJobQueue());
        CHECK(WaitForNamedWorkers(kBackgroundWorkers));

        JobSystem::DestroyJobSystem();
        CHECK(!JobQueueCreated());
        CHECK_NULL(GetBackgroundJobQueue());
        CHECK_EQUAL(0, WaitForThreadsOfThisProcessNamed("BackgroundWorker", 0));
        if (existed)
            JobSystem::CreateJobSystem();
    }

    TEST_FIXTURE(BackgroundQueueFixture, Destruction_RunsQueuedBackgroundJobs_DropsMainThreadJobs)
    {
        // Every worker is held by a gated job, so the counting jobs stay
        // queued until the queue is being destroyed.
        GateData gate = {0, 0, 0};
        for (int i = 0; i < kBackgroundWorkers; i++)
            queue->ScheduleJobInternal(GatedJob, &gate, BackgroundJobQueue::JobFence());
        CHECK(WaitUntil(
            [&] { return atomic_load_explicit(&gate.started, Kavex::memory_order_acquire) == kBackgroundWorkers; }));
        volatile int counted = 0;
        BackgroundJobQueue::JobFence fence;
        for (int i = 0; i < 50; i++)
            fence = queue->ScheduleJobInternal(CountJob, const_cast<int*>(&counted), fence);

        NestedData nested = {queue, 0, 0};
        queue->ScheduleMainThreadJobInternal(InnerMainThreadJob, &nested);
        atomic_store_explicit(&gate.open, 1, Kavex::memory_order_release);
        DestroyBackgroundJobQueue();

        CHECK_EQUAL(kBackgroundWorkers, atomic_load_explicit(&gate.finished, Kavex::memory_order_acquire));
        CHECK_EQUAL(50, atomic_load_explicit(&counted, Kavex::memory_order_acquire));
        CHECK_EQUAL(0, nested.inner);
        CHECK_NULL(GetBackgroundJobQueue());
        // Nothing to run without a queue.
        ExecuteMainThreadJobs();
        CHECK_EQUAL(0, nested.inner);
    }
}
