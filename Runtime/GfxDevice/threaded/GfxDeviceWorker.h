#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "Runtime/GfxDevice/GfxDeviceRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/threaded/CreateGpuProgramQueue.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

class ThreadedDisplayList;
class ThreadedStreamBuffer;
struct GfxTimerQueryState;

// The render thread's side of a client: it owns the real device, reads the
// client's command stream and runs each command on the device, and offers
// the semaphores the client waits on for results, presents and fences.
//
// Threads: the render thread runs Run (or, single-threaded, the client's
// thread runs display lists through CallImmediate); the client's thread
// waits on the semaphores and reads the fence counter, the last presented
// frame and the statistics copy (under its mutex). Every other member is
// the render thread's.
//
// A stream the worker cannot read (an id that is no command, or one no
// handler runs) stops it: the error is logged once, nothing after the id is
// interpreted, the device reads invalid, and from then on the worker only
// discards what is written, so a writer never blocks on a full ring and the
// client's waits return (IsStreamStopped).
class GfxDeviceWorker
{
public:
    // The semaphores, by index.
    enum EventType
    {
        kEventTypePresent = 0,
        kEventTypeConstructionFinished = 1,
        kEventTypeCPUFence = 2,
        kEventTypeLockstep = 3,
        kEventTypeReply = 4,
        kEventTypeCount = 5
    };
    // The ring's read position is handed back after this many commands.
    static const uint32_t kReleaseInterval = 128;
    // The render thread's temporary allocator.
    static const unsigned kRenderThreadTempAllocatorSize = 0x40000;

    GfxDeviceWorker(int depthCapacity, ThreadedStreamBuffer* ring);
    // Joins the render thread (which must have run the quit command, or be
    // stopped and told to quit), then destroys the real device.
    virtual ~GfxDeviceWorker();

    // Reports an id no handler ran ("Gfx command not handled: ...") and
    // stops the stream; consumes nothing.
    virtual void RunCommandExt(int lastCommand, int command, ThreadedStreamBuffer& stream);
    // -1: no processor affinity.
    virtual int GetDeviceWorkerProcessor() const { return -1; }
    // Normal: the thread keeps the priority it was created with.
    virtual ThreadPriority GetDeviceWorkerPriority() const { return kThreadPriorityNormal; }
    // The run loop, until the quit command (or until told to quit once the
    // stream stopped).
    virtual void Run();

    // Makes the real device (CreateRealGfxDevice) and records it as the
    // process's real device; with startThread, starts the render thread
    // "KavexGfxDeviceWorker" and hands the device to it. Null when the
    // device could not be made (no thread is started then).
    GfxThreadableDevice* Startup(GfxDeviceRenderer renderer, bool startThread, bool option);
    // As Startup with a device made by the caller (the worker takes it
    // over), and the thread's temporary allocator left as it is.
    GfxThreadableDevice* StartupTests(GfxThreadableDevice* device, bool startThread, bool option);
    // The render thread's entry point; `worker` is the worker.
    static void* RunGfxDeviceWorker(void* worker);

    // Reads one command from `stream` and runs it; false when the stream
    // stopped on it.
    bool RunCommand(ThreadedStreamBuffer& stream);
    // Runs a display list on the calling thread up to its return, holding a
    // reference meanwhile; then the stream that was current goes on. Lists
    // run inside one another up to the call-depth capacity; a deeper call
    // is logged and dropped.
    void CallImmediate(ThreadedDisplayList* list);

    // The timer queries measured whose results were not stored yet; the
    // render thread's (or, while the client owns the device, the client's).
    std::deque<GfxTimerQueryState*>& GetPendingTimerQueries() { return m_PendingTimerQueries; }
    // Stores the results of the oldest queries while they have one.
    void PollTimerQueries();
    // Asks the oldest query once (waiting for the GPU with `wait`); whether
    // its result was stored.
    bool PollNextTimerQuery(bool wait);

    // The reply semaphore.
    void Signal() { SignalEvent(kEventTypeReply); }
    void WaitForSignal() { WaitForEvent(kEventTypeReply); }
    void SignalEvent(EventType type) { m_Events[type].Signal(); }
    // Waits for one signal of the semaphore; returns at once, without
    // taking one, when the stream stopped (nobody would signal).
    void WaitForEvent(EventType type);
    void LockstepWait() { WaitForEvent(kEventTypeLockstep); }
    // Signals the lockstep semaphore outside display lists.
    void DoLockstep(int command, int lastCommand);
    // Returns once the render thread passed the fence (signed 32-bit
    // difference, so the counter may wrap) or the stream stopped.
    void WaitOnCPUFence(uint32_t fence);
    uint32_t GetPassedCPUFence() const { return atomic_load_explicit(&m_CPUFence, Kavex::memory_order_acquire); }
    // Whether `frame` is the counter of the last PresentFrame run.
    bool DidPresentFrame(uint32_t frame) const;
    // The statistics of the last SynchronizeStats command.
    void GetLastFrameStats(GfxDeviceStats& stats);

    // The reader side of bulk data: by pointer, the writer's address;
    // else the bytes, streamed into the scratch array (or read in place
    // when copied inline). Valid until ReadBufferDataComplete, which frees
    // the scratch array.
    const void* ReadBufferData(ThreadedStreamBuffer& stream, uint32_t size, bool byPointer);
    void ReadBufferDataComplete();

    GfxThreadableDevice* GetRealDevice() const { return m_Device; }
    bool IsThreaded() const { return m_Thread != nullptr; }
    bool OwnsDevice() const { return m_OwnsDevice; }
    // True once a stream the worker could not read stopped it.
    bool IsStreamStopped() const { return atomic_load_explicit(&m_StreamStopped, Kavex::memory_order_acquire) != 0; }
    // Lets a stopped render thread leave its discarding loop; the client's
    // destructor calls it (and writes one word to wake the thread) in place
    // of the quit command.
    void QuitStoppedStream();
    int GetLastCommand() const { return m_LastCommand; }
    // Tests only: when set, called with the id of every command a worker
    // ran, on the thread that ran it, right after it ran. Null by default;
    // set it before the client is made and clear it after it is destroyed,
    // so that the render thread's start and join order the accesses.
    typedef void (*CommandObserver)(int32_t id);
    static CommandObserver s_CommandObserver;
    // Requests for GPU programs from other threads, served by the
    // CreateGpuProgram command.
    CreateGpuProgramQueue& GetCreateGpuProgramQueue() { return m_CreateGpuProgramQueue; }
    // The ring's wait callback while a frame is profiled: the reader's time
    // spent waiting for commands shows as "Gfx.WaitForCommands".
    static void GfxDeviceWorkerWaitCallback(bool waiting);
    int GetCallDepth() const { return m_CallDepth; }
    int GetCallDepthCapacity() const { return m_DepthCapacity; }

protected:
    // The handlers of each domain's commands, asked in this order for every
    // id the worker does not run itself. Each reads the payload from
    // GetCommandStream() and returns false, having read nothing, for an id
    // it does not handle.
    bool RunProgramCommand(GfxCommand command);
    bool RunBufferCommand(GfxCommand command);
    bool RunSurfaceCommand(GfxCommand command);
    bool RunTextureCommand(GfxCommand command);
    bool RunDisplayListCommand(GfxCommand command);
    bool RunTimerCommand(GfxCommand command);
    bool RunDynamicVBOCommand(GfxCommand command);
    bool RunShaderCommand(GfxCommand command);
    bool RunComputeCommand(GfxCommand command);
    bool RunChainCommand(GfxCommand command);

    // The stream the command being run came from.
    ThreadedStreamBuffer& GetCommandStream() { return *m_CommandStream; }

    // The commands of frames, state, fences, ownership, statistics and
    // immediate mode; false for any other id.
    bool RunCoreCommand(GfxCommand command);
    // Discards the ring's data until QuitStoppedStream.
    void DiscardStoppedStream();
    void StopStream(int command);

    dynamic_array<uint8_t> m_ScratchData;
    Semaphore m_Events[kEventTypeCount];
    Mutex m_StatsMutex;
    GfxDeviceStats m_Stats; // as of the last SynchronizeStats, under m_StatsMutex
    std::deque<GfxTimerQueryState*> m_PendingTimerQueries;
    GfxThreadableDevice* m_Device = nullptr;
    Thread* m_Thread = nullptr;
    ThreadedStreamBuffer* m_CurrentStream;
    ThreadedStreamBuffer* m_Ring;
    ThreadedDisplayList** m_CallStack = nullptr;
    ThreadedStreamBuffer* m_CallStreams = nullptr; // m_DepthCapacity read-only views
    int m_CallDepth = 0;
    int m_DepthCapacity;
    volatile uint32_t m_CPUFence = 0;
    volatile uint32_t m_LastPresentedFrame = 0;
    bool m_OwnsDevice = true;
    bool m_Quit = false;
    CreateGpuProgramQueue m_CreateGpuProgramQueue;
    int m_LastCommand = 0;
    ThreadedStreamBuffer* m_CommandStream = nullptr;
    // Commands being run, nested through display-list calls.
    int m_RunDepth = 0;
    // The hand-over of the device: its signal waits until the outermost
    // command's bookkeeping is written, since the thread it wakes then runs
    // commands on this worker itself.
    bool m_SignalAfterCommand = false;
    volatile Kavex::atomic_word m_StreamStopped = 0;
    volatile Kavex::atomic_word m_QuitStoppedStream = 0;
};

GfxDeviceWorker* CreateGfxDeviceWorker(int depthCapacity, ThreadedStreamBuffer* ring);
