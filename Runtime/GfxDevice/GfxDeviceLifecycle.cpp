#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxSharedData.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Logging/Assertions.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/Mutex.h"

namespace
{
// Serialises the lazy creation of every device's dynamic buffer: geometry
// jobs reach it from job threads.
Mutex& DynamicVBOCreationMutex()
{
    static Mutex mutex;
    return mutex;
}

GfxDeviceReloadHooks s_ReloadHooks = {nullptr, nullptr};
} // namespace

GfxDeviceReloadHooks SetGfxDeviceReloadHooks(const GfxDeviceReloadHooks& hooks)
{
    const GfxDeviceReloadHooks previous = s_ReloadHooks;
    s_ReloadHooks = hooks;
    return previous;
}

void GfxDevice::OnCreate()
{
    m_Stats.ResetFrame();
    m_SavedStats.ResetFrame();
    m_InsideFrame = false;
    m_ActiveCubemapFace = -1;
    m_ActiveMipLevel = 0;
    m_ActiveDepthSlice = 0;
    m_StereoActiveEye = 0;
    m_SinglePassStereo = kSinglePassStereoNone;
    m_InvertProjectionMatrix = false;
    m_UserBackfaceMode = false;
    m_ForceCullMode = -1;
    m_GlobalDepthBias = 0.0f;
    m_GlobalSlopeDepthBias = 0.0f;
    m_IsRecording = false;
    m_ThreadableShaderPath = false;
    m_StencilRefWhenSkipped = 0;
    m_TransformChanged = 0;
    // The transforms start as identity, as the built-in values they are.
    View().SetIdentity();
    InverseView().SetIdentity();
    DeviceProjection().SetIdentity();
    ViewProjection().SetIdentity();
    m_BufferList.m_Prev = m_BufferList.m_Next = &m_BufferList;
    for (GfxBuffer*& buffer : m_DefaultVertexBuffers)
        buffer = nullptr;
}

void GfxDevice::OnDelete()
{
    EndGeometryJobFrame();
    DeleteDynamicVBO();
}

void GfxDevice::CleanupSharedBuffers()
{
    for (GfxBuffer*& buffer : m_DefaultVertexBuffers)
    {
        DeleteBuffer(buffer);
        buffer = nullptr;
    }
}

DynamicVBO* GfxDevice::GetDynamicVBO()
{
    DynamicVBO* vbo = Kavex::atomic_load_explicit(&m_DynamicVBO, Kavex::memory_order_acquire);
    if (vbo != nullptr)
        return vbo;
    Mutex::AutoLock lock(DynamicVBOCreationMutex());
    vbo = Kavex::atomic_load_explicit(&m_DynamicVBO, Kavex::memory_order_relaxed);
    if (vbo == nullptr)
    {
        vbo = CreateDynamicVBO();
        Kavex::atomic_store_explicit(&m_DynamicVBO, vbo, Kavex::memory_order_release);
    }
    return vbo;
}

void GfxDevice::DeleteDynamicVBO()
{
    DynamicVBO* vbo = Kavex::atomic_exchange_explicit(&m_DynamicVBO, nullptr, Kavex::memory_order_acq_rel);
    if (vbo != nullptr)
        KAVEX_DELETE(vbo, kMemGfxDevice);
}

void GfxDevice::CommonReloadResources(uint32_t flags)
{
    if ((flags & kReloadTextures) != 0 && s_ReloadHooks.reloadAllTextures != nullptr)
        s_ReloadHooks.reloadAllTextures();
    if ((flags & kReloadShaders) != 0)
        ErrorString("Cannot reload shaders on this platform");
    if ((flags & kReleaseRenderTextures) != 0 && s_ReloadHooks.releaseAllRenderTextures != nullptr)
        s_ReloadHooks.releaseAllRenderTextures();
}

void GfxDevice::ReleaseSharedMeshData(SharedMeshData* data)
{
    if (data == nullptr)
        return;
    if (data->ReleaseRef() == 0)
    {
        const MemLabelId label = data->GetMemoryLabel();
        KAVEX_DELETE(data, label);
    }
}

void GfxDevice::ReleaseSharedTextureData(SharedTextureData* data)
{
    if (data == nullptr)
        return;
    if (data->ReleaseRef() == 0)
    {
        data->FreeData();
        const MemLabelId label = data->GetMemoryLabel();
        KAVEX_DELETE(data, label);
    }
}

void SharedTextureData::FreeData()
{
    if (m_Data != nullptr)
        KAVEX_FREE(m_DataLabel, m_Data);
    m_Data = nullptr;
    m_DataSize = 0;
}

void GfxDevice::StoreContextData(GfxContextData* data) const
{
    Assert(data != nullptr);
    data->builtinParamValues = m_BuiltinParamValues;
    data->worldMatrix = m_WorldMatrix;
    data->projectionMatrix = m_ProjectionMatrix;
    data->worldViewMatrix = m_WorldViewMatrix;
    data->worldViewMatrixStale = m_WorldViewMatrixStale;
    data->insideFrame = m_InsideFrame;
    data->activeCubemapFace = m_ActiveCubemapFace;
    data->activeMipLevel = m_ActiveMipLevel;
    data->activeDepthSlice = m_ActiveDepthSlice;
    data->stereoActiveEye = m_StereoActiveEye;
    data->singlePassStereo = m_SinglePassStereo;
    data->invertProjectionMatrix = m_InvertProjectionMatrix;
    data->userBackfaceMode = m_UserBackfaceMode;
    data->forceCullMode = m_ForceCullMode;
    data->globalDepthBias = m_GlobalDepthBias;
    data->globalSlopeDepthBias = m_GlobalSlopeDepthBias;
}

void GfxDevice::ApplyContextData(GfxContextData* data)
{
    Assert(data != nullptr);
    m_BuiltinParamValues = data->builtinParamValues;
    m_WorldMatrix = data->worldMatrix;
    m_ProjectionMatrix = data->projectionMatrix;
    m_WorldViewMatrix = data->worldViewMatrix;
    m_WorldViewMatrixStale = data->worldViewMatrixStale;
    m_InsideFrame = data->insideFrame;
    m_ActiveCubemapFace = data->activeCubemapFace;
    m_ActiveMipLevel = data->activeMipLevel;
    m_ActiveDepthSlice = data->activeDepthSlice;
    m_StereoActiveEye = data->stereoActiveEye;
    m_SinglePassStereo = data->singlePassStereo;
    m_InvertProjectionMatrix = data->invertProjectionMatrix;
    m_UserBackfaceMode = data->userBackfaceMode;
    m_ForceCullMode = data->forceCullMode;
    m_GlobalDepthBias = data->globalDepthBias;
    m_GlobalSlopeDepthBias = data->globalSlopeDepthBias;
}

void GfxDevice::CopyContextDataFrom(const GfxDevice* other)
{
    Assert(other != nullptr);
    if (other == nullptr)
        return;
    // A heap record: the built-in values are several kilobytes.
    GfxContextData* data = KAVEX_NEW(GfxContextData, kMemTempAlloc)();
    other->StoreContextData(data);
    ApplyContextData(data);
    KAVEX_DELETE(data, kMemTempAlloc);
}

GpuProgram* GfxDevice::CreateGpuProgram(ShaderGpuProgramType type, const dynamic_array<uint8_t>& source,
                                        CreateGpuProgramOutput& output)
{
    return ::CreateGpuProgram(type, source, output);
}

void GfxDevice::DestroyGpuProgram(const GpuProgram* program)
{
    if (program != nullptr)
        KAVEX_DELETE(const_cast<GpuProgram*>(program), kMemGfxDevice);
}
