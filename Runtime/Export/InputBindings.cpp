#include "Runtime/Export/InputBindings.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"

#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/PlatformInput.h"
#include "Runtime/Scripting/ThreadAndSerializationSafeCheck.h"
#include "Runtime/Utilities/Format.h"

namespace
{
// The thread and serialization safety check of every Input call: a call
// refused by it raises into the script and does not return.
bool InputCallOnMainThread(const char* call, ScriptingExceptionPtr*)
{
    ThreadAndSerializationSafeCheck(call);
    return true;
}

// The manager for a script call that passed the safety check; null before
// the manager exists.
InputManager* InputForScriptCall(const char* call, ScriptingExceptionPtr* exception)
{
    return InputCallOnMainThread(call, exception) ? GetInputManagerPtr() : nullptr;
}

enum InputKeyQuery
{
    kInputKeyHeld,
    kInputKeyDown,
    kInputKeyUp
};

bool QueryInputKey(const InputManager& input, int key, InputKeyQuery query)
{
    switch (query)
    {
        case kInputKeyHeld:
            return input.GetKey(key);
        case kInputKeyDown:
            return input.GetKeyDown(key);
        default:
            return input.GetKeyUp(key);
    }
}

bool InputKeyByCode(int key, InputKeyQuery query, const char* call, ScriptingExceptionPtr* exception)
{
    if (!InputCallOnMainThread(call, exception) || key == 0)
        return false;
    if (key < 0 || key >= kKeyCodeCount)
    {
        *exception = Scripting::CreateArgumentException("Invalid KeyCode enum.");
        return false;
    }
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && QueryInputKey(*input, key, query);
}

bool InputKeyByName(ScriptingStringPtr name, InputKeyQuery query, const char* call, ScriptingExceptionPtr* exception)
{
    if (!InputCallOnMainThread(call, exception))
        return false;
    const core::string text = scripting_cpp_string_for(name);
    const int key = StringToKey(text);
    if (key == 0)
    {
        *exception = Scripting::CreateArgumentException("Input Key named: %s is unknown", text.c_str());
        return false;
    }
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && QueryInputKey(*input, key, query);
}

bool InputMouseButton(int button, InputKeyQuery query, const char* call, ScriptingExceptionPtr* exception)
{
    if (!InputCallOnMainThread(call, exception))
        return false;
    if (button < 0 || button >= kMouseButtonCount)
    {
        *exception = Scripting::CreateArgumentException("Invalid mouse button index.");
        return false;
    }
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && QueryInputKey(*input, kKeyFirstMouseButton + button, query);
}
} // namespace

bool Input_CUSTOM_GetKeyInt(int key, ScriptingExceptionPtr* exception)
{
    return InputKeyByCode(key, kInputKeyHeld, "GetKeyInt", exception);
}

bool Input_CUSTOM_GetKeyDownInt(int key, ScriptingExceptionPtr* exception)
{
    return InputKeyByCode(key, kInputKeyDown, "GetKeyDownInt", exception);
}

bool Input_CUSTOM_GetKeyUpInt(int key, ScriptingExceptionPtr* exception)
{
    return InputKeyByCode(key, kInputKeyUp, "GetKeyUpInt", exception);
}

bool Input_CUSTOM_GetKeyString(ScriptingStringPtr name, ScriptingExceptionPtr* exception)
{
    return InputKeyByName(name, kInputKeyHeld, "GetKeyString", exception);
}

bool Input_CUSTOM_GetKeyDownString(ScriptingStringPtr name, ScriptingExceptionPtr* exception)
{
    return InputKeyByName(name, kInputKeyDown, "GetKeyDownString", exception);
}

bool Input_CUSTOM_GetKeyUpString(ScriptingStringPtr name, ScriptingExceptionPtr* exception)
{
    return InputKeyByName(name, kInputKeyUp, "GetKeyUpString", exception);
}

bool Input_CUSTOM_GetMouseButton(int button, ScriptingExceptionPtr* exception)
{
    return InputMouseButton(button, kInputKeyHeld, "GetMouseButton", exception);
}

bool Input_CUSTOM_GetMouseButtonDown(int button, ScriptingExceptionPtr* exception)
{
    return InputMouseButton(button, kInputKeyDown, "GetMouseButtonDown", exception);
}

bool Input_CUSTOM_GetMouseButtonUp(int button, ScriptingExceptionPtr* exception)
{
    return InputMouseButton(button, kInputKeyUp, "GetMouseButtonUp", exception);
}

float Input_CUSTOM_GetAxis(ScriptingStringPtr name, ScriptingExceptionPtr* exception)
{
    InputManager* input = InputForScriptCall("GetAxis", exception);
    return input != nullptr ? input->GetAxis(scripting_cpp_string_for(name)) : 0.0f;
}

float Input_CUSTOM_GetAxisRaw(ScriptingStringPtr name, ScriptingExceptionPtr* exception)
{
    InputManager* input = InputForScriptCall("GetAxisRaw", exception);
    return input != nullptr ? input->GetAxisRaw(scripting_cpp_string_for(name)) : 0.0f;
}

bool Input_CUSTOM_GetButton(ScriptingStringPtr name, ScriptingExceptionPtr* exception)
{
    InputManager* input = InputForScriptCall("GetButton", exception);
    return input != nullptr && input->GetButton(scripting_cpp_string_for(name));
}

bool Input_CUSTOM_GetButtonDown(ScriptingStringPtr name, ScriptingExceptionPtr* exception)
{
    InputManager* input = InputForScriptCall("GetButtonDown", exception);
    return input != nullptr && input->GetButtonDown(scripting_cpp_string_for(name));
}

bool Input_CUSTOM_GetButtonUp(ScriptingStringPtr name, ScriptingExceptionPtr* exception)
{
    InputManager* input = InputForScriptCall("GetButtonUp", exception);
    return input != nullptr && input->GetButtonUp(scripting_cpp_string_for(name));
}

void Input_CUSTOM_ResetInputAxes(ScriptingExceptionPtr* exception)
{
    if (InputCallOnMainThread("ResetInputAxes", exception))
        ResetInput();
}

Vector3f Input_Get_Custom_PropMousePosition(ScriptingExceptionPtr* exception)
{
    InputManager* input = InputForScriptCall("get_mousePosition", exception);
    if (input == nullptr)
        return Vector3f(0, 0, 0);
    return Vector3f(input->GetMousePosition().x, input->GetMousePosition().y, 0);
}

Vector2f Input_Get_Custom_PropMouseScrollDelta(ScriptingExceptionPtr* exception)
{
    InputManager* input = InputForScriptCall("get_mouseScrollDelta", exception);
    return input != nullptr ? input->GetMouseScrollDelta() : Vector2f(0, 0);
}

ScriptingStringPtr Input_Get_Custom_PropInputString(ScriptingExceptionPtr* exception)
{
    InputManager* input = InputForScriptCall("get_inputString", exception);
    return scripting_string_new(input != nullptr ? input->GetInputString().c_str() : "");
}

ScriptingStringPtr Input_Get_Custom_PropCompositionString(ScriptingExceptionPtr* exception)
{
    InputManager* input = InputForScriptCall("get_compositionString", exception);
    return scripting_string_new(input != nullptr ? input->GetCompositionString().c_str() : "");
}

Vector2f Input_Get_Custom_PropCompositionCursorPos(ScriptingExceptionPtr* exception)
{
    InputManager* input = InputForScriptCall("get_compositionCursorPos", exception);
    return input != nullptr ? input->GetTextFieldCursorPos() : Vector2f(0, 0);
}

void Input_Set_Custom_PropCompositionCursorPos(Vector2f position, ScriptingExceptionPtr* exception)
{
    if (InputManager* input = InputForScriptCall("set_compositionCursorPos", exception))
        input->SetTextFieldCursorPos(position);
}

int Input_Get_Custom_PropImeCompositionMode(ScriptingExceptionPtr* exception)
{
    InputManager* input = InputForScriptCall("get_imeCompositionMode", exception);
    return input != nullptr ? input->GetIMECompositionMode() : 0;
}

void Input_Set_Custom_PropImeCompositionMode(int mode, ScriptingExceptionPtr* exception)
{
    if (InputManager* input = InputForScriptCall("set_imeCompositionMode", exception))
        input->SetIMECompositionMode(mode);
}

bool Input_Get_Custom_PropImeIsSelected(ScriptingExceptionPtr* exception)
{
    InputManager* input = InputForScriptCall("get_imeIsSelected", exception);
    return input != nullptr && input->GetIMEIsSelected();
}

bool Input_Get_Custom_PropEatKeyPressOnTextFieldFocus(ScriptingExceptionPtr* exception)
{
    InputManager* input = InputForScriptCall("get_eatKeyPressOnTextFieldFocus", exception);
    return input != nullptr && input->GetEatKeyPressOnTextFieldFocus();
}

void Input_Set_Custom_PropEatKeyPressOnTextFieldFocus(bool eat, ScriptingExceptionPtr* exception)
{
    if (InputManager* input = InputForScriptCall("set_eatKeyPressOnTextFieldFocus", exception))
        input->SetEatKeyPressOnTextFieldFocus(eat);
}

bool Input_Get_Custom_PropSimulateMouseWithTouches(ScriptingExceptionPtr* exception)
{
    InputManager* input = InputForScriptCall("get_simulateMouseWithTouches", exception);
    return input != nullptr && input->GetSimulateMouseWithTouches();
}

void Input_Set_Custom_PropSimulateMouseWithTouches(bool simulate, ScriptingExceptionPtr* exception)
{
    if (InputManager* input = InputForScriptCall("set_simulateMouseWithTouches", exception))
        input->SetSimulateMouseWithTouches(simulate);
}

bool Input_Get_Custom_PropAnyKey(ScriptingExceptionPtr* exception)
{
    InputManager* input = InputForScriptCall("get_anyKey", exception);
    return input != nullptr && input->GetAnyKey();
}

bool Input_Get_Custom_PropAnyKeyDown(ScriptingExceptionPtr* exception)
{
    InputManager* input = InputForScriptCall("get_anyKeyDown", exception);
    return input != nullptr && input->GetAnyKeyThisFrame();
}

void ExportInputBindings()
{
    RegisterScriptingInternalCall("KavexEngine.Input::GetKeyInt", &Input_CUSTOM_GetKeyInt);
    RegisterScriptingInternalCall("KavexEngine.Input::GetKeyDownInt", &Input_CUSTOM_GetKeyDownInt);
    RegisterScriptingInternalCall("KavexEngine.Input::GetKeyUpInt", &Input_CUSTOM_GetKeyUpInt);
    RegisterScriptingInternalCall("KavexEngine.Input::GetKeyString", &Input_CUSTOM_GetKeyString);
    RegisterScriptingInternalCall("KavexEngine.Input::GetKeyDownString", &Input_CUSTOM_GetKeyDownString);
    RegisterScriptingInternalCall("KavexEngine.Input::GetKeyUpString", &Input_CUSTOM_GetKeyUpString);
    RegisterScriptingInternalCall("KavexEngine.Input::GetMouseButton", &Input_CUSTOM_GetMouseButton);
    RegisterScriptingInternalCall("KavexEngine.Input::GetMouseButtonDown", &Input_CUSTOM_GetMouseButtonDown);
    RegisterScriptingInternalCall("KavexEngine.Input::GetMouseButtonUp", &Input_CUSTOM_GetMouseButtonUp);
    RegisterScriptingInternalCall("KavexEngine.Input::GetAxis", &Input_CUSTOM_GetAxis);
    RegisterScriptingInternalCall("KavexEngine.Input::GetAxisRaw", &Input_CUSTOM_GetAxisRaw);
    RegisterScriptingInternalCall("KavexEngine.Input::GetButton", &Input_CUSTOM_GetButton);
    RegisterScriptingInternalCall("KavexEngine.Input::GetButtonDown", &Input_CUSTOM_GetButtonDown);
    RegisterScriptingInternalCall("KavexEngine.Input::GetButtonUp", &Input_CUSTOM_GetButtonUp);
    RegisterScriptingInternalCall("KavexEngine.Input::ResetInputAxes", &Input_CUSTOM_ResetInputAxes);
    RegisterScriptingInternalCall("KavexEngine.Input::get_mousePosition", &Input_Get_Custom_PropMousePosition);
    RegisterScriptingInternalCall("KavexEngine.Input::get_mouseScrollDelta", &Input_Get_Custom_PropMouseScrollDelta);
    RegisterScriptingInternalCall("KavexEngine.Input::get_inputString", &Input_Get_Custom_PropInputString);
    RegisterScriptingInternalCall("KavexEngine.Input::get_compositionString", &Input_Get_Custom_PropCompositionString);
    RegisterScriptingInternalCall("KavexEngine.Input::get_compositionCursorPos",
                                  &Input_Get_Custom_PropCompositionCursorPos);
    RegisterScriptingInternalCall("KavexEngine.Input::set_compositionCursorPos",
                                  &Input_Set_Custom_PropCompositionCursorPos);
    RegisterScriptingInternalCall("KavexEngine.Input::get_imeCompositionMode",
                                  &Input_Get_Custom_PropImeCompositionMode);
    RegisterScriptingInternalCall("KavexEngine.Input::set_imeCompositionMode",
                                  &Input_Set_Custom_PropImeCompositionMode);
    RegisterScriptingInternalCall("KavexEngine.Input::get_imeIsSelected", &Input_Get_Custom_PropImeIsSelected);
    RegisterScriptingInternalCall("KavexEngine.Input::get_eatKeyPressOnTextFieldFocus",
                                  &Input_Get_Custom_PropEatKeyPressOnTextFieldFocus);
    RegisterScriptingInternalCall("KavexEngine.Input::set_eatKeyPressOnTextFieldFocus",
                                  &Input_Set_Custom_PropEatKeyPressOnTextFieldFocus);
    RegisterScriptingInternalCall("KavexEngine.Input::get_simulateMouseWithTouches",
                                  &Input_Get_Custom_PropSimulateMouseWithTouches);
    RegisterScriptingInternalCall("KavexEngine.Input::set_simulateMouseWithTouches",
                                  &Input_Set_Custom_PropSimulateMouseWithTouches);
    RegisterScriptingInternalCall("KavexEngine.Input::get_anyKey", &Input_Get_Custom_PropAnyKey);
    RegisterScriptingInternalCall("KavexEngine.Input::get_anyKeyDown", &Input_Get_Custom_PropAnyKeyDown);
}
