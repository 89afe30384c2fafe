#include "Runtime/GfxDevice/threaded/ClientWorkerChainAllocator.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/ThreadedChainedStreamBuffer.h"

namespace
{
const unsigned kBlockAlignment = 16;
// Room left at the end of every block for the chain command (20 bytes with
// a 64-bit address).
const unsigned kChainTailReserve = 256;

int LoadCounter(const volatile int* counter)
{
    return atomic_load_explicit(counter, Kavex::memory_order_relaxed);
}

void AddCounter(volatile int* counter, int value)
{
    atomic_fetch_add_explicit(counter, value, Kavex::memory_order_relaxed);
}
} // namespace

ClientWorkerChainAllocator g_CWCA(false, false, ClientWorkerChainAllocator::kDefaultChainSize);

ClientWorkerChainAllocator::ClientWorkerChainAllocator(bool fillOnAllocate, bool fillOnFree, unsigned chainSize)
    : m_ChainBufferCount(0)
    , m_UnitsInUse(0)
    , m_AllocationCount(0)
    , m_FreeCount(0)
    , m_FillOnAllocate(fillOnAllocate)
    , m_FillOnFree(fillOnFree)
    , m_ChainSize(chainSize)
{
    if (chainSize < kMinimumChainSize)
        printf_console("ClientWorkerChainAllocator chainSize (%d) too small - setting size to minimum of %d\n",
                       static_cast<int>(chainSize), static_cast<int>(kMinimumChainSize));
    if (m_ChainSize <= kMinimumChainSize)
        m_ChainSize = kMinimumChainSize;
}

// The process's allocator outlives every user; what it still holds goes
// with the process unless ReleaseAllAllocations ran.
ClientWorkerChainAllocator::~ClientWorkerChainAllocator() {}

void* ClientWorkerChainAllocator::Alloc(unsigned size, unsigned* outSize)
{
    unsigned units = UnitsFor(size);
    if (units < 1)
        units = 1;
    void* block = nullptr;
    if (units > 1)
        block = KAVEX_MALLOC_ALIGNED(kMemTempJobAlloc, size_t(units) * m_ChainSize, kBlockAlignment);
    else if (AtomicNode* node = m_FreeChains.Pop())
    {
        block = node->data[0];
        node->data[0] = nullptr;
        m_SpareNodes.Push(node);
    }
    else
    {
        block = KAVEX_MALLOC_ALIGNED(kMemGfxThread, m_ChainSize, kBlockAlignment);
        AddCounter(&m_ChainBufferCount, 1);
    }
    if (m_FillOnAllocate)
        memset(block, kAllocateFill, size_t(units) * m_ChainSize);
    if (outSize != nullptr)
        *outSize = units * m_ChainSize;
    AddCounter(&m_UnitsInUse, static_cast<int>(units));
    AddCounter(&m_AllocationCount, 1);
    return block;
}

void ClientWorkerChainAllocator::Free(void* block, unsigned size)
{
    const unsigned units = UnitsFor(size);
    const unsigned counted = units < 1 ? 1 : units;
    if (m_FillOnFree)
        memset(block, kFreeFill, size_t(counted) * m_ChainSize);
    if (units > 1)
        KAVEX_FREE(kMemTempJobAlloc, block);
    else
    {
        AtomicNode* node = m_SpareNodes.Pop();
        if (node == nullptr)
            node = KAVEX_NEW(AtomicNode, kMemThread)();
        node->data[0] = block;
        m_FreeChains.Push(node);
    }
    AddCounter(&m_UnitsInUse, -static_cast<int>(counted));
    AddCounter(&m_FreeCount, 1);
}

void ClientWorkerChainAllocator::PurgeFreeChains()
{
    while (AtomicNode* node = m_FreeChains.Pop())
    {
        KAVEX_FREE(kMemGfxThread, node->data[0]);
        KAVEX_DELETE(node, kMemThread);
        AddCounter(&m_ChainBufferCount, -1);
    }
}

void ClientWorkerChainAllocator::ReleaseAllAllocations()
{
    PurgeFreeChains();
    while (AtomicNode* node = m_SpareNodes.Pop())
        KAVEX_DELETE(node, kMemThread);
}

int ClientWorkerChainAllocator::GetChainBufferCount() const
{
    return LoadCounter(&m_ChainBufferCount);
}

int ClientWorkerChainAllocator::GetUnitsInUse() const
{
    return LoadCounter(&m_UnitsInUse);
}

int ClientWorkerChainAllocator::GetAllocationCount() const
{
    return LoadCounter(&m_AllocationCount);
}

int ClientWorkerChainAllocator::GetFreeCount() const
{
    return LoadCounter(&m_FreeCount);
}

void* CWCAlloc(unsigned size, unsigned* outSize)
{
    return g_CWCA.Alloc(size, outSize);
}

void CWCFree(void* block, unsigned size)
{
    g_CWCA.Free(block, size);
}

void ClientWorkerChainManagerReleaseAll()
{
    g_CWCA.ReleaseAllAllocations();
}

void ChainingFunction(ThreadedStreamBuffer* queue, unsigned& writePos, unsigned& writeEnd)
{
    ThreadedChainedStreamBuffer& buffer = *static_cast<ThreadedChainedStreamBuffer*>(queue);
    const uint32_t published = atomic_load_explicit(&buffer.m_Shared.writerPos, Kavex::memory_order_relaxed);
    const unsigned phase = published % 16;
    const unsigned unpublished = writePos - published;
    const unsigned itemEnd = writeEnd - published;
    unsigned size = 0;
    char* block = static_cast<char*>(CWCAlloc(itemEnd + phase + buffer.m_WriterReserve, &size));
    memcpy(block + phase, buffer.m_WriterBuffer + published, unpublished);

    // The chain command takes the place of the moved data; the tail reserve
    // kept room for it.
    const unsigned reserve = buffer.m_WriterReserve;
    buffer.m_Writer.pos = published;
    buffer.m_WriterReserve = 0;
    WriteGfxCommand(buffer, kGfxCmd_Chain);
    WriteGfxPointer(buffer, block);
    WriteGfxItem<uint32_t>(buffer, phase);
    WriteGfxItem<uint32_t>(buffer, size);
    WriteGfxItem<uint32_t>(buffer, phase + unpublished);
    buffer.m_WriterReserve = reserve;

    buffer.SwitchWriterBlock(block, size, phase + unpublished, phase);

    writePos = phase + unpublished;
    writeEnd = itemEnd + phase;
}

void InitializeForJobChaining(GfxDeviceClient* client)
{
    ThreadedStreamBuffer* queue = client->GetCommandQueue();
    if (queue == nullptr || queue->GetMode() != ThreadedStreamBuffer::kModeChained)
        return;
    ThreadedChainedStreamBuffer& buffer = *static_cast<ThreadedChainedStreamBuffer*>(queue);
    if (buffer.m_WriterBuffer == nullptr)
    {
        unsigned size = 0;
        char* block = static_cast<char*>(CWCAlloc(0, &size));
        buffer.m_ReaderBuffer = block;
        buffer.m_WriterBuffer = block;
        buffer.m_ReaderBufferSize = size;
        buffer.m_WriterBufferSize = size;
        buffer.m_BufferSize = size;
    }
    buffer.m_Reader.Reset();
    buffer.m_Writer.Reset();
    buffer.m_Shared.Reset();
    buffer.m_Writer.end = buffer.m_WriterBufferSize;
    buffer.m_WriterReserve = kChainTailReserve;
    buffer.m_ChainFunction = ChainingFunction;
    buffer.m_ReleaseFunction = CWCFree;
}
