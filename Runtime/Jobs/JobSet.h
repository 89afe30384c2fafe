#pragma once

#include "Runtime/Jobs/JobTypes.h"

// A job set gathers several for-each jobs under one fence, closed by one
// wait job. While the set is open (between BeginJobSet and EndJobSet) the
// fence's group word holds the set's record, and only
// ScheduleJobForEachJobSetInternal and EndJobSet may be applied to it.
struct JobSetData
{
    int32_t capacity;
    int32_t count;
    int32_t ended;
    JobGroupID entries[1]; // room for capacity entries
};

// Waits for and clears a pending fence first. A capacity of 0 leaves the
// fence empty and opens no set.
void BeginJobSet(JobFence& fence, int capacity);
// Schedules a for-each job at once and records it in the set. A set takes
// at most its capacity of jobs: further jobs run on the calling thread
// before the call returns (after their dependency), since the set has no
// room to remember them.
void ScheduleJobForEachJobSetInternal(JobFence& set, JobForEachFunc fn, void* data, int count,
                                      const JobFence& dependsOn, JobFunc combine,
                                      JobPriority priority = kNormalJobPriority);
// Closes the set; the fence then completes when every job of the set has.
// A fence holding no set is left unchanged.
void EndJobSet(JobFence& fence, JobPriority priority = kNormalJobPriority);
// The body of the set's wait job.
void WaitForJobSetJob(JobSetData* data);
