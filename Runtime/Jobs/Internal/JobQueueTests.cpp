#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <pthread.h>
#include <thread>
#include <vector>

#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/JobTestUtility.h"
#include "Runtime/Misc/SystemInfo.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/AtomicStack.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/Thread.h"

namespace
{
// Counts its runs and remembers the thread of the last one.
struct CountingJob
{
    volatile int runs = 0;
    pthread_t thread = pthread_t();

    static void Run(void* data)
    {
        CountingJob* job = static_cast<CountingJob*>(data);
        job->thread = pthread_self();
        IncrementInt(&job->runs);
    }
};

// Records the order of the elements of a for-each group and the threads
// that ran them.
struct OrderRecorder
{
    std::vector<unsigned> order;
    bool allOnCaller = true;
    pthread_t caller = pthread_self();

    static void Element(void* data, unsigned index)
    {
        OrderRecorder* recorder = static_cast<OrderRecorder*>(data);
        recorder->order.push_back(index);
        if (!pthread_equal(recorder->caller, pthread_self()))
            recorder->allOnCaller = false;
    }
};

// Started on a worker, it holds the worker until released; finished stays 0
// when the release does not come within WaitUntil's timeout.
struct BlockingJob
{
    volatile int started = 0;
    volatile int release = 0;
    volatile int finished = 0;

    static void Run(void* data)
    {
        BlockingJob* job = static_cast<BlockingJob*>(data);
        StoreInt(&job->started, 1);
        if (!WaitUntil([job] { return LoadInt(&job->release) != 0; }))
            return;
        StoreInt(&job->finished, 1);
    }
};

// A private queue without workers: its jobs run only on threads that wait
// for them or call ExecuteOneJob.
struct QueueWithoutWorkers
{
    JobQueue queue{0, 32 * 1024, -1, 2, "TestGroup", "kJobQueueTypeName"};
};

int ExpectedDefaultWorkerCount()
{
    return std::min(128, std::max(1, systeminfo::GetProcessorCount() - 1));
}
} // namespace

UNIT_TEST_SUITE(JobQueueTests)
{
    // The 64-bit layout: lock-free heads are 16-byte {pointer, tag} pairs,
    // an identifier is a pointer and a 32-bit version.
    TEST(GroupSequence_OrderHoldsAcrossTheWrap)
    {
        struct Case
        {
            int32_t a, b;
            bool before;
        };
        const Case cases[] = {
            {1, 2, true},
            {2, 1, false},
            {5, 5, false},
            {INT32_MAX, INT32_MIN, true}, // the signed wrap
            {INT32_MIN, INT32_MAX, false},
            {-1, 0, true}, // the unsigned wrap
            {0, -1, false},
            {INT32_MAX - 3, INT32_MIN + 3, true},
        };
        for (const Case& c : cases)
            CHECK_EQUAL(c.before, JobGroup::SequenceBefore(c.a, c.b));
    }

    // The sizes are static_asserts beside the records; the group's offset
    // is measured here, as JobInfo derives from the node and offsetof does
    // not apply.
    TEST(RecordLayout_TheGroupFollowsTheNode)
    {
        JobInfo info;
        CHECK_EQUAL(32, reinterpret_cast<char*>(&info.group) - reinterpret_cast<char*>(&info));
    }

    PARAMETRIC_TEST_SOURCE(CreateJobQueue_ClampsTheWorkerCount, (int, int))
    {
        testCase.WithName("Zero").WithValues(0, 1);
        testCase.WithName("One").WithValues(1, 1);
        testCase.WithName("Three").WithValues(3, 3);
        testCase.WithName("TwoHundred").WithValues(200, 128);
        testCase.WithName("Negative").WithValues(-5, 1);
        testCase.WithName("ProcessorsMinusOne").WithValues(-1, ExpectedDefaultWorkerCount());
    }

    PARAMETRIC_TEST(CreateJobQueue_ClampsTheWorkerCount, (int requested, int expected))
    {
        MainQueueWithWorkers main(requested);
        CHECK_EQUAL(expected, static_cast<int>(GetJobQueue()->GetWorkerCount()));
        CHECK_EQUAL(expected, JobSystem::GetJobQueueThreadCount());
    }

    TEST(OneWorkerQueue_ShutdownWaitingForAllJobs_HasRunTheJobOnce)
    {
        CountingJob job;
        JobQueue queue(1, 32 * 1024, -1, 3, "TestGroup", "kJobQueueTypeName");
        queue.SetThreadPriority(kThreadPriorityBelowNormal);
        queue.ScheduleJob(CountingJob::Run, &job, queue.GetSentinelGroupID(), JobQueue::kNormalPriority);
        queue.Shutdown(JobQueue::kShutdownWaitForAllJobs);
        CHECK_EQUAL(1, LoadInt(&job.runs));
        CHECK(!pthread_equal(job.thread, pthread_self()));
    }

    TEST(Shutdown_SecondCallChangesNothing)
    {
        JobQueue queue(2, 32 * 1024, -1, 2, "TestGroup", "kJobQueueTypeName");
        queue.Shutdown(JobQueue::kShutdownWaitForAllJobs);
        queue.Shutdown(JobQueue::kShutdownImmediate);
        CHECK_EQUAL(JobQueue::kShutdownWaitForAllJobs, queue.GetShutdownMode());
    }

    // The running job finishes; queued work never runs, and its groups and
    // records go back to the pools rather than being lost with the queue.
    TEST(Shutdown_Immediate_FinishesTheRunningJobAndAbandonsQueuedWork)
    {
        JobQueue queue(1, 32 * 1024, -1, 2, "TestGroup", "kJobQueueTypeName");
        BlockingJob held;
        queue.ScheduleJob(BlockingJob::Run, &held, queue.GetSentinelGroupID(), JobQueue::kNormalPriority);
        CHECK(WaitUntil([&held] { return LoadInt(&held.started) != 0; }));
        CountingJob queued;
        CountingJob stacked;
        OrderRecorder elements;
        for (int i = 0; i < 3; ++i)
            queue.ScheduleJob(CountingJob::Run, &queued, queue.GetSentinelGroupID(), JobQueue::kNormalPriority);
        queue.ScheduleJobsForEach(OrderRecorder::Element, &elements, 4, nullptr, queue.GetSentinelGroupID(),
                                  JobQueue::kNormalPriority);
        queue.ScheduleJob(CountingJob::Run, &stacked, JobGroupID(), JobQueue::kHighPriority);
        // The held job ends only once the shutdown has begun, however late
        // the scheduler lets this thread call it: a release before would let
        // the worker take the queued work.
        std::thread releaser(
            [&queue, &held]
            {
                while (queue.GetShutdownMode() != JobQueue::kShutdownImmediate)
                    SleepMilliseconds(1);
                StoreInt(&held.release, 1);
            });
        queue.Shutdown(JobQueue::kShutdownImmediate);
        releaser.join();
        CHECK_EQUAL(1, LoadInt(&held.finished));
        CHECK_EQUAL(0, LoadInt(&queued.runs));
        CHECK_EQUAL(0, LoadInt(&stacked.runs));
        CHECK_EQUAL(0u, elements.order.size());

        // The records came back: another queue runs on them.
        JobQueue other(0, 32 * 1024, -1, 2, "TestGroup", "kJobQueueTypeName");
        CountingJob after;
        other.WaitForJobGroup(
            other.ScheduleJobsForEach([](void* data, unsigned) { CountingJob::Run(data); }, &after, 8, nullptr,
                                      other.GetSentinelGroupID(), JobQueue::kNormalPriority));
        CHECK_EQUAL(8, LoadInt(&after.runs));
    }

    // The pools are shared by every queue: one queue's shutdown must leave
    // the pooled records to the others, which may be popping them.
    TEST(Shutdown_LeavesTheSharedPoolsToTheOtherQueues)
    {
        JobQueue queue(0, 32 * 1024, -1, 2, "TestGroup", "kJobQueueTypeName");
        CountingJob job;
        queue.ScheduleJob(CountingJob::Run, &job, queue.GetSentinelGroupID(), JobQueue::kNormalPriority);
        CHECK(queue.ExecuteOneJob());
        // Records another queue could be popping right now.
        AtomicNode* pooledJob = JobQueue::g_JobPool->Pop();
        AtomicNode* pooledGroup = JobQueue::g_GroupPool->Pop();
        CHECK(pooledJob != nullptr && pooledGroup != nullptr);
        if (pooledJob == nullptr || pooledGroup == nullptr)
            return;
        JobQueue::g_JobPool->Push(pooledJob);
        JobQueue::g_GroupPool->Push(pooledGroup);

        queue.Shutdown(JobQueue::kShutdownWaitForAllJobs);

        // Still pooled, under the queue's sentinel group, which went back.
        AtomicNode* sentinelNode = JobQueue::g_GroupPool->Pop();
        CHECK(sentinelNode == queue.GetSentinelGroupID().group->node);
        AtomicNode* nextGroup = JobQueue::g_GroupPool->Pop();
        CHECK(nextGroup == pooledGroup);
        AtomicNode* nextJob = JobQueue::g_JobPool->Pop();
        CHECK(nextJob == pooledJob);
        if (nextJob != nullptr)
            JobQueue::g_JobPool->Push(nextJob);
        if (nextGroup != nullptr)
            JobQueue::g_GroupPool->Push(nextGroup);
        if (sentinelNode != nullptr)
            JobQueue::g_GroupPool->Push(sentinelNode);
    }

    TEST_FIXTURE(QueueWithoutWorkers, WithoutWorkers_GroupsRunOnlyThroughExecuteOneJob)
    {
        CountingJob normal;
        CountingJob high;
        queue.ScheduleJob(CountingJob::Run, &normal, queue.GetSentinelGroupID(), JobQueue::kNormalPriority);
        queue.ScheduleJob(CountingJob::Run, &high, JobGroupID(), JobQueue::kHighPriority);
        SleepMilliseconds(5);
        CHECK_EQUAL(0, LoadInt(&normal.runs) + LoadInt(&high.runs));

        // The high-priority stack is served first.
        CHECK(queue.ExecuteOneJob());
        CHECK_EQUAL(1, LoadInt(&high.runs));
        CHECK_EQUAL(0, LoadInt(&normal.runs));
        CHECK(queue.ExecuteOneJob());
        CHECK_EQUAL(1, LoadInt(&normal.runs));
        CHECK(!queue.ExecuteOneJob());
        CHECK(!queue.ExecuteJobFromHighPriorityStack());
        CHECK_EQUAL(0, queue.GetPendingJobCount());
    }

    TEST_FIXTURE(QueueWithoutWorkers, WaitForJobGroup_OnANotStartedJob_RunsItOnTheCallingThread)
    {
        CountingJob job;
        const JobGroupID id =
            queue.ScheduleJob(CountingJob::Run, &job, queue.GetSentinelGroupID(), JobQueue::kNormalPriority);
        CHECK(!JobQueue::HasJobGroupCompleted(id));
        queue.WaitForJobGroup(id);
        CHECK_EQUAL(1, LoadInt(&job.runs));
        CHECK(pthread_equal(job.thread, pthread_self()));
        CHECK(JobQueue::HasJobGroupCompleted(id));
        // The queue still held the group's node; taking it runs nothing.
        CHECK(queue.ExecuteOneJob());
        CHECK(!queue.ExecuteOneJob());
        CHECK_EQUAL(1, LoadInt(&job.runs));
    }

    TEST_FIXTURE(QueueWithoutWorkers, WaitForJobGroup_OnANotStartedForEach_RunsTheFirstThenTheRestFromTheStack)
    {
        OrderRecorder recorder;
        const JobGroupID id = queue.ScheduleJobsForEach(OrderRecorder::Element, &recorder, 5, nullptr,
                                                        queue.GetSentinelGroupID(), JobQueue::kNormalPriority);
        queue.WaitForJobGroup(id);
        CHECK(JobQueue::HasJobGroupCompleted(id));
        const unsigned expected[] = {0, 1, 2, 3, 4};
        CHECK_EQUAL(5u, recorder.order.size());
        if (recorder.order.size() == 5)
            CHECK_ARRAY_EQUAL(expected, recorder.order.data(), 5);
        CHECK(recorder.allOnCaller);
    }

    TEST_FIXTURE(QueueWithoutWorkers, Identifiers_OfCompletedAndRecycledGroupsReadCompleted)
    {
        CHECK(JobQueue::HasJobGroupCompleted(JobGroupID()));
        queue.WaitForJobGroup(JobGroupID());

        CountingJob first;
        const JobGroupID old =
            queue.ScheduleJob(CountingJob::Run, &first, queue.GetSentinelGroupID(), JobQueue::kHighPriority);
        queue.WaitForJobGroup(old);
        CHECK_EQUAL(1, LoadInt(&first.runs));

        // The pool hands the same group out again, one use later.
        CountingJob second;
        const JobGroupID reused =
            queue.ScheduleJob(CountingJob::Run, &second, queue.GetSentinelGroupID(), JobQueue::kHighPriority);
        CHECK(reused.group == old.group);
        CHECK_EQUAL(old.version + 2, reused.version);
        CHECK(JobQueue::HasJobGroupCompleted(old));
        CHECK(!JobQueue::HasJobGroupCompleted(reused));

        // Waiting on the stale identifier returns without helping.
        queue.WaitForJobGroup(old);
        CHECK_EQUAL(0, LoadInt(&second.runs));
        queue.WaitForJobGroup(reused);
        CHECK_EQUAL(1, LoadInt(&second.runs));
    }

    TEST_FIXTURE(QueueWithoutWorkers, ScheduleGroup_WithoutJobs_ReturnsNullAndRecyclesTheGroup)
    {
        JobGroup* empty = queue.CreateGroup(0, queue.GetSentinelGroupID());
        CHECK(queue.ScheduleGroup(empty, JobQueue::kNormalPriority).IsNull());
        CHECK(!queue.ExecuteOneJob());
        JobGroup* next = queue.CreateGroup(1, queue.GetSentinelGroupID());
        CHECK(next == empty);
        CountingJob job;
        next->FirstJob()->SetJob(CountingJob::Run, &job);
        next->FirstJob()->SetIndexWord(0);
        queue.WaitForJobGroup(queue.ScheduleGroup(next, JobQueue::kNormalPriority));
        CHECK_EQUAL(1, LoadInt(&job.runs));
    }

    TEST_FIXTURE(QueueWithoutWorkers, CountGroupAndCountGroups_CountJobsAndChainedBatchGroups)
    {
        CountingJob job;
        JobGroup* first = queue.CreateJobBatch(CountingJob::Run, &job, queue.GetSentinelGroupID(), nullptr);
        JobGroup* second = queue.CreateForEachJobBatch(OrderRecorder::Element, nullptr, 3, CountingJob::Run,
                                                       queue.GetSentinelGroupID(), first);
        JobGroup* third = queue.CreateJobBatch(CountingJob::Run, &job, queue.GetSentinelGroupID(), second);
        CHECK_EQUAL(1, JobQueue::CountGroup(first));
        CHECK_EQUAL(4, JobQueue::CountGroup(second));
        CHECK_EQUAL(3, second->GetJobCountExcludingCompleteJob());
        CHECK_EQUAL(3, JobQueue::CountGroups(first, third));
        CHECK_EQUAL(2, JobQueue::CountGroups(second, third));
        CHECK_EQUAL(0, JobQueue::CountGroups(nullptr, third));
        // Tidy: give the for-each a harmless function, then run them all.
        OrderRecorder recorder;
        for (JobInfo* element = second->FirstJob(); element != nullptr; element = element->Next())
            element->SetForEachJob(OrderRecorder::Element, &recorder);
        second->completionArgument = &job;
        queue.ScheduleGroups(first, third);
        while (queue.ExecuteOneJob())
        {
        }
        CHECK_EQUAL(3, LoadInt(&job.runs));
        CHECK_EQUAL(3u, recorder.order.size());
    }

    // The dependent takes the not-started dependency's jobs, starts them
    // and runs after them.
    TEST_FIXTURE(QueueWithoutWorkers, DependentScheduledBeforeItsDependencyStarted_RunsAfterIt)
    {
        OrderRecorder recorder;
        const JobGroupID dependency = queue.ScheduleJobsForEach(OrderRecorder::Element, &recorder, 2, nullptr,
                                                                queue.GetSentinelGroupID(), JobQueue::kNormalPriority);
        JobGroup* dependent = queue.CreateJobsForEach(OrderRecorder::Element, &recorder, 1, nullptr, dependency);
        for (JobInfo* element = dependent->FirstJob(); element != nullptr; element = element->Next())
            element->SetIndexWord(7 | JobInfo::kTakesIndex);
        const JobGroupID id = queue.ScheduleGroup(dependent, JobQueue::kHighPriority);
        // Taken by the dependent: running now, though nothing has run yet.
        CHECK(!JobQueue::HasJobGroupCompleted(dependency));
        CHECK_EQUAL(0u, recorder.order.size());
        while (queue.ExecuteOneJob())
        {
        }
        CHECK(JobQueue::HasJobGroupCompleted(id));
        CHECK_EQUAL(3u, recorder.order.size());
        if (recorder.order.size() == 3)
            CHECK_EQUAL(7u, recorder.order[2]);
    }

    TEST_FIXTURE(QueueWithoutWorkers, SignalOnFinish_SignalsOnceWhenARunningGroupCompletes)
    {
        OrderRecorder recorder;
        const JobGroupID id = queue.ScheduleJobsForEach(OrderRecorder::Element, &recorder, 2, nullptr,
                                                        queue.GetSentinelGroupID(), JobQueue::kNormalPriority);
        // Takes the group: runs element 0, element 1 waits on the stack.
        CHECK(queue.ExecuteOneJob());
        CHECK(!JobQueue::HasJobGroupCompleted(id));
        Semaphore semaphore;
        CHECK(queue.SignalOnFinish(id, &semaphore));
        CHECK(queue.ExecuteOneJob());
        CHECK(JobQueue::HasJobGroupCompleted(id));
        semaphore.WaitForSignal();
        CHECK(!queue.SignalOnFinish(id, &semaphore));
        CHECK(!queue.SignalOnFinish(JobGroupID(), &semaphore));
    }

    // The main thread, with nothing to help with, sleeps until the worker
    // that runs the last job signals it.
    TEST(WaitForJobGroup_OnTheMainThread_BlocksUntilAWorkerFinishesTheGroup)
    {
        JobQueue queue(1, 32 * 1024, -1, 2, "TestGroup", "kJobQueueTypeName");
        BlockingJob job;
        const JobGroupID id =
            queue.ScheduleJob(BlockingJob::Run, &job, queue.GetSentinelGroupID(), JobQueue::kNormalPriority);
        CHECK(WaitUntil([&job] { return LoadInt(&job.started) != 0; }));
        std::thread releaser([&job] {
            SleepMilliseconds(20);
            StoreInt(&job.release, 1);
        });
        queue.WaitForJobGroup(id);
        CHECK_EQUAL(1, LoadInt(&job.finished));
        releaser.join();
        queue.Shutdown(JobQueue::kShutdownWaitForAllJobs);
    }

    // A queue entry names one use of a group. Here the entry of the first
    // use is still queued behind another when the group, completed by its
    // waiter, is taken for a second use: taking that entry must run nothing,
    // and the second use runs once, in its own turn.
    TEST_FIXTURE(QueueWithoutWorkers, QueuedEntryOfARecycledGroup_RunsNothingAndTheNewUseRunsOnceInOrder)
    {
        std::vector<int> order;
        struct Step
        {
            std::vector<int>* order;
            int id;
            static void Run(void* data)
            {
                Step* step = static_cast<Step*>(data);
                step->order->push_back(step->id);
            }
        } first{&order, 1}, recycled{&order, 2}, second{&order, 3};

        queue.ScheduleJob(Step::Run, &first, queue.GetSentinelGroupID(), JobQueue::kNormalPriority);
        const JobGroupID old = queue.ScheduleJob(Step::Run, &recycled, queue.GetSentinelGroupID(),
                                                 JobQueue::kNormalPriority);
        queue.WaitForJobGroup(old);
        const JobGroupID reused =
            queue.ScheduleJob(Step::Run, &second, queue.GetSentinelGroupID(), JobQueue::kNormalPriority);
        CHECK(reused.group == old.group);
        CHECK_EQUAL(old.version + 2, reused.version);
        CHECK(JobQueue::HasJobGroupCompleted(old));
        CHECK(!JobQueue::HasJobGroupCompleted(reused));

        CHECK(queue.ExecuteOneJob()); // the first job
        CHECK(queue.ExecuteOneJob()); // the recycled group's old entry
        const int expectedBefore[] = {2, 1};
        CHECK_EQUAL(2u, order.size());
        if (order.size() == 2)
            CHECK_ARRAY_EQUAL(expectedBefore, order.data(), 2);
        CHECK(!JobQueue::HasJobGroupCompleted(reused));

        CHECK(queue.ExecuteOneJob());
        CHECK(!queue.ExecuteOneJob());
        const int expected[] = {2, 1, 3};
        CHECK_EQUAL(3u, order.size());
        if (order.size() == 3)
            CHECK_ARRAY_EQUAL(expected, order.data(), 3);
        CHECK(JobQueue::HasJobGroupCompleted(reused));
        queue.WaitForJobGroup(old);
        CHECK_EQUAL(3u, order.size());
    }

    // Jobs that a thread schedules and never waits for are run by the
    // workers, however many of them sleep, also right after the scheduling
    // thread ran its own work and when several come at once (each must find
    // a worker of its own: they only finish together).
    TEST(Wake_WorkScheduledWithoutWaiting_ReachesAWorkerOfItsOwn)
    {
        const int workerCounts[] = {1, 2, 4};
        for (int workers : workerCounts)
        {
            JobQueue queue(static_cast<unsigned>(workers), 32 * 1024, -1, 2, "TestGroup", "kJobQueueTypeName");
            for (int round = 0; round < 3; ++round)
            {
                // Round 0 meets every worker asleep, the later rounds follow
                // work that this thread ran itself.
                if (round == 0)
                    SleepMilliseconds(5);
                CountingJob own;
                queue.WaitForJobGroup(
                    queue.ScheduleJob(CountingJob::Run, &own, queue.GetSentinelGroupID(), JobQueue::kNormalPriority));
                CHECK_EQUAL(1, LoadInt(&own.runs));

                std::vector<BlockingJob> held(static_cast<size_t>(workers));
                std::vector<JobGroupID> ids;
                for (BlockingJob& job : held)
                    ids.push_back(queue.ScheduleJob(BlockingJob::Run, &job, queue.GetSentinelGroupID(),
                                                    round == 2 ? JobQueue::kHighPriority : JobQueue::kNormalPriority));
                CHECK(WaitUntil([&held] {
                    for (BlockingJob& job : held)
                        if (LoadInt(&job.started) == 0)
                            return false;
                    return true;
                }));
                for (BlockingJob& job : held)
                    StoreInt(&job.release, 1);
                for (const JobGroupID& id : ids)
                    CHECK(WaitUntil([id] { return JobQueue::HasJobGroupCompleted(id); }));
                for (BlockingJob& job : held)
                    CHECK_EQUAL(1, LoadInt(&job.finished));
            }
            queue.Shutdown(JobQueue::kShutdownWaitForAllJobs);
        }
    }

    // A dependent group scheduled while a worker completes its dependency:
    // it is attached behind the running group or pushed once that group has
    // completed, and in either case runs once, after it.
    TEST(Dependency_CompletingOnAWorkerWhileTheDependentIsScheduled_RunsTheDependentOnceAfterIt)
    {
        JobQueue queue(2, 32 * 1024, -1, 2, "TestGroup", "kJobQueueTypeName");
        struct Pair
        {
            volatile int first = 0;
            volatile int secondSawFirst = -1;
            volatile int secondRuns = 0;
            static void First(void* data) { StoreInt(&static_cast<Pair*>(data)->first, 1); }
            static void Second(void* data)
            {
                Pair* pair = static_cast<Pair*>(data);
                StoreInt(&pair->secondSawFirst, LoadInt(&pair->first));
                IncrementInt(&pair->secondRuns);
            }
        };
        const JobQueue::JobQueuePriority priorities[] = {JobQueue::kNormalPriority, JobQueue::kHighPriority};
        for (JobQueue::JobQueuePriority priority : priorities)
        {
            for (int i = 0; i < 2000; ++i)
            {
                Pair pair;
                const JobGroupID first =
                    queue.ScheduleJob(Pair::First, &pair, queue.GetSentinelGroupID(), JobQueue::kHighPriority);
                // Let a worker take it, sometimes.
                for (int spin = 0; spin < (i % 64) * 8; ++spin)
                    AtomicList::Relax();
                const JobGroupID second = queue.ScheduleJob(Pair::Second, &pair, first, priority);
                queue.WaitForJobGroup(second);
                CHECK_EQUAL(1, LoadInt(&pair.secondSawFirst));
                CHECK_EQUAL(1, LoadInt(&pair.secondRuns));
                CHECK(JobQueue::HasJobGroupCompleted(first));
                if (LoadInt(&pair.secondRuns) != 1)
                    break;
            }
        }
        queue.Shutdown(JobQueue::kShutdownWaitForAllJobs);
    }

    TEST(Wake_NeverStoresMoreUnitsThanWorkers)
    {
        JobQueue queue(2, 32 * 1024, -1, 2, "TestGroup", "kJobQueueTypeName");
        queue.Wake(100);
        queue.Wake(100);
        CHECK(queue.GetWakeCount() <= 2);
        // Once both workers sleep the count reads minus two; each unit woke one.
        CHECK(WaitUntil([&queue] { return queue.GetWakeCount() == -2; }));
        queue.Wake(1);
        CHECK(WaitUntil([&queue] { return queue.GetWakeCount() == -2; }));

        JobQueue idle(0, 32 * 1024, -1, 2, "TestGroup", "kJobQueueTypeName");
        idle.Wake(5);
        CHECK_EQUAL(0, idle.GetWakeCount());
    }

    TEST(OnProfilerFrameChanged_ABusyWorkerKeepsTheOlderFrame)
    {
        JobQueue unprofiled(1, 32 * 1024, -1, 2, "TestGroup", "kJobQueueTypeName");
        CHECK(unprofiled.GetProfilerSlots() == nullptr);
        unprofiled.OnProfilerFrameChanged(3);

        JobQueue queue(1, 32 * 1024, -1, 3, "TestGroup", "kJobQueueTypeName");
        const JobQueue::WorkerProfilerInfo* slot = queue.GetProfilerSlots();
        CHECK(slot != nullptr);
        if (slot == nullptr)
            return;
        BlockingJob job;
        const JobGroupID id =
            queue.ScheduleJob(BlockingJob::Run, &job, queue.GetSentinelGroupID(), JobQueue::kNormalPriority);
        CHECK(WaitUntil([&job] { return LoadInt(&job.started) != 0; }));
        queue.OnProfilerFrameChanged(5);
        queue.OnProfilerFrameChanged(7);
        CHECK_EQUAL(5, atomic_load_explicit(&slot->frame, Kavex::memory_order_seq_cst));
        StoreInt(&job.release, 1);
        queue.WaitForJobGroup(id);
        CHECK_EQUAL(1, LoadInt(&job.finished));
        // The freed worker handles the frame at its next turn.
        CHECK(WaitUntil([slot] { return atomic_load_explicit(&slot->frame, Kavex::memory_order_seq_cst) == -1; }));
    }
}
