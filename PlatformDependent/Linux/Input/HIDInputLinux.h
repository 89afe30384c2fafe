#pragma once

#include <cstdint>
#include <vector>

#include "Modules/Input/HIDInputDeviceDescriptor.h"
#include "Modules/Input/InputSystemState.h"
#include "PlatformDependent/Linux/Input/HIDDeviceSource.h"
#include "PlatformDependent/Linux/Shell/ShellPlatform.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Threads/Thread.h"

// The HID side of input start and stop, and the platform back end of the
// new input system: a thread of its own ("Linux HID Input") runs the HID
// device source, which announces devices as they come and go and passes on
// their element values. The thread keeps the legacy device list
// (HIDDeviceList.h) in step while the legacy backend runs and, when the
// player settings enable the native back ends of the new input system,
// reports a generic keyboard and mouse and every HID device (JSON
// description, HIDInputDeviceDescriptor.h) and queues each element value as
// a "GENR" event. The events of the shell's window come in through
// ProcessEventForInput on the main thread.
//
// A device is known by its name "HIDDevice <manufacturer> <product>
// <serial>": one that comes back gets its old id and a reconnect report; a
// second connected device of the same name is ignored (no report, no
// events). Device records keep their slot for the whole run.
//
// Threads: the source's callbacks, and so everything that touches the
// device records, run on the HID thread; the main thread touches the
// records only after the thread has ended (HIDInputShutdown).

// One HID device of the new input system.
class LinuxHIDDevice : public InputDeviceCallbacks
{
public:
    struct Element
    {
        int32_t index = 0; // ordinal among all the device's elements
        int32_t logicalMinimum = 0;
        int32_t logicalMaximum = 0;
        double rangeMinimum = -1.0; // 0.0 for buttons
        double rangeMaximum = 1.0;
        uint16_t usage = 0;
        uint16_t usagePage = 0;
        uint32_t cookie = 0;
    };

    explicit LinuxHIDDevice(const core::string& name) : m_DeviceId(0), m_Name(name), m_Device(nullptr) {}

    // (Re)binds the record to a connected device and rebuilds its element
    // records: one per element of type 1 to 4.
    void Initialize(const HIDDevice* device);
    // Forgets the device and its elements (it was removed).
    void Disconnect();

    int m_DeviceId;
    core::string m_Name;
    const HIDDevice* m_Device; // null while disconnected
    std::vector<Element> m_Elements;
};

// The HID thread and the new input system's device records; one instance,
// created on first use.
struct LinuxHIDInputState
{
    Thread thread;
    std::vector<LinuxHIDDevice*> devices; // in order of first appearance
    // Devices whose values are taken, with their record's slot: the value
    // callback's registrations.
    std::vector<std::pair<const HIDDevice*, int>> valueCallbacks;
};
LinuxHIDInputState& GetLinuxHIDInputState();

// The thread's name.
extern const char* const kHIDInputThreadName; // "Linux HID Input"

// Input start-up after the legacy backend's start (or in its place when the
// player settings disable it): the new input system's generic devices when
// enabled, then the HID thread. Main thread, once per start.
void HIDInputInit();
// Input shutdown, before or after the legacy backend's stop: background
// threads may no longer feed events, the HID thread ends, the device records
// and the legacy device list are freed.
void HIDInputShutdown();

// The same two with the settings given (tests, and the two above).
void HIDInputInit(bool enableNewInputSystem);

// The ids of the generic keyboard and mouse of the new input system, 0
// until reported.
int GetNewInputKeyboardDeviceId();
int GetNewInputMouseDeviceId();
bool IsNewInputSystemRunning();

// The HID thread's callbacks (the source calls them through the listener
// of GetHIDInputListener; tests may call them on their own thread while no
// HID thread runs).
void OnHIDDeviceAdded(const HIDDevice& device);
void OnHIDDeviceRemoved(const HIDDevice& device);
void OnHIDDeviceInput(const HIDDevice& device, const HIDValue& value);
HIDDeviceListener& GetHIDInputListener();
// The HID thread's entry.
void* HIDDeviceThreadLinux(void* userData);

// The description of a connected device.
HIDInputDeviceDescriptor MakeHIDInputDeviceDescriptor(const HIDDevice& device);

// What the window layer knows about a shell event that the event itself
// does not carry.
struct NewInputEventContext
{
    int keyCode = 0;           // the engine key code of a key event
    int clickCount = 0;        // the clicks of a mouse-button event (1 single, 2 double, ...)
    float windowHeight = 0.0f; // the window's client height in pixels, for Y up from the bottom
};
// Main thread: the new input system's events of one shell event, on the
// generic keyboard and mouse; nothing unless the new input system runs.
//   button down / up      "GENR" code 0 left, 1 right, 2 other, value 1 / 0;
//                         left and right: then "CLIK" when down with 2 or
//                         more clicks, up with 1 or more
//   pointer moved         "PTRM" position (x, height - y - 1), delta
//                         (dx, dy) * 0.25, pointer 0
//   key down              "KEYD" unless it repeats; key up "KEYU"
//   text                  one "TEXT" per UTF-16 unit of the text
//   scroll                "GENR" code 3 with the vertical amount, then code
//                         4 with the horizontal (integer part and value)
void ProcessEventForInput(const ShellEvent& event, const NewInputEventContext& context);
// Seconds since the player started of a time on the monotonic clock.
double NewInputEventTime(uint64_t monotonicNanoseconds);
