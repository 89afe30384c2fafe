#include "PlatformDependent/Linux/ScreenSelectorDialog.h"

#include <cstdlib>

#include "PlatformDependent/Linux/Input/HIDDeviceList.h"
#include "PlatformDependent/Linux/Input/LegacyInput.h"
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
    Resolution current;
    if (GetCurrentResolution(current))
        resolutions.push_back(current);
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
    return false;
}

void ScreenSelectorDialog::SetDisplayID(int displayID)
{
    s_ScreenSelectorDisplayID = displayID;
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
