#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

// The client's frames, presentation, fences, thread ownership and
// statistics.

void GfxDeviceClient::AcquireThreadOwnership()
{
    if (!m_Threaded)
        return;
    if (m_ThreadOwnershipCount++ > 0)
        return;
    WriteCommand(kGfxCmd_ReleaseOwnershipOnRenderThread);
    Publish();
    if ((m_Flags & kGfxCreateDeviceReserve) == 0)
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
    if ((m_Flags & kGfxCreateDeviceReserve) == 0)
        WaitForSignal();
}
