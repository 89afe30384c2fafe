#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include <algorithm>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/threaded/ClientWorkerChainAllocator.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadedChainedStreamBuffer.h"

// The pool of reserve clients that graphics jobs record on.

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
