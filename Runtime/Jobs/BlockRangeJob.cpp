#include "Runtime/Jobs/BlockRangeJob.h"

#include <algorithm>
#include <cstdint>

#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Logging/Assertions.h"

ProfilerInformation gProfilerCombineJob("CombineJobResults", "Internal");

namespace
{
int MainQueueWorkerCount()
{
    JobQueue* queue = GetJobQueue();
    return queue != nullptr ? static_cast<int>(queue->GetWorkerCount()) : 0;
}

// ceil(a / b) for a >= 0 and b >= 1, without the overflow of a + b - 1.
int DivideRoundingUp(int a, int b)
{
    return a / b + (a % b != 0 ? 1 : 0);
}
} // namespace

int CalculateJobCountWithMinIndicesPerJob(int count, int minIndicesPerJob, int workerCount)
{
    if (count <= 0 || minIndicesPerJob <= 0)
        return 0;
    if (workerCount <= 0)
        return 1;
    int jobs = DivideRoundingUp(count, minIndicesPerJob);
    // 2 x workers + 2 without overflow; the cap of 16 applies anyway.
    const int workerCap = workerCount < kMaximumBlockRangeCount ? 2 * workerCount + 2 : kMaximumBlockRangeCount;
    jobs = std::min(jobs, workerCap);
    return std::min(jobs, static_cast<int>(kMaximumBlockRangeCount));
}

int CalculateJobCountWithMinIndicesPerJob(int count, int minIndicesPerJob)
{
    return CalculateJobCountWithMinIndicesPerJob(count, minIndicesPerJob, MainQueueWorkerCount());
}

int CalculateJobCountWithMinIndicesPerJobMaxWorkerThreads(int count, int minIndicesPerJob)
{
    const int jobs = CalculateJobCountWithMinIndicesPerJob(count, minIndicesPerJob);
    if (jobs == 0)
        return 0;
    // Without workers the items still need their one job.
    const int workers = MainQueueWorkerCount();
    return std::max(std::min(workers, jobs), 1);
}

int ConfigureBlockRanges(BlockRange* ranges, int count, int jobCount)
{
    if (count <= 0 || jobCount <= 0)
        return 0;
    const int perJob = DivideRoundingUp(count, jobCount);
    const int rangeCount = DivideRoundingUp(count, perJob);
    for (int i = 0; i < rangeCount; i++)
    {
        ranges[i].startIndex = static_cast<uint32_t>(i * perJob);
        ranges[i].rangeSize = static_cast<uint32_t>(perJob);
        ranges[i].rangesTotal = static_cast<uint32_t>(rangeCount);
    }
    ranges[rangeCount - 1].rangeSize = static_cast<uint32_t>(count - (rangeCount - 1) * perJob);
    return rangeCount;
}

int ConfigureBlockRangesWithMinIndicesPerJob(BlockRange* ranges, int count, int minIndicesPerJob)
{
    return ConfigureBlockRanges(ranges, count, CalculateJobCountWithMinIndicesPerJob(count, minIndicesPerJob));
}

BlockRangeGroupSubtasks AddGroupToWorkload(BlockRangeBalancedWorkload& workload, size_t groupSize,
                                           dynamic_array<BlockRange>& subtasks,
                                           dynamic_array<unsigned int>& groupIndices)
{
    Assert(groupSize <= UINT32_MAX);
    Assert(workload.tasks != nullptr);
    const uint32_t first = static_cast<uint32_t>(subtasks.size());
    // A task limit of 0 would open a new task for every piece of no items
    // and never finish; it can only come from a split of no work, so such a
    // workload keeps everything in its current task.
    const uint32_t workPerTask = workload.workPerTask != 0 ? workload.workPerTask : UINT32_MAX;
    size_t consumed = 0;
    while (consumed < groupSize)
    {
        // The caller's initial all-ones work count always opens task 0.
        if (workload.taskWork >= workPerTask)
        {
            workload.taskIndex++;
            BlockRange& task = workload.tasks[workload.taskIndex];
            task.startIndex = static_cast<uint32_t>(subtasks.size());
            task.rangeSize = 0;
            workload.taskWork = 0;
        }
        const size_t room = workPerTask - workload.taskWork;
        const size_t take = std::min(room, groupSize - consumed);

        BlockRange subtask;
        subtask.startIndex = static_cast<uint32_t>(consumed);
        subtask.rangeSize = static_cast<uint32_t>(take);
        subtask.rangesTotal = 0;
        subtasks.push_back(subtask);
        groupIndices.push_back(workload.groupIndex);
        workload.tasks[workload.taskIndex].rangeSize++;

        consumed += take;
        workload.taskWork += static_cast<uint32_t>(take);
    }
    workload.groupIndex++;

    BlockRangeGroupSubtasks added;
    added.firstSubtask = first;
    added.subtaskCount = static_cast<uint32_t>(subtasks.size()) - first;
    return added;
}

namespace BlockRangeInternal
{
unsigned GetSizeFromLastBlockRange(const BlockRange* ranges, unsigned rangeCount)
{
    for (unsigned i = rangeCount; i-- > 0;)
    {
        if (ranges[i].rangeSize != 0)
            return ranges[i].startIndex + ranges[i].rangeSize;
    }
    return 0;
}

int PopLastNodeIndex(BlockRange* ranges, unsigned rangeCount, int position)
{
    for (int i = static_cast<int>(rangeCount) - 1; i > position; i--)
    {
        if (ranges[i].rangeSize != 0)
        {
            ranges[i].rangeSize--;
            return static_cast<int>(ranges[i].startIndex + ranges[i].rangeSize);
        }
    }
    return -1;
}
} // namespace BlockRangeInternal
