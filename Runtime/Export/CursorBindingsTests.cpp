#include "Runtime/Export/CursorBindings.h"

#include <string>

#include "Runtime/Export/CoreBindingExporters.h"
#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Mono/MonoTestAssembly.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// The player's screen manager with the cursor wished visible and free for
// one test; its cursor state is put back.
struct CursorBindingsFixture
{
    ScreenManager& screen = GetScreenManager();
    const bool savedShow = screen.GetShowCursor();
    const CursorLockMode savedLock = screen.GetLockCursor();
    CursorBindingsFixture()
    {
        screen.SetShowCursor(true);
        screen.SetLockCursor(kCursorLockNone);
    }
    ~CursorBindingsFixture()
    {
        screen.SetLockCursor(savedLock);
        screen.SetShowCursor(savedShow);
    }
};

std::string CursorScriptText(MonoObject* result)
{
    return MonoStringToCpp(reinterpret_cast<MonoString*>(result)).c_str();
}
} // namespace

INTEGRATION_TEST_SUITE(CursorBindings)
{
    // The C# table: the visibility wish and the lock mode go to the screen
    // manager (a byte of 2 is true), a null texture restores the default
    // cursor.
    TEST_FIXTURE(CursorBindingsFixture, ScriptTable_VisibilityAndLockReachTheScreenManager)
    {
        CHECK_EQUAL("", CursorScriptText(TestScripts::CallStatic("CursorCalls", "Run", nullptr, 0)));
        CHECK(screen.GetShowCursor());
        CHECK_EQUAL(kCursorConfined, screen.GetLockCursor());
        // A locked or confined cursor is not drawn, whatever the wish.
        CHECK(!screen.IsCursorVisible());
    }

    TEST_FIXTURE(CursorBindingsFixture, WorkerThreadCall_IsRefusedWithTheMemberName)
    {
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "get_visible can only be called from the main thread.");
        const std::string outcome = CursorScriptText(TestScripts::CallStatic("CursorCalls", "WorkerCall", nullptr, 0));
        CHECK_EQUAL(0u,
                    outcome.find("KavexEngine.KavexException|get_visible can only be called from the main thread."));
    }

    TEST(Export_RegistersTheFiveCalls)
    {
        ExportCursorBindings();
        CHECK(FindScriptingInternalCall<int()>("KavexEngine.Cursor::get_lockState") ==
              &Cursor_Get_Custom_PropLockState);
        CHECK_EQUAL(3, GetScriptingInternalCallParameterCount("KavexEngine.Cursor::INTERNAL_CALL_SetCursor"));
        CHECK_EQUAL(1, GetScriptingInternalCallParameterCount("KavexEngine.Cursor::set_visible"));
    }
}
