#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/JobTestUtility.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Misc/SystemInfo.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/ThreadNameTestHelper.h"

namespace
{
// Bubble-sorts 1,000 integers and finally stores the smallest, 3; the
// chains start from its result, so every first chain job must wait for it.
struct SortingJob
{
    int values[1000];
    volatile int started = 0;
    int result = 0;

    SortingJob()
    {
        for (int i = 0; i < 1000; ++i)
            values[i] = 1002 - i;
    }

    static void Run(void* data)
    {
        SortingJob* job = static_cast<SortingJob*>(data);
        StoreInt(&job->started, 1);
        for (int i = 0; i < 1000; ++i)
            for (int j = 0; j + 1 < 1000 - i; ++j)
                if (job->values[j] > job->values[j + 1])
                    std::swap(job->values[j], job->values[j + 1]);
        job->result = job->values[0];
    }
};

// Adds its own value to the result of the job before it. With syncInside
// the job waits for that job itself, through its copy of the fence.
struct ChainJob
{
    int value = 0;
    int result = 0;
    const int* previous = nullptr;
    JobFence previousFence;

    static void Run(void* data)
    {
        ChainJob* job = static_cast<ChainJob*>(data);
        SyncFence(job->previousFence);
        job->result = *job->previous + job->value;
    }
};

enum ChainMode
{
    kDependencyFences,
    kSyncInsideTheJob,
    kMixedChainByChain
};

// Schedules chains x jobs behind one sorting job, clears the sorting job's
// fence without waiting and returns each chain's sum.
std::vector<int> RunChains(int chains, int jobsPerChain, ChainMode mode, JobPriority priority)
{
    SortingJob sorting;
    JobFence sortingFence;
    ScheduleJobInternal(sortingFence, SortingJob::Run, &sorting, priority);
    CHECK(WaitUntil([&sorting] { return LoadInt(&sorting.started) != 0; }));

    std::vector<std::vector<ChainJob>> jobs(chains, std::vector<ChainJob>(jobsPerChain));
    std::vector<std::vector<JobFence>> fences(chains, std::vector<JobFence>(jobsPerChain));
    for (int c = 0; c < chains; ++c)
    {
        const bool syncInside = mode == kSyncInsideTheJob || (mode == kMixedChainByChain && (c & 1) != 0);
        for (int k = 0; k < jobsPerChain; ++k)
        {
            ChainJob& job = jobs[c][k];
            job.value = 1 + 5 * k;
            job.previous = k == 0 ? &sorting.result : &jobs[c][k - 1].result;
            const JobFence& before = k == 0 ? sortingFence : fences[c][k - 1];
            if (syncInside)
            {
                job.previousFence = before;
                ScheduleJobInternal(fences[c][k], ChainJob::Run, &job, priority);
            }
            else
            {
                ScheduleJobDependsInternal(fences[c][k], ChainJob::Run, &job, before, priority);
            }
        }
    }
    ClearFenceWithoutSync(sortingFence);

    std::vector<int> sums;
    for (int c = 0; c < chains; ++c)
    {
        SyncFence(fences[c][jobsPerChain - 1]);
        sums.push_back(jobs[c][jobsPerChain - 1].result);
    }
    // The other fences refer to completed work; nothing waits on them.
    return sums;
}

// Sleeps, then marks itself done: a schedule call that waits for it sees
// the mark at once.
struct SlowJob
{
    volatile int done = 0;

    static void Run(void* data)
    {
        SleepMilliseconds(20);
        StoreInt(&static_cast<SlowJob*>(data)->done, 1);
    }
};

// Holds its thread until released; finished stays 0 when the release does
// not come within WaitUntil's timeout.
struct HeldJob
{
    volatile int started = 0;
    volatile int release = 0;
    volatile int finished = 0;

    static void Run(void* data)
    {
        HeldJob* job = static_cast<HeldJob*>(data);
        StoreInt(&job->started, 1);
        if (!WaitUntil([job] { return LoadInt(&job->release) != 0; }))
            return;
        StoreInt(&job->finished, 1);
    }
    static void Element(void* data, unsigned) { Run(data); }
};

struct Counter
{
    volatile int count = 0;
    volatile int combines = 0;
    volatile int countAtCombine = -1;

    static void Run(void* data) { IncrementInt(&static_cast<Counter*>(data)->count); }
    static void Element(void* data, unsigned) { IncrementInt(&static_cast<Counter*>(data)->count); }
    static void Combine(void* data)
    {
        Counter* counter = static_cast<Counter*>(data);
        StoreInt(&counter->countAtCombine, LoadInt(&counter->count));
        IncrementInt(&counter->combines);
    }
};

enum ScheduleCall
{
    kScheduleJob,
    kScheduleJobDepends,
    kScheduleForEach,
    kScheduleForEachDepends,
    kScheduleDifferentJobs,
    kBeginJobSet,
    kDispatcherJob,
    kDispatcherForEach,
    kDispatcherHandleKick,
    kMultiDependencyOfOneFence,
    kMultiDependencyOfEqualFences
};

// Schedules a counted piece of work into fence by the given call.
void ScheduleByCall(ScheduleCall call, JobFence& fence, Counter& counter)
{
    const Job jobs[] = {{Counter::Run, &counter}, {Counter::Run, &counter}};
    JobBatchDispatcher dispatcher(kNormalJobPriority, -1);
    switch (call)
    {
        case kScheduleJob:
            ScheduleJobInternal(fence, Counter::Run, &counter, kNormalJobPriority);
            break;
        case kScheduleJobDepends:
            ScheduleJobDependsInternal(fence, Counter::Run, &counter, JobFence(), kHighJobPriority);
            break;
        case kScheduleForEach:
            ScheduleJobForEachInternal(fence, Counter::Element, &counter, 3, nullptr, kNormalJobPriority);
            break;
        case kScheduleForEachDepends:
            ScheduleJobForEachDependsInternal(fence, Counter::Element, &counter, 3, JobFence(), nullptr,
                                              kNormalJobPriority);
            break;
        case kScheduleDifferentJobs:
            ScheduleDifferentJobsConcurrent(fence, jobs, 2, kNormalJobPriority);
            break;
        case kBeginJobSet:
            BeginJobSet(fence, 1);
            ScheduleJobForEachJobSetInternal(fence, Counter::Element, &counter, 2, JobFence(), nullptr,
                                             kNormalJobPriority);
            EndJobSet(fence, kNormalJobPriority);
            break;
        case kDispatcherJob:
            dispatcher.ScheduleJobDependsInternal(fence, Counter::Run, &counter, JobFence());
            break;
        case kDispatcherForEach:
            dispatcher.ScheduleJobForEachInternal(fence, Counter::Element, &counter, 2, nullptr, JobFence());
            break;
        case kDispatcherHandleKick:
        {
            JobQueue& queue = *GetJobQueue();
            JobGroup* group = queue.CreateJobBatch(Counter::Run, &counter, queue.GetSentinelGroupID(), nullptr);
            dispatcher.HandleJobKickInternal(queue, fence, group, 1);
            break;
        }
        case kMultiDependencyOfOneFence:
        case kMultiDependencyOfEqualFences:
        {
            JobFence work[2];
            ScheduleJobInternal(work[0], Counter::Run, &counter, kNormalJobPriority);
            work[1] = work[0];
            ScheduleMultiDependencyJob(fence, dispatcher, work, call == kMultiDependencyOfOneFence ? 1 : 2);
            break;
        }
    }
    dispatcher.KickJobs();
}

} // namespace

INTEGRATION_TEST_SUITE(JobsTests)
{
    PARAMETRIC_TEST_SOURCE(LongDependencyChains_AddUpBehindTheSortingJob, (ChainMode, JobPriority))
    {
        for (JobPriority priority : {kNormalJobPriority, kHighJobPriority})
        {
            testCase.WithValues(kDependencyFences, priority);
            testCase.WithValues(kSyncInsideTheJob, priority);
            testCase.WithValues(kMixedChainByChain, priority);
        }
    }

    PARAMETRIC_TEST(LongDependencyChains_AddUpBehindTheSortingJob, (ChainMode mode, JobPriority priority))
    {
        const std::vector<int> sums = RunChains(16, 8, mode, priority);
        CHECK_EQUAL(16u, sums.size());
        for (int sum : sums)
            CHECK_EQUAL(151, sum);
    }

    PARAMETRIC_TEST_SOURCE(ScheduleIntoAPendingFence_FirstWaitsForTheOldWork, (ScheduleCall))
    {
        testCase.WithName("ScheduleJobInternal").WithValues(kScheduleJob);
        testCase.WithName("ScheduleJobDependsInternal").WithValues(kScheduleJobDepends);
        testCase.WithName("ScheduleJobForEachInternal").WithValues(kScheduleForEach);
        testCase.WithName("ScheduleJobForEachDependsInternal").WithValues(kScheduleForEachDepends);
        testCase.WithName("ScheduleDifferentJobsConcurrent").WithValues(kScheduleDifferentJobs);
        testCase.WithName("BeginJobSet").WithValues(kBeginJobSet);
        testCase.WithName("DispatcherScheduleJobDependsInternal").WithValues(kDispatcherJob);
        testCase.WithName("DispatcherScheduleJobForEachInternal").WithValues(kDispatcherForEach);
        testCase.WithName("DispatcherHandleJobKickInternal").WithValues(kDispatcherHandleKick);
        testCase.WithName("MultiDependencyJobOfOneFence").WithValues(kMultiDependencyOfOneFence);
        testCase.WithName("MultiDependencyJobOfEqualFences").WithValues(kMultiDependencyOfEqualFences);
    }

    PARAMETRIC_TEST(ScheduleIntoAPendingFence_FirstWaitsForTheOldWork, (ScheduleCall call))
    {
        SlowJob old;
        JobFence fence;
        ScheduleJobInternal(fence, SlowJob::Run, &old, kNormalJobPriority);
        const JobFence oldFence = fence;
        Counter counter;
        ScheduleByCall(call, fence, counter);
        CHECK_EQUAL(1, LoadInt(&old.done));
        CHECK(fence != oldFence);
        SyncFence(fence);
        CHECK(counter.count > 0);
    }

    TEST(IsFenceDone_OfAnEmptyFenceAndOfCompletedWork_IsTrueWithoutClearing)
    {
        JobFence fence;
        CHECK(IsFenceDone(fence));
        Counter counter;
        ScheduleJobForEachInternal(fence, Counter::Element, &counter, 10, Counter::Combine, kNormalJobPriority);
        SyncFenceNoClear(fence);
        CHECK(!fence.IsEmpty());
        CHECK(IsFenceDone(fence));
        CHECK_EQUAL(10, LoadInt(&counter.count));
        // The combine function ran once, after every element.
        CHECK_EQUAL(1, LoadInt(&counter.combines));
        CHECK_EQUAL(10, LoadInt(&counter.countAtCombine));
        SyncFence(fence);
        CHECK(fence.IsEmpty());
    }

    TEST(ScheduleDifferentJobsConcurrent_RunsEveryJob_AndWithNoJobsLeavesAPendingFenceAsItWas)
    {
        HeldJob held;
        JobFence fence;
        ScheduleJobInternal(fence, HeldJob::Run, &held, kNormalJobPriority);
        const JobFence pending = fence;
        ScheduleDifferentJobsConcurrent(fence, nullptr, 0, kNormalJobPriority);
        CHECK(fence == pending);
        CHECK_EQUAL(0, LoadInt(&held.finished));
        StoreInt(&held.release, 1);
        SyncFence(fence);
        CHECK_EQUAL(1, LoadInt(&held.finished));

        Counter counters[5];
        Job jobs[5];
        for (int i = 0; i < 5; ++i)
            jobs[i] = Job{Counter::Run, &counters[i]};
        ScheduleDifferentJobsConcurrent(fence, jobs, 5, kHighJobPriority);
        SyncFence(fence);
        for (const Counter& counter : counters)
            CHECK_EQUAL(1, LoadInt(&counter.count));
    }

    TEST(ScheduleMultiDependencyJob_JoinsOnlyWhenTheFencesDiffer)
    {
        JobBatchDispatcher dispatcher(kNormalJobPriority, -1);
        JobFence result;
        Counter counter;
        JobFence work[3];
        ScheduleJobInternal(work[0], Counter::Run, &counter, kNormalJobPriority);

        // No fences: the result is left as it was.
        ScheduleMultiDependencyJob(result, dispatcher, work, 0);
        CHECK(result.IsEmpty());
        // One fence, or equal fences: a copy, nothing scheduled.
        ScheduleMultiDependencyJob(result, dispatcher, work, 1);
        CHECK(result == work[0]);
        work[1] = work[0];
        work[2] = work[0];
        ScheduleMultiDependencyJob(result, dispatcher, work, 3);
        CHECK(result == work[0]);
        CHECK_EQUAL(0, dispatcher.GetJobCount());
        SyncFence(result);

        // Different fences, one of them empty: one join job.
        HeldJob held;
        ScheduleJobInternal(work[1], HeldJob::Run, &held, kNormalJobPriority);
        ClearFenceWithoutSync(work[2]);
        ScheduleMultiDependencyJob(result, dispatcher, work, 3);
        CHECK_EQUAL(1, dispatcher.GetJobCount());
        dispatcher.KickJobs();
        SleepMilliseconds(10);
        CHECK(!IsFenceDone(result));
        StoreInt(&held.release, 1);
        SyncFence(result);
        CHECK_EQUAL(1, LoadInt(&held.finished));
        CHECK(IsFenceDone(work[0]));
        CHECK(IsFenceDone(work[1]));
        SyncFence(work[0]);
        SyncFence(work[1]);
    }

    TEST(JobBatchDispatcher_KicksAtItsThreshold)
    {
        Counter counter;
        JobFence fences[3];
        {
            JobBatchDispatcher explicitOnly(kNormalJobPriority, -1);
            CHECK_EQUAL(-1, explicitOnly.GetKickThreshold());
            for (JobFence& fence : fences)
                explicitOnly.ScheduleJobDependsInternal(fence, Counter::Run, &counter, JobFence());
            CHECK_EQUAL(3, explicitOnly.GetJobCount());
            SleepMilliseconds(10);
            CHECK_EQUAL(0, LoadInt(&counter.count));
            explicitOnly.KickJobs();
            CHECK_EQUAL(0, explicitOnly.GetJobCount());
            CHECK(WaitUntil([&counter] { return LoadInt(&counter.count) == 3; }));
            // Nothing collected: nothing happens.
            explicitOnly.KickJobs();
        }

        {
            JobBatchDispatcher eachAtOnce(kNormalJobPriority, 1);
            eachAtOnce.ScheduleJobForEachInternal(fences[0], Counter::Element, &counter, 4, nullptr, JobFence());
            CHECK_EQUAL(0, eachAtOnce.GetJobCount());
            CHECK(WaitUntil([&counter] { return LoadInt(&counter.count) == 7; }));
        }

        {
            JobBatchDispatcher perWorker(kNormalJobPriority, -2);
            CHECK_EQUAL(JobSystem::GetJobQueueThreadCount(), perWorker.GetKickThreshold());
            JobBatchDispatcher onDestruction(kNormalJobPriority, -1);
            onDestruction.ScheduleJobDependsInternal(fences[1], Counter::Run, &counter, fences[0]);
        }
        // The destructor kicked the job that was still collected.
        CHECK(WaitUntil([&counter] { return LoadInt(&counter.count) == 8; }));
        for (JobFence& fence : fences)
            SyncFence(fence);
    }

    TEST(JobSet_CompletesWhenEveryForEachAndCombineHasCompleted)
    {
        Counter counters[3];
        HeldJob held;
        JobFence set;
        BeginJobSet(set, 4);
        CHECK(!set.IsEmpty());
        for (Counter& counter : counters)
            ScheduleJobForEachJobSetInternal(set, Counter::Element, &counter, 4, JobFence(), Counter::Combine,
                                             kNormalJobPriority);
        ScheduleJobForEachJobSetInternal(set, HeldJob::Element, &held, 1, JobFence(), nullptr, kHighJobPriority);
        EndJobSet(set, kNormalJobPriority);
        SleepMilliseconds(10);
        CHECK(!IsFenceDone(set));
        StoreInt(&held.release, 1);
        SyncFence(set);
        CHECK_EQUAL(1, LoadInt(&held.finished));
        for (const Counter& counter : counters)
        {
            CHECK_EQUAL(4, LoadInt(&counter.count));
            CHECK_EQUAL(1, LoadInt(&counter.combines));
            CHECK_EQUAL(4, LoadInt(&counter.countAtCombine));
        }
        CHECK_EQUAL(1, LoadInt(&held.finished));
    }

    TEST(JobSet_OfCapacityZero_LeavesTheFenceEmpty)
    {
        JobFence fence;
        BeginJobSet(fence, 0);
        CHECK(fence.IsEmpty());
        EndJobSet(fence, kNormalJobPriority);
        CHECK(fence.IsEmpty());
    }

    // A set remembers at most its capacity of jobs; a job beyond it runs on
    // the calling thread, after its dependency, so that the set's fence
    // still covers all the work.
    TEST(JobSet_JobsBeyondItsCapacity_RunBeforeTheCallReturns)
    {
        SlowJob dependency;
        JobFence dependencyFence;
        ScheduleJobInternal(dependencyFence, SlowJob::Run, &dependency, kNormalJobPriority);
        Counter first;
        Counter surplus;
        JobFence set;
        BeginJobSet(set, 1);
        ScheduleJobForEachJobSetInternal(set, Counter::Element, &first, 8, JobFence(), nullptr, kNormalJobPriority);
        ScheduleJobForEachJobSetInternal(set, Counter::Element, &surplus, 8, dependencyFence, Counter::Combine,
                                         kNormalJobPriority);
        CHECK_EQUAL(1, LoadInt(&dependency.done));
        CHECK_EQUAL(8, LoadInt(&surplus.count));
        CHECK_EQUAL(1, LoadInt(&surplus.combines));
        EndJobSet(set, kNormalJobPriority);
        SyncFence(set);
        CHECK_EQUAL(8, LoadInt(&first.count));
        SyncFence(dependencyFence);
    }

    TEST(JobSystem_ExecuteOneJobQueueJob_IsFalseWithoutJobSystemAndWithoutPendingJobs)
    {
        JobSystem::DestroyJobSystem();
        CHECK(!JobQueueCreated());
        CHECK(!JobSystem::ExecuteOneJobQueueJob());
        JobSystem::CreateJobSystem();
        CHECK(JobQueueCreated());
        CHECK(!JobSystem::ExecuteOneJobQueueJob());
    }

    TEST(JobSystem_WorkerThreads_AreTheProcessorsMinusOneNamedWorkerThread)
    {
        const int expected = std::min(128, std::max(1, systeminfo::GetProcessorCount() - 1));
        CHECK_EQUAL(expected, JobSystem::GetJobQueueThreadCount());
        // Each worker names itself as it starts; on a timeout the check shows
        // how many did.
        if (!WaitUntil([expected] { return CountThreadsOfThisProcessNamed("Worker Thread") == expected; }))
            CHECK_EQUAL(expected, CountThreadsOfThisProcessNamed("Worker Thread"));
    }
}

INTEGRATION_TEST_SUITE(ExtendedJobsTests)
{
    PARAMETRIC_TEST_SOURCE(LongDependencyChains_AddUpBehindTheSortingJob, (ChainMode, JobPriority))
    {
        for (JobPriority priority : {kNormalJobPriority, kHighJobPriority})
        {
            testCase.WithValues(kDependencyFences, priority);
            testCase.WithValues(kSyncInsideTheJob, priority);
            testCase.WithValues(kMixedChainByChain, priority);
        }
    }

    PARAMETRIC_TEST(LongDependencyChains_AddUpBehindTheSortingJob, (ChainMode mode, JobPriority priority))
    {
        const std::vector<int> sums = RunChains(50, 50, mode, priority);
        CHECK_EQUAL(50u, sums.size());
        for (int sum : sums)
            CHECK_EQUAL(6178, sum);
    }
}
