#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/threaded/CreateGpuProgramQueue.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Logging/Assertions.h"

// The client's shader programs and properties: textures, samplers and
// constant buffers of a draw, and the creation and destruction of GPU
// programs. Creating a program is the one resource creation that waits for
// the render thread, since the caller needs the program.

namespace
{
// How often a requester of a GPU program looks whether the render thread
// stopped for good while it waits.
const unsigned kProgramRequestPollMilliseconds = 50;
} // namespace

void GfxDeviceClient::SetTextures(ShaderType stage, int count, const GfxTextureParam* textures)
{
    Assert(count >= 0);
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->SetTextures(stage, count, textures);
        return;
    }
    WriteCommand(kGfxCmd_SetTextures);
    WriteItem<int32_t>(stage);
    WriteItem<int32_t>(count);
    WriteArray(textures, static_cast<uint32_t>(count));
}

void GfxDeviceClient::SetSamplers(ShaderType stage, int count, const GfxSamplerParam* samplers)
{
    Assert(count >= 0);
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->SetSamplers(stage, count, samplers);
        return;
    }
    WriteCommand(kGfxCmd_SetSamplers);
    WriteItem<int32_t>(stage);
    WriteItem<int32_t>(count);
    WriteArray(samplers, static_cast<uint32_t>(count));
}

void GfxDeviceClient::SetTextureSamplingParams(TextureID texture, const GfxTextureSamplingParams& params)
{
    // Like uploads, it stays in order with the ring while threaded.
    if (!m_Threaded && !m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->SetTextureSamplingParams(texture, params);
        return;
    }
    WriteCommand(kGfxCmd_SetTextureSamplingParams);
    WriteItem(texture);
    WriteItem(params);
    Publish();
}

bool GfxDeviceClient::RequestsProgramsFromRenderThread() const
{
    // The thread that drives the client owns the real device exactly while
    // it holds the client's thread ownership.
    return m_Threaded && m_DeviceWorker != nullptr && m_ThreadOwnershipCount == 0;
}

GpuProgram* GfxDeviceClient::CreateGpuProgram(ShaderGpuProgramType type, const dynamic_array<uint8_t>& source,
                                              CreateGpuProgramOutput& output)
{
    if (!RequestsProgramsFromRenderThread())
    {
        if (m_RealDevice == nullptr)
            return nullptr;
        return m_RealDevice->CreateGpuProgram(type, source, output);
    }
    if (!IsWorkerRunning())
        return nullptr;
    GpuProgram* program = nullptr;
    CreateGpuProgramQueue::Command* request =
        KAVEX_NEW(CreateGpuProgramQueue::Command, kMemTempJobAlloc)(type, source, &output, &program);
    CreateGpuProgramQueue& queue = m_DeviceWorker->GetCreateGpuProgramQueue();
    queue.Enqueue(request);
    // The drain command goes to the live queue: a display list being
    // recorded must never capture it.
    ThreadedStreamBuffer& live = *m_DisplayListStack[0].commandQueue;
    WriteGfxCommand(live, kGfxCmd_CreateGpuProgram);
    live.WriteSubmitData();
    // Polled, so a render thread that stopped for good cannot hang us.
    while (!request->semaphore.WaitForSignal(kProgramRequestPollMilliseconds))
    {
        if (m_DeviceWorker->IsStreamStopped())
        {
            // Nobody drains any more: answer the queued requests (null)
            // ourselves.
            queue.DequeueAll(nullptr);
        }
    }
    // The race detector does not see a timed wait as taking the signal;
    // an untimed wait on the signal put back (it returns at once) shows it
    // that the result was stored before.
    request->semaphore.Signal();
    request->semaphore.WaitForSignal();
    KAVEX_DELETE(request, kMemTempJobAlloc);
    return program;
}

void GfxDeviceClient::DestroyGpuProgram(const GpuProgram* program)
{
    if (program == nullptr)
        return;
    if (!RequestsProgramsFromRenderThread())
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->DestroyGpuProgram(program);
        return;
    }
    // A recorded display list may refer to the program.
    m_CurrentContext->notReusable = true;
    WriteCommand(kGfxCmd_DestroyGpuProgram);
    WritePointer(const_cast<GpuProgram*>(program));
}

void GfxDeviceClient::DestroySubProgram(Trexel::SubProgram* subProgram)
{
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->DestroySubProgram(subProgram);
        return;
    }
    m_CurrentContext->notReusable = true;
    WriteCommand(kGfxCmd_DestroySubProgram);
    WritePointer(subProgram);
}

bool GfxDeviceClient::IsShaderActive(ShaderType stage) const
{
    if (stage < 0 || stage >= DisplayListContext::kShaderStageCount)
        return false;
    return m_CurrentContext->shadersActive[stage];
}

void GfxDeviceClient::UpdateConstantBuffer(int name, size_t size, const void* data)
{
    Assert(size <= UINT32_MAX);
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->UpdateConstantBuffer(name, size, data);
        return;
    }
    WriteCommand(kGfxCmd_UpdateConstantBuffer);
    WriteItem<int32_t>(name);
    WriteItem(static_cast<uint32_t>(size));
    WriteBool(data != nullptr);
    if (data != nullptr && size != 0)
        memcpy(m_CommandQueue->GetWriteDataPointer(static_cast<unsigned>(size), 4), data, size);
}
