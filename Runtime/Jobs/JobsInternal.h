#pragma once

#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Jobs/JobTypes.h"

// Steps every schedule function shares.
namespace jobs_internal
{
// The dependency fence when it holds a group; else the queue's sentinel
// group, or none when the priority carries kJobPriorityNoImplicitDependency.
JobGroupID ChooseDependency(JobQueue& queue, const JobFence& dependsOn, JobPriority priority);
// The priority the queue sees: the flag removed.
JobQueue::JobQueuePriority QueuePriority(JobPriority priority);
// Waits for and clears a result fence that is still pending.
void SyncPending(JobFence& fence);
} // namespace jobs_internal
