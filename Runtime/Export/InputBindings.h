#pragma once

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Scripting/ScriptingTypes.h"

// The internal calls of the script classes Input and Application over the
// input manager. Calling convention of the least host: the script's
// arguments, then the slot that receives an exception the call raises.
//
// Every call, Application's included, first runs the thread and
// serialization safety check under its script-side name ("GetAxis",
// "get_mousePosition", "Quit"): a call refused by it (off the main thread,
// during serialization or from a script constructor) raises into the script
// and does not return. Without an input manager the queries answer 0, false
// or empty and the setters do nothing.

// Key codes 1 to 569; 0 answers false; any other code raises "Invalid
// KeyCode enum.".
bool Input_CUSTOM_GetKeyInt(int key, ScriptingExceptionPtr* exception);
bool Input_CUSTOM_GetKeyDownInt(int key, ScriptingExceptionPtr* exception);
bool Input_CUSTOM_GetKeyUpInt(int key, ScriptingExceptionPtr* exception);
// Key names; a name no key has raises "Input Key named: <name> is unknown".
bool Input_CUSTOM_GetKeyString(ScriptingStringPtr name, ScriptingExceptionPtr* exception);
bool Input_CUSTOM_GetKeyDownString(ScriptingStringPtr name, ScriptingExceptionPtr* exception);
bool Input_CUSTOM_GetKeyUpString(ScriptingStringPtr name, ScriptingExceptionPtr* exception);
// Buttons 0 to 6; any other raises "Invalid mouse button index.".
bool Input_CUSTOM_GetMouseButton(int button, ScriptingExceptionPtr* exception);
bool Input_CUSTOM_GetMouseButtonDown(int button, ScriptingExceptionPtr* exception);
bool Input_CUSTOM_GetMouseButtonUp(int button, ScriptingExceptionPtr* exception);
// Axis and button names pass unchecked: an unknown name answers 0 or false.
float Input_CUSTOM_GetAxis(ScriptingStringPtr name, ScriptingExceptionPtr* exception);
float Input_CUSTOM_GetAxisRaw(ScriptingStringPtr name, ScriptingExceptionPtr* exception);
bool Input_CUSTOM_GetButton(ScriptingStringPtr name, ScriptingExceptionPtr* exception);
bool Input_CUSTOM_GetButtonDown(ScriptingStringPtr name, ScriptingExceptionPtr* exception);
bool Input_CUSTOM_GetButtonUp(ScriptingStringPtr name, ScriptingExceptionPtr* exception);
// The platform's input reset, which ends in the manager's axis reset.
void Input_CUSTOM_ResetInputAxes(ScriptingExceptionPtr* exception);

// Properties.
Vector3f Input_Get_Custom_PropMousePosition(ScriptingExceptionPtr* exception);
Vector2f Input_Get_Custom_PropMouseScrollDelta(ScriptingExceptionPtr* exception);
ScriptingStringPtr Input_Get_Custom_PropInputString(ScriptingExceptionPtr* exception);
ScriptingStringPtr Input_Get_Custom_PropCompositionString(ScriptingExceptionPtr* exception);
Vector2f Input_Get_Custom_PropCompositionCursorPos(ScriptingExceptionPtr* exception);
void Input_Set_Custom_PropCompositionCursorPos(Vector2f position, ScriptingExceptionPtr* exception);
int Input_Get_Custom_PropImeCompositionMode(ScriptingExceptionPtr* exception);
void Input_Set_Custom_PropImeCompositionMode(int mode, ScriptingExceptionPtr* exception);
bool Input_Get_Custom_PropImeIsSelected(ScriptingExceptionPtr* exception);
bool Input_Get_Custom_PropEatKeyPressOnTextFieldFocus(ScriptingExceptionPtr* exception);
void Input_Set_Custom_PropEatKeyPressOnTextFieldFocus(bool eat, ScriptingExceptionPtr* exception);
bool Input_Get_Custom_PropSimulateMouseWithTouches(ScriptingExceptionPtr* exception);
void Input_Set_Custom_PropSimulateMouseWithTouches(bool simulate, ScriptingExceptionPtr* exception);
bool Input_Get_Custom_PropAnyKey(ScriptingExceptionPtr* exception);
bool Input_Get_Custom_PropAnyKeyDown(ScriptingExceptionPtr* exception);

// Register the calls above under "KavexEngine.Input::<name>" (properties
// as get_/set_<name>).
void ExportInputBindings();
