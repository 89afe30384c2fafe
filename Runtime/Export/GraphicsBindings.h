#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

struct Resolution;

// The graphics group's internal calls (slot 11, one name/function table).
// Today it holds the script class Screen: the screen manager's size,
// resolutions, full-screen state, orientation and sleep timeout. Every
// call passes the main-thread check except get_width and get_height, which
// any thread may call. The setters only record requests that the player
// applies later in the frame. Without a screen manager the getters answer
// 0, false or an empty list and the setters do nothing.
// QualitySettings' rows follow Screen's (QualitySettingsBindings.h).

// A new Resolution[] of the screen manager's modes, in its order.
ScriptingArrayPtr Screen_Get_Custom_PropResolutions();
void Screen_CUSTOM_INTERNAL_get_currentResolution(Resolution* resolution);
// Recorded as given, unchecked.
void Screen_CUSTOM_SetResolution(int width, int height, unsigned char fullscreen, int preferredRefreshRate);
int Screen_Get_Custom_PropWidth();
int Screen_Get_Custom_PropHeight();
float Screen_Get_Custom_PropDpi();
// The present state, not a pending request.
bool Screen_Get_Custom_PropFullScreen();
// Records a request only when the value differs from the pending state, or
// from the present one when nothing is pending.
void Screen_Set_Custom_PropFullScreen(unsigned char fullscreen);
bool Screen_Get_Custom_PropAutorotateToPortrait();
void Screen_Set_Custom_PropAutorotateToPortrait(unsigned char enabled);
bool Screen_Get_Custom_PropAutorotateToPortraitUpsideDown();
void Screen_Set_Custom_PropAutorotateToPortraitUpsideDown(unsigned char enabled);
bool Screen_Get_Custom_PropAutorotateToLandscapeLeft();
void Screen_Set_Custom_PropAutorotateToLandscapeLeft(unsigned char enabled);
bool Screen_Get_Custom_PropAutorotateToLandscapeRight();
void Screen_Set_Custom_PropAutorotateToLandscapeRight(unsigned char enabled);
int Screen_Get_Custom_PropOrientation();
void Screen_Set_Custom_PropOrientation(int orientation);
int Screen_Get_Custom_PropSleepTimeout();
void Screen_Set_Custom_PropSleepTimeout(int timeout);
