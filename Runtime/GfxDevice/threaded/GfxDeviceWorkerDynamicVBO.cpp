#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxThreadedProfilerMarkers.h"
#include "Runtime/GfxDevice/threaded/ThreadedDynamicVBO.h"
#include "Runtime/GfxDevice/threaded/ThreadedVertexDeclarationCache.h"
#include "Runtime/Profiler/Profiler.h"

// The render thread's side of the dynamic vertex buffer: the client's
// released chunks are copied into chunks of the device's own buffer, then
// drawn from there.
bool GfxDeviceWorker::RunDynamicVBOCommand(GfxCommand command)
{
    ThreadedStreamBuffer& stream = GetCommandStream();
    GfxThreadableDevice& device = *m_Device;
    switch (command)
    {
        case kGfxCmd_ReleaseChunk:
        {
            const GfxCmdReleaseChunk record = ReadGfxItem<GfxCmdReleaseChunk>(stream);
            // A lost device still has the data read past, into nowhere.
            DynamicVBO* vbo = device.IsValidState() ? device.GetDynamicVBO() : nullptr;
            DynamicVBOChunkHandle handle = record.handle;
            handle.vertexData = nullptr;
            handle.indexData = nullptr;
            const bool chunk = vbo != nullptr && vbo->GetChunk(record.stride, record.vertexCount, record.indexCount,
                                                               static_cast<GfxPrimitiveType>(record.primitive),
                                                               &handle);
            if (!chunk)
            {
                handle.vertexData = nullptr;
                handle.indexData = nullptr;
            }
            ReadGfxStreamedBlock(stream, handle.vertexData, record.vertexCount * record.stride);
            if (record.indexCount > 0)
                ReadGfxStreamedBlock(stream, handle.indexData, record.indexCount * sizeof(uint16_t));
            if (chunk)
                vbo->ReleaseChunk(handle, record.vertexCount, record.indexCount);
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_DrawChunk:
        {
            PROFILER_AUTO(gGfxDrawDynamic);
            const GfxCmdDrawChunk record = ReadGfxItem<GfxCmdDrawChunk>(stream);
            const DynamicVBO::DrawParams* draws = ReadGfxInlineArray<DynamicVBO::DrawParams>(stream, record.drawCount);
            DynamicVBO* vbo = device.IsValidState() ? device.GetDynamicVBO() : nullptr;
            if (vbo != nullptr)
                vbo->DrawChunk(record.handle, record.shaderChannels, record.sourceChannels,
                               ResolveThreadedVertexDeclaration(device, record.declaration), draws,
                               static_cast<int>(record.drawCount));
            // The draws were read in place: released only after the device
            // call.
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_SwapDynamicVBOBuffers:
            device.SwapDynamicVBOBuffers(ReadGfxItem<uint32_t>(stream));
            stream.ReadReleaseData();
            return true;
        default:
            return false;
    }
}
