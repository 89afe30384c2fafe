#include "Runtime/Jobs/JobSet.h"

#include <cstddef>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Jobs/JobsInternal.h"
#include "Runtime/Logging/Assertions.h"
#include "Runtime/Profiler/Profiler.h"

using namespace jobs_internal;

namespace
{
ProfilerInformation gWaitForJobSet("WaitForJobSet", kProfilerRender, ProfilerInformation::kNone);

JobSetData* SetOfFence(const JobFence& fence)
{
    return reinterpret_cast<JobSetData*>(fence.group);
}

void WaitForJobSetJobEntry(void* data)
{
    WaitForJobSetJob(static_cast<JobSetData*>(data));
}
} // namespace

void BeginJobSet(JobFence& fence, int capacity)
{
    SyncPending(fence);
    if (capacity <= 0)
        return;
    const size_t size = offsetof(JobSetData, entries) + sizeof(JobGroupID) * static_cast<size_t>(capacity);
    JobSetData* data = static_cast<JobSetData*>(
        malloc_internal(size, 16, kMemTempJobAlloc, kAllocateOptionNone, __FILE__, __LINE__));
    data->capacity = capacity;
    data->count = 0;
    data->ended = 0;
    fence.group = reinterpret_cast<JobGroup*>(data);
}

void ScheduleJobForEachJobSetInternal(JobFence& set, JobForEachFunc fn, void* data, int count,
                                      const JobFence& dependsOn, JobFunc combine, JobPriority priority)
{
    JobSetData* record = SetOfFence(set);
    // An open set: EndJobSet replaces the record with the wait job's handle.
    Assert(record == nullptr || (record->ended == 0 && record->count <= record->capacity));
    if (record == nullptr || record->count >= record->capacity)
    {
        // No room to remember the job, and an unremembered job would not
        // hold back the set's fence: run it here, after its dependency.
        if (!dependsOn.IsEmpty())
            SyncFenceNoClear(dependsOn);
        for (int i = 0; i < count; ++i)
            fn(data, static_cast<unsigned>(i));
        if (combine != nullptr)
            combine(data);
        return;
    }
    JobQueue& queue = *GetJobQueue();
    record->entries[record->count] =
        queue.ScheduleJobsForEach(fn, data, static_cast<unsigned>(count), combine,
                                  ChooseDependency(queue, dependsOn, priority), QueuePriority(priority));
    ++record->count;
}

void EndJobSet(JobFence& fence, JobPriority priority)
{
    JobSetData* record = SetOfFence(fence);
    if (record == nullptr)
        return;
    fence.group = nullptr;
    record->ended = 1;
    JobQueue& queue = *GetJobQueue();
    JobGroupID dependency;
    if (record->count > 0 && record->entries[0].group != nullptr)
        dependency = record->entries[0];
    else if ((priority & kJobPriorityNoImplicitDependency) == 0)
        dependency = queue.GetSentinelGroupID();
    fence.SetID(queue.ScheduleJob(WaitForJobSetJobEntry, record, dependency, QueuePriority(priority)));
}

void WaitForJobSetJob(JobSetData* data)
{
    PROFILER_AUTO(&gWaitForJobSet);
    JobQueue* queue = GetJobQueue();
    for (int i = 0; i < data->count; ++i)
        queue->WaitForJobGroup(data->entries[i]);
    free_alloc_internal(data, kMemTempJobAlloc);
}
