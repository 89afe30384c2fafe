#include "Runtime/Jobs/JobSystem.h"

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
    // The background job queue is created here, after the main queue.
}

void DestroyJobSystem()
{
    // The background job queue is destroyed here, before the main queue.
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
