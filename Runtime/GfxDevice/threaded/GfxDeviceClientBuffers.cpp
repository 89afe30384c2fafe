#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/threaded/GfxClientOpsPayloads.h"
#include "Runtime/GfxDevice/threaded/ThreadedBuffer.h"
#include "Runtime/GfxDevice/threaded/ThreadedVertexDeclarationCache.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/ThreadedChainedStreamBuffer.h"

// The client's buffers, draws and GPU skinning. Wrappers are handed out at
// once, so a caller never waits for the render thread to make a buffer;
// the real objects are attached to them in command order. Buffer
// operations record while serializing; draws and skinning only when
// threaded, so a single-threaded client draws at once even while it records
// a display list.

namespace
{
const size_t kStagingAlignment = 32;

ThreadedBuffer* AsThreadedBuffer(GfxBuffer* buffer)
{
    return static_cast<ThreadedBuffer*>(buffer);
}

uint32_t ClientBufferByteCount(size_t bytes)
{
    // Sizes travel as 32-bit fields.
    Assert(bytes <= UINT32_MAX);
    return static_cast<uint32_t>(bytes);
}
} // namespace

const char GfxDeviceClient::kIllegalBufferWriteMessage[] = "Illegal offset/size in BeginBufferWrite()";
const char GfxDeviceClient::kTooManyDrawStreamsMessage[] = "DrawBuffers: a draw takes at most 4 vertex streams";

ThreadedChainedStreamBuffer* GfxDeviceClient::BeginBufferFillGroup(unsigned headerItems, uint32_t dataSize,
                                                                  bool hasData)
{
    // A reserve client writes into chained blocks: a command and the data
    // that fills its buffer must land in one block, so the bytes they will
    // take are reserved first, by the same rules that write them.
    if ((m_Flags & kGfxCreateDeviceReserve) == 0 || m_CommandQueue != m_DisplayListStack[0].commandQueue)
        return nullptr;
    ThreadedChainedStreamBuffer* chained = static_cast<ThreadedChainedStreamBuffer*>(m_CommandQueue);
    int pos = 0;
    // The id, the buffer pointer and the header's 4-byte items.
    pos = ThreadedChainedStreamBuffer::SimulateGetWriteDataPointer(pos, 4, 4);
    pos = ThreadedChainedStreamBuffer::SimulateGetWriteDataPointer(pos, sizeof(void*), 4);
    for (unsigned i = 0; i < headerItems; ++i)
        pos = ThreadedChainedStreamBuffer::SimulateGetWriteDataPointer(pos, 4, 4);
    if (hasData)
    {
        if (dataSize > m_CommandQueue->GetMaxNonStreamSize())
            pos = ThreadedChainedStreamBuffer::SimulateWriteStreamingData(pos, dataSize, 4,
                                                                          kGfxStreamedBlockChunkSize);
        else
            pos = ThreadedChainedStreamBuffer::SimulateGetWriteDataPointer(pos, dataSize, 4);
    }
    chained->BeginGroupedCommands(static_cast<unsigned>(pos));
    return chained;
}

VertexDeclaration* GfxDeviceClient::GetRealVertexDeclaration(GfxThreadableDevice& device,
                                                             VertexDeclaration* declaration)
{
    if (declaration == nullptr)
        return nullptr;
    // The real device's own cache makes a layout's declaration once.
    return device.GetVertexDeclaration(static_cast<ThreadedVertexDeclaration*>(declaration)->channels);
}

GfxBuffer* GfxDeviceClient::CreateBuffer(const GfxBufferDesc& desc, const void* initialData)
{
    ThreadedBuffer* buffer = KAVEX_NEW(ThreadedBuffer, kMemGfxThread)(desc);
    OnCreateBuffer(buffer);
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            buffer->realBuffer = m_RealDevice->CreateBuffer(desc, initialData);
        return buffer;
    }
    ThreadedChainedStreamBuffer* group =
        BeginBufferFillGroup(2, ClientBufferByteCount(desc.size), initialData != nullptr);
    WriteCommand(kGfxCmd_CreateBuffer);
    WritePointer(buffer);
    WriteBool(initialData != nullptr);
    WriteItem<uint32_t>(0); // GfxUpdateBufferFlags: the data is copied
    if (initialData != nullptr)
        WriteBufferData(initialData, ClientBufferByteCount(desc.size), false);
    if (group != nullptr)
        group->EndGroupedCommands();
    Publish();
    return buffer;
}

void GfxDeviceClient::UpdateBuffer(GfxBuffer* buffer, const void* data, size_t size)
{
    if (buffer == nullptr)
        return;
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr && ThreadedBuffer::GetRealBuffer(buffer) != nullptr)
            m_RealDevice->UpdateBuffer(ThreadedBuffer::GetRealBuffer(buffer), data, size);
        return;
    }
    ThreadedChainedStreamBuffer* group = BeginBufferFillGroup(3, ClientBufferByteCount(size), data != nullptr);
    WriteCommand(kGfxCmd_UpdateBuffer);
    WritePointer(AsThreadedBuffer(buffer));
    WriteItem<uint32_t>(0); // GfxUpdateBufferFlags: the data is copied
    WriteBool(data != nullptr);
    // The byte count of the update: the interface passes it, so it travels
    // rather than being taken from the buffer's description.
    WriteItem(ClientBufferByteCount(size));
    if (data != nullptr)
        WriteBufferData(data, ClientBufferByteCount(size), false);
    if (group != nullptr)
        group->EndGroupedCommands();
}

void* GfxDeviceClient::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    if (buffer == nullptr)
        return nullptr;
    if (!m_Serialize)
    {
        if (m_RealDevice == nullptr || ThreadedBuffer::GetRealBuffer(buffer) == nullptr)
            return nullptr;
        return m_RealDevice->BeginBufferWrite(ThreadedBuffer::GetRealBuffer(buffer), offset, size);
    }
    ThreadedBuffer* threaded = AsThreadedBuffer(buffer);
    Assert(threaded->stagingData == nullptr);
    if (offset == 0 && size == 0)
        size = threaded->GetBufferSize();
    threaded->stagingData = KAVEX_MALLOC_ALIGNED(kMemGfxThread, size != 0 ? size : 1, kStagingAlignment);
    threaded->stagingOffset = offset;
    threaded->stagingSize = size;
    return threaded->stagingData;
}

void GfxDeviceClient::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    if (buffer == nullptr)
        return;
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr && ThreadedBuffer::GetRealBuffer(buffer) != nullptr)
            m_RealDevice->EndBufferWrite(ThreadedBuffer::GetRealBuffer(buffer), bytesWritten);
        return;
    }
    ThreadedBuffer* threaded = AsThreadedBuffer(buffer);
    if (threaded->stagingData == nullptr)
        return;
    if (bytesWritten > threaded->stagingSize)
    {
        // More than the staging block holds: copying it would read past the
        // block. The render thread refuses such a write the same way.
        ErrorString(kIllegalBufferWriteMessage);
    }
    else if (bytesWritten > 0)
    {
        WriteCommand(kGfxCmd_EndBufferWrite);
        WritePointer(threaded);
        WriteItem(ClientBufferByteCount(threaded->stagingOffset));
        WriteItem(ClientBufferByteCount(bytesWritten));
        WriteBufferData(threaded->stagingData, ClientBufferByteCount(bytesWritten), false);
    }
    KAVEX_FREE(kMemGfxThread, threaded->stagingData);
    threaded->stagingData = nullptr;
    threaded->stagingOffset = 0;
    threaded->stagingSize = 0;
}

void GfxDeviceClient::DeleteBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    for (GfxBuffer*& stored : m_DefaultVertexBuffers)
        if (stored == buffer)
            stored = nullptr;
    OnDeleteBuffer(buffer);
    ThreadedBuffer* threaded = AsThreadedBuffer(buffer);
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr && threaded->realBuffer != nullptr)
            m_RealDevice->DeleteBuffer(threaded->realBuffer);
        if (threaded->stagingData != nullptr)
            KAVEX_FREE(kMemGfxThread, threaded->stagingData);
        KAVEX_DELETE(threaded, kMemGfxThread);
        return;
    }
    // The render thread deletes both, after every earlier command used them.
    WriteCommand(kGfxCmd_DeleteBuffer);
    WritePointer(threaded);
    Publish();
}

VertexDeclaration* GfxDeviceClient::GetVertexDeclaration(const VertexChannelsInfo& channels)
{
    return s_VertDeclCache->GetVertexDecl(channels);
}

void GfxDeviceClient::DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                                  const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration,
                                  ShaderChannelMask channels)
{
    if (streamCount < 0 || streamCount > kMaxDrawStreams || rangeCount < 0)
    {
        // Both sides convert the streams in a fixed array.
        ErrorString(kTooManyDrawStreamsMessage);
        return;
    }
    if (!m_Threaded)
    {
        if (m_RealDevice == nullptr)
            return;
        VertexStreamSource real[kMaxDrawStreams];
        for (int i = 0; i < streamCount; ++i)
            real[i] = {ThreadedBuffer::GetRealBuffer(streams[i].buffer), streams[i].stride};
        m_RealDevice->DrawBuffers(ThreadedBuffer::GetRealBuffer(indexBuffer), real, streamCount, ranges, rangeCount,
                                  GetRealVertexDeclaration(*m_RealDevice, declaration), channels);
        return;
    }
    WriteCommand(kGfxCmd_DrawBuffers);
    WritePointer(AsThreadedBuffer(indexBuffer));
    WriteItem<int32_t>(streamCount);
    WriteItem<int32_t>(rangeCount);
    WritePointer(static_cast<ThreadedVertexDeclaration*>(declaration));
    WriteItem<uint32_t>(channels);
    WriteArray(streams, static_cast<uint32_t>(streamCount));
    WriteArray(ranges, static_cast<uint32_t>(rangeCount));
    Publish();
}

void GfxDeviceClient::DrawBuffersIndirect(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                                          VertexDeclaration* declaration, ShaderChannelMask channels,
                                          GfxPrimitiveType topology, ComputeBufferID argsBuffer, uint32_t argsOffset)
{
    if (streamCount < 0 || streamCount > kMaxDrawStreams)
    {
        ErrorString(kTooManyDrawStreamsMessage);
        return;
    }
    if (!m_Threaded)
    {
        if (m_RealDevice == nullptr)
            return;
        VertexStreamSource real[kMaxDrawStreams];
        for (int i = 0; i < streamCount; ++i)
            real[i] = {ThreadedBuffer::GetRealBuffer(streams[i].buffer), streams[i].stride};
        m_RealDevice->DrawBuffersIndirect(ThreadedBuffer::GetRealBuffer(indexBuffer), real, streamCount,
                                          GetRealVertexDeclaration(*m_RealDevice, declaration), channels, topology,
                                          argsBuffer, argsOffset);
        return;
    }
    WriteCommand(kGfxCmd_DrawBuffersIndirect);
    WritePointer(AsThreadedBuffer(indexBuffer));
    WriteItem<int32_t>(streamCount);
    WritePointer(static_cast<ThreadedVertexDeclaration*>(declaration));
    WriteItem<uint32_t>(channels);
    WriteItem<int32_t>(topology);
    WriteItem(argsBuffer);
    WriteItem(argsOffset);
    WriteArray(streams, static_cast<uint32_t>(streamCount));
    Publish();
}

void GfxDeviceClient::AddBatchStats(GfxBatchStatsType type, int primitives, int vertices, int objects, uint64_t time)
{
    if (!m_Threaded)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->AddBatchStats(type, primitives, vertices, objects, time);
        return;
    }
    const GfxCmdAddBatchStats record = {type, primitives, vertices, objects, time};
    WriteCommand(kGfxCmd_AddBatchStats);
    WriteItem(record);
}

void GfxDeviceClient::AddSetPassStat()
{
    if (!m_Threaded)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->AddSetPassStat();
        return;
    }
    WriteCommand(kGfxCmd_AddSetPassStat);
}

void GfxDeviceClient::ReleaseSharedMeshData(SharedMeshData* data)
{
    if (!m_Threaded)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->ReleaseSharedMeshData(data);
        else
            GfxDevice::ReleaseSharedMeshData(data);
        return;
    }
    // The render thread drops the reference once earlier uploads read it.
    WriteCommand(kGfxCmd_ReleaseSharedMeshData);
    WritePointer(data);
}

void GfxDeviceClient::ReleaseAsyncCommandHeader(GfxDeviceAsyncCommand::Arg* arg)
{
    if (!m_Threaded)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->ReleaseAsyncCommandHeader(arg);
        else
            GfxDevice::ReleaseAsyncCommandHeader(arg);
        return;
    }
    // The render thread drops the reference once the commands before it,
    // which may read the argument, ran.
    WriteCommand(kGfxCmd_ReleaseAsyncCommandHeader);
    WritePointer(arg);
}

namespace
{
// Once per process, before the first geometry job names a client buffer:
// the tasks then map the real buffer it wraps.
void InstallClientBufferResolver()
{
    static const bool installed =
        (GeometryJobTasks::SetClientBufferResolver(&ThreadedBuffer::GetRealBuffer), true);
    (void)installed;
}
} // namespace

void GfxDeviceClient::ScheduleGeometryJobsInternal(GeometryJobFunc job, const GeometryJobInstruction* instructions,
                                                   unsigned count)
{
    InstallClientBufferResolver();
    if (!m_Threaded)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->m_GeometryJobs.ScheduleGeometryJobs(*m_RealDevice, job, instructions, count, true);
        return;
    }
    WriteCommand(kGfxCmd_ScheduleGeometryJobs);
    WritePointer(job);
    WriteItem<uint32_t>(count);
    WriteArray(instructions, count);
    Publish();
}

void GfxDeviceClient::PutGeometryJobFence(UniqueSmallID id)
{
    if (id.value == 0 || id.GetIndex() >= m_GeometryJobIDs.GetEntryCount() || !m_GeometryJobIDs.Exists(id))
        return;
    m_GeometryJobIDs.DestroyID(id);
    if (!m_Threaded)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->m_GeometryJobs.PutGeometryJobFence(*m_RealDevice, id.GetIndex());
        return;
    }
    WriteCommand(kGfxCmd_PutGeometryJobFence);
    WriteItem<uint32_t>(id.GetIndex());
}

void GfxDeviceClient::EndGeometryJobFrame()
{
    m_GeometryJobIDs.DestroyAllIndices();
    // Dynamic-buffer jobs run on the client's own tasks, into its threaded
    // dynamic buffer: the frame's last group is finished and its chunk
    // released here, before the buffer swaps.
    m_GeometryJobs.PutDynamicVBOGeometryJobFence(*this, nullptr);
    if (!m_Threaded)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->EndGeometryJobFrame();
        return;
    }
    WriteCommand(kGfxCmd_EndGeometryJobFrame);
    Publish();
}

void GfxDeviceClient::ReleaseSharedTextureData(SharedTextureData* data)
{
    if (!m_Threaded)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->ReleaseSharedTextureData(data);
        else
            GfxDevice::ReleaseSharedTextureData(data);
        return;
    }
    WriteCommand(kGfxCmd_ReleaseSharedTextureData);
    WritePointer(data);
}

GPUSkinPoseBuffer* GfxDeviceClient::CreateGPUSkinPoseBuffer()
{
    ThreadedGPUSkinPoseBuffer* pose = KAVEX_NEW(ThreadedGPUSkinPoseBuffer, kMemGfxThread)();
    if (!m_Threaded)
    {
        if (m_RealDevice != nullptr)
            pose->realPoseBuffer = m_RealDevice->CreateGPUSkinPoseBuffer();
        return pose;
    }
    WriteCommand(kGfxCmd_CreateGPUSkinPoseBuffer);
    WritePointer(pose);
    Publish();
    return pose;
}

void GfxDeviceClient::DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* poseBuffer)
{
    if (poseBuffer == nullptr)
        return;
    ThreadedGPUSkinPoseBuffer* pose = static_cast<ThreadedGPUSkinPoseBuffer*>(poseBuffer);
    if (!m_Threaded)
    {
        if (m_RealDevice != nullptr && pose->realPoseBuffer != nullptr)
            m_RealDevice->DeleteGPUSkinPoseBuffer(pose->realPoseBuffer);
        KAVEX_DELETE(pose, kMemGfxThread);
        return;
    }
    WriteCommand(kGfxCmd_DeleteGPUSkinPoseBuffer);
    WritePointer(pose);
    Publish();
}

void GfxDeviceClient::UpdateSkinPoseBuffer(GPUSkinPoseBuffer* poseBuffer, SkinMeshInfo* skin)
{
    if (poseBuffer == nullptr)
        return;
    if (!m_Threaded)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->UpdateSkinPoseBuffer(ThreadedGPUSkinPoseBuffer::GetRealPoseBuffer(poseBuffer), skin);
        return;
    }
    WriteCommand(kGfxCmd_UpdateSkinPoseBuffer);
    WritePointer(static_cast<ThreadedGPUSkinPoseBuffer*>(poseBuffer));
    WritePointer(skin);
    Publish();
}

void GfxDeviceClient::SkinOnGPU(const VertexStreamSource& source, GfxBuffer* skinBuffer,
                                GPUSkinPoseBuffer* poseBuffer, GfxBuffer* destination, int vertexCount,
                                int bonesPerVertex, ShaderChannelMask channels, bool lastThisFrame)
{
    if (!m_Threaded)
    {
        if (m_RealDevice == nullptr)
            return;
        const VertexStreamSource real = {ThreadedBuffer::GetRealBuffer(source.buffer), source.stride};
        m_RealDevice->SkinOnGPU(real, ThreadedBuffer::GetRealBuffer(skinBuffer),
                                ThreadedGPUSkinPoseBuffer::GetRealPoseBuffer(poseBuffer),
                                ThreadedBuffer::GetRealBuffer(destination), vertexCount, bonesPerVertex, channels,
                                lastThisFrame);
        return;
    }
    GfxCmdSkinOnGPU record;
    record.source = source;
    record.skinBuffer = AsThreadedBuffer(skinBuffer);
    record.poseBuffer = static_cast<ThreadedGPUSkinPoseBuffer*>(poseBuffer);
    record.destination = AsThreadedBuffer(destination);
    record.vertexCount = vertexCount;
    record.bonesPerVertex = bonesPerVertex;
    record.channels = channels;
    record.lastThisFrame = lastThisFrame ? 1u : 0u;
    WriteCommand(kGfxCmd_SkinOnGPU);
    WriteItem(record);
    Publish();
}
