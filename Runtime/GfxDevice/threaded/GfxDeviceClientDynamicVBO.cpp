#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/threaded/ThreadedDynamicVBO.h"

// The client's dynamic vertex buffer.

DynamicVBO* GfxDeviceClient::CreateDynamicVBO()
{
    return KAVEX_NEW(ThreadedDynamicVBO, kMemGfxDevice)(*this);
}

void GfxDeviceClient::SwapDynamicVBOBuffers(uint32_t frameIndex)
{
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->SwapDynamicVBOBuffers(frameIndex);
        return;
    }
    WriteCommand(kGfxCmd_SwapDynamicVBOBuffers);
    WriteItem<uint32_t>(frameIndex);
    Publish();
}
