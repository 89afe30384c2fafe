#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/threaded/ClientDeviceRenderSurface.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedBuffer.h"
#include "Runtime/GfxDevice/threaded/ThreadedVertexDeclarationCache.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/GfxDevice/threaded/GfxThreadedProfilerMarkers.h"

// The client's frames, presentation, fences, thread ownership, read-backs
// and statistics.

namespace
{
uint32_t NextCPUFence(uint32_t fence)
{
    return fence + 1 != 0 ? fence + 1 : 1;
}
} // namespace

void GfxDeviceClient::SetMaxBufferedFrames(int frames)
{
    m_MaxBufferedFrames = frames;
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->SetMaxBufferedFrames(frames);
        return;
    }
    WriteCommand(kGfxCmd_SetMaxBufferedFrames);
    WriteItem<int32_t>(frames);
}

GfxDevice::PresentMode GfxDeviceClient::GetPresentMode()
{
    if (m_Threaded)
        return kPresentAfterDraw;
    return m_RealDevice != nullptr ? m_RealDevice->GetPresentMode() : kPresentAfterDraw;
}

void GfxDeviceClient::BeginFrame()
{
    m_InsideFrame = true;
    if (m_Serialize)
    {
        WaitForPendingPresent();
        WriteCommand(kGfxCmd_BeginFrame);
    }
    else if (m_RealDevice != nullptr)
        m_RealDevice->BeginFrame();
    if (m_RealDevice != nullptr)
        m_CurrentGPU = m_RealDevice->GetCurrentGPU();
}

void GfxDeviceClient::EndFrame()
{
    if (!m_InsideFrame)
        return;
    m_InsideFrame = false;
    if (m_Serialize)
        WriteCommand(kGfxCmd_EndFrame);
    else if (m_RealDevice != nullptr)
        m_RealDevice->EndFrame();
    CommitVertexDecls();
}

void GfxDeviceClient::PresentFrame(int pass)
{
    ForgetBackBufferUnresolves();
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->PresentFrame(pass);
        return;
    }
    const bool wasPending = m_PresentPending;
    m_PresentPending = true;
    ++m_PresentFrameID;
    GfxCmdPresentFrame present = {};
    present.signalOnPresent = wasPending ? 0 : 1;
    present.channelMask = pass;
    present.presentCounter = static_cast<uint32_t>(m_PresentFrameID);
    WriteCommand(kGfxCmd_PresentFrame);
    WriteItem(present);
    Publish();
}

void GfxDeviceClient::WaitForPendingPresent()
{
    if (!m_PresentPending)
        return;
    PROFILER_AUTO(gGfxWaitForPresentProf);
    WaitForWorkerEvent(GfxDeviceWorker::kEventTypePresent);
    m_PresentPending = false;
}

bool GfxDeviceClient::IsValidState()
{
    if (m_DeviceWorker != nullptr && m_DeviceWorker->IsStreamStopped())
        return false;
    return m_RealDevice == nullptr || m_RealDevice->IsValidState();
}

bool GfxDeviceClient::HandleInvalidState()
{
    if (IsValidState())
        return true;
    // A stopped stream cannot be mended: nothing reads the commands.
    if (m_DeviceWorker != nullptr && m_DeviceWorker->IsStreamStopped())
        return false;
    EndGeometryJobFrame();
    const bool wasInsideFrame = m_InsideFrame;
    if (wasInsideFrame)
        EndFrame();
    AcquireThreadOwnership();
    const bool handled = m_RealDevice->HandleInvalidState();
    ReleaseThreadOwnership();
    if (wasInsideFrame && handled)
    {
        BeginFrame();
        return true;
    }
    return handled;
}

void GfxDeviceClient::Flush()
{
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->Flush();
        return;
    }
    WriteCommand(kGfxCmd_Flush);
    Publish();
}

void GfxDeviceClient::FinishRendering()
{
    PROFILER_AUTO(gFinishRendering);
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->FinishRendering();
        return;
    }
    WriteCommand(kGfxCmd_FinishRendering);
    Publish();
    WaitForSignal();
}

uint32_t GfxDeviceClient::InsertCPUFence()
{
    if (!m_Threaded)
        return 0;
    WriteCommand(kGfxCmd_InsertCPUFence);
    Publish();
    m_CurrentCPUFence = NextCPUFence(m_CurrentCPUFence);
    return m_CurrentCPUFence;
}

uint32_t GfxDeviceClient::GetNextCPUFence()
{
    return m_Threaded ? NextCPUFence(m_CurrentCPUFence) : 0;
}

void GfxDeviceClient::WaitOnCPUFence(uint32_t fence)
{
    if (!m_Threaded || m_DeviceWorker == nullptr)
        return;
    if (static_cast<int32_t>(fence - m_CurrentCPUFence) >= 1)
    {
        ErrorString("CPU fence is invalid or very old!");
        return;
    }
    m_DeviceWorker->WaitOnCPUFence(fence);
}

void GfxDeviceClient::CommitVertexDecls()
{
    if (s_VertDeclCache != nullptr)
        s_VertDeclCache->Commit();
}

bool GfxDeviceClient::CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba)
{
    PROFILER_AUTO(gCaptureScreenshot);
    if (!m_Serialize)
        return m_RealDevice != nullptr && m_RealDevice->CaptureScreenshot(x, y, width, height, rgba);
    bool result = false;
    const GfxCmdCaptureScreenshot capture = {x, y, width, height, rgba, &result};
    WriteCommand(kGfxCmd_CaptureScreenshot);
    WriteItem(capture);
    Publish();
    WaitForSignal();
    return result;
}

bool GfxDeviceClient::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                                    int destY)
{
    PROFILER_AUTO(gReadbackImage);
    if (!m_Serialize)
        return m_RealDevice != nullptr &&
               m_RealDevice->ReadbackImage(image, left, bottom, width, height, destX, destY);
    bool result = false;
    const GfxCmdReadbackImage readback = {&image, left, bottom, width, height, destX, destY, &result};
    WriteCommand(kGfxCmd_ReadbackImage);
    WriteItem(readback);
    Publish();
    WaitForSignal();
    return result;
}

void GfxDeviceClient::ResetFrameStats()
{
    m_Stats.ResetClientStats();
    if (m_Serialize)
        WriteCommand(kGfxCmd_ResetFrameStats);
    else if (m_RealDevice != nullptr)
        m_RealDevice->ResetFrameStats();
}

void GfxDeviceClient::BeginFrameStats()
{
    ForgetBackBufferUnresolves();
    m_Stats.BeginFrameStats();
    if (m_Serialize)
    {
        if (ThreadedStreamBuffer* ring = m_DisplayListStack[0].commandQueue)
            ring->ResetWriterWaitTime();
        WriteCommand(kGfxCmd_BeginFrameStats);
    }
    else if (m_RealDevice != nullptr)
        m_RealDevice->BeginFrameStats();
}

void GfxDeviceClient::EndFrameStats()
{
    m_Stats.EndClientFrameStats();
    if (m_Serialize)
    {
        // Time blocked on a full ring is the render thread's, not this
        // thread's frame time.
        if (ThreadedStreamBuffer* ring = m_DisplayListStack[0].commandQueue)
            m_Stats.SubtractClientFrameTime(static_cast<float>(ring->GetWriterWaitTime()));
        WriteCommand(kGfxCmd_EndFrameStats);
    }
    else if (m_RealDevice != nullptr)
        m_RealDevice->EndFrameStats();
}

void GfxDeviceClient::SaveDrawStats()
{
    m_SavedStats.CopyClientStats(m_Stats);
    if (m_Serialize)
        WriteCommand(kGfxCmd_SaveDrawStats);
    else if (m_RealDevice != nullptr)
        m_RealDevice->SaveDrawStats();
}

void GfxDeviceClient::RestoreDrawStats()
{
    m_Stats.CopyClientStats(m_SavedStats);
    if (m_Serialize)
        WriteCommand(kGfxCmd_RestoreDrawStats);
    else if (m_RealDevice != nullptr)
        m_RealDevice->RestoreDrawStats();
}

void GfxDeviceClient::SynchronizeStats()
{
    if (!m_Threaded)
    {
        if (m_RealDevice != nullptr)
            m_Stats.CopyAllDrawStats(m_RealDevice->GetFrameStats());
        return;
    }
    if (m_DeviceWorker != nullptr)
        m_DeviceWorker->GetLastFrameStats(m_Stats);
    WriteCommand(kGfxCmd_SynchronizeStats);
}

void* GfxDeviceClient::GetNativeGfxDevice()
{
    if (m_RealDevice == nullptr)
        return nullptr;
    AcquireThreadOwnership();
    void* native = m_RealDevice->GetNativeGfxDevice();
    ReleaseThreadOwnership();
    return native;
}

void* GfxDeviceClient::GetNativeTexturePointer(TextureID texture)
{
    if (m_RealDevice == nullptr)
        return nullptr;
    AcquireThreadOwnership();
    void* native = m_RealDevice->GetNativeTexturePointer(texture);
    ReleaseThreadOwnership();
    return native;
}

void* GfxDeviceClient::GetNativeVertexBufferPointer(GfxBuffer* buffer)
{
    if (buffer == nullptr || m_RealDevice == nullptr)
        return nullptr;
    AcquireThreadOwnership();
    void* native = m_RealDevice->GetNativeVertexBufferPointer(ThreadedBuffer::GetRealBuffer(buffer));
    ReleaseThreadOwnership();
    return native;
}

void* GfxDeviceClient::GetNativeIndexBufferPointer(GfxBuffer* buffer)
{
    if (buffer == nullptr || m_RealDevice == nullptr)
        return nullptr;
    AcquireThreadOwnership();
    void* native = m_RealDevice->GetNativeIndexBufferPointer(ThreadedBuffer::GetRealBuffer(buffer));
    ReleaseThreadOwnership();
    return native;
}

void GfxDeviceClient::ResetDynamicResources()
{
    GfxDevice* real = GetUncheckedRealGfxDevice();
    if (real != nullptr)
        real->ResetDynamicResources();
}

void GfxDeviceClient::SetActiveContext(void* context)
{
    ClientDeviceRenderSurface* color = static_cast<ClientDeviceRenderSurface*>(m_BackBufferColor);
    ClientDeviceRenderSurface* depth = static_cast<ClientDeviceRenderSurface*>(m_BackBufferDepth);
    if (!m_Serialize)
    {
        if (m_RealDevice == nullptr)
            return;
        m_RealDevice->SetActiveContext(context);
        color->internalHandle = m_RealDevice->GetBackBufferColorSurface();
        depth->internalHandle = m_RealDevice->GetBackBufferDepthSurface();
        return;
    }
    WriteCommand(kGfxCmd_SetActiveContext);
    WritePointer(context);
    WritePointer(color);
    WritePointer(depth);
    Publish();
    WaitForSignal();
}

void GfxDeviceClient::GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int x, int y,
                                            int width, int height)
{
    ClientDeviceRenderSurface* clientColor = static_cast<ClientDeviceRenderSurface*>(color);
    ClientDeviceRenderSurface* clientDepth = static_cast<ClientDeviceRenderSurface*>(depth);
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->GrabIntoRenderTexture(clientColor != nullptr ? clientColor->internalHandle : nullptr,
                                                clientDepth != nullptr ? clientDepth->internalHandle : nullptr, x,
                                                y, width, height);
        return;
    }
    const GfxCmdGrabIntoRenderTexture grab = {clientColor, clientDepth, x, y, width, height};
    WriteCommand(kGfxCmd_GrabIntoRenderTexture);
    WriteItem(grab);
    Publish();
}

void GfxDeviceClient::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, TextureDimension dimension)
{
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->RegisterNativeTexture(texture, nativeTexture, dimension);
        return;
    }
    WriteCommand(kGfxCmd_RegisterNativeTexture);
    WriteItem(texture);
    WritePointer(reinterpret_cast<void*>(nativeTexture));
    WriteItem<int32_t>(dimension);
    Publish();
}

void GfxDeviceClient::UnregisterNativeTexture(TextureID texture)
{
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->UnregisterNativeTexture(texture);
        return;
    }
    WriteCommand(kGfxCmd_UnregisterNativeTexture);
    WriteItem(texture);
    Publish();
}

void GfxDeviceClient::PerformTestWithData(const void* data, size_t size)
{
    Assert(size <= UINT32_MAX);
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->PerformTestWithData(data, size);
        return;
    }
    WriteCommand(kGfxCmd_PerformTestWithData);
    WriteBlob(data, static_cast<uint32_t>(size));
    Publish();
}

void GfxDeviceClient::AcquireThreadOwnership()
{
    if (!m_Threaded)
        return;
    if (m_ThreadOwnershipCount++ > 0)
        return;
    WriteCommand(kGfxCmd_ReleaseOwnershipOnRenderThread);
    Publish();
    WaitForSignal();
    if (m_RealDevice != nullptr)
    {
        m_RealDevice->AcquireThreadOwnership();
        SetRealGfxDeviceThreadOwnership();
    }
    m_Serialize = false;
}

void GfxDeviceClient::ReleaseThreadOwnership()
{
    if (!m_Threaded)
        return;
    Assert(m_ThreadOwnershipCount > 0);
    if (m_ThreadOwnershipCount-- > 1)
        return;
    if (m_RealDevice != nullptr)
        m_RealDevice->ReleaseThreadOwnership();
    m_Serialize = true;
    WriteCommand(kGfxCmd_AcquireOwnershipOnRenderThread);
    Publish();
    WaitForSignal();
}
