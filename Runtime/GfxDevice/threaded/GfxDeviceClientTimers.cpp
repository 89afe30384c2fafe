#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/threaded/ThreadedTimerQuery.h"

// The client's timer queries.

GfxTimerQuery* GfxDeviceClient::CreateTimerQuery()
{
    return KAVEX_NEW(ThreadedTimerQuery, kMemGfxDevice)(*this);
}

void GfxDeviceClient::DeleteTimerQuery(GfxTimerQuery* query)
{
    KAVEX_DELETE(query, kMemGfxDevice);
}

void GfxDeviceClient::BeginTimerQueries()
{
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->BeginTimerQueries();
        return;
    }
    WriteCommand(kGfxCmd_BeginTimerQueries);
}

void GfxDeviceClient::EndTimerQueries()
{
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->EndTimerQueries();
        return;
    }
    WriteCommand(kGfxCmd_EndTimerQueries);
    Publish();
}
