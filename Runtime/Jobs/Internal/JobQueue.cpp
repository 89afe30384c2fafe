#include "Runtime/Jobs/Internal/JobQueue.h"

#include <climits>
#include <cstring>
#include <new>
#include <sched.h>
#include <time.h>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/Assertions.h"
#include "Runtime/Misc/SystemInfo.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Threads/AtomicOps.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/AtomicStack.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadSpecificValue.h"

AtomicStack* JobQueue::g_GroupPool = nullptr;
AtomicStack* JobQueue::g_JobPool = nullptr;

namespace
{
JobQueue* g_Queue = nullptr;

// The calling thread's semaphore for blocking in WaitForJobGroup; made on
// first need and kept for the life of the thread.
ThreadSpecificValue<Semaphore*>& SemaphoreOfThread()
{
    static ThreadSpecificValue<Semaphore*> value;
    return value;
}

ProfilerInformation gWaitForJobGroup("WaitForJobGroup", kProfilerInternal, ProfilerInformation::kNone);
ProfilerInformation gWaitForJobs("Idle", kProfilerInternal, ProfilerInformation::kNone);
ProfilerInformation kProfileCreateJobQueue("Create Job Queue", kProfilerOther, ProfilerInformation::kNone);

const uint32_t kQueueReferenceBit = 0x80000000u;

// How long an idle worker, and the main thread before it blocks in a wait,
// keep looking for work before they sleep: work that follows soon after
// then costs neither a wake-up nor a sleep.
const int64_t kSpinBeforeSleepNanoseconds = 50 * 1000;

inline int64_t MonotonicNanoseconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

inline void PauseAWhile()
{
    for (int i = 0; i < 16; ++i)
        AtomicList::Relax();
}

volatile int g_GroupSequence = 0;

// What the calling thread is running: whether it is inside a job, and the
// lowest creation sequence among the groups of the jobs it is inside.
__thread bool t_InsideJob = false;
__thread int t_LowestRunningSequence = 0;

// A thread that is not inside a job may help with anything; one that is
// may only help with groups created before all the jobs it holds.
inline bool MayHelpWith(const JobGroup* group)
{
    return !t_InsideJob || JobGroup::SequenceBefore(group->sequence, t_LowestRunningSequence);
}

// Marks the calling thread as inside a job of the group for its lifetime.
class RunningJobScope
{
public:
    explicit RunningJobScope(const JobGroup* group)
        : m_WasInside(t_InsideJob), m_PreviousLowest(t_LowestRunningSequence)
    {
        if (!m_WasInside || JobGroup::SequenceBefore(group->sequence, t_LowestRunningSequence))
            t_LowestRunningSequence = group->sequence;
        t_InsideJob = true;
    }
    ~RunningJobScope()
    {
        t_InsideJob = m_WasInside;
        t_LowestRunningSequence = m_PreviousLowest;
    }

private:
    bool m_WasInside;
    int m_PreviousLowest;
};

// A queue entry is a ticket: a bare queue node whose data words name one use
// of a group, {group, version}. The ticket is live while that use has not
// started (the tag still reads version - 2); from then on it is spent for
// good, because the tag only grows. Whoever takes a live ticket steals the
// group as a waiter would; a spent ticket is dropped. The group itself never
// waits for its ticket, so the thread that completes a group recycles it at
// once, and its lines stay with that thread.
inline void SetTicket(AtomicNode* ticket, JobGroup* group, int version)
{
    atomic_store_explicit(&ticket->data[0], static_cast<void*>(group), Kavex::memory_order_relaxed);
    atomic_store_explicit(&ticket->data[1], reinterpret_cast<void*>(static_cast<intptr_t>(version)),
                          Kavex::memory_order_relaxed);
    atomic_store_explicit(&ticket->data[2], static_cast<void*>(nullptr), Kavex::memory_order_relaxed);
}

inline JobGroup* TicketGroup(const AtomicNode* ticket)
{
    return static_cast<JobGroup*>(atomic_load_explicit(&ticket->data[0], Kavex::memory_order_relaxed));
}

inline int TicketVersion(const AtomicNode* ticket)
{
    return static_cast<int>(
        reinterpret_cast<intptr_t>(atomic_load_explicit(&ticket->data[1], Kavex::memory_order_relaxed)));
}

// Groups are never freed while a queue runs, so a ticket's group may be read
// through a stale view of the queue.
inline bool TicketLive(const AtomicNode* ticket)
{
    return TicketGroup(ticket)->list.Tag() == TicketVersion(ticket) - 2;
}

bool IsSpentTicket(const AtomicNode* carrier, void*)
{
    return !TicketLive(carrier);
}

// What a worker takes: a live ticket, or a spent one with more behind it. A
// lone spent ticket stays for the next scheduling thread to reuse, so an
// idle worker writes nothing that the scheduling thread reads.
bool IsWorkerTicket(const AtomicNode* carrier, void*)
{
    return TicketLive(carrier) || atomic_node_detail::LoadNext(carrier) != nullptr;
}

// The count word changes by atomic adds that wrap like unsigned numbers
// (the queue-reference bit is bit 31); the new value is returned.
inline int AddToCount(JobGroup* group, uint32_t delta)
{
    volatile uint32_t* word = reinterpret_cast<volatile uint32_t*>(&group->count);
    return static_cast<int>(atomic_fetch_add_explicit(word, delta, Kavex::memory_order_seq_cst) + delta);
}

// The group's tag, read with acquire order: a thread that sees a group
// completed also sees everything its jobs wrote. The completing swap is a
// release on the list word (for the thread sanitizer too, which is told
// about the swap at the list word's address).
inline int TagAcquire(const JobGroup* group)
{
    const int tag = group->list.Tag();
#if defined(__SANITIZE_THREAD__)
    // The sanitizer does not model fences; on x86 an acquire fence only
    // keeps the compiler from moving loads, which the barrier does too.
    __asm__ __volatile__("" ::: "memory");
    __tsan_acquire(const_cast<AtomicList*>(&group->list));
#else
    Kavex::atomic_thread_fence(Kavex::memory_order_acquire);
#endif
    return tag;
}

inline JobGroup* GroupOfNode(const AtomicNode* node)
{
    return static_cast<JobGroup*>(atomic_load_explicit(&node->data[0], Kavex::memory_order_relaxed));
}

// A pool node's data words may be read by a dequeuer with a stale view of
// the group queue, so they are written atomically.
inline void SetNodeData(AtomicNode* node, int index, void* value)
{
    atomic_store_explicit(&node->data[index], value, Kavex::memory_order_relaxed);
}

// A dequeuer with a stale view of the group queue may read the link of a
// node that has since been pooled and chained into a batch of groups or of
// tickets, and then the data words of the node it points to: a release
// store makes that read see the new node's initialised words. (Its swap
// then fails.)
inline void LinkBatchNode(AtomicNode* previous, AtomicNode* next)
{
    atomic_store_explicit(&previous->next, next, Kavex::memory_order_release);
}

// Each thread keeps the group and the job record that it freed last and
// takes them first: a thread that schedules work and runs it itself, as a
// waiting thread does, then never writes the heads of the shared pools,
// which every worker writes too. A thread keeps one only while the pool has
// others to give, so no thread has to allocate for want of a kept one. The
// stock goes back to the pools when the thread exits, and the calling
// thread's when the pools end.
__thread AtomicNode* t_StockedGroup = nullptr;
__thread JobInfo* t_StockedJob = nullptr;
__thread bool t_StockReturnArmed = false;

void FreeGroupAndNode(AtomicNode* node)
{
    JobGroup* group = GroupOfNode(node);
    group->~JobGroup();
    free_alloc_internal(group, kMemThread);
    FreeAtomicNode(node, kMemThread);
}

void FreeJobRecord(JobInfo* job)
{
    job->~JobInfo();
    free_alloc_internal(job, kMemThread);
}

void ReturnStock()
{
    AtomicNode* group = t_StockedGroup;
    JobInfo* job = t_StockedJob;
    t_StockedGroup = nullptr;
    t_StockedJob = nullptr;
    // Pools that have ended freed everything they held; what a thread kept
    // is freed here instead.
    if (group != nullptr)
    {
        if (JobQueue::g_GroupPool != nullptr)
            JobQueue::g_GroupPool->Push(group);
        else
            FreeGroupAndNode(group);
    }
    if (job != nullptr)
    {
        if (JobQueue::g_JobPool != nullptr)
            JobQueue::g_JobPool->Push(job);
        else
            FreeJobRecord(job);
    }
}

struct StockReturner
{
    ~StockReturner() { ReturnStock(); }
};

void ArmStockReturn()
{
    static thread_local StockReturner returner;
    (void)&returner;
    t_StockReturnArmed = true;
}

void RecycleGroup(AtomicNode* node)
{
    if (t_StockedGroup == nullptr && t_StockReturnArmed && !JobQueue::g_GroupPool->IsEmpty())
        t_StockedGroup = node;
    else
        JobQueue::g_GroupPool->Push(node);
}

void RecycleJob(JobInfo* job)
{
    if (t_StockedJob == nullptr && t_StockReturnArmed && !JobQueue::g_JobPool->IsEmpty())
        t_StockedJob = job;
    else
        JobQueue::g_JobPool->Push(job);
}

AtomicNode* TakeGroupNode()
{
    AtomicNode* node = t_StockedGroup;
    if (node != nullptr)
    {
        t_StockedGroup = nullptr;
        return node;
    }
    if (!t_StockReturnArmed)
        ArmStockReturn();
    return JobQueue::g_GroupPool->Pop();
}

JobInfo* NewJobRecord()
{
    JobInfo* stocked = t_StockedJob;
    if (stocked != nullptr)
    {
        t_StockedJob = nullptr;
        return stocked;
    }
    if (!t_StockReturnArmed)
        ArmStockReturn();
    AtomicNode* node = JobQueue::g_JobPool->Pop();
    if (node != nullptr)
        return static_cast<JobInfo*>(node);
    void* memory = malloc_internal(sizeof(JobInfo), 16, kMemThread, kAllocateOptionNone, __FILE__, __LINE__);
    JobInfo* job = new (memory) JobInfo();
    job->next = nullptr;
    job->group = nullptr;
    return job;
}

JobGroup* NewGroupWithNode()
{
    void* memory = malloc_internal(sizeof(JobGroup), 16, kMemThread, kAllocateOptionNone, __FILE__, __LINE__);
    memset(memory, 0, sizeof(JobGroup));
    JobGroup* group = new (memory) JobGroup();
    group->list.Init();
    group->count = 0;
    group->lastJob = nullptr;
    group->completion = nullptr;
    group->completionArgument = nullptr;
    group->dependency = JobGroupID();
    group->jobCount = 0;
    // The node carries the group through the group pool and links the
    // groups of a batch.
    AtomicNode* node = AllocateAtomicNode(kMemThread);
    node->next = nullptr;
    node->data[0] = group;
    node->data[1] = nullptr;
    node->data[2] = nullptr;
    group->node = node;
    return group;
}

void FreePools()
{
    // Only once every queue has stopped: nobody may read a pooled item.
    ReturnStock();
    for (AtomicNode* node = JobQueue::g_GroupPool->PopAll(); node != nullptr;)
    {
        AtomicNode* next = node->next;
        FreeGroupAndNode(node);
        node = next;
    }
    for (AtomicNode* node = JobQueue::g_JobPool->PopAll(); node != nullptr;)
    {
        AtomicNode* next = node->next;
        FreeJobRecord(static_cast<JobInfo*>(node));
        node = next;
    }
}

inline void CallJob(JobInfo* job)
{
    const uint32_t word = job->IndexWord();
    if ((word & JobInfo::kTakesIndex) != 0)
        reinterpret_cast<void (*)(void*, unsigned)>(job->Function())(job->UserData(), word & JobInfo::kIndexMask);
    else
        reinterpret_cast<void (*)(void*)>(job->Function())(job->UserData());
}
} // namespace

void SignalSemaphore(void* semaphore)
{
    static_cast<Semaphore*>(semaphore)->Signal();
}

// ---------------------------------------------------------------------------
// Creation

JobGroup* JobQueue::CreateGroup(unsigned jobCount, JobGroupID dependency)
{
    AtomicNode* node = TakeGroupNode();
    JobGroup* group;
    if (node != nullptr)
    {
        group = GroupOfNode(node);
        SetNodeData(node, 1, nullptr);
        SetNodeData(node, 2, nullptr);
    }
    else
    {
        group = NewGroupWithNode();
        node = group->node;
    }
    group->node = node;
    atomic_node_detail::StoreNext(node, nullptr);

    group->lastJob = nullptr;
    group->count = static_cast<int32_t>(jobCount);
    group->jobCount = static_cast<int32_t>(jobCount);
    group->completion = nullptr;
    group->completionArgument = nullptr;
    group->dependency = dependency;
    volatile uint32_t* sequence = reinterpret_cast<volatile uint32_t*>(&g_GroupSequence);
    group->sequence = static_cast<int32_t>(atomic_fetch_add_explicit(sequence, 1u, Kavex::memory_order_relaxed) + 1u);
    if (jobCount == 0)
        return group;

    JobInfo* first = nullptr;
    JobInfo* last = nullptr;
    for (unsigned i = 0; i < jobCount; ++i)
    {
        JobInfo* job = NewJobRecord();
        job->group = group;
        if (last != nullptr)
            last->SetNext(job);
        else
            first = job;
        last = job;
    }
    group->lastJob = last;
    // The list of a pooled group is empty at an even tag; the jobs go on
    // at that tag. Stale identifiers of earlier uses read the word, so it
    // is written atomically even though no new identifier exists yet.
    group->list.Add(first, last, group->list.Tag());
    return group;
}

JobGroup* JobQueue::CreateJob(void (*fn)(void*), void* userData, JobGroupID dependency)
{
    JobGroup* group = CreateGroup(1, dependency);
    JobInfo* job = group->FirstJob();
    job->SetJob(fn, userData);
    job->SetIndexWord(0);
    return group;
}

JobGroup* JobQueue::CreateJobsForEach(void (*fn)(void*, unsigned), void* userData, unsigned count,
                                      void (*completion)(void*), JobGroupID dependency)
{
    // The element index shares the job's index word with two flag bits.
    Assert(count <= JobInfo::kIndexMask + 1u);
    JobGroup* group = CreateGroup(count, dependency);
    unsigned index = 0;
    for (JobInfo* job = group->FirstJob(); job != nullptr && index < count; job = job->Next(), ++index)
    {
        job->SetForEachJob(fn, userData);
        job->SetIndexWord(index | JobInfo::kTakesIndex | JobInfo::kMultiJobGroup);
    }
    if (completion != nullptr)
    {
        group->completion = completion;
        group->completionArgument = userData;
        group->count = static_cast<int32_t>(count + 1);
    }
    return group;
}

JobGroup* JobQueue::CreateJobBatch(void (*fn)(void*), void* userData, JobGroupID dependency, JobGroup* previous)
{
    JobGroup* group = CreateJob(fn, userData, dependency);
    if (previous != nullptr)
        LinkBatchNode(previous->node, group->node);
    group->count |= JobGroup::kQueueReference;
    return group;
}

JobGroup* JobQueue::CreateForEachJobBatch(void (*fn)(void*, unsigned), void* userData, unsigned count,
                                          void (*completion)(void*), JobGroupID dependency, JobGroup* previous)
{
    JobGroup* group = CreateJobsForEach(fn, userData, count, completion, dependency);
    if (previous != nullptr)
        LinkBatchNode(previous->node, group->node);
    group->count |= JobGroup::kQueueReference;
    return group;
}

int JobQueue::CountGroup(JobGroup* group)
{
    int count = 0;
    JobInfo* job = group->FirstJob();
    if (job != nullptr)
    {
        for (;; job = job->Next())
        {
            ++count;
            if (job == group->lastJob || job->Next() == nullptr)
                break;
        }
    }
    return group->completion != nullptr ? count + 1 : count;
}

int JobQueue::CountGroups(JobGroup* first, JobGroup* last)
{
    if (first == nullptr)
        return 0;
    int count = 1;
    for (JobGroup* group = first; group != last;)
    {
        AtomicNode* next = atomic_node_detail::LoadNext(group->node);
        if (next == nullptr)
            break;
        group = GroupOfNode(next);
        if (group == nullptr)
            break;
        ++count;
    }
    return count;
}

JobGroupID JobQueue::GetJobGroupID(JobGroup* group)
{
    JobGroupID id;
    id.group = group;
    id.version = group->list.Tag() + 2;
    return id;
}

// ---------------------------------------------------------------------------
// Scheduling

void JobQueue::PushHighPriority(JobInfo* first, JobInfo* last)
{
    m_HighPriorityStack->PushAll(first, last);
}

JobGroupID JobQueue::ScheduleGroup(JobGroup* group, JobQueuePriority priority)
{
    JobInfo* head = group->FirstJob();
    if (head == nullptr)
    {
        // Nobody else knows the group (the rule for ScheduleGroup): it goes
        // back to the pool instead of being lost.
        g_GroupPool->Push(group->node);
        return JobGroupID();
    }

    const int tag = group->list.Tag();
    const int jobs = group->jobCount;
    Kavex::AtomicAdd(&m_PendingJobCount, jobs);
    if (priority == kHighPriority)
    {
        JobInfo* last = group->lastJob;
        const JobGroupID dependency = group->dependency;
        // Running from here on: the jobs belong to this thread.
        group->list.Clear(head, tag);
        if (IsRealDependency(dependency))
            ScheduleDependencies(group, head, last);
        else
            PushHighPriority(head, last);
    }
    else
    {
        m_GroupQueue->Enqueue(NewTicket(group, tag + 2));
    }
    Wake(static_cast<unsigned>(jobs));

    JobGroupID id;
    id.group = group;
    id.version = tag + 2;
    return id;
}

JobGroupID JobQueue::ScheduleJob(void (*fn)(void*), void* userData, JobGroupID dependency, JobQueuePriority priority)
{
    return ScheduleGroup(CreateJob(fn, userData, dependency), priority);
}

JobGroupID JobQueue::ScheduleJobsForEach(void (*fn)(void*, unsigned), void* userData, unsigned count,
                                         void (*completion)(void*), JobGroupID dependency,
                                         JobQueuePriority priority)
{
    return ScheduleGroup(CreateJobsForEach(fn, userData, count, completion, dependency), priority);
}

void JobQueue::EnqueueAll(JobGroup* first, JobGroup* last)
{
    // Batch groups hold their queue reference until this walk has read their
    // links; waiters may have taken some of them already, and those get no
    // ticket (it would be spent).
    int jobs = 0;
    AtomicNode* ticketFirst = nullptr;
    AtomicNode* ticketLast = nullptr;
    JobGroup* group = first;
    for (;;)
    {
        jobs += group->jobCount;
        int tag;
        if (group->list.Load(tag) != nullptr && (tag & 1) == 0)
        {
            AtomicNode* ticket = NewTicket(group, tag + 2);
            if (ticketLast != nullptr)
                LinkBatchNode(ticketLast, ticket);
            else
                ticketFirst = ticket;
            ticketLast = ticket;
        }
        JobGroup* nextGroup = nullptr;
        if (group != last)
        {
            AtomicNode* next = atomic_node_detail::LoadNext(group->node);
            if (next != nullptr)
                nextGroup = GroupOfNode(next);
        }
        DropQueueReference(group);
        if (nextGroup == nullptr)
            break;
        group = nextGroup;
    }
    Kavex::AtomicAdd(&m_PendingJobCount, jobs);
    if (ticketFirst != nullptr)
        m_GroupQueue->EnqueueAll(ticketFirst, ticketLast);
    Wake(static_cast<unsigned>(jobs));
}

AtomicNode* JobQueue::NewTicket(JobGroup* group, int version)
{
    // A spent ticket at the head is most often the one this thread queued
    // for the group it has just run itself: taking it back keeps the queue's
    // lines and the node on this thread.
    AtomicNode* ticket = m_GroupQueue->DequeueIf(IsSpentTicket, nullptr);
    if (ticket == nullptr)
        ticket = m_TicketPool->Pop();
    if (ticket == nullptr)
        ticket = AllocateAtomicNode(kMemThread);
    SetTicket(ticket, group, version);
    return ticket;
}

void JobQueue::TakeTicket(AtomicNode* ticket)
{
    JobGroup* group = TicketGroup(ticket);
    const int version = TicketVersion(ticket);
    m_TicketPool->Push(ticket);
    int tag;
    JobInfo* head = static_cast<JobInfo*>(group->list.Load(tag));
    if (head != nullptr && tag == version - 2)
        Steal(group, head, tag, 1);
}

bool JobQueue::HasQueuedWork() const
{
    const AtomicNode* first = m_GroupQueue->PeekFirst();
    return first != nullptr && IsWorkerTicket(first, nullptr);
}

bool JobQueue::HasJobGroupCompleted(JobGroupID id)
{
    if (id.group == nullptr)
        return true;
    const int tag = TagAcquire(id.group);
    return tag != id.version - 1 && tag != id.version - 2;
}

// ---------------------------------------------------------------------------
// Execution

bool JobQueue::ExecuteOneJob()
{
    if (ExecuteJobFromHighPriorityStack())
        return true;
    return ExecuteJobFromQueue();
}

void JobQueue::ExecFromHighPriority(JobInfo* job)
{
    // Jobs on the stack belong to running groups: their tag is odd.
    Exec(job, job->group->list.Tag() + 1, 1);
}

bool JobQueue::HelpWithOneJob()
{
    JobInfo* job = static_cast<JobInfo*>(m_HighPriorityStack->Pop());
    if (job == nullptr)
        return false;
    if (MayHelpWith(job->group))
    {
        ExecFromHighPriority(job);
        return true;
    }
    // Inside a job: set aside the jobs of later groups (one of them may wait
    // for a job this thread holds) until one of an earlier group turns up,
    // then give the others back in their order.
    JobInfo* asideFirst = job;
    JobInfo* asideLast = job;
    unsigned aside = 1;
    JobInfo* found = nullptr;
    while (JobInfo* next = static_cast<JobInfo*>(m_HighPriorityStack->Pop()))
    {
        if (MayHelpWith(next->group))
        {
            found = next;
            break;
        }
        asideLast->SetNext(next);
        asideLast = next;
        ++aside;
    }
    PushHighPriority(asideFirst, asideLast);
    Wake(aside);
    if (found == nullptr)
    {
        // Nothing here for this thread: leave the stack to the threads that
        // can take these jobs for a moment rather than scanning it again.
        Thread::Sleep(0.00002);
        return false;
    }
    ExecFromHighPriority(found);
    return true;
}

bool JobQueue::ExecuteJobFromHighPriorityStack()
{
    JobInfo* job = static_cast<JobInfo*>(m_HighPriorityStack->Pop());
    if (job == nullptr)
        return false;
    ExecFromHighPriority(job);
    return true;
}

void JobQueue::DropQueueReference(JobGroup* group)
{
    if (AddToCount(group, kQueueReferenceBit) != 0)
        return;
    // All jobs are done; wait until the completing thread has published the
    // completion before the group goes back to the pool.
    while ((TagAcquire(group) & 1) != 0)
        AtomicList::Relax();
    g_GroupPool->Push(group->node);
}

bool JobQueue::ExecuteJobFromQueue()
{
    // The queue hands back another node than the one enqueued, carrying the
    // ticket's data.
    AtomicNode* ticket = m_GroupQueue->Dequeue();
    if (ticket == nullptr)
        return false;
    TakeTicket(ticket);
    return true;
}

bool JobQueue::ExecuteWorkerJobFromQueue()
{
    AtomicNode* ticket = m_GroupQueue->DequeueIf(IsWorkerTicket, nullptr);
    if (ticket == nullptr)
        return false;
    TakeTicket(ticket);
    return true;
}

int JobQueue::Steal(JobGroup* group, JobInfo* head, int tag, int decrement)
{
    if (head != nullptr && group->list.Clear(head, tag) != nullptr)
    {
        JobInfo* last = group->lastJob;
        if (IsRealDependency(group->dependency))
        {
            ScheduleDependencies(group, head, last);
        }
        else if (head == last)
        {
            Exec(head, tag + 2, decrement);
            return 1;
        }
        else
        {
            PushHighPriority(head->Next(), last);
            Exec(head, tag + 2, decrement);
            return -1;
        }
    }
    return 0;
}

void JobQueue::ScheduleDependencies(JobGroup* group, JobInfo* first, JobInfo* last)
{
    JobGroupID dependency = group->dependency;
    for (;;)
    {
        if (!IsRealDependency(dependency))
        {
            if (first != nullptr)
                PushHighPriority(first, last);
            return;
        }
        JobGroup* waitedOn = dependency.group;
        int tag;
        JobInfo* head = static_cast<JobInfo*>(waitedOn->list.Load(tag));
        if (tag == dependency.version - 2)
        {
            if (head != nullptr && waitedOn->list.Clear(head, tag) != nullptr)
            {
                // The dependency's jobs are held here, so it cannot complete
                // before the chain is attached.
                waitedOn->list.Add(first, last, tag + 1);
                first = head;
                last = waitedOn->lastJob;
                dependency = waitedOn->dependency;
                continue;
            }
            if (!waitedOn->list.Add(first, last, dependency.version - 1))
                PushHighPriority(first, last);
            return;
        }
        if (tag == dependency.version - 1)
        {
            if (!waitedOn->list.Add(first, last, tag))
                PushHighPriority(first, last);
            return;
        }
        PushHighPriority(first, last);
        return;
    }
}

void JobQueue::ResolveDependency(JobGroup* group)
{
    const JobGroupID dependency = group->dependency;
    JobGroup* waitedOn = dependency.group;
    int tag;
    JobInfo* head = static_cast<JobInfo*>(waitedOn->list.Load(tag));
    if (tag == dependency.version - 2 && head != nullptr && waitedOn->list.Clear(head, tag) != nullptr)
    {
        JobInfo* last = waitedOn->lastJob;
        if (IsRealDependency(waitedOn->dependency))
        {
            ScheduleDependencies(waitedOn, head, last);
        }
        else if (head == last)
        {
            Exec(head, tag + 2, 1);
            return;
        }
        else
        {
            PushHighPriority(head->Next(), last);
            Exec(head, tag + 2, 1);
        }
    }
    while (TagAcquire(waitedOn) == dependency.version - 1)
    {
        if (!HelpWithOneJob())
            AtomicList::Relax();
    }
}

int JobQueue::Exec(JobInfo* job, int version, int decrement)
{
    Kavex::AtomicDecrement(&m_PendingJobCount);
    JobGroup* group = job->group;
    void (*completion)(void*) = group->completion;
    void* completionArgument = group->completionArgument;
    int count;
    {
        RunningJobScope scope(group);
        if (IsRealDependency(group->dependency))
            ResolveDependency(group);

        CallJob(job);

        count = AddToCount(group, 0u - static_cast<uint32_t>(decrement));
        const int remaining = count & 0x7fffffff;
        if (completion != nullptr && remaining == 1)
        {
            completion(completionArgument);
            count = AddToCount(group, 0u - 1u);
        }
        else if (remaining != 0)
        {
            RecycleJob(job);
            return 0;
        }
    }

    // Closes the list: from here the group reads completed and every later
    // Add to it fails.
    JobInfo* continuation = static_cast<JobInfo*>(group->list.Touch(version));
    JobInfo* runFirst = nullptr;
    JobInfo* runLast = nullptr;
    JobInfo* freeFirst = nullptr;
    JobInfo* freeLast = nullptr;
    unsigned released = 0;
    while (continuation != nullptr)
    {
        JobInfo* next = continuation->Next();
        if (continuation->Function() == reinterpret_cast<void*>(&SignalSemaphore))
        {
            SignalSemaphore(continuation->UserData());
            continuation->SetNext(freeFirst);
            freeFirst = continuation;
            if (freeLast == nullptr)
                freeLast = continuation;
        }
        else
        {
            continuation->SetNext(nullptr);
            if (runLast != nullptr)
                runLast->SetNext(continuation);
            else
                runFirst = continuation;
            runLast = continuation;
            ++released;
        }
        continuation = next;
    }
    if (released > 0)
    {
        PushHighPriority(runFirst, runLast);
        Wake(released);
    }
    if (freeFirst != nullptr)
        g_JobPool->PushAll(freeFirst, freeLast);

    if (count == 0)
        RecycleGroup(group->node);
    RecycleJob(job);
    return 1;
}

// ---------------------------------------------------------------------------
// Workers

JobQueue::JobQueue(unsigned workerCount, unsigned long tempAllocatorSize, int firstProcessor, int flags,
                   const char* /*profilerGroupName*/, const char* threadName)
    : m_HighPriorityStack(nullptr), m_GroupQueue(nullptr), m_TicketPool(nullptr), m_SentinelGroupID(),
      m_WorkerCount(workerCount), m_Threads(nullptr), m_WakeCount(0), m_WakeMaximum(static_cast<int>(workerCount)),
      m_PendingJobCount(0), m_ActiveWorkerCount(0), m_ShutdownMode(kShutdownNone), m_ProfilerSlots(nullptr),
      m_NextProfilerSlot(-1)
{
    PROFILER_BEGIN(&kProfileCreateJobQueue);
    m_HighPriorityStack = CreateAtomicStack();
    m_GroupQueue = CreateAtomicQueue(kMemThread);
    m_TicketPool = CreateAtomicStack();

    JobGroup* sentinel = CreateGroup(0, JobGroupID());
    m_SentinelGroupID = GetJobGroupID(sentinel);

    if ((flags & kProfilerThreads) != 0 && workerCount > 0)
    {
        void* memory = malloc_internal(sizeof(WorkerProfilerInfo) * workerCount, 64, kMemThread,
                                       kAllocateOptionNone, __FILE__, __LINE__);
        memset(memory, 0xff, sizeof(WorkerProfilerInfo) * workerCount);
        m_ProfilerSlots = static_cast<WorkerProfilerInfo*>(memory);
    }

    if (workerCount > 0)
    {
        void* memory =
            malloc_internal(sizeof(Thread) * workerCount, 16, kMemThread, kAllocateOptionNone, __FILE__, __LINE__);
        m_Threads = static_cast<Thread*>(memory);
        for (unsigned i = 0; i < workerCount; ++i)
            new (&m_Threads[i]) Thread();
        for (unsigned i = 0; i < workerCount; ++i)
        {
            Thread& thread = m_Threads[i];
            thread.SetName(threadName);
            thread.SetTempAllocatorSize(static_cast<unsigned>(tempAllocatorSize));
            const int processor = firstProcessor < 0 ? -1 : static_cast<int>(1u << ((firstProcessor + i) % 32));
            thread.Run(WorkLoop, this, 0, processor);
        }
    }
    PROFILER_END(&kProfileCreateJobQueue);
}

JobQueue::~JobQueue()
{
    Shutdown(kShutdownImmediate);
}

void JobQueue::Shutdown(ShutdownMode mode)
{
    if (GetShutdownMode() != kShutdownNone)
        return;
    atomic_store_explicit(&m_ShutdownMode, static_cast<int>(mode), Kavex::memory_order_relaxed);
    Wake(m_WorkerCount);

    for (unsigned i = 0; i < m_WorkerCount; ++i)
        m_Threads[i].WaitForExit(true);
    for (unsigned i = 0; i < m_WorkerCount; ++i)
        m_Threads[i].~Thread();
    if (m_Threads != nullptr)
        free_alloc_internal(m_Threads, kMemThread);
    m_Threads = nullptr;

    ReleaseAbandonedWork();

    // The pooled groups and records stay: other queues may be popping from
    // the shared pools this very moment. DestroyJobQueue frees them once
    // every queue has stopped.
    g_GroupPool->Push(m_SentinelGroupID.group->node);

    DestroyAtomicQueue(m_GroupQueue, kMemThread);
    m_GroupQueue = nullptr;
    DestroyAtomicStack(m_TicketPool);
    m_TicketPool = nullptr;
    DestroyAtomicStack(m_HighPriorityStack);
    m_HighPriorityStack = nullptr;
    if (m_ProfilerSlots != nullptr)
        free_alloc_internal(m_ProfilerSlots, kMemThread);
    m_ProfilerSlots = nullptr;
}

void JobQueue::ReleaseAbandonedWork()
{
    // Groups still queued whose jobs never started go back to the pools as
    // if completed (nobody may wait on them any more); spent tickets are
    // dropped. Destroying the queue then frees only its dummy.
    while (AtomicNode* ticket = m_GroupQueue->Dequeue())
    {
        JobGroup* group = TicketGroup(ticket);
        const int version = TicketVersion(ticket);
        FreeAtomicNode(ticket, kMemThread);
        int tag;
        JobInfo* head = static_cast<JobInfo*>(group->list.Load(tag));
        if (head != nullptr && tag == version - 2 && group->list.Clear(head, tag) != nullptr)
        {
            g_JobPool->PushAll(head, group->lastJob);
            group->list.Touch(tag + 2);
            group->count = 0;
            g_GroupPool->Push(group->node);
        }
    }
    for (AtomicNode* ticket = m_TicketPool->PopAll(); ticket != nullptr;)
    {
        AtomicNode* next = atomic_node_detail::LoadNext(ticket);
        FreeAtomicNode(ticket, kMemThread);
        ticket = next;
    }
    // Jobs left on the stack never run; their records go back to the pool.
    AtomicNode* first = m_HighPriorityStack->PopAll();
    if (first != nullptr)
    {
        AtomicNode* last = first;
        while (atomic_node_detail::LoadNext(last) != nullptr)
            last = atomic_node_detail::LoadNext(last);
        g_JobPool->PushAll(first, last);
    }
}

void JobQueue::SetThreadPriority(int priority)
{
    for (unsigned i = 0; i < m_WorkerCount; ++i)
        m_Threads[i].SetPriority(static_cast<ThreadPriority>(priority));
}

void JobQueue::Wake(unsigned n)
{
    if (n > m_WorkerCount)
        n = m_WorkerCount;
    Kavex::FullMemoryBarrier();
    int start;
    int end;
    for (;;)
    {
        start = atomic_load_explicit(&m_WakeCount, Kavex::memory_order_relaxed);
        end = start + static_cast<int>(n);
        if (end > m_WakeMaximum)
            end = m_WakeMaximum;
        if (end == start)
            return;
        if (Kavex::AtomicCompareExchange(&m_WakeCount, end, start))
            break;
    }
    for (int i = start; i < end; ++i)
    {
        if (i < 0)
            m_WakeSemaphore.Signal();
    }
}

void JobQueue::TakeWakeUnit()
{
    int count;
    for (;;)
    {
        count = atomic_load_explicit(&m_WakeCount, Kavex::memory_order_relaxed);
        if (count == INT_MIN + 1)
            return;
        if (Kavex::AtomicCompareExchange(&m_WakeCount, count - 1, count))
            break;
    }
    if (count <= 0)
        m_WakeSemaphore.WaitForSignal();
    Kavex::FullMemoryBarrier();
}

void* JobQueue::WorkLoop(void* argument)
{
    JobQueue* queue = static_cast<JobQueue*>(argument);
    if (queue->m_ProfilerSlots != nullptr)
    {
        const int index = Kavex::AtomicIncrement(&queue->m_NextProfilerSlot);
        WorkerProfilerInfo* slot = &queue->m_ProfilerSlots[index];
        atomic_store_explicit(&slot->frame, -1, Kavex::memory_order_seq_cst);
        // The profiler's thread registration and separate-thread frames
        // come with the profiler; the slot protocol already runs.
        queue->ProcessJobs(slot);
    }
    else
    {
        queue->ProcessJobs(nullptr);
    }
    return nullptr;
}

void JobQueue::ProcessJobs(WorkerProfilerInfo* slot)
{
    Kavex::AtomicIncrement(&m_ActiveWorkerCount);
    while (GetShutdownMode() != kShutdownImmediate)
    {
        if (slot != nullptr && atomic_load_explicit(&slot->frame, Kavex::memory_order_relaxed) >= 0)
            HandleProfilerFrames(slot);
        if (ExecuteJobFromHighPriorityStack())
            continue;
        if (ExecuteWorkerJobFromQueue())
            continue;
        if (GetShutdownMode() == kShutdownWaitForAllJobs)
            break;
        if (GetPendingJobCount() >= GetActiveWorkerCount())
        {
            // Work exists that this worker cannot reach yet: it sits behind
            // a dependency or is being taken by another thread.
            sched_yield();
            continue;
        }
        if (SpinUntilWorkOrTimeout())
            continue;
        if (slot != nullptr)
            PROFILER_BEGIN(&gWaitForJobs);
        Kavex::AtomicDecrement(&m_ActiveWorkerCount);
        TakeWakeUnit();
        Kavex::AtomicIncrement(&m_ActiveWorkerCount);
        if (slot != nullptr)
            PROFILER_END(&gWaitForJobs);
    }
    Kavex::AtomicDecrement(&m_ActiveWorkerCount);
}

bool JobQueue::SpinUntilWorkOrTimeout()
{
    const int64_t deadline = MonotonicNanoseconds() + kSpinBeforeSleepNanoseconds;
    do
    {
        // Long pauses between looks: a thread that waits for the work it
        // has just scheduled usually takes it itself, more cheaply.
        for (int i = 0; i < 32; ++i)
            PauseAWhile();
        if (!m_HighPriorityStack->IsEmpty() || HasQueuedWork() || GetShutdownMode() != kShutdownNone)
            return true;
    } while (MonotonicNanoseconds() < deadline);
    return false;
}

void JobQueue::OnProfilerFrameChanged(unsigned frame)
{
    if (m_ProfilerSlots == nullptr)
        return;
    for (unsigned i = 0; i < m_WorkerCount; ++i)
    {
        int expected = -1;
        atomic_compare_exchange_strong_explicit(&m_ProfilerSlots[i].frame, &expected, static_cast<int32_t>(frame),
                                                Kavex::memory_order_seq_cst, Kavex::memory_order_seq_cst);
    }
    Wake(m_WorkerCount);
}

void JobQueue::HandleProfilerFrames(WorkerProfilerInfo* slot)
{
    const int frame = atomic_load_explicit(&slot->frame, Kavex::memory_order_seq_cst);
    if (frame < 0)
        return;
    // Ending frame `frame` of this thread and beginning the next belong to
    // the profiler; the worker hands the frame on and clears its slot.
    atomic_store_explicit(&slot->frame, -1, Kavex::memory_order_seq_cst);
}

// ---------------------------------------------------------------------------
// Waiting

void JobQueue::WaitForJobGroup(JobGroupID id)
{
    JobGroup* group = id.group;
    if (group == nullptr)
        return;
    const int version = id.version;
    bool sampled = false;

    int tag;
    JobInfo* head = static_cast<JobInfo*>(group->list.Load(tag));
    while (tag == version - 2)
    {
        if (!sampled)
        {
            PROFILER_BEGIN(&gWaitForJobGroup);
            sampled = true;
        }
        if (Steal(group, head, tag, 1) == 1)
        {
            PROFILER_END(&gWaitForJobGroup);
            return;
        }
        head = static_cast<JobInfo*>(group->list.Load(tag));
    }
    tag = TagAcquire(group);
    if (tag != version - 1)
    {
        if (sampled)
            PROFILER_END(&gWaitForJobGroup);
        return;
    }
    if (!sampled)
        PROFILER_BEGIN(&gWaitForJobGroup);

    const int running = tag;
    const bool mainThread = Thread::CurrentThreadIsMainThread();
    int64_t blockAfter = 0;
    do
    {
        if (HelpWithOneJob())
        {
        }
        else if (mainThread)
        {
            // A short group is over sooner than a sleep and a wake-up.
            const int64_t now = MonotonicNanoseconds();
            if (blockAfter == 0)
                blockAfter = now + kSpinBeforeSleepNanoseconds;
            if (now < blockAfter)
            {
                PauseAWhile();
                continue;
            }
            // Nothing to help with: sleep until the completing thread
            // signals this thread's own semaphore.
            ThreadSpecificValue<Semaphore*>& slot = SemaphoreOfThread();
            Semaphore* semaphore = slot;
            if (semaphore == nullptr)
            {
                semaphore = KAVEX_NEW(Semaphore, kMemThread)();
                slot = semaphore;
            }
            if (SignalOnFinish(id, semaphore))
                semaphore->WaitForSignal();
        }
        else
        {
            // Other threads never block: a waiting worker keeps running the
            // jobs that reach the high-priority stack.
            AtomicList::Relax();
        }
    } while (TagAcquire(group) == running);
    PROFILER_END(&gWaitForJobGroup);
}

bool JobQueue::SignalOnFinish(JobGroupID id, Semaphore* semaphore)
{
    JobGroup* group = id.group;
    if (group == nullptr)
        return false;
    int tag;
    JobInfo* head = static_cast<JobInfo*>(group->list.Load(tag));
    if (tag == id.version - 2 && head != nullptr && group->list.Clear(head, tag) != nullptr)
    {
        if (IsRealDependency(group->dependency))
            ScheduleDependencies(group, head, group->lastJob);
        else
            PushHighPriority(head, group->lastJob);
    }
    tag = TagAcquire(group);
    if (tag != id.version - 1)
        return false;

    JobInfo* record = NewJobRecord();
    record->SetJob(SignalSemaphore, semaphore);
    record->SetIndexWord(0);
    record->group = nullptr;
    if (group->list.Add(record, record, tag))
        return true;
    g_JobPool->Push(record);
    return false;
}

// ---------------------------------------------------------------------------
// The main queue

void CreateJobQueue(const char* profilerGroupName, const char* threadName, int workerCount)
{
    JobQueue::g_GroupPool = CreateAtomicStack();
    JobQueue::g_JobPool = CreateAtomicStack();
    Thread::SetCurrentThreadProcessor(0);

    if (workerCount == -1)
        workerCount = systeminfo::GetProcessorCount() - 1;
    if (workerCount < 0)
        workerCount = 0;
    if (workerCount > 128)
        workerCount = 128;
    if (workerCount == 0)
        workerCount = 1;
    g_Queue = KAVEX_NEW_ALIGNED(JobQueue, kMemThread, 64)(static_cast<unsigned>(workerCount), 0x40000, 1, 3, profilerGroupName,
                                              threadName);
}

void DestroyJobQueue()
{
    if (g_Queue != nullptr)
        KAVEX_DELETE(g_Queue, kMemThread);
    g_Queue = nullptr;
    if (JobQueue::g_JobPool == nullptr)
        return;
    FreePools();
    DestroyAtomicStack(JobQueue::g_JobPool);
    DestroyAtomicStack(JobQueue::g_GroupPool);
    JobQueue::g_JobPool = nullptr;
    JobQueue::g_GroupPool = nullptr;
}

bool JobQueueCreated()
{
    return g_Queue != nullptr;
}

JobQueue* GetJobQueue()
{
    return g_Queue;
}
