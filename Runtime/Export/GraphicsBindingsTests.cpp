#include "Runtime/Export/GraphicsBindings.h"

#include <string>

#include "Runtime/Export/CoreBindingExporters.h"
#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Mono/MonoTestAssembly.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// A new headless screen manager for one test (the batch-mode player's
// kind: a 640x480 window, nothing pending); the player's next one is made
// anew afterwards with the size it had.
struct ScreenBindingsFixture
{
    const int savedWidth = GetScreenManager().GetWidth();
    const int savedHeight = GetScreenManager().GetHeight();
    ScreenBindingsFixture() { InitScreenManager(); }
    ~ScreenBindingsFixture()
    {
        InitScreenManager();
        GetScreenManager().SetResolutionImmediate(savedWidth, savedHeight, false, 0);
    }
    ScreenManager& Screen() { return GetScreenManager(); }
};

std::string ScreenScriptText(MonoObject* result)
{
    return MonoStringToCpp(reinterpret_cast<MonoString*>(result)).c_str();
}
} // namespace

INTEGRATION_TEST_SUITE(GraphicsBindings)
{
    // The C# table: the headless screen's 640x480 (what the demo prints),
    // its one mode, the fixed answers, the recorded-only orientation and
    // the auto-rotation bits, each setter changing only its own.
    TEST_FIXTURE(ScreenBindingsFixture, ScreenTable_ReadsTheHeadlessScreen_AndItsOrientationBits)
    {
        CHECK_EQUAL("", ScreenScriptText(TestScripts::CallStatic("ScreenCalls", "Run", nullptr, 0)));
        CHECK_EQUAL(kScreenOrientationPortrait, Screen().GetRequestedOrientation());
        CHECK_EQUAL(kScreenOrientationLandscapeLeft, Screen().GetScreenOrientation());
    }

    // set_fullScreen compares with the pending state when there is one,
    // else with the present one, and records a request only on a change.
    TEST_FIXTURE(ScreenBindingsFixture, SetFullScreen_RequestsOnlyAChangeOfTheEffectiveState)
    {
        struct Case
        {
            bool presentFullScreen;
            int pending; // -1 none
            bool value;
            int pendingAfter;
        };
        const Case cases[] = {
            {false, -1, false, -1}, {false, -1, true, 1}, {true, -1, true, -1}, {true, -1, false, 0},
            {false, 1, true, 1},    {false, 1, false, 0}, {true, 0, false, 0},  {true, 0, true, 1},
        };
        for (const Case& test : cases)
        {
            InitScreenManager();
            Screen().SetResolutionImmediate(640, 480, test.presentFullScreen, 0);
            if (test.pending != -1)
                Screen().RequestSetFullscreen(test.pending == 1);
            unsigned char value = test.value;
            void* arguments[] = {&value};
            TestScripts::CallStatic("ScreenCalls", "SetFullScreen", arguments, 1);
            CHECK_EQUAL(test.pendingAfter, Screen().GetRequestedFullScreen());
            CHECK_EQUAL(test.presentFullScreen, Screen().IsFullScreen());
        }
    }

    // A resolution request is recorded unchecked; fullScreen reports the
    // present state until the player applies it, and a later
    // fullScreen = true finds the request already full screen.
    TEST_FIXTURE(ScreenBindingsFixture, SetResolution_IsRecorded_FullScreenStillReportsThePresent)
    {
        int width = 800, height = 600, rate = -7;
        unsigned char fullscreen = 1;
        void* arguments[] = {&width, &height, &fullscreen, &rate};
        TestScripts::CallStatic("ScreenCalls", "SetResolution", arguments, 4);
        CHECK(Screen().HasPendingResolution());
        CHECK_EQUAL(1, Screen().GetRequestedFullScreen());
        MonoObject* present = TestScripts::CallStatic("ScreenCalls", "FullScreen", nullptr, 0);
        CHECK(present != nullptr && *static_cast<unsigned char*>(mono_object_unbox(present)) == 0);
        CHECK(Screen().SetRequestedResolution());
        CHECK_EQUAL(800, Screen().GetWidth());
        CHECK_EQUAL(-7, Screen().GetCurrentResolution().refreshRate);
        CHECK(Screen().IsFullScreen());
    }

    // The size needs no main thread; every other member does.
    TEST_FIXTURE(ScreenBindingsFixture, WorkerThread_ReadsTheSize_AndIsRefusedTheRest)
    {
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "get_dpi can only be called from the main thread.");
        const std::string outcome = ScreenScriptText(TestScripts::CallStatic("ScreenCalls", "WorkerCalls", nullptr, 0));
        CHECK_EQUAL(
            0u, outcome.find("640x480;KavexEngine.KavexException|get_dpi can only be called from the main thread."));
    }

    // Resolution crosses by value in arrays and through an out-reference.
    TEST(ResolutionStruct_HasTheNativeRecordsSize)
    {
        ScriptingClassPtr resolution = OptionalType(kCoreModuleAssembly, "KavexEngine", "Resolution");
        CHECK(resolution != nullptr);
        if (resolution != nullptr)
            CHECK_EQUAL(int(sizeof(Resolution)), scripting_class_array_element_size(resolution));
    }

    TEST(Export_RegistersTheScreenRowsWithTheirParameterCounts)
    {
        ExportGraphicsBindings();
        CHECK(FindScriptingInternalCall<int()>("KavexEngine.Screen::get_width") == &Screen_Get_Custom_PropWidth);
        CHECK_EQUAL(4, GetScriptingInternalCallParameterCount("KavexEngine.Screen::SetResolution"));
        CHECK_EQUAL(1, GetScriptingInternalCallParameterCount("KavexEngine.Screen::INTERNAL_get_currentResolution"));
        CHECK_EQUAL(0, GetScriptingInternalCallParameterCount("KavexEngine.Screen::get_resolutions"));
    }
}
