#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxThreadedProfilerMarkers.h"
#include "Runtime/GfxDevice/threaded/ThreadedTimerQuery.h"
#include "Runtime/Profiler/Profiler.h"

void GfxDeviceWorker::PollTimerQueries()
{
    ::PollTimerQueries(m_PendingTimerQueries);
}

bool GfxDeviceWorker::PollNextTimerQuery(bool wait)
{
    return ::PollNextTimerQuery(m_PendingTimerQueries, wait);
}

bool GfxDeviceWorker::RunTimerCommand(GfxCommand command)
{
    ThreadedStreamBuffer& stream = GetCommandStream();
    switch (command)
    {
        case kGfxCmd_BeginTimerQueries:
        {
            PROFILER_AUTO(gGPUProfilerBeginQueries);
            m_Device->BeginTimerQueries();
            PollTimerQueries();
            return true;
        }
        case kGfxCmd_EndTimerQueries:
        {
            PROFILER_AUTO(gGPUProfilerEndQueries);
            m_Device->EndTimerQueries();
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_CreateTimerQuery:
        {
            GfxTimerQueryState* state = ReadGfxPointer<GfxTimerQueryState*>(stream);
            state->deviceQuery = m_Device->CreateTimerQuery();
            return true;
        }
        case kGfxCmd_DeleteTimerQuery:
        {
            // The proxy is gone: the record is freed here, once nothing
            // ahead of this command can reach it.
            GfxTimerQueryState* state = ReadGfxPointer<GfxTimerQueryState*>(stream);
            DestroyTimerQueryState(m_PendingTimerQueries, state, m_Device);
            return true;
        }
        case kGfxCmd_Measure:
        {
            GfxTimerQueryState* state = ReadGfxPointer<GfxTimerQueryState*>(stream);
            MeasureTimerQueryState(m_PendingTimerQueries, *state);
            return true;
        }
        case kGfxCmd_GetElapsed:
        {
            GfxTimerQueryState* state = ReadGfxPointer<GfxTimerQueryState*>(stream);
            const uint32_t flags = ReadGfxItem<uint32_t>(stream);
            ResolveTimerQueryState(m_PendingTimerQueries, *state, flags);
            if ((flags & GfxTimerQuery::kWaitRenderThread) != 0)
                Signal();
            return true;
        }
        default:
            return false;
    }
}
