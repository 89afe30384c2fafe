#pragma once

#include "Runtime/Graphics/Display/DisplayManager.h"
#include "Runtime/Graphics/ScriptingRenderBuffer.h"

// The script class Display: each call passes the main-thread check, then
// hands its arguments unchanged to the display manager and returns its
// answer. A display is its index carried as a pointer-sized handle (0 the
// main display); the scripts receive the list from the display manager
// through Display.RecreateDisplayList.

void Display_CUSTOM_GetSystemExtImpl(DisplayHandle display, int* width, int* height);
void Display_CUSTOM_GetRenderingExtImpl(DisplayHandle display, int* width, int* height);
// The display manager gets the addresses of the two records' surfaces.
void Display_CUSTOM_GetRenderingBuffersImpl(DisplayHandle display, ScriptingRenderBuffer* color,
                                            ScriptingRenderBuffer* depth);
void Display_CUSTOM_SetRenderingResolutionImpl(DisplayHandle display, int width, int height);
void Display_CUSTOM_ActivateDisplayImpl(DisplayHandle display, int width, int height, int refreshRate);
int Display_CUSTOM_SetParamsImpl(DisplayHandle display, int param, int value, int, int);
int Display_CUSTOM_RelativeMouseAtImpl(int x, int y, int* relativeX, int* relativeY);
bool Display_CUSTOM_GetActiveImp(DisplayHandle display);
