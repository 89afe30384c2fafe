#pragma once

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

// The requests to create GPU programs on the render thread. A requester
// pushes its request, writes the drain command (10180) into its own live
// queue and waits on the request's semaphore; the render thread creates
// every queued program in queue order, stores each result and signals.
//
// Thread contract: any number of requesting threads, one draining thread
// (the render thread, or the requester once that thread stopped for good).
class CreateGpuProgramQueue
{
public:
    // One request: the program type, a private copy of the program bytes,
    // the caller's output record and result slot. Made and destroyed by the
    // requester (kMemTempJobAlloc); the semaphore is signalled once the
    // result is stored.
    struct Command
    {
        Command(ShaderGpuProgramType type, const dynamic_array<uint8_t>& source, CreateGpuProgramOutput* output,
                GpuProgram** result);

        ShaderGpuProgramType type;
        dynamic_array<uint8_t> source;
        CreateGpuProgramOutput* output;
        GpuProgram** result;
        Semaphore semaphore;
    };

    CreateGpuProgramQueue();
    // Requests still queued are not served (their requesters have been
    // answered by AbandonAll, or never waited).
    ~CreateGpuProgramQueue();

    // Queues the request (its node comes from kMemThread).
    void Enqueue(Command* command);
    // Serves every queued request with the device's CreateGpuProgram.
    void DequeueAll(GfxThreadableDevice& device);
    // Answers every queued request with null: for a render thread that will
    // never drain again.
    void AbandonAll();

    CreateGpuProgramQueue(const CreateGpuProgramQueue&) = delete;
    CreateGpuProgramQueue& operator=(const CreateGpuProgramQueue&) = delete;

private:
    AtomicQueue m_Queue;
};
