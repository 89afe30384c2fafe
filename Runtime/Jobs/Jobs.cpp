#include "Runtime/Jobs/Jobs.h"

#include "Runtime/Allocator/BatchAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Jobs/JobsInternal.h"
#include "Runtime/Logging/Assertions.h"
#include "Runtime/Profiler/Profiler.h"

namespace
{
ProfilerInformation gMultiDependencyChain("MultiDependencyChain", kProfilerOther, ProfilerInformation::kNone);

void InbetweenJobEntry(void* data)
{
    InbetweenJob(static_cast<InbetweenJobData*>(data));
}
} // namespace

namespace jobs_internal
{
JobGroupID ChooseDependency(JobQueue& queue, const JobFence& dependsOn, JobPriority priority)
{
    if (!dependsOn.IsEmpty())
        return dependsOn.GetID();
    if ((priority & kJobPriorityNoImplicitDependency) != 0)
        return JobGroupID();
    return queue.GetSentinelGroupID();
}

JobQueue::JobQueuePriority QueuePriority(JobPriority priority)
{
    return static_cast<JobQueue::JobQueuePriority>(priority & ~kJobPriorityNoImplicitDependency);
}

void SyncPending(JobFence& fence)
{
    if (!fence.IsEmpty())
    {
        GetJobQueue()->WaitForJobGroup(fence.GetID());
        ClearFenceWithoutSync(fence);
    }
}
} // namespace jobs_internal

using namespace jobs_internal;

void ClearFenceWithoutSync(JobFence& fence)
{
    fence.group = nullptr;
    fence.version = 0;
}

void CompleteFenceInternal(JobFence& fence)
{
    AssertMsg(!fence.IsEmpty(), "CompleteFenceInternal on an empty fence");
    GetJobQueue()->WaitForJobGroup(fence.GetID());
    ClearFenceWithoutSync(fence);
}

void SyncFenceNoClear(const JobFence& fence)
{
    GetJobQueue()->WaitForJobGroup(fence.GetID());
}

bool IsFenceDone(const JobFence& fence)
{
    if (fence.IsEmpty())
        return true;
    return JobQueue::HasJobGroupCompleted(fence.GetID());
}

void ScheduleJobInternal(JobFence& fence, JobFunc fn, void* data, JobPriority priority)
{
    ScheduleJobDependsInternal(fence, fn, data, JobFence(), priority);
}

void ScheduleJobDependsInternal(JobFence& fence, JobFunc fn, void* data, const JobFence& dependsOn,
                                JobPriority priority)
{
    AssertMsg(fn != nullptr, "a job needs a function");
    SyncPending(fence);
    JobQueue& queue = *GetJobQueue();
    fence.SetID(queue.ScheduleJob(fn, data, ChooseDependency(queue, dependsOn, priority), QueuePriority(priority)));
}

void ScheduleJobForEachInternal(JobFence& fence, JobForEachFunc fn, void* data, int count, JobFunc combine,
                                JobPriority priority)
{
    ScheduleJobForEachDependsInternal(fence, fn, data, count, JobFence(), combine, priority);
}

void ScheduleJobForEachDependsInternal(JobFence& fence, JobForEachFunc fn, void* data, int count,
                                       const JobFence& dependsOn, JobFunc combine, JobPriority priority)
{
    AssertMsg(fn != nullptr, "a job needs a function");
    AssertFormatMsg(count >= 1, "a for-each job needs at least one index, not %d", count);
    SyncPending(fence);
    JobQueue& queue = *GetJobQueue();
    fence.SetID(queue.ScheduleJobsForEach(fn, data, static_cast<unsigned>(count), combine,
                                          ChooseDependency(queue, dependsOn, priority), QueuePriority(priority)));
}

void ScheduleDifferentJobsConcurrent(JobFence& fence, const Job* jobs, int count, JobPriority priority)
{
    ScheduleDifferentJobsConcurrentDepends(fence, jobs, count, JobFence(), priority);
}

void ScheduleDifferentJobsConcurrentDepends(JobFence& fence, const Job* jobs, int count, const JobFence& dependsOn,
                                            JobPriority priority)
{
    AssertFormatMsg(count >= 0, "%d concurrent jobs", count);
    if (count == 0)
        return;
    Assert(jobs != nullptr);
    SyncPending(fence);
    JobQueue& queue = *GetJobQueue();
    JobGroup* group = queue.CreateGroup(static_cast<unsigned>(count), ChooseDependency(queue, dependsOn, priority));
    JobInfo* job = group->FirstJob();
    for (int i = 0; i < count; ++i, job = job->Next())
    {
        job->SetJob(jobs[i].function, jobs[i].data);
        job->SetIndexWord(JobInfo::kMultiJobGroup);
    }
    fence.SetID(queue.ScheduleGroup(group, QueuePriority(priority)));
}

// ---------------------------------------------------------------------------
// Joins

void ScheduleMultiDependencyJob(JobFence& result, JobBatchDispatcher& dispatcher, JobFence* fences, unsigned count)
{
    if (count == 0)
        return;
    bool allEqual = true;
    for (unsigned i = 1; i < count && allEqual; ++i)
        allEqual = fences[i] == fences[0];
    if (allEqual)
    {
        // Like every schedule call, never overwrite pending work's handle.
        const JobFence only = fences[0];
        SyncPending(result);
        result = only;
        return;
    }

    InbetweenJobData* record = nullptr;
    BatchAllocator allocator;
    allocator.Allocate(record);
    allocator.AllocateField<JobFence>(0, offsetof(InbetweenJobData, fences), count - 1);
    allocator.Commit(kMemTempJobAlloc);
    for (unsigned i = 1; i < count; ++i)
        record->fences[i - 1] = fences[i];
    record->count = count - 1;
    dispatcher.ScheduleJobDependsInternal(result, InbetweenJobEntry, record, fences[0]);
}

void InbetweenJob(InbetweenJobData* data)
{
    PROFILER_AUTO(&gMultiDependencyChain);
    for (unsigned i = 0; i < data->count; ++i)
    {
        JobFence& fence = data->fences[i];
        if (!fence.IsEmpty())
        {
            GetJobQueue()->WaitForJobGroup(fence.GetID());
            ClearFenceWithoutSync(fence);
        }
    }
    free_alloc_internal(data, kMemTempJobAlloc);
}

// ---------------------------------------------------------------------------
// Batch dispatcher

JobBatchDispatcher::JobBatchDispatcher(JobPriority priority, int maxJobs)
    : m_FirstGroup(nullptr), m_LastGroup(nullptr), m_DefaultDependency(), m_MaxJobs(maxJobs), m_JobCount(0)
{
    JobQueue* queue = GetJobQueue();
    if ((priority & kJobPriorityNoImplicitDependency) == 0)
        m_DefaultDependency = queue->GetSentinelGroupID();
    if (m_MaxJobs == -2)
    {
        const int workers = static_cast<int>(queue->GetWorkerCount());
        m_MaxJobs = workers > 0 ? workers : 1;
    }
}

void JobBatchDispatcher::Record(JobFence& fence, JobGroup* group, int jobCount, bool single)
{
    if (m_FirstGroup == nullptr)
        m_FirstGroup = group;
    m_LastGroup = group;
    fence.SetID(JobQueue::GetJobGroupID(group));
    const int before = m_JobCount;
    m_JobCount += jobCount;
    const bool countAllows = single ? before >= 0 : m_JobCount > 0;
    if (m_MaxJobs != -1 && m_JobCount >= m_MaxJobs && countAllows && m_FirstGroup != nullptr)
        KickJobs();
}

void JobBatchDispatcher::ScheduleJobDependsInternal(JobFence& fence, JobFunc fn, void* data,
                                                    const JobFence& dependsOn)
{
    SyncPending(fence);
    const JobGroupID dependency = dependsOn.IsEmpty() ? m_DefaultDependency : dependsOn.GetID();
    JobGroup* group = GetJobQueue()->CreateJobBatch(fn, data, dependency, m_LastGroup);
    Record(fence, group, 1, true);
}

void JobBatchDispatcher::ScheduleJobForEachInternal(JobFence& fence, JobForEachFunc fn, void* data, int count,
                                                    JobFunc combine, const JobFence& dependsOn)
{
    SyncPending(fence);
    const JobGroupID dependency = dependsOn.IsEmpty() ? m_DefaultDependency : dependsOn.GetID();
    JobGroup* group =
        GetJobQueue()->CreateForEachJobBatch(fn, data, static_cast<unsigned>(count), combine, dependency, m_LastGroup);
    Record(fence, group, count, false);
}

void JobBatchDispatcher::HandleJobKickInternal(JobQueue&, JobFence& fence, JobGroup* group, int jobCount)
{
    SyncPending(fence);
    Record(fence, group, jobCount, false);
}

void JobBatchDispatcher::KickJobs()
{
    if (m_FirstGroup != nullptr && m_JobCount > 0)
    {
        GetJobQueue()->ScheduleGroups(m_FirstGroup, m_LastGroup);
        m_JobCount = 0;
        m_FirstGroup = nullptr;
        m_LastGroup = nullptr;
    }
}
