#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

// How a for-each job splits its items: the number of jobs a count of items
// deserves, the range of items every job handles, a balanced split of
// several groups of items into tasks of nearly equal size, and the combine
// steps that compact what the jobs wrote into their own ranges of one
// output array. Nothing here schedules or waits.

// The items one job handles. Jobs that produce a variable number of results
// overwrite rangeSize with the number they wrote before the combine step.
struct BlockRange
{
    uint32_t startIndex;
    uint32_t rangeSize;
    uint32_t rangesTotal; // number of ranges in the split, the same in every range of one call
};

// Callers keep their ranges in a fixed array of this size: no job-count
// function returns more.
enum
{
    kMaximumBlockRangeCount = 16
};

// The running state of a balanced split. The caller starts taskIndex and
// taskWork at all ones (so that the first item opens task 0), groupIndex at
// 0, points tasks at one record per job and sets workPerTask to
// ceil(total work / job count). A task record's startIndex is the index of
// its first subtask and its rangeSize its number of subtasks.
struct BlockRangeBalancedWorkload
{
    uint32_t taskIndex;
    uint32_t taskWork;
    uint32_t groupIndex;
    BlockRange* tasks;
    uint32_t workPerTask;
};

// The subtasks that one group added to a workload.
struct BlockRangeGroupSubtasks
{
    uint32_t firstSubtask;
    uint32_t subtaskCount;
};

// Job counts: one job for every started block of minIndicesPerJob items,
// at most 2 x workers + 2 and never more than kMaximumBlockRangeCount; 1
// when there are no workers. No items, or a minimum below 1, give 0 jobs.
// The two-argument forms read the main job queue's worker count (0 while
// there is no main queue).
int CalculateJobCountWithMinIndicesPerJob(int count, int minIndicesPerJob);
int CalculateJobCountWithMinIndicesPerJob(int count, int minIndicesPerJob, int workerCount);
// As above, further limited to the worker count, but at least one job for
// any items.
int CalculateJobCountWithMinIndicesPerJobMaxWorkerThreads(int count, int minIndicesPerJob);

// Splits count items into at most jobCount ranges of ceil(count / jobCount)
// items, the last taking the rest, and returns how many were written. No
// items or no jobs write nothing and return 0.
int ConfigureBlockRanges(BlockRange* ranges, int count, int jobCount);
int ConfigureBlockRangesWithMinIndicesPerJob(BlockRange* ranges, int count, int minIndicesPerJob);

// Lays the group's items end to end over the workload's tasks: a task takes
// pieces of as many groups as fit, a large group is cut into pieces that
// fill the rest of a task. Appends the pieces to subtasks (startIndex is the
// offset within the group) and the group's index to groupIndices; an empty
// group adds nothing but still consumes an index. A group holds at most
// 2^32 - 1 items.
BlockRangeGroupSubtasks AddGroupToWorkload(BlockRangeBalancedWorkload& workload, size_t groupSize,
                                           dynamic_array<BlockRange>& subtasks,
                                           dynamic_array<unsigned int>& groupIndices);

namespace BlockRangeInternal
{
// The end of the results of the last range that holds any; 0 when all are
// empty.
unsigned GetSizeFromLastBlockRange(const BlockRange* ranges, unsigned rangeCount);
// Takes the last result of the last non-empty range after position (the
// range shrinks by one) and returns its index; -1 when every range after
// position is empty.
int PopLastNodeIndex(BlockRange* ranges, unsigned rangeCount, int position);
} // namespace BlockRangeInternal

// "CombineJobResults" in the profiler group "Internal", around every combine.
extern ProfilerInformation gProfilerCombineJob;

// Closes the gaps between the ranges' results with results taken from the
// end of the last ranges and returns the number of results. The order of
// the results is not kept; no result is copied more than once. The ranges
// themselves are left unchanged.
template<typename T>
unsigned CombineBlockRangesUnordered(T* results, const BlockRange* ranges, unsigned rangeCount)
{
    PROFILER_AUTO(gProfilerCombineJob);
    if (rangeCount == 0)
        return 0;

    // The ranges are consumed while the gaps are filled; work on a copy.
    BlockRange local[kMaximumBlockRangeCount];
    dynamic_array<BlockRange> spill(kMemTempAlloc);
    BlockRange* work = local;
    if (rangeCount > kMaximumBlockRangeCount)
    {
        spill.assign(ranges, ranges + rangeCount);
        work = spill.data();
    }
    else
    {
        for (unsigned i = 0; i < rangeCount; i++)
            work[i] = ranges[i];
    }

    for (unsigned position = 0; position + 1 < rangeCount; position++)
    {
        BlockRange& range = work[position];
        uint32_t end = range.startIndex + range.rangeSize;
        while (end < work[position + 1].startIndex)
        {
            const int index = BlockRangeInternal::PopLastNodeIndex(work, rangeCount, static_cast<int>(position));
            if (index == -1)
                break;
            results[end] = results[index];
            range.rangeSize++;
            end++;
        }
    }
    return BlockRangeInternal::GetSizeFromLastBlockRange(work, rangeCount);
}

// Moves the results of every range, in range order and keeping their order,
// directly behind those of the ranges before it; returns the number of
// results.
template<typename T>
unsigned CombineBlockRangesOrdered(T* results, const BlockRange* ranges, unsigned rangeCount)
{
    PROFILER_AUTO(gProfilerCombineJob);
    unsigned total = 0;
    for (unsigned i = 0; i < rangeCount; i++)
    {
        const uint32_t start = ranges[i].startIndex;
        const uint32_t size = ranges[i].rangeSize;
        // A job's results never start before the end of the results
        // already moved, so copying forwards never overwrites one not yet
        // moved.
        if (start != total)
        {
            for (uint32_t j = 0; j < size; j++)
                results[total + j] = results[start + j];
        }
        total += size;
    }
    return total;
}
