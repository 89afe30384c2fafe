#pragma once

#include "Runtime/Core/Containers/String.h"

class ScreenSelectorDialog;

// The capture dialog of the screen selector's input bindings: a label that
// asks for the control, an animated progress indicator, and the loops that
// wait for the key, button or joystick axis the user gives. Main thread,
// inside the screen selector's modal loop.
class KeyConfig
{
public:
    // The capture windows' label texts.
    static const char* const kButtonLabelPrefix;   // "Press the button or key for"
    static const char* const kJoystickLabelPrefix; // "Move the Joystick Axis for"
    static const char* const kJoystickLabelSuffix; // " or press escape."

    // Starts the progress indicator's animation.
    void AwakeFromNib();
    // Sets the label, then brings the window to the front as the key window:
    // `Press the button or key for "name"`, or for a joystick axis
    // `Move the Joystick Axis for "name" or press escape.`.
    void SetControlName(const core::string& name, bool isJoystick, ScreenSelectorDialog& dialog);

    const core::string& GetKeyLabel() const { return m_KeyLabel; }
    bool IsProgressAnimating() const { return m_ProgressAnimating; }

private:
    core::string m_KeyLabel;
    bool m_ProgressAnimating = false;
};

// How far an axis must move from where it was to be chosen (absolute).
const float kConfigureJoyAxisMovement = 0.3f;

// Shows the capture window and returns the first key, mouse button or
// joystick button that goes down once every key held when it opened was
// released (key codes 0 to 329, then 350 to 569, lowest first).
int GetConfigureButton(const core::string& name);
// Shows the capture window and waits for a joystick axis (of joysticks 1
// on) to move by more than kConfigureJoyAxisMovement: true with its
// joystick number and axis index. Escape or a left click cancels (false,
// the outputs untouched).
bool GetConfigureJoyAxis(const core::string& name, int& joystickNumber, int& axisNumber);
