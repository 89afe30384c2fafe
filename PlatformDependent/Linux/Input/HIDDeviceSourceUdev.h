#pragma once

#include <memory>
#include <vector>

#include "PlatformDependent/Linux/Input/HIDDeviceSource.h"
#include "Runtime/Core/Containers/String.h"

struct libevdev;
struct udev;
struct udev_device;
struct udev_monitor;

// The machine's input devices: udev lists the event devices of the "input"
// subsystem and reports hotplug, libevdev reads each device's capabilities
// and events. Each event device becomes one HID device:
//   - usage: joystick (4) or gamepad (5, when it has the gamepad buttons)
//     for udev's joysticks, mouse (2), keyboard (6), else none (0); from
//     the capabilities when udev has not classified the device;
//   - elements, in this order: absolute axes (X to Rz as usages 0x30 to
//     0x35, throttle, rudder, gas and brake as sliders, wheel as 0x38, any
//     other on the vendor page), one hat switch (usage 0x39, 0 to 7 and the
//     null state 8) per evdev hat pair, buttons (button page, numbered from
//     1 in code order) and keys (keyboard page, or the vendor page for keys
//     without a keyboard usage), relative motion (X, Y, wheel) as relative
//     elements;
//   - the cookie of an element is (evdev type << 16) | code (a hat: its X
//     code); a value's time is the event's monotonic time stamp.
// Key auto-repeat (evdev value 2) is no HID value and is not passed on.
//
// A machine without input devices, without udev or netlink (containers), or
// without read access to /dev/input is no error: the source logs that once
// and runs with the devices it can open (perhaps none) until stopped.
class HIDDeviceSourceUdev : public HIDDeviceSource
{
public:
    HIDDeviceSourceUdev();
    ~HIDDeviceSourceUdev() override;

    void Run(HIDDeviceListener& listener) override;
    void Stop() override;
    void GetConnectedDevices(std::vector<const HIDDevice*>& devices) override;

    HIDDeviceSourceUdev(const HIDDeviceSourceUdev&) = delete;
    HIDDeviceSourceUdev& operator=(const HIDDeviceSourceUdev&) = delete;

    struct OpenDevice;

private:
    void OpenIfEventDevice(udev_device* device, HIDDeviceListener& listener);
    void CloseDevice(size_t index, HIDDeviceListener* listener);
    void ReadDevice(size_t index, HIDDeviceListener& listener);

    int m_StopFd; // an eventfd: Stop writes, Run polls
    std::vector<std::unique_ptr<OpenDevice>> m_Devices;
    std::vector<const HIDDevice*> m_Connected;
};

// udev's classification where its rules did not run: gamepad buttons make
// a gamepad, joystick buttons or an absolute X axis (no touch or pen) a
// joystick, relative X with a left button a mouse, letter keys with a space
// bar a keyboard; 0 for anything else.
uint16_t HIDUsageFromEvdevCapabilities(libevdev* evdev);
// The description of an evdev device from its capabilities (see above);
// `usage` is udev's classification (0 for none). Leaves the strings, ids
// and location alone.
void DescribeEvdevDevice(libevdev* evdev, uint16_t usage, HIDDeviceInfo& info);
// The two directions of each of an evdev device's four hats, as last
// reported.
struct HIDEvdevHatState
{
    int x[4] = {};
    int y[4] = {};
};
// The HID value of one evdev event; false for events that give none
// (synchronisation, key auto-repeat, other types).
bool HIDValueFromEvdevEvent(HIDEvdevHatState& hats, unsigned type, unsigned code, int value,
                            uint64_t timestampNanoseconds, HIDValue& out);
// The keyboard-page usage of a Linux key code, 0 when it has none.
int HIDKeyboardUsageForLinuxKey(int linuxKeyCode);
