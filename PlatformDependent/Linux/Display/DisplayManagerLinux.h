#pragma once

#include "PlatformDependent/Linux/Shell/ShellPlatform.h"
#include "Runtime/Graphics/Display/DisplayManager.h"

// The Linux side of the display table (Runtime/Graphics/Display): the
// KavexDisplayManager_* functions answer from the screens of the shell's
// platform interface. The shell hands over its back end, the player window
// and the screen manager's multi-display switch before the table is filled;
// without a back end the table stays empty (display 0 still answers
// active). On Linux:
//   - a screen's number is its index in the back end's list (0 is the
//     primary display, which is also the "main display" a GL display
//     selection of 0 means);
//   - origins are the back end's: top left of the virtual desktop, y down;
//   - the main screen is the one holding the player window when the table
//     is filled, the primary display when the window is not known.
// Main thread only.

// The screen manager's switch to multi-display rendering (the first call
// makes the player window full screen on its display); false when it could
// not switch. Null: nothing to switch, which counts as success.
typedef bool (*ActivateMultiDisplayFunction)();

struct DisplayManagerLinuxSetup
{
    ShellPlatform* platform = nullptr;              // not owned; null: no screens
    ShellWindowId mainWindow = kInvalidShellWindow; // the player window, when it exists
    ActivateMultiDisplayFunction activateMultiDisplay = nullptr;
};

// Installs what the display table is filled from and activated through, and
// returns what was installed before. Installing does not fill the table:
// KavexDisplayManager_Initialize does.
DisplayManagerLinuxSetup SetDisplayManagerLinuxSetup(const DisplayManagerLinuxSetup& setup);
const DisplayManagerLinuxSetup& GetDisplayManagerLinuxSetup();

// Empties the table (count 0, every entry zero), as before the first
// KavexDisplayManager_Initialize. For shutdown and tests.
void ResetDisplayManagerLinux();

// The handles scripts get for `count` displays: element i holds i (so
// element 0 is zero).
void FillScriptDisplayHandles(DisplayHandle* handles, int count);
