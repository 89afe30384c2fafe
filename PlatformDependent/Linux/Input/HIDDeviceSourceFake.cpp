#include "PlatformDependent/Linux/Input/HIDDeviceSourceFake.h"

#include <algorithm>

#include "Runtime/Threads/Thread.h"

HIDDeviceSourceFake::HIDDeviceSourceFake()
    : m_Queued(0), m_Applied(0), m_Running(false), m_StopRequested(0), m_NextHandle(1)
{
}

HIDDeviceSourceFake::~HIDDeviceSourceFake() {}

void HIDDeviceSourceFake::Queue(Change&& change)
{
    {
        Mutex::AutoLock lock(m_Mutex);
        m_Queue.push_back(std::move(change));
        ++m_Queued;
    }
    m_Wake.Signal();
}

int HIDDeviceSourceFake::PlugDevice(const HIDDeviceInfo& info)
{
    int handle;
    {
        Mutex::AutoLock lock(m_Mutex);
        handle = m_NextHandle++;
    }
    Change change{Change::kPlug, handle, info, HIDValue()};
    Queue(std::move(change));
    return handle;
}

void HIDDeviceSourceFake::UnplugDevice(int handle)
{
    Queue(Change{Change::kUnplug, handle, HIDDeviceInfo(), HIDValue()});
}

void HIDDeviceSourceFake::SetValue(int handle, uint32_t cookie, int32_t value, uint64_t timestampNanoseconds,
                                   int32_t length)
{
    HIDValue hidValue;
    hidValue.cookie = cookie;
    hidValue.integerValue = value;
    hidValue.timestampNanoseconds = timestampNanoseconds;
    hidValue.length = length;
    Queue(Change{Change::kValue, handle, HIDDeviceInfo(), hidValue});
}

void HIDDeviceSourceFake::Apply(Change& change, HIDDeviceListener& listener)
{
    if (change.handle < 1)
        return;
    if (m_Devices.size() < size_t(change.handle))
        m_Devices.resize(change.handle);
    FakeDevice& fake = m_Devices[change.handle - 1];
    switch (change.kind)
    {
        case Change::kPlug:
        {
            if (fake.connected)
                return;
            fake.connected.reset(new HIDDevice());
            fake.connected->info = std::move(change.info);
            const HIDDevice* device = fake.connected.get();
            m_Connected.insert(std::upper_bound(m_Connected.begin(), m_Connected.end(), device,
                                                [](const HIDDevice* a, const HIDDevice* b)
                                                { return a->info.locationId < b->info.locationId; }),
                               device);
            listener.OnHIDDeviceAdded(*device);
            break;
        }
        case Change::kUnplug:
        {
            if (!fake.connected)
                return;
            m_Connected.erase(std::find(m_Connected.begin(), m_Connected.end(), fake.connected.get()));
            listener.OnHIDDeviceRemoved(*fake.connected);
            fake.connected.reset();
            break;
        }
        case Change::kValue:
            if (fake.connected)
                listener.OnHIDDeviceInput(*fake.connected, change.value);
            break;
    }
}

bool HIDDeviceSourceFake::DispatchPending(HIDDeviceListener& listener)
{
    for (;;)
    {
        Change change;
        {
            Mutex::AutoLock lock(m_Mutex);
            if (m_Running)
                return false;
            if (m_Queue.empty())
                return true;
            change = std::move(m_Queue.front());
            m_Queue.pop_front();
        }
        Apply(change, listener);
        Mutex::AutoLock lock(m_Mutex);
        ++m_Applied;
    }
}

void HIDDeviceSourceFake::Run(HIDDeviceListener& listener)
{
    {
        Mutex::AutoLock lock(m_Mutex);
        m_Running = true;
    }
    // What was connected before this run is announced first, as a freshly
    // opened device manager does.
    const std::vector<const HIDDevice*> connected = m_Connected;
    for (const HIDDevice* device : connected)
        listener.OnHIDDeviceAdded(*device);
    while (Kavex::atomic_load_explicit(&m_StopRequested, Kavex::memory_order_acquire) == 0)
    {
        Change change;
        bool have = false;
        {
            Mutex::AutoLock lock(m_Mutex);
            if (!m_Queue.empty())
            {
                change = std::move(m_Queue.front());
                m_Queue.pop_front();
                have = true;
            }
        }
        if (!have)
        {
            m_Wake.WaitForSignal();
            continue;
        }
        Apply(change, listener);
        Mutex::AutoLock lock(m_Mutex);
        ++m_Applied;
    }
    Mutex::AutoLock lock(m_Mutex);
    m_Running = false;
    Kavex::atomic_store_explicit(&m_StopRequested, 0, Kavex::memory_order_release);
}

void HIDDeviceSourceFake::Stop()
{
    Kavex::atomic_store_explicit(&m_StopRequested, 1, Kavex::memory_order_release);
    m_Wake.Signal();
}

void HIDDeviceSourceFake::WaitUntilApplied()
{
    long long target;
    {
        Mutex::AutoLock lock(m_Mutex);
        target = m_Queued;
    }
    for (;;)
    {
        {
            Mutex::AutoLock lock(m_Mutex);
            if (m_Applied >= target || !m_Running)
                return;
        }
        Thread::Sleep(0.0005);
    }
}

bool HIDDeviceSourceFake::IsRunning() const
{
    Mutex::AutoLock lock(const_cast<Mutex&>(m_Mutex));
    return m_Running;
}

void HIDDeviceSourceFake::GetConnectedDevices(std::vector<const HIDDevice*>& devices)
{
    devices = m_Connected;
}
