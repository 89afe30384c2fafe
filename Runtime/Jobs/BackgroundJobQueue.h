#pragma once

#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Jobs/JobTypes.h"

class JobQueue;
class AtomicQueue;
class AtomicStack;
struct AtomicNode;

// Long or blocking work (web-request steps, bundle loading, video opening,
// and the like) runs here, on 16 threads of the lowest priority of their
// own, away from the workers that serve the frame. A background job hands
// results back to the main thread with ScheduleMainThreadJobInternal; the
// main thread runs everything handed back when the player loop reaches
// "EarlyUpdate.ExecuteMainThreadJobs".
//
// The list of main-thread jobs is made of bare nodes whose first data word
// points at a {function, data} record. Nodes and records are allocated
// together only when the free stack is empty and are reused for the life of
// the queue. The list's dequeue hands back a node that carries its
// successor's data words, so the record travels with the first data word:
// outside the list's dummy node every record is referenced by exactly one
// node, and is written, run and freed once.
class BackgroundJobQueue
{
public:
    // Fence of a background job, laid out as a JobGroupID of this queue;
    // empty when the group word is null. A type of its own: a background
    // fence is never handed to the main queue's functions, nor a main-queue
    // fence to this queue.
    struct JobFence
    {
        JobGroup* group = nullptr;
        int32_t version = 0;

        bool IsEmpty() const { return group == nullptr; }
    };

    // label carries the queue's allocation root; CreateBackgroundJobQueue
    // pushes that root around the construction, so the queue keeps no copy.
    explicit BackgroundJobQueue(MemLabelId const& label);
    // Lets every background job already scheduled run to its end, then
    // drops the main-thread jobs not yet executed.
    ~BackgroundJobQueue();

    // Any thread. An empty dependency means none; each call returns the
    // new job's own fence and waits for nothing.
    JobFence ScheduleJobInternal(void (*function)(void*), void* data, JobFence const& dependency);
    // Any thread; true for an empty fence.
    bool IsFenceCompleted(JobFence const& fence);

    // Any thread: function(data) will run on the main thread in the next
    // ExecuteMainThreadJobs.
    void ScheduleMainThreadJobInternal(void (*function)(void*), void* data);
    // Main thread only. Runs the handed-back jobs in the order they were
    // handed back, including those queued while it runs.
    void ExecuteMainThreadJobs();

    // A main-thread job node, from the free stack or newly allocated with
    // its record; not queued.
    AtomicNode* CreateMainThreadGroup();

    BackgroundJobQueue(const BackgroundJobQueue&) = delete;
    BackgroundJobQueue& operator=(const BackgroundJobQueue&) = delete;

private:
    JobQueue* m_JobQueue;
    AtomicQueue* m_MainThreadJobs;
    AtomicStack* m_FreeNodes;
};

// The single instance, from JobSystem::CreateJobSystem to
// JobSystem::DestroyJobSystem; null before and after.
extern BackgroundJobQueue* gBackgroundJobQueue;

void CreateBackgroundJobQueue();
void DestroyBackgroundJobQueue();
BackgroundJobQueue* GetBackgroundJobQueue();

// The player loop's step "EarlyUpdate.ExecuteMainThreadJobs": runs the jobs
// that background jobs handed back; nothing while there is no background
// job queue.
void ExecuteMainThreadJobs();
