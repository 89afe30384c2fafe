#pragma once

#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/File/OpenFileCache.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

// One read of `size` bytes at `offset` of a file, handed to the read
// manager. Owned by the caller, who keeps it alive and its fields unchanged
// from the request until the status has left kInProgress. The manager
// writes only `status` (under its queue mutex) and `waiting` (set under it
// by WaitDone, cleared by the waiter once woken).
struct AsyncReadCommand
{
    enum Status : int32_t
    {
        kCompleted = 0,  // all `size` bytes are in `buffer`
        kInProgress = 1, // queued or being read
        kFailed = 2,     // no file, fewer bytes than `size`, a non-zero reserved word, or shut down
        kNotStarted = 3  // never requested, or released by its owner; the manager never sets it
    };

    AsyncReadCommand()
        : buffer(nullptr), size(0), offset(0), status(kNotStarted), reserved(0), userData(nullptr), waiting(false)
    {
    }
    AsyncReadCommand(const AsyncReadCommand&) = delete;
    AsyncReadCommand& operator=(const AsyncReadCommand&) = delete;

    core::string fileName; // as File::Open takes it
    void* buffer;          // holds at least `size` bytes
    uint32_t size;
    uint32_t offset;
    Status status;
    // Zero as built; the manager fails a command whose word is not zero
    // without reading.
    uint32_t reserved;
    void* userData; // the caller's own; never touched by the manager
    bool waiting;   // a thread is blocked in WaitDone on this command
    Semaphore doneSemaphore;
};

// Reads files on a thread of its own ("AsyncReadManager"), serving commands
// strictly in the order of their requests, through a cache of open files.
// Requests come from any thread. The worker holds at most one of the two
// mutexes at a time; every read through the cache, on the worker and in
// SyncRequest, holds the file cache mutex, so no file is read by two threads
// at once or closed in the middle of a read.
//
// At destruction the worker stops reading: commands it has not read yet and
// commands still queued end kFailed, their waiters woken, and requests made
// once destruction has begun fail at once.
class AsyncReadManagerThreaded : public IProfilerThreadListener
{
public:
    // Starts the worker thread last.
    explicit AsyncReadManagerThreaded(const MemLabelId& label);
    // Stops and joins the worker, then fails what is left (see above).
    ~AsyncReadManagerThreaded() override;

    // Stores the frame for the worker and wakes it; any thread.
    void OnProfilerFrameChanged(unsigned frameIndex) override;

    // Queues the command (status kInProgress) and wakes the worker.
    void Request(AsyncReadCommand* command);
    // Returns once the command is no longer kInProgress; at once for a
    // command that was never requested or has finished.
    void WaitDone(AsyncReadCommand* command);
    // Reads on the calling thread and sets kCompleted or kFailed directly;
    // the command need not have been requested. The caller makes sure the
    // command is not queued at the same time.
    void SyncRequest(AsyncReadCommand* command);
    // Under the queue mutex: stores the status and wakes a waiter; the
    // command is not touched once the status is visible.
    void SetStatusInternal(AsyncReadCommand* command, AsyncReadCommand::Status status);

    // Closes the cached file of that name (nothing when it is not cached),
    // never in the middle of a read, so that the caller may replace or
    // delete the file.
    void ForceCloseFile(const core::string& fileName);
    void ForceCloseAllFiles();

    static void* StaticThreadEntry(void* manager);

    AsyncReadManagerThreaded(const AsyncReadManagerThreaded&) = delete;
    AsyncReadManagerThreaded& operator=(const AsyncReadManagerThreaded&) = delete;

private:
    friend struct AsyncReadManagerTestAccess;

    void ThreadEntry();
    // Returns once a request may be pending, the profiler frame may have
    // changed or the worker is asked to quit: spins a while, then sleeps.
    void WaitForWork();
    void FollowProfilerFrame();
    // Reads through the cache under the file cache mutex; kFailed without
    // reading once the worker was asked to quit.
    AsyncReadCommand::Status ReadThroughCache(AsyncReadCommand* command);

    dynamic_array<AsyncReadCommand*> m_PendingCommands;
    Mutex m_QueueMutex;
    Thread m_Thread;
    Semaphore m_WorkSemaphore;
    OpenFileCache m_Cache;
    Mutex m_FileCacheMutex;
    volatile int32_t m_CurrentProfilerFrame;   // the worker's own; -1 for none
    volatile int32_t m_RequestedProfilerFrame; // written by the profiler's thread
    // The size of the pending list, written under the queue mutex, read
    // without it by the idle worker.
    volatile int32_t m_PendingCount;
    // Under the queue mutex: the worker blocks, or is about to block, on the
    // work semaphore; the next request clears it and signals. Requests that
    // find the worker awake do not signal, so the semaphore never piles up
    // wake-ups that would each cost the worker an idle spin.
    bool m_WorkerSleeping;
};

// The process's one manager. InitializeAsyncReadManager creates it (an
// allocation root "AsyncReadManager" under kMemFile) and starts its thread;
// CleanupAsyncReadManager destroys it. Both on the main thread.
void InitializeAsyncReadManager();
void CleanupAsyncReadManager();
// Null while no manager exists.
AsyncReadManagerThreaded* GetAsyncReadManager();

// The manager's operations on the instance. Without a manager a request
// ends kFailed at once, and closing files does nothing.
void AsyncReadRequest(AsyncReadCommand* command);
void AsyncReadWaitDone(AsyncReadCommand* command);
void SyncReadRequest(AsyncReadCommand* command);
void AsyncReadForceCloseFile(const core::string& fileName);
void AsyncReadForceCloseAllFiles();
