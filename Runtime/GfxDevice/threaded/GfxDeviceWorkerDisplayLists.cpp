#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Format.h"

// A list runs to its return inside the command that calls it: the caller's
// stream (the ring, a chained or an asynchronous stream, or the list that
// calls it) is taken up again exactly where the call was read. The current
// stream is left alone: the run loop's stream is not the list's, and a
// thread that owns the device runs lists here while the render thread
// waits on the ring.
void GfxDeviceWorker::CallImmediate(ThreadedDisplayList* list)
{
    list->AddRef();
    const int depth = m_CallDepth;
    if (depth >= m_DepthCapacity)
    {
        ErrorString(Format("Display lists called more than %d deep: the innermost call is dropped", m_DepthCapacity));
        list->Release();
        return;
    }
    ThreadedStreamBuffer& view = m_CallStreams[depth];
    const DisplayListPatchableData& data = list->GetPatchableData();
    view.CreateReadOnly(data.GetData(), static_cast<unsigned>(data.GetDataSize()));
    m_CallStack[depth] = list;
    m_CallDepth = depth + 1;
    while (m_CallDepth > depth && !IsStreamStopped())
        RunCommand(view);
    // A stream that stopped inside the list leaves it (and the lists it
    // called) without their return.
    while (m_CallDepth > depth)
    {
        --m_CallDepth;
        ThreadedDisplayList* unreturned = m_CallStack[m_CallDepth];
        m_CallStack[m_CallDepth] = nullptr;
        unreturned->Release();
    }
}

bool GfxDeviceWorker::RunDisplayListCommand(GfxCommand command)
{
    ThreadedStreamBuffer& stream = GetCommandStream();
    switch (command)
    {
        case kGfxCmd_CallDisplayList:
        {
            ThreadedDisplayList* list = ReadGfxPointer<ThreadedDisplayList*>(stream);
            list->GetPatchableData().Patch(stream);
            // From the client the call brought its own reference; a call
            // recorded inside another list runs once per replay of that list
            // and takes one for each run (CallImmediate).
            const bool fromClient = m_CallDepth == 0;
            CallImmediate(list);
            if (fromClient)
                list->Release();
            return true;
        }
        case kGfxCmd_ReturnFromDisplayList:
        {
            // Only the end of a list returns; anywhere else it is no command.
            if (m_CallDepth == 0 || &stream != &m_CallStreams[m_CallDepth - 1])
                return false;
            --m_CallDepth;
            ThreadedDisplayList* list = m_CallStack[m_CallDepth];
            m_CallStack[m_CallDepth] = nullptr;
            list->Release();
            return true;
        }
        default:
            return false;
    }
}
