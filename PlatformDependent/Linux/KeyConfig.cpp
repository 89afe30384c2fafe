#include "PlatformDependent/Linux/KeyConfig.h"

#include <cmath>
#include <vector>

#include "PlatformDependent/Linux/ScreenSelectorDialog.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Logging/LogOutput.h"

const char* const KeyConfig::kButtonLabelPrefix = "Press the button or key for";
const char* const KeyConfig::kJoystickLabelPrefix = "Move the Joystick Axis for";
const char* const KeyConfig::kJoystickLabelSuffix = " or press escape.";

namespace
{
// The capture window for one control; "Can't show input window" when it
// cannot be made, and the capture then goes on without it.
struct CaptureWindow
{
    CaptureWindow(ScreenSelectorDialog& dialog, const core::string& name, bool isJoystick) : dialog(dialog)
    {
        if (!dialog.LoadKeyConfig(config))
            printf_console("Can't show input window\n");
        else
            config.AwakeFromNib();
        config.SetControlName(name, isJoystick, dialog);
        dialog.BeginCaptureSession();
    }
    ~CaptureWindow()
    {
        dialog.EndCaptureSession();
        dialog.CloseKeyConfig();
    }

    // One input frame: the marks of the last one cleared, the legacy input
    // read again.
    void NextInputFrame(InputManager& input)
    {
        input.InputEndFrame();
        dialog.ReadLegacyInput();
    }

    // Waits until no key goes down any more, so that the key that opened
    // the capture (Return, a click) is not taken as the answer.
    void WaitForRelease(InputManager& input)
    {
        int key = 0;
        do
            NextInputFrame(input);
        while (input.ConfigureButton(key));
    }

    ScreenSelectorDialog& dialog;
    KeyConfig config;
};
} // namespace

void KeyConfig::AwakeFromNib()
{
    m_ProgressAnimating = true;
}

void KeyConfig::SetControlName(const core::string& name, bool isJoystick, ScreenSelectorDialog& dialog)
{
    if (isJoystick)
        m_KeyLabel = core::string(kJoystickLabelPrefix) + " \"" + name + "\"" + kJoystickLabelSuffix;
    else
        m_KeyLabel = core::string(kButtonLabelPrefix) + " \"" + name + "\"";
    dialog.ShowKeyConfig(*this);
}

int GetConfigureButton(const core::string& name)
{
    InputManager* manager = GetInputManagerPtr();
    if (manager == nullptr)
        return 0;
    InputManager& input = *manager;
    CaptureWindow window(GetScreenSelectorDialog(), name, false);
    window.WaitForRelease(input);
    int key = 0;
    while (!input.ConfigureButton(key))
    {
        window.NextInputFrame(input);
        window.dialog.RunCaptureSessionOnce();
    }
    return key;
}

bool GetConfigureJoyAxis(const core::string& name, int& joystickNumber, int& axisNumber)
{
    InputManager* manager = GetInputManagerPtr();
    if (manager == nullptr)
        return false;
    InputManager& input = *manager;
    CaptureWindow window(GetScreenSelectorDialog(), name, true);
    window.WaitForRelease(input);
    const std::vector<std::vector<float>> before = input.GetJoystickPositions();
    for (;;)
    {
        // Joystick number 0 is the merge of all joysticks: never chosen.
        const std::vector<std::vector<float>>& now = input.GetJoystickPositions();
        for (size_t joystick = 1; before.size() >= 2 && joystick < before.size() && joystick < now.size(); ++joystick)
        {
            const size_t axes = std::min(before[joystick].size(), now[joystick].size());
            for (size_t axis = 0; axis < axes; ++axis)
            {
                if (std::fabs(now[joystick][axis] - before[joystick][axis]) > kConfigureJoyAxisMovement)
                {
                    joystickNumber = static_cast<int>(joystick);
                    axisNumber = static_cast<int>(axis);
                    return true;
                }
            }
        }
        window.NextInputFrame(input);
        window.dialog.RunCaptureSessionOnce();
        if (input.GetKeyDown(kKeyEscape) || input.GetKeyDown(kKeyFirstMouseButton))
            return false;
    }
}
