#include "Runtime/File/AsyncReadManager.h"

#include <sched.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/Assertions.h"
#include "Runtime/Misc/MonotonicClock.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"

static ProfilerInformation gAsyncReadSyncRequest("AsyncReadManager.SyncRequest", kProfilerLoading);

static AsyncReadManagerThreaded* gAsyncReadManager = nullptr;

namespace
{
const int kPendingReserve = 16;
const int kSeparateThreadProfilerMode = 2;
const int kNoProfilerFrame = -1;

// WaitDone's first look at the status runs without the queue mutex, beside
// the worker's locked store: both go through this word, whole and atomic.
typedef volatile int32_t __attribute__((may_alias)) StatusWord;
static_assert(sizeof(AsyncReadCommand::Status) == sizeof(int32_t), "the status is one 32-bit word");

AsyncReadCommand::Status LoadCommandStatus(const AsyncReadCommand* command)
{
    const StatusWord* word = reinterpret_cast<const StatusWord*>(&command->status);
    return static_cast<AsyncReadCommand::Status>(atomic_load_explicit(word, Kavex::memory_order_acquire));
}

void StoreCommandStatus(AsyncReadCommand* command, AsyncReadCommand::Status status)
{
    StatusWord* word = reinterpret_cast<StatusWord*>(&command->status);
    atomic_store_explicit(word, static_cast<int32_t>(status), Kavex::memory_order_release);
}

// How long a waiter looks at its command's status, and the idle worker at
// the queue, before they block on a semaphore. A hot-cache read of a
// megabyte takes well under the waiter's budget; the worker's budget covers
// the gap between a loader's waits and its next requests. Within them a
// read costs no wake-up through the kernel, which on a loaded machine takes
// longer than the read.
const uint64_t kWaiterSpinNanoseconds = 200 * 1000;
const uint64_t kWorkerSpinNanoseconds = 50 * 1000;

// Spins until `done` holds or the budget has passed; true when it held.
// Between rounds the thread yields: on a machine with more runnable threads
// than processors the thread it waits for may need this very processor.
template<class Condition>
bool SpinUntil(Condition done, uint64_t budgetNanoseconds)
{
    const uint64_t start = GetMonotonicTicks();
    for (;;)
    {
        for (int i = 0; i < 64; ++i)
        {
            if (done())
                return true;
            Kavex::AtomicPause();
        }
        if (MonotonicTicksToNanoseconds(GetMonotonicTicks() - start) >= budgetNanoseconds)
            return done();
        sched_yield();
    }
}

// Stores a final status; the caller holds the queue mutex. A waiter that
// sees the status while it spins returns without that mutex, and its
// command may be gone at once, so `waiting` is read before the store and
// nothing of the command after it, except the semaphore of a waiter that
// blocks on it and so cannot leave before the signal.
void FinishCommandLocked(AsyncReadCommand* command, AsyncReadCommand::Status status)
{
    const bool wake = command->waiting;
    StoreCommandStatus(command, status);
    if (wake)
        command->doneSemaphore.Signal();
}

AsyncReadCommand::Status ReadCommandFromFile(File* file, AsyncReadCommand* command)
{
    if (file == nullptr)
        return AsyncReadCommand::kFailed;
    const uint32_t read = file->Read(command->offset, command->buffer, command->size);
    return read == command->size ? AsyncReadCommand::kCompleted : AsyncReadCommand::kFailed;
}
} // namespace

AsyncReadManagerThreaded::AsyncReadManagerThreaded(const MemLabelId& label)
    : m_PendingCommands(label), m_Cache(label), m_CurrentProfilerFrame(kNoProfilerFrame),
      m_RequestedProfilerFrame(kNoProfilerFrame), m_PendingCount(0), m_WorkerSleeping(false)
{
    m_PendingCommands.reserve(kPendingReserve);
    m_Thread.SetName("AsyncReadManager");
    m_Thread.Run(StaticThreadEntry, this);
}

AsyncReadManagerThreaded::~AsyncReadManagerThreaded()
{
    m_Thread.SignalQuit();
    m_WorkSemaphore.Signal();
    m_Thread.WaitForExit(false);

    // Requests that the worker never took: their owners may be blocked in
    // WaitDone and must not wait for a read that will not come. Requests
    // made from now on see the quit flag under the same mutex and fail.
    Mutex::AutoLock lock(m_QueueMutex);
    for (size_t i = 0; i < m_PendingCommands.size(); ++i)
    {
        FinishCommandLocked(m_PendingCommands[i], AsyncReadCommand::kFailed);
    }
    m_PendingCommands.resize_uninitialized(0);
}

void* AsyncReadManagerThreaded::StaticThreadEntry(void* manager)
{
    static_cast<AsyncReadManagerThreaded*>(manager)->ThreadEntry();
    return nullptr;
}

void AsyncReadManagerThreaded::OnProfilerFrameChanged(unsigned frameIndex)
{
    atomic_store_explicit(&m_RequestedProfilerFrame, static_cast<int32_t>(frameIndex), Kavex::memory_order_release);
    m_WorkSemaphore.Signal();
}

void AsyncReadManagerThreaded::FollowProfilerFrame()
{
    const int32_t requested = atomic_load_explicit(&m_RequestedProfilerFrame, Kavex::memory_order_acquire);
    if (requested == m_CurrentProfilerFrame)
        return;
    if (m_CurrentProfilerFrame != kNoProfilerFrame)
    {
        profiler_set_active_separate_thread(false);
        profiler_end_frame_separate_thread(requested);
    }
    m_CurrentProfilerFrame = requested;
    profiler_begin_frame_separate_thread(kSeparateThreadProfilerMode);
    profiler_set_active_separate_thread(true);
}

AsyncReadCommand::Status AsyncReadManagerThreaded::ReadThroughCache(AsyncReadCommand* command)
{
    Mutex::AutoLock lock(m_FileCacheMutex);
    // Looked at under the lock: a worker that waited here for a long
    // SyncRequest may find that destruction has begun meanwhile.
    if (m_Thread.IsQuitSignaled())
        return AsyncReadCommand::kFailed;
    return ReadCommandFromFile(m_Cache.OpenCached(command->fileName), command);
}

void AsyncReadManagerThreaded::ThreadEntry()
{
    profiler_initialize_thread("Loading", "AsyncRead", this);
    dynamic_array<AsyncReadCommand*> commands(kMemFile);
    commands.reserve(kPendingReserve);

    while (!m_Thread.IsQuitSignaled())
    {
        WaitForWork();
        FollowProfilerFrame();
        {
            Mutex::AutoLock lock(m_QueueMutex);
            commands.assign(m_PendingCommands.begin(), m_PendingCommands.end());
            m_PendingCommands.resize_uninitialized(0);
            atomic_store_explicit(&m_PendingCount, 0, Kavex::memory_order_relaxed);
        }
        for (size_t i = 0; i < commands.size(); ++i)
        {
            AsyncReadCommand* command = commands[i];
            const AsyncReadCommand::Status status =
                command->reserved != 0 ? AsyncReadCommand::kFailed : ReadThroughCache(command);
            SetStatusInternal(command, status);
        }
        commands.resize_uninitialized(0);
    }

    profiler_set_active_separate_thread(false);
    profiler_end_frame_separate_thread(m_CurrentProfilerFrame);
    profiler_cleanup_thread(this);
}

void AsyncReadManagerThreaded::WaitForWork()
{
    if (SpinUntil(
            [this] {
                return atomic_load_explicit(&m_PendingCount, Kavex::memory_order_acquire) != 0 ||
                       m_Thread.IsQuitSignaled();
            },
            kWorkerSpinNanoseconds))
        return;
    {
        // Decided under the queue mutex, where Request looks at the flag:
        // a request either is seen here or finds the worker asleep and
        // signals it.
        Mutex::AutoLock lock(m_QueueMutex);
        if (m_PendingCommands.size() != 0)
            return;
        m_WorkerSleeping = true;
    }
    m_WorkSemaphore.WaitForSignal();
}

void AsyncReadManagerThreaded::SetStatusInternal(AsyncReadCommand* command, AsyncReadCommand::Status status)
{
    Mutex::AutoLock lock(m_QueueMutex);
    FinishCommandLocked(command, status);
}

void AsyncReadManagerThreaded::Request(AsyncReadCommand* command)
{
    AssertMsg(LoadCommandStatus(command) != AsyncReadCommand::kInProgress,
              "An asynchronous read command is requested again before its read has ended");
    AssertMsg(command->buffer != nullptr || command->size == 0, "An asynchronous read command has no buffer");
    bool wake = false;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        if (m_Thread.IsQuitSignaled())
        {
            FinishCommandLocked(command, AsyncReadCommand::kFailed);
            return;
        }
        StoreCommandStatus(command, AsyncReadCommand::kInProgress);
        m_PendingCommands.push_back(command);
        atomic_store_explicit(&m_PendingCount, static_cast<int32_t>(m_PendingCommands.size()),
                              Kavex::memory_order_release);
        wake = m_WorkerSleeping;
        m_WorkerSleeping = false;
    }
    if (wake)
        m_WorkSemaphore.Signal();
}

void AsyncReadManagerThreaded::WaitDone(AsyncReadCommand* command)
{
    if (SpinUntil([command] { return LoadCommandStatus(command) != AsyncReadCommand::kInProgress; },
                  kWaiterSpinNanoseconds))
        return;
    m_QueueMutex.Lock();
    if (LoadCommandStatus(command) != AsyncReadCommand::kInProgress)
    {
        m_QueueMutex.Unlock();
        return;
    }
    command->waiting = true;
    m_QueueMutex.Unlock();
    command->doneSemaphore.WaitForSignal();
    // Without the manager's lock: the thread that signalled read `waiting`
    // for the last time before it signalled, and the manager may be gone
    // by now when the signal came from its destruction.
    command->waiting = false;
}

void AsyncReadManagerThreaded::SyncRequest(AsyncReadCommand* command)
{
    AssertMsg(LoadCommandStatus(command) != AsyncReadCommand::kInProgress,
              "A read command is read at once while it is queued");
    AssertMsg(command->buffer != nullptr || command->size == 0, "A read command has no buffer");
    profiler_begin_object(&gAsyncReadSyncRequest, 0);
    AsyncReadCommand::Status status = AsyncReadCommand::kFailed;
    if (command->reserved == 0)
    {
        Mutex::AutoLock lock(m_FileCacheMutex);
        status = ReadCommandFromFile(m_Cache.OpenCached(command->fileName), command);
    }
    StoreCommandStatus(command, status);
    profiler_end(&gAsyncReadSyncRequest);
}

void AsyncReadManagerThreaded::ForceCloseFile(const core::string& fileName)
{
    Mutex::AutoLock lock(m_FileCacheMutex);
    m_Cache.ForceClose(fileName);
}

void AsyncReadManagerThreaded::ForceCloseAllFiles()
{
    Mutex::AutoLock lock(m_FileCacheMutex);
    m_Cache.ForceCloseAll();
}

// ---------------------------------------------------------------------------
// The process's instance

void InitializeAsyncReadManager()
{
    if (gAsyncReadManager != nullptr)
        return;
    // The allocation becomes the current root while the manager is built,
    // so the label taken here names it and the manager's own blocks belong
    // to it.
    gAsyncReadManager = KAVEX_NEW_AS_ROOT(AsyncReadManagerThreaded, kMemFile, "Managers",
                                          "AsyncReadManager")(SetCurrentMemoryOwner(kMemFile));
    pop_allocation_root();
}

void CleanupAsyncReadManager()
{
    KAVEX_DELETE(gAsyncReadManager, kMemFile);
    gAsyncReadManager = nullptr;
}

AsyncReadManagerThreaded* GetAsyncReadManager()
{
    return gAsyncReadManager;
}

void AsyncReadRequest(AsyncReadCommand* command)
{
    if (gAsyncReadManager != nullptr)
        gAsyncReadManager->Request(command);
    else
        StoreCommandStatus(command, AsyncReadCommand::kFailed);
}

void AsyncReadWaitDone(AsyncReadCommand* command)
{
    if (gAsyncReadManager != nullptr)
        gAsyncReadManager->WaitDone(command);
}

void SyncReadRequest(AsyncReadCommand* command)
{
    if (gAsyncReadManager != nullptr)
        gAsyncReadManager->SyncRequest(command);
    else
        StoreCommandStatus(command, AsyncReadCommand::kFailed);
}

void AsyncReadForceCloseFile(const core::string& fileName)
{
    if (gAsyncReadManager != nullptr)
        gAsyncReadManager->ForceCloseFile(fileName);
}

void AsyncReadForceCloseAllFiles()
{
    if (gAsyncReadManager != nullptr)
        gAsyncReadManager->ForceCloseAllFiles();
}
