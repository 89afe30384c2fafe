#pragma once

#include <cstdint>

// The displays the player can render to, as the engine sees them: a table of
// at most kMaxDisplayDevices screens, filled once at start-up by the
// platform's display manager, and the function interface through which the
// script class Display, the renderer, the UI canvas and the screen manager
// ask how many displays exist, their sizes and which are active, and through
// which scripts activate further displays. Display 0 is the primary display
// (the player window) and is active from the start; a display goes from
// available to active once, there is no deactivation. Main thread only.
//
// The platform's display manager implements these functions; a platform
// without several displays answers as a table of one display would.

// A display as scripts and engine code name it: its index in the table,
// stored in a pointer-sized value.
typedef intptr_t DisplayHandle;

const int kMaxDisplayDevices = 8;

// One screen; every field is 0 or false in an entry not filled.
struct DisplayDevice
{
    uint32_t screenNumber = 0; // the platform's id of the screen
    int index = 0;             // position in the table
    int systemWidth = 0;       // the screen's size when the table was filled
    int systemHeight = 0;
    int renderingWidth = 0; // the size rendered for this display; the system size here
    int renderingHeight = 0;
    int x = 0; // the screen's origin on the desktop
    int y = 0;
    bool available = false;    // the display exists (every filled entry)
    bool active = false;       // the display is rendered to
    bool isMainScreen = false; // it held the player window when the table was filled
};

// Fills the table from the platform's screens (at most kMaxDisplayDevices,
// the primary one first); display 0 becomes active. Returns 1.
int KavexDisplayManager_Initialize();
// The number of filled entries.
int KavexDisplayManager_DisplayCount();
// The entry for 0 <= index < count, else null.
DisplayDevice* KavexDisplayManager_GetDisplayDeviceAt(int index);
// Index within the count and the entry's available flag.
bool KavexDisplayManager_DisplayAvailable(int index);
// True for display 0 (even before the table is filled); otherwise index
// within the count and the entry's active flag.
bool KavexDisplayManager_DisplayActive(DisplayHandle display);
bool KavexDisplayManager_DisplayActiveAt(int index);
// For an index within the count, the size of the screen when the table was
// filled; otherwise the outputs are left unchanged.
void KavexDisplayManager_DisplaySystemResolution(DisplayHandle display, int* width, int* height);
// Display 0: the screen manager's current width and height (the player
// window follows resolution switches), whether or not a screen is listed;
// another index within the count (or display 0 before a screen manager
// exists): the entry's rendering size; otherwise the outputs are left
// unchanged.
void KavexDisplayManager_DisplayRenderingResolution(DisplayHandle display, int* width, int* height);
// 0.
int KavexDisplayManager_PrimaryDisplayIndex();
// Rendering buffers cannot be handed out here: the outputs are left
// unchanged.
void KavexDisplayManager_DisplayRenderingBuffers(DisplayHandle display, void** colorBuffer, void** depthBuffer);
// The rendering size of a display cannot be changed here: does nothing.
void KavexDisplayManager_SetRenderingResolution(DisplayHandle display, int width, int height);
// Starts rendering to the display. False, and nothing changes, for an index
// not below the count or a display not available. Otherwise the screen
// manager's multi-display switch runs first (the first activation makes the
// player window full screen on its display) and its failure is returned;
// for display 1 and above the graphics device is then asked to activate the
// display, whose active flag takes its answer, and the result is true. The
// width, height and refresh rate of the script call are ignored.
bool KavexDisplayManager_ActivateDisplay(DisplayHandle display, int width, int height, int refreshRate);
// Display parameters cannot be set here: false.
bool KavexDisplayManager_SetDisplayParam(DisplayHandle display, int param, int value);
// Mouse positions relative to a display are not supported: both outputs 0,
// result 0.
int KavexDisplayManager_RelativeMouseAt(int x, int y, int* relativeX, int* relativeY);
// Where the display list goes to the scripts (Display.RecreateDisplayList):
// the script bindings fill this slot, since the device layer cannot call
// managed code. The receiver gets count handles, element i holding i;
// handles is valid for the call only. Main thread.
typedef void (*DisplayListReceiver)(const DisplayHandle* handles, int count);
void KavexDisplayManager_SetDisplayListReceiver(DisplayListReceiver receiver);
// Hands the receiver the list of displays; nothing while the slot is empty
// (no scripting runtime).
void KavexDisplayManager_InitScripting();
