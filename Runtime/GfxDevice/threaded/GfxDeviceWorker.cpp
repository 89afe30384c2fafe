#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/threaded/ClientDeviceRenderSurface.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/GfxDevice/threaded/GfxThreadedProfilerMarkers.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

namespace
{
const char* const kRenderThreadName = "KavexGfxDeviceWorker";

// Three f32 items of an immediate-mode command, read in stream order.
struct ImmediateFloats
{
    float x, y, z;
};
ImmediateFloats ReadImmediateFloats(ThreadedStreamBuffer& stream)
{
    ImmediateFloats v;
    v.x = ReadGfxItem<float>(stream);
    v.y = ReadGfxItem<float>(stream);
    v.z = ReadGfxItem<float>(stream);
    return v;
}

} // namespace

GfxDeviceWorker::CommandObserver GfxDeviceWorker::s_CommandObserver = nullptr;

GfxDeviceWorker* CreateGfxDeviceWorker(int depthCapacity, ThreadedStreamBuffer* ring)
{
    return KAVEX_NEW(GfxDeviceWorker, kMemGfxThread)(depthCapacity, ring);
}

GfxDeviceWorker::GfxDeviceWorker(int depthCapacity, ThreadedStreamBuffer* ring)
    : m_CurrentStream(ring), m_Ring(ring), m_DepthCapacity(depthCapacity)
{
    Assert(depthCapacity > 0);
    m_Stats.ResetFrame();
    m_CreateGpuProgramQueue.Init(0);
    m_CallStreams = static_cast<ThreadedStreamBuffer*>(
        KAVEX_MALLOC_ALIGNED(kMemGfxThread, sizeof(ThreadedStreamBuffer) * depthCapacity, 64));
    for (int i = 0; i < depthCapacity; ++i)
        new (&m_CallStreams[i]) ThreadedStreamBuffer();
    m_CallStack = static_cast<ThreadedDisplayList**>(
        KAVEX_MALLOC(kMemGfxThread, sizeof(ThreadedDisplayList*) * depthCapacity));
    for (int i = 0; i < depthCapacity; ++i)
        m_CallStack[i] = nullptr;
    SignalEvent(kEventTypeConstructionFinished);
}

GfxDeviceWorker::~GfxDeviceWorker()
{
    if (m_Thread != nullptr)
    {
        m_Thread->WaitForExit(false);
        KAVEX_DELETE(m_Thread, kMemGfxThread);
        m_Thread = nullptr;
    }
    if (m_Device != nullptr)
    {
        // The device may have been recorded as the process's real device by
        // Startup; a device no longer recorded is deleted as it is.
        if (GetUncheckedRealGfxDevice() == m_Device)
        {
            SetRealGfxDeviceThreadOwnership();
            DestroyRealGfxDevice();
        }
        else
            KAVEX_DELETE(m_Device, kMemGfxDevice);
        m_Device = nullptr;
    }
    for (int i = 0; i < m_DepthCapacity; ++i)
        m_CallStreams[i].~ThreadedStreamBuffer();
    KAVEX_FREE(kMemGfxThread, m_CallStreams);
    KAVEX_FREE(kMemGfxThread, m_CallStack);
}

GfxThreadableDevice* GfxDeviceWorker::Startup(GfxDeviceRenderer renderer, bool startThread, bool option)
{
    GfxThreadableDevice* device = static_cast<GfxThreadableDevice*>(CreateRealGfxDevice(renderer, option));
    if (device == nullptr)
        return nullptr;
    m_Device = device;
    SetRealGfxDevice(device);
    if (!startThread)
        return device;

    m_Thread = KAVEX_NEW(Thread, kMemGfxThread)();
    m_Thread->SetName(kRenderThreadName);
    m_Thread->SetTempAllocatorSize(kRenderThreadTempAllocatorSize);
    device->ReleaseThreadOwnership();
    if (!m_Thread->Run(RunGfxDeviceWorker, this, 0, GetDeviceWorkerProcessor()))
    {
        // No render thread: nobody would run what the client records.
        KAVEX_DELETE(m_Thread, kMemGfxThread);
        m_Thread = nullptr;
        device->AcquireThreadOwnership();
        SetRealGfxDeviceThreadOwnership();
        DestroyRealGfxDevice();
        m_Device = nullptr;
        return nullptr;
    }
    m_Thread->SetPriority(GetDeviceWorkerPriority());
    return device;
}

GfxThreadableDevice* GfxDeviceWorker::StartupTests(GfxThreadableDevice* device, bool startThread, bool option)
{
    (void)option;
    Assert(device != nullptr);
    m_Device = device;
    SetRealGfxDevice(device);
    if (!startThread)
        return device;
    m_Thread = KAVEX_NEW(Thread, kMemGfxThread)();
    m_Thread->SetName(kRenderThreadName);
    device->ReleaseThreadOwnership();
    if (!m_Thread->Run(RunGfxDeviceWorker, this, 0, GetDeviceWorkerProcessor()))
    {
        KAVEX_DELETE(m_Thread, kMemGfxThread);
        m_Thread = nullptr;
        device->AcquireThreadOwnership();
        SetRealGfxDeviceThreadOwnership();
        return device;
    }
    m_Thread->SetPriority(GetDeviceWorkerPriority());
    return device;
}

void* GfxDeviceWorker::RunGfxDeviceWorker(void* worker)
{
    GfxDeviceWorker* self = static_cast<GfxDeviceWorker*>(worker);
    profiler_initialize_thread("", "Render Thread", nullptr);
    self->m_Device->AcquireThreadOwnership();
    SetRealGfxDeviceThreadOwnership();
    self->m_Device->OnDeviceCreated(true);
    self->Run();
    profiler_cleanup_thread(nullptr);
    return nullptr;
}

void GfxDeviceWorker::GfxDeviceWorkerWaitCallback(bool waiting)
{
    if (waiting)
        PROFILER_BEGIN(gGfxWaitForCommands);
    else
        PROFILER_END(gGfxWaitForCommands);
}

void GfxDeviceWorker::Run()
{
    const bool ring = m_CurrentStream->GetMode() == ThreadedStreamBuffer::kModeThreaded;
    uint32_t commands = 0;
    while (!m_Quit)
    {
        PROFILER_AUTO(gGfxProcessCommands);
        if (!RunCommand(*m_CurrentStream))
        {
            DiscardStoppedStream();
            return;
        }
        // Releases are batched, but never held back while the ring has
        // nothing more to read: a writer waiting for that space would wait
        // for a reader that waits for it.
        if (ring && m_CurrentStream == m_Ring && (++commands % kReleaseInterval == 0 || m_Ring->HasReadAllPublished()))
            m_Ring->ReadReleaseData();
    }
}

bool GfxDeviceWorker::RunCommand(ThreadedStreamBuffer& stream)
{
    const int32_t id = ReadGfxCommand(stream);
    ThreadedStreamBuffer* const outer = m_CommandStream;
    m_CommandStream = &stream;
    ++m_RunDepth;
    const GfxCommand command = static_cast<GfxCommand>(id);
    // The worker's own commands first: an id that is no command falls
    // through its switch, and only then is the table asked, so that no
    // domain handler ever sees an id outside it.
    bool handled = RunCoreCommand(command);
    if (!handled && FindGfxCommandInfo(id) != nullptr)
        handled = RunProgramCommand(command) || RunBufferCommand(command) || RunSurfaceCommand(command) ||
                  RunTextureCommand(command) || RunDisplayListCommand(command) || RunTimerCommand(command) ||
                  RunDynamicVBOCommand(command) || RunShaderCommand(command) || RunComputeCommand(command) ||
                  RunChainCommand(command);
    m_CommandStream = outer;
    if (handled)
    {
        m_LastCommand = id;
        if (s_CommandObserver != nullptr)
            s_CommandObserver(id);
    }
    else
        RunCommandExt(m_LastCommand, id, stream);
    if (--m_RunDepth == 0 && m_SignalAfterCommand)
    {
        m_SignalAfterCommand = false;
        Signal();
    }
    return handled;
}

void GfxDeviceWorker::RunCommandExt(int lastCommand, int command, ThreadedStreamBuffer& stream)
{
    (void)stream;
    ReportGfxCommandNotHandled(command, lastCommand);
    StopStream(command);
}

void GfxDeviceWorker::StopStream(int command)
{
    m_LastCommand = command;
    atomic_store_explicit(&m_StreamStopped, 1, Kavex::memory_order_release);
    // Nobody will signal for the commands that follow: leave one signal in
    // every semaphore, which each waiter that wakes passes on.
    for (Semaphore& event : m_Events)
        event.Signal();
}

void GfxDeviceWorker::QuitStoppedStream()
{
    atomic_store_explicit(&m_QuitStoppedStream, 1, Kavex::memory_order_release);
}

void GfxDeviceWorker::DiscardStoppedStream()
{
    // Only a ring has a writer that could block on it; other streams are
    // complete in memory, and what is left of them is dropped with them.
    m_CurrentStream = m_Ring;
    m_CallDepth = 0;
    if (m_Thread == nullptr || m_Ring == nullptr || m_Ring->GetMode() != ThreadedStreamBuffer::kModeThreaded)
        return;
    // Nothing written after the unreadable id is known to be commands: take
    // it in 4-byte units (every item is a whole number of them) and hand the
    // room back, until the client lets the thread go.
    while (atomic_load_explicit(&m_QuitStoppedStream, Kavex::memory_order_acquire) == 0)
    {
        m_Ring->GetReadDataPointer(4, 4);
        m_Ring->ReadReleaseData();
    }
}

void GfxDeviceWorker::WaitForEvent(EventType type)
{
    if (IsStreamStopped())
        return;
    m_Events[type].WaitForSignal();
    // A stopped stream left one signal in every semaphore: pass it on, so
    // whoever waits next wakes too.
    if (IsStreamStopped())
        m_Events[type].Signal();
}

void GfxDeviceWorker::DoLockstep(int command, int lastCommand)
{
    (void)command;
    (void)lastCommand;
    if (m_CallDepth == 0)
        SignalEvent(kEventTypeLockstep);
}

void GfxDeviceWorker::WaitOnCPUFence(uint32_t fence)
{
    while (static_cast<int32_t>(fence - GetPassedCPUFence()) > 0)
    {
        if (IsStreamStopped())
            return;
        WaitForEvent(kEventTypeCPUFence);
    }
}

bool GfxDeviceWorker::DidPresentFrame(uint32_t frame) const
{
    return atomic_load_explicit(&m_LastPresentedFrame, Kavex::memory_order_acquire) == frame;
}

void GfxDeviceWorker::GetLastFrameStats(GfxDeviceStats& stats)
{
    m_StatsMutex.Lock();
    stats.CopyAllDrawStats(m_Stats);
    m_StatsMutex.Unlock();
}

const void* GfxDeviceWorker::ReadBufferData(ThreadedStreamBuffer& stream, uint32_t size, bool byPointer)
{
    if (byPointer)
    {
        const void* data = ReadGfxPointer<const void*>(stream);
        stream.ReadReleaseData();
        return data;
    }
    if (size > stream.GetMaxNonStreamSize() && m_CallDepth == 0)
    {
        m_ScratchData.resize_uninitialized(size);
        ReadGfxStreamedBlock(stream, m_ScratchData.data(), size);
        return m_ScratchData.data();
    }
    stream.ReadReleaseData();
    return size != 0 ? stream.GetReadDataPointer(size, 4) : nullptr;
}

void GfxDeviceWorker::ReadBufferDataComplete()
{
    m_ScratchData.clear();
}

bool GfxDeviceWorker::RunCoreCommand(GfxCommand command)
{
    ThreadedStreamBuffer& stream = GetCommandStream();
    // Null only for a worker that was given no device (tests of the stream).
    GfxThreadableDevice* const device = m_Device;
    switch (command)
    {
        case kGfxCmd_InvalidateState:
            device->InvalidateState();
            return true;
        case kGfxCmd_SetMaxBufferedFrames:
            device->SetMaxBufferedFrames(ReadGfxItem<int32_t>(stream));
            return true;
        case kGfxCmd_SetUserBackfaceMode:
            device->SetUserBackfaceMode(ReadGfxBool(stream));
            return true;
        case kGfxCmd_SetForceCullMode:
            device->SetForceCullMode(ReadGfxItem<int32_t>(stream));
            return true;
        case kGfxCmd_SetInvertProjectionMatrix:
            device->SetInvertProjectionMatrix(ReadGfxBool(stream));
            return true;
        case kGfxCmd_SetSRGBWrite:
            device->SetSRGBWrite(ReadGfxBoolWholeField(stream));
            return true;
        case kGfxCmd_SetWorldMatrix:
            device->SetWorldMatrix(ReadGfxItem<Matrix4x4f>(stream));
            return true;
        case kGfxCmd_SetViewMatrix:
            device->SetViewMatrix(ReadGfxItem<Matrix4x4f>(stream));
            return true;
        case kGfxCmd_SetProjectionMatrix:
            device->SetProjectionMatrix(ReadGfxItem<Matrix4x4f>(stream));
            return true;
        case kGfxCmd_UpdateViewProjectionMatrix:
            device->UpdateViewProjectionMatrix();
            return true;
        case kGfxCmd_SetBackfaceMode:
            device->SetBackfaceMode(ReadGfxBool(stream));
            return true;
        case kGfxCmd_SetViewport:
            device->SetViewport(ReadGfxItem<RectInt>(stream));
            return true;
        case kGfxCmd_SetGlobalDepthBias:
        {
            const float bias = ReadGfxItem<float>(stream);
            const float slopeBias = ReadGfxItem<float>(stream);
            device->SetGlobalDepthBias(bias, slopeBias);
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_CreateBlendState:
        {
            ClientDeviceBlendState* state = ReadGfxPointer<ClientDeviceBlendState*>(stream);
            state->internalState = device->CreateBlendState(state->sourceState);
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_CreateDepthState:
        {
            ClientDeviceDepthState* state = ReadGfxPointer<ClientDeviceDepthState*>(stream);
            state->internalState = device->CreateDepthState(state->sourceState);
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_CreateStencilState:
        {
            ClientDeviceStencilState* state = ReadGfxPointer<ClientDeviceStencilState*>(stream);
            state->internalState = device->CreateStencilState(state->sourceState);
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_CreateRasterState:
        {
            ClientDeviceRasterState* state = ReadGfxPointer<ClientDeviceRasterState*>(stream);
            state->internalState = device->CreateRasterState(state->sourceState);
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_SetBlendState:
        {
            const ClientDeviceBlendState* state = ReadGfxPointer<const ClientDeviceBlendState*>(stream);
            device->SetBlendState(state != nullptr ? state->internalState : nullptr);
            return true;
        }
        case kGfxCmd_SetDepthState:
        {
            const ClientDeviceDepthState* state = ReadGfxPointer<const ClientDeviceDepthState*>(stream);
            device->SetDepthState(state != nullptr ? state->internalState : nullptr);
            return true;
        }
        case kGfxCmd_SetStencilState:
        {
            const ClientDeviceStencilState* state = ReadGfxPointer<const ClientDeviceStencilState*>(stream);
            const int32_t stencilRef = ReadGfxItem<int32_t>(stream);
            device->SetStencilState(state != nullptr ? state->internalState : nullptr, stencilRef);
            return true;
        }
        case kGfxCmd_SetRasterState:
        {
            const ClientDeviceRasterState* state = ReadGfxPointer<const ClientDeviceRasterState*>(stream);
            device->SetRasterState(state != nullptr ? state->internalState : nullptr);
            return true;
        }
        case kGfxCmd_SetScissorRect:
            device->SetScissorRect(ReadGfxItem<RectInt>(stream));
            return true;
        case kGfxCmd_DisableScissor:
            device->DisableScissor();
            return true;
        case kGfxCmd_SetWireframe:
            device->SetWireframe(ReadGfxBool(stream));
            return true;
        case kGfxCmd_Flush:
            device->Flush();
            stream.ReadReleaseData();
            return true;
        case kGfxCmd_HandleInvalidState:
        {
            bool* result = ReadGfxPointer<bool*>(stream);
            *result = device->HandleInvalidState();
            Signal();
            return true;
        }
        case kGfxCmd_SetActiveContext:
        {
            void* context = ReadGfxPointer<void*>(stream);
            ClientDeviceRenderSurface* color = ReadGfxPointer<ClientDeviceRenderSurface*>(stream);
            ClientDeviceRenderSurface* depth = ReadGfxPointer<ClientDeviceRenderSurface*>(stream);
            device->SetActiveContext(context);
            color->internalHandle = device->GetBackBufferColorSurface();
            depth->internalHandle = device->GetBackBufferDepthSurface();
            Signal();
            return true;
        }
        case kGfxCmd_GrabIntoRenderTexture:
        {
            const GfxCmdGrabIntoRenderTexture grab = ReadGfxItem<GfxCmdGrabIntoRenderTexture>(stream);
            device->GrabIntoRenderTexture(grab.color != nullptr ? grab.color->internalHandle : nullptr,
                                         grab.depth != nullptr ? grab.depth->internalHandle : nullptr, grab.x,
                                         grab.y, grab.width, grab.height);
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_RegisterNativeTexture:
        {
            const TextureID texture = ReadGfxItem<TextureID>(stream);
            void* const native = ReadGfxPointer<void*>(stream);
            const int32_t dimension = ReadGfxItem<int32_t>(stream);
            device->RegisterNativeTexture(texture, reinterpret_cast<intptr_t>(native),
                                         static_cast<TextureDimension>(dimension));
            return true;
        }
        case kGfxCmd_UnregisterNativeTexture:
            device->UnregisterNativeTexture(ReadGfxItem<TextureID>(stream));
            return true;
        case kGfxCmd_PerformTestWithData:
        {
            uint32_t size = 0;
            const void* data = ReadGfxInlineBlob(stream, size);
            device->PerformTestWithData(data, size);
            return true;
        }
        case kGfxCmd_ImmediateVertex:
        {
            const ImmediateFloats v = ReadImmediateFloats(stream);
            device->ImmediateVertex(v.x, v.y, v.z);
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_ImmediateNormal:
        {
            const ImmediateFloats v = ReadImmediateFloats(stream);
            device->ImmediateNormal(v.x, v.y, v.z);
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_ImmediateColor:
        {
            const ImmediateFloats c = ReadImmediateFloats(stream);
            const float a = ReadGfxItem<float>(stream);
            device->ImmediateColor(c.x, c.y, c.z, a);
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_ImmediateTexCoordAll:
        {
            const ImmediateFloats v = ReadImmediateFloats(stream);
            device->ImmediateTexCoordAll(v.x, v.y, v.z);
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_ImmediateTexCoord:
        {
            const int32_t unit = ReadGfxItem<int32_t>(stream);
            const ImmediateFloats v = ReadImmediateFloats(stream);
            device->ImmediateTexCoord(unit, v.x, v.y, v.z);
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_ImmediateBegin:
        {
            const int32_t primitive = ReadGfxItem<int32_t>(stream);
            const uint32_t channels = ReadGfxItem<uint32_t>(stream);
            device->ImmediateBegin(static_cast<GfxPrimitiveType>(primitive), static_cast<ShaderChannelMask>(channels));
            return true;
        }
        case kGfxCmd_ImmediateEnd:
            device->ImmediateEnd();
            stream.ReadReleaseData();
            return true;
        case kGfxCmd_BeginFrame:
            device->BeginFrame();
            return true;
        case kGfxCmd_EndFrame:
            device->EndFrame();
            return true;
        case kGfxCmd_PresentFrame:
        {
            PROFILER_AUTO(gGfxPresentFrame);
            const GfxCmdPresentFrame present = ReadGfxItem<GfxCmdPresentFrame>(stream);
            device->PresentFrame(present.channelMask);
            if (present.signalOnPresent != 0)
                SignalEvent(kEventTypePresent);
            atomic_store_explicit(&m_LastPresentedFrame, present.presentCounter, Kavex::memory_order_release);
            return true;
        }
        case kGfxCmd_FinishRendering:
            device->FinishRendering();
            Signal();
            return true;
        case kGfxCmd_InsertCPUFence:
        {
            stream.ReadReleaseData();
            uint32_t next = GetPassedCPUFence() + 1;
            if (next == 0)
                next = 1;
            atomic_store_explicit(&m_CPUFence, next, Kavex::memory_order_release);
            SignalEvent(kEventTypeCPUFence);
            return true;
        }
        case kGfxCmd_CaptureScreenshot:
        {
            const GfxCmdCaptureScreenshot capture = ReadGfxItem<GfxCmdCaptureScreenshot>(stream);
            *capture.result =
                device->CaptureScreenshot(capture.x, capture.y, capture.width, capture.height, capture.pixels);
            stream.ReadReleaseData();
            Signal();
            return true;
        }
        case kGfxCmd_ReadbackImage:
        {
            const GfxCmdReadbackImage readback = ReadGfxItem<GfxCmdReadbackImage>(stream);
            *readback.result = device->ReadbackImage(*readback.image, readback.x, readback.y, readback.width,
                                                    readback.height, readback.destX, readback.destY);
            Signal();
            return true;
        }
        case kGfxCmd_ResetFrameStats:
            device->ResetFrameStats();
            return true;
        case kGfxCmd_BeginFrameStats:
            device->BeginFrameStats();
            return true;
        case kGfxCmd_EndFrameStats:
            device->EndFrameStats();
            return true;
        case kGfxCmd_SaveDrawStats:
            device->SaveDrawStats();
            return true;
        case kGfxCmd_RestoreDrawStats:
            device->RestoreDrawStats();
            return true;
        case kGfxCmd_SynchronizeStats:
            m_StatsMutex.Lock();
            device->SynchronizeStats();
            m_Stats.CopyAllDrawStats(device->GetFrameStats());
            m_StatsMutex.Unlock();
            return true;
        case kGfxCmd_Quit:
            m_Quit = true;
            Signal();
            return true;
        case kGfxCmd_AcquireOwnershipOnRenderThread:
            device->AcquireThreadOwnership();
            SetRealGfxDeviceThreadOwnership();
            m_OwnsDevice = true;
            Signal();
            return true;
        case kGfxCmd_ReleaseOwnershipOnRenderThread:
            device->ReleaseThreadOwnership();
            m_OwnsDevice = false;
            m_SignalAfterCommand = true;
            return true;
        default:
            return false;
    }
}
