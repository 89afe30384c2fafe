#pragma once

#include "Runtime/Jobs/JobSet.h"
#include "Runtime/Jobs/JobTypes.h"

// The job system's public face: every function works on the main job queue
// (GetJobQueue). Each schedule call first waits for and clears a result
// fence that is still pending, so a fence is never overwritten while its
// work may run; then it stores the new work's handle in it.
//
// A JobFence has one owner: these functions read and write its words
// without synchronisation. Schedule, wait and test functions may be called
// from any thread, also from inside a running job.

class JobQueue;
struct JobGroup;

// Element of ScheduleDifferentJobsConcurrent.
struct Job
{
    JobFunc function;
    void* data;
};

// Gives up the handle without waiting: the work runs on.
void ClearFenceWithoutSync(JobFence& fence);
// Waits until the work has completed (helping by running jobs), then clears
// the fence. The fence must not be empty; SyncFence tests that.
void CompleteFenceInternal(JobFence& fence);
// Waits like CompleteFenceInternal and leaves the fence as it is.
void SyncFenceNoClear(const JobFence& fence);
// True for an empty fence or completed work.
bool IsFenceDone(const JobFence& fence);

inline void SyncFence(JobFence& fence)
{
    if (!fence.IsEmpty())
        CompleteFenceInternal(fence);
}

// fn(data) once.
void ScheduleJobInternal(JobFence& fence, JobFunc fn, void* data, JobPriority priority = kNormalJobPriority);
// fn(data) once, after dependsOn (an empty fence adds no dependency).
void ScheduleJobDependsInternal(JobFence& fence, JobFunc fn, void* data, const JobFence& dependsOn,
                                JobPriority priority = kNormalJobPriority);
// fn(data, i) for every i in 0 .. count - 1, on any threads in any order,
// then combine(data) once (when given) before the fence reads complete.
// count is at least 1.
void ScheduleJobForEachInternal(JobFence& fence, JobForEachFunc fn, void* data, int count, JobFunc combine,
                                JobPriority priority = kNormalJobPriority);
void ScheduleJobForEachDependsInternal(JobFence& fence, JobForEachFunc fn, void* data, int count,
                                       const JobFence& dependsOn, JobFunc combine,
                                       JobPriority priority = kNormalJobPriority);
// The jobs run concurrently under one handle. A count of 0 returns at once
// and leaves the fence exactly as it was.
void ScheduleDifferentJobsConcurrent(JobFence& fence, const Job* jobs, int count,
                                     JobPriority priority = kNormalJobPriority);
void ScheduleDifferentJobsConcurrentDepends(JobFence& fence, const Job* jobs, int count, const JobFence& dependsOn,
                                            JobPriority priority = kNormalJobPriority);

class JobBatchDispatcher;

// result completes when all count fences have completed. Nothing is
// scheduled for no fence (result unchanged), for one fence or for fences
// that are all equal (result becomes a copy); otherwise one join job is
// collected by the dispatcher.
void ScheduleMultiDependencyJob(JobFence& result, JobBatchDispatcher& dispatcher, JobFence* fences, unsigned count);

struct InbetweenJobData
{
    JobFence* fences;
    unsigned count;
};
void InbetweenJob(InbetweenJobData* data);

// Collects jobs as a chain of groups and queues the chain in one operation
// (at normal priority) when the kick threshold is reached, on KickJobs or
// on destruction. Used by one thread at a time.
class JobBatchDispatcher
{
public:
    // maxJobs: -1 kicks only explicitly; -2 kicks once there is a job for
    // every worker.
    explicit JobBatchDispatcher(JobPriority priority = kNormalJobPriority, int maxJobs = -2);
    ~JobBatchDispatcher() { KickJobs(); }

    void ScheduleJobDependsInternal(JobFence& fence, JobFunc fn, void* data, const JobFence& dependsOn);
    void ScheduleJobForEachInternal(JobFence& fence, JobForEachFunc fn, void* data, int count, JobFunc combine,
                                    const JobFence& dependsOn);
    // Records a group the caller made with the queue's batch operations.
    void HandleJobKickInternal(JobQueue& queue, JobFence& fence, JobGroup* group, int jobCount);
    void KickJobs();

    int GetKickThreshold() const { return m_MaxJobs; }
    int GetJobCount() const { return m_JobCount; }

    JobBatchDispatcher(const JobBatchDispatcher&) = delete;
    JobBatchDispatcher& operator=(const JobBatchDispatcher&) = delete;

private:
    void Record(JobFence& fence, JobGroup* group, int jobCount, bool single);

    JobGroup* m_FirstGroup;
    JobGroup* m_LastGroup;
    JobGroupID m_DefaultDependency;
    int m_MaxJobs;
    int m_JobCount;
};
