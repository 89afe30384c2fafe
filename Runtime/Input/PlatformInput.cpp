#include "Runtime/Input/PlatformInput.h"

#include <cstring>
#include <string>

#include "PlatformDependent/Linux/Cursors.h"
#include "PlatformDependent/Linux/Input/InputShellContext.h"
#include "PlatformDependent/Linux/Input/LegacyInput.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/PreloadManager/SceneLoadServices.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
bool gInputStarted = false;
} // namespace

void InputInit()
{
    if (gInputStarted)
        return;
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings == nullptr || !settings->disableOldInputManagerSupport)
        OldInputInit();
    const InputDeviceLayer& devices = GetInputDeviceLayer();
    if (devices.start != nullptr)
        devices.start();
    gInputStarted = true;
}

void InputShutdown()
{
    OldInputShutdown();
    Cursors::CleanupCursors();
    if (!gInputStarted)
        return;
    const InputDeviceLayer& devices = GetInputDeviceLayer();
    if (devices.stop != nullptr)
        devices.stop();
    gInputStarted = false;
}

void ResetInput()
{
    ResetUnicodeInput();
    GetLegacyInput().Reset();
}

namespace
{
// Scene loads reset the input through the scene-load services' hook.
void InstallSceneLoadResetInput(void*)
{
    SetSceneLoadResetInputHook(&ResetInput);
}

void RemoveSceneLoadResetInput(void*)
{
    SetSceneLoadResetInputHook(nullptr);
}

RegisterRuntimeInitializeAndCleanup s_SceneLoadResetInputCallbacks(InstallSceneLoadResetInput,
                                                                   RemoveSceneLoadResetInput);
} // namespace

void GetJoystickNames(std::vector<core::string>& names)
{
    names.clear();
    const InputDeviceLayer& devices = GetInputDeviceLayer();
    if (devices.getJoystickNames != nullptr)
        devices.getJoystickNames(names);
}

int GetTouchCount()
{
    return 0;
}

bool GetTouch(int, Touch&)
{
    return false;
}

bool IsTouchPressureSupported()
{
    return false;
}

bool IsStylusTouchSupported()
{
    return false;
}

bool IsMultiTouchEnabled()
{
    return false;
}

void SetMultiTouchEnabled(bool) {}

bool GetMousePresent()
{
    return true;
}

core::string GetCopyBuffer()
{
    ShellPlatform* platform = GetInputShellPlatform();
    std::string text;
    if (platform == nullptr || !platform->GetClipboardText(text))
        return core::string();
    return core::string(text.c_str(), text.size());
}

void SetCopyBuffer(const core::string& text)
{
    ShellPlatform* platform = GetInputShellPlatform();
    if (platform == nullptr)
        return;
    // A zero byte ends the text, as it ends a C string.
    platform->SetClipboardText(std::string(text.c_str(), strlen(text.c_str())));
}
