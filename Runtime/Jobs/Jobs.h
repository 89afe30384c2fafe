#pragma once

#include "Runtime/Jobs/JobTypes.h"

// Scheduling entry points. Until the worker threads exist every job runs on
// the thread that waits for it: scheduled jobs queue up in scheduling order
// and a wait runs the queue up to and including the awaited job. Since a
// dependency is always scheduled before its dependents, queue order honours
// every dependency.

typedef void (*JobFunc)(void* data);

// Waits for a non-empty fence first, then schedules func(data) to run after
// the dependency (an empty one adds none) and stores the new job in fence.
void ScheduleJobDependsInternal(JobFence& fence, JobFunc func, void* data, const JobFence& dependsOn,
                                JobPriority priority);
void ScheduleJobInternal(JobFence& fence, JobFunc func, void* data, JobPriority priority);

// Waits until the fence's work has completed (helping by running jobs), then
// clears it. The fence must not be empty.
void CompleteFenceInternal(JobFence& fence);
// Gives up the handle without waiting.
void ClearFenceWithoutSync(JobFence& fence);
// True for an empty fence or completed work.
bool IsFenceDone(const JobFence& fence);

inline void SyncFence(JobFence& fence)
{
    if (!fence.IsEmpty())
        CompleteFenceInternal(fence);
}
