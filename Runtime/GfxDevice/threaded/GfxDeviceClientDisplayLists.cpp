#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"

// The client's display lists: recording into the recording context and
// handing the recording out as a ThreadedDisplayList.

bool GfxDeviceClient::BeginRecording()
{
    if (m_RecordDepth != 0)
        return false;
    DisplayListContext& live = m_DisplayListStack[0];
    DisplayListContext& recording = m_DisplayListStack[1];
    ++m_RecordDepth;
    m_IsRecording = true;
    memcpy(recording.shadersActive, live.shadersActive, sizeof(recording.shadersActive));
    recording.hasShaderState = false;
    recording.stencilRefWhenSkipped = 0;
    m_CurrentContext = &recording;
    m_CommandQueue = recording.commandQueue;
    m_Serialize = true;
    return true;
}

bool GfxDeviceClient::EndRecording(GfxDisplayList** out, const ShaderPropertySheet& props)
{
    *out = nullptr;
    if (m_RecordDepth != 1)
        return false;
    DisplayListContext& recording = m_DisplayListStack[1];
    ThreadedStreamBuffer& queue = *recording.commandQueue;
    WriteGfxCommand(queue, kGfxCmd_ReturnFromDisplayList);
    const bool reusable = !recording.notReusable;
    ThreadedDisplayList* list = KAVEX_NEW_ALIGNED(ThreadedDisplayList, kMemGfxDevice, 16)(
        queue.GetBuffer(), queue.GetCurrentSize(), recording);
    recording.ResetRecordedData();
    queue.ResetGrowable();

    --m_RecordDepth;
    m_IsRecording = false;
    // Back to forwarding only when not threaded, or while this thread owns
    // the real device.
    m_Serialize = m_Threaded && m_ThreadOwnershipCount == 0;
    m_CurrentContext = &m_DisplayListStack[0];
    m_CommandQueue = m_CurrentContext->commandQueue;

    list->CallOn(*this, props);
    if (!reusable)
    {
        list->Release();
        return false;
    }
    *out = list;
    return true;
}
