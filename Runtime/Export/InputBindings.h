#pragma once

#include "Runtime/Input/LocationService.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Scripting/ScriptingTypes.h"

struct Acceleration;
struct Touch;

// The internal calls of the script classes Input, Gyroscope, Compass and
// LocationService over the input manager and the platform's (absent)
// sensors. Every call first runs the thread and serialization safety check
// under its script member's name ("GetKeyInt", "INTERNAL_get_mousePosition"):
// a refused call raises into the script and does not return. The Compass
// and LocationService members are instance members whose wrapper is not
// read. Without an input manager the queries answer 0, false or empty and
// the setters do nothing. A bad argument raises System.ArgumentException
// and does not return. Structures cross through out-pointers; script
// booleans cross as one byte, any value but 0 being true.

// Key codes 1 to 569; 0 answers false; any other code raises "Invalid
// KeyCode enum.". The held form also reads the key-down set, so a key that
// went down and up in one frame reads as held in that frame.
bool Input_CUSTOM_GetKeyInt(int key);
bool Input_CUSTOM_GetKeyDownInt(int key);
bool Input_CUSTOM_GetKeyUpInt(int key);
// Key names, exact and case-sensitive; a name no key has (or the empty
// name, or null) raises "Input Key named: <name> is unknown".
bool Input_CUSTOM_GetKeyString(ScriptingStringPtr name);
bool Input_CUSTOM_GetKeyDownString(ScriptingStringPtr name);
bool Input_CUSTOM_GetKeyUpString(ScriptingStringPtr name);
// Buttons 0 to 6 (keys 323 to 329); any other raises "Invalid mouse button
// index.".
bool Input_CUSTOM_GetMouseButton(int button);
bool Input_CUSTOM_GetMouseButtonDown(int button);
bool Input_CUSTOM_GetMouseButtonUp(int button);
// Axis and button names pass unchecked: an unknown name answers 0 or false.
float Input_CUSTOM_GetAxis(ScriptingStringPtr name);
float Input_CUSTOM_GetAxisRaw(ScriptingStringPtr name);
bool Input_CUSTOM_GetButton(ScriptingStringPtr name);
bool Input_CUSTOM_GetButtonDown(ScriptingStringPtr name);
bool Input_CUSTOM_GetButtonUp(ScriptingStringPtr name);
bool Input_Get_Custom_PropAnyKey();
bool Input_Get_Custom_PropAnyKeyDown();
ScriptingStringPtr Input_Get_Custom_PropInputString();
// The platform's input reset, which ends in the manager's axis reset.
void Input_CUSTOM_ResetInputAxes();
// The HID joysticks' names, then the virtual joysticks'; never null.
ScriptingArrayPtr Input_CUSTOM_GetJoystickNames();
// (mouse x, mouse y, 0).
void Input_CUSTOM_INTERNAL_get_mousePosition(Vector3f* position);
void Input_CUSTOM_INTERNAL_get_mouseScrollDelta(Vector2f* delta);
bool Input_Get_Custom_PropMousePresent();
bool Input_Get_Custom_PropSimulateMouseWithTouches();
void Input_Set_Custom_PropSimulateMouseWithTouches(unsigned char simulate);
bool Input_Get_Custom_PropEatKeyPressOnTextFieldFocus();
void Input_Set_Custom_PropEatKeyPressOnTextFieldFocus(unsigned char eat);
// Any value is stored.
int Input_Get_Custom_PropImeCompositionMode();
void Input_Set_Custom_PropImeCompositionMode(int mode);
ScriptingStringPtr Input_Get_Custom_PropCompositionString();
bool Input_Get_Custom_PropImeIsSelected();
void Input_CUSTOM_INTERNAL_get_compositionCursorPos(Vector2f* position);
void Input_CUSTOM_INTERNAL_set_compositionCursorPos(const Vector2f* position);
// The device queries: no accelerometer, touches or gyroscope here. An event
// or touch index not below its count (0) raises "Index out of bounds.".
void Input_CUSTOM_INTERNAL_get_acceleration(Vector3f* acceleration);
int Input_Get_Custom_PropAccelerationEventCount();
void Input_CUSTOM_INTERNAL_CALL_GetAccelerationEvent(int index, Acceleration* event);
int Input_Get_Custom_PropTouchCount();
void Input_CUSTOM_INTERNAL_CALL_GetTouch(int index, Touch* touch);
bool Input_Get_Custom_PropTouchSupported();
bool Input_Get_Custom_PropTouchPressureSupported();
bool Input_Get_Custom_PropStylusTouchSupported();
bool Input_Get_Custom_PropMultiTouchEnabled();
void Input_Set_Custom_PropMultiTouchEnabled(unsigned char enabled);
int Input_Get_Custom_PropDeviceOrientation();
bool Input_Get_Custom_PropCompensateSensors();
void Input_Set_Custom_PropCompensateSensors(unsigned char compensate);
bool Input_Get_Custom_PropIsGyroAvailable();
int Input_CUSTOM_mainGyroIndex_Internal();
bool Input_Get_Custom_PropBackButtonLeavesApp();
void Input_Set_Custom_PropBackButtonLeavesApp(unsigned char leaves);

// Gyroscope, by the index mainGyroIndex_Internal gave: zero vectors, the
// identity attitude, never enabled.
void Gyroscope_CUSTOM_INTERNAL_CALL_rotationRate_Internal(int index, Vector3f* value);
void Gyroscope_CUSTOM_INTERNAL_CALL_rotationRateUnbiased_Internal(int index, Vector3f* value);
void Gyroscope_CUSTOM_INTERNAL_CALL_gravity_Internal(int index, Vector3f* value);
void Gyroscope_CUSTOM_INTERNAL_CALL_userAcceleration_Internal(int index, Vector3f* value);
void Gyroscope_CUSTOM_INTERNAL_CALL_attitude_Internal(int index, Quaternionf* value);
bool Gyroscope_CUSTOM_getEnabled_Internal(int index);
void Gyroscope_CUSTOM_setEnabled_Internal(int index, unsigned char enabled);
float Gyroscope_CUSTOM_getUpdateInterval_Internal(int index);
void Gyroscope_CUSTOM_setUpdateInterval_Internal(int index, float seconds);

// Compass: the fields of the last heading record (all zero here).
float Compass_Get_Custom_PropMagneticHeading(ScriptingObjectPtr self);
float Compass_Get_Custom_PropTrueHeading(ScriptingObjectPtr self);
float Compass_Get_Custom_PropHeadingAccuracy(ScriptingObjectPtr self);
void Compass_CUSTOM_INTERNAL_get_rawVector(ScriptingObjectPtr self, Vector3f* rawVector);
double Compass_Get_Custom_PropTimestamp(ScriptingObjectPtr self);
bool Compass_Get_Custom_PropEnabled(ScriptingObjectPtr self);
void Compass_Set_Custom_PropEnabled(ScriptingObjectPtr self, unsigned char enabled);

// LocationService: enabled by the user, never started. lastData prints a
// console line while the service is not running, then gives the record.
bool LocationService_Get_Custom_PropIsEnabledByUser(ScriptingObjectPtr self);
int LocationService_Get_Custom_PropStatus(ScriptingObjectPtr self);
LocationInfo LocationService_Get_Custom_PropLastData(ScriptingObjectPtr self);
void LocationService_CUSTOM_Start(ScriptingObjectPtr self, float desiredAccuracyInMeters, float updateDistanceInMeters);
void LocationService_CUSTOM_Stop(ScriptingObjectPtr self);

// Registers the 70 calls of the name/function table, Gyroscope's,
// LocationService's, Compass's, then Input's.
void ExportInputBindings();
