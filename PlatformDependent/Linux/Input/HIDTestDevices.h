#pragma once

#include <initializer_list>

#include "PlatformDependent/Linux/Input/HIDDeviceSource.h"
#include "PlatformDependent/Linux/Input/HIDDeviceSourceFake.h"

// Devices for the HID tests, built element by element. Cookies are given
// by the caller so that tests can set values by them.
struct HIDTestElement
{
    uint32_t cookie;
    int type;
    uint16_t usagePage;
    uint16_t usage;
    int32_t logicalMin;
    int32_t logicalMax;
    const char* name;
};

inline HIDTestElement HIDTestAxis(uint32_t cookie, uint16_t usage, int32_t minimum = 0, int32_t maximum = 255,
                                  const char* name = "Axis")
{
    return HIDTestElement{cookie, kHIDElementTypeInputMisc, kHIDPageGenericDesktop, usage, minimum, maximum, name};
}
inline HIDTestElement HIDTestHat(uint32_t cookie, const char* name = "Hat")
{
    return HIDTestElement{cookie, kHIDElementTypeInputMisc, kHIDPageGenericDesktop, kHIDUsageHatswitch, 0, 7, name};
}
inline HIDTestElement HIDTestButton(uint32_t cookie, uint16_t usage, const char* name = "Button")
{
    return HIDTestElement{cookie, kHIDElementTypeInputButton, kHIDPageButton, usage, 0, 1, name};
}

inline HIDElementInfo HIDTestElementInfo(const HIDTestElement& e)
{
    HIDElementInfo element;
    element.cookie = e.cookie;
    element.type = e.type;
    element.usagePage = e.usagePage;
    element.usage = e.usage;
    element.logicalMin = element.physicalMin = e.logicalMin;
    element.logicalMax = element.physicalMax = e.logicalMax;
    element.name = e.name;
    return element;
}

inline HIDDeviceInfo HIDTestDevice(uint16_t usage, const char* manufacturer, const char* product, uint32_t location,
                                   std::initializer_list<HIDTestElement> elements, const char* serial = "")
{
    HIDDeviceInfo info;
    info.manufacturer = manufacturer;
    info.product = product;
    info.serialNumber = serial;
    info.usagePage = kHIDPageGenericDesktop;
    info.usage = usage;
    info.locationId = location;
    for (const HIDTestElement& e : elements)
        info.elements.push_back(HIDTestElementInfo(e));
    return info;
}

// A gamepad with two sticks (cookies 1 to 4: X, Y, Rx, Ry, 0 to 255), a hat
// (cookie 5) and `buttons` buttons (cookies 100, 101, ...), in the element
// order hat, X, the buttons, Y, Rx, Ry.
inline HIDDeviceInfo HIDTestGamepad(const char* product, uint32_t location, int buttons = 4, const char* serial = "")
{
    HIDDeviceInfo info = HIDTestDevice(kHIDUsageGamePad, "Maker", product, location,
                                       {HIDTestHat(5), HIDTestAxis(1, kHIDUsageX, 0, 255, "X"),
                                        HIDTestAxis(2, kHIDUsageY, 0, 255, "Y"), HIDTestAxis(3, kHIDUsageRx, 0, 255, "Rx"),
                                        HIDTestAxis(4, kHIDUsageRy, 0, 255, "Ry")},
                                       serial);
    // Between the X and Y axes, as real descriptors mix them.
    for (int b = 0; b < buttons; ++b)
        info.elements.insert(info.elements.begin() + 2 + b, HIDTestElementInfo(HIDTestButton(100 + b, uint16_t(b + 1))));
    return info;
}
