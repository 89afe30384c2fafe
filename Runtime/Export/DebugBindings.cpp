#include "Runtime/Export/DebugBindings.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/Logging/LogAssert.h"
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

void ExportDebugBindings()
{
    RegisterScriptingInternalCall("KavexEngine.DebugLogHandler::Internal_Log", &DebugLogHandler_CUSTOM_Internal_Log);
    RegisterScriptingInternalCall("KavexEngine.DebugLogHandler::Internal_LogException",
                                  &DebugLogHandler_CUSTOM_Internal_LogException);
}
