#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/threaded/ClientComputeProgram.h"
#include "Runtime/GfxDevice/AsyncFence.h"
#include "Runtime/GfxDevice/threaded/ClientDeviceRenderSurface.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/ThreadedBuffer.h"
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

RenderSurfaceBase* ReadDeviceSurface(ThreadedStreamBuffer& stream)
{
    ClientDeviceRenderSurface* surface = ReadGfxPointer<ClientDeviceRenderSurface*>(stream);
    return surface != nullptr ? surface->internalHandle : nullptr;
}

ConstantBufferHandle DeviceBufferOf(const ClientConstantBuffer* node)
{
    return node != nullptr ? node->device : ConstantBufferHandle();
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
        case kGfxCmd_DrawIndexedNullGeometry:
        {
            const GfxPrimitiveType topology = static_cast<GfxPrimitiveType>(ReadGfxItem<int32_t>(stream));
            GfxBuffer* indices = ThreadedBuffer::GetRealBuffer(ReadGfxPointer<ThreadedBuffer*>(stream));
            const int indexCount = ReadGfxItem<int32_t>(stream);
            const int instanceCount = ReadGfxItem<int32_t>(stream);
            m_Device->DrawIndexedNullGeometry(topology, indices, indexCount, instanceCount, ReadGfxItem<int32_t>(stream));
            return true;
        }
        case kGfxCmd_DrawIndexedNullGeometryIndirect:
        {
            const GfxPrimitiveType topology = static_cast<GfxPrimitiveType>(ReadGfxItem<int32_t>(stream));
            GfxBuffer* indices = ThreadedBuffer::GetRealBuffer(ReadGfxPointer<ThreadedBuffer*>(stream));
            const ComputeBufferID args = ReadGfxItem<ComputeBufferID>(stream);
            m_Device->DrawIndexedNullGeometryIndirect(topology, indices, args, ReadGfxItem<uint32_t>(stream));
            return true;
        }
        case kGfxCmd_SetBufferName:
        {
            GfxBuffer* buffer = ThreadedBuffer::GetRealBuffer(ReadGfxPointer<ThreadedBuffer*>(stream));
            m_Device->SetBufferName(buffer, ReadGfxText(stream));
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
        case kGfxCmd_InsertCustomBlitCallbackAndData:
        {
            typedef void (*Callback)(int, void*);
            const Callback callback = ReadGfxPointer<Callback>(stream);
            alignas(8) uint8_t params[kGfxCustomBlitParamsSize];
            memcpy(params, stream.GetReadDataPointer(kGfxCustomBlitParamsSize, 4), sizeof(params));
            m_Device->InsertCustomBlitCallbackAndData(callback,
                                                      *reinterpret_cast<KavexRenderingExtCustomBlitParams*>(params));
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
        case kGfxCmd_SetRenderSurfaceName:
        {
            RenderSurfaceBase* surface = ReadDeviceSurface(stream);
            m_Device->SetRenderSurfaceName(surface, ReadGfxText(stream));
            return true;
        }
        case kGfxCmd_SetBackBufferColorDepthSurface:
        {
            RenderSurfaceBase* color = ReadDeviceSurface(stream);
            m_Device->SetBackBufferColorDepthSurface(color, ReadDeviceSurface(stream));
            return true;
        }
        case kGfxCmd_SetGpuProgramName:
        {
            GpuProgram* program = ReadGfxPointer<GpuProgram*>(stream);
            m_Device->SetGpuProgramName(program, ReadGfxText(stream));
            return true;
        }
        case kGfxCmd_ResolveComputeProgramResources:
        {
            const ComputeProgramHandle program = ReadProgram(stream);
            ComputeShaderKernel* kernel = ReadGfxPointer<ComputeShaderKernel*>(stream);
            std::vector<ComputeShaderCB>* constantBuffers = ReadGfxPointer<std::vector<ComputeShaderCB>*>(stream);
            std::vector<ComputeShaderParam>* uniforms = ReadGfxPointer<std::vector<ComputeShaderParam>*>(stream);
            const bool preResolved = ReadGfxBool(stream);
            m_Device->ResolveComputeProgramResources(program, *kernel, *constantBuffers, *uniforms, preResolved);
            Signal();
            return true;
        }
        case kGfxCmd_CreateComputeConstantBuffers:
        {
            const uint32_t count = ReadGfxItem<uint32_t>(stream);
            ClientConstantBuffer* nodes[kMaxComputeConstantBuffers];
            uint32_t sizes[kMaxComputeConstantBuffers];
            ConstantBufferHandle device[kMaxComputeConstantBuffers];
            for (uint32_t i = 0; i < count; ++i)
            {
                nodes[i] = ReadGfxPointer<ClientConstantBuffer*>(stream);
                sizes[i] = nodes[i]->size;
            }
            m_Device->CreateComputeConstantBuffers(count, sizes, device);
            for (uint32_t i = 0; i < count; ++i)
                nodes[i]->device = device[i];
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_DestroyComputeConstantBuffers:
        {
            const uint32_t count = ReadGfxItem<uint32_t>(stream);
            ConstantBufferHandle device[kMaxComputeConstantBuffers];
            for (uint32_t i = 0; i < count; ++i)
            {
                ClientConstantBuffer* node = ReadGfxPointer<ClientConstantBuffer*>(stream);
                device[i] = DeviceBufferOf(node);
                if (node != nullptr)
                    KAVEX_DELETE(node, kMemGfxThread);
            }
            m_Device->DestroyComputeConstantBuffers(count, device);
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_UpdateComputeConstantBuffers:
        {
            const uint32_t count = ReadGfxItem<uint32_t>(stream);
            const uint32_t dirtyMask = ReadGfxItem<uint32_t>(stream);
            ConstantBufferHandle device[kMaxComputeConstantBuffers];
            uint32_t sizes[kMaxComputeConstantBuffers];
            uint32_t offsets[kMaxComputeConstantBuffers];
            int bindPoints[kMaxComputeConstantBuffers];
            for (uint32_t i = 0; i < count; ++i)
            {
                device[i] = DeviceBufferOf(ReadGfxPointer<ClientConstantBuffer*>(stream));
                sizes[i] = ReadGfxItem<uint32_t>(stream);
                offsets[i] = ReadGfxItem<uint32_t>(stream);
                bindPoints[i] = ReadGfxItem<int32_t>(stream);
            }
            const uint32_t dataSize = ReadGfxItem<uint32_t>(stream);
            m_ScratchData.resize_uninitialized(dataSize);
            ReadGfxStreamedBlock(stream, m_ScratchData.data(), dataSize);
            m_Device->UpdateComputeConstantBuffers(count, device, dirtyMask, dataSize, m_ScratchData.data(), sizes,
                                                   offsets, bindPoints);
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_UpdateComputeResources:
        {
            dynamic_array<TextureID> textures(kMemTempAlloc);
            dynamic_array<TextureDimension> textureDims(kMemTempAlloc), outDims(kMemTempAlloc);
            dynamic_array<int> textureUnits(kMemTempAlloc), bufferUnits(kMemTempAlloc);
            dynamic_array<uint32_t> samplers(kMemTempAlloc), outUnits(kMemTempAlloc);
            dynamic_array<ComputeBufferID> buffers(kMemTempAlloc), outBuffers(kMemTempAlloc);
            dynamic_array<ComputeBufferCounter> counters(kMemTempAlloc), outCounters(kMemTempAlloc);
            dynamic_array<TextureID> outTextures(kMemTempAlloc);
            const uint32_t textureCount = ReadGfxItem<uint32_t>(stream);
            for (uint32_t i = 0; i < textureCount; ++i)
            {
                textures.push_back(ReadGfxItem<TextureID>(stream));
                textureDims.push_back(static_cast<TextureDimension>(ReadGfxItem<int32_t>(stream)));
                textureUnits.push_back(ReadGfxItem<int32_t>(stream));
            }
            const uint32_t samplerCount = ReadGfxItem<uint32_t>(stream);
            for (uint32_t i = 0; i < samplerCount; ++i)
                samplers.push_back(ReadGfxItem<uint32_t>(stream));
            const uint32_t bufferCount = ReadGfxItem<uint32_t>(stream);
            for (uint32_t i = 0; i < bufferCount; ++i)
            {
                buffers.push_back(ReadGfxItem<ComputeBufferID>(stream));
                bufferUnits.push_back(ReadGfxItem<int32_t>(stream));
                counters.push_back(ReadGfxItem<ComputeBufferCounter>(stream));
            }
            const uint32_t outputCount = ReadGfxItem<uint32_t>(stream);
            for (uint32_t i = 0; i < outputCount; ++i)
            {
                outBuffers.push_back(ReadGfxItem<ComputeBufferID>(stream));
                outTextures.push_back(ReadGfxItem<TextureID>(stream));
                outDims.push_back(static_cast<TextureDimension>(ReadGfxItem<int32_t>(stream)));
                outUnits.push_back(static_cast<uint32_t>(ReadGfxItem<int32_t>(stream)));
                outCounters.push_back(ReadGfxItem<ComputeBufferCounter>(stream));
            }
            m_Device->UpdateComputeResources(textureCount, textures.data(), textureDims.data(), textureUnits.data(),
                                             samplerCount, samplers.data(), bufferCount, buffers.data(),
                                             bufferUnits.data(), counters.data(), outputCount, outBuffers.data(),
                                             outTextures.data(), outDims.data(), outUnits.data(),
                                             outCounters.data());
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_ProfileControl:
        {
            const GfxDevice::GfxProfileControl control =
                static_cast<GfxDevice::GfxProfileControl>(ReadGfxItem<int32_t>(stream));
            const uint32_t param = ReadGfxItem<uint32_t>(stream);
            stream.ReadReleaseData();
            m_Device->ProfileControl(control, param);
            return true;
        }
        case kGfxCmd_AsyncResourceUpload:
        {
            const int timeSliceMs = ReadGfxItem<int32_t>(stream);
            const int bufferSize = ReadGfxItem<int32_t>(stream);
            const TextureID texture = ReadGfxItem<TextureID>(stream);
            m_Device->AsyncResourceUpload(timeSliceMs, bufferSize, texture);
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_SyncAsyncResourceUpload:
        {
            const TextureID texture = ReadGfxItem<TextureID>(stream);
            const AsyncFence fence = ReadGfxItem<AsyncFence>(stream);
            m_Device->SyncAsyncResourceUpload(texture, fence, ReadGfxItem<int32_t>(stream));
            return true;
        }
        default:
            return false;
    }
}
