#include "Runtime/Export/InputBindings.h"

#include <cstdio>
#include <vector>

#include "Runtime/Export/BindingSupport.h"
#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/MobileDeviceServices.h"
#include "Runtime/Input/PlatformInput.h"
#include "Runtime/Input/TouchPhaseEmulation.h"
#include "Runtime/Input/VirtualJoystickManager.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ThreadAndSerializationSafeCheck.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"

namespace
{
// The raise functions format into a buffer of this size; an unknown key's
// message is built here first so that the name's temporary text is freed
// before the raise, which never returns.
const size_t kInputRaiseMessageSize = 5120;

enum InputKeyQuery
{
    kInputKeyHeld,
    kInputKeyDown,
    kInputKeyUp
};

// The key's bit in the set the query reads; the held form reads the held
// set and the key-down set together. Without a manager, false.
bool QueryInputKey(int key, InputKeyQuery query)
{
    const InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return false;
    switch (query)
    {
        case kInputKeyHeld:
            return input->GetKey(key) || input->GetKeyDown(key);
        case kInputKeyDown:
            return input->GetKeyDown(key);
        default:
            return input->GetKeyUp(key);
    }
}

bool InputKeyByCode(int key, InputKeyQuery query, const char* member)
{
    ThreadAndSerializationSafeCheck(member);
    if (key == 0)
        return false;
    if (key < 0 || key >= kKeyCodeCount)
        Scripting::RaiseArgumentException("Invalid KeyCode enum.");
    return QueryInputKey(key, query);
}

bool InputKeyByName(ScriptingStringPtr name, InputKeyQuery query, const char* member)
{
    ThreadAndSerializationSafeCheck(member);
    static char unknownKeyMessage[kInputRaiseMessageSize];
    int key = 0;
    {
        const core::string text = scripting_cpp_string_for(name);
        key = StringToKey(text);
        if (key == 0)
            snprintf(unknownKeyMessage, sizeof(unknownKeyMessage), "Input Key named: %s is unknown", text.c_str());
    }
    if (key == 0)
        Scripting::RaiseArgumentException("%s", unknownKeyMessage);
    return QueryInputKey(key, query);
}

bool InputMouseButton(int button, InputKeyQuery query, const char* member)
{
    ThreadAndSerializationSafeCheck(member);
    if (static_cast<unsigned>(button) >= static_cast<unsigned>(kMouseButtonCount))
        Scripting::RaiseArgumentException("Invalid mouse button index.");
    return QueryInputKey(kKeyFirstMouseButton + button, query);
}

// The manager for a call that passed the safety check; null before the
// manager exists.
InputManager* InputForScriptCall(const char* member)
{
    ThreadAndSerializationSafeCheck(member);
    return GetInputManagerPtr();
}

// An axis or button query by the UTF-8 name; the temporary text is freed
// when the query returns (nothing here raises).
template<typename Result, typename Query>
Result InputQueryByName(ScriptingStringPtr name, const char* member, Result neutral, Query query)
{
    InputManager* input = InputForScriptCall(member);
    if (input == nullptr)
        return neutral;
    const core::string text = scripting_cpp_string_for(name);
    return query(*input, text);
}
} // namespace

bool Input_CUSTOM_GetKeyInt(int key)
{
    return InputKeyByCode(key, kInputKeyHeld, "GetKeyInt");
}

bool Input_CUSTOM_GetKeyDownInt(int key)
{
    return InputKeyByCode(key, kInputKeyDown, "GetKeyDownInt");
}

bool Input_CUSTOM_GetKeyUpInt(int key)
{
    return InputKeyByCode(key, kInputKeyUp, "GetKeyUpInt");
}

bool Input_CUSTOM_GetKeyString(ScriptingStringPtr name)
{
    return InputKeyByName(name, kInputKeyHeld, "GetKeyString");
}

bool Input_CUSTOM_GetKeyDownString(ScriptingStringPtr name)
{
    return InputKeyByName(name, kInputKeyDown, "GetKeyDownString");
}

bool Input_CUSTOM_GetKeyUpString(ScriptingStringPtr name)
{
    return InputKeyByName(name, kInputKeyUp, "GetKeyUpString");
}

bool Input_CUSTOM_GetMouseButton(int button)
{
    return InputMouseButton(button, kInputKeyHeld, "GetMouseButton");
}

bool Input_CUSTOM_GetMouseButtonDown(int button)
{
    return InputMouseButton(button, kInputKeyDown, "GetMouseButtonDown");
}

bool Input_CUSTOM_GetMouseButtonUp(int button)
{
    return InputMouseButton(button, kInputKeyUp, "GetMouseButtonUp");
}

float Input_CUSTOM_GetAxis(ScriptingStringPtr name)
{
    return InputQueryByName(name, "GetAxis", 0.0f,
                            [](InputManager& input, const core::string& axis) { return input.GetAxis(axis); });
}

float Input_CUSTOM_GetAxisRaw(ScriptingStringPtr name)
{
    return InputQueryByName(name, "GetAxisRaw", 0.0f,
                            [](InputManager& input, const core::string& axis) { return input.GetAxisRaw(axis); });
}

bool Input_CUSTOM_GetButton(ScriptingStringPtr name)
{
    return InputQueryByName(name, "GetButton", false,
                            [](InputManager& input, const core::string& axis) { return input.GetButton(axis); });
}

bool Input_CUSTOM_GetButtonDown(ScriptingStringPtr name)
{
    return InputQueryByName(name, "GetButtonDown", false,
                            [](InputManager& input, const core::string& axis) { return input.GetButtonDown(axis); });
}

bool Input_CUSTOM_GetButtonUp(ScriptingStringPtr name)
{
    return InputQueryByName(name, "GetButtonUp", false,
                            [](InputManager& input, const core::string& axis) { return input.GetButtonUp(axis); });
}

bool Input_Get_Custom_PropAnyKey()
{
    InputManager* input = InputForScriptCall("get_anyKey");
    return input != nullptr && input->GetAnyKey();
}

bool Input_Get_Custom_PropAnyKeyDown()
{
    InputManager* input = InputForScriptCall("get_anyKeyDown");
    return input != nullptr && input->GetAnyKeyThisFrame();
}

ScriptingStringPtr Input_Get_Custom_PropInputString()
{
    InputManager* input = InputForScriptCall("get_inputString");
    if (input == nullptr)
        return scripting_string_new("");
    const core::string& typed = input->GetInputString();
    return scripting_string_new(typed.c_str(), static_cast<unsigned>(typed.size()));
}

void Input_CUSTOM_ResetInputAxes()
{
    ThreadAndSerializationSafeCheck("ResetInputAxes");
    ResetInput();
}

ScriptingArrayPtr Input_CUSTOM_GetJoystickNames()
{
    ThreadAndSerializationSafeCheck("GetJoystickNames");
    std::vector<core::string> names;
    GetJoystickNames(names);
    std::vector<core::string> virtualNames;
    GetVirtualJoystickNames(virtualNames);
    names.insert(names.end(), virtualNames.begin(), virtualNames.end());
    ScriptingArrayPtr array =
        scripting_array_new(GetCommonScriptingClasses().string, sizeof(ScriptingStringPtr), names.size());
    for (size_t i = 0; i < names.size(); ++i)
        Scripting::SetScriptingArrayStringElementImpl(array, static_cast<int>(i),
                                                      scripting_string_new(names[i].c_str()));
    return array;
}

void Input_CUSTOM_INTERNAL_get_mousePosition(Vector3f* position)
{
    InputManager* input = InputForScriptCall("INTERNAL_get_mousePosition");
    const Vector2f mouse = input != nullptr ? input->GetMousePosition() : Vector2f(0, 0);
    *position = Vector3f(mouse.x, mouse.y, 0);
}

void Input_CUSTOM_INTERNAL_get_mouseScrollDelta(Vector2f* delta)
{
    InputManager* input = InputForScriptCall("INTERNAL_get_mouseScrollDelta");
    *delta = input != nullptr ? input->GetMouseScrollDelta() : Vector2f(0, 0);
}

bool Input_Get_Custom_PropMousePresent()
{
    ThreadAndSerializationSafeCheck("get_mousePresent");
    return GetMousePresent();
}

bool Input_Get_Custom_PropSimulateMouseWithTouches()
{
    InputManager* input = InputForScriptCall("get_simulateMouseWithTouches");
    return input != nullptr && input->GetSimulateMouseWithTouches();
}

void Input_Set_Custom_PropSimulateMouseWithTouches(unsigned char simulate)
{
    if (InputManager* input = InputForScriptCall("set_simulateMouseWithTouches"))
        input->SetSimulateMouseWithTouches(Bindings::FromScriptBool(simulate));
}

bool Input_Get_Custom_PropEatKeyPressOnTextFieldFocus()
{
    InputManager* input = InputForScriptCall("get_eatKeyPressOnTextFieldFocus");
    return input != nullptr && input->GetEatKeyPressOnTextFieldFocus();
}

void Input_Set_Custom_PropEatKeyPressOnTextFieldFocus(unsigned char eat)
{
    if (InputManager* input = InputForScriptCall("set_eatKeyPressOnTextFieldFocus"))
        input->SetEatKeyPressOnTextFieldFocus(Bindings::FromScriptBool(eat));
}

int Input_Get_Custom_PropImeCompositionMode()
{
    InputManager* input = InputForScriptCall("get_imeCompositionMode");
    return input != nullptr ? input->GetIMECompositionMode() : 0;
}

void Input_Set_Custom_PropImeCompositionMode(int mode)
{
    if (InputManager* input = InputForScriptCall("set_imeCompositionMode"))
        input->SetIMECompositionMode(mode);
}

ScriptingStringPtr Input_Get_Custom_PropCompositionString()
{
    InputManager* input = InputForScriptCall("get_compositionString");
    return scripting_string_new(input != nullptr ? input->GetCompositionString().c_str() : "");
}

bool Input_Get_Custom_PropImeIsSelected()
{
    InputManager* input = InputForScriptCall("get_imeIsSelected");
    return input != nullptr && input->GetIMEIsSelected();
}

void Input_CUSTOM_INTERNAL_get_compositionCursorPos(Vector2f* position)
{
    InputManager* input = InputForScriptCall("INTERNAL_get_compositionCursorPos");
    *position = input != nullptr ? input->GetTextFieldCursorPos() : Vector2f(0, 0);
}

void Input_CUSTOM_INTERNAL_set_compositionCursorPos(const Vector2f* position)
{
    if (InputManager* input = InputForScriptCall("INTERNAL_set_compositionCursorPos"))
        input->SetTextFieldCursorPos(*position);
}

void Input_CUSTOM_INTERNAL_get_acceleration(Vector3f* acceleration)
{
    ThreadAndSerializationSafeCheck("INTERNAL_get_acceleration");
    *acceleration = GetAcceleration();
}

int Input_Get_Custom_PropAccelerationEventCount()
{
    ThreadAndSerializationSafeCheck("get_accelerationEventCount");
    return GetAccelerationCount();
}

void Input_CUSTOM_INTERNAL_CALL_GetAccelerationEvent(int index, Acceleration* event)
{
    ThreadAndSerializationSafeCheck("INTERNAL_CALL_GetAccelerationEvent");
    if (index < 0 || index >= GetAccelerationCount())
        Scripting::RaiseArgumentException("Index out of bounds.");
    GetAcceleration(index, *event);
}

int Input_Get_Custom_PropTouchCount()
{
    ThreadAndSerializationSafeCheck("get_touchCount");
    return GetTouchCount();
}

void Input_CUSTOM_INTERNAL_CALL_GetTouch(int index, Touch* touch)
{
    ThreadAndSerializationSafeCheck("INTERNAL_CALL_GetTouch");
    if (index < 0 || index >= GetTouchCount())
        Scripting::RaiseArgumentException("Index out of bounds.");
    Touch filled;
    if (!GetTouch(index, filled))
        Scripting::RaiseMonoException("Internal error.");
    *touch = filled;
}

bool Input_Get_Custom_PropTouchSupported()
{
    ThreadAndSerializationSafeCheck("get_touchSupported");
    return IsTouchSupported();
}

bool Input_Get_Custom_PropTouchPressureSupported()
{
    ThreadAndSerializationSafeCheck("get_touchPressureSupported");
    return IsTouchPressureSupported();
}

bool Input_Get_Custom_PropStylusTouchSupported()
{
    ThreadAndSerializationSafeCheck("get_stylusTouchSupported");
    return IsStylusTouchSupported();
}

bool Input_Get_Custom_PropMultiTouchEnabled()
{
    ThreadAndSerializationSafeCheck("get_multiTouchEnabled");
    return IsMultiTouchEnabled();
}

void Input_Set_Custom_PropMultiTouchEnabled(unsigned char enabled)
{
    ThreadAndSerializationSafeCheck("set_multiTouchEnabled");
    SetMultiTouchEnabled(Bindings::FromScriptBool(enabled));
}

int Input_Get_Custom_PropDeviceOrientation()
{
    ThreadAndSerializationSafeCheck("get_deviceOrientation");
    return GetOrientation();
}

bool Input_Get_Custom_PropCompensateSensors()
{
    ThreadAndSerializationSafeCheck("get_compensateSensors");
    return IsCompensatingSensors();
}

void Input_Set_Custom_PropCompensateSensors(unsigned char compensate)
{
    ThreadAndSerializationSafeCheck("set_compensateSensors");
    SetCompensatingSensors(Bindings::FromScriptBool(compensate));
}

bool Input_Get_Custom_PropIsGyroAvailable()
{
    ThreadAndSerializationSafeCheck("get_isGyroAvailable");
    return IsGyroAvailable();
}

int Input_CUSTOM_mainGyroIndex_Internal()
{
    ThreadAndSerializationSafeCheck("mainGyroIndex_Internal");
    return GetGyro();
}

bool Input_Get_Custom_PropBackButtonLeavesApp()
{
    ThreadAndSerializationSafeCheck("get_backButtonLeavesApp");
    return GetBackButtonLeavesApp();
}

void Input_Set_Custom_PropBackButtonLeavesApp(unsigned char leaves)
{
    ThreadAndSerializationSafeCheck("set_backButtonLeavesApp");
    SetBackButtonLeavesApp(Bindings::FromScriptBool(leaves));
}

void Gyroscope_CUSTOM_INTERNAL_CALL_rotationRate_Internal(int index, Vector3f* value)
{
    ThreadAndSerializationSafeCheck("INTERNAL_CALL_rotationRate_Internal");
    *value = GetGyroRotationRate(index);
}

void Gyroscope_CUSTOM_INTERNAL_CALL_rotationRateUnbiased_Internal(int index, Vector3f* value)
{
    ThreadAndSerializationSafeCheck("INTERNAL_CALL_rotationRateUnbiased_Internal");
    *value = GetGyroRotationRateUnbiased(index);
}

void Gyroscope_CUSTOM_INTERNAL_CALL_gravity_Internal(int index, Vector3f* value)
{
    ThreadAndSerializationSafeCheck("INTERNAL_CALL_gravity_Internal");
    *value = GetGravity(index);
}

void Gyroscope_CUSTOM_INTERNAL_CALL_userAcceleration_Internal(int index, Vector3f* value)
{
    ThreadAndSerializationSafeCheck("INTERNAL_CALL_userAcceleration_Internal");
    *value = GetUserAcceleration(index);
}

void Gyroscope_CUSTOM_INTERNAL_CALL_attitude_Internal(int index, Quaternionf* value)
{
    ThreadAndSerializationSafeCheck("INTERNAL_CALL_attitude_Internal");
    *value = GetAttitude(index);
}

bool Gyroscope_CUSTOM_getEnabled_Internal(int index)
{
    ThreadAndSerializationSafeCheck("getEnabled_Internal");
    return IsGyroEnabled(index);
}

void Gyroscope_CUSTOM_setEnabled_Internal(int index, unsigned char enabled)
{
    ThreadAndSerializationSafeCheck("setEnabled_Internal");
    SetGyroEnabled(index, Bindings::FromScriptBool(enabled));
}

float Gyroscope_CUSTOM_getUpdateInterval_Internal(int index)
{
    ThreadAndSerializationSafeCheck("getUpdateInterval_Internal");
    return GetGyroUpdateInterval(index);
}

void Gyroscope_CUSTOM_setUpdateInterval_Internal(int index, float seconds)
{
    ThreadAndSerializationSafeCheck("setUpdateInterval_Internal");
    SetGyroUpdateInterval(index, seconds);
}

float Compass_Get_Custom_PropMagneticHeading(ScriptingObjectPtr)
{
    ThreadAndSerializationSafeCheck("get_magneticHeading");
    return LocationService::GetLastHeading().magneticHeading;
}

float Compass_Get_Custom_PropTrueHeading(ScriptingObjectPtr)
{
    ThreadAndSerializationSafeCheck("get_trueHeading");
    return LocationService::GetLastHeading().trueHeading;
}

float Compass_Get_Custom_PropHeadingAccuracy(ScriptingObjectPtr)
{
    ThreadAndSerializationSafeCheck("get_headingAccuracy");
    return LocationService::GetLastHeading().headingAccuracy;
}

void Compass_CUSTOM_INTERNAL_get_rawVector(ScriptingObjectPtr, Vector3f* rawVector)
{
    ThreadAndSerializationSafeCheck("INTERNAL_get_rawVector");
    const HeadingInfo& heading = LocationService::GetLastHeading();
    *rawVector = Vector3f(heading.rawVector[0], heading.rawVector[1], heading.rawVector[2]);
}

double Compass_Get_Custom_PropTimestamp(ScriptingObjectPtr)
{
    ThreadAndSerializationSafeCheck("get_timestamp");
    return LocationService::GetLastHeading().timestamp;
}

bool Compass_Get_Custom_PropEnabled(ScriptingObjectPtr)
{
    ThreadAndSerializationSafeCheck("get_enabled");
    return LocationService::IsHeadingUpdatesEnabled();
}

void Compass_Set_Custom_PropEnabled(ScriptingObjectPtr, unsigned char enabled)
{
    ThreadAndSerializationSafeCheck("set_enabled");
    LocationService::SetHeadingUpdatesEnabled(Bindings::FromScriptBool(enabled));
}

bool LocationService_Get_Custom_PropIsEnabledByUser(ScriptingObjectPtr)
{
    ThreadAndSerializationSafeCheck("get_isEnabledByUser");
    return LocationService::IsServiceEnabledByUser();
}

int LocationService_Get_Custom_PropStatus(ScriptingObjectPtr)
{
    ThreadAndSerializationSafeCheck("get_status");
    return LocationService::GetLocationStatus();
}

LocationInfo LocationService_Get_Custom_PropLastData(ScriptingObjectPtr)
{
    ThreadAndSerializationSafeCheck("get_lastData");
    if (LocationService::GetLocationStatus() != LocationService::kLocationServiceRunning)
        printf_console("Location service updates are not enabled. Check LocationService.status before querying "
                       "last location.\n");
    return LocationService::GetLastLocation();
}

void LocationService_CUSTOM_Start(ScriptingObjectPtr, float desiredAccuracyInMeters, float updateDistanceInMeters)
{
    ThreadAndSerializationSafeCheck("Start");
    LocationService::SetDesiredAccuracy(desiredAccuracyInMeters);
    LocationService::SetDistanceFilter(updateDistanceInMeters);
    LocationService::StartUpdatingLocation();
}

void LocationService_CUSTOM_Stop(ScriptingObjectPtr)
{
    ThreadAndSerializationSafeCheck("Stop");
    LocationService::StopUpdatingLocation();
}

namespace
{
const int kInputIcallCount = 70;

template<typename Result, typename... Parameters>
constexpr int InputIcallParameterCount(Result (*)(Parameters...))
{
    return static_cast<int>(sizeof...(Parameters));
}

const char* const s_Input_IcallNames[kInputIcallCount + 1] = {
    "KavexEngine.Gyroscope::INTERNAL_CALL_rotationRate_Internal",
    "KavexEngine.Gyroscope::INTERNAL_CALL_rotationRateUnbiased_Internal",
    "KavexEngine.Gyroscope::INTERNAL_CALL_gravity_Internal",
    "KavexEngine.Gyroscope::INTERNAL_CALL_userAcceleration_Internal",
    "KavexEngine.Gyroscope::INTERNAL_CALL_attitude_Internal",
    "KavexEngine.Gyroscope::getEnabled_Internal",
    "KavexEngine.Gyroscope::setEnabled_Internal",
    "KavexEngine.Gyroscope::getUpdateInterval_Internal",
    "KavexEngine.Gyroscope::setUpdateInterval_Internal",
    "KavexEngine.LocationService::get_isEnabledByUser",
    "KavexEngine.LocationService::get_status",
    "KavexEngine.LocationService::get_lastData",
    "KavexEngine.LocationService::Start",
    "KavexEngine.LocationService::Stop",
    "KavexEngine.Compass::get_magneticHeading",
    "KavexEngine.Compass::get_trueHeading",
    "KavexEngine.Compass::get_headingAccuracy",
    "KavexEngine.Compass::INTERNAL_get_rawVector",
    "KavexEngine.Compass::get_timestamp",
    "KavexEngine.Compass::get_enabled",
    "KavexEngine.Compass::set_enabled",
    "KavexEngine.Input::GetKeyInt",
    "KavexEngine.Input::GetKeyString",
    "KavexEngine.Input::GetKeyUpInt",
    "KavexEngine.Input::GetKeyUpString",
    "KavexEngine.Input::GetKeyDownInt",
    "KavexEngine.Input::GetKeyDownString",
    "KavexEngine.Input::GetAxis",
    "KavexEngine.Input::GetAxisRaw",
    "KavexEngine.Input::GetButton",
    "KavexEngine.Input::GetButtonDown",
    "KavexEngine.Input::GetButtonUp",
    "KavexEngine.Input::GetMouseButton",
    "KavexEngine.Input::GetMouseButtonDown",
    "KavexEngine.Input::GetMouseButtonUp",
    "KavexEngine.Input::get_anyKey",
    "KavexEngine.Input::get_anyKeyDown",
    "KavexEngine.Input::get_inputString",
    "KavexEngine.Input::ResetInputAxes",
    "KavexEngine.Input::GetJoystickNames",
    "KavexEngine.Input::INTERNAL_get_mousePosition",
    "KavexEngine.Input::INTERNAL_get_mouseScrollDelta",
    "KavexEngine.Input::get_mousePresent",
    "KavexEngine.Input::get_simulateMouseWithTouches",
    "KavexEngine.Input::set_simulateMouseWithTouches",
    "KavexEngine.Input::get_eatKeyPressOnTextFieldFocus",
    "KavexEngine.Input::set_eatKeyPressOnTextFieldFocus",
    "KavexEngine.Input::get_imeCompositionMode",
    "KavexEngine.Input::set_imeCompositionMode",
    "KavexEngine.Input::get_compositionString",
    "KavexEngine.Input::get_imeIsSelected",
    "KavexEngine.Input::INTERNAL_get_compositionCursorPos",
    "KavexEngine.Input::INTERNAL_set_compositionCursorPos",
    "KavexEngine.Input::INTERNAL_get_acceleration",
    "KavexEngine.Input::get_accelerationEventCount",
    "KavexEngine.Input::INTERNAL_CALL_GetAccelerationEvent",
    "KavexEngine.Input::get_touchCount",
    "KavexEngine.Input::INTERNAL_CALL_GetTouch",
    "KavexEngine.Input::get_touchSupported",
    "KavexEngine.Input::get_touchPressureSupported",
    "KavexEngine.Input::get_stylusTouchSupported",
    "KavexEngine.Input::get_multiTouchEnabled",
    "KavexEngine.Input::set_multiTouchEnabled",
    "KavexEngine.Input::get_deviceOrientation",
    "KavexEngine.Input::get_compensateSensors",
    "KavexEngine.Input::set_compensateSensors",
    "KavexEngine.Input::get_isGyroAvailable",
    "KavexEngine.Input::mainGyroIndex_Internal",
    "KavexEngine.Input::get_backButtonLeavesApp",
    "KavexEngine.Input::set_backButtonLeavesApp",
    nullptr};

const ScriptingInternalCallFunction s_Input_IcallFuncs[kInputIcallCount] = {
    reinterpret_cast<ScriptingInternalCallFunction>(&Gyroscope_CUSTOM_INTERNAL_CALL_rotationRate_Internal),
    reinterpret_cast<ScriptingInternalCallFunction>(&Gyroscope_CUSTOM_INTERNAL_CALL_rotationRateUnbiased_Internal),
    reinterpret_cast<ScriptingInternalCallFunction>(&Gyroscope_CUSTOM_INTERNAL_CALL_gravity_Internal),
    reinterpret_cast<ScriptingInternalCallFunction>(&Gyroscope_CUSTOM_INTERNAL_CALL_userAcceleration_Internal),
    reinterpret_cast<ScriptingInternalCallFunction>(&Gyroscope_CUSTOM_INTERNAL_CALL_attitude_Internal),
    reinterpret_cast<ScriptingInternalCallFunction>(&Gyroscope_CUSTOM_getEnabled_Internal),
    reinterpret_cast<ScriptingInternalCallFunction>(&Gyroscope_CUSTOM_setEnabled_Internal),
    reinterpret_cast<ScriptingInternalCallFunction>(&Gyroscope_CUSTOM_getUpdateInterval_Internal),
    reinterpret_cast<ScriptingInternalCallFunction>(&Gyroscope_CUSTOM_setUpdateInterval_Internal),
    reinterpret_cast<ScriptingInternalCallFunction>(&LocationService_Get_Custom_PropIsEnabledByUser),
    reinterpret_cast<ScriptingInternalCallFunction>(&LocationService_Get_Custom_PropStatus),
    reinterpret_cast<ScriptingInternalCallFunction>(&LocationService_Get_Custom_PropLastData),
    reinterpret_cast<ScriptingInternalCallFunction>(&LocationService_CUSTOM_Start),
    reinterpret_cast<ScriptingInternalCallFunction>(&LocationService_CUSTOM_Stop),
    reinterpret_cast<ScriptingInternalCallFunction>(&Compass_Get_Custom_PropMagneticHeading),
    reinterpret_cast<ScriptingInternalCallFunction>(&Compass_Get_Custom_PropTrueHeading),
    reinterpret_cast<ScriptingInternalCallFunction>(&Compass_Get_Custom_PropHeadingAccuracy),
    reinterpret_cast<ScriptingInternalCallFunction>(&Compass_CUSTOM_INTERNAL_get_rawVector),
    reinterpret_cast<ScriptingInternalCallFunction>(&Compass_Get_Custom_PropTimestamp),
    reinterpret_cast<ScriptingInternalCallFunction>(&Compass_Get_Custom_PropEnabled),
    reinterpret_cast<ScriptingInternalCallFunction>(&Compass_Set_Custom_PropEnabled),
    reinterpret_cast<ScriptingInternalCallFunction>(&Input_CUSTOM_GetKeyInt),
    reinterpret_cast<ScriptingInternalCallFunction>(&Input_CUSTOM_GetKeyString),
    reinterpret_cast<ScriptingInternalCallFunction>(&Input_CUSTOM_GetKeyUpInt),
    reinterpret_cast<ScriptingInternalCallFunction>(&Input_CUSTOM_GetKeyUpString),
    reinterpret_cast<ScriptingInternalCallFunction>(&Input_CUSTOM_GetKeyDownInt),
    reinterpret_cast<ScriptingInternalCallFunction>(&Input_CUSTOM_GetKeyDownString),
    reinterpret_cast<ScriptingInternalCallFunction>(&Input_CUSTOM_GetAxis),
    reinterpret_cast<ScriptingInternalCallFunction>(&Input_CUSTOM_GetAxisRaw),
    reinterpret_cast<ScriptingInternalCallFunction>(&Input_CUSTOM_GetButton),
    reinterpret_cast<ScriptingInternalCallFunction>(&Input_CUSTOM_GetButtonDown),
    reinterpret_cast<ScriptingInternalCallFunction>(&Input_CUSTOM_GetButtonUp),
    reinterpret_cast<ScriptingInternalCallFunction>(&Input_CUSTOM_GetMouseButton),
    reinterpret_cast<ScriptingInternalCallFunction>(&Input_CUSTOM_GetMouseButtonDown),
    reinterpret_cast<ScriptingInternalCallFunction>(&Input_CUSTOM_GetMouseButtonUp),
    reinterpret_cast<ScriptingInternalCallFunction>(&Input_Get_Custom_PropAnyKey),
    reinterpret_cast<ScriptingInternalCallFunction>(&Input_Get_Custom_PropAnyKeyDown),
    reinterpret_cast<ScriptingInternalCallFunction>(&Input_Get_Custom_PropInputString),
    reinterpret_cast<ScriptingInternalCallFunction>(&Input_CUSTOM_ResetInputAxes),
    reinterpret_cast<ScriptingInternalCallFunction>(&Input_CUSTOM_GetJoystickNames),
    reinterpret_cast<ScriptingInternalCallFunction>(&Input_CUSTOM_INTERNAL_get_mousePosition),
    reinterpret_cast<ScriptingInternalCallFunction>(&Input_CUSTOM_INTERNAL_get_mouseScrollDelta),
    reinterpret_cast<ScriptingInternalCallFunction>(&Input_Get_Custom_PropMousePresent),
    reinterpret_cast<ScriptingInternalCallFunction>(&Input_Get_Custom_PropSimulateMouseWithTouches),
    reinterpret_cast<ScriptingInternalCallFunction>(&Input_Set_Custom_PropSimulateMouseWithTouches),
    reinterpret_cast<ScriptingInternalCallFunction>(&Input_Get_Custom_PropEatKeyPressOnTextFieldFocus),
    reinterpret_cast<ScriptingInternalCallFunction>(&Input_Set_Custom_PropEatKeyPressOnTextFieldFocus),
    reinterpret_cast<ScriptingInternalCallFunction>(&Input_Get_Custom_PropImeCompositionMode),
    reinterpret_cast<ScriptingInternalCallFunction>(&Input_Set_Custom_PropImeCompositionMode),
    reinterpret_cast<ScriptingInternalCallFunction>(&Input_Get_Custom_PropCompositionString),
    reinterpret_cast<ScriptingInternalCallFunction>(&Input_Get_Custom_PropImeIsSelected),
    reinterpret_cast<ScriptingInternalCallFunction>(&Input_CUSTOM_INTERNAL_get_compositionCursorPos),
    reinterpret_cast<ScriptingInternalCallFunction>(&Input_CUSTOM_INTERNAL_set_compositionCursorPos),
    reinterpret_cast<ScriptingInternalCallFunction>(&Input_CUSTOM_INTERNAL_get_acceleration),
    reinterpret_cast<ScriptingInternalCallFunction>(&Input_Get_Custom_PropAccelerationEventCount),
    reinterpret_cast<ScriptingInternalCallFunction>(&Input_CUSTOM_INTERNAL_CALL_GetAccelerationEvent),
    reinterpret_cast<ScriptingInternalCallFunction>(&Input_Get_Custom_PropTouchCount),
    reinterpret_cast<ScriptingInternalCallFunction>(&Input_CUSTOM_INTERNAL_CALL_GetTouch),
    reinterpret_cast<ScriptingInternalCallFunction>(&Input_Get_Custom_PropTouchSupported),
    reinterpret_cast<ScriptingInternalCallFunction>(&Input_Get_Custom_PropTouchPressureSupported),
    reinterpret_cast<ScriptingInternalCallFunction>(&Input_Get_Custom_PropStylusTouchSupported),
    reinterpret_cast<ScriptingInternalCallFunction>(&Input_Get_Custom_PropMultiTouchEnabled),
    reinterpret_cast<ScriptingInternalCallFunction>(&Input_Set_Custom_PropMultiTouchEnabled),
    reinterpret_cast<ScriptingInternalCallFunction>(&Input_Get_Custom_PropDeviceOrientation),
    reinterpret_cast<ScriptingInternalCallFunction>(&Input_Get_Custom_PropCompensateSensors),
    reinterpret_cast<ScriptingInternalCallFunction>(&Input_Set_Custom_PropCompensateSensors),
    reinterpret_cast<ScriptingInternalCallFunction>(&Input_Get_Custom_PropIsGyroAvailable),
    reinterpret_cast<ScriptingInternalCallFunction>(&Input_CUSTOM_mainGyroIndex_Internal),
    reinterpret_cast<ScriptingInternalCallFunction>(&Input_Get_Custom_PropBackButtonLeavesApp),
    reinterpret_cast<ScriptingInternalCallFunction>(&Input_Set_Custom_PropBackButtonLeavesApp),
};

// The parameter counts of the table's functions, deduced from their types
// in the same order, for the registration check.
const int s_Input_IcallParameterCounts[kInputIcallCount] = {
    InputIcallParameterCount(&Gyroscope_CUSTOM_INTERNAL_CALL_rotationRate_Internal),
    InputIcallParameterCount(&Gyroscope_CUSTOM_INTERNAL_CALL_rotationRateUnbiased_Internal),
    InputIcallParameterCount(&Gyroscope_CUSTOM_INTERNAL_CALL_gravity_Internal),
    InputIcallParameterCount(&Gyroscope_CUSTOM_INTERNAL_CALL_userAcceleration_Internal),
    InputIcallParameterCount(&Gyroscope_CUSTOM_INTERNAL_CALL_attitude_Internal),
    InputIcallParameterCount(&Gyroscope_CUSTOM_getEnabled_Internal),
    InputIcallParameterCount(&Gyroscope_CUSTOM_setEnabled_Internal),
    InputIcallParameterCount(&Gyroscope_CUSTOM_getUpdateInterval_Internal),
    InputIcallParameterCount(&Gyroscope_CUSTOM_setUpdateInterval_Internal),
    InputIcallParameterCount(&LocationService_Get_Custom_PropIsEnabledByUser),
    InputIcallParameterCount(&LocationService_Get_Custom_PropStatus),
    InputIcallParameterCount(&LocationService_Get_Custom_PropLastData),
    InputIcallParameterCount(&LocationService_CUSTOM_Start),
    InputIcallParameterCount(&LocationService_CUSTOM_Stop),
    InputIcallParameterCount(&Compass_Get_Custom_PropMagneticHeading),
    InputIcallParameterCount(&Compass_Get_Custom_PropTrueHeading),
    InputIcallParameterCount(&Compass_Get_Custom_PropHeadingAccuracy),
    InputIcallParameterCount(&Compass_CUSTOM_INTERNAL_get_rawVector),
    InputIcallParameterCount(&Compass_Get_Custom_PropTimestamp),
    InputIcallParameterCount(&Compass_Get_Custom_PropEnabled),
    InputIcallParameterCount(&Compass_Set_Custom_PropEnabled),
    InputIcallParameterCount(&Input_CUSTOM_GetKeyInt),
    InputIcallParameterCount(&Input_CUSTOM_GetKeyString),
    InputIcallParameterCount(&Input_CUSTOM_GetKeyUpInt),
    InputIcallParameterCount(&Input_CUSTOM_GetKeyUpString),
    InputIcallParameterCount(&Input_CUSTOM_GetKeyDownInt),
    InputIcallParameterCount(&Input_CUSTOM_GetKeyDownString),
    InputIcallParameterCount(&Input_CUSTOM_GetAxis),
    InputIcallParameterCount(&Input_CUSTOM_GetAxisRaw),
    InputIcallParameterCount(&Input_CUSTOM_GetButton),
    InputIcallParameterCount(&Input_CUSTOM_GetButtonDown),
    InputIcallParameterCount(&Input_CUSTOM_GetButtonUp),
    InputIcallParameterCount(&Input_CUSTOM_GetMouseButton),
    InputIcallParameterCount(&Input_CUSTOM_GetMouseButtonDown),
    InputIcallParameterCount(&Input_CUSTOM_GetMouseButtonUp),
    InputIcallParameterCount(&Input_Get_Custom_PropAnyKey),
    InputIcallParameterCount(&Input_Get_Custom_PropAnyKeyDown),
    InputIcallParameterCount(&Input_Get_Custom_PropInputString),
    InputIcallParameterCount(&Input_CUSTOM_ResetInputAxes),
    InputIcallParameterCount(&Input_CUSTOM_GetJoystickNames),
    InputIcallParameterCount(&Input_CUSTOM_INTERNAL_get_mousePosition),
    InputIcallParameterCount(&Input_CUSTOM_INTERNAL_get_mouseScrollDelta),
    InputIcallParameterCount(&Input_Get_Custom_PropMousePresent),
    InputIcallParameterCount(&Input_Get_Custom_PropSimulateMouseWithTouches),
    InputIcallParameterCount(&Input_Set_Custom_PropSimulateMouseWithTouches),
    InputIcallParameterCount(&Input_Get_Custom_PropEatKeyPressOnTextFieldFocus),
    InputIcallParameterCount(&Input_Set_Custom_PropEatKeyPressOnTextFieldFocus),
    InputIcallParameterCount(&Input_Get_Custom_PropImeCompositionMode),
    InputIcallParameterCount(&Input_Set_Custom_PropImeCompositionMode),
    InputIcallParameterCount(&Input_Get_Custom_PropCompositionString),
    InputIcallParameterCount(&Input_Get_Custom_PropImeIsSelected),
    InputIcallParameterCount(&Input_CUSTOM_INTERNAL_get_compositionCursorPos),
    InputIcallParameterCount(&Input_CUSTOM_INTERNAL_set_compositionCursorPos),
    InputIcallParameterCount(&Input_CUSTOM_INTERNAL_get_acceleration),
    InputIcallParameterCount(&Input_Get_Custom_PropAccelerationEventCount),
    InputIcallParameterCount(&Input_CUSTOM_INTERNAL_CALL_GetAccelerationEvent),
    InputIcallParameterCount(&Input_Get_Custom_PropTouchCount),
    InputIcallParameterCount(&Input_CUSTOM_INTERNAL_CALL_GetTouch),
    InputIcallParameterCount(&Input_Get_Custom_PropTouchSupported),
    InputIcallParameterCount(&Input_Get_Custom_PropTouchPressureSupported),
    InputIcallParameterCount(&Input_Get_Custom_PropStylusTouchSupported),
    InputIcallParameterCount(&Input_Get_Custom_PropMultiTouchEnabled),
    InputIcallParameterCount(&Input_Set_Custom_PropMultiTouchEnabled),
    InputIcallParameterCount(&Input_Get_Custom_PropDeviceOrientation),
    InputIcallParameterCount(&Input_Get_Custom_PropCompensateSensors),
    InputIcallParameterCount(&Input_Set_Custom_PropCompensateSensors),
    InputIcallParameterCount(&Input_Get_Custom_PropIsGyroAvailable),
    InputIcallParameterCount(&Input_CUSTOM_mainGyroIndex_Internal),
    InputIcallParameterCount(&Input_Get_Custom_PropBackButtonLeavesApp),
    InputIcallParameterCount(&Input_Set_Custom_PropBackButtonLeavesApp),
};
} // namespace

void ExportInputBindings()
{
    for (int i = 0; i < kInputIcallCount; ++i)
        RegisterScriptingInternalCall(s_Input_IcallNames[i], s_Input_IcallFuncs[i], s_Input_IcallParameterCounts[i]);
}
