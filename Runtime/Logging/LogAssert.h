#pragma once

#include <cstddef>

#include "Runtime/Core/Containers/StringFwd.h"
#include "Runtime/Logging/Assertions.h"
#include "Runtime/Logging/LogTypes.h"

struct CppLogEntry;

// One log message as handed to DebugStringToFile. The record owns none of
// its texts; they must stay valid for the duration of the call.
struct DebugStringToFileData
{
    const char* message = "";
    const char* strippedStackTrace = "";
    const char* stackTrace = "";
    int errorNumber = 0;
    const char* file = "";
    int line = 0;
    LogMessageFlags flags = kLogFlagNone;
    int instanceID = 0;
    int identifier = 0;
    void (*callback)(const CppLogEntry&) = nullptr;
};

typedef void (*LogPreprocessor)(const core::string& message, core::string& strippedStackTrace, core::string& stackTrace,
                                int errorNumber, core::string& file, int* line, LogMessageFlags flags, int instanceID);
typedef void (*LogToConsoleFunc)(const core::string& text, int errorNumber, const char* file, int line,
                                 LogMessageFlags flags, int instanceID, int identifier,
                                 void (*callback)(const CppLogEntry&));

void DebugStringToFile(const char* message, int errorNumber, const char* file, int line, LogMessageFlags flags,
                       int instanceID = 0, int identifier = 0, void (*callback)(const CppLogEntry&) = nullptr);
void DebugStringToFile(const core::string& message, int errorNumber, const char* file, int line, LogMessageFlags flags,
                       int instanceID = 0, int identifier = 0, void (*callback)(const CppLogEntry&) = nullptr);
void DebugStringToFile(const DebugStringToFileData& data);
void DebugStringToFilePostprocessedStacktrace(const DebugStringToFileData& data);

extern "C" void __msl_assertion_failed(const char* expression, const char* file, const char* function, int line);

LogType LogTypeFromFlags(LogMessageFlags flags);
// The type whose console write function prints the entry's console line.
LogType ConsoleLogTypeFromFlags(LogMessageFlags flags);

void SetStackTraceLogType(StackTraceLogType type);
void SetStackTraceLogType(LogType logType, StackTraceLogType type);
StackTraceLogType GetStackTraceLogType(LogType logType);
// The player settings' "m_StackTraceTypes", one mode per LogType; true when
// the array had exactly one entry per type.
bool SetStackTraceLogTypes(const int* types, size_t count);

// The one log preprocessor (null removes it). It is called for an entry
// whose log type's stack-trace mode is ScriptOnly and that does not carry
// kLogFlagNoStackTrace, on the logging thread, with the entry's message, its
// two traces, file and line to fill or replace; the entry then uses them as
// they come back.
void RegisterLogPreprocessor(LogPreprocessor preprocessor);
// The preprocessor registered now, or null (for whoever puts it back later).
LogPreprocessor GetLogPreprocessor();
void RegisterLogToConsole(LogToConsoleFunc func);
void UnregisterLogToConsole(LogToConsoleFunc func);
void RegisterRemoveImportErrorFromConsole(void (*func)(int identifier));
void RemoveErrorWithIdentifierFromConsole(int identifier);
void RegisterShowErrorWithMode(void (*func)(int mode));
void ShowErrorWithMode(int mode);

bool IsDebuggerPresent();

#define KAVEX_LOG_ENTRY(message, flags) DebugStringToFile(message, 0, __FILE__, __LINE__, flags)
#define ErrorString(message) KAVEX_LOG_ENTRY(message, kLogFlagError)
#define FatalErrorString(message) KAVEX_LOG_ENTRY(message, kLogFlagError | kLogFlagFatal)
#define WarningString(message) KAVEX_LOG_ENTRY(message, kLogFlagScriptingWarning)
#define LogString(message) KAVEX_LOG_ENTRY(message, kLogFlagLog)
#define AssertString(message) KAVEX_LOG_ENTRY(message, kLogFlagAssert)
