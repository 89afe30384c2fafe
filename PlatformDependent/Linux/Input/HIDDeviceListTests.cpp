#include "PlatformDependent/Linux/Input/HIDDeviceList.h"
#include "PlatformDependent/Linux/Input/HIDInputDeviceLayer.h"

#include <cmath>

#include "PlatformDependent/Linux/Input/HIDDeviceSourceFake.h"
#include "PlatformDependent/Linux/Input/HIDInputLinux.h"
#include "PlatformDependent/Linux/Input/HIDTestDevices.h"
#include "Runtime/BaseClasses/ObjectTestClasses.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// The legacy backend running over a fake source whose changes the test
// applies on its own thread (standing for the HID thread), with an input
// manager of its own; the list, the flag and the source are restored.
struct HIDListFixture : ObjectTestFixture
{
    HIDDeviceSourceFake source;
    HIDDeviceSource* previousSource;
    bool wasRunning;
    InputManager* input;

    HIDListFixture() : previousSource(SetHIDDeviceSource(&source)), wasRunning(IsOldInputSystemRunning())
    {
        ReleaseHIDDeviceList();
        SetOldInputSystemRunning(true);
        input = Make<InputManager>();
    }
    ~HIDListFixture()
    {
        ReleaseHIDDeviceList();
        SetOldInputSystemRunning(wasRunning);
        SetHIDDeviceSource(previousSource);
    }
    void Apply() { source.DispatchPending(GetHIDInputListener()); }
    int Plug(const HIDDeviceInfo& info)
    {
        const int handle = source.PlugDevice(info);
        Apply();
        return handle;
    }
    void Set(int handle, uint32_t cookie, int32_t value, int32_t length = 4)
    {
        source.SetValue(handle, cookie, value, 0, length);
        Apply();
    }
    // One frame: the read, then the end of the input frame.
    void Frame()
    {
        InputReadJoysticks(*input);
        input->InputEndFrame();
    }
    const tHIDElement* ElementWithCookie(size_t device, uint32_t cookie)
    {
        for (const tHIDElement& element : gHIDDevices[device].elements)
            if (element.element->cookie == cookie)
                return &element;
        return nullptr;
    }
};

int JoystickKey(int joystick, int button)
{
    return JoystickButtonToKey(joystick, button);
}
} // namespace

UNIT_TEST_SUITE(HIDDeviceList)
{
    // Two gamepads and a mouse: the gamepads are joysticks 1 and 2 in
    // location order (not plug order), the mouse has no joystick index, and
    // the names list the two gamepads.
    TEST_FIXTURE(HIDListFixture, Joysticks_NumberedInLocationOrderMiceLeftOut)
    {
        Plug(HIDTestGamepad("Second", 20));
        Plug(HIDTestDevice(kHIDUsageMouse, "Rodent", "Mouse", 5, {HIDTestButton(1, 1)}));
        Plug(HIDTestGamepad("First", 10));
        CHECK_EQUAL(size_t(3), gHIDDevices.size());
        CHECK_EQUAL(-1, gHIDDevices[0].joystickIndex);
        CHECK_EQUAL(1, gHIDDevices[1].joystickIndex);
        CHECK_EQUAL("First", gHIDDevices[1].device->info.product);
        CHECK_EQUAL(2, gHIDDevices[2].joystickIndex);
        std::vector<core::string> names = {"stale"};
        HIDGetJoystickNames(names);
        CHECK_EQUAL(size_t(2), names.size());
        CHECK_EQUAL("Maker First", names[0]);
        CHECK_EQUAL("Maker Second", names[1]);
    }

    // Devices of other usages, and mice with more than 128 input elements,
    // stay out of the list; output and feature elements are no input.
    TEST_FIXTURE(HIDListFixture, List_TakesOnlyDesktopDevicesOfItsFourUsages)
    {
        HIDDeviceInfo bigMouse = HIDTestDevice(kHIDUsageMouse, "Rodent", "Big", 1, {});
        for (int i = 0; i < 129; ++i)
            bigMouse.elements.push_back(HIDTestElementInfo(HIDTestButton(i + 1, 1)));
        Plug(bigMouse);
        HIDDeviceInfo mouse128 = bigMouse;
        mouse128.elements.resize(128);
        mouse128.locationId = 2;
        Plug(mouse128);
        Plug(HIDTestDevice(kHIDUsagePointer, "Pen", "Pointer", 3, {}));
        HIDDeviceInfo primaryOnly = HIDTestDevice(0, "Maker", "Primary", 4, {});
        primaryOnly.primaryUsagePage = kHIDPageGenericDesktop;
        primaryOnly.primaryUsage = kHIDUsageKeyboard;
        Plug(primaryOnly);
        HIDDeviceInfo withOutput = HIDTestGamepad("Out", 5, 1);
        withOutput.elements.push_back(HIDTestElementInfo(HIDTestButton(900, 1)));
        withOutput.elements.back().type = kHIDElementTypeOutput;
        Plug(withOutput);

        CHECK_EQUAL(size_t(3), gHIDDevices.size());
        CHECK_EQUAL("Big", gHIDDevices[0].device->info.product);
        CHECK_EQUAL(size_t(128), gHIDDevices[0].elements.size());
        CHECK_EQUAL("Primary", gHIDDevices[1].device->info.product);
        CHECK_EQUAL(size_t(6), gHIDDevices[2].elements.size());
        CHECK(ElementWithCookie(2, 900) == nullptr);
    }

    // A gamepad with two sticks and a hat, buttons mixed in: buttons carry
    // no axis, the sticks are axes 0 to 3 in element order, the hat drives 4
    // and 5.
    TEST_FIXTURE(HIDListFixture, Axes_NumberedInElementOrderHatsLast)
    {
        HIDDeviceInfo pad = HIDTestGamepad("Pad", 1, 2);
        // Button 48 shares its usage number with the X axis of the desktop
        // page; it stays a button.
        pad.elements.push_back(HIDTestElementInfo(HIDTestButton(148, kHIDUsageX)));
        Plug(pad);
        const struct
        {
            uint32_t cookie;
            int axis;
            int button;
        } expected[] = {{1, 0, -1},   {2, 1, -1},   {3, 2, -1},   {4, 3, -1},
                        {5, 4, -1},   {100, -1, 0}, {101, -1, 1}, {148, -1, 2}};
        for (const auto& e : expected)
        {
            const tHIDElement* element = ElementWithCookie(0, e.cookie);
            CHECK(element != nullptr);
            if (element == nullptr)
                continue;
            CHECK_EQUAL(e.axis, element->axis);
            CHECK_EQUAL(e.button, element->button);
        }
        // Elements without an axis first, then the axes, then the hat.
        CHECK_EQUAL(-1, gHIDDevices[0].elements.front().axis);
        CHECK_EQUAL(5u, gHIDDevices[0].elements.back().element->cookie);
    }

    // Axes past 27 leave no room for a hat: it keeps its provisional 10.
    TEST_FIXTURE(HIDListFixture, Hat_WithoutTwoAxesLeftKeepsItsProvisionalNumber)
    {
        HIDDeviceInfo info = HIDTestDevice(kHIDUsageJoystick, "Maker", "Stick", 1, {HIDTestHat(500), HIDTestHat(501)});
        for (int i = 0; i < 26; ++i)
            info.elements.push_back(HIDTestElementInfo(HIDTestAxis(i + 1, kHIDUsageSlider)));
        Plug(info);
        CHECK_EQUAL(26, ElementWithCookie(0, 500)->axis);
        CHECK_EQUAL(kHIDHatProvisionalAxis, ElementWithCookie(0, 501)->axis);
    }

    // A hat's position as the two axes it drives; the null state (8 and up)
    // centres them, a negative position changes nothing.
    TEST_FIXTURE(HIDListFixture, Hat_PositionsDriveTwoAxes)
    {
        const int pad = Plug(HIDTestGamepad("Pad", 1));
        const struct
        {
            int value;
            float x, y;
        } cases[] = {{0, 0, -1}, {1, 1, -1}, {2, 1, 0},  {3, 1, 1},  {4, 0, 1}, {5, -1, 1},
                     {6, -1, 0}, {7, -1, -1}, {8, 0, 0}, {3, 1, 1}, {-1, 1, 1}, {15, 0, 0}};
        for (const auto& c : cases)
        {
            Set(pad, 5, c.value);
            Frame();
            CHECK_EQUAL(c.x, input->GetJoystickPosition(1, 4));
            CHECK_EQUAL(c.y, input->GetJoystickPosition(1, 5));
        }
    }

    // An axis's value over its logical range as -1 to 1, in single
    // precision.
    TEST_FIXTURE(HIDListFixture, Axis_ScaledOverItsLogicalRange)
    {
        const int pad = Plug(HIDTestDevice(kHIDUsageJoystick, "Maker", "Stick", 1,
                                           {HIDTestAxis(1, kHIDUsageX, 0, 255), HIDTestAxis(2, kHIDUsageY, -32768, 32767),
                                            HIDTestAxis(3, kHIDUsageZ, 7, 7)}));
        const struct
        {
            uint32_t cookie;
            int axis;
            int32_t value;
            float position;
        } cases[] = {
            {1, 0, 0, -1.0f},
            {1, 0, 255, 1.0f},
            {1, 0, 128, float(128 - 0) / float(255 - 0) * 2.0f - 1.0f}, // about 0.0039
            {2, 1, -32768, -1.0f},
            {2, 1, 32767, 1.0f},
            {2, 1, 0, float(32768) / float(65535) * 2.0f - 1.0f},
            {3, 2, 7, 0.0f}, // no range: no position (stays at its last, 0)
        };
        for (const auto& c : cases)
        {
            Set(pad, c.cookie, c.value);
            Frame();
            CHECK_EQUAL(c.position, input->GetJoystickPosition(1, c.axis));
        }
    }

    // A press and a release between two reads: down in the first frame,
    // up in the second. Both keys, the joystick's and any joystick's.
    TEST_FIXTURE(HIDListFixture, Button_PressAndReleaseBetweenReadsShowsDownForOneFrame)
    {
        Plug(HIDTestGamepad("First", 1));
        const int pad = Plug(HIDTestGamepad("Second", 2));
        Set(pad, 101, 1);
        Set(pad, 101, 0);
        InputReadJoysticks(*input);
        CHECK(input->GetKeyDown(JoystickKey(2, 1)));
        CHECK(input->GetKeyDown(JoystickKey(0, 1)));
        CHECK(!input->GetKey(JoystickKey(1, 1)));
        input->InputEndFrame();
        InputReadJoysticks(*input);
        CHECK(input->GetKeyUp(JoystickKey(2, 1)));
        CHECK(input->GetKeyUp(JoystickKey(0, 1)));
        CHECK(!input->GetKey(JoystickKey(2, 1)));
        input->InputEndFrame();

        // Held across frames it stays down; its release is read into the
        // stored value by one read and brought up by the next.
        Set(pad, 100, 1);
        Frame();
        Frame();
        CHECK(input->GetKey(JoystickKey(2, 0)));
        Set(pad, 100, 0);
        Frame();
        CHECK(input->GetKey(JoystickKey(2, 0)));
        Frame();
        CHECK(!input->GetKey(JoystickKey(2, 0)));
    }

    // Only twenty buttons are numbered; the 21st never reaches the manager.
    TEST_FIXTURE(HIDListFixture, Button_TwentyFirstGetsNoNumber)
    {
        const int pad = Plug(HIDTestGamepad("Pad", 1, 21));
        CHECK_EQUAL(19, ElementWithCookie(0, 119)->button);
        CHECK_EQUAL(-1, ElementWithCookie(0, 120)->button);
        Set(pad, 120, 1);
        Frame();
        CHECK(!input->GetAnyKey());
        Set(pad, 119, 1);
        Frame();
        CHECK(input->GetKey(JoystickKey(1, 19)));
    }

    // Values longer than 4 bytes and values of elements not in the list are
    // dropped; nothing is read while the backend is stopped.
    TEST_FIXTURE(HIDListFixture, Values_DroppedWhenLongUnknownOrStopped)
    {
        const int pad = Plug(HIDTestGamepad("Pad", 1));
        Set(pad, 1, 255, 5);
        Set(pad, 77, 1);
        Frame();
        CHECK_EQUAL(0.0f, input->GetJoystickPosition(1, 0));
        CHECK(!input->GetAnyKey());

        Set(pad, 1, 255);
        SetOldInputSystemRunning(false);
        InputReadJoysticks(*input);
        CHECK_EQUAL(0.0f, input->GetJoystickPosition(1, 0));
        SetOldInputSystemRunning(true);
        Frame();
        CHECK_EQUAL(1.0f, input->GetJoystickPosition(1, 0));
    }

    // A device's queue holds 50 values; later ones are dropped until read.
    TEST_FIXTURE(HIDListFixture, Values_QueueHoldsFifty)
    {
        const int pad = Plug(HIDTestGamepad("Pad", 1));
        for (int i = 0; i < 60; ++i)
            source.SetValue(pad, 1, i);
        Apply();
        CHECK_EQUAL(size_t(kHIDValueQueueDepth), gHIDDevices[0].queue.size());
        Frame();
        CHECK_EQUAL(float(49) / 255.0f * 2.0f - 1.0f, input->GetJoystickPosition(1, 0));
    }

    // Plugging and unplugging rebuilds the list: the joysticks are numbered
    // afresh and the next read resets input first.
    TEST_FIXTURE(HIDListFixture, Hotplug_RebuildsAndRenumbers)
    {
        const int first = Plug(HIDTestGamepad("First", 1));
        const int second = Plug(HIDTestGamepad("Second", 2));
        CHECK(IsInputForceResetPending());
        Frame();
        CHECK(!IsInputForceResetPending());
        source.UnplugDevice(first);
        Apply();
        CHECK(IsInputForceResetPending());
        CHECK_EQUAL(size_t(1), gHIDDevices.size());
        CHECK_EQUAL(1, gHIDDevices[0].joystickIndex);
        CHECK_EQUAL("Second", gHIDDevices[0].device->info.product);
        Set(second, 100, 1);
        Frame();
        CHECK(input->GetKey(JoystickKey(1, 0)));
        source.UnplugDevice(second);
        Apply();
        CHECK(gHIDDevices.empty());
        std::vector<core::string> names;
        HIDGetJoystickNames(names);
        CHECK(names.empty());
    }

    // The names of keys and axes: mouse buttons by name, joystick buttons
    // and axes after their element and product where they exist.
    TEST_FIXTURE(HIDListFixture, Names_OfKeysAndAxes)
    {
        HIDDeviceInfo pad = HIDTestGamepad("Pad", 1, 3);
        pad.elements[2].name = "Cross"; // button 0
        pad.elements[3].name = "Circle"; // button 1
        Plug(pad);
        const struct
        {
            int key;
            const char* name;
        } keys[] = {
            {323, "Left Mouse"},     {324, "Right Mouse"},    {325, "Middle Mouse"},
            {326, "mouse 3"},        {331, "joystick button 1"}, {350, "Cross Pad"},
            {351, "Circle Pad"},     {353, "joystick 1 button 3"}, {371, "joystick 2 button 1"},
            {97, "a"},               {0, ""},
        };
        for (const auto& k : keys)
            CHECK_EQUAL(k.name, GetNiceKeyname(k.key));

        const struct
        {
            int joystick, axis;
            const char* name;
        } axes[] = {
            {0, 3, "joystick axis 3"}, {2, 5, "joystick 2 axis 5"}, {1, 0, "X Pad"},
            {1, 4, "Hat Pad"},         {1, 5, "joystick 1 axis 5"}, {-1, 0, "joystick -1 axis 0"},
        };
        for (const auto& a : axes)
            CHECK_EQUAL(a.name, GetJoystickAxisName(a.joystick, a.axis));
    }

    // The keyboards' and mice's values for the legacy keyboard and mouse
    // readers: by device usage, with each element's usage and Linux code.
    TEST_FIXTURE(HIDListFixture, TakeValues_ByDeviceUsageInOrder)
    {
        HIDDeviceInfo keyboard = HIDTestDevice(kHIDUsageKeyboard, "Keys", "Board", 1,
                                               {HIDTestButton(30, 4), HIDTestButton(31, 5)});
        keyboard.elements[0].usagePage = keyboard.elements[1].usagePage = kHIDPageKeyboard;
        keyboard.elements[0].linuxCode = 30;
        keyboard.elements[1].linuxCode = 48;
        const int keys = Plug(keyboard);
        const int mouse = Plug(HIDTestDevice(kHIDUsageMouse, "Rodent", "Mouse", 2,
                                             {HIDTestAxis(1, kHIDUsageX, -127, 127), HIDTestButton(2, 1)}));
        Set(keys, 30, 1);
        Set(mouse, 1, -3);
        Set(keys, 31, 1);
        Set(keys, 31, 0, 8);
        Set(mouse, 2, 1);
        std::vector<HIDTakenValue> values;
        TakeHIDDeviceValues(kHIDUsageKeyboard, values);
        CHECK_EQUAL(size_t(2), values.size());
        CHECK_EQUAL(30, values[0].linuxCode);
        CHECK_EQUAL(1, values[0].value);
        CHECK_EQUAL(48, values[1].linuxCode);
        CHECK_EQUAL(0u, values[1].deviceIndex);
        values.clear();
        TakeHIDDeviceValues(kHIDUsageMouse, values);
        CHECK_EQUAL(size_t(2), values.size());
        CHECK_EQUAL(kHIDUsageX, values[0].usage);
        CHECK_EQUAL(-3, values[0].value);
        CHECK_EQUAL(kHIDElementTypeInputButton, values[1].type);
        CHECK_EQUAL(1u, values[1].deviceIndex);
        values.clear();
        Set(mouse, 1, 5);
        ClearHIDDeviceValues();
        TakeHIDDeviceValues(kHIDUsageMouse, values);
        CHECK(values.empty());

        // The same values as the legacy readers take them through the
        // player's device layer.
        const InputDeviceLayer layer = MakeHIDInputDeviceLayer();
        Set(keys, 30, 1);
        Set(mouse, 2, 1);
        Set(mouse, 1, 7);
        std::vector<InputDeviceKeyValue> keyValues;
        layer.takeKeyboardValues(keyValues);
        CHECK_EQUAL(size_t(1), keyValues.size());
        CHECK_EQUAL(30u, keyValues[0].keyCode);
        CHECK_EQUAL(0u, keyValues[0].device);
        CHECK_EQUAL(1, keyValues[0].value);
        std::vector<InputDeviceMouseValue> mouseValues;
        layer.takeMouseValues(mouseValues);
        CHECK_EQUAL(size_t(2), mouseValues.size());
        CHECK(mouseValues[0].isButton && mouseValues[0].usage == 1 && mouseValues[0].value == 1);
        CHECK(!mouseValues[1].isButton && mouseValues[1].usage == kHIDUsageX && mouseValues[1].value == 7);
    }
}
