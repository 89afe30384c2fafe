#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include <algorithm>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxAsyncCommand.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/threaded/ClientWorkerChainAllocator.h"
#include "Runtime/GfxDevice/threaded/ThreadedDynamicVBO.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadedChainedStreamBuffer.h"

// The pool of reserve clients that graphics jobs record on, and the
// asynchronous commands that record on them.

namespace
{
struct ReserveClientPool
{
    Mutex mutex;
    std::vector<GfxDeviceClient*> reserved;  // held by a job, not yet released
    std::vector<GfxDeviceClient*> released;  // a stack: the last one is reused first
};

ReserveClientPool& Pool()
{
    static ReserveClientPool pool;
    return pool;
}
} // namespace

GfxDeviceClient* GfxDeviceClient::ReserveClientDevice()
{
    ReserveClientPool& pool = Pool();
    GfxDeviceClient* client = nullptr;
    {
        Mutex::AutoLock lock(pool.mutex);
        if (!pool.released.empty())
        {
            client = pool.released.back();
            pool.released.pop_back();
        }
    }
    if (client == nullptr)
    {
        GfxDevice* device = InitializeGfxDevice(kGfxCreateDeviceReserve);
        client = device != nullptr ? dynamic_cast<GfxDeviceClient*>(device) : nullptr;
        if (client == nullptr)
        {
            // Only a threaded process client can lend its worker.
            if (device != nullptr)
                KAVEX_DELETE(device, kMemGfxDevice);
            return nullptr;
        }
    }
    Mutex::AutoLock lock(pool.mutex);
    pool.reserved.push_back(client);
    return client;
}

void GfxDeviceClient::DetachJobChain()
{
    ThreadedStreamBuffer* queue = m_DisplayListStack[0].commandQueue;
    if (queue == nullptr || queue->GetMode() != ThreadedStreamBuffer::kModeChained)
        return;
    ThreadedChainedStreamBuffer& chained = *static_cast<ThreadedChainedStreamBuffer*>(queue);
    // The reader gives its block back; the writer's, when the reader had not
    // reached it, goes too.
    char* const writerBlock = chained.m_WriterBuffer;
    const unsigned writerSize = chained.m_WriterBufferSize;
    const bool writerAhead = writerBlock != nullptr && writerBlock != chained.m_ReaderBuffer;
    if (chained.m_ReleaseFunction == nullptr)
        chained.m_ReleaseFunction = CWCFree;
    chained.SetNewChainBuffer(nullptr, 0, 0, 0);
    if (writerAhead)
        chained.m_ReleaseFunction(writerBlock, writerSize);
    chained.m_WriterBuffer = nullptr;
    chained.m_WriterBufferSize = 0;
    chained.m_BufferSize = 0;
    chained.m_Writer.Reset();
    chained.m_Reader.Reset();
    chained.m_Shared.Reset();
}

void GfxDeviceClient::ReleaseClientDevice(GfxDevice* device)
{
    if (Thread::CurrentThreadIsMainThread() || device == nullptr)
        return;
    GfxDeviceClient* client = dynamic_cast<GfxDeviceClient*>(device);
    if (client == nullptr)
        return;
    ReserveClientPool& pool = Pool();
    Mutex::AutoLock lock(pool.mutex);
    std::vector<GfxDeviceClient*>::iterator it = std::find(pool.reserved.begin(), pool.reserved.end(), client);
    if (it == pool.reserved.end())
        return;
    client->DetachJobChain();
    pool.reserved.erase(it);
    pool.released.push_back(client);
}

void GfxDeviceClient::ReleaseThreadedDevices(GfxDevice* device)
{
    GfxDeviceClient* owner = device != nullptr ? dynamic_cast<GfxDeviceClient*>(device) : nullptr;
    ReserveClientPool& pool = Pool();
    Mutex::AutoLock lock(pool.mutex);
    for (std::vector<GfxDeviceClient*>* list : {&pool.released, &pool.reserved})
    {
        for (GfxDeviceClient* client : *list)
        {
            if (owner != nullptr)
                client->SubmitCleanupToQueue(owner->GetCommandQueue());
            client->DetachJobChain();
            KAVEX_DELETE(client, kMemGfxDevice);
        }
        list->clear();
        list->shrink_to_fit();
    }
    ClientWorkerChainManagerReleaseAll();
}

size_t GfxDeviceClient::GetReservedClientCount()
{
    ReserveClientPool& pool = Pool();
    Mutex::AutoLock lock(pool.mutex);
    return pool.reserved.size();
}

size_t GfxDeviceClient::GetReleasedClientCount()
{
    ReserveClientPool& pool = Pool();
    Mutex::AutoLock lock(pool.mutex);
    return pool.released.size();
}

bool GfxDeviceClient::ShouldJobsSyncAtEndOfFrame()
{
    return g_SharedPassContext == nullptr || !g_SharedPassContext->graphicsJobs;
}

void GfxDeviceClient::RestoreCommandQueueValues()
{
    SendInvertProjectionMatrixCommand(m_InvertProjectionMatrix);
    SetUserBackfaceMode(m_UserBackfaceMode);
    SetForceCullMode(m_ForceCullMode);
    SetGlobalDepthBias(m_GlobalDepthBias, m_GlobalSlopeDepthBias);
    SetSRGBWrite(m_SRGBWrite);
}

void GfxDeviceClient::ExecuteAsync(int count, GfxDeviceAsyncCommand::Func func,
                                   GfxDeviceAsyncCommand::ArgScratch** scratches,
                                   const GfxDeviceAsyncCommand::Arg* arg, const JobFence& dependsOn)
{
    // The frame debugger, when it comes, also takes the base path.
    if (!m_Serialize || ShouldJobsSyncAtEndOfFrame() || (m_Flags & kGfxCreateDeviceReserve) != 0)
    {
        GfxDevice::ExecuteAsync(count, func, scratches, arg, dependsOn);
        return;
    }
    AssertMsg(func != nullptr || count == 0, "an asynchronous command needs a function");
    GfxDeviceAsyncCommand::Arg* sharedArg = const_cast<GfxDeviceAsyncCommand::Arg*>(arg);
    GfxDevice* const contextSource = GetThreadedGfxDevice() != nullptr ? GetThreadedGfxDevice() : this;
    JobBatchDispatcher dispatcher;
    for (int i = 0; i < count; ++i)
    {
        GfxDeviceAsyncCommand::ArgScratch* scratch = scratches[i];
        GfxDeviceClient* reserve = ReserveClientDevice();
        if (reserve == nullptr)
        {
            // No client to lend: this one runs the job where the stream is.
            GfxDevice::ExecuteAsync(1, func, &scratch, arg, dependsOn);
            continue;
        }
        GfxDeviceAsyncCommand* command =
            KAVEX_NEW_ALIGNED(GfxDeviceAsyncCommand, kMemTempJobAlloc, 16)();
        command->func = func;
        command->scratch = scratch;
        command->arg = arg;
        command->device = reserve;
        command->dependsOn = dependsOn;
        reserve->CopyContextDataFrom(contextSource);
        if (sharedArg != nullptr)
            sharedArg->AddRef();
        scratch->device = reserve;
        InitializeForJobChaining(reserve);
        WriteCommand(kGfxCmd_SwitchToAsyncStream);
        WritePointer(reserve->GetCommandQueue());
        Publish();
        ScheduleAsyncJob(ExecuteAsyncSetup, command, dependsOn, dispatcher);
    }
    // The render thread comes back from the jobs' queues to this state.
    RestoreCommandQueueValues();
    Publish();
}

void GfxDeviceClient::ExecuteAsyncSetup(GfxDeviceAsyncCommand* command)
{
    GfxDevice* const previous = GetThreadedGfxDevice();
    GfxDeviceClient* reserve = static_cast<GfxDeviceClient*>(command->device);
    SetThreadedGfxDevice(reserve);
    if (DynamicVBO* vbo = reserve->GetDynamicVBO())
        static_cast<ThreadedDynamicVBO*>(vbo)->SetOwnerThread(Thread::GetCurrentThreadID());
    reserve->RestoreCommandQueueValues();

    command->func(command->scratch, command->arg);
    command->scratch->ThreadedCleanup();

    // From here the render thread may hand the client to the next job: it
    // is not touched again.
    ThreadedStreamBuffer& queue = *reserve->GetCommandQueue();
    WriteGfxCommand(queue, kGfxCmd_EndOfAsyncStream);
    WriteGfxPointer(queue, static_cast<GfxDevice*>(reserve));
    queue.WriteSubmitData();

    command->scratch->device = nullptr;
    GfxDeviceAsyncCommand::Arg* sharedArg = const_cast<GfxDeviceAsyncCommand::Arg*>(command->arg);
    if (sharedArg != nullptr && sharedArg->Release())
    {
        const MemLabelId label = sharedArg->label;
        KAVEX_DELETE(sharedArg, label);
    }
    SetThreadedGfxDevice(previous);
    KAVEX_DELETE(command, kMemTempJobAlloc);
}
