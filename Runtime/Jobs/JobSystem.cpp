#include "Runtime/Jobs/JobSystem.h"

#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Profiler/Profiler.h"

namespace
{
ProfilerInformation gCreateJobSystem("Create Job System", kProfilerOther, ProfilerInformation::kNone);
} // namespace

namespace JobSystem
{
void CreateJobSystem()
{
    PROFILER_AUTO(&gCreateJobSystem);
    CreateJobQueue("Kavex Job System", "Worker Thread", -1);
    // The background queue shares the main queue's pools, so it comes
    // second.
    CreateBackgroundJobQueue();
}

void DestroyJobSystem()
{
    // Before the main queue, which ends the pools the background queue
    // shares.
    DestroyBackgroundJobQueue();
    DestroyJobQueue();
}

bool ExecuteOneJobQueueJob()
{
    if (!JobQueueCreated())
        return false;
    return GetJobQueue()->ExecuteOneJob();
}

int GetJobQueueThreadCount()
{
    JobQueue* queue = GetJobQueue();
    return queue != nullptr ? static_cast<int>(queue->GetWorkerCount()) : 0;
}
} // namespace JobSystem
