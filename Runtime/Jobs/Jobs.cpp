#include "Runtime/Jobs/Jobs.h"

#include <deque>

#include "Runtime/Threads/Mutex.h"

namespace
{
struct PendingJob
{
    JobFunc func;
    void* data;
    uint32_t id;
};

// Stands in for the group every fence refers to.
struct QueueState
{
    Mutex mutex;
    std::deque<PendingJob> pending;
    uint32_t lastScheduled = 0;
    uint32_t lastCompleted = 0;
};

QueueState& GetQueueState()
{
    static QueueState state;
    return state;
}

// Runs queued jobs in order until the job with the given id has finished.
// Jobs may schedule and wait themselves; the lock is never held while one
// runs.
void RunUntilComplete(uint32_t id)
{
    QueueState& state = GetQueueState();
    for (;;)
    {
        PendingJob job;
        {
            Mutex::AutoLock lock(state.mutex);
            if (static_cast<int32_t>(state.lastCompleted - id) >= 0 || state.pending.empty())
                return;
            job = state.pending.front();
            state.pending.pop_front();
        }
        job.func(job.data);
        Mutex::AutoLock lock(state.mutex);
        if (static_cast<int32_t>(job.id - state.lastCompleted) > 0)
            state.lastCompleted = job.id;
    }
}

JobGroup* QueueGroup()
{
    return reinterpret_cast<JobGroup*>(&GetQueueState());
}
} // namespace

void ScheduleJobDependsInternal(JobFence& fence, JobFunc func, void* data, const JobFence&, JobPriority)
{
    SyncFence(fence);
    QueueState& state = GetQueueState();
    Mutex::AutoLock lock(state.mutex);
    const uint32_t id = ++state.lastScheduled;
    state.pending.push_back(PendingJob{func, data, id});
    fence.group = QueueGroup();
    fence.version = id;
}

void ScheduleJobInternal(JobFence& fence, JobFunc func, void* data, JobPriority priority)
{
    ScheduleJobDependsInternal(fence, func, data, JobFence(), priority);
}

void CompleteFenceInternal(JobFence& fence)
{
    RunUntilComplete(fence.version);
    ClearFenceWithoutSync(fence);
}

void ClearFenceWithoutSync(JobFence& fence)
{
    fence.group = nullptr;
    fence.version = 0;
}

bool IsFenceDone(const JobFence& fence)
{
    if (fence.IsEmpty())
        return true;
    QueueState& state = GetQueueState();
    Mutex::AutoLock lock(state.mutex);
    return static_cast<int32_t>(state.lastCompleted - fence.version) >= 0;
}
