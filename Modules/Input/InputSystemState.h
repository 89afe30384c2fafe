#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Modules/Input/InputEventRing.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

// The native feed of the script-side input system. Producers on any thread
// (the platform's keyboard, mouse and HID layers, VR input, scripts through
// SendInput) report devices and queue packed event records; at fixed points
// of the frame the player loop hands the pending device announcements and
// the queued records to the managed side and tells it which update runs.
//
// Event records: little-endian, packed, no padding; a 20-byte header
//   offset 0  uint32  type, a four-character code (first letter highest)
//   offset 4  int32   size of the whole record, 8 to 256 bytes
//   offset 8  int32   device ID
//   offset 12 float64 time, seconds since start-up
// then the payload. Records of another size are dropped.
//
// Threads: records queued on the main thread go straight into a growing
// buffer; other threads go through a 4096-byte lock-free ring
// (InputEventRing), which the main thread empties behind its own records
// when it sends them, so the main thread's records come first, each group in
// queueing order. A background producer that finds the ring full spins
// briefly, then sleeps in 1 ms steps and retries, or drops its record while
// background threads are blocked (input shutdown). The device registry is
// guarded by a read-write lock: reporting a device writes, the main-thread
// consumers read; device callbacks are always called outside it.
//
// Delivery: the buffer handed to the receiver is taken out of the state for
// the call (the two buffers are swapped), so records the receiver itself
// queues go into the other buffer and arrive with the next delivery; the
// pointer the receiver holds stays valid for its whole call. Without a
// receiver the queued records are dropped at each delivery and counted
// (GetDroppedEventCount), so nothing piles up and no producer waits for a
// ring nobody empties.

// Four-character type codes of the records in use.
enum InputEventType : uint32_t
{
    kInputEventDeviceDisconnected = 0x44444953, // "DDIS"
    kInputEventDeviceReconnected = 0x44434F4E,  // "DCON"
    kInputEventGeneric = 0x47454E52,            // "GENR": one control's value
    kInputEventPointerMoved = 0x5054524D,       // "PTRM"
    kInputEventKeyDown = 0x4B455944,            // "KEYD"
    kInputEventKeyUp = 0x4B455955,              // "KEYU"
    kInputEventText = 0x54455854,               // "TEXT"
    kInputEventClick = 0x434C494B,              // "CLIK"
    kInputEventTracking = 0x5452434B            // "TRCK"
};

// The header of a record, as values; it is written and read field by field
// (the double lies at offset 12, which no natural layout gives).
struct InputEventHeader
{
    uint32_t type;
    int32_t sizeInBytes;
    int32_t deviceId;
    double time;
};

enum
{
    kInputEventHeaderSize = 20,
    kInputEventMinimumSize = 8,
    kInputEventMaximumSize = 256,
    kInputEventRingCapacity = 4096,
    kInputMainThreadInitialBytes = 8192,
    kInputMainThreadMinimumGrowth = 1024,
    kInputTrackingDataSize = 80
};

void WriteInputEventHeader(uint8_t* record, const InputEventHeader& header);
// Needs kInputEventHeaderSize readable bytes.
InputEventHeader ReadInputEventHeader(const uint8_t* record);

// The caller's 80 bytes of a tracked VR object's pose, copied unchanged.
struct TrackingEventData
{
    uint8_t bytes[kInputTrackingDataSize];
};

// A device's own services, owned by its producer, kept for the whole run.
// The base has no configuration to give or take: all three return false and
// leave their output alone.
class InputDeviceCallbacks
{
public:
    virtual ~InputDeviceCallbacks() {}
    // The device's configuration text; false when it has none.
    virtual bool GetDeviceConfiguration(core::string& configuration);
    // Applies a configuration text; false when the device takes none.
    virtual bool SetDeviceConfiguration(const core::string& configuration);
    // The configuration text of one of its controls; false when none.
    virtual bool GetControlConfiguration(int control, core::string& configuration);
};

// What a producer reports: the description (a compact JSON object of an
// InputDeviceDescriptor) and the device's callbacks (may be null).
struct InputDeviceInfo
{
    core::string description;
    InputDeviceCallbacks* callbacks = nullptr;
};

// The six members of a device description, in their order.
struct InputDeviceDescriptor
{
    core::string interfaceName; // "interface"
    core::string type;
    core::string product;
    core::string manufacturer;
    core::string serial;
    core::string version;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(interfaceName, "interface");
        transfer.Transfer(type, "type");
        transfer.Transfer(product, "product");
        transfer.Transfer(manufacturer, "manufacturer");
        transfer.Transfer(serial, "serial");
        transfer.Transfer(version, "version");
    }
};

// What the managed side provides (the scripting host fills it when the
// input system's assembly loads); a null entry is skipped.
struct NativeInputSystemHandlers
{
    // The update codes: 0 begin fixed update (and start-up), 1 end fixed
    // update, 2 begin frame, 3 frame update, 4 and 5 around the
    // before-render events.
    void (*update)(int updateType) = nullptr;
    // The queued records, back to back; records is null when count is 0.
    void (*events)(int count, const uint8_t* records) = nullptr;
    void (*deviceDiscovered)(int deviceId, const char* description) = nullptr;
    // Whether the managed side listens for devices now; while it answers
    // false the announcements stay pending. Null counts as listening (the
    // discovery handler alone decides).
    bool (*hasDeviceDiscoveredHandler)() = nullptr;
};

// The event queues: the background ring with its count and block flag, and
// the main thread's buffer with the spare it swaps with for a delivery.
class InputEventState
{
public:
    InputEventState();

    // Queues one record whose header gives its size; records shorter than 8
    // or longer than 256 bytes are dropped. Any thread.
    void QueueInputEvent(const uint8_t* record);
    // Exchanges the flag; returns the previous value.
    bool SetBlockBackgroundThreads(bool block);
    bool AreBackgroundThreadsBlocked() const;

    // Main thread: moves the ring's counted records behind the main thread's
    // and hands them all to `events` (or drops and counts them when it is
    // null). A call from inside `events` returns at once.
    void DeliverEvents(void (*events)(int count, const uint8_t* records));
    bool IsDelivering() const { return m_Delivering; }

    // For tests and the consumer: what is queued now.
    int32_t GetMainThreadEventBytes() const { return m_MainThreadEventBytes; }
    int32_t GetMainThreadEventCount() const { return m_MainThreadEventCount; }
    size_t GetMainThreadBufferSize() const { return m_MainThreadEvents.size(); }
    const uint8_t* GetMainThreadEvents() const { return m_MainThreadEvents.data(); }
    int32_t GetBackgroundEventCount() const;
    // Records dropped at delivery because no receiver was there; main thread.
    uint64_t GetDroppedEventCount() const { return m_DroppedEventCount; }

    InputEventState(const InputEventState&) = delete;
    InputEventState& operator=(const InputEventState&) = delete;

private:
    void AppendToMainThreadEvents(const uint8_t* record, int32_t size);
    void MoveRingEventsToMainThread();

    InputEventRing m_Ring;
    volatile Kavex::atomic_word m_BackgroundEventCount;
    volatile Kavex::atomic_word m_BlockBackgroundThreads;
    dynamic_array<uint8_t> m_MainThreadEvents;
    // The buffer of the delivery in progress, or the spare between
    // deliveries: it changes places with m_MainThreadEvents for each call.
    dynamic_array<uint8_t> m_DeliveredEvents;
    int32_t m_MainThreadEventBytes;
    int32_t m_MainThreadEventCount;
    bool m_Delivering;
    uint64_t m_DroppedEventCount;
};

// The devices: ids, the announcements not yet delivered and the callbacks
// of the devices that have them, behind the read-write lock.
class InputDeviceRegistrationState
{
public:
    InputDeviceRegistrationState();

    // A new device ID (1, 2, 3, ..., never reused) and its announcement
    // queued for the managed side; the callbacks are kept for the run.
    int ReportNewInputDevice(const InputDeviceInfo& info);
    // The last device ID given out; any thread.
    int32_t GetDeviceCount() const { return Kavex::atomic_load_explicit(&m_DeviceCount, Kavex::memory_order_acquire); }
    bool IsValidDeviceId(int deviceId) const { return deviceId >= 1 && deviceId <= GetDeviceCount(); }

    // Main thread: hands the pending announcements to `discovered` in
    // report order, when `listening` (null: yes) says the managed side
    // listens; otherwise they stay pending.
    void DeliverPendingDevices(void (*discovered)(int deviceId, const char* description), bool (*listening)());
    size_t GetPendingDeviceCount() const { return m_PendingDevices.size(); }

    // Finds the device's callbacks under the read lock, then asks them
    // outside it; false when no device with callbacks has the id.
    bool FetchInputDeviceConfiguration(int deviceId, core::string& configuration);
    bool FetchInputControlConfiguration(int deviceId, int control, core::string& configuration);

    // The read-write lock (see the word's layout below).
    void WriteLock();
    void WriteUnlock();
    void ReadLock();
    void ReadUnlock();

    // The lock word: bits 0-10 active readers, 11-21 waiting readers, 22-31
    // writers (active and waiting).
    static const uint32_t kActiveReaderUnit = 1u;
    static const uint32_t kWaitingReaderUnit = 1u << 11;
    static const uint32_t kWriterUnit = 1u << 22;
    static const uint32_t kReaderFieldMask = 0x7FFu;

    InputDeviceRegistrationState(const InputDeviceRegistrationState&) = delete;
    InputDeviceRegistrationState& operator=(const InputDeviceRegistrationState&) = delete;

private:
    struct DeviceAnnouncement
    {
        int32_t deviceId;
        core::string description;
        InputDeviceCallbacks* callbacks;
    };
    struct DeviceCallbacksEntry
    {
        int32_t deviceId;
        InputDeviceCallbacks* callbacks;
    };

    InputDeviceCallbacks* FindDeviceCallbacks(int deviceId);

    volatile uint32_t m_DeviceLock;
    Semaphore m_ReaderSemaphore;
    Semaphore m_WriterSemaphore;
    // Written under the write lock; the disconnect and reconnect reports
    // read it without the lock.
    volatile Kavex::atomic_word m_DeviceCount;
    dynamic_array<DeviceAnnouncement> m_PendingDevices;
    dynamic_array<DeviceCallbacksEntry> m_DeviceCallbacks;
};

// The feed's shared state: the two parts above. One global instance
// (GetInputSystemState); tests make their own.
class InputSystemState : public InputEventState, public InputDeviceRegistrationState
{
public:
    InputSystemState() {}

    // Queue a DDIS or DCON record; IDs never given out are ignored, a
    // negative time is replaced by the clock.
    void ReportInputDeviceDisconnect(int deviceId, double time);
    void ReportInputDeviceReconnect(int deviceId, double time);

    // Main thread. Hands the pending announcements (when the managed side
    // listens), then every queued record (the main thread's first, then the
    // ring's), to the handlers and empties what it handed. Without a device
    // handler the announcements stay pending; without an event handler the
    // records are dropped and counted. A call from inside the event handler
    // returns at once (its records wait for the next delivery).
    void SendEvents(const NativeInputSystemHandlers& handlers);

private:
    void QueueDeviceRecord(InputEventType type, int deviceId, double time);
};

// The global state; it exists from the ordered initialisation to the
// ordered clean-up.
InputSystemState& GetInputSystemState();
// Its two parts, and the managed side's method table, for the producers.
InputEventState* GetInputEventState();
InputDeviceRegistrationState* GetInputDeviceRegistrationState();
const NativeInputSystemHandlers& GetInputScriptingState();

// Seconds since start-up (the time manager's clock); the managed side's
// zero event time is the time manager's real zero time.
double GetInputEventTimeNow();

// The record builders of the producers, queued on the global state. The
// bytes a record form does not name are 0.
void QueueInputEvent(const uint8_t* record);
// key: offset 20 int32 key code (24 bytes)
void QueueKeyEvent(InputEventType type, int deviceId, double time, int key);
// text: offset 20 int32 character (24 bytes)
void QueueTextEvent(InputEventType type, int deviceId, double time, int character);
// click: 20 pressed byte, 24 int32 button, 28 int32 click count (32 bytes)
void QueueClickEvent(InputEventType type, int deviceId, double time, int button, bool pressed, int clickCount);
// generic: 20 int32 control index, 24 int32 integer value, 28 float64 real (36 bytes)
void QueueGenericEvent(InputEventType type, int deviceId, double time, int controlIndex, int integerValue,
                       double realValue);
// pointer, first form: 24 first vector (two float32), 36 second vector, 76 int32 (80 bytes)
void QueuePointerEvent(InputEventType type, int deviceId, double time, const float (&first)[2],
                       const float (&second)[2], int value);
// pointer, second form: 20 int32, 24 first vector, 64 second vector (80 bytes)
void QueuePointerEvent(InputEventType type, int deviceId, double time, int value, const float (&first)[2],
                       const float (&second)[2]);
// tracking: 20 int32 tracked-object kind, 24 the 80 bytes (104 bytes)
void QueueTrackingEvent(InputEventType type, int deviceId, double time, int kind, const TrackingEventData& data);

int ReportNewInputDevice(const InputDeviceInfo& info);
void ReportInputDeviceDisconnect(int deviceId, double time);
void ReportInputDeviceReconnect(int deviceId, double time);
void SetBlockBackgroundThreadsFromFeedingInputEvents(bool block);

// The script entry ("KavexEngineInternal.Input.NativeInputSystem::SendInput"):
// the record and the bytes the script's value holds. A record whose size
// field claims more than that (or less than a header's 8 bytes) is dropped,
// so nothing past the script's value is ever read.
void SendInput(const void* record, size_t availableBytes);

// The managed side's handlers, used by InputSendEvents and InputUpdate.
void SetNativeInputSystemHandlers(const NativeInputSystemHandlers& handlers);
const NativeInputSystemHandlers& GetNativeInputSystemHandlers();
// Main thread: hand the announcements and records of the global state to
// the managed side; run its update with a code (0 to 5).
void InputSendEvents();
void InputUpdate(int updateType);
bool FetchInputDeviceConfiguration(int deviceId, core::string& configuration);
bool FetchInputControlConfiguration(int deviceId, int control, core::string& configuration);

// The process-wide frequency, in hertz, at which asynchronous input
// devices are asked to poll; stored unchecked (the script's
// NativeInputSystem.SetPollingFrequencyInternal). Main thread.
void SetInputPollingFrequency(float hertz);
float GetInputPollingFrequency();

// Prints the start-up line, lets background threads feed events, and runs
// the input update with code 0.
void InitializeNewInputSystem();
