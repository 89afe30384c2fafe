#include <algorithm>
#include <vector>

#include "Runtime/Jobs/BlockRangeJob.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Testing/Testing.h"

namespace
{
const uint32_t kAllOnes = 0xffffffffu;

BlockRange MakeRange(uint32_t start, uint32_t size)
{
    BlockRange range = {start, size, 0};
    return range;
}

// A workload over the given task array, started as callers start one.
BlockRangeBalancedWorkload MakeWorkload(BlockRange* tasks, uint32_t workPerTask)
{
    BlockRangeBalancedWorkload workload;
    workload.taskIndex = kAllOnes;
    workload.taskWork = kAllOnes;
    workload.groupIndex = 0;
    workload.tasks = tasks;
    workload.workPerTask = workPerTask;
    return workload;
}

int WorkerCountOfMainQueue()
{
    JobQueue* queue = GetJobQueue();
    return queue != nullptr ? static_cast<int>(queue->GetWorkerCount()) : 0;
}
} // namespace

UNIT_TEST_SUITE(BlockRangeJobTests_BalancedWorkLoad)
{
    PARAMETRIC_TEST_SOURCE(JobCount_FollowsMinimumAndWorkerCap, (int, int, int, int))
    {
        // count, minimum per job, workers, jobs
        testCase.WithValues(1000, 256, 3, 4);
        testCase.WithValues(20, 8, 1, 3);
        testCase.WithValues(600, 256, 127, 3);
        testCase.WithValues(100, 1, 7, 16); // capped at 16
        testCase.WithValues(100, 1, 3, 8);  // capped at 2 x workers + 2
        testCase.WithValues(5, 1, 0, 1);    // no workers: one job
        testCase.WithValues(0x7fffffff, 0x7fffffff, 4, 1);
        testCase.WithValues(0x7fffffff, 2, 0x7fffffff, 16); // no overflow of the sum or the cap
        testCase.WithValues(0, 8, 3, 0);                    // no items, no jobs
        testCase.WithValues(0, 8, 0, 0);
        testCase.WithValues(10, 0, 3, 0); // no minimum, no jobs (no division by zero)
        testCase.WithValues(10, -4, 3, 0);
        testCase.WithValues(-3, 4, 3, 0);
    }
    PARAMETRIC_TEST(JobCount_FollowsMinimumAndWorkerCap, (int count, int minimum, int workers, int jobs))
    {
        CHECK_EQUAL(jobs, CalculateJobCountWithMinIndicesPerJob(count, minimum, workers));
    }

    TEST(JobCount_MainQueueForms_UseTheMainQueueWorkers)
    {
        const int workers = WorkerCountOfMainQueue();
        CHECK_EQUAL(CalculateJobCountWithMinIndicesPerJob(1000, 3, workers),
                    CalculateJobCountWithMinIndicesPerJob(1000, 3));
        const int limited = CalculateJobCountWithMinIndicesPerJobMaxWorkerThreads(1000, 3);
        CHECK_EQUAL(std::max(1, std::min(workers, CalculateJobCountWithMinIndicesPerJob(1000, 3))), limited);
        CHECK(limited >= 1);
        CHECK_EQUAL(1, CalculateJobCountWithMinIndicesPerJobMaxWorkerThreads(1, 1));
        CHECK_EQUAL(0, CalculateJobCountWithMinIndicesPerJobMaxWorkerThreads(0, 1));
        CHECK_EQUAL(0, CalculateJobCountWithMinIndicesPerJobMaxWorkerThreads(5, 0));
    }

    PARAMETRIC_TEST_SOURCE(ConfigureBlockRanges_SplitsAsDocumented, (int, int, int, std::vector<int>))
    {
        // count, minimum per job, workers, (start, size) pairs
        testCase.WithName("1000_256_3")
            .WithValues(1000, 256, 3, std::vector<int>{0, 250, 250, 250, 500, 250, 750, 250});
        testCase.WithName("20_8_1").WithValues(20, 8, 1, std::vector<int>{0, 7, 7, 7, 14, 6});
        testCase.WithName("600_256_127").WithValues(600, 256, 127, std::vector<int>{0, 200, 200, 200, 400, 200});
        std::vector<int> hundred;
        for (int i = 0; i < 14; i++)
        {
            hundred.push_back(i * 7);
            hundred.push_back(7);
        }
        hundred.push_back(98);
        hundred.push_back(2);
        testCase.WithName("100_1_7").WithValues(100, 1, 7, hundred);
        testCase.WithName("NoWorkers").WithValues(7, 100, 0, std::vector<int>{0, 7});
    }
    PARAMETRIC_TEST(ConfigureBlockRanges_SplitsAsDocumented,
                    (int count, int minimum, int workers, std::vector<int> expected))
    {
        BlockRange ranges[kMaximumBlockRangeCount];
        const int jobs = CalculateJobCountWithMinIndicesPerJob(count, minimum, workers);
        const int written = ConfigureBlockRanges(ranges, count, jobs);
        CHECK_EQUAL(static_cast<int>(expected.size() / 2), written);
        for (int i = 0; i < written && i < static_cast<int>(expected.size() / 2); i++)
        {
            CHECK_EQUAL(static_cast<uint32_t>(expected[2 * i]), ranges[i].startIndex);
            CHECK_EQUAL(static_cast<uint32_t>(expected[2 * i + 1]), ranges[i].rangeSize);
            CHECK_EQUAL(static_cast<uint32_t>(written), ranges[i].rangesTotal);
        }
    }

    PARAMETRIC_TEST_SOURCE(ConfigureBlockRanges_MayWriteFewerRangesThanJobs, (int, int, std::vector<int>))
    {
        testCase.WithName("10_4").WithValues(10, 4, std::vector<int>{3, 3, 3, 1});
        testCase.WithName("9_4").WithValues(9, 4, std::vector<int>{3, 3, 3});
        testCase.WithName("5_4").WithValues(5, 4, std::vector<int>{2, 2, 1});
        testCase.WithName("3_20").WithValues(3, 20, std::vector<int>{1, 1, 1});
        testCase.WithName("1_1").WithValues(1, 1, std::vector<int>{1});
    }
    PARAMETRIC_TEST(ConfigureBlockRanges_MayWriteFewerRangesThanJobs, (int count, int jobs, std::vector<int> sizes))
    {
        BlockRange ranges[20];
        const int written = ConfigureBlockRanges(ranges, count, jobs);
        CHECK_EQUAL(static_cast<int>(sizes.size()), written);
        for (int i = 0; i < written && i < static_cast<int>(sizes.size()); i++)
            CHECK_EQUAL(static_cast<uint32_t>(sizes[i]), ranges[i].rangeSize);
    }

    PARAMETRIC_TEST_SOURCE(ConfigureBlockRanges_NoItemsOrNoJobs_WriteNothing, (int, int, bool))
    {
        // count, jobs or minimum, with minimum
        testCase.WithValues(0, 1, false);
        testCase.WithValues(0, 4, false);
        testCase.WithValues(10, 0, false);
        testCase.WithValues(-1, 3, false);
        testCase.WithValues(10, -2, false);
        testCase.WithValues(0, 1, true);
        testCase.WithValues(0, 256, true);
        testCase.WithValues(10, 0, true);
        testCase.WithValues(10, -1, true);
    }
    PARAMETRIC_TEST(ConfigureBlockRanges_NoItemsOrNoJobs_WriteNothing, (int count, int value, bool withMinimum))
    {
        BlockRange ranges[kMaximumBlockRangeCount];
        for (BlockRange& range : ranges)
            range = {7, 7, 7};
        const int written = withMinimum ? ConfigureBlockRangesWithMinIndicesPerJob(ranges, count, value)
                                        : ConfigureBlockRanges(ranges, count, value);
        CHECK_EQUAL(0, written);
        CHECK_EQUAL(7u, ranges[0].startIndex);
        CHECK_EQUAL(7u, ranges[0].rangeSize);
    }

    TEST(ConfigureBlockRangesWithMinIndicesPerJob_EveryCountAndMinimum_CoversTheItems)
    {
        for (int count = 1; count < 100; count++)
        {
            for (int minimum = 1; minimum < 100; minimum++)
            {
                BlockRange ranges[kMaximumBlockRangeCount];
                const int written = ConfigureBlockRangesWithMinIndicesPerJob(ranges, count, minimum);
                CHECK(written >= 1 && written <= kMaximumBlockRangeCount);
                if (written < 1 || written > kMaximumBlockRangeCount)
                    return;
                const uint32_t maximumSize = static_cast<uint32_t>((count + written - 1) / written);
                uint32_t expectedStart = 0;
                uint32_t largestBeforeLast = 0;
                bool ok = true;
                for (int i = 0; i < written; i++)
                {
                    const BlockRange& range = ranges[i];
                    ok &= range.rangeSize != 0;
                    ok &= range.rangeSize <= maximumSize;
                    ok &= range.rangesTotal == static_cast<uint32_t>(written);
                    ok &= range.startIndex == expectedStart;
                    ok &= range.startIndex + range.rangeSize <= static_cast<uint32_t>(count);
                    if (i + 1 < written)
                        largestBeforeLast = std::max(largestBeforeLast, range.rangeSize);
                    else if (written > 1)
                        ok &= range.rangeSize <= largestBeforeLast;
                    expectedStart += range.rangeSize;
                }
                ok &= expectedStart == static_cast<uint32_t>(count);
                CHECK_MSG(ok, "ranges do not cover the items exactly");
                if (!ok)
                    return;
            }
        }
    }

    TEST(AddGroupToWorkload_EmptyGroup_AddsNothingButConsumesAnIndex)
    {
        BlockRange tasks[2];
        BlockRangeBalancedWorkload workload = MakeWorkload(tasks, 4);
        dynamic_array<BlockRange> subtasks(kMemTempAlloc);
        dynamic_array<unsigned int> groups(kMemTempAlloc);

        const BlockRangeGroupSubtasks empty = AddGroupToWorkload(workload, 0, subtasks, groups);
        CHECK_EQUAL(0u, empty.firstSubtask);
        CHECK_EQUAL(0u, empty.subtaskCount);
        CHECK_EQUAL(0u, subtasks.size());
        CHECK_EQUAL(0u, groups.size());
        CHECK_EQUAL(kAllOnes, workload.taskIndex);

        const BlockRangeGroupSubtasks next = AddGroupToWorkload(workload, 3, subtasks, groups);
        CHECK_EQUAL(0u, next.firstSubtask);
        CHECK_EQUAL(1u, next.subtaskCount);
        CHECK_EQUAL(1u, groups.size());
        CHECK_EQUAL(1u, groups[0]);
        CHECK_EQUAL(2u, workload.groupIndex);
    }

    TEST(AddGroupToWorkload_SmallGroupsThenALargeOne_FillTheTaskFirst)
    {
        BlockRange tasks[2];
        BlockRangeBalancedWorkload workload = MakeWorkload(tasks, 10);
        dynamic_array<BlockRange> subtasks(kMemTempAlloc);
        dynamic_array<unsigned int> groups(kMemTempAlloc);
        for (int i = 0; i < 5; i++)
            AddGroupToWorkload(workload, 1, subtasks, groups);
        const BlockRangeGroupSubtasks last = AddGroupToWorkload(workload, 10, subtasks, groups);

        CHECK_EQUAL(5u, last.firstSubtask);
        CHECK_EQUAL(2u, last.subtaskCount);
        CHECK_EQUAL(1u, workload.taskIndex);
        CHECK_EQUAL(0u, tasks[0].startIndex);
        CHECK_EQUAL(6u, tasks[0].rangeSize);
        CHECK_EQUAL(6u, tasks[1].startIndex);
        CHECK_EQUAL(1u, tasks[1].rangeSize);

        const unsigned expectedGroups[] = {0, 1, 2, 3, 4, 5, 5};
        const uint32_t expectedStarts[] = {0, 0, 0, 0, 0, 0, 5};
        const uint32_t expectedSizes[] = {1, 1, 1, 1, 1, 5, 5};
        CHECK_EQUAL(7u, subtasks.size());
        CHECK_EQUAL(7u, groups.size());
        if (subtasks.size() != 7 || groups.size() != 7)
            return;
        CHECK_ARRAY_EQUAL(expectedGroups, groups.data(), 7);
        for (int i = 0; i < 7; i++)
        {
            CHECK_EQUAL(expectedStarts[i], subtasks[i].startIndex);
            CHECK_EQUAL(expectedSizes[i], subtasks[i].rangeSize);
        }
    }

    TEST(AddGroupToWorkload_NoWorkPerTask_KeepsTheGroupInOneTask)
    {
        BlockRange tasks[1];
        BlockRangeBalancedWorkload workload = MakeWorkload(tasks, 0);
        dynamic_array<BlockRange> subtasks(kMemTempAlloc);
        dynamic_array<unsigned int> groups(kMemTempAlloc);
        const BlockRangeGroupSubtasks added = AddGroupToWorkload(workload, 5, subtasks, groups);
        CHECK_EQUAL(1u, added.subtaskCount);
        CHECK_EQUAL(0u, workload.taskIndex);
        CHECK_EQUAL(1u, tasks[0].rangeSize);
        CHECK_EQUAL(5u, subtasks[0].rangeSize);
    }

    PARAMETRIC_TEST_SOURCE(AddGroupToWorkload_GroupsOfDifferentSizes_BalanceTheTasks, (int))
    {
        testCase.WithValues(2);
        testCase.WithValues(4);
        testCase.WithValues(6);
        testCase.WithValues(8);
        testCase.WithName("MainQueueWorkers").WithValues(-1);
    }
    PARAMETRIC_TEST(AddGroupToWorkload_GroupsOfDifferentSizes_BalanceTheTasks, (int workers))
    {
        if (workers < 0)
            workers = WorkerCountOfMainQueue();
        const uint32_t groupSizes[] = {123, 456, 789, 1234};
        const uint32_t total = 2602;
        const uint32_t taskCount = static_cast<uint32_t>(std::min(2 * workers + 2, 16));
        const uint32_t workPerTask = (total + taskCount - 1) / taskCount;

        BlockRange tasks[kMaximumBlockRangeCount];
        BlockRangeBalancedWorkload workload = MakeWorkload(tasks, workPerTask);
        dynamic_array<BlockRange> subtasks(kMemTempAlloc);
        dynamic_array<unsigned int> groups(kMemTempAlloc);
        subtasks.reserve(taskCount + 4);
        groups.reserve(taskCount + 4);
        for (uint32_t size : groupSizes)
            AddGroupToWorkload(workload, size, subtasks, groups);

        CHECK_EQUAL(taskCount - 1, workload.taskIndex);
        CHECK_EQUAL(subtasks.size(), groups.size());

        // Work per task, and every item of every group covered exactly once.
        std::vector<std::vector<int>> covered(4);
        for (int g = 0; g < 4; g++)
            covered[g].assign(groupSizes[g], 0);
        std::vector<uint32_t> work(taskCount, 0);
        uint32_t nextSubtask = 0;
        for (uint32_t t = 0; t < taskCount; t++)
        {
            CHECK_EQUAL(nextSubtask, tasks[t].startIndex);
            for (uint32_t s = tasks[t].startIndex; s < tasks[t].startIndex + tasks[t].rangeSize; s++)
            {
                const unsigned group = groups[s];
                work[t] += subtasks[s].rangeSize;
                for (uint32_t item = 0; item < subtasks[s].rangeSize; item++)
                    covered[group][subtasks[s].startIndex + item]++;
            }
            nextSubtask = tasks[t].startIndex + tasks[t].rangeSize;
        }
        CHECK_EQUAL(static_cast<uint32_t>(subtasks.size()), nextSubtask);

        uint32_t sum = 0;
        for (uint32_t t = 0; t < taskCount; t++)
        {
            sum += work[t];
            CHECK(work[t] * 100 >= work[0] * 95 && work[t] * 100 <= work[0] * 105);
            if (t + 1 < taskCount)
                CHECK_EQUAL(workPerTask, work[t]);
        }
        CHECK_EQUAL(total, sum);
        for (int g = 0; g < 4; g++)
            CHECK(std::all_of(covered[g].begin(), covered[g].end(), [](int n) { return n == 1; }));

        if (workers == 2)
            CHECK_EQUAL(432u, work[5]);
        if (workers == 8)
            CHECK_EQUAL(157u, work[15]);
    }
}

UNIT_TEST_SUITE(BlockRangeJobTests_CombineRanges)
{
    // Results 0 to 6; the jobs wrote 1, 1, 2 and 0 results from their starts.
    struct CombineFixture
    {
        CombineFixture()
        {
            for (int i = 0; i < 7; i++)
                results[i] = i;
            ranges[0] = MakeRange(0, 1);
            ranges[1] = MakeRange(3, 1);
            ranges[2] = MakeRange(4, 2);
            ranges[3] = MakeRange(6, 0);
        }
        int results[7];
        BlockRange ranges[4];
    };

    TEST_FIXTURE(CombineFixture, Unordered_FillsGapsFromTheEnd)
    {
        CHECK_EQUAL(4u, CombineBlockRangesUnordered(results, ranges, 4));
        const int expected[] = {0, 5, 4, 3};
        CHECK_ARRAY_EQUAL(expected, results, 4);
        // The caller's ranges are left as they were.
        CHECK_EQUAL(2u, ranges[2].rangeSize);
    }

    TEST_FIXTURE(CombineFixture, Ordered_KeepsTheOrder)
    {
        CHECK_EQUAL(4u, CombineBlockRangesOrdered(results, ranges, 4));
        const int expected[] = {0, 3, 4, 5};
        CHECK_ARRAY_EQUAL(expected, results, 4);
    }

    PARAMETRIC_TEST_SOURCE(Combine_KeepsEveryResultOnce, (std::vector<int>))
    {
        // (start, size) pairs over an array of 64 slots; splits start at 0.
        testCase.WithName("AllEmpty").WithValues(std::vector<int>{0, 0, 16, 0, 32, 0});
        testCase.WithName("AllFull").WithValues(std::vector<int>{0, 16, 16, 16, 32, 32});
        testCase.WithName("FirstEmpty").WithValues(std::vector<int>{0, 0, 20, 5});
        testCase.WithName("OnlyLast").WithValues(std::vector<int>{0, 0, 10, 0, 20, 0, 30, 9});
        testCase.WithName("Mixed").WithValues(std::vector<int>{0, 3, 8, 8, 16, 1, 24, 0, 32, 7, 48, 16});
        testCase.WithName("Single").WithValues(std::vector<int>{0, 3});
        std::vector<int> many;
        for (int i = 0; i < 20; i++)
        {
            many.push_back(i * 3);
            many.push_back(i % 4);
        }
        testCase.WithName("MoreThanSixteenRanges").WithValues(many);
    }
    PARAMETRIC_TEST(Combine_KeepsEveryResultOnce, (std::vector<int> pairs))
    {
        const unsigned rangeCount = static_cast<unsigned>(pairs.size() / 2);
        std::vector<BlockRange> ranges(rangeCount);
        std::vector<int> expected;
        int unordered[64];
        int ordered[64];
        for (int i = 0; i < 64; i++)
            unordered[i] = ordered[i] = -1;
        for (unsigned r = 0; r < rangeCount; r++)
        {
            ranges[r] = MakeRange(static_cast<uint32_t>(pairs[2 * r]), static_cast<uint32_t>(pairs[2 * r + 1]));
            for (int i = 0; i < pairs[2 * r + 1]; i++)
            {
                const int value = 1000 + pairs[2 * r] + i;
                unordered[pairs[2 * r] + i] = ordered[pairs[2 * r] + i] = value;
                expected.push_back(value);
            }
        }
        const unsigned count = static_cast<unsigned>(expected.size());

        CHECK_EQUAL(count, CombineBlockRangesOrdered(ordered, ranges.data(), rangeCount));
        CHECK_ARRAY_EQUAL(expected.data(), ordered, count);

        CHECK_EQUAL(count, CombineBlockRangesUnordered(unordered, ranges.data(), rangeCount));
        std::vector<int> got(unordered, unordered + count);
        std::sort(got.begin(), got.end());
        CHECK_ARRAY_EQUAL(expected.data(), got.data(), count);
    }

    TEST(Internal_EmptyRanges_GiveNoSizeAndNoIndex)
    {
        BlockRange ranges[3] = {MakeRange(0, 2), MakeRange(4, 0), MakeRange(8, 0)};
        CHECK_EQUAL(-1, BlockRangeInternal::PopLastNodeIndex(ranges, 3, 0));
        CHECK_EQUAL(2u, BlockRangeInternal::GetSizeFromLastBlockRange(ranges, 3));
        // The position's own range is never taken from.
        CHECK_EQUAL(-1, BlockRangeInternal::PopLastNodeIndex(ranges, 1, 0));
        CHECK_EQUAL(1, BlockRangeInternal::PopLastNodeIndex(ranges, 3, -1));
        CHECK_EQUAL(1u, ranges[0].rangeSize);

        ranges[0].rangeSize = 0;
        CHECK_EQUAL(0u, BlockRangeInternal::GetSizeFromLastBlockRange(ranges, 3));
        CHECK_EQUAL(0u, BlockRangeInternal::GetSizeFromLastBlockRange(ranges, 0));
        CHECK_EQUAL(0u, CombineBlockRangesUnordered(static_cast<int*>(nullptr), ranges, 0));
    }
}
