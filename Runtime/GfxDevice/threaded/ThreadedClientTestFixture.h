#pragma once

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Testing/ParametricTest.h"
#include "Runtime/Threads/Mutex.h"

// For tests: the base of the fixture's devices. FinishRendering passes a
// lock, so that what the device recorded before it is visible to the test
// once the fixture's Finish returned: the thread sanitizer does not see the
// timed semaphore wait behind the client's waits, but it does see this
// lock.
class ThreadedClientTestDevice : public GfxDeviceNull
{
public:
    void FinishRendering() override { Mutex::AutoLock lock(finishLock); }
    Mutex finishLock;
};

// For tests: a client in front of a test device of type Device (a
// ThreadedClientTestDevice) (made with
// kMemGfxDevice, deleted by the worker), threaded (a render thread runs the
// worker) or not (the worker runs on the test's thread). The client is the
// thread's device while the fixture lives; the process's devices and
// threading mode are restored afterwards.
template<typename Device>
struct ThreadedClientTestFixture
{
    Device* device = nullptr;
    GfxDeviceClient* client = nullptr;
    GfxDevice* savedDevice = nullptr;
    GfxDevice* savedRealDevice = nullptr;
    GfxThreadingMode savedMode;

    ThreadedClientTestFixture() : savedMode(GetGfxThreadingMode()) {}

    void Start(bool threaded, size_t ringSize = 0x8000)
    {
        // Without a main device the real one answers only for itself.
        savedDevice = SetGfxDevice(nullptr);
        savedRealDevice = GetUncheckedRealGfxDevice();
        SetRealGfxDeviceNoAssert(nullptr);
        SetGfxThreadingMode(threaded ? kGfxThreadingModeThreaded : kGfxThreadingModeNonThreaded);
        client = KAVEX_NEW(GfxDeviceClient, kMemGfxDevice)(
            kMemGfxDevice, threaded, threaded ? kGfxCreateDeviceThreaded : static_cast<GfxCreateDeviceFlags>(0),
            ringSize);
        device = KAVEX_NEW(Device, kMemGfxDevice)();
        client->GetGfxDeviceWorker()->StartupTests(device, threaded, false);
        client->SetRealGfxDevice(device);
        SetGfxDevice(client);
    }

    ~ThreadedClientTestFixture()
    {
        if (client == nullptr)
            return;
        SetGfxDevice(nullptr);
        // Quits the worker, which deletes the device.
        KAVEX_DELETE(client, kMemGfxDevice);
        SetRealGfxDeviceNoAssert(savedRealDevice);
        SetGfxDevice(savedDevice);
        SetGfxThreadingMode(savedMode);
    }

    // Returns once the worker ran everything recorded so far (at once when
    // not threaded: the worker ran it already).
    void Finish()
    {
        if (!client->IsThreaded())
            return;
        WriteGfxCommand(*client->GetCommandQueue(), kGfxCmd_FinishRendering);
        client->SubmitCommands();
        client->WaitForSignal();
        Mutex::AutoLock lock(device->finishLock);
    }
};

// The two cases of a test that holds for a threaded and a single-threaded
// client alike.
inline void EmitThreadedClientModes(Testing::TestCaseEmitter<bool>& testCase)
{
    testCase.WithName("threaded").WithValues(true);
    testCase.WithName("single-threaded").WithValues(false);
}
