#pragma once

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"

class ShaderPropertySheet;

// A recorded run of device calls that a device hands out from EndRecording
// and replays with Call. Reference counted: the holder EndRecording gave it
// to owns one reference and drops it with Release; a device keeps it alive
// with references of its own while replays are in flight, so the holder may
// release it right after a call. The last Release deletes it with the label
// it was made with, on whichever thread that is.
class GfxDisplayList
{
public:
    explicit GfxDisplayList(const MemLabelId& label) : m_Label(label) {}
    virtual ~GfxDisplayList() {}
    GfxDisplayList(const GfxDisplayList&) = delete;
    GfxDisplayList& operator=(const GfxDisplayList&) = delete;

    // Replays the recorded calls on the calling thread's device, with the
    // shader values that `props` and the device hold now.
    virtual void Call(const ShaderPropertySheet& props) = 0;

    void AddRef() { Kavex::atomic_retain(&m_RefCount); }
    // Deletes the list when that was the last reference.
    void Release();
    int GetRefCount() const { return atomic_load_explicit(&m_RefCount, Kavex::memory_order_acquire); }

private:
    MemLabelId m_Label;
    volatile Kavex::atomic_word m_RefCount = 1;
};
