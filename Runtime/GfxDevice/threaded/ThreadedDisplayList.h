#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/threaded/GfxDisplayList.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayListPatches.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

class GfxDeviceClient;
class ShaderPropertySheet;
struct DisplayListContext;

// A recorded run of client commands, replayed as often as wanted with the
// shader values of each call (see DisplayListPatchableData). Made by
// GfxDeviceClient::EndRecording from the recording context; a call sends
// one command (CallDisplayList) with the list and the patch values, and the
// render thread runs the recorded bytes, which end with
// ReturnFromDisplayList.
//
// Life (GfxDisplayList's count): 1 for whoever EndRecording hands it to, 1
// for each call in flight (dropped by the thread that runs the list when
// the call returns) and 1 for each recorded list that calls it (dropped
// when that list is destroyed).
//
// Thread contract: Call and UpdateClientDevice on the thread that drives
// the client; the recorded bytes are written (patched) only by the thread
// that runs the list, and replays of one list run in stream order, so a
// patch never overlaps a replay of the same list.
class ThreadedDisplayList : public GfxDisplayList
{
public:
    typedef DisplayListPatchableData PatchableData;

    // Copies the recorded bytes and what the recording context knows of
    // them; takes over the references of the lists the recording called.
    ThreadedDisplayList(const void* data, size_t size, DisplayListContext& context);
    ~ThreadedDisplayList() override;

    // Replays the list with `props` on the calling thread's device, which
    // must be a client (a reserve client on a job thread).
    void Call(const ShaderPropertySheet& props) override;
    // Replays the list with `props` on `client`: recorded when it is
    // serializing (threaded, or inside another recording), else run at once
    // on the calling thread.
    void CallOn(GfxDeviceClient& client, const ShaderPropertySheet& props);

    PatchableData& GetPatchableData() { return m_PatchableData; }
    const PatchableData& GetPatchableData() const { return m_PatchableData; }

    // After a replay: the client's stages and stencil reference as the
    // list left them.
    void UpdateClientDevice(GfxDeviceClient& client, const ShaderPropertySheet& props);
    // Publishes and waits for the render thread to catch up (debugging).
    void DoLockstep(GfxDeviceClient& client);

    bool HasShaderState() const { return m_HasShaderState; }
    int GetStencilRef() const { return m_StencilRef; }

private:
    PatchableData m_PatchableData;
    bool m_HasShaderState;
    bool m_ShadersActive[6];
    int m_StencilRef;
    // Lists this recording calls, one reference each.
    dynamic_array<ThreadedDisplayList*> m_CalledLists;
};
