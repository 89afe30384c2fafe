#include "Runtime/Export/ApplicationBindings.h"
#include "Runtime/Export/CoreBindingExporters.h"
#include "Runtime/Export/InputBindings.h"

#include <cstring>

#include "Modules/Input/InputSystemState.h"
#include "Runtime/BaseClasses/ObjectTestClasses.h"
#include "Runtime/Export/InputModuleBindings.h"
#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Mono/MonoTestAssembly.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include "Runtime/Testing/Testing.h"

namespace
{
const int kInputTestKeyA = 'a';

// An input manager in its context slot for one test; the slot is put back.
struct InputBindingsFixture : ObjectTestFixture
{
    Object* previous = GetManagerFromContext(ManagerContext::kInputManager);
    InputManager* input = Make<InputManager>();

    InputBindingsFixture() { SetManagerPtrInContext(ManagerContext::kInputManager, input); }
    ~InputBindingsFixture() { SetManagerPtrInContext(ManagerContext::kInputManager, previous); }
};

std::string InputScriptText(MonoObject* result)
{
    return MonoStringToCpp(reinterpret_cast<MonoString*>(result)).c_str();
}
} // namespace

INTEGRATION_TEST_SUITE(InputBindings)
{
    // The C# table of the group's calls: keys by code and name, buttons,
    // axes, the mouse, one-byte booleans, the absent sensors and their
    // index checks, all through the script's own declarations.
    TEST_FIXTURE(InputBindingsFixture, ScriptTable_EveryCallGivesItsResultOrException)
    {
        input->SetKeyState(kKeySpace, true);
        input->SetKeyState(kKeyFirstMouseButton + 6, true);
        input->SetKeyState(kInputTestKeyA, true);
        input->SetKeyState(kInputTestKeyA, false);
        input->SetMousePosition(Vector2f(3, 4));
        CHECK_EQUAL("", InputScriptText(TestScripts::CallStatic("InputCalls", "Run", nullptr, 0)));
    }

    TEST_FIXTURE(InputBindingsFixture, WorkerThreadCall_IsRefusedWithTheMemberName)
    {
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "GetKeyInt can only be called from the main thread.");
        static std::string s_Outcome;
        TestScripts::RunOnAttachedThread(
            [](void*) { s_Outcome = InputScriptText(TestScripts::CallStatic("InputCalls", "WorkerCall", nullptr, 0)); },
            nullptr);
        CHECK_EQUAL(0u,
                    s_Outcome.find("KavexEngine.KavexException|GetKeyInt can only be called from the main thread."));
    }

    TEST_FIXTURE(InputBindingsFixture, AxesButtonsAndProperties_ReadTheManager)
    {
        input->SetJoystickPosition(0, 0, 1.0f);
        input->EditAxes()[9].value = 0.5f;
        input->SetKeyState(kKeySpace, true);
        input->SetMousePosition(Vector2f(3, 4));
        input->AddMouseScroll(1, 2);
        input->SetInputString("hi");
        CHECK_EQUAL(0.5f, Input_CUSTOM_GetAxis(scripting_string_new("Horizontal")));
        CHECK_EQUAL(0.0f, Input_CUSTOM_GetAxisRaw(scripting_string_new("Nothing")));
        CHECK(Input_CUSTOM_GetButton(scripting_string_new("Jump")));
        CHECK(Input_CUSTOM_GetButtonDown(scripting_string_new("Jump")));
        CHECK(!Input_CUSTOM_GetButtonUp(scripting_string_new("Jump")));
        Vector3f position(9, 9, 9);
        Input_CUSTOM_INTERNAL_get_mousePosition(&position);
        CHECK(position.x == 3 && position.y == 4 && position.z == 0);
        Vector2f scroll;
        Input_CUSTOM_INTERNAL_get_mouseScrollDelta(&scroll);
        CHECK_EQUAL(2.0f, scroll.y);
        CHECK_EQUAL("hi", scripting_cpp_string_for(Input_Get_Custom_PropInputString()));
        CHECK(Input_Get_Custom_PropAnyKey() && Input_Get_Custom_PropAnyKeyDown());
        Input_Set_Custom_PropImeCompositionMode(2);
        Input_Set_Custom_PropEatKeyPressOnTextFieldFocus(0);
        Input_Set_Custom_PropSimulateMouseWithTouches(0);
        const Vector2f cursor(7, 8);
        Input_CUSTOM_INTERNAL_set_compositionCursorPos(&cursor);
        CHECK_EQUAL(2, input->GetIMECompositionMode());
        CHECK(!input->GetEatKeyPressOnTextFieldFocus() && !input->GetSimulateMouseWithTouches());
        Vector2f cursorRead;
        Input_CUSTOM_INTERNAL_get_compositionCursorPos(&cursorRead);
        CHECK_EQUAL(8.0f, cursorRead.y);

        Input_CUSTOM_ResetInputAxes();
        CHECK(!input->GetKey(kKeySpace));
        CHECK_EQUAL(0.0f, Input_CUSTOM_GetAxis(scripting_string_new("Horizontal")));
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
        CHECK(!Input_CUSTOM_GetKeyInt(kKeySpace));
        CHECK_EQUAL(0.0f, Input_CUSTOM_GetAxis(scripting_string_new("Horizontal")));
        CHECK_EQUAL("", scripting_cpp_string_for(Input_Get_Custom_PropInputString()));
        Vector3f position(9, 9, 9);
        Input_CUSTOM_INTERNAL_get_mousePosition(&position);
        CHECK(position.x == 0 && position.z == 0);
        Application_CUSTOM_Quit();
        Input_CUSTOM_ResetInputAxes();
        CHECK(exception == nullptr);
    }

    // A size field of 7 or 257 queues nothing; 8 and 20 queue that many
    // bytes.
    TEST(SendInput_QueuesRecordsOfEightTo256Bytes)
    {
        struct Case
        {
            int size;
            int queuedBytes;
        };
        const Case cases[] = {{7, 0}, {257, 0}, {8, 8}, {20, 20}};
        InputEventState& events = GetInputSystemState();
        for (const Case& entry : cases)
        {
            const int countBefore = events.GetMainThreadEventCount();
            const int bytesBefore = events.GetMainThreadEventBytes();
            void* arguments[] = {const_cast<int*>(&entry.size)};
            TestScripts::CallStatic("InputCalls", "SendHeader", arguments, 1);
            CHECK_EQUAL(entry.queuedBytes != 0 ? 1 : 0, events.GetMainThreadEventCount() - countBefore);
            CHECK_EQUAL(entry.queuedBytes, events.GetMainThreadEventBytes() - bytesBefore);
        }
    }

    // 19.101's order: the Input table's 70 calls and the module's five,
    // with the script-side parameter counts.
    TEST(Export_RegistersTheTableAndTheModuleCalls)
    {
        ExportInputBindings();
        ExportInputModuleBindings();
        ExportApplicationBindings();
        const char* const names[] = {"KavexEngine.Gyroscope::INTERNAL_CALL_rotationRate_Internal",
                                     "KavexEngine.LocationService::get_lastData",
                                     "KavexEngine.Compass::set_enabled",
                                     "KavexEngine.Input::GetKeyInt",
                                     "KavexEngine.Input::set_backButtonLeavesApp",
                                     "KavexEngineInternal.Input.NativeInputSystem::SendInput",
                                     "KavexEngineInternal.Input.NativeInputSystem::SetPollingFrequencyInternal",
                                     "KavexEngine.Application::Quit"};
        for (const char* name : names)
            CHECK_MSG(FindScriptingInternalCallFunction(name) != nullptr, name);
        CHECK(FindScriptingInternalCall<bool(int)>("KavexEngine.Input::GetKeyInt") == &Input_CUSTOM_GetKeyInt);
        CHECK_EQUAL(2, GetScriptingInternalCallParameterCount("KavexEngine.Compass::set_enabled"));
        CHECK_EQUAL(2, GetScriptingInternalCallParameterCount("KavexEngine.Input::INTERNAL_CALL_GetTouch"));
    }
}
