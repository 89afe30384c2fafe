#include "Runtime/Input/VirtualJoystickManager.h"

#include <cstring>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Input/PlatformInput.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
RuntimeStatic<VirtualJoystickManager> gVirtualJoysticksMgr(kMemInput, 16);
} // namespace

VirtualJoystickManager::VirtualJoystickManager()
    : m_LastPhysicalJoystickRefresh(-2.0), m_Clock(&GetTimeSinceStartup), m_PhysicalNames(&GetJoystickNames)
{
}

int VirtualJoystickManager::ConnectOrLookupVirtualJoystick(const char* name, bool connect)
{
    if (name == nullptr)
        return -1;
    const size_t length = strlen(name);
    size_t position = m_VirtualJoysticks.size();
    for (size_t i = 0; i < m_VirtualJoysticks.size(); ++i)
    {
        const core::string& existing = m_VirtualJoysticks[i].m_JoystickName;
        if (existing.size() == length && memcmp(existing.c_str(), name, length) == 0)
        {
            position = i;
            break;
        }
    }
    if (position == m_VirtualJoysticks.size())
    {
        if (!connect)
            return -1;
        m_VirtualJoysticks.push_back(VirtualJoystickProperties{core::string(name, kMemInput), true});
    }
    UpdatePhysicalJoystickList();
    return static_cast<int>(position + m_PhysicalJoystickNames.size());
}

void VirtualJoystickManager::UpdatePhysicalJoystickList()
{
    const double now = m_Clock();
    if (now - m_LastPhysicalJoystickRefresh > 1.0)
    {
        GetPhysicalJoystickNames(m_PhysicalJoystickNames);
        m_LastPhysicalJoystickRefresh = now;
    }
}

void VirtualJoystickManager::GetPhysicalJoystickNames(std::vector<core::string>& names) const
{
    names.clear();
    if (m_PhysicalNames != nullptr)
        m_PhysicalNames(names);
}

void VirtualJoystickManager::SetConnectedState(const char* name, bool connected)
{
    if (name == nullptr)
        return;
    for (VirtualJoystickProperties& joystick : m_VirtualJoysticks)
        if (strcmp(joystick.m_JoystickName.c_str(), name) == 0 && joystick.m_JoystickName.size() == strlen(name))
            joystick.m_Connected = connected;
}

void VirtualJoystickManager::GetVirtualJoystickNames(std::vector<core::string>& names) const
{
    names.clear();
    for (const VirtualJoystickProperties& joystick : m_VirtualJoysticks)
        names.push_back(joystick.m_Connected ? joystick.m_JoystickName : core::string(kMemString));
}

VirtualJoystickManager& GetVirtualJoystickManager()
{
    return *gVirtualJoysticksMgr;
}

int ConnectVirtualJoystick(const char* name)
{
    return GetVirtualJoystickManager().ConnectOrLookupVirtualJoystick(name, true);
}

int GetVirtualJoystickIndex(const char* name)
{
    return GetVirtualJoystickManager().ConnectOrLookupVirtualJoystick(name, false);
}

void GetVirtualJoystickNames(std::vector<core::string>& names)
{
    GetVirtualJoystickManager().GetVirtualJoystickNames(names);
}

void SetVirtualJoystickConnectedState(const char* name, bool connected)
{
    GetVirtualJoystickManager().SetConnectedState(name, connected);
}
