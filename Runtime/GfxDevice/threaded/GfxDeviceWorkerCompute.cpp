#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/threaded/ClientComputeProgram.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/Profiler/Profiler.h"

// The render thread's side of compute, draws without vertex data, markers
// and plugin callbacks, stereo and display targets, profiler events and
// debug names.

namespace
{
ComputeProgramHandle ReadProgram(ThreadedStreamBuffer& stream)
{
    return ReadGfxPointer<ClientComputeProgram*>(stream)->device;
}
} // namespace

bool GfxDeviceWorker::RunComputeCommand(GfxCommand command)
{
    ThreadedStreamBuffer& stream = GetCommandStream();
    switch (command)
    {
        case kGfxCmd_SetComputeBufferData:
        {
            const ComputeBufferID buffer = ReadGfxItem<ComputeBufferID>(stream);
            const uint32_t size = ReadGfxItem<uint32_t>(stream);
            const uint32_t offset = ReadGfxItem<uint32_t>(stream);
            m_ScratchData.resize_uninitialized(size);
            ReadGfxStreamedBlock(stream, m_ScratchData.data(), size);
            m_Device->SetComputeBufferData(buffer, m_ScratchData.data(), size, offset);
            return true;
        }
        case kGfxCmd_GetComputeBufferData:
        {
            const ComputeBufferID buffer = ReadGfxItem<ComputeBufferID>(stream);
            const uint32_t size = ReadGfxItem<uint32_t>(stream);
            const uint32_t offset = ReadGfxItem<uint32_t>(stream);
            void* dest = ReadGfxPointer<void*>(stream);
            m_Device->GetComputeBufferData(buffer, dest, size, offset);
            stream.ReadReleaseData();
            Signal();
            return true;
        }
        case kGfxCmd_SetComputeBufferCounterValue:
        {
            const ComputeBufferID buffer = ReadGfxItem<ComputeBufferID>(stream);
            m_Device->SetComputeBufferCounterValue(buffer, ReadGfxItem<uint32_t>(stream));
            return true;
        }
        case kGfxCmd_CopyComputeBufferCount:
        {
            const ComputeBufferID src = ReadGfxItem<ComputeBufferID>(stream);
            const ComputeBufferID dst = ReadGfxItem<ComputeBufferID>(stream);
            m_Device->CopyComputeBufferCount(src, dst, ReadGfxItem<uint32_t>(stream));
            return true;
        }
        case kGfxCmd_SetRandomWriteTargetTexture:
        {
            const int index = ReadGfxItem<int32_t>(stream);
            m_Device->SetRandomWriteTargetTexture(index, ReadGfxItem<TextureID>(stream));
            return true;
        }
        case kGfxCmd_SetRandomWriteTargetBuffer:
        {
            const int index = ReadGfxItem<int32_t>(stream);
            m_Device->SetRandomWriteTargetBuffer(index, ReadGfxItem<ComputeBufferID>(stream));
            return true;
        }
        case kGfxCmd_ClearRandomWriteTargets:
            m_Device->ClearRandomWriteTargets();
            return true;
        case kGfxCmd_CreateComputeProgram:
        {
            ClientComputeProgram* box = ReadGfxPointer<ClientComputeProgram*>(stream);
            const uint32_t size = ReadGfxItem<uint32_t>(stream);
            m_ScratchData.resize_uninitialized(size);
            ReadGfxStreamedBlock(stream, m_ScratchData.data(), size);
            box->device = m_Device->CreateComputeProgram(m_ScratchData.data(), size);
            return true;
        }
        case kGfxCmd_DestroyComputeProgram:
        {
            ClientComputeProgram* box = ReadGfxPointer<ClientComputeProgram*>(stream);
            m_Device->DestroyComputeProgram(box->device);
            KAVEX_DELETE(box, kMemGfxThread);
            return true;
        }
        case kGfxCmd_SetComputeProgram:
            m_Device->SetComputeProgram(ReadProgram(stream));
            return true;
        case kGfxCmd_DispatchComputeProgram:
        {
            const ComputeProgramHandle program = ReadProgram(stream);
            const uint32_t x = ReadGfxItem<uint32_t>(stream);
            const uint32_t y = ReadGfxItem<uint32_t>(stream);
            const uint32_t z = ReadGfxItem<uint32_t>(stream);
            m_Device->DispatchComputeProgram(program, x, y, z);
            return true;
        }
        case kGfxCmd_DispatchComputeProgramIndirect:
        {
            const ComputeProgramHandle program = ReadProgram(stream);
            const ComputeBufferID args = ReadGfxItem<ComputeBufferID>(stream);
            m_Device->DispatchComputeProgram(program, args, ReadGfxItem<uint32_t>(stream));
            return true;
        }
        case kGfxCmd_DrawNullGeometry:
        {
            const GfxPrimitiveType topology = static_cast<GfxPrimitiveType>(ReadGfxItem<int32_t>(stream));
            const int vertexCount = ReadGfxItem<int32_t>(stream);
            m_Device->DrawNullGeometry(topology, vertexCount, ReadGfxItem<int32_t>(stream));
            return true;
        }
        case kGfxCmd_DrawNullGeometryIndirect:
        {
            const GfxPrimitiveType topology = static_cast<GfxPrimitiveType>(ReadGfxItem<int32_t>(stream));
            const ComputeBufferID args = ReadGfxItem<ComputeBufferID>(stream);
            m_Device->DrawNullGeometryIndirect(topology, args, ReadGfxItem<uint32_t>(stream));
            return true;
        }
        case kGfxCmd_InsertCustomMarker:
            m_Device->InsertCustomMarker(ReadGfxItem<int32_t>(stream));
            return true;
        case kGfxCmd_InsertCustomMarkerCallback:
        {
            typedef void (*Callback)(int);
            const Callback callback = ReadGfxPointer<Callback>(stream);
            m_Device->InsertCustomMarkerCallback(callback, ReadGfxItem<int32_t>(stream));
            return true;
        }
        case kGfxCmd_InsertCustomMarkerCallbackAndData:
        {
            typedef void (*Callback)(int, void*);
            const Callback callback = ReadGfxPointer<Callback>(stream);
            const int eventId = ReadGfxItem<int32_t>(stream);
            const uint32_t size = ReadGfxItem<uint32_t>(stream);
            void* data = size != 0 ? const_cast<void*>(stream.GetReadDataPointer(size, 4))
                                   : ReadGfxPointer<void*>(stream);
            m_Device->InsertCustomMarkerCallbackAndData(callback, eventId, data, 0);
            return true;
        }
        case kGfxCmd_SetStereoTarget:
            m_Device->SetStereoTarget(ReadGfxItem<int32_t>(stream));
            return true;
        case kGfxCmd_SetSinglePassStereo:
            m_Device->SetSinglePassStereo(static_cast<SinglePassStereo>(ReadGfxItem<int32_t>(stream)));
            return true;
        case kGfxCmd_SendVRDeviceEvent:
        {
            const uint32_t event = ReadGfxItem<uint32_t>(stream);
            m_Device->SendVRDeviceEvent(event, ReadGfxItem<uint32_t>(stream));
            return true;
        }
        case kGfxCmd_SetDisplayTarget:
            m_Device->SetDisplayTarget(static_cast<int>(ReadGfxItem<uint32_t>(stream)));
            return true;
        case kGfxCmd_BeginProfileEvent:
        {
            ProfilerInformation* marker = ReadGfxPointer<ProfilerInformation*>(stream);
            PROFILER_BEGIN(*marker);
            m_Device->BeginProfileEvent(marker);
            return true;
        }
        case kGfxCmd_EndProfileEvent:
        {
            ProfilerInformation* marker = ReadGfxPointer<ProfilerInformation*>(stream);
            m_Device->EndProfileEvent(marker);
            PROFILER_END(*marker);
            return true;
        }
        case kGfxCmd_SetTextureName:
        {
            const TextureID texture = ReadGfxItem<TextureID>(stream);
            m_Device->SetTextureName(texture, ReadGfxText(stream));
            return true;
        }
        case kGfxCmd_SetGpuProgramName:
        {
            GpuProgram* program = ReadGfxPointer<GpuProgram*>(stream);
            m_Device->SetGpuProgramName(program, ReadGfxText(stream));
            return true;
        }
        default:
            return false;
    }
}
