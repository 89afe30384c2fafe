#pragma once

#include <vector>

#include "Runtime/Core/Containers/String.h"

// One joystick that another module created by name.
struct VirtualJoystickProperties
{
    core::string m_JoystickName;
    // Whether it counts as connected; true on creation.
    bool m_Connected;
};

// Joysticks created by name (the VR input module's tracked controllers)
// that the input system treats like physical ones: their indices continue
// the numbering of the physical joysticks, and the name listing shows the
// physical joysticks first. Entries are never removed; disconnecting only
// blanks the name in listings, so a reconnect under the same name keeps the
// index while the number of physical joysticks stays the same. Names are
// compared byte for byte. Main thread only; no lock.
class VirtualJoystickManager
{
public:
    // Seconds since start-up, and the physical joysticks' names; tests
    // replace both.
    typedef double (*ClockFunction)();
    typedef void (*PhysicalNamesFunction)(std::vector<core::string>& names);

    VirtualJoystickManager();

    // -1 for a null name. Finds the name (creating it, connected, when
    // `connect` is set; a found entry's connected flag is left alone), then
    // returns its position plus the number of physical joysticks, whose
    // names are refreshed at most once a second. Without `connect` an
    // unknown name gives -1 and refreshes nothing.
    int ConnectOrLookupVirtualJoystick(const char* name, bool connect);
    // Every joystick of that name; an unknown name changes nothing.
    void SetConnectedState(const char* name, bool connected);
    // One entry per virtual joystick in creation order: its name when
    // connected, else empty.
    void GetVirtualJoystickNames(std::vector<core::string>& names) const;
    // Refreshes the cached physical names when more than 1 s has passed.
    void UpdatePhysicalJoystickList();
    // The platform's current physical names, bypassing the cache.
    void GetPhysicalJoystickNames(std::vector<core::string>& names) const;

    void SetClock(ClockFunction clock) { m_Clock = clock; }
    void SetPhysicalNamesSource(PhysicalNamesFunction source) { m_PhysicalNames = source; }
    size_t GetVirtualJoystickCount() const { return m_VirtualJoysticks.size(); }

private:
    double m_LastPhysicalJoystickRefresh;
    std::vector<core::string> m_PhysicalJoystickNames;
    std::vector<VirtualJoystickProperties> m_VirtualJoysticks;
    ClockFunction m_Clock;
    PhysicalNamesFunction m_PhysicalNames;
};

// The global instance (created by the ordered runtime initialisation, label
// kMemInput, alignment 16; freed by the clean-up), and the operations on it.
VirtualJoystickManager& GetVirtualJoystickManager();
int ConnectVirtualJoystick(const char* name);
int GetVirtualJoystickIndex(const char* name);
void GetVirtualJoystickNames(std::vector<core::string>& names);
void SetVirtualJoystickConnectedState(const char* name, bool connected);
