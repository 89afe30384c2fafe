#pragma once

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

class AtomicQueue;
class GfxDevice;

// GPU programs asked for by threads other than the one that drives the
// client: each request waits in this queue until the render thread creates
// its program (on the next CreateGpuProgram command), stores it and
// signals the request's semaphore.
//
// Any number of threads enqueue; only the render thread dequeues. The
// requester keeps its request alive until the semaphore is signalled, then
// destroys it.
class CreateGpuProgramQueue
{
public:
    struct Command
    {
        // Copies the program's bytes (under the current memory owner); the
        // semaphore starts unsignalled.
        Command(ShaderGpuProgramType type, const dynamic_array<uint8_t>& source, CreateGpuProgramOutput* output,
                GpuProgram** result);

        ShaderGpuProgramType type;
        dynamic_array<uint8_t> source;
        CreateGpuProgramOutput* output;
        GpuProgram** result; // receives the program (null when none was made)
        Semaphore semaphore;
    };

    CreateGpuProgramQueue() = default;
    ~CreateGpuProgramQueue() { Cleanup(); }

    // Makes the queue (graphics-thread memory); the capacity is a hint the
    // unbounded queue does not need.
    void Init(int capacity);
    // Destroys the queue; requests still in it are dropped unserved.
    void Cleanup();
    // Queues the request; its node lives in graphics-thread memory until the
    // render thread takes it.
    void Enqueue(Command* command);
    // Serves every queued request in queue order on `device`. Render thread.
    void DequeueAll(GfxDevice* device);
    bool IsEmpty() const;

    CreateGpuProgramQueue(const CreateGpuProgramQueue&) = delete;
    CreateGpuProgramQueue& operator=(const CreateGpuProgramQueue&) = delete;

private:
    AtomicQueue* m_Queue = nullptr;
};
