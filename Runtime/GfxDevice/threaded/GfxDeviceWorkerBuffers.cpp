#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/threaded/GfxClientOpsPayloads.h"
#include "Runtime/GfxDevice/threaded/ThreadedBuffer.h"
#include "Runtime/GfxDevice/threaded/ThreadedVertexDeclarationCache.h"
#include "Runtime/Logging/LogAssert.h"

// The render thread's side of buffers, draws and GPU skinning: every client
// buffer, pose buffer and declaration in a payload is resolved to the real
// device's object before the device sees it.

namespace
{
GfxBuffer* WorkerRealBuffer(GfxBuffer* buffer)
{
    return ThreadedBuffer::GetRealBuffer(buffer);
}

// The streams of a draw with their real buffers, copied out of the stream
// (the elements hold pointers, wider than the stream's alignment).
int WorkerReadStreams(ThreadedStreamBuffer& stream, int32_t count,
                      VertexStreamSource (&streams)[GfxDeviceClient::kMaxDrawStreams])
{
    Assert(count >= 0 && count <= GfxDeviceClient::kMaxDrawStreams);
    ReadGfxInlineArrayCopy(stream, streams, static_cast<uint32_t>(count));
    for (int i = 0; i < count; ++i)
        streams[i].buffer = WorkerRealBuffer(streams[i].buffer);
    return count;
}
} // namespace

bool GfxDeviceWorker::RunBufferCommand(GfxCommand command)
{
    ThreadedStreamBuffer& stream = GetCommandStream();
    GfxThreadableDevice& device = *m_Device;
    switch (command)
    {
        case kGfxCmd_CreateBuffer:
        {
            ThreadedBuffer* buffer = ReadGfxPointer<ThreadedBuffer*>(stream);
            const bool hasData = ReadGfxBool(stream);
            const uint32_t flags = ReadGfxItem<uint32_t>(stream);
            const void* data = nullptr;
            if (hasData)
                data = ReadBufferData(stream, static_cast<uint32_t>(buffer->GetBufferSize()), (flags & 1u) != 0);
            buffer->realBuffer = device.CreateBuffer(buffer->GetDesc(), data);
            if (hasData)
                ReadBufferDataComplete();
            return true;
        }
        case kGfxCmd_DeleteBuffer:
        {
            ThreadedBuffer* buffer = ReadGfxPointer<ThreadedBuffer*>(stream);
            if (buffer->realBuffer != nullptr)
                device.DeleteBuffer(buffer->realBuffer);
            if (buffer->stagingData != nullptr)
                KAVEX_FREE(kMemGfxThread, buffer->stagingData);
            KAVEX_DELETE(buffer, kMemGfxThread);
            return true;
        }
        case kGfxCmd_UpdateBuffer:
        {
            ThreadedBuffer* buffer = ReadGfxPointer<ThreadedBuffer*>(stream);
            const uint32_t flags = ReadGfxItem<uint32_t>(stream);
            const bool hasData = ReadGfxBool(stream);
            const uint32_t size = ReadGfxItem<uint32_t>(stream);
            const void* data = hasData ? ReadBufferData(stream, size, (flags & 1u) != 0) : nullptr;
            if (buffer->realBuffer != nullptr)
                device.UpdateBuffer(buffer->realBuffer, data, size);
            if (hasData)
                ReadBufferDataComplete();
            return true;
        }
        case kGfxCmd_EndBufferWrite:
        {
            ThreadedBuffer* buffer = ReadGfxPointer<ThreadedBuffer*>(stream);
            const uint32_t offset = ReadGfxItem<uint32_t>(stream);
            const uint32_t size = ReadGfxItem<uint32_t>(stream);
            const void* data = ReadBufferData(stream, size, false);
            const uint64_t bufferSize = buffer->GetBufferSize();
            if (offset > bufferSize || size > bufferSize || uint64_t(offset) + size > bufferSize)
                ErrorString(GfxDeviceClient::kIllegalBufferWriteMessage);
            else if (buffer->realBuffer != nullptr)
            {
                void* mapped = device.BeginBufferWrite(buffer->realBuffer, offset, size);
                if (mapped != nullptr)
                    memcpy(mapped, data, size);
                device.EndBufferWrite(buffer->realBuffer, size);
            }
            ReadBufferDataComplete();
            return true;
        }
        case kGfxCmd_DrawBuffers:
        {
            GfxBuffer* indexBuffer = WorkerRealBuffer(ReadGfxPointer<ThreadedBuffer*>(stream));
            const int32_t streamCount = ReadGfxItem<int32_t>(stream);
            const int32_t rangeCount = ReadGfxItem<int32_t>(stream);
            VertexDeclaration* declaration = ReadGfxPointer<ThreadedVertexDeclaration*>(stream);
            const ShaderChannelMask channels = ReadGfxItem<uint32_t>(stream);
            VertexStreamSource streams[GfxDeviceClient::kMaxDrawStreams];
            WorkerReadStreams(stream, streamCount, streams);
            const DrawBuffersRange* ranges =
                ReadGfxInlineArray<DrawBuffersRange>(stream, static_cast<uint32_t>(rangeCount));
            device.DrawBuffers(indexBuffer, streams, streamCount, ranges, rangeCount,
                               GfxDeviceClient::GetRealVertexDeclaration(device, declaration), channels);
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_DrawBuffersIndirect:
        {
            GfxBuffer* indexBuffer = WorkerRealBuffer(ReadGfxPointer<ThreadedBuffer*>(stream));
            const int32_t streamCount = ReadGfxItem<int32_t>(stream);
            VertexDeclaration* declaration = ReadGfxPointer<ThreadedVertexDeclaration*>(stream);
            const ShaderChannelMask channels = ReadGfxItem<uint32_t>(stream);
            const GfxPrimitiveType topology = static_cast<GfxPrimitiveType>(ReadGfxItem<int32_t>(stream));
            const ComputeBufferID argsBuffer = ReadGfxItem<ComputeBufferID>(stream);
            const uint32_t argsOffset = ReadGfxItem<uint32_t>(stream);
            VertexStreamSource streams[GfxDeviceClient::kMaxDrawStreams];
            WorkerReadStreams(stream, streamCount, streams);
            device.DrawBuffersIndirect(indexBuffer, streams, streamCount,
                                       GfxDeviceClient::GetRealVertexDeclaration(device, declaration), channels,
                                       topology, argsBuffer, argsOffset);
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_AddBatchStats:
        {
            const GfxCmdAddBatchStats r = ReadGfxItem<GfxCmdAddBatchStats>(stream);
            device.AddBatchStats(static_cast<GfxBatchStatsType>(r.type), r.primitives, r.vertices, r.objects,
                                 r.time);
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_AddSetPassStat:
            device.AddSetPassStat();
            return true;
        case kGfxCmd_ReleaseSharedMeshData:
            device.ReleaseSharedMeshData(ReadGfxPointer<SharedMeshData*>(stream));
            return true;
        case kGfxCmd_ReleaseSharedTextureData:
            device.ReleaseSharedTextureData(ReadGfxPointer<SharedTextureData*>(stream));
            return true;
        case kGfxCmd_ScheduleGeometryJobs:
        {
            const GeometryJobFunc job = ReadGfxPointer<GeometryJobFunc>(stream);
            const uint32_t count = ReadGfxItem<uint32_t>(stream);
            // Copied out: the instructions hold pointers, aligned past the
            // stream's 4 bytes.
            dynamic_array<GeometryJobInstruction> instructions(kMemTempAlloc);
            instructions.resize_uninitialized(count);
            ReadGfxInlineArrayCopy(stream, instructions.data(), count);
            device.m_GeometryJobs.ScheduleGeometryJobs(device, job, instructions.data(), count, true);
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_PutGeometryJobFence:
            // The identifier was the client's; the real device's slot of the
            // same index holds the jobs.
            device.m_GeometryJobs.PutGeometryJobFence(device, ReadGfxItem<uint32_t>(stream));
            return true;
        case kGfxCmd_EndGeometryJobFrame:
            device.EndGeometryJobFrame();
            stream.ReadReleaseData();
            return true;
        case kGfxCmd_ReleaseAsyncCommandHeader:
            device.ReleaseAsyncCommandHeader(ReadGfxPointer<GfxDeviceAsyncCommand::Arg*>(stream));
            return true;
        case kGfxCmd_CreateGPUSkinPoseBuffer:
            ReadGfxPointer<ThreadedGPUSkinPoseBuffer*>(stream)->realPoseBuffer = device.CreateGPUSkinPoseBuffer();
            return true;
        case kGfxCmd_DeleteGPUSkinPoseBuffer:
        {
            ThreadedGPUSkinPoseBuffer* pose = ReadGfxPointer<ThreadedGPUSkinPoseBuffer*>(stream);
            if (pose->realPoseBuffer != nullptr)
                device.DeleteGPUSkinPoseBuffer(pose->realPoseBuffer);
            KAVEX_DELETE(pose, kMemGfxThread);
            return true;
        }
        case kGfxCmd_UpdateSkinPoseBuffer:
        {
            ThreadedGPUSkinPoseBuffer* pose = ReadGfxPointer<ThreadedGPUSkinPoseBuffer*>(stream);
            SkinMeshInfo* skin = ReadGfxPointer<SkinMeshInfo*>(stream);
            device.UpdateSkinPoseBuffer(pose->realPoseBuffer, skin);
            return true;
        }
        case kGfxCmd_SkinOnGPU:
        {
            const GfxCmdSkinOnGPU r = ReadGfxItem<GfxCmdSkinOnGPU>(stream);
            const VertexStreamSource source = {WorkerRealBuffer(r.source.buffer), r.source.stride};
            device.SkinOnGPU(source, WorkerRealBuffer(r.skinBuffer),
                             ThreadedGPUSkinPoseBuffer::GetRealPoseBuffer(r.poseBuffer),
                             WorkerRealBuffer(r.destination), r.vertexCount, r.bonesPerVertex, r.channels,
                             (r.lastThisFrame & 0xFFu) != 0);
            stream.ReadReleaseData();
            return true;
        }
        default:
            return false;
    }
}
