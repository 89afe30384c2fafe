#include "Runtime/GfxDevice/threaded/ThreadedDynamicVBO.h"

#include <algorithm>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedVertexDeclarationCache.h"
#include "Runtime/Logging/Assertions.h"
#include "Runtime/Threads/ThreadedChainedStreamBuffer.h"

namespace
{
const uint32_t kIndexSize = sizeof(uint16_t);

DynamicVBO* RealDynamicVBO(GfxDeviceClient& client)
{
    GfxDevice* device = client.GetRealGfxDevice();
    return device != nullptr ? device->GetDynamicVBO() : nullptr;
}
} // namespace

VertexDeclaration* ResolveThreadedVertexDeclaration(GfxDevice& device, VertexDeclaration* clientDeclaration)
{
    if (clientDeclaration == nullptr)
        return nullptr;
    return device.GetVertexDeclaration(static_cast<ThreadedVertexDeclaration*>(clientDeclaration)->channels);
}

ThreadedDynamicVBO::ThreadedDynamicVBO(GfxDeviceClient& client) :
    m_Client(client),
    m_VertexScratch(kMemTempAlloc),
    m_IndexScratch(kMemTempAlloc),
    m_OwnerThread(Thread::GetCurrentThreadID())
{
}

ThreadedDynamicVBO::~ThreadedDynamicVBO()
{
    FreeScratch();
}

void ThreadedDynamicVBO::FreeScratch()
{
    m_VertexScratch.clear();
    m_IndexScratch.clear();
}

bool ThreadedDynamicVBO::GetChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices,
                                  GfxPrimitiveType primitive, DynamicVBOChunkHandle* handle)
{
    if (!m_Client.IsSerializing())
    {
        DynamicVBO* real = RealDynamicVBO(m_Client);
        if (real == nullptr)
        {
            handle->vertexData = nullptr;
            handle->indexData = nullptr;
            return false;
        }
        return real->GetChunk(stride, maxVertices, maxIndices, primitive, handle);
    }

    m_ChunkStride = stride;
    m_ChunkPrimitive = primitive;
    m_ChunkHasIndexRoom = maxIndices > 0;
    *handle = AllocateHandle();
    bool ok = true;
    if (maxVertices > 0)
    {
        const uint64_t bytes = static_cast<uint64_t>(stride) * maxVertices;
        if (bytes > UINT32_MAX)
            ok = false;
        else
        {
            if (m_VertexScratch.size() < bytes)
                m_VertexScratch.resize_uninitialized(static_cast<size_t>(bytes));
            handle->vertexData = m_VertexScratch.data();
            ok = handle->vertexData != nullptr;
        }
    }
    if (ok && maxIndices > 0)
    {
        if (m_IndexScratch.size() < maxIndices)
            m_IndexScratch.resize_uninitialized(maxIndices);
        handle->indexData = m_IndexScratch.data();
        ok = handle->indexData != nullptr;
    }
    if (!ok)
    {
        handle->vertexData = nullptr;
        handle->indexData = nullptr;
    }
    m_LastChunkValid = ok;
    return ok;
}

void ThreadedDynamicVBO::ReleaseChunk(DynamicVBOChunkHandle& handle, uint32_t vertexCount, uint32_t indexCount)
{
    if (!m_Client.IsSerializing())
    {
        DynamicVBO* real = RealDynamicVBO(m_Client);
        if (real != nullptr)
            real->ReleaseChunk(handle, vertexCount, indexCount);
        return;
    }

    // Never more than the scratch holds: the caller may write no more than
    // it reserved, and the stream would carry bytes nobody wrote.
    AssertMsg(static_cast<uint64_t>(vertexCount) * m_ChunkStride <= m_VertexScratch.size() &&
                  indexCount <= m_IndexScratch.size(),
              "ReleaseChunk with more than GetChunk reserved");
    if (m_ChunkStride == 0 || !m_LastChunkValid)
        vertexCount = 0;
    else
        vertexCount = std::min<uint32_t>(vertexCount, static_cast<uint32_t>(m_VertexScratch.size() / m_ChunkStride));
    indexCount = std::min<uint32_t>(indexCount, static_cast<uint32_t>(m_IndexScratch.size()));
    m_ReleasedVertexCount = vertexCount;
    m_ReleasedIndexCount = indexCount;
    m_LastChunkValid = false;

    if (vertexCount > 0 && (indexCount > 0 || !m_ChunkHasIndexRoom))
    {
        ThreadedStreamBuffer& queue = *m_Client.GetCommandQueue();
        const GfxCmdReleaseChunk record = {handle, m_ChunkStride, m_ChunkPrimitive, vertexCount, indexCount};
        const uint32_t vertexBytes = vertexCount * m_ChunkStride;
        const uint32_t indexBytes = indexCount * kIndexSize;
        ThreadedChainedStreamBuffer* chained = queue.GetMode() == ThreadedStreamBuffer::kModeChained
                                                   ? static_cast<ThreadedChainedStreamBuffer*>(&queue)
                                                   : nullptr;
        if (chained != nullptr)
        {
            // The whole command lands in one block of the chain.
            int size = ThreadedChainedStreamBuffer::SimulateGetWriteDataPointer(0, sizeof(int32_t), 4);
            size = ThreadedChainedStreamBuffer::SimulateGetWriteDataPointer(size, sizeof(record), 4);
            size = ThreadedChainedStreamBuffer::SimulateWriteStreamingData(size, vertexBytes, 4,
                                                                           kGfxStreamedBlockChunkSize);
            if (indexCount > 0)
                size = ThreadedChainedStreamBuffer::SimulateWriteStreamingData(size, indexBytes, 4,
                                                                               kGfxStreamedBlockChunkSize);
            chained->BeginGroupedCommands(static_cast<unsigned>(size));
        }
        WriteGfxCommand(queue, kGfxCmd_ReleaseChunk);
        WriteGfxItem(queue, record);
        WriteGfxStreamedBlock(queue, m_VertexScratch.data(), vertexBytes);
        if (indexCount > 0)
            WriteGfxStreamedBlock(queue, m_IndexScratch.data(), indexBytes);
        if (chained != nullptr)
            chained->EndGroupedCommands();
        queue.WriteSubmitData();
    }
    FreeScratch();
}

void ThreadedDynamicVBO::DrawChunk(const DynamicVBOChunkHandle& handle, ShaderChannelMask shaderChannels,
                                   ShaderChannelMask sourceChannels, VertexDeclaration* declaration,
                                   const DrawParams* params, int paramCount)
{
    if (!m_Client.IsSerializing())
    {
        DynamicVBO* real = RealDynamicVBO(m_Client);
        if (real == nullptr)
            return;
        real->DrawChunk(handle, shaderChannels, sourceChannels,
                        ResolveThreadedVertexDeclaration(*m_Client.GetRealGfxDevice(), declaration), params,
                        paramCount);
        return;
    }

    m_Client.BeforeDrawCall();
    const DrawParams wholeChunk = {m_ChunkStride, 0, m_ReleasedVertexCount, 0, m_ReleasedIndexCount};
    const bool callerDraws = params != nullptr && paramCount > 0;
    const DrawParams& first = callerDraws ? params[0] : wholeChunk;
    if (first.vertexCount == 0)
        return;
    const uint32_t drawCount = callerDraws ? static_cast<uint32_t>(paramCount) : 0;
    ThreadedStreamBuffer& queue = *m_Client.GetCommandQueue();
    const GfxCmdDrawChunk record = {shaderChannels, sourceChannels,
                                    static_cast<ThreadedVertexDeclaration*>(declaration), handle, drawCount};
    WriteGfxCommand(queue, kGfxCmd_DrawChunk);
    WriteGfxItem(queue, record);
    WriteGfxInlineArray(queue, params, drawCount);
    queue.WriteSubmitData();
}

void ThreadedDynamicVBO::DoLockstep()
{
    GfxDeviceWorker* worker = m_Client.GetGfxDeviceWorker();
    if (worker == nullptr || m_Client.IsRecording() || !Thread::CurrentThreadIsMainThread())
        return;
    m_Client.SubmitCommands();
    worker->LockstepWait();
}

void* ThreadedDynamicVBO::AllocateVB(uint32_t bytes, DynamicVBOChunkHandle& handle)
{
    (void)bytes;
    (void)handle;
    return nullptr;
}

void* ThreadedDynamicVBO::AllocateIB(uint32_t bytes, DynamicVBOChunkHandle& handle)
{
    (void)bytes;
    (void)handle;
    return nullptr;
}

void ThreadedDynamicVBO::DrawChunkInternal(const DynamicVBOChunkHandle& handle, ShaderChannelMask shaderChannels,
                                           ShaderChannelMask sourceChannels, VertexDeclaration* declaration,
                                           DrawBuffersRange* ranges, int rangeCount, uint32_t stride)
{
    (void)handle;
    (void)shaderChannels;
    (void)sourceChannels;
    (void)declaration;
    (void)ranges;
    (void)rangeCount;
    (void)stride;
}

void ThreadedDynamicVBO::ReleaseChunkInternal(const DynamicVBOChunkHandle& handle, uint32_t vertices,
                                              uint32_t indices)
{
    (void)handle;
    (void)vertices;
    (void)indices;
}
