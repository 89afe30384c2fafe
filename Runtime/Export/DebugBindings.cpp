#include "Runtime/Export/DebugBindings.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Export/BindingSupport.h"
#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/GameCode/ModuleInterfaces.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Threads/Thread.h"

namespace
{
// The file and line the script log entries name as their native origin.
const char* const kDebugBindingsFile = "artifacts/generated/common/runtime/DebugBindings.gen";
const int kDebugBindingsLine = 51;

// Native objects belong to the main thread: elsewhere the entry goes
// without its context.
int ContextInstanceID(ScriptingObjectPtr context)
{
    if (context == nullptr || !Thread::CurrentThreadIsMainThread())
        return 0;
    Object* native = Scripting::GetCachedPtrFromScriptingWrapper(context);
    return native != nullptr ? native->GetInstanceID() : 0;
}
} // namespace

LogMessageFlags LogTypeToScriptLogFlags(int level)
{
    static const LogMessageFlags kFlagsByLevel[] = {kLogFlagScriptingError, kLogFlagScriptingAssert,
                                                    kLogFlagScriptingWarning, kLogFlagScriptingLog,
                                                    kLogFlagScriptingException};
    const LogMessageFlags kind = level >= 0 && level < int(sizeof(kFlagsByLevel) / sizeof(kFlagsByLevel[0]))
                                     ? kFlagsByLevel[level]
                                     : kLogFlagScriptingAssert;
    return LogMessageFlags(kind | kLogFlagFromScript);
}

void DebugLogHandler_CUSTOM_Internal_Log(int level, ScriptingStringPtr message, ScriptingObjectPtr context)
{
    const core::string text = message != nullptr ? MonoStringToCpp(message) : core::string();
    DebugStringToFile(text, 0, kDebugBindingsFile, kDebugBindingsLine, LogTypeToScriptLogFlags(level),
                      ContextInstanceID(context));
}

void DebugLogHandler_CUSTOM_Internal_LogException(ScriptingExceptionPtr exception, ScriptingObjectPtr context)
{
    Scripting::LogException(exception, ContextInstanceID(context), nullptr);
}

void Debug_CUSTOM_INTERNAL_CALL_DrawLine(const Vector3f*, const Vector3f*, const ColorRGBAf*, float, unsigned char)
{
    ThreadAndSerializationSafeCheck("INTERNAL_CALL_DrawLine");
}

void Debug_CUSTOM_Break()
{
    ThreadAndSerializationSafeCheck("Break");
}

void Debug_CUSTOM_DebugBreak()
{
    ThreadAndSerializationSafeCheck("DebugBreak");
}

void Debug_CUSTOM_ClearDeveloperConsole()
{
    ThreadAndSerializationSafeCheck("ClearDeveloperConsole");
    if (IIMGUI* gui = GetIIMGUI())
        gui->ClearDeveloperConsole();
}

bool Debug_Get_Custom_PropDeveloperConsoleVisible()
{
    ThreadAndSerializationSafeCheck("get_developerConsoleVisible");
    const IIMGUI* gui = GetIIMGUI();
    return gui != nullptr && gui->IsDeveloperConsoleVisible();
}

void Debug_Set_Custom_PropDeveloperConsoleVisible(unsigned char visible)
{
    ThreadAndSerializationSafeCheck("set_developerConsoleVisible");
    if (IIMGUI* gui = GetIIMGUI())
        gui->SetDeveloperConsoleVisible(Bindings::FromScriptBool(visible));
}

bool Debug_Get_Custom_PropIsDebugBuild()
{
    ThreadAndSerializationSafeCheck("get_isDebugBuild");
    const BuildSettings* settings = GetBuildSettingsPtr();
    return settings != nullptr && settings->isDebugBuild;
}

void Debug_CUSTOM_OpenConsoleFile()
{
    ThreadAndSerializationSafeCheck("OpenConsoleFile");
    DeveloperConsole_OpenConsoleFile();
}

void Debug_CUSTOM_GetDiagnosticSwitches(ScriptingObjectPtr)
{
    ThreadAndSerializationSafeCheck("GetDiagnosticSwitches");
}

void Debug_CUSTOM_SetDiagnosticSwitch(ScriptingStringPtr, ScriptingObjectPtr, unsigned char)
{
    ThreadAndSerializationSafeCheck("SetDiagnosticSwitch");
}

void ExportDebugBindings()
{
    RegisterScriptingInternalCall("KavexEngine.DebugLogHandler::Internal_Log", &DebugLogHandler_CUSTOM_Internal_Log);
    RegisterScriptingInternalCall("KavexEngine.DebugLogHandler::Internal_LogException",
                                  &DebugLogHandler_CUSTOM_Internal_LogException);
    RegisterScriptingInternalCall("KavexEngine.Debug::INTERNAL_CALL_DrawLine", &Debug_CUSTOM_INTERNAL_CALL_DrawLine);
    RegisterScriptingInternalCall("KavexEngine.Debug::Break", &Debug_CUSTOM_Break);
    RegisterScriptingInternalCall("KavexEngine.Debug::DebugBreak", &Debug_CUSTOM_DebugBreak);
    RegisterScriptingInternalCall("KavexEngine.Debug::ClearDeveloperConsole", &Debug_CUSTOM_ClearDeveloperConsole);
    RegisterScriptingInternalCall("KavexEngine.Debug::get_developerConsoleVisible",
                                  &Debug_Get_Custom_PropDeveloperConsoleVisible);
    RegisterScriptingInternalCall("KavexEngine.Debug::set_developerConsoleVisible",
                                  &Debug_Set_Custom_PropDeveloperConsoleVisible);
    RegisterScriptingInternalCall("KavexEngine.Debug::get_isDebugBuild", &Debug_Get_Custom_PropIsDebugBuild);
    RegisterScriptingInternalCall("KavexEngine.Debug::OpenConsoleFile", &Debug_CUSTOM_OpenConsoleFile);
    RegisterScriptingInternalCall("KavexEngine.Debug::GetDiagnosticSwitches", &Debug_CUSTOM_GetDiagnosticSwitches);
    RegisterScriptingInternalCall("KavexEngine.Debug::SetDiagnosticSwitch", &Debug_CUSTOM_SetDiagnosticSwitch);
}
