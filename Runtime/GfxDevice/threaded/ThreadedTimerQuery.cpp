#include "Runtime/GfxDevice/threaded/ThreadedTimerQuery.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Logging/Assertions.h"
#include "Runtime/Threads/Thread.h"

namespace
{
// The device flags a poll asks with: the waiting form, or a plain look.
const uint32_t kDevicePollWait = GfxTimerQuery::kWaitAll | GfxTimerQuery::kWaitRenderThread;
const uint32_t kDevicePollLook = 0;

void StoreTimerQueryResult(GfxTimerQueryState& state, uint64_t elapsed)
{
    atomic_store_explicit(&state.elapsed, elapsed, Kavex::memory_order_relaxed);
    atomic_store_explicit(&state.pending, 0, Kavex::memory_order_release);
}
} // namespace

void MeasureTimerQueryState(GfxTimerQueryQueue& queue, GfxTimerQueryState& state)
{
    if (state.deviceQuery == nullptr)
        return;
    atomic_store_explicit(&state.pending, 1, Kavex::memory_order_release);
    state.deviceQuery->Measure();
    queue.push_back(&state);
}

bool PollNextTimerQuery(GfxTimerQueryQueue& queue, bool wait)
{
    if (queue.empty())
        return false;
    GfxTimerQueryState& oldest = *queue.front();
    const uint64_t elapsed = oldest.deviceQuery->GetElapsed(wait ? kDevicePollWait : kDevicePollLook);
    if (elapsed == GfxTimerQuery::kInvalidTime)
        return false;
    queue.pop_front();
    StoreTimerQueryResult(oldest, elapsed);
    return true;
}

void PollTimerQueries(GfxTimerQueryQueue& queue)
{
    while (PollNextTimerQuery(queue, false))
    {
    }
}

void ResolveTimerQueryState(GfxTimerQueryQueue& queue, GfxTimerQueryState& state, uint32_t flags)
{
    const bool wait = (flags & GfxTimerQuery::kWaitAll) != 0;
    // A pending record is always in the queue, so this ends once the GPU
    // has answered for it and for every query measured before it.
    while (state.IsPending() && !queue.empty())
        PollNextTimerQuery(queue, wait);
}

void DestroyTimerQueryState(GfxTimerQueryQueue& queue, GfxTimerQueryState* state, GfxDevice* device)
{
    if (state == nullptr)
        return;
    queue.erase(std::remove(queue.begin(), queue.end(), state), queue.end());
    if (state->deviceQuery != nullptr && device != nullptr)
        device->DeleteTimerQuery(state->deviceQuery);
    KAVEX_DELETE(state, kMemGfxThread);
}

ThreadedTimerQuery::ThreadedTimerQuery(GfxDeviceClient& client) :
    m_Client(client), m_State(KAVEX_NEW(GfxTimerQueryState, kMemGfxThread)())
{
    if (!m_Client.IsSerializing())
    {
        GfxDevice* device = m_Client.GetRealGfxDevice();
        if (device != nullptr)
            m_State->deviceQuery = device->CreateTimerQuery();
        return;
    }
    // Replaying the creation would make a second device query and lose the
    // first.
    if (m_Client.IsRecording())
        m_Client.GetCurrentContext().notReusable = true;
    ThreadedStreamBuffer& queue = *m_Client.GetCommandQueue();
    WriteGfxCommand(queue, kGfxCmd_CreateTimerQuery);
    WriteGfxPointer(queue, m_State);
}

ThreadedTimerQuery::~ThreadedTimerQuery()
{
    if (!m_Client.IsSerializing())
    {
        // The render thread is not running commands now (the client is not
        // serializing), but it may still hold the record among its measured
        // queries.
        GfxDeviceWorker* worker = m_Client.GetGfxDeviceWorker();
        GfxTimerQueryQueue none;
        DestroyTimerQueryState(worker != nullptr ? worker->GetPendingTimerQueries() : none, m_State,
                               m_Client.GetRealGfxDevice());
        m_State = nullptr;
        return;
    }
    // The render thread frees the record once the command ran; a replayed
    // deletion would free it twice.
    if (m_Client.IsRecording())
        m_Client.GetCurrentContext().notReusable = true;
    ThreadedStreamBuffer& queue = *m_Client.GetCommandQueue();
    WriteGfxCommand(queue, kGfxCmd_DeleteTimerQuery);
    WriteGfxPointer(queue, m_State);
    m_State = nullptr;
}

void ThreadedTimerQuery::Measure()
{
    if (!m_Client.IsSerializing())
    {
        if (m_State->deviceQuery != nullptr)
            m_State->deviceQuery->Measure();
        return;
    }
    ThreadedStreamBuffer& queue = *m_Client.GetCommandQueue();
    WriteGfxCommand(queue, kGfxCmd_Measure);
    WriteGfxPointer(queue, m_State);
}

uint64_t ThreadedTimerQuery::GetElapsed(uint32_t flags)
{
    if (!m_Client.IsSerializing())
        return m_State->deviceQuery != nullptr ? m_State->deviceQuery->GetElapsed(flags) : m_State->GetStoredElapsed();

    if (!m_State->IsPending())
    {
        const uint64_t stored = m_State->GetStoredElapsed();
        if (stored != kInvalidTime)
            return stored;
    }
    // Recorded commands run only after the recording ends: waiting for them
    // now would never return.
    if (!m_Client.IsRecording())
    {
        ThreadedStreamBuffer& queue = *m_Client.GetCommandQueue();
        WriteGfxCommand(queue, kGfxCmd_GetElapsed);
        WriteGfxPointer(queue, m_State);
        WriteGfxItem<uint32_t>(queue, flags);
        m_Client.SubmitCommands();
        if ((flags & kWaitRenderThread) != 0)
            m_Client.WaitForSignal();
    }
    return GetElapsedIfReady();
}

uint64_t ThreadedTimerQuery::GetElapsedIfReady() const
{
    if (m_State->IsPending())
        return kInvalidTime;
    return m_State->GetStoredElapsed();
}

void ThreadedTimerQuery::DoLockstep()
{
    GfxDeviceWorker* worker = m_Client.GetGfxDeviceWorker();
    if (worker == nullptr || m_Client.IsRecording() || !Thread::CurrentThreadIsMainThread())
        return;
    m_Client.SubmitCommands();
    worker->LockstepWait();
}
