#pragma once

#include "PlatformDependent/Linux/Input/InputShellContext.h"

// The input devices layer over the evdev device list and its thread: what
// the player's entry installs with SetInputDeviceLayer, so that input
// start-up starts the device thread, the legacy readers take the keyboards'
// and mice's values, joysticks reach the input manager and the routed events
// feed the new input system.
InputDeviceLayer MakeHIDInputDeviceLayer();
