#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Threads/AtomicList.h"
#include "Runtime/Threads/AtomicNode.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/Semaphore.h"

class AtomicStack;
class AtomicQueue;
class Thread;
struct JobGroup;

// One job: an AtomicNode whose data words hold the function, its user data
// and the index word, followed by the owning group. The same record serves
// as a semaphore-signal record (function SignalSemaphore, null group).
struct JobInfo : AtomicNode
{
    // Bits 0-29 of the index word: the element index.
    static const uint32_t kIndexMask = 0x3fffffffu;
    // Bit 30: the function takes the index as second argument.
    static const uint32_t kTakesIndex = 0x40000000u;
    // Bit 31: the job belongs to a group of several jobs; never read.
    static const uint32_t kMultiJobGroup = 0x80000000u;

    JobGroup* group;

    JobInfo* Next() const { return static_cast<JobInfo*>(atomic_node_detail::LoadNext(this)); }
    // Links are read by threads holding a stale view of a pool, so they
    // are written atomically.
    void SetNext(JobInfo* n) { atomic_node_detail::StoreNext(this, n); }

    void* Function() const { return data[0]; }
    void* UserData() const { return data[1]; }
    uint32_t IndexWord() const { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data[2])); }

    void SetJob(void (*fn)(void*), void* userData)
    {
        data[0] = reinterpret_cast<void*>(fn);
        data[1] = userData;
    }
    void SetForEachJob(void (*fn)(void*, unsigned), void* userData)
    {
        data[0] = reinterpret_cast<void*>(fn);
        data[1] = userData;
    }
    void SetIndexWord(uint32_t word) { data[2] = reinterpret_cast<void*>(static_cast<uintptr_t>(word)); }
};
static_assert(sizeof(JobInfo) == 40, "JobInfo is its 32-byte node and the group pointer");

// Jobs scheduled and completed together, with an optional completion
// function run once after the last job and at most one dependency.
//
// The list's tag is the group's state counter. Created at an even tag T the
// list holds the group's own jobs; at T + 1 (running) it collects
// continuations (chains of dependent groups and signal records); at T + 2 it
// is closed and the group has completed. The tag only ever grows, so every
// identifier of an earlier use reads as completed.
struct JobGroup
{
    // Bit 31 of count: a batch group waits for ScheduleGroups to walk its
    // chain; whoever brings the count word to zero recycles the group.
    static const int32_t kQueueReference = static_cast<int32_t>(0x80000000u);

    AtomicList list;
    volatile int32_t count; // unfinished jobs, + 1 for a pending completion
    JobInfo* lastJob;
    void (*completion)(void*);
    void* completionArgument;
    AtomicNode* node; // data word 0 points back at the group
    JobGroupID dependency;
    // Jobs without the completion, fixed at creation: what scheduling adds
    // to the pending-job count, also when a waiter already ran some of a
    // batch group's jobs before the batch was queued.
    int32_t jobCount;
    // Creation order of groups (wrapping). A job waits only for work that
    // existed when it was scheduled, so a waiting thread that helps only
    // with groups created before every job it is running can never end up
    // waiting on itself.
    int32_t sequence;

    // True when sequence a was handed out before b. The sequence wraps (a
    // busy game reaches 2^31 groups within hours), so the distance is taken
    // in unsigned arithmetic: a signed difference would overflow there.
    static bool SequenceBefore(int32_t a, int32_t b)
    {
        return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)) < 0;
    }

    JobInfo* FirstJob() const { return static_cast<JobInfo*>(list.Peek()); }
    JobInfo* LastJob() const { return lastJob; }
    void SetDependency(JobGroupID id) { dependency = id; }
    int GetJobCountExcludingCompleteJob() const
    {
        const int jobs = count & 0x7fffffff;
        return completion != nullptr ? jobs - 1 : jobs;
    }
};
static_assert(sizeof(JobGroup) == 80 && alignof(JobGroup) == 16,
              "JobGroup is 80 bytes, aligned for the 16-byte swap of its list");

// The engine's lock-free job scheduler: jobs of high priority on a LIFO
// stack, groups of normal priority in a FIFO queue, both served by the
// queue's worker threads and by threads that wait for a group.
class JobQueue : public IProfilerThreadListener
{
public:
    enum JobQueuePriority
    {
        kNormalPriority = 0,
        kHighPriority = 1
    };

    enum ShutdownMode
    {
        kShutdownNone = 0,
        kShutdownImmediate = 1,
        kShutdownWaitForAllJobs = 2
    };

    enum JobQueueFlags
    {
        kProfilerThreads = 1
    };

    // One per profiled worker: the profiler frame the worker must close,
    // -1 for none. Each on a cache line of its own.
    struct WorkerProfilerInfo
    {
        volatile int32_t frame;
        char padding[64 - sizeof(int32_t)];
    };

    // Every worker is named threadName. profilerGroupName is the group the
    // profiler would show the workers under; the profiler keeps no groups
    // yet, so the queue does not keep it either.
    JobQueue(unsigned workerCount, unsigned long tempAllocatorSize, int firstProcessor, int flags,
             const char* profilerGroupName, const char* threadName);
    ~JobQueue() override;

    // Called by the profiler on every listener when its frame changes.
    void OnProfilerFrameChanged(unsigned frame) override;

    // Stops and joins the workers; only the first call acts.
    void Shutdown(ShutdownMode mode);
    void SetThreadPriority(int priority);

    // Creation; nothing is scheduled. The caller fills a CreateGroup
    // group's job records.
    JobGroup* CreateGroup(unsigned jobCount, JobGroupID dependency);
    JobGroup* CreateJob(void (*fn)(void*), void* userData, JobGroupID dependency);
    JobGroup* CreateJobsForEach(void (*fn)(void*, unsigned), void* userData, unsigned count,
                                void (*completion)(void*), JobGroupID dependency);
    // As above, chained behind previous (when given) for ScheduleGroups.
    JobGroup* CreateJobBatch(void (*fn)(void*), void* userData, JobGroupID dependency, JobGroup* previous);
    JobGroup* CreateForEachJobBatch(void (*fn)(void*, unsigned), void* userData, unsigned count,
                                    void (*completion)(void*), JobGroupID dependency, JobGroup* previous);

    static int CountGroup(JobGroup* group);
    static int CountGroups(JobGroup* first, JobGroup* last);
    // Valid only until the group starts; taken right after creation.
    static JobGroupID GetJobGroupID(JobGroup* group);

    // Null identifier for a group without jobs.
    JobGroupID ScheduleGroup(JobGroup* group, JobQueuePriority priority);
    JobGroupID ScheduleJob(void (*fn)(void*), void* userData, JobGroupID dependency, JobQueuePriority priority);
    JobGroupID ScheduleJobsForEach(void (*fn)(void*, unsigned), void* userData, unsigned count,
                                   void (*completion)(void*), JobGroupID dependency, JobQueuePriority priority);
    // Queues a chain of batch groups in one operation.
    void ScheduleGroups(JobGroup* first, JobGroup* last) { EnqueueAll(first, last); }

    static bool HasJobGroupCompleted(JobGroupID id);

    bool ExecuteOneJob();
    bool ExecuteJobFromHighPriorityStack();
    // Takes the oldest queued entry, also one whose group has started
    // elsewhere (then nothing runs); false when the queue was empty.
    bool ExecuteJobFromQueue();

    // Helps until the group has completed.
    void WaitForJobGroup(JobGroupID id);
    // True: semaphore is signalled once when the group completes. False:
    // it has completed already and nothing was registered.
    bool SignalOnFinish(JobGroupID id, Semaphore* semaphore);

    void Wake(unsigned n);

    JobGroupID GetSentinelGroupID() const { return m_SentinelGroupID; }
    unsigned GetWorkerCount() const { return m_WorkerCount; }
    int GetPendingJobCount() const { return atomic_load_explicit(&m_PendingJobCount, Kavex::memory_order_relaxed); }
    int GetActiveWorkerCount() const { return atomic_load_explicit(&m_ActiveWorkerCount, Kavex::memory_order_relaxed); }
    int GetWakeCount() const { return atomic_load_explicit(&m_WakeCount, Kavex::memory_order_relaxed); }
    ShutdownMode GetShutdownMode() const
    {
        return static_cast<ShutdownMode>(atomic_load_explicit(&m_ShutdownMode, Kavex::memory_order_relaxed));
    }
    const WorkerProfilerInfo* GetProfilerSlots() const { return m_ProfilerSlots; }

    // The pools every queue of the process shares.
    static AtomicStack* g_GroupPool;
    static AtomicStack* g_JobPool;

    static void* WorkLoop(void* queue);

    JobQueue(const JobQueue&) = delete;
    JobQueue& operator=(const JobQueue&) = delete;

private:
    void ProcessJobs(WorkerProfilerInfo* slot);
    void HandleProfilerFrames(WorkerProfilerInfo* slot);
    void TakeWakeUnit();
    bool SpinUntilWorkOrTimeout();
    void ReleaseAbandonedWork();

    void EnqueueAll(JobGroup* first, JobGroup* last);
    AtomicNode* NewTicket(JobGroup* group, int version);
    void TakeTicket(AtomicNode* ticket);
    bool ExecuteWorkerJobFromQueue();
    bool HasQueuedWork() const;
    int Exec(JobInfo* job, int version, int decrement);
    int Steal(JobGroup* group, JobInfo* head, int tag, int decrement);
    void ScheduleDependencies(JobGroup* group, JobInfo* first, JobInfo* last);
    void ResolveDependency(JobGroup* group);
    bool IsRealDependency(const JobGroupID& id) const
    {
        return id.group != nullptr && id.group != m_SentinelGroupID.group;
    }
    void PushHighPriority(JobInfo* first, JobInfo* last);
    void DropQueueReference(JobGroup* group);
    void ExecFromHighPriority(JobInfo* job);
    bool HelpWithOneJob();

    AtomicStack* m_HighPriorityStack;
    AtomicQueue* m_GroupQueue; // tickets, see JobQueue.cpp
    AtomicStack* m_TicketPool; // spare ticket nodes of this queue
    JobGroupID m_SentinelGroupID;
    unsigned m_WorkerCount;
    Thread* m_Threads;
    volatile int m_WakeCount;
    int m_WakeMaximum;
    Semaphore m_WakeSemaphore;
    alignas(64) volatile int m_PendingJobCount;
    alignas(64) volatile int m_ActiveWorkerCount;
    volatile int m_ShutdownMode;
    WorkerProfilerInfo* m_ProfilerSlots;
    volatile int m_NextProfilerSlot;
};
static_assert(sizeof(JobQueue::WorkerProfilerInfo) == 64, "each worker's profiler slot fills one cache line");

// The process-wide main queue and the pools.
void CreateJobQueue(const char* profilerGroupName, const char* threadName, int workerCount);
void DestroyJobQueue();
bool JobQueueCreated();
JobQueue* GetJobQueue();

// The function of signal records; recognised by its address.
void SignalSemaphore(void* semaphore);
