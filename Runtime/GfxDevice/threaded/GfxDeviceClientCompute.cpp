#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/threaded/ClientComputeProgram.h"
#include "Runtime/Diagnostics/NativeCodeAddress.h"
#include "Runtime/GfxDevice/AutoGfxDeviceAcquireThreadOwnership.h"
#include "Runtime/GfxDevice/threaded/ClientDeviceRenderSurface.h"
#include "Runtime/GfxDevice/threaded/GfxThreadedProfilerMarkers.h"
#include "Runtime/GfxDevice/threaded/ThreadedBuffer.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Profiler/Profiler.h"

// The client's compute, draws without vertex data, markers and plugin
// callbacks, stereo and display targets, profiler events and debug names.

namespace
{
const size_t kComputeHandleAlignment = 16;

ClientComputeProgram* ComputeBox(ComputeProgramHandle handle)
{
    return static_cast<ClientComputeProgram*>(handle.object);
}

bool RejectPluginCallback(const void* callback, int eventId)
{
    if (GfxDeviceClient::IsPluginCallbackAddress(callback))
        return false;
    char message[160];
    snprintf(message, sizeof(message),
             "A plugin callback at %p lies in no loaded shared object; event %d is dropped.", callback, eventId);
    ErrorString(message);
    return true;
}
} // namespace

void* GfxDeviceClient::GetNativeComputeBufferPointer(ComputeBufferID buffer)
{
    if (buffer.m_ID == 0 || m_RealDevice == nullptr)
        return nullptr;
    AcquireThreadOwnership();
    void* native = m_RealDevice->GetNativeComputeBufferPointer(buffer);
    ReleaseThreadOwnership();
    return native;
}

void GfxDeviceClient::SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size, size_t offset)
{
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->SetComputeBufferData(buffer, data, size, offset);
        return;
    }
    m_CurrentContext->notReusable = true;
    WriteCommand(kGfxCmd_SetComputeBufferData);
    WriteItem(buffer);
    WriteItem<uint32_t>(static_cast<uint32_t>(size));
    WriteItem<uint32_t>(static_cast<uint32_t>(offset));
    WriteGfxStreamedBlock(*m_CommandQueue, data, static_cast<uint32_t>(size));
}

void GfxDeviceClient::GetComputeBufferData(ComputeBufferID buffer, void* dest, size_t size, size_t offset)
{
    PROFILER_AUTO(gGetComputeBufferDataRequest);
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->GetComputeBufferData(buffer, dest, size, offset);
        return;
    }
    WriteCommand(kGfxCmd_GetComputeBufferData);
    WriteItem(buffer);
    WriteItem<uint32_t>(static_cast<uint32_t>(size));
    WriteItem<uint32_t>(static_cast<uint32_t>(offset));
    WritePointer(dest);
    Publish();
    WaitForSignal();
}

void GfxDeviceClient::SetComputeBufferCounterValue(ComputeBufferID buffer, uint32_t value)
{
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->SetComputeBufferCounterValue(buffer, value);
        return;
    }
    WriteCommand(kGfxCmd_SetComputeBufferCounterValue);
    WriteItem(buffer);
    WriteItem(value);
}

void GfxDeviceClient::CopyComputeBufferCount(ComputeBufferID src, ComputeBufferID dst, uint32_t dstOffset)
{
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->CopyComputeBufferCount(src, dst, dstOffset);
        return;
    }
    WriteCommand(kGfxCmd_CopyComputeBufferCount);
    WriteItem(src);
    WriteItem(dst);
    WriteItem(dstOffset);
}

void GfxDeviceClient::SetRandomWriteTargetTexture(int index, TextureID texture)
{
    m_RandomWriteTargetActive = true;
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->SetRandomWriteTargetTexture(index, texture);
        return;
    }
    WriteCommand(kGfxCmd_SetRandomWriteTargetTexture);
    WriteItem<int32_t>(index);
    WriteItem(texture);
}

void GfxDeviceClient::SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer)
{
    m_RandomWriteTargetActive = true;
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->SetRandomWriteTargetBuffer(index, buffer);
        return;
    }
    WriteCommand(kGfxCmd_SetRandomWriteTargetBuffer);
    WriteItem<int32_t>(index);
    WriteItem(buffer);
}

void GfxDeviceClient::ClearRandomWriteTargets()
{
    m_RandomWriteTargetActive = false;
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->ClearRandomWriteTargets();
        return;
    }
    WriteCommand(kGfxCmd_ClearRandomWriteTargets);
}

ComputeProgramHandle GfxDeviceClient::CreateComputeProgram(const uint8_t* code, size_t codeSize)
{
    ClientComputeProgram* box = KAVEX_NEW_ALIGNED(ClientComputeProgram, kMemGfxThread, kComputeHandleAlignment)();
    ComputeProgramHandle handle;
    handle.object = box;
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            box->device = m_RealDevice->CreateComputeProgram(code, codeSize);
        return handle;
    }
    m_CurrentContext->notReusable = true;
    WriteCommand(kGfxCmd_CreateComputeProgram);
    WritePointer(box);
    WriteItem<uint32_t>(static_cast<uint32_t>(codeSize));
    WriteGfxStreamedBlock(*m_CommandQueue, code, static_cast<uint32_t>(codeSize));
    return handle;
}

void GfxDeviceClient::DestroyComputeProgram(ComputeProgramHandle& program)
{
    ClientComputeProgram* box = ComputeBox(program);
    if (box == nullptr)
        return;
    program.object = nullptr;
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->DestroyComputeProgram(box->device);
        KAVEX_DELETE(box, kMemGfxThread);
        return;
    }
    WriteCommand(kGfxCmd_DestroyComputeProgram);
    WritePointer(box);
}

void GfxDeviceClient::SetComputeProgram(ComputeProgramHandle program)
{
    ClientComputeProgram* box = ComputeBox(program);
    if (box == nullptr)
        return;
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->SetComputeProgram(box->device);
        return;
    }
    WriteCommand(kGfxCmd_SetComputeProgram);
    WritePointer(box);
}

void GfxDeviceClient::DispatchComputeProgram(ComputeProgramHandle program, unsigned threadGroupsX,
                                             unsigned threadGroupsY, unsigned threadGroupsZ)
{
    ClientComputeProgram* box = ComputeBox(program);
    if (box == nullptr)
        return;
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->DispatchComputeProgram(box->device, threadGroupsX, threadGroupsY, threadGroupsZ);
        return;
    }
    WriteCommand(kGfxCmd_DispatchComputeProgram);
    WritePointer(box);
    WriteItem<uint32_t>(threadGroupsX);
    WriteItem<uint32_t>(threadGroupsY);
    WriteItem<uint32_t>(threadGroupsZ);
}

void GfxDeviceClient::DispatchComputeProgram(ComputeProgramHandle program, ComputeBufferID argsBuffer,
                                             uint32_t argsOffset)
{
    ClientComputeProgram* box = ComputeBox(program);
    if (box == nullptr)
        return;
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->DispatchComputeProgram(box->device, argsBuffer, argsOffset);
        return;
    }
    WriteCommand(kGfxCmd_DispatchComputeProgramIndirect);
    WritePointer(box);
    WriteItem(argsBuffer);
    WriteItem(argsOffset);
}

void GfxDeviceClient::DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount)
{
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->DrawNullGeometry(topology, vertexCount, instanceCount);
        return;
    }
    WriteCommand(kGfxCmd_DrawNullGeometry);
    WriteItem<int32_t>(static_cast<int32_t>(topology));
    WriteItem<int32_t>(vertexCount);
    WriteItem<int32_t>(instanceCount);
}

void GfxDeviceClient::DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID argsBuffer,
                                               uint32_t argsOffset)
{
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->DrawNullGeometryIndirect(topology, argsBuffer, argsOffset);
        return;
    }
    WriteCommand(kGfxCmd_DrawNullGeometryIndirect);
    WriteItem<int32_t>(static_cast<int32_t>(topology));
    WriteItem(argsBuffer);
    WriteItem(argsOffset);
}

bool GfxDeviceClient::IsPluginCallbackAddress(const void* callback)
{
    return IsAddressInLoadedSharedObject(callback);
}

void GfxDeviceClient::InsertCustomMarker(int eventId)
{
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->InsertCustomMarker(eventId);
        return;
    }
    WriteCommand(kGfxCmd_InsertCustomMarker);
    WriteItem<int32_t>(eventId);
}

void GfxDeviceClient::InsertCustomMarkerCallback(void (*callback)(int eventId), int eventId)
{
    if (RejectPluginCallback(reinterpret_cast<const void*>(callback), eventId))
        return;
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->InsertCustomMarkerCallback(callback, eventId);
        return;
    }
    WriteCommand(kGfxCmd_InsertCustomMarkerCallback);
    WritePointer(callback);
    WriteItem<int32_t>(eventId);
}

void GfxDeviceClient::InsertCustomMarkerCallbackAndData(void (*callback)(int eventId, void* data), int eventId,
                                                        void* data, int size)
{
    if (RejectPluginCallback(reinterpret_cast<const void*>(callback), eventId))
        return;
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->InsertCustomMarkerCallbackAndData(callback, eventId, data, 0);
        return;
    }
    const uint32_t copied = size > 0 ? static_cast<uint32_t>(size) : 0;
    WriteCommand(kGfxCmd_InsertCustomMarkerCallbackAndData);
    WritePointer(callback);
    WriteItem<int32_t>(eventId);
    WriteItem<uint32_t>(copied);
    if (copied != 0)
        memcpy(m_CommandQueue->GetWriteDataPointer(copied, 4), data, copied);
    else
        WritePointer(data);
    Publish();
}

void GfxDeviceClient::SetStereoTarget(int eye)
{
    m_StereoActiveEye = eye;
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->SetStereoTarget(eye);
        return;
    }
    WriteCommand(kGfxCmd_SetStereoTarget);
    WriteItem<int32_t>(eye);
}

void GfxDeviceClient::SetSinglePassStereo(SinglePassStereo mode)
{
    if (mode == m_SinglePassStereo)
        return;
    m_SinglePassStereo = mode;
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->SetSinglePassStereo(mode);
        return;
    }
    WriteCommand(kGfxCmd_SetSinglePassStereo);
    WriteItem<int32_t>(static_cast<int32_t>(mode));
}

bool GfxDeviceClient::SendVRDeviceEvent(uint32_t event, uint32_t value)
{
    if (!m_Serialize)
        return m_RealDevice != nullptr && m_RealDevice->SendVRDeviceEvent(event, value);
    WriteCommand(kGfxCmd_SendVRDeviceEvent);
    WriteItem(event);
    WriteItem(value);
    return true;
}

void GfxDeviceClient::SetDisplayTarget(int displayIndex)
{
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->SetDisplayTarget(displayIndex);
        return;
    }
    WriteCommand(kGfxCmd_SetDisplayTarget);
    WriteItem<uint32_t>(static_cast<uint32_t>(displayIndex));
    Publish();
}

int GfxDeviceClient::GetMultiGPUCount()
{
    return m_RealDevice != nullptr ? m_RealDevice->GetMultiGPUCount() : 1;
}

void GfxDeviceClient::BeginProfileEvent(ProfilerInformation* marker)
{
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->BeginProfileEvent(marker);
        return;
    }
    WriteCommand(kGfxCmd_BeginProfileEvent);
    WritePointer(marker);
}

void GfxDeviceClient::EndProfileEvent(ProfilerInformation* marker)
{
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->EndProfileEvent(marker);
        return;
    }
    WriteCommand(kGfxCmd_EndProfileEvent);
    WritePointer(marker);
}

void GfxDeviceClient::SetTextureName(TextureID texture, const char* name)
{
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->SetTextureName(texture, name);
        return;
    }
    m_CurrentContext->notReusable = true;
    WriteCommand(kGfxCmd_SetTextureName);
    WriteItem(texture);
    WriteText(name);
}

void GfxDeviceClient::SetGpuProgramName(GpuProgram* program, const char* name)
{
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->SetGpuProgramName(program, name);
        return;
    }
    m_CurrentContext->notReusable = true;
    WriteCommand(kGfxCmd_SetGpuProgramName);
    WritePointer(program);
    WriteText(name);
}

void GfxDeviceClient::WakeRenderThread()
{
    if (m_Serialize)
        m_CommandQueue->SendWriteSignal();
}

int32_t GfxDeviceClient::GetDefaultRTFormat() const
{
    return m_RealDevice != nullptr ? m_RealDevice->GetDefaultRTFormat() : GfxDevice::GetDefaultRTFormat();
}

int32_t GfxDeviceClient::GetDefaultHDRRTFormat() const
{
    return m_RealDevice != nullptr ? m_RealDevice->GetDefaultHDRRTFormat() : GfxDevice::GetDefaultHDRRTFormat();
}

void GfxDeviceClient::UpdateShadersActive(const bool shadersActive[DisplayListContext::kShaderStageCount])
{
    for (int stage = 0; stage < DisplayListContext::kShaderStageCount; ++stage)
        m_CurrentContext->shadersActive[stage] = shadersActive[stage];
}

unsigned GfxDeviceClient::GetNumGraphicsJobs(unsigned long nodeCount)
{
    return m_RealDevice != nullptr ? m_RealDevice->GetNumGraphicsJobs(nodeCount)
                                   : GfxDevice::GetNumGraphicsJobs(nodeCount);
}

unsigned GfxDeviceClient::GetMinimumNodesPerGraphicsJob()
{
    return m_RealDevice != nullptr ? m_RealDevice->GetMinimumNodesPerGraphicsJob()
                                   : GfxDevice::GetMinimumNodesPerGraphicsJob();
}

namespace
{
ClientConstantBuffer* ConstantBufferNode(ConstantBufferHandle handle)
{
    return static_cast<ClientConstantBuffer*>(handle.object);
}

// A count the 16-entry arrays of the device calls cannot hold would
// overrun them.
bool RefuseConstantBufferCount(unsigned count)
{
    if (count <= kMaxComputeConstantBuffers)
        return false;
    char message[128];
    snprintf(message, sizeof(message), "%u compute constant buffers in one call; at most %u are allowed.", count,
             kMaxComputeConstantBuffers);
    ErrorString(message);
    return true;
}
} // namespace

void GfxDeviceClient::ResolveComputeProgramResources(ComputeProgramHandle program, ComputeShaderKernel& kernel,
                                                     std::vector<ComputeShaderCB>& constantBuffers,
                                                     std::vector<ComputeShaderParam>& uniforms, bool preResolved)
{
    ClientComputeProgram* box = ComputeBox(program);
    if (box == nullptr)
        return;
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->ResolveComputeProgramResources(box->device, kernel, constantBuffers, uniforms, preResolved);
        return;
    }
    WriteCommand(kGfxCmd_ResolveComputeProgramResources);
    WritePointer(box);
    WritePointer(&kernel);
    WritePointer(&constantBuffers);
    WritePointer(&uniforms);
    WriteBool(preResolved);
    Publish();
    WaitForSignal();
}

void GfxDeviceClient::CreateComputeConstantBuffers(unsigned count, const uint32_t* sizes,
                                                   ConstantBufferHandle* outBuffers)
{
    if (RefuseConstantBufferCount(count))
        return;
    for (unsigned i = 0; i < count; ++i)
    {
        ClientConstantBuffer* node =
            KAVEX_NEW_ALIGNED(ClientConstantBuffer, kMemGfxThread, kComputeHandleAlignment)();
        node->size = sizes[i];
        outBuffers[i].object = node;
    }
    if (!m_Serialize)
    {
        ConstantBufferHandle device[kMaxComputeConstantBuffers];
        if (m_RealDevice != nullptr)
            m_RealDevice->CreateComputeConstantBuffers(count, sizes, device);
        for (unsigned i = 0; i < count; ++i)
            ConstantBufferNode(outBuffers[i])->device = device[i];
        return;
    }
    WriteCommand(kGfxCmd_CreateComputeConstantBuffers);
    WriteItem<uint32_t>(count);
    for (unsigned i = 0; i < count; ++i)
        WritePointer(ConstantBufferNode(outBuffers[i]));
}

void GfxDeviceClient::DestroyComputeConstantBuffers(unsigned count, ConstantBufferHandle* buffers)
{
    if (RefuseConstantBufferCount(count))
        return;
    if (!m_Serialize)
    {
        ConstantBufferHandle device[kMaxComputeConstantBuffers];
        for (unsigned i = 0; i < count; ++i)
        {
            ClientConstantBuffer* node = ConstantBufferNode(buffers[i]);
            device[i] = node != nullptr ? node->device : ConstantBufferHandle();
            if (node != nullptr)
                KAVEX_DELETE(node, kMemGfxThread);
        }
        if (m_RealDevice != nullptr)
            m_RealDevice->DestroyComputeConstantBuffers(count, device);
    }
    else
    {
        WriteCommand(kGfxCmd_DestroyComputeConstantBuffers);
        WriteItem<uint32_t>(count);
        for (unsigned i = 0; i < count; ++i)
            WritePointer(ConstantBufferNode(buffers[i]));
    }
    for (unsigned i = 0; i < count; ++i)
        buffers[i].object = nullptr;
}

void GfxDeviceClient::UpdateComputeConstantBuffers(unsigned count, ConstantBufferHandle* buffers, uint32_t dirtyMask,
                                                   size_t dataSize, const uint8_t* data, const uint32_t* sizes,
                                                   const uint32_t* offsets, const int* bindPoints)
{
    if (count == 0 || RefuseConstantBufferCount(count))
        return;
    if (!m_Serialize)
    {
        ConstantBufferHandle device[kMaxComputeConstantBuffers];
        for (unsigned i = 0; i < count; ++i)
        {
            ClientConstantBuffer* node = ConstantBufferNode(buffers[i]);
            device[i] = node != nullptr ? node->device : ConstantBufferHandle();
        }
        if (m_RealDevice != nullptr)
            m_RealDevice->UpdateComputeConstantBuffers(count, device, dirtyMask, dataSize, data, sizes, offsets,
                                                       bindPoints);
        return;
    }
    WriteCommand(kGfxCmd_UpdateComputeConstantBuffers);
    WriteItem<uint32_t>(count);
    WriteItem<uint32_t>(dirtyMask);
    for (unsigned i = 0; i < count; ++i)
    {
        WritePointer(ConstantBufferNode(buffers[i]));
        WriteItem<uint32_t>(sizes[i]);
        WriteItem<uint32_t>(offsets[i]);
        WriteItem<int32_t>(bindPoints[i]);
    }
    WriteItem<uint32_t>(static_cast<uint32_t>(dataSize));
    WriteGfxStreamedBlock(*m_CommandQueue, data, static_cast<uint32_t>(dataSize));
}

void GfxDeviceClient::UpdateComputeResources(
    unsigned textureCount, const TextureID* textures, const TextureDimension* textureDims, const int* textureBindPoints,
    unsigned samplerCount, const uint32_t* samplers, unsigned inBufferCount, const ComputeBufferID* inBuffers,
    const int* inBufferBindPoints, const ComputeBufferCounter* inBufferCounters, unsigned outputCount,
    const ComputeBufferID* outBuffers, const TextureID* outTextures, const TextureDimension* outTextureDims,
    const uint32_t* outBindPoints, const ComputeBufferCounter* outBufferCounters)
{
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->UpdateComputeResources(textureCount, textures, textureDims, textureBindPoints, samplerCount,
                                                 samplers, inBufferCount, inBuffers, inBufferBindPoints, inBufferCounters,
                                                 outputCount, outBuffers, outTextures, outTextureDims, outBindPoints,
                                                 outBufferCounters);
        return;
    }
    WriteCommand(kGfxCmd_UpdateComputeResources);
    WriteItem<uint32_t>(textureCount);
    for (unsigned i = 0; i < textureCount; ++i)
    {
        WriteItem(textures[i]);
        WriteItem<int32_t>(textureDims[i]);
        WriteItem<int32_t>(textureBindPoints[i]);
    }
    WriteItem<uint32_t>(samplerCount);
    for (unsigned i = 0; i < samplerCount; ++i)
        WriteItem<uint32_t>(samplers[i]);
    WriteItem<uint32_t>(inBufferCount);
    for (unsigned i = 0; i < inBufferCount; ++i)
    {
        WriteItem(inBuffers[i]);
        WriteItem<int32_t>(inBufferBindPoints[i]);
        WriteItem(inBufferCounters[i]);
    }
    WriteItem<uint32_t>(outputCount);
    for (unsigned i = 0; i < outputCount; ++i)
    {
        WriteItem(outBuffers[i]);
        WriteItem(outTextures[i]);
        WriteItem<int32_t>(outTextureDims[i]);
        WriteItem<int32_t>(static_cast<int32_t>(outBindPoints[i]));
        WriteItem(outBufferCounters[i]);
    }
}

void GfxDeviceClient::ProfileControl(GfxProfileControl control, uint32_t param)
{
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->ProfileControl(control, param);
        return;
    }
    WriteCommand(kGfxCmd_ProfileControl);
    WriteItem<int32_t>(static_cast<int32_t>(control));
    WriteItem(param);
    Publish();
}

void GfxDeviceClient::AsyncResourceUpload(int timeSliceMs, int bufferSize, TextureID texture)
{
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->AsyncResourceUpload(timeSliceMs, bufferSize, texture);
        return;
    }
    WriteCommand(kGfxCmd_AsyncResourceUpload);
    WriteItem<int32_t>(timeSliceMs);
    WriteItem<int32_t>(bufferSize);
    WriteItem(texture);
    Publish();
}

void GfxDeviceClient::SyncAsyncResourceUpload(TextureID texture, AsyncFence fence, int bufferSize)
{
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->SyncAsyncResourceUpload(texture, fence, bufferSize);
        return;
    }
    WriteCommand(kGfxCmd_SyncAsyncResourceUpload);
    WriteItem(texture);
    WriteItem(fence);
    WriteItem<int32_t>(bufferSize);
    Publish();
}

void GfxDeviceClient::InsertCustomBlitCallbackAndData(void (*callback)(int eventId, void* data),
                                                      KavexRenderingExtCustomBlitParams& params)
{
    if (RejectPluginCallback(reinterpret_cast<const void*>(callback), kGfxCustomBlitEventId))
        return;
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->InsertCustomBlitCallbackAndData(callback, params);
        return;
    }
    WriteCommand(kGfxCmd_InsertCustomBlitCallbackAndData);
    WritePointer(callback);
    // The plugin interface's record, five 32-bit fields, as bytes: the
    // device layer sees it only through the reference.
    memcpy(m_CommandQueue->GetWriteDataPointer(kGfxCustomBlitParamsSize, 4), &params, kGfxCustomBlitParamsSize);
    Publish();
}

RenderSurfaceBase* GfxDeviceClient::CreateRenderSurfaceWrapper()
{
    ClientDeviceRenderSurface* wrapper =
        KAVEX_NEW_ALIGNED(ClientDeviceRenderSurface, kMemGfxDevice, kComputeHandleAlignment)();
    wrapper->samples = 1;
    wrapper->dim = kTexDim2D;
    return wrapper;
}

void GfxDeviceClient::UpdateRenderSurfaceWrapper(RenderSurfaceBase* wrapper, const RenderSurfaceBase* surface,
                                                 DepthBufferFormat depthFormat)
{
    Assert(wrapper != nullptr);
    if (wrapper == nullptr)
        return;
    GfxDevice::UpdateRenderSurfaceWrapper(wrapper, surface, depthFormat);
    static_cast<ClientDeviceRenderSurface*>(wrapper)->internalHandle = const_cast<RenderSurfaceBase*>(surface);
}

void GfxDeviceClient::CleanupRenderSurfaceWrapper(RenderSurfaceBase*& wrapper)
{
    if (wrapper != nullptr)
        KAVEX_DELETE(static_cast<ClientDeviceRenderSurface*>(wrapper), kMemGfxDevice);
    wrapper = nullptr;
}

namespace
{
RenderSurfaceBase* DeviceSurfaceOf(RenderSurfaceBase* surface)
{
    return surface != nullptr ? static_cast<ClientDeviceRenderSurface*>(surface)->internalHandle : nullptr;
}
} // namespace

void GfxDeviceClient::SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name)
{
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->SetRenderSurfaceName(DeviceSurfaceOf(surface), name);
        return;
    }
    m_CurrentContext->notReusable = true;
    WriteCommand(kGfxCmd_SetRenderSurfaceName);
    WritePointer(static_cast<ClientDeviceRenderSurface*>(surface));
    WriteText(name);
}

void GfxDeviceClient::SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->SetBackBufferColorDepthSurface(DeviceSurfaceOf(color), DeviceSurfaceOf(depth));
    }
    else
    {
        WriteCommand(kGfxCmd_SetBackBufferColorDepthSurface);
        WritePointer(static_cast<ClientDeviceRenderSurface*>(color));
        WritePointer(static_cast<ClientDeviceRenderSurface*>(depth));
        Publish();
    }
    if (color != nullptr && m_BackBufferColor != nullptr && color != m_BackBufferColor)
        *static_cast<ClientDeviceRenderSurface*>(m_BackBufferColor) = *static_cast<ClientDeviceRenderSurface*>(color);
    if (depth != nullptr && m_BackBufferDepth != nullptr && depth != m_BackBufferDepth)
        *static_cast<ClientDeviceRenderSurface*>(m_BackBufferDepth) = *static_cast<ClientDeviceRenderSurface*>(depth);
}

void GfxDeviceClient::DrawIndexedNullGeometry(GfxPrimitiveType topology, GfxBuffer* indexBuffer, int indexCount,
                                              int instanceCount, int baseVertex)
{
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->DrawIndexedNullGeometry(topology, ThreadedBuffer::GetRealBuffer(indexBuffer), indexCount,
                                                  instanceCount, baseVertex);
        return;
    }
    WriteCommand(kGfxCmd_DrawIndexedNullGeometry);
    WriteItem<int32_t>(static_cast<int32_t>(topology));
    WritePointer(static_cast<ThreadedBuffer*>(indexBuffer));
    WriteItem<int32_t>(indexCount);
    WriteItem<int32_t>(instanceCount);
    WriteItem<int32_t>(baseVertex);
}

void GfxDeviceClient::DrawIndexedNullGeometryIndirect(GfxPrimitiveType topology, GfxBuffer* indexBuffer,
                                                      ComputeBufferID argsBuffer, uint32_t argsOffset)
{
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->DrawIndexedNullGeometryIndirect(topology, ThreadedBuffer::GetRealBuffer(indexBuffer), argsBuffer,
                                                          argsOffset);
        return;
    }
    WriteCommand(kGfxCmd_DrawIndexedNullGeometryIndirect);
    WriteItem<int32_t>(static_cast<int32_t>(topology));
    WritePointer(static_cast<ThreadedBuffer*>(indexBuffer));
    WriteItem(argsBuffer);
    WriteItem(argsOffset);
}

void GfxDeviceClient::SetBufferName(GfxBuffer* buffer, const char* name)
{
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->SetBufferName(ThreadedBuffer::GetRealBuffer(buffer), name);
        return;
    }
    m_CurrentContext->notReusable = true;
    WriteCommand(kGfxCmd_SetBufferName);
    WritePointer(static_cast<ThreadedBuffer*>(buffer));
    WriteText(name);
}
