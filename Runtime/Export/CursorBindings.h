#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

struct Vector2f;

// The script class Cursor: the cursor's image through the platform's
// cursors, its visibility wish and its lock mode through the screen
// manager. Every call passes the main-thread check first; without a screen
// manager the getters answer false and 0 and the setters do nothing.

// A null or destroyed texture restores the default cursor.
void Cursor_CUSTOM_INTERNAL_CALL_SetCursor(ScriptingObjectPtr texture, const Vector2f* hotspot, int mode);
bool Cursor_Get_Custom_PropVisible();
void Cursor_Set_Custom_PropVisible(unsigned char visible);
int Cursor_Get_Custom_PropLockState();
// The mode passes unchanged.
void Cursor_Set_Custom_PropLockState(int mode);
