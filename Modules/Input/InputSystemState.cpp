#include "Modules/Input/InputSystemState.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
RuntimeStatic<InputSystemState> gInputSystemState(kMemInput);
NativeInputSystemHandlers gNativeInputSystemHandlers;

const double kInputRingFullSleepSeconds = 0.001;
// Pauses a producer spends on a full ring before it starts sleeping: the
// main thread usually frees room within microseconds while it drains, and a
// millisecond's sleep per full ring would cap the queue far below what the
// reader can take.
const int kInputRingFullSpins = 2000;

template<class T>
void PutInputValue(uint8_t* record, size_t offset, T value)
{
    memcpy(record + offset, &value, sizeof(T));
}

template<class T>
T GetInputValue(const uint8_t* record, size_t offset)
{
    T value;
    memcpy(&value, record + offset, sizeof(T));
    return value;
}

// A record of `size` bytes with its header filled and every other byte 0.
struct InputRecordBuilder
{
    uint8_t bytes[kInputEventMaximumSize];

    InputRecordBuilder(InputEventType type, int deviceId, double time, int size)
    {
        memset(bytes, 0, sizeof(bytes));
        WriteInputEventHeader(bytes, InputEventHeader{type, size, deviceId, time});
    }
    template<class T>
    void Put(size_t offset, T value)
    {
        PutInputValue(bytes, offset, value);
    }
    void PutVector(size_t offset, const float (&vector)[2])
    {
        Put(offset, vector[0]);
        Put(offset + 4, vector[1]);
    }
};
} // namespace

void WriteInputEventHeader(uint8_t* record, const InputEventHeader& header)
{
    PutInputValue(record, 0, header.type);
    PutInputValue(record, 4, header.sizeInBytes);
    PutInputValue(record, 8, header.deviceId);
    PutInputValue(record, 12, header.time);
}

InputEventHeader ReadInputEventHeader(const uint8_t* record)
{
    InputEventHeader header;
    header.type = GetInputValue<uint32_t>(record, 0);
    header.sizeInBytes = GetInputValue<int32_t>(record, 4);
    header.deviceId = GetInputValue<int32_t>(record, 8);
    header.time = GetInputValue<double>(record, 12);
    return header;
}

InputEventState::InputEventState()
    : m_BackgroundEventCount(0), m_BlockBackgroundThreads(0), m_MainThreadEvents(kMemInput),
      m_DeliveredEvents(kMemInput), m_MainThreadEventBytes(0), m_MainThreadEventCount(0), m_Delivering(false),
      m_DroppedEventCount(0)
{
    static_assert(int(InputEventRing::kSlotCount * InputEventRing::kSlotBytes) == int(kInputEventRingCapacity),
                  "the ring holds 4096 bytes of records");
    static_assert(int(InputEventRing::kMaximumRecordBytes) == int(kInputEventMaximumSize), "the ring takes every record");
    m_MainThreadEvents.resize_initialized(kInputMainThreadInitialBytes, 0);
    m_DeliveredEvents.resize_initialized(kInputMainThreadInitialBytes, 0);
}

bool InputDeviceCallbacks::GetDeviceConfiguration(core::string&)
{
    return false;
}

bool InputDeviceCallbacks::SetDeviceConfiguration(const core::string&)
{
    return false;
}

bool InputDeviceCallbacks::GetControlConfiguration(int, core::string&)
{
    return false;
}

InputDeviceRegistrationState::InputDeviceRegistrationState()
    : m_DeviceLock(0), m_DeviceCount(0), m_PendingDevices(kMemInput), m_DeviceCallbacks(kMemInput)
{
}

void InputEventState::QueueInputEvent(const uint8_t* record)
{
    const int32_t size = GetInputValue<int32_t>(record, 4);
    if (size < kInputEventMinimumSize || size > kInputEventMaximumSize)
        return;

    if (Thread::CurrentThreadIsMainThread())
    {
        AppendToMainThreadEvents(record, size);
        return;
    }

    int spins = 0;
    while (!m_Ring.TryPush(record, size))
    {
        // Input shutdown: nobody will empty the ring, so do not wait for it.
        if (AreBackgroundThreadsBlocked())
            return;
        if (spins < kInputRingFullSpins)
        {
            ++spins;
            Kavex::AtomicPause();
        }
        else
            Thread::Sleep(kInputRingFullSleepSeconds);
    }
    // Counted after publication: the consumer reads only what it counted.
    Kavex::atomic_fetch_add_explicit(&m_BackgroundEventCount, 1, Kavex::memory_order_release);
}

void InputEventState::AppendToMainThreadEvents(const uint8_t* record, int32_t size)
{
    const size_t end = static_cast<size_t>(m_MainThreadEventBytes) + size;
    if (end > m_MainThreadEvents.size())
        m_MainThreadEvents.resize_initialized(
            m_MainThreadEvents.size() + std::max<size_t>(size, kInputMainThreadMinimumGrowth), 0);
    memcpy(m_MainThreadEvents.data() + m_MainThreadEventBytes, record, size);
    m_MainThreadEventBytes += size;
    m_MainThreadEventCount += 1;
}

void InputEventState::MoveRingEventsToMainThread()
{
    uint8_t record[kInputEventMaximumSize];
    const Kavex::atomic_word counted =
        Kavex::atomic_load_explicit(&m_BackgroundEventCount, Kavex::memory_order_acquire);
    Kavex::atomic_word drained = 0;
    for (; drained < counted; ++drained)
    {
        // Only records of 8 to 256 bytes enter the ring.
        const int size = m_Ring.TryPop(record);
        if (size == 0)
            break;
        AppendToMainThreadEvents(record, size);
    }
    // One write for the batch: the producers add to the same counter.
    if (drained > 0)
        Kavex::atomic_fetch_sub_explicit(&m_BackgroundEventCount, drained, Kavex::memory_order_relaxed);
}

int32_t InputEventState::GetBackgroundEventCount() const
{
    return Kavex::atomic_load_explicit(&m_BackgroundEventCount, Kavex::memory_order_acquire);
}

bool InputEventState::SetBlockBackgroundThreads(bool block)
{
    return Kavex::atomic_exchange_explicit(&m_BlockBackgroundThreads, block ? 1 : 0, Kavex::memory_order_acq_rel) != 0;
}

bool InputEventState::AreBackgroundThreadsBlocked() const
{
    return Kavex::atomic_load_explicit(&m_BlockBackgroundThreads, Kavex::memory_order_acquire) != 0;
}

void InputDeviceRegistrationState::WriteLock()
{
    const uint32_t old = Kavex::atomic_fetch_add_explicit(&m_DeviceLock, kWriterUnit, Kavex::memory_order_acquire);
    if ((old & kReaderFieldMask) != 0 || (old / kWriterUnit) != 0)
        m_WriterSemaphore.WaitForSignal();
}

void InputDeviceRegistrationState::WriteUnlock()
{
    uint32_t old = Kavex::atomic_load_explicit(&m_DeviceLock, Kavex::memory_order_relaxed);
    uint32_t waiting;
    uint32_t next;
    do
    {
        next = old - kWriterUnit;
        waiting = (old / kWaitingReaderUnit) & kReaderFieldMask;
        if (waiting != 0)
            next = (next & ~(kReaderFieldMask | kReaderFieldMask * kWaitingReaderUnit)) | waiting;
    } while (!Kavex::atomic_compare_exchange_weak_explicit(&m_DeviceLock, &old, next, Kavex::memory_order_release,
                                                           Kavex::memory_order_relaxed));
    if (waiting != 0)
    {
        for (uint32_t i = 0; i < waiting; ++i)
            m_ReaderSemaphore.Signal();
    }
    else if ((next / kWriterUnit) != 0)
        m_WriterSemaphore.Signal();
}

void InputDeviceRegistrationState::ReadLock()
{
    uint32_t old = Kavex::atomic_load_explicit(&m_DeviceLock, Kavex::memory_order_relaxed);
    uint32_t next;
    do
    {
        next = (old / kWriterUnit) != 0 ? old + kWaitingReaderUnit : old + kActiveReaderUnit;
    } while (!Kavex::atomic_compare_exchange_weak_explicit(&m_DeviceLock, &old, next, Kavex::memory_order_acquire,
                                                           Kavex::memory_order_relaxed));
    if ((old / kWriterUnit) != 0)
        m_ReaderSemaphore.WaitForSignal();
}

void InputDeviceRegistrationState::ReadUnlock()
{
    const uint32_t old =
        Kavex::atomic_fetch_sub_explicit(&m_DeviceLock, kActiveReaderUnit, Kavex::memory_order_release);
    if ((old & kReaderFieldMask) == 1 && (old / kWriterUnit) != 0)
        m_WriterSemaphore.Signal();
}

int InputDeviceRegistrationState::ReportNewInputDevice(const InputDeviceInfo& info)
{
    WriteLock();
    const int deviceId = Kavex::atomic_load_explicit(&m_DeviceCount, Kavex::memory_order_relaxed) + 1;
    Kavex::atomic_store_explicit(&m_DeviceCount, deviceId, Kavex::memory_order_release);
    m_PendingDevices.push_back(DeviceAnnouncement{deviceId, info.description, info.callbacks});
    if (info.callbacks != nullptr)
        m_DeviceCallbacks.push_back(DeviceCallbacksEntry{deviceId, info.callbacks});
    WriteUnlock();
    return deviceId;
}

void InputSystemState::QueueDeviceRecord(InputEventType type, int deviceId, double time)
{
    if (!IsValidDeviceId(deviceId))
        return;
    if (time < 0.0)
        time = GetInputEventTimeNow();
    InputRecordBuilder record(type, deviceId, time, kInputEventHeaderSize);
    QueueInputEvent(record.bytes);
}

void InputSystemState::ReportInputDeviceDisconnect(int deviceId, double time)
{
    QueueDeviceRecord(kInputEventDeviceDisconnected, deviceId, time);
}

void InputSystemState::ReportInputDeviceReconnect(int deviceId, double time)
{
    QueueDeviceRecord(kInputEventDeviceReconnected, deviceId, time);
}

void InputDeviceRegistrationState::DeliverPendingDevices(void (*discovered)(int deviceId, const char* description),
                                                         bool (*listening)())
{
    // Only this thread empties the list; producers may add to it meanwhile.
    ReadLock();
    const bool pending = !m_PendingDevices.empty();
    ReadUnlock();
    // The managed side is asked outside the lock, so that it holds up no
    // report.
    if (!pending || (listening != nullptr && !listening()))
        return;
    // Emptying the list is a write: the announcements are taken under the
    // write lock and handed over after it, so a handler may query the
    // registry.
    WriteLock();
    dynamic_array<DeviceAnnouncement> announcements(kMemInput);
    announcements.swap(m_PendingDevices);
    WriteUnlock();
    for (const DeviceAnnouncement& announcement : announcements)
        discovered(announcement.deviceId, announcement.description.c_str());
}

void InputEventState::DeliverEvents(void (*events)(int count, const uint8_t* records))
{
    // A receiver that sends from inside its call would swap the buffer it is
    // reading back into the state.
    if (m_Delivering)
        return;
    MoveRingEventsToMainThread();
    const int count = m_MainThreadEventCount;
    m_MainThreadEventBytes = 0;
    m_MainThreadEventCount = 0;
    if (events == nullptr)
    {
        m_DroppedEventCount += static_cast<uint64_t>(count);
        return;
    }
    // The receiver reads the records where they lie; what is queued on this
    // thread meanwhile goes into the other buffer.
    m_MainThreadEvents.swap(m_DeliveredEvents);
    m_Delivering = true;
    events(count, count != 0 ? m_DeliveredEvents.data() : nullptr);
    m_Delivering = false;
}

void InputSystemState::SendEvents(const NativeInputSystemHandlers& handlers)
{
    if (IsDelivering())
        return;
    if (handlers.deviceDiscovered != nullptr)
        DeliverPendingDevices(handlers.deviceDiscovered, handlers.hasDeviceDiscoveredHandler);
    DeliverEvents(handlers.events);
}

InputDeviceCallbacks* InputDeviceRegistrationState::FindDeviceCallbacks(int deviceId)
{
    ReadLock();
    InputDeviceCallbacks* callbacks = nullptr;
    for (const DeviceCallbacksEntry& entry : m_DeviceCallbacks)
        if (entry.deviceId == deviceId)
        {
            callbacks = entry.callbacks;
            break;
        }
    ReadUnlock();
    return callbacks;
}

bool InputDeviceRegistrationState::FetchInputDeviceConfiguration(int deviceId, core::string& configuration)
{
    // Outside the lock: a device that takes its time must not hold up the
    // HID thread's reports. Callbacks live for the whole run.
    InputDeviceCallbacks* callbacks = FindDeviceCallbacks(deviceId);
    return callbacks != nullptr && callbacks->GetDeviceConfiguration(configuration);
}

bool InputDeviceRegistrationState::FetchInputControlConfiguration(int deviceId, int control, core::string& configuration)
{
    InputDeviceCallbacks* callbacks = FindDeviceCallbacks(deviceId);
    return callbacks != nullptr && callbacks->GetControlConfiguration(control, configuration);
}

InputSystemState& GetInputSystemState()
{
    return *gInputSystemState;
}

InputEventState* GetInputEventState()
{
    return &GetInputSystemState();
}

InputDeviceRegistrationState* GetInputDeviceRegistrationState()
{
    return &GetInputSystemState();
}

const NativeInputSystemHandlers& GetInputScriptingState()
{
    return gNativeInputSystemHandlers;
}

namespace
{
// Sixty polls a second until a script asks otherwise.
float gInputPollingFrequency = 60.0f;
} // namespace

void SetInputPollingFrequency(float hertz)
{
    gInputPollingFrequency = hertz;
}

float GetInputPollingFrequency()
{
    return gInputPollingFrequency;
}

double GetInputEventTimeNow()
{
    return GetTimeSinceStartup();
}

void QueueInputEvent(const uint8_t* record)
{
    GetInputSystemState().QueueInputEvent(record);
}

void QueueKeyEvent(InputEventType type, int deviceId, double time, int key)
{
    InputRecordBuilder record(type, deviceId, time, 24);
    record.Put<int32_t>(20, key);
    QueueInputEvent(record.bytes);
}

void QueueTextEvent(InputEventType type, int deviceId, double time, int character)
{
    InputRecordBuilder record(type, deviceId, time, 24);
    record.Put<int32_t>(20, character);
    QueueInputEvent(record.bytes);
}

void QueueClickEvent(InputEventType type, int deviceId, double time, int button, bool pressed, int clickCount)
{
    InputRecordBuilder record(type, deviceId, time, 32);
    record.Put<uint8_t>(20, pressed ? 1 : 0);
    record.Put<int32_t>(24, button);
    record.Put<int32_t>(28, clickCount);
    QueueInputEvent(record.bytes);
}

void QueueGenericEvent(InputEventType type, int deviceId, double time, int controlIndex, int integerValue,
                       double realValue)
{
    InputRecordBuilder record(type, deviceId, time, 36);
    record.Put<int32_t>(20, controlIndex);
    record.Put<int32_t>(24, integerValue);
    record.Put<double>(28, realValue);
    QueueInputEvent(record.bytes);
}

void QueuePointerEvent(InputEventType type, int deviceId, double time, const float (&first)[2],
                       const float (&second)[2], int value)
{
    InputRecordBuilder record(type, deviceId, time, 80);
    record.PutVector(24, first);
    record.PutVector(36, second);
    record.Put<int32_t>(76, value);
    QueueInputEvent(record.bytes);
}

void QueuePointerEvent(InputEventType type, int deviceId, double time, int value, const float (&first)[2],
                       const float (&second)[2])
{
    InputRecordBuilder record(type, deviceId, time, 80);
    record.Put<int32_t>(20, value);
    record.PutVector(24, first);
    record.PutVector(64, second);
    QueueInputEvent(record.bytes);
}

void QueueTrackingEvent(InputEventType type, int deviceId, double time, int kind, const TrackingEventData& data)
{
    InputRecordBuilder record(type, deviceId, time, 24 + kInputTrackingDataSize);
    record.Put<int32_t>(20, kind);
    memcpy(record.bytes + 24, data.bytes, kInputTrackingDataSize);
    QueueInputEvent(record.bytes);
}

int ReportNewInputDevice(const InputDeviceInfo& info)
{
    return GetInputSystemState().ReportNewInputDevice(info);
}

void ReportInputDeviceDisconnect(int deviceId, double time)
{
    GetInputSystemState().ReportInputDeviceDisconnect(deviceId, time);
}

void ReportInputDeviceReconnect(int deviceId, double time)
{
    GetInputSystemState().ReportInputDeviceReconnect(deviceId, time);
}

void SetBlockBackgroundThreadsFromFeedingInputEvents(bool block)
{
    GetInputSystemState().SetBlockBackgroundThreads(block);
}

void SendInput(const void* record, size_t availableBytes)
{
    if (record == nullptr || availableBytes < static_cast<size_t>(kInputEventMinimumSize))
        return;
    const uint8_t* bytes = static_cast<const uint8_t*>(record);
    const int32_t size = GetInputValue<int32_t>(bytes, 4);
    if (size < kInputEventMinimumSize || static_cast<size_t>(size) > availableBytes)
        return;
    QueueInputEvent(bytes);
}

void SetNativeInputSystemHandlers(const NativeInputSystemHandlers& handlers)
{
    gNativeInputSystemHandlers = handlers;
}

const NativeInputSystemHandlers& GetNativeInputSystemHandlers()
{
    return gNativeInputSystemHandlers;
}

void InputSendEvents()
{
    GetInputSystemState().SendEvents(gNativeInputSystemHandlers);
}

void InputUpdate(int updateType)
{
    if (gNativeInputSystemHandlers.update != nullptr)
        gNativeInputSystemHandlers.update(updateType);
}

bool FetchInputDeviceConfiguration(int deviceId, core::string& configuration)
{
    return GetInputSystemState().FetchInputDeviceConfiguration(deviceId, configuration);
}

bool FetchInputControlConfiguration(int deviceId, int control, core::string& configuration)
{
    return GetInputSystemState().FetchInputControlConfiguration(deviceId, control, configuration);
}

void InitializeNewInputSystem()
{
    printf_console("New input system (experimental) initialized\n");
    GetInputSystemState().SetBlockBackgroundThreads(false);
    InputUpdate(0);
}
