#pragma once

#include "Runtime/Logging/LogTypes.h"
#include "Runtime/Scripting/ScriptingTypes.h"

// The native end of script logging: the two internal calls of the script
// class DebugLogHandler (core module) that put script messages and
// exceptions into the engine log. Both may be called from any thread that
// runs script code; the context object is resolved on the main thread only.

// The flags of a script log entry of log type `level` (the script's LogType:
// 0 error, 1 assert, 2 warning, 3 log, 4 exception), each with
// kLogFlagFromScript; any other level gives the assert kind.
LogMessageFlags LogTypeToScriptLogFlags(int level);

// "KavexEngine.DebugLogHandler::Internal_Log": logs `message` (null: the
// empty text) with the flags of `level`, attached to the native object of
// `context` when there is one and the call runs on the main thread.
void DebugLogHandler_CUSTOM_Internal_Log(int level, ScriptingStringPtr message, ScriptingObjectPtr context);
// "KavexEngine.DebugLogHandler::Internal_LogException": logs the exception
// once with its managed stack trace, attached as Internal_Log attaches.
void DebugLogHandler_CUSTOM_Internal_LogException(ScriptingExceptionPtr exception, ScriptingObjectPtr context);

// Adds the calls to the internal-call table; RegisterAllInternalCalls
// does it before it hands the table to the runtime.
void ExportDebugBindings();
