#pragma once

#include "Runtime/Logging/LogTypes.h"
#include "Runtime/Scripting/ScriptingTypes.h"

// The native end of script logging and of the script class Debug: the two
// calls of DebugLogHandler (core module) that put script messages and
// exceptions into the engine log, which may be called from any thread that
// runs script code (the context object is resolved on the main thread
// only), and Debug's ten calls, which pass the main-thread check first: the
// developer console through the immediate-mode GUI module (no effect, and
// hidden, without it), the build's debug flag, the log file, and the
// editor's debugging calls, which do nothing in the player.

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

struct Vector3f;
struct ColorRGBAf;

void Debug_CUSTOM_INTERNAL_CALL_DrawLine(const Vector3f* start, const Vector3f* end, const ColorRGBAf* color,
                                         float duration, unsigned char depthTest);
void Debug_CUSTOM_Break();
void Debug_CUSTOM_DebugBreak();
void Debug_CUSTOM_ClearDeveloperConsole();
bool Debug_Get_Custom_PropDeveloperConsoleVisible();
void Debug_Set_Custom_PropDeveloperConsoleVisible(unsigned char visible);
// The build settings' development-build flag; false without build settings.
bool Debug_Get_Custom_PropIsDebugBuild();
// Opens the current log file with the desktop's default application.
void Debug_CUSTOM_OpenConsoleFile();
void Debug_CUSTOM_GetDiagnosticSwitches(ScriptingObjectPtr switches);
void Debug_CUSTOM_SetDiagnosticSwitch(ScriptingStringPtr name, ScriptingObjectPtr value, unsigned char persist);

// Adds the calls to the internal-call table; RegisterAllInternalCalls
// does it before it hands the table to the runtime.
void ExportDebugBindings();
