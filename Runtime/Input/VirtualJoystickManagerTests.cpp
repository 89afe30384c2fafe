#include "PlatformDependent/Linux/Input/InputShellContext.h"
#include "Runtime/Input/PlatformInput.h"
#include "Runtime/Input/VirtualJoystickManager.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// The clock and the physical joysticks that the manager under test sees.
double gVirtualJoystickTestNow = 0.0;
std::vector<core::string> gVirtualJoystickTestPhysical;
int gVirtualJoystickTestEnumerations = 0;

double VirtualJoystickTestClock()
{
    return gVirtualJoystickTestNow;
}

void VirtualJoystickTestPhysicalNames(std::vector<core::string>& names)
{
    ++gVirtualJoystickTestEnumerations;
    names = gVirtualJoystickTestPhysical;
}

struct VirtualJoystickFixture
{
    VirtualJoystickManager joysticks;

    VirtualJoystickFixture()
    {
        gVirtualJoystickTestNow = 100.0;
        gVirtualJoystickTestPhysical = {"Pad A", "Pad B"};
        gVirtualJoystickTestEnumerations = 0;
        joysticks.SetClock(&VirtualJoystickTestClock);
        joysticks.SetPhysicalNamesSource(&VirtualJoystickTestPhysicalNames);
    }
    ~VirtualJoystickFixture() { gVirtualJoystickTestPhysical.clear(); }

    std::vector<core::string> Names()
    {
        std::vector<core::string> names;
        joysticks.GetVirtualJoystickNames(names);
        return names;
    }
};
} // namespace

UNIT_TEST_SUITE(VirtualJoystickManager)
{
    TEST_FIXTURE(VirtualJoystickFixture, Connect_NumbersAfterThePhysicalJoysticksOncePerName)
    {
        CHECK_EQUAL(2, joysticks.ConnectOrLookupVirtualJoystick("A", true));
        CHECK_EQUAL(3, joysticks.ConnectOrLookupVirtualJoystick("B", true));
        CHECK_EQUAL(2, joysticks.ConnectOrLookupVirtualJoystick("A", true));
        CHECK_EQUAL(4, joysticks.ConnectOrLookupVirtualJoystick("a", true));
        CHECK_EQUAL(3u, joysticks.GetVirtualJoystickCount());
        CHECK_EQUAL(3, joysticks.ConnectOrLookupVirtualJoystick("B", false));
    }

    TEST_FIXTURE(VirtualJoystickFixture, LookupOfAnUnknownOrNullName_IsMinusOneAndCreatesNothing)
    {
        CHECK_EQUAL(-1, joysticks.ConnectOrLookupVirtualJoystick("Ghost", false));
        CHECK_EQUAL(-1, joysticks.ConnectOrLookupVirtualJoystick(nullptr, true));
        CHECK_EQUAL(-1, joysticks.ConnectOrLookupVirtualJoystick(nullptr, false));
        CHECK_EQUAL(0u, joysticks.GetVirtualJoystickCount());
        CHECK_EQUAL(0, gVirtualJoystickTestEnumerations);
    }

    TEST_FIXTURE(VirtualJoystickFixture, Disconnecting_BlanksTheNameAndKeepsTheIndex)
    {
        joysticks.ConnectOrLookupVirtualJoystick("A", true);
        joysticks.ConnectOrLookupVirtualJoystick("B", true);
        joysticks.SetConnectedState("A", false);
        joysticks.SetConnectedState("Unknown", false);
        joysticks.SetConnectedState(nullptr, false);
        std::vector<core::string> names = Names();
        CHECK(names.size() == 2 && names[0].empty() && names[1] == "B");
        // Connecting again finds it but leaves it disconnected.
        CHECK_EQUAL(2, joysticks.ConnectOrLookupVirtualJoystick("A", true));
        CHECK(Names()[0].empty());
        joysticks.SetConnectedState("A", true);
        CHECK_EQUAL("A", Names()[0]);
    }

    TEST_FIXTURE(VirtualJoystickFixture, PhysicalJoysticks_AreCountedAtMostOncePerSecond)
    {
        CHECK_EQUAL(2, joysticks.ConnectOrLookupVirtualJoystick("A", true));
        gVirtualJoystickTestPhysical.push_back("Pad C");
        gVirtualJoystickTestNow += 1.0;
        CHECK_EQUAL(2, joysticks.ConnectOrLookupVirtualJoystick("A", false));
        CHECK_EQUAL(1, gVirtualJoystickTestEnumerations);
        gVirtualJoystickTestNow += 0.001;
        CHECK_EQUAL(3, joysticks.ConnectOrLookupVirtualJoystick("A", false));
        CHECK_EQUAL(2, gVirtualJoystickTestEnumerations);

        std::vector<core::string> physical;
        joysticks.GetPhysicalJoystickNames(physical);
        CHECK_EQUAL(3u, physical.size());
        CHECK_EQUAL(3, gVirtualJoystickTestEnumerations);
    }

    TEST(GlobalInstance_UsesThePlatformsJoysticks)
    {
        // The global registry keeps its joysticks for the run: a name of
        // this test's own.
        InputDeviceLayer devices;
        devices.getJoystickNames = [](std::vector<core::string>& names) { names = {"Physical"}; };
        const InputDeviceLayer previous = SetInputDeviceLayer(devices);
        std::vector<core::string> physical;
        GetJoystickNames(physical);
        CHECK(physical.size() == 1 && physical[0] == "Physical");
        const int index = ConnectVirtualJoystick("VirtualJoystickManager test joystick");
        CHECK(index >= 1);
        CHECK_EQUAL(index, GetVirtualJoystickIndex("VirtualJoystickManager test joystick"));
        SetVirtualJoystickConnectedState("VirtualJoystickManager test joystick", false);
        std::vector<core::string> names;
        GetVirtualJoystickNames(names);
        CHECK(!names.empty() && names.back().empty());
        SetInputDeviceLayer(previous);
    }
}
