#include "Runtime/Jobs/BackgroundJobQueue.h"

#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Logging/Assertions.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/AtomicStack.h"
#include "Runtime/Threads/Thread.h"

BackgroundJobQueue* gBackgroundJobQueue = nullptr;

namespace
{
const unsigned kBackgroundWorkerCount = 16;
const unsigned long kBackgroundWorkerTempAllocatorSize = 32 * 1024;
const char* const kBackgroundWorkerName = "BackgroundWorker";
// Accepted by the queue and without effect: the workers register no
// profiler frames of their own.
const int kBackgroundQueueFlags = 2;

// What a main-thread job node's first data word points at.
struct MainThreadJob
{
    void (*function)(void*);
    void* data;
};

MainThreadJob* RecordOf(AtomicNode* node)
{
    return static_cast<MainThreadJob*>(node->data[0]);
}

JobGroupID ToGroupID(const BackgroundJobQueue::JobFence& fence)
{
    JobGroupID id;
    id.group = fence.group;
    id.version = fence.version;
    return id;
}
} // namespace

BackgroundJobQueue::BackgroundJobQueue(MemLabelId const& /*label*/)
{
    // The queue keeps its counters on cache lines of their own, so it needs
    // the alignment of its type rather than 16 bytes.
    m_JobQueue = KAVEX_NEW_ALIGNED(JobQueue, kMemJobScheduler, alignof(JobQueue))(
        kBackgroundWorkerCount, kBackgroundWorkerTempAllocatorSize, -1, kBackgroundQueueFlags, kBackgroundWorkerName,
        kBackgroundWorkerName);
    m_JobQueue->SetThreadPriority(kThreadPriorityLowest);
    m_MainThreadJobs = CreateAtomicQueue(kMemThread);
    m_FreeNodes = CreateAtomicStack();
}

BackgroundJobQueue::~BackgroundJobQueue()
{
    // Every background job already scheduled runs to its end; jobs may
    // still hand work back meanwhile.
    m_JobQueue->Shutdown(JobQueue::kShutdownWaitForAllJobs);
    KAVEX_DELETE(m_JobQueue, kMemJobScheduler);
    m_JobQueue = nullptr;

    // Main-thread jobs not yet executed are dropped without running.
    while (AtomicNode* node = m_MainThreadJobs->Dequeue())
        m_FreeNodes->Push(node);

    while (AtomicNode* node = m_FreeNodes->Pop())
    {
        KAVEX_FREE(kMemThread, RecordOf(node));
        FreeAtomicNode(node, kMemThread);
    }

    // The list frees its dummy node; the record that node last carried
    // belongs to another node and has been freed above.
    DestroyAtomicQueue(m_MainThreadJobs, kMemThread);
    DestroyAtomicStack(m_FreeNodes);
    m_MainThreadJobs = nullptr;
    m_FreeNodes = nullptr;
}

BackgroundJobQueue::JobFence BackgroundJobQueue::ScheduleJobInternal(void (*function)(void*), void* data,
                                                                     JobFence const& dependency)
{
    AssertMsg(function != nullptr, "a background job needs a function");
    const JobGroupID id = m_JobQueue->ScheduleJob(function, data, ToGroupID(dependency), JobQueue::kNormalPriority);
    JobFence fence;
    fence.group = id.group;
    fence.version = id.version;
    return fence;
}

bool BackgroundJobQueue::IsFenceCompleted(JobFence const& fence)
{
    return JobQueue::HasJobGroupCompleted(ToGroupID(fence));
}

AtomicNode* BackgroundJobQueue::CreateMainThreadGroup()
{
    AtomicNode* node = m_FreeNodes->Pop();
    if (node != nullptr)
        return node;

    node = AllocateAtomicNode(kMemThread);
    MainThreadJob* record = static_cast<MainThreadJob*>(KAVEX_MALLOC_ALIGNED(kMemThread, sizeof(MainThreadJob), 16));
    record->function = nullptr;
    record->data = nullptr;
    node->next = nullptr;
    node->data[0] = record;
    node->data[1] = nullptr;
    node->data[2] = nullptr;
    return node;
}

void BackgroundJobQueue::ScheduleMainThreadJobInternal(void (*function)(void*), void* data)
{
    AssertMsg(function != nullptr, "a main-thread job needs a function");
    AtomicNode* node = CreateMainThreadGroup();
    MainThreadJob* record = RecordOf(node);
    record->function = function;
    record->data = data;
    m_MainThreadJobs->Enqueue(node);
}

void BackgroundJobQueue::ExecuteMainThreadJobs()
{
    Assert(Thread::CurrentThreadIsMainThread());
    while (AtomicNode* node = m_MainThreadJobs->Dequeue())
    {
        const MainThreadJob* record = RecordOf(node);
        record->function(record->data);
        m_FreeNodes->Push(node);
    }
}

void CreateBackgroundJobQueue()
{
    void* block = KAVEX_MALLOC_ALIGNED(kMemThread, sizeof(BackgroundJobQueue), 16);
    MemLabelId label = kMemThread;
    label.rootReference =
        assign_allocation_root(block, sizeof(BackgroundJobQueue), kMemThread, "BackgroundJobQueue", "");
    // The queue's own allocations count under its root.
    const bool pushed = push_allocation_root(label, false);
    BackgroundJobQueue* queue = new (block) BackgroundJobQueue(label);
    if (pushed)
        pop_allocation_root();
    gBackgroundJobQueue = queue;
}

void DestroyBackgroundJobQueue()
{
    BackgroundJobQueue* queue = gBackgroundJobQueue;
    if (queue == nullptr)
        return;
    // The instance stays reachable while its last background jobs run:
    // they may still hand work back through it.
    queue->~BackgroundJobQueue();
    KAVEX_FREE(kMemThread, queue);
    gBackgroundJobQueue = nullptr;
}

BackgroundJobQueue* GetBackgroundJobQueue()
{
    return gBackgroundJobQueue;
}

void ExecuteMainThreadJobs()
{
    if (gBackgroundJobQueue != nullptr)
        gBackgroundJobQueue->ExecuteMainThreadJobs();
}
