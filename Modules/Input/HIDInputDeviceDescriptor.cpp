#include "Modules/Input/HIDInputDeviceDescriptor.h"

#include "Runtime/JSONSerialize/JSONWrite.h"
#include "Runtime/Utilities/Format.h"

namespace
{
template<class Descriptor>
core::string WriteInputDeviceDescriptor(const Descriptor& descriptor)
{
    JSONWrite writer;
    // The transfer functions take their fields by reference; writing does
    // not change them.
    const_cast<Descriptor&>(descriptor).Transfer(writer);
    core::string text;
    writer.OutputToString(text);
    return text;
}
} // namespace

const char* HIDElementTypeName(int elementType)
{
    switch (elementType)
    {
        case 1:
            return "Misc";
        case 2:
            return "Button";
        case 3:
            return "Axis";
        case 4:
            return "ScanCodes";
        case 129:
            return "Output";
        case 257:
            return "Feature";
        case 513:
            return "Collection";
    }
    return "<Unknown>";
}

const char* HIDCollectionTypeName(int collectionType)
{
    static const char* const kNames[] = {"Physical",   "Application", "Logical",      "Report",
                                         "NamedArray", "UsageSwitch", "UsageModifier"};
    if (collectionType < 0 || collectionType >= int(sizeof(kNames) / sizeof(kNames[0])))
        return "<Unknown>";
    return kNames[collectionType];
}

core::string HIDDeviceTypeName(uint16_t usagePage, uint16_t usage)
{
    return Format("HID(Page:%#hx Id:%#hx)", usagePage, usage);
}

core::string InputDeviceDescriptorToString(const InputDeviceDescriptor& descriptor)
{
    return WriteInputDeviceDescriptor(descriptor);
}

core::string InputDeviceDescriptorToString(const HIDInputDeviceDescriptor& descriptor)
{
    return WriteInputDeviceDescriptor(descriptor);
}
