#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/threaded/ClientDeviceRenderSurface.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedVertexDeclarationCache.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/GfxDevice/threaded/GfxThreadedProfilerMarkers.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadedChainedStreamBuffer.h"

ThreadedStreamBuffer* GfxDeviceClient::m_MainThreadCommandQueue = nullptr;
ThreadedVertexDeclarationCache* GfxDeviceClient::s_VertDeclCache = nullptr;
int GfxDeviceClient::s_VertDeclCacheRefCount = 0;

namespace
{
// Queue objects live in graphics-thread memory, each on lines of its own.
const size_t kQueueAlignment = 64;

ThreadedStreamBuffer* NewQueueObject()
{
    return KAVEX_NEW_ALIGNED(ThreadedStreamBuffer, kMemGfxThread, kQueueAlignment)();
}

void DeleteQueueObject(ThreadedStreamBuffer*& queue)
{
    if (queue == nullptr)
        return;
    KAVEX_DELETE(queue, kMemGfxThread);
    queue = nullptr;
}

ClientDeviceRenderSurface* NewBackBufferSurface(bool color, RenderSurfaceBase* real)
{
    ClientDeviceRenderSurface* surface = KAVEX_NEW(ClientDeviceRenderSurface, kMemGfxThread)();
    surface->colorSurface = color;
    surface->backBuffer = true;
    surface->samples = 1;
    surface->dim = kTexDim2D;
    surface->internalHandle = real;
    return surface;
}
} // namespace

void DisplayListContext::ResetRecordedData()
{
    notReusable = false;
    hasShaderState = false;
    for (int stage = 0; stage < kShaderStageCount; ++stage)
    {
        shadersActive[stage] = false;
        stageParameters[stage] = nullptr;
        stageParameterOffsets[stage] = 0;
    }
    stencilRefWhenSkipped = 0;
    copiedPropertyBlockOffsets.resize_uninitialized(0);
    sharedPropertyBlockOffsets.resize_uninitialized(0);
    patchInfo.Reset();
    frameDebuggerStateMask = 0;
}

GfxDeviceClient::GfxDeviceClient(MemLabelId label, bool threaded, GfxCreateDeviceFlags flags, size_t queueSize)
    : GfxDevice(kGfxRendererNull), m_Flags(flags), m_Threaded(threaded), m_Serialize(threaded), m_MemLabel(label)
{
    AllocCommandQueue(queueSize);
    if (Thread::CurrentThreadIsMainThread())
        m_MainThreadCommandQueue = m_CommandQueue;

    ResetTransformsToIdentity();
    m_ScissorEnabled = -1;
    m_ActiveRenderTargetCount = 1;

    if ((flags & (kGfxCreateDeviceNoWorker | kGfxCreateDeviceReserve)) == 0)
        m_DeviceWorker = CreateGfxDeviceWorker(kWorkerCallDepthCapacity, m_CommandQueue);

    m_BackBufferColor = NewBackBufferSurface(true, nullptr);
    m_BackBufferDepth = NewBackBufferSurface(false, nullptr);

    if (s_VertDeclCache == nullptr)
    {
        s_VertDeclCache = KAVEX_NEW(ThreadedVertexDeclarationCache, kMemGfxDevice)();
        s_VertDeclCacheRefCount = 1;
    }
    else
        atomic_fetch_add_explicit(&s_VertDeclCacheRefCount, 1, Kavex::memory_order_relaxed);
}

GfxDeviceClient::~GfxDeviceClient()
{
    s_VertDeclCache->Commit();
    if (atomic_fetch_add_explicit(&s_VertDeclCacheRefCount, -1, Kavex::memory_order_acq_rel) == 1)
    {
        KAVEX_DELETE(s_VertDeclCache, kMemGfxDevice);
        s_VertDeclCache = nullptr;
    }

    // Deleting the default streams records their deletion: before the quit.
    CleanupSharedBuffers();

    const bool reserve = (m_Flags & kGfxCreateDeviceReserve) != 0;
    if (m_Threaded && m_RealDevice != nullptr && !m_SharesWorker && !reserve && m_DeviceWorker != nullptr &&
        m_DeviceWorker->IsThreaded())
    {
        m_CommandQueue = m_DisplayListStack[0].commandQueue;
        if (m_DeviceWorker->IsStreamStopped())
        {
            // The worker only discards now: let it go, and wake it.
            m_DeviceWorker->QuitStoppedStream();
            WriteItem<uint32_t>(0);
            Publish();
        }
        else
        {
            WriteCommand(kGfxCmd_Quit);
            Publish();
            WaitForWorkerEvent(GfxDeviceWorker::kEventTypeReply);
            if (m_DeviceWorker->IsStreamStopped())
            {
                m_DeviceWorker->QuitStoppedStream();
                WriteItem<uint32_t>(0);
                Publish();
            }
        }
    }

    // The worker's thread has left the ring before the ring goes.
    if (!m_SharesWorker && m_DeviceWorker != nullptr)
    {
        KAVEX_DELETE(m_DeviceWorker, kMemGfxThread);
        m_DeviceWorker = nullptr;
    }
    ReleaseCommandQueue();

    // The back-buffer records are ours; the surfaces they stand for are the
    // real device's.
    KAVEX_DELETE(static_cast<ClientDeviceRenderSurface*>(m_BackBufferColor), kMemGfxThread);
    KAVEX_DELETE(static_cast<ClientDeviceRenderSurface*>(m_BackBufferDepth), kMemGfxThread);
    m_BackBufferColor = nullptr;
    m_BackBufferDepth = nullptr;

    if (m_MainThreadCommandQueue == m_DisplayListStack[0].commandQueue)
        m_MainThreadCommandQueue = nullptr;
    DeleteQueueObject(m_DisplayListStack[1].commandQueue);
    DeleteQueueObject(m_DisplayListStack[0].commandQueue);
}

void GfxDeviceClient::AllocCommandQueue(size_t size)
{
    DisplayListContext& live = m_DisplayListStack[0];
    DisplayListContext& recording = m_DisplayListStack[1];
    if (m_Threaded)
    {
        if (live.commandQueue == nullptr)
        {
            if ((m_Flags & kGfxCreateDeviceReserve) != 0)
            {
                ThreadedChainedStreamBuffer* chained =
                    KAVEX_NEW_ALIGNED(ThreadedChainedStreamBuffer, kMemGfxThread, kQueueAlignment)();
                chained->Create(ThreadedStreamBuffer::kModeChained, 0, m_MemLabel);
                live.commandQueue = chained;
            }
            else
            {
                live.commandQueue = NewQueueObject();
                live.commandQueue->Create(ThreadedStreamBuffer::kModeThreaded, static_cast<unsigned>(size), m_MemLabel);
            }
        }
        live.ResetRecordedData();
    }
    else if (live.commandQueue == nullptr)
        live.commandQueue = NewQueueObject();

    if (recording.commandQueue == nullptr)
        recording.commandQueue = NewQueueObject();
    recording.commandQueue->Create(ThreadedStreamBuffer::kModeGrowable, 0, m_MemLabel);

    m_CurrentContext = &live;
    m_CommandQueue = live.commandQueue;
}

void GfxDeviceClient::ReleaseCommandQueue()
{
    for (DisplayListContext& context : m_DisplayListStack)
        if (context.commandQueue != nullptr)
            context.commandQueue->Destroy();
    m_CommandQueue = nullptr;
    m_CurrentContext = nullptr;
}

void GfxDeviceClient::SubmitCommands()
{
    Publish();
}

void GfxDeviceClient::WaitForSignal()
{
    if (m_DeviceWorker == nullptr || (m_Flags & kGfxCreateDeviceReserve) != 0)
        return;
    WaitForWorkerEvent(GfxDeviceWorker::kEventTypeReply);
}

void GfxDeviceClient::SubmitCleanupToQueue(ThreadedStreamBuffer* queue)
{
    ThreadedStreamBuffer* const previous = m_CommandQueue;
    m_CommandQueue = queue;
    CleanupSharedBuffers();
    m_CommandQueue = previous;
}

void GfxDeviceClient::ApplyNoDeviceDefaults()
{
    m_RealDevice = nullptr;
    m_Renderer = kGfxRendererNull;
    m_MaxBufferedFrames = 1;
    m_CurrentGPU = 0;
}

void GfxDeviceClient::SetRealGfxDevice(GfxThreadableDevice* device)
{
    if (device == nullptr)
    {
        ApplyNoDeviceDefaults();
        return;
    }
    m_RealDevice = device;
    m_Renderer = device->GetRenderer();
    m_MaxBufferedFrames = device->GetMaxBufferedFrames();
    m_DefaultDepthFormat = device->GetDefaultDepthFormat();
    m_CurrentGPU = device->GetCurrentGPU();
    static_cast<ClientDeviceRenderSurface*>(m_BackBufferColor)->internalHandle = device->GetBackBufferColorSurface();
    static_cast<ClientDeviceRenderSurface*>(m_BackBufferDepth)->internalHandle = device->GetBackBufferDepthSurface();
}

void GfxDeviceClient::CopyContextDataFrom(const GfxDevice* other)
{
    if (other == this || other == nullptr)
        return;
    GfxDevice::CopyContextDataFrom(other);
    for (RenderSurfaceBase*& surface : m_ActiveRenderColorSurfaces)
        surface = nullptr;
    m_ActiveRenderDepthSurface = nullptr;
    m_ActiveRenderTargetCount = 0;
    m_SRGBWrite = const_cast<GfxDevice*>(other)->GetSRGBWrite();
}

void GfxDeviceClient::WriteBufferData(const void* source, uint32_t size, bool byPointer)
{
    if (byPointer)
        WritePointer(source);
    else if (size > m_CommandQueue->GetMaxNonStreamSize() && !IsRecording())
        WriteGfxStreamedBlock(*m_CommandQueue, source, size);
    else
    {
        Publish();
        if (size != 0)
            memcpy(m_CommandQueue->GetWriteDataPointer(size, 4), source, size);
    }
    Publish();
}

bool GfxDeviceClient::IsWorkerRunning() const
{
    return m_DeviceWorker != nullptr && !m_DeviceWorker->IsStreamStopped();
}

void GfxDeviceClient::WaitForWorkerEvent(int eventType)
{
    if (m_DeviceWorker == nullptr)
        return;
    m_DeviceWorker->WaitForEvent(static_cast<GfxDeviceWorker::EventType>(eventType));
}

GfxDevice* CreateClientGfxDevice(GfxDeviceRenderer renderer, GfxCreateDeviceFlags flags)
{
    PROFILER_AUTO(kProfileCreateClientDevice);
    const bool option = (flags & kGfxCreateDeviceRealDeviceOption) != 0;
    if ((flags & kGfxCreateDeviceDirect) != 0)
        return CreateRealGfxDevice(renderer, option);

    const bool threaded = (flags & kGfxCreateDeviceThreaded) != 0;
    printf_console("GfxDevice: creating device client; threaded=%i\n", threaded ? 1 : 0);
    SetGfxThreadingMode(threaded ? kGfxThreadingModeThreaded : kGfxThreadingModeNonThreaded);

    GfxDeviceClient* client =
        new (kMemGfxDevice, 32, "GfxDevice", "GfxDeviceClient", __FILE__, __LINE__)
            GfxDeviceClient(kMemGfxDevice, threaded, flags, GfxDeviceClient::kDefaultQueueSize);

    if ((flags & kGfxCreateDeviceReserve) != 0)
    {
        GfxDevice* current = GetUncheckedGfxDevice();
        GfxDeviceClient* owner = current != nullptr ? dynamic_cast<GfxDeviceClient*>(current) : nullptr;
        client->m_DeviceWorker = owner != nullptr ? owner->GetGfxDeviceWorker() : nullptr;
        client->m_SharesWorker = true;
        GfxThreadableDevice* real = client->m_DeviceWorker != nullptr ? client->m_DeviceWorker->GetRealDevice() : nullptr;
        client->SetRealGfxDevice(real);
        return client;
    }
    if ((flags & kGfxCreateDeviceNoWorker) != 0)
    {
        client->ApplyNoDeviceDefaults();
        return client;
    }

    const bool startThread = (flags & (kGfxCreateDeviceThreaded | kGfxCreateDeviceNoRenderThread)) ==
                             kGfxCreateDeviceThreaded;
    GfxThreadableDevice* real = client->m_DeviceWorker->Startup(renderer, startThread, option);
    if (real == nullptr)
    {
        SetGfxThreadingMode(kGfxThreadingModeDirect);
        KAVEX_DELETE(client, kMemGfxDevice);
        return nullptr;
    }
    client->SetRealGfxDevice(real);
    if (client->m_DeviceWorker->IsThreaded())
    {
        client->AcquireThreadOwnership();
        real->OnDeviceCreated(false);
        client->ReleaseThreadOwnership();
    }
    else
    {
        // No render thread to hand the device over (the worker was set up
        // without one): this thread keeps it.
        real->OnDeviceCreated(false);
    }
    return client;
}
