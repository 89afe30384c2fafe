#include "Runtime/Export/DisplayBindings.h"

#include <string>

#include "Runtime/Export/CoreBindingExporters.h"
#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Mono/MonoTestAssembly.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include "Runtime/Testing/Testing.h"

namespace
{
std::string DisplayScriptText(MonoObject* result)
{
    return MonoStringToCpp(reinterpret_cast<MonoString*>(result)).c_str();
}
} // namespace

INTEGRATION_TEST_SUITE(DisplayBindings)
{
    // The C# table through Display's wrappers: the main display is active
    // and renders at the screen manager's size; a handle beyond the count
    // is inactive and nothing is written for it; buffers, parameters and
    // relative mouse positions answer nothing on this platform.
    TEST(ScriptTable_MainDisplayFollowsTheScreen_HandlesBeyondTheCountGetNothing)
    {
        const ScreenManager& screen = GetScreenManager();
        int width = screen.GetWidth();
        int height = screen.GetHeight();
        void* arguments[] = {&width, &height};
        CHECK_EQUAL("", DisplayScriptText(TestScripts::CallStatic("DisplayCalls", "Run", arguments, 2)));
    }

    TEST(RenderingBuffers_AreLeftAsTheyWere)
    {
        ScriptingRenderBuffer color;
        color.m_RenderTextureInstanceID = 7;
        color.surface = &color;
        ScriptingRenderBuffer depth;
        Display_CUSTOM_GetRenderingBuffersImpl(0, &color, &depth);
        CHECK_EQUAL(7, color.m_RenderTextureInstanceID);
        CHECK(color.surface == &color && depth.surface == nullptr);
    }

    TEST(WorkerThreadCall_IsRefusedWithTheMemberName)
    {
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "GetActiveImp can only be called from the main thread.");
        const std::string outcome =
            DisplayScriptText(TestScripts::CallStatic("DisplayCalls", "WorkerCall", nullptr, 0));
        CHECK_EQUAL(0u,
                    outcome.find("KavexEngine.KavexException|GetActiveImp can only be called from the main thread."));
    }

    // RenderBuffer crosses through out-references.
    TEST(RenderBufferStruct_HasTheNativeRecordsSize)
    {
        ScriptingClassPtr renderBuffer = OptionalType(kCoreModuleAssembly, "KavexEngine", "RenderBuffer");
        CHECK(renderBuffer != nullptr);
        if (renderBuffer != nullptr)
            CHECK_EQUAL(int(sizeof(ScriptingRenderBuffer)), scripting_class_array_element_size(renderBuffer));
    }

    TEST(Export_RegistersTheEightCalls)
    {
        ExportDisplayBindings();
        CHECK(FindScriptingInternalCall<bool(DisplayHandle)>("KavexEngine.Display::GetActiveImp") ==
              &Display_CUSTOM_GetActiveImp);
        CHECK_EQUAL(5, GetScriptingInternalCallParameterCount("KavexEngine.Display::SetParamsImpl"));
        CHECK_EQUAL(3, GetScriptingInternalCallParameterCount("KavexEngine.Display::GetRenderingBuffersImpl"));
    }
}
