#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "PlatformDependent/Linux/Input/HIDDeviceSource.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"

// HID devices made up in memory, for tests: plug and unplug devices and set
// element values from any thread. The changes are queued and applied in
// order by the thread in Run (the HID thread) or, with no HID thread, by
// DispatchPending on the test's own thread, which then stands for the HID
// thread.
class HIDDeviceSourceFake : public HIDDeviceSource
{
public:
    HIDDeviceSourceFake();
    ~HIDDeviceSourceFake() override;

    // Any thread. A handle for the device (1, 2, 3, ...), valid for the
    // source's life; the device connects when the change is applied.
    int PlugDevice(const HIDDeviceInfo& info);
    void UnplugDevice(int handle);
    // A value of the device's element; ignored when the device is not
    // connected when it is applied.
    void SetValue(int handle, uint32_t cookie, int32_t value, uint64_t timestampNanoseconds = 0, int32_t length = 4);

    // Applies the queued changes on the calling thread; false when Run is
    // active (the HID thread applies them then).
    bool DispatchPending(HIDDeviceListener& listener);
    // Blocks until the HID thread has applied everything queued before the
    // call; at once when nothing is queued or Run is not active.
    void WaitUntilApplied();
    bool IsRunning() const;

    void Run(HIDDeviceListener& listener) override;
    void Stop() override;
    void GetConnectedDevices(std::vector<const HIDDevice*>& devices) override;

private:
    struct Change
    {
        enum Kind
        {
            kPlug,
            kUnplug,
            kValue
        } kind;
        int handle;
        HIDDeviceInfo info;
        HIDValue value;
    };
    struct FakeDevice
    {
        std::unique_ptr<HIDDevice> connected; // null while unplugged
    };

    void Queue(Change&& change);
    void Apply(Change& change, HIDDeviceListener& listener);

    Mutex m_Mutex; // guards the queue, the counters and the running flag
    std::deque<Change> m_Queue;
    long long m_Queued;
    long long m_Applied;
    bool m_Running;
    volatile Kavex::atomic_word m_StopRequested;
    Semaphore m_Wake;
    int m_NextHandle;
    // Touched only by the applying thread (and PlugDevice's handle count
    // under the mutex).
    std::vector<FakeDevice> m_Devices; // index = handle - 1
    std::vector<const HIDDevice*> m_Connected;
};
