#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Logging/Assertions.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadSpecificValue.h"

// The device records. None is locked: see GfxDevice.h for who writes them
// when.
namespace
{
GfxDevice* s_MainGfxDevice = nullptr;
// A function-local static: a device may be asked for during static
// initialisation, before a file-scope value would have its slot.
ThreadSpecificValue<GfxDevice*>& ThreadGfxDeviceSlot()
{
    static ThreadSpecificValue<GfxDevice*> slot;
    return slot;
}
GfxDevice* s_RealGfxDevice = nullptr;
ThreadId s_RealGfxDeviceThreadId = 0;
GfxThreadingMode s_GfxThreadingMode = kGfxThreadingModeDirect;
} // namespace

GfxDevice& GetGfxDevice()
{
    GfxDevice* device = ThreadGfxDeviceSlot();
    AssertMsg(device != nullptr, "no graphics device on this thread");
    return *device;
}

GfxDevice* GetThreadedGfxDevice()
{
    return ThreadGfxDeviceSlot();
}

void SetThreadedGfxDevice(GfxDevice* device)
{
    ThreadGfxDeviceSlot() = device;
}

GfxDevice* GetUncheckedGfxDevice()
{
    GfxDevice* device = ThreadGfxDeviceSlot();
    return device != nullptr ? device : s_MainGfxDevice;
}

bool IsGfxDevice()
{
    return s_MainGfxDevice != nullptr;
}

GfxDevice* SetGfxDevice(GfxDevice* device)
{
    GfxDevice* previous = s_MainGfxDevice;
    s_MainGfxDevice = device;
    ThreadGfxDeviceSlot() = device;
    return previous;
}

GfxDevice& GetRealGfxDevice()
{
    GfxDevice* device = GetUncheckedRealGfxDevice();
    AssertMsg(device != nullptr, "no graphics device");
    return *device;
}

GfxDevice* GetUncheckedRealGfxDevice()
{
    return s_RealGfxDevice != nullptr ? s_RealGfxDevice : s_MainGfxDevice;
}

void SetRealGfxDevice(GfxDevice* device)
{
    // Replacing a device another thread drives would pull it from under
    // that thread.
    AssertMsg(s_RealGfxDevice == nullptr || IsRealGfxDeviceThreadOwner(),
              "the real graphics device is replaced by a thread that does not own it");
    SetRealGfxDeviceNoAssert(device);
}

void SetRealGfxDeviceNoAssert(GfxDevice* device)
{
    s_RealGfxDevice = device;
    s_RealGfxDeviceThreadId = Thread::GetCurrentThreadID();
}

void SetRealGfxDeviceThreadOwnership()
{
    s_RealGfxDeviceThreadId = Thread::GetCurrentThreadID();
}

bool IsRealGfxDeviceThreadOwner()
{
    return s_RealGfxDevice == nullptr || Thread::EqualsCurrentThreadID(s_RealGfxDeviceThreadId);
}

void DestroyRealGfxDevice()
{
    if (s_RealGfxDevice == nullptr)
        return;
    GfxDevice* device = s_RealGfxDevice;
    s_RealGfxDevice = nullptr;
    KAVEX_DELETE(device, kMemGfxDevice);
}

GfxThreadingMode GetGfxThreadingMode()
{
    return s_GfxThreadingMode;
}

void SetGfxThreadingMode(GfxThreadingMode mode)
{
    s_GfxThreadingMode = mode;
}
