#include <cstring>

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
