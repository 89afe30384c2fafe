#include "PlatformDependent/Linux/ScreenSelectorDialog.h"

#include <cstdlib>

#include "PlatformDependent/Linux/GLContextLinux.h"
#include "PlatformDependent/Linux/Input/HIDDeviceList.h"
#include "PlatformDependent/Linux/Input/InputShellContext.h"
#include "PlatformDependent/Linux/Input/LegacyInput.h"
#include "PlatformDependent/Linux/ScreenManagerLinux.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Utilities/Format.h"

namespace
{
ScreenSelectorDialog s_DefaultScreenSelectorDialog;
ScreenSelectorDialog* s_ScreenSelectorDialog = &s_DefaultScreenSelectorDialog;
int s_ScreenSelectorDisplayID = -1;
} // namespace

bool ScreenSelectorDialog::LoadScreenSelector(ScreenSelector&)
{
    return false;
}
void ScreenSelectorDialog::SetTitle(const core::string&) {}
void ScreenSelectorDialog::RunModal(ScreenSelector&) {}
void ScreenSelectorDialog::ReleaseWindow() {}
bool ScreenSelectorDialog::GetWindowDisplayID(int&)
{
    return false;
}

bool ScreenSelectorDialog::LoadKeyConfig(KeyConfig&)
{
    return false;
}
void ScreenSelectorDialog::ShowKeyConfig(KeyConfig&) {}
void ScreenSelectorDialog::BeginCaptureSession() {}
void ScreenSelectorDialog::RunCaptureSessionOnce() {}
void ScreenSelectorDialog::EndCaptureSession() {}
void ScreenSelectorDialog::CloseKeyConfig() {}

std::vector<Resolution> ScreenSelectorDialog::GetResolutions()
{
    std::vector<Resolution> resolutions;
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->GetResolutions(resolutions);
    return resolutions;
}

bool ScreenSelectorDialog::GetCurrentResolution(Resolution& resolution)
{
    ScreenManager* screen = GetScreenManagerPtr();
    if (screen == nullptr)
        return false;
    resolution = screen->GetCurrentResolution();
    return true;
}

bool ScreenSelectorDialog::IsOptionKeyHeld()
{
    const ShellPlatform* platform = GetInputShellPlatform();
    return platform != nullptr && (platform->GetModifierState() & kShellModifierAlt) != 0;
}

void ScreenSelectorDialog::SetDisplayID(int displayID)
{
    s_ScreenSelectorDisplayID = displayID;
    if (displayID < 0)
        return;
    ::SetDisplayID(static_cast<uint32_t>(displayID));
    if (ScreenManagerLinux* screen = dynamic_cast<ScreenManagerLinux*>(GetScreenManagerPtr()))
        screen->SetDisplayID(static_cast<uint32_t>(displayID));
}

void ScreenSelectorDialog::ReadLegacyInput()
{
    InputReadForKeyCapture();
}

// The device list's names: a joystick's button or axis by its element and
// product name, the mouse buttons by their names, every other key by its
// key name.
core::string ScreenSelectorDialog::GetNiceKeyname(int key)
{
    return ::GetNiceKeyname(key);
}

core::string ScreenSelectorDialog::GetJoystickAxisName(int joystick, int axis)
{
    return ::GetJoystickAxisName(joystick, axis);
}

void ScreenSelectorDialog::ExitProcess(int exitCode)
{
    exit(exitCode);
}

ScreenSelectorDialog& GetScreenSelectorDialog()
{
    return *s_ScreenSelectorDialog;
}

ScreenSelectorDialog* SetScreenSelectorDialog(ScreenSelectorDialog* dialog)
{
    ScreenSelectorDialog* previous = s_ScreenSelectorDialog;
    s_ScreenSelectorDialog = dialog != nullptr ? dialog : &s_DefaultScreenSelectorDialog;
    return previous == &s_DefaultScreenSelectorDialog ? nullptr : previous;
}

int GetScreenSelectorDisplayID()
{
    return s_ScreenSelectorDisplayID;
}
