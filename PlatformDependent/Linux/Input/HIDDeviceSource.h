#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Core/Containers/String.h"

// Where the HID layers get their devices from: the input devices of the
// machine (udev for the device list and hotplug, evdev for each device's
// elements and values; HIDDeviceSourceUdev.h) or, in tests, devices made up
// in memory (HIDDeviceSourceFake.h). The layers above see devices in HID
// terms: a device with a usage page and usage, elements with a HID element
// type, usage page, usage and logical range, and integer values of elements
// identified by a cookie.
//
// Threads: Run is the HID thread's body; every listener call comes from
// the thread inside Run (or from a test that drives a fake source directly
// on its own thread). GetConnectedDevices is for that same thread.

// HID element types, as the HID layers number them.
enum HIDElementType
{
    kHIDElementTypeInputMisc = 1,
    kHIDElementTypeInputButton = 2,
    kHIDElementTypeInputAxis = 3,
    kHIDElementTypeInputScanCodes = 4,
    kHIDElementTypeOutput = 129,
    kHIDElementTypeFeature = 257,
    kHIDElementTypeCollection = 513
};

// HID usage pages and the usages the layers look at.
enum
{
    kHIDPageGenericDesktop = 0x01,
    kHIDPageKeyboard = 0x07,
    kHIDPageButton = 0x09,
    kHIDPageVendorLinuxKey = 0xFF00, // a Linux key code without a keyboard usage

    kHIDUsagePointer = 0x01,
    kHIDUsageMouse = 0x02,
    kHIDUsageJoystick = 0x04,
    kHIDUsageGamePad = 0x05,
    kHIDUsageKeyboard = 0x06,
    kHIDUsageX = 0x30,
    kHIDUsageY = 0x31,
    kHIDUsageZ = 0x32,
    kHIDUsageRx = 0x33,
    kHIDUsageRy = 0x34,
    kHIDUsageRz = 0x35,
    kHIDUsageSlider = 0x36,
    kHIDUsageDial = 0x37,
    kHIDUsageWheel = 0x38,
    kHIDUsageHatswitch = 0x39
};

// One element of a device, in the device's element order.
struct HIDElementInfo
{
    uint32_t cookie = 0; // the element's identity within its device; values name it
    int type = kHIDElementTypeInputMisc;
    int collectionType = 0; // collections only
    uint16_t usage = 0;
    uint16_t usagePage = 0;
    int32_t logicalMin = 0;
    int32_t logicalMax = 0;
    int32_t physicalMin = 0;
    int32_t physicalMax = 0;
    int32_t unit = 0;
    int32_t unitExponent = 0;
    core::string name;
    bool hasNullState = false;
    bool hasPreferredState = false;
    bool isArray = false;
    bool isNonLinear = false;
    bool isRelative = false;
    bool isVirtual = false;
    bool isWrapping = false;
    // The Linux input event code behind the element (a key, button, axis or
    // motion code), -1 for elements that have none.
    int linuxCode = -1;
};

// What a device tells about itself.
struct HIDDeviceInfo
{
    core::string manufacturer;
    core::string product;
    core::string serialNumber;
    int32_t vendorId = 0;
    int32_t productId = 0;
    int32_t versionNumber = 0;
    // The device's usage page and usage; when either is 0 the primary ones
    // stand in (HIDDeviceUsage).
    uint16_t usagePage = 0;
    uint16_t usage = 0;
    uint16_t primaryUsagePage = 0;
    uint16_t primaryUsage = 0;
    // Orders the device list.
    uint32_t locationId = 0;
    std::vector<HIDElementInfo> elements;
};

// One connected device. The source owns it from the added call to the end
// of the removed call; its info does not change meanwhile.
struct HIDDevice
{
    HIDDeviceInfo info;

    // The element with that cookie, or null.
    const HIDElementInfo* FindElement(uint32_t cookie) const;
};

// The device's usage page and usage, each taken from the primary ones when
// either of the device's own is 0.
void HIDDeviceUsage(const HIDDeviceInfo& info, uint16_t& usagePage, uint16_t& usage);

// One value an element reported.
struct HIDValue
{
    uint32_t cookie = 0;
    int32_t length = 4; // bytes of the value; values of more than 4 bytes carry no integer
    int32_t integerValue = 0;
    uint64_t timestampNanoseconds = 0; // since system start (the monotonic clock)
};

class HIDDeviceListener
{
public:
    virtual ~HIDDeviceListener() {}
    // The device is connected and in GetConnectedDevices.
    virtual void OnHIDDeviceAdded(const HIDDevice& device) = 0;
    // The device is gone: no longer in GetConnectedDevices, freed after the
    // call returns.
    virtual void OnHIDDeviceRemoved(const HIDDevice& device) = 0;
    virtual void OnHIDDeviceInput(const HIDDevice& device, const HIDValue& value) = 0;
};

class HIDDeviceSource
{
public:
    virtual ~HIDDeviceSource() {}
    // The HID thread's loop: announces every device connected now, then
    // hotplug and values as they come, until Stop. A Stop before Run makes
    // Run return at once; either way the stop request is used up when Run
    // returns, so the source can run again.
    virtual void Run(HIDDeviceListener& listener) = 0;
    // Any thread.
    virtual void Stop() = 0;
    // The connected devices in location order (the HID device list).
    virtual void GetConnectedDevices(std::vector<const HIDDevice*>& devices) = 0;
};

// The source the HID layers use: the one installed, else the machine's
// udev/evdev source, created on first use.
HIDDeviceSource& GetHIDDeviceSource();
// Installs a source (null: back to the machine's); returns the previous
// installation (null when none was installed). Not while the HID thread runs.
HIDDeviceSource* SetHIDDeviceSource(HIDDeviceSource* source);
