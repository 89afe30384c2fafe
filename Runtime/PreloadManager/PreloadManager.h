#pragma once

#include <cstdint>

#include "Runtime/PreloadManager/PreloadManagerOperation.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

// Runs asynchronous load and unload operations: each operation's Perform on
// the manager's loading thread "KavexPreload", picked by priority (highest
// first; among equals the one queued first), and its integration on the
// main thread, strictly in picking order, within a per-frame budget that the
// loading thread's priority sets (GetTimeSliceTimeout).
//
// Queues: m_Queue holds operations not yet picked; m_IntegrationQueue the
// picked ones, its head the one being integrated. Each holds one reference
// of the operation; the reference moves with it and is dropped when the
// operation completes (or when Stop drops unpicked operations).
//
// Threads: AddToQueue from any thread; Run and the loading-thread steps on
// the loading thread; everything else on the main thread. m_QueueMutex
// guards both queues and is never held while an operation's own code runs.
// An operation that disallows parallel execution keeps the loading thread
// waiting after its Perform until the main thread has integrated it.
//
// Lifetime: the loading thread starts on the first integration step that
// finds queued work and runs until Stop; after Stop a later step starts it
// again.
class PreloadManager : public IProfilerThreadListener
{
public:
    // Bits of UpdatePreloadingSingleStep's flags.
    enum UpdatePreloadingFlags
    {
        kStopping = 1,            // the manager shuts down
        kWaitForAllOperations = 2 // a caller waits for every operation
    };

    // The loading thread's stack and temporary allocator, in bytes.
    static const size_t kLoadingThreadStackSize = 256 * 1024;
    static const unsigned kLoadingThreadTempAllocatorSize = 256 * 1024;

    PreloadManager();
    ~PreloadManager() override;

    void OnProfilerFrameChanged(unsigned frameIndex) override;

    // Takes a reference to the operation, queues it and wakes the loading
    // thread. Any thread.
    void AddToQueue(PreloadManagerOperation* operation);

    // The per-frame step ("EarlyUpdate.UpdatePreloading"): integrates within
    // the budget, completing as many operations as fit; a queued operation
    // that must complete next frame turns it into a full wait.
    void UpdatePreloading();
    // One integration step; true when it completed an operation.
    bool UpdatePreloadingSingleStep(int flags, int milliseconds);
    // Blocks (stepping integration as each Perform ends, at least every
    // 10 ms, scene activation ignored) until both queues are empty, with the
    // loading thread at high priority.
    void WaitForAllAsyncOperationsToComplete();

    // Starts the loading thread when it is not running, work is queued and
    // the manager is not stopping.
    void LaunchLoadingThreadIfNeeded(bool stopping);
    bool IsThreadRunning() const { return m_LoadingThread.IsRunning(); }
    // True while either queue holds an operation.
    bool IsLoadingOrQueued();

    ThreadPriority GetThreadPriority() const { return m_LoadingThread.GetPriority(); }
    void SetThreadPriority(ThreadPriority priority) { m_LoadingThread.SetPriority(priority); }
    // The main thread's integration budget per frame, in milliseconds.
    int GetTimeSliceTimeout() const;

    // Stops the loading thread. Unless cancelled, operations already picked
    // are integrated to completion first (scene activation ignored). Unpicked
    // operations are dropped without calling their completion hooks. A
    // cancelled stop integrates nothing and releases a loading thread that
    // waits for an integration, so it always returns.
    void Stop();
    // Makes the next Stop a cancelled one.
    void SetCancelled(bool cancelled) { m_Cancelled = cancelled; }

    // The head of the integration queue, or null. Main thread.
    PreloadManagerOperation* PeekIntegrateQueue();
    void PushIntegrateQueue(PreloadManagerOperation* operation);
    void PopIntegrateQueue(PreloadManagerOperation* operation);

    // Loading thread: picks the next operation (moving it to the integration
    // queue) and performs it.
    PreloadManagerOperation* PrepareProcessingPreloadOperation();
    // domain: the scripting domain the Perform runs attached to, or null.
    void ProcessSingleOperation(void* domain);

    // How often a full wait or a stop has waited for the loading thread's
    // progress so far (for inspection). Main thread.
    unsigned GetIdleWaitCount() const { return m_IdleWaits; }

    // The loading thread's OS-level thread (for inspection), 0 when none.
    ThreadId GetLoadingThreadId() const { return m_LoadingThread.GetThreadId(); }

    PreloadManager(const PreloadManager&) = delete;
    PreloadManager& operator=(const PreloadManager&) = delete;

private:
    static void* Run(void* manager);
    void Run();
    bool HasAnyMustCompleteNextFrame();
    // After a step of a full wait or a stop that completed nothing: true
    // (and `steppedAgain` set to it) when the head operation is performed,
    // so only the main thread's next step can move it, and it has not been
    // stepped again at once before. Main thread.
    bool StepAgainAtOnce(PreloadManagerOperation*& steppedAgain);
    // One wait of a full wait or a stop for the loading thread's progress.
    void IdleWaitForProgress();

    Thread m_LoadingThread;
    Semaphore m_WorkSemaphore;
    Semaphore m_IntegrationSemaphore;
    // Signalled by the loading thread when an operation's Perform ends and
    // when the thread ends: the main thread's waits step on it.
    Semaphore m_ProgressSemaphore;
    Mutex m_QueueMutex;
    Mutex m_PauseMutex;
    dynamic_array<PreloadManagerOperation*> m_Queue;
    dynamic_array<PreloadManagerOperation*> m_IntegrationQueue;
    void* m_ScriptingDomain;
    bool m_Cancelled;
    unsigned m_IdleWaits = 0;
    int32_t m_ProfilerFrame;
    volatile int32_t m_RequestedProfilerFrame;
    // The operation the loading thread waits to see integrated, or null.
    // Whoever takes it out signals m_IntegrationSemaphore, exactly once.
    PreloadManagerOperation* volatile m_AwaitingIntegration;
};

// The process-wide manager, made on first use (the main thread's first call
// makes it).
PreloadManager& GetPreloadManager();
// Stops the manager when it exists (the player's quit notification).
void StopPreloadManager();
// Raises the persistent manager's abort flag, then stops without integrating.
void CancelAndStopPreloadManager();
// Destroys the manager (player clean-up); the next GetPreloadManager makes a
// new one.
void ReleasePreloadManager();

// The player-loop step "EarlyUpdate.UpdatePreloading".
void EarlyUpdateUpdatePreloading();
