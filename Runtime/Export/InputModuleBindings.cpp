#include "Runtime/Export/InputModuleBindings.h"

#include <cstdint>

#include "Modules/Input/InputModule.h"
#include "Modules/Input/InputSystemState.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Scripting/ThreadAndSerializationSafeCheck.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"

double NativeInputSystem_Get_Custom_PropZeroEventTime()
{
    ThreadAndSerializationSafeCheck("get_zeroEventTime");
    const TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetRealZeroTime() : 0.0;
}

void NativeInputSystem_CUSTOM_SendInput(const void* event)
{
    if (event != nullptr)
        QueueInputEvent(static_cast<const uint8_t*>(event));
}

ScriptingStringPtr NativeInputSystem_CUSTOM_GetDeviceConfiguration(int)
{
    ThreadAndSerializationSafeCheck("GetDeviceConfiguration");
    return nullptr;
}

ScriptingStringPtr NativeInputSystem_CUSTOM_GetControlConfiguration(int deviceId, int controlIndex)
{
    ThreadAndSerializationSafeCheck("GetControlConfiguration");
    core::string configuration;
    if (!FetchInputControlConfiguration(deviceId, controlIndex, configuration))
        return nullptr;
    return scripting_string_new(configuration);
}

void NativeInputSystem_CUSTOM_SetPollingFrequencyInternal(float hertz)
{
    ThreadAndSerializationSafeCheck("SetPollingFrequencyInternal");
    SetInputPollingFrequency(hertz);
}

void ExportInputModuleBindings()
{
    RegisterScriptingInternalCall("KavexEngineInternal.Input.NativeInputSystem::get_zeroEventTime",
                                  &NativeInputSystem_Get_Custom_PropZeroEventTime);
    RegisterScriptingInternalCall("KavexEngineInternal.Input.NativeInputSystem::SendInput",
                                  &NativeInputSystem_CUSTOM_SendInput);
    RegisterScriptingInternalCall("KavexEngineInternal.Input.NativeInputSystem::GetDeviceConfiguration",
                                  &NativeInputSystem_CUSTOM_GetDeviceConfiguration);
    RegisterScriptingInternalCall("KavexEngineInternal.Input.NativeInputSystem::GetControlConfiguration",
                                  &NativeInputSystem_CUSTOM_GetControlConfiguration);
    RegisterScriptingInternalCall("KavexEngineInternal.Input.NativeInputSystem::SetPollingFrequencyInternal",
                                  &NativeInputSystem_CUSTOM_SetPollingFrequencyInternal);
}

namespace
{
// Hands the exporter to the input module before start-up, so that the
// module's registration callback runs it.
struct InputModuleBindingsInstaller
{
    InputModuleBindingsInstaller() { SetInputModuleBindingsExporter(&ExportInputModuleBindings); }
} gInputModuleBindingsInstaller;
} // namespace
