#include "Runtime/BaseClasses/ObjectTestClasses.h"
#include "Runtime/Mono/MonoTestAssembly.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include "Runtime/Export/ApplicationBindings.h"
#include "Runtime/Export/CoreBindingExporters.h"
#include "Runtime/Export/InputBindings.h"
#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// An input manager in its context slot for one test; the slot is put back.
struct InputBindingsFixture : ObjectTestFixture
{
    Object* previous = GetManagerFromContext(ManagerContext::kInputManager);
    InputManager* input = Make<InputManager>();

    InputBindingsFixture() { SetManagerPtrInContext(ManagerContext::kInputManager, input); }
    ~InputBindingsFixture() { SetManagerPtrInContext(ManagerContext::kInputManager, previous); }
};

core::string InputBindingsExceptionText(ScriptingExceptionPtr exception)
{
    return exception == nullptr ? core::string("none") : TestScripts::ExceptionMessage(exception);
}
} // namespace

UNIT_TEST_SUITE(InputBindings)
{
    TEST_FIXTURE(InputBindingsFixture, KeyCodes_ZeroIsFalse_OutOfRangeRaises)
    {
        input->SetKeyState(kKeySpace, true);
        struct Case
        {
            int key;
            bool held;
            const char* exception;
        };
        const Case cases[] = {{kKeySpace, true, "none"},
                              {0, false, "none"},
                              {569, false, "none"},
                              {570, false, "Invalid KeyCode enum."},
                              {-1, false, "Invalid KeyCode enum."}};
        for (const Case& entry : cases)
        {
            ScriptingExceptionPtr exception = nullptr;
            CHECK_EQUAL(entry.held, Input_CUSTOM_GetKeyInt(entry.key, &exception));
            CHECK_EQUAL(entry.exception, InputBindingsExceptionText(exception));
            exception = nullptr;
            CHECK_EQUAL(entry.held, Input_CUSTOM_GetKeyDownInt(entry.key, &exception));
            CHECK_EQUAL(entry.exception, InputBindingsExceptionText(exception));
            exception = nullptr;
            CHECK(!Input_CUSTOM_GetKeyUpInt(entry.key, &exception));
            CHECK_EQUAL(entry.exception, InputBindingsExceptionText(exception));
        }
    }

    TEST_FIXTURE(InputBindingsFixture, KeyNames_AreExact_UnknownNamesRaise)
    {
        input->SetKeyState(kKeySpace, true);
        ScriptingExceptionPtr exception = nullptr;
        CHECK(Input_CUSTOM_GetKeyString(scripting_string_new("space"), &exception));
        CHECK(Input_CUSTOM_GetKeyDownString(scripting_string_new("space"), &exception));
        CHECK(!Input_CUSTOM_GetKeyUpString(scripting_string_new("space"), &exception));
        CHECK(exception == nullptr);
        CHECK(!Input_CUSTOM_GetKeyString(scripting_string_new("Space"), &exception));
        CHECK_EQUAL("Input Key named: Space is unknown", InputBindingsExceptionText(exception));
        exception = nullptr;
        CHECK(!Input_CUSTOM_GetKeyDownString(nullptr, &exception));
        CHECK_EQUAL("Input Key named:  is unknown", InputBindingsExceptionText(exception));
    }

    TEST_FIXTURE(InputBindingsFixture, MouseButtons_ZeroToSix)
    {
        input->SetKeyState(kKeyFirstMouseButton + 6, true);
        ScriptingExceptionPtr exception = nullptr;
        CHECK(Input_CUSTOM_GetMouseButton(6, &exception));
        CHECK(Input_CUSTOM_GetMouseButtonDown(6, &exception));
        CHECK(!Input_CUSTOM_GetMouseButtonUp(0, &exception));
        CHECK(exception == nullptr);
        for (int button : {-1, 7})
        {
            exception = nullptr;
            CHECK(!Input_CUSTOM_GetMouseButton(button, &exception));
            CHECK_EQUAL("Invalid mouse button index.", InputBindingsExceptionText(exception));
        }
    }

    TEST_FIXTURE(InputBindingsFixture, AxesButtonsAndProperties_ReadTheManager)
    {
        ScriptingExceptionPtr exception = nullptr;
        input->SetJoystickPosition(0, 0, 1.0f);
        input->EditAxes()[9].value = 0.5f;
        input->SetKeyState(kKeySpace, true);
        input->SetMousePosition(Vector2f(3, 4));
        input->AddMouseScroll(1, 2);
        input->SetInputString("hi");
        CHECK_EQUAL(0.5f, Input_CUSTOM_GetAxis(scripting_string_new("Horizontal"), &exception));
        CHECK_EQUAL(0.0f, Input_CUSTOM_GetAxisRaw(scripting_string_new("Nothing"), &exception));
        CHECK(Input_CUSTOM_GetButton(scripting_string_new("Jump"), &exception));
        CHECK(Input_CUSTOM_GetButtonDown(scripting_string_new("Jump"), &exception));
        CHECK(!Input_CUSTOM_GetButtonUp(scripting_string_new("Jump"), &exception));
        const Vector3f position = Input_Get_Custom_PropMousePosition(&exception);
        CHECK(position.x == 3 && position.y == 4 && position.z == 0);
        CHECK_EQUAL(2.0f, Input_Get_Custom_PropMouseScrollDelta(&exception).y);
        CHECK_EQUAL("hi", scripting_cpp_string_for(Input_Get_Custom_PropInputString(&exception)));
        CHECK(Input_Get_Custom_PropAnyKey(&exception) && Input_Get_Custom_PropAnyKeyDown(&exception));
        Input_Set_Custom_PropImeCompositionMode(2, &exception);
        Input_Set_Custom_PropEatKeyPressOnTextFieldFocus(false, &exception);
        Input_Set_Custom_PropSimulateMouseWithTouches(false, &exception);
        Input_Set_Custom_PropCompositionCursorPos(Vector2f(7, 8), &exception);
        CHECK_EQUAL(2, input->GetIMECompositionMode());
        CHECK(!input->GetEatKeyPressOnTextFieldFocus() && !input->GetSimulateMouseWithTouches());
        CHECK_EQUAL(8.0f, Input_Get_Custom_PropCompositionCursorPos(&exception).y);
        CHECK(exception == nullptr);

        Input_CUSTOM_ResetInputAxes(&exception);
        CHECK(!input->GetKey(kKeySpace));
        CHECK_EQUAL(0.0f, Input_CUSTOM_GetAxis(scripting_string_new("Horizontal"), &exception));
    }

    TEST_FIXTURE(InputBindingsFixture, Application_QuitAndCancelQuit_SetAndClearBothFlags)
    {
        Application_CUSTOM_Quit();
        CHECK(input->GetQuitRequested() && input->GetShouldQuit());
        Application_CUSTOM_CancelQuit();
        CHECK(!input->GetQuitRequested() && !input->GetShouldQuit());
    }

    TEST_FIXTURE(InputBindingsFixture, WithoutAManager_QueriesAnswerNeutrally)
    {
        SetManagerPtrInContext(ManagerContext::kInputManager, nullptr);
        ScriptingExceptionPtr exception = nullptr;
        CHECK(!Input_CUSTOM_GetKeyInt(kKeySpace, &exception));
        CHECK_EQUAL(0.0f, Input_CUSTOM_GetAxis(scripting_string_new("Horizontal"), &exception));
        CHECK_EQUAL("", scripting_cpp_string_for(Input_Get_Custom_PropInputString(&exception)));
        Application_CUSTOM_Quit();
        Input_CUSTOM_ResetInputAxes(&exception);
        CHECK(exception == nullptr);
    }

    TEST(Export_RegistersEveryCallByName)
    {
        ExportInputBindings();
        ExportApplicationBindings();
        const char* const names[] = {"KavexEngine.Input::GetKeyInt",
                                     "KavexEngine.Input::GetKeyUpString",
                                     "KavexEngine.Input::GetMouseButtonUp",
                                     "KavexEngine.Input::GetAxisRaw",
                                     "KavexEngine.Input::ResetInputAxes",
                                     "KavexEngine.Input::get_mousePosition",
                                     "KavexEngine.Input::set_imeCompositionMode",
                                     "KavexEngine.Input::get_anyKeyDown",
                                     "KavexEngine.Application::Quit",
                                     "KavexEngine.Application::CancelQuit"};
        for (const char* name : names)
            CHECK_MSG(FindScriptingInternalCallFunction(name) != nullptr, name);
        CHECK(FindScriptingInternalCall<bool(int, ScriptingExceptionPtr*)>("KavexEngine.Input::GetKeyInt") ==
              &Input_CUSTOM_GetKeyInt);
    }
}
