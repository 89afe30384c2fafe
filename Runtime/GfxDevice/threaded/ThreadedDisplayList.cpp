#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Logging/Assertions.h"
#include "Runtime/Threads/Thread.h"

ThreadedDisplayList::ThreadedDisplayList(const void* data, size_t size, DisplayListContext& context) :
    GfxDisplayList(kMemGfxDevice),
    m_HasShaderState(context.hasShaderState),
    m_StencilRef(context.stencilRefWhenSkipped),
    m_CalledLists(kMemGfxDevice)
{
    m_PatchableData.Assign(data, size, context.patchInfo);
    static_assert(sizeof(m_ShadersActive) == sizeof(context.shadersActive), "six shader stages");
    memcpy(m_ShadersActive, context.shadersActive, sizeof(m_ShadersActive));
    m_CalledLists.swap(context.calledDisplayLists);
}

ThreadedDisplayList::~ThreadedDisplayList()
{
    for (ThreadedDisplayList* called : m_CalledLists)
        called->Release();
}

void GfxDisplayList::Release()
{
    if (!Kavex::atomic_release(&m_RefCount))
        return;
    const MemLabelId label = m_Label;
    KAVEX_DELETE(this, label);
}

void ThreadedDisplayList::Call(const ShaderPropertySheet& props)
{
    // Lists exist only where clients record them.
    GfxDeviceClient* client = dynamic_cast<GfxDeviceClient*>(&GetGfxDevice());
    AssertMsg(client != nullptr, "a display list called on a device that is not a client");
    if (client != nullptr)
        CallOn(*client, props);
}

void ThreadedDisplayList::CallOn(GfxDeviceClient& client, const ShaderPropertySheet& props)
{
    const BuiltinShaderParamValues& builtins = client.GetBuiltinParamValues();
    if (client.IsSerializing())
    {
        // One reference until the render thread returns from this call; or,
        // inside a recording, one for the recording, which the recorded list
        // drops when it is destroyed (each of its replays takes its own).
        AddRef();
        if (client.IsRecording())
            client.GetCurrentContext().calledDisplayLists.push_back(this);
        ThreadedStreamBuffer& queue = *client.GetCommandQueue();
        WriteGfxCommand(queue, kGfxCmd_CallDisplayList);
        WriteGfxPointer(queue, this);
        m_PatchableData.WriteParameters(queue, props, builtins);
        UpdateClientDevice(client, props);
        return;
    }

    m_PatchableData.PatchImmediate(props, builtins);
    GfxDeviceWorker* worker = client.GetGfxDeviceWorker();
    AssertMsg(worker != nullptr, "a display list replayed on a client without a worker");
    if (worker != nullptr)
        worker->CallImmediate(this);
    UpdateClientDevice(client, props);
}

void ThreadedDisplayList::UpdateClientDevice(GfxDeviceClient& client, const ShaderPropertySheet& props)
{
    (void)props; // only a capturing frame debugger reads the sheet
    if (m_HasShaderState)
        memcpy(client.GetCurrentContext().shadersActive, m_ShadersActive, sizeof(m_ShadersActive));
    client.SetStencilRefWhenStencilWasSkipped(m_StencilRef);
}

void ThreadedDisplayList::DoLockstep(GfxDeviceClient& client)
{
    GfxDeviceWorker* worker = client.GetGfxDeviceWorker();
    if (worker == nullptr || client.IsRecording() || !Thread::CurrentThreadIsMainThread())
        return;
    client.SubmitCommands();
    worker->LockstepWait();
}
