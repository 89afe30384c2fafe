#include "Runtime/Export/DisplayBindings.h"

#include <cstring>

#include "Runtime/Export/BindingSupport.h"
#include "Runtime/Export/CoreBindingExporters.h"
#include "Runtime/Export/ScriptingInternalCalls.h"

#include "Runtime/Graphics/Display/DisplayManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
// Display.RecreateDisplayList(IntPtr[]): the display manager's list, as the
// scripts' Display class keeps it.
void SendDisplayListToScripts(const DisplayHandle* handles, int count)
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    if (common.intPtr == nullptr)
        return; // no scripting runtime loaded: nobody to tell
    ScriptingArrayPtr array = scripting_array_new(common.intPtr, sizeof(DisplayHandle), count);
    if (array == nullptr)
        return;
    if (count > 0)
        std::memcpy(scripting_array_element_ptr(array, 0, sizeof(DisplayHandle)), handles,
                    sizeof(DisplayHandle) * static_cast<size_t>(count));
    void* parameters[] = {array};
    CallStaticMonoMethod("Display", "KavexEngine", "RecreateDisplayList", parameters);
}

void InstallDisplayListReceiver(void*)
{
    KavexDisplayManager_SetDisplayListReceiver(&SendDisplayListToScripts);
}

void RemoveDisplayListReceiver(void*)
{
    KavexDisplayManager_SetDisplayListReceiver(nullptr);
}

RegisterRuntimeInitializeAndCleanup s_DisplayBindingsCallbacks(InstallDisplayListReceiver, RemoveDisplayListReceiver);
} // namespace

void Display_CUSTOM_GetSystemExtImpl(DisplayHandle display, int* width, int* height)
{
    ThreadAndSerializationSafeCheck("GetSystemExtImpl");
    KavexDisplayManager_DisplaySystemResolution(display, width, height);
}

void Display_CUSTOM_GetRenderingExtImpl(DisplayHandle display, int* width, int* height)
{
    ThreadAndSerializationSafeCheck("GetRenderingExtImpl");
    KavexDisplayManager_DisplayRenderingResolution(display, width, height);
}

void Display_CUSTOM_GetRenderingBuffersImpl(DisplayHandle display, ScriptingRenderBuffer* color,
                                            ScriptingRenderBuffer* depth)
{
    ThreadAndSerializationSafeCheck("GetRenderingBuffersImpl");
    KavexDisplayManager_DisplayRenderingBuffers(display, color != nullptr ? &color->surface : nullptr,
                                                depth != nullptr ? &depth->surface : nullptr);
}

void Display_CUSTOM_SetRenderingResolutionImpl(DisplayHandle display, int width, int height)
{
    ThreadAndSerializationSafeCheck("SetRenderingResolutionImpl");
    KavexDisplayManager_SetRenderingResolution(display, width, height);
}

void Display_CUSTOM_ActivateDisplayImpl(DisplayHandle display, int width, int height, int refreshRate)
{
    ThreadAndSerializationSafeCheck("ActivateDisplayImpl");
    KavexDisplayManager_ActivateDisplay(display, width, height, refreshRate);
}

int Display_CUSTOM_SetParamsImpl(DisplayHandle display, int param, int value, int, int)
{
    ThreadAndSerializationSafeCheck("SetParamsImpl");
    return KavexDisplayManager_SetDisplayParam(display, param, value) ? 1 : 0;
}

int Display_CUSTOM_RelativeMouseAtImpl(int x, int y, int* relativeX, int* relativeY)
{
    ThreadAndSerializationSafeCheck("RelativeMouseAtImpl");
    return KavexDisplayManager_RelativeMouseAt(x, y, relativeX, relativeY);
}

bool Display_CUSTOM_GetActiveImp(DisplayHandle display)
{
    ThreadAndSerializationSafeCheck("GetActiveImp");
    return KavexDisplayManager_DisplayActive(display);
}

void ExportDisplayBindings()
{
    RegisterScriptingInternalCall("KavexEngine.Display::GetSystemExtImpl", &Display_CUSTOM_GetSystemExtImpl);
    RegisterScriptingInternalCall("KavexEngine.Display::GetRenderingExtImpl", &Display_CUSTOM_GetRenderingExtImpl);
    RegisterScriptingInternalCall("KavexEngine.Display::GetRenderingBuffersImpl",
                                  &Display_CUSTOM_GetRenderingBuffersImpl);
    RegisterScriptingInternalCall("KavexEngine.Display::SetRenderingResolutionImpl",
                                  &Display_CUSTOM_SetRenderingResolutionImpl);
    RegisterScriptingInternalCall("KavexEngine.Display::ActivateDisplayImpl", &Display_CUSTOM_ActivateDisplayImpl);
    RegisterScriptingInternalCall("KavexEngine.Display::SetParamsImpl", &Display_CUSTOM_SetParamsImpl);
    RegisterScriptingInternalCall("KavexEngine.Display::RelativeMouseAtImpl", &Display_CUSTOM_RelativeMouseAtImpl);
    RegisterScriptingInternalCall("KavexEngine.Display::GetActiveImp", &Display_CUSTOM_GetActiveImp);
}
