#pragma once

#include <cstdint>
#include <vector>

#include "Modules/Input/InputSystemState.h"
#include "Runtime/Core/Containers/String.h"

// The JSON descriptions of input devices that the platform back ends report
// to the managed input system: a generic device gives only the six strings
// of InputDeviceDescriptor; a HID device adds its ids and usages and one
// object per element. Written compact, members in the order below; every
// number is a signed 32-bit integer.

// One element of a HID device, as the description shows it.
struct HIDInputElementDescriptor
{
    int32_t id = 0; // usage in the low 16 bits, usage page in the high 16
    core::string name;
    core::string type;           // "Misc", "Button", "Axis", "ScanCodes", "Output", "Feature", "Collection", "<Unknown>"
    core::string collectionType; // collections only, else empty
    int32_t usageID = 0;
    int32_t usagePageID = 0;
    int32_t unit = 0;
    int32_t unitExponent = 0;
    int32_t logicalMin = 0;
    int32_t logicalMax = 0;
    int32_t physicalMin = 0;
    int32_t physicalMax = 0;
    core::string reportType; // always empty
    int32_t reportID = 0;
    int32_t reportCount = 0;
    int32_t reportSizeInBits = 0;
    bool hasNullState = false;
    bool hasPreferredState = false;
    bool isArray = false;
    bool isNonLinear = false;
    bool isRelative = false;
    bool isVirtual = false;
    bool isWrapping = false;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(id, "id");
        transfer.Transfer(name, "name");
        transfer.Transfer(type, "type");
        transfer.Transfer(collectionType, "collectionType");
        transfer.Transfer(usageID, "usageID");
        transfer.Transfer(usagePageID, "usagePageID");
        transfer.Transfer(unit, "unit");
        transfer.Transfer(unitExponent, "unitExponent");
        transfer.Transfer(logicalMin, "logicalMin");
        transfer.Transfer(logicalMax, "logicalMax");
        transfer.Transfer(physicalMin, "physicalMin");
        transfer.Transfer(physicalMax, "physicalMax");
        transfer.Transfer(reportType, "reportType");
        transfer.Transfer(reportID, "reportID");
        transfer.Transfer(reportCount, "reportCount");
        transfer.Transfer(reportSizeInBits, "reportSizeInBits");
        transfer.Transfer(hasNullState, "hasNullState");
        transfer.Transfer(hasPreferredState, "hasPreferredState");
        transfer.Transfer(isArray, "isArray");
        transfer.Transfer(isNonLinear, "isNonLinear");
        transfer.Transfer(isRelative, "isRelative");
        transfer.Transfer(isVirtual, "isVirtual");
        transfer.Transfer(isWrapping, "isWrapping");
    }
};

// A HID device: the six strings ("interface" "HID", "type" from the usage
// page and usage), then the HID members.
struct HIDInputDeviceDescriptor : InputDeviceDescriptor
{
    int32_t vendorID = 0;
    int32_t productID = 0;
    int32_t usageID = 0;
    int32_t usagePageID = 0;
    std::vector<HIDInputElementDescriptor> elements;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        InputDeviceDescriptor::Transfer(transfer);
        transfer.Transfer(vendorID, "vendorID");
        transfer.Transfer(productID, "productID");
        transfer.Transfer(usageID, "usageID");
        transfer.Transfer(usagePageID, "usagePageID");
        transfer.Transfer(elements, "elements");
    }
};

// The element-type and collection-type names of the descriptions.
const char* HIDElementTypeName(int elementType);
const char* HIDCollectionTypeName(int collectionType);
// "HID(Page:0x1 Id:0x5)" for usage page 1 and usage 5.
core::string HIDDeviceTypeName(uint16_t usagePage, uint16_t usage);

// The compact JSON text of a description.
core::string InputDeviceDescriptorToString(const InputDeviceDescriptor& descriptor);
core::string InputDeviceDescriptorToString(const HIDInputDeviceDescriptor& descriptor);

// Writes the description and reports the device with its callbacks (may be
// null); returns the new device id.
template<class Descriptor>
int ReportNewInputDevice(const Descriptor& descriptor, InputDeviceCallbacks* callbacks)
{
    InputDeviceInfo info;
    info.description = InputDeviceDescriptorToString(descriptor);
    info.callbacks = callbacks;
    return ReportNewInputDevice(info);
}
