#include "Runtime/Logging/LogAssert.h"

#include <cstdarg>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Diagnostics/Stacktrace.h"
#include "Runtime/Logging/Assertions.h"
#include "Runtime/Logging/LogCallbackTable.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadSpecificValue.h"

// One mode per LogType. Each is a word of its own, read while other
// threads set it (scripts, settings), so every access is atomic.
static Kavex::atomic_word gStackTraceLogType[kLogTypeCount] = {
    kStackTraceLogScriptOnly, // error
    kStackTraceLogScriptOnly, // assert
    kStackTraceLogScriptOnly, // warning
    kStackTraceLogNone,       // log
    kStackTraceLogScriptOnly, // exception
    kStackTraceLogScriptOnly, // console
};

static StackTraceLogType StackTraceModeOf(LogType type)
{
    return static_cast<StackTraceLogType>(atomic_load_explicit(&gStackTraceLogType[type], Kavex::memory_order_relaxed));
}

static void SetStackTraceMode(int type, StackTraceLogType mode)
{
    atomic_store_explicit(&gStackTraceLogType[type], static_cast<Kavex::atomic_word>(mode), Kavex::memory_order_relaxed);
}

// Each hook holds at most one function; the tables let threads call it
// while another registers or removes it (see LogCallbackTable).
static LogCallbackTable<LogPreprocessor, 4> gPreprocessor;
static LogCallbackTable<LogToConsoleFunc, 4> gLogToConsoleFunc;
static LogCallbackTable<void (*)(int), 4> gRemoveLog;
static LogCallbackTable<void (*)(int), 4> gShowLogWithMode;

// 1 while this thread dispatches an entry: a nested entry is dropped.
static ThreadSpecificValueTyped<int> gRecursionLock;
static ProfilerInformation gProfilerLogString("LogStringToConsole", kProfilerOther, ProfilerInformation::kNone);

LogType LogTypeFromFlags(LogMessageFlags flags)
{
    if (flags & kLogFlagExceptionTypeMask)
        return kLogTypeException;
    if (flags & kLogFlagErrorTypeMask)
        return kLogTypeError;
    if (flags & kLogFlagAssertTypeMask)
        return kLogTypeAssert;
    if (flags & kLogFlagWarningTypeMask)
        return kLogTypeWarning;
    return kLogTypeLog;
}

LogType ConsoleLogTypeFromFlags(LogMessageFlags flags)
{
    if (flags & kLogFlagLogConsoleMask)
        return kLogTypeLog;
    if (flags & kLogFlagWarningConsoleMask)
        return kLogTypeWarning;
    if (flags & kLogFlagAssertConsoleMask)
        return kLogTypeAssert;
    return kLogTypeError;
}

static void WriteConsoleLine(LogType consoleType, const char* format, ...) KAVEX_PRINTF_FORMAT(2, 3);
static void WriteConsoleLine(LogType consoleType, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    printf_consolev(consoleType, format, args);
    va_end(args);
}

void DebugStringToFile(const char* message, int errorNumber, const char* file, int line, LogMessageFlags flags,
                       int instanceID, int identifier, void (*callback)(const CppLogEntry&))
{
    DebugStringToFileData data;
    data.message = message != nullptr ? message : "";
    data.strippedStackTrace = "";
    data.stackTrace = "";
    data.errorNumber = errorNumber;
    data.file = file != nullptr ? file : "";
    data.line = line;
    data.flags = flags;
    data.instanceID = instanceID;
    data.identifier = identifier;
    data.callback = callback;
    DebugStringToFile(data);
}

void DebugStringToFile(const core::string& message, int errorNumber, const char* file, int line, LogMessageFlags flags,
                       int instanceID, int identifier, void (*callback)(const CppLogEntry&))
{
    DebugStringToFile(message.c_str(), errorNumber, file, line, flags, instanceID, identifier, callback);
}

static void DispatchWithStackTraces(const DebugStringToFileData& data);

void DebugStringToFile(const DebugStringToFileData& data)
{
    const bool profiled = (gProfilerLogString.GetFlags() & ProfilerInformation::kDisabled) == 0;
    if (profiled)
        profiler_begin_object(&gProfilerLogString, 0);
    // Logging's own allocations are not charged to the caller's root.
    const bool pushedRoot = push_allocation_root(kMemDefault, false);
    DispatchWithStackTraces(data);
    if (pushedRoot)
        pop_allocation_root();
    if (profiled)
        profiler_end(&gProfilerLogString);
}

// The texts live in this frame, so they are freed before the allocation
// root is popped.
static void DispatchWithStackTraces(const DebugStringToFileData& data)
{
    DebugStringToFileData copy = data;
    core::string stripped(kMemTempAlloc);
    core::string full(kMemTempAlloc);
    core::string fileCopy(kMemTempAlloc);

    LogType type = LogTypeFromFlags(copy.flags);
    if ((copy.flags & kLogFlagNoStackTrace) == 0)
    {
        switch (StackTraceModeOf(type))
        {
            case kStackTraceLogFull:
                full = GetStacktrace(0);
                stripped = full;
                break;
            case kStackTraceLogScriptOnly:
                gPreprocessor.ForEach(
                    [&](LogPreprocessor preprocessor)
                    {
                        core::string messageCopy(copy.message, kMemTempAlloc);
                        fileCopy = copy.file;
                        preprocessor(messageCopy, stripped, full, copy.errorNumber, fileCopy, &copy.line, copy.flags,
                                     copy.instanceID);
                        copy.file = fileCopy.c_str();
                    });
                break;
            default:
                break;
        }
    }

    copy.strippedStackTrace = stripped.c_str();
    copy.stackTrace = full.c_str();
    DebugStringToFilePostprocessedStacktrace(copy);
}

void DebugStringToFilePostprocessedStacktrace(const DebugStringToFileData& data)
{
    LogType type = LogTypeFromFlags(data.flags);
    if (gRecursionLock == 1)
        return;
    gRecursionLock = 1;

    const bool isMainThread = Thread::CurrentThreadIsMainThread();
    GlobalCallbacks::Get().logMessage.Invoke(data, type, isMainThread);

    const char* message = data.message != nullptr ? data.message : "";
    core::string full(message, kMemString);
    if (data.stackTrace != nullptr)
    {
        full += '\n';
        full += data.stackTrace;
    }
    core::string stripped(message, kMemString);
    if (data.strippedStackTrace != nullptr)
    {
        stripped += '\n';
        stripped += data.strippedStackTrace;
    }

    if (data.errorNumber != 0)
        CleanLogHandler(type, "%s (Error: %d)\n\n", message, data.errorNumber);
    else if (type != kLogTypeAssert)
        CleanLogHandler(type, "%s\n\n", message);
    else
    {
        stripped = "Assertion failed: " + stripped;
        CleanLogHandler(kLogTypeAssert, "%s\n\n", stripped.c_str());
    }

    const LogType consoleType = ConsoleLogTypeFromFlags(data.flags);
    if ((data.flags & kLogFlagFullConsoleFormatMask) == 0 && StackTraceModeOf(type) == kStackTraceLogNone)
    {
        WriteConsoleLine(consoleType, "%s\n", message);
    }
    else
    {
        char errorPrefix[32] = "";
        if (data.errorNumber != 0)
            snprintf(errorPrefix, sizeof(errorPrefix), "Error: %i ", data.errorNumber);
        const bool hasNewline = full.find('\n') != core::string::npos;
        WriteConsoleLine(consoleType, "%s %s(%sFilename: %s Line: %i)%s", full.c_str(), hasNewline ? "\n" : "",
                         errorPrefix, data.file != nullptr ? data.file : "", data.line, hasNewline ? "\n\n" : "\n");
    }

    gLogToConsoleFunc.ForEach(
        [&](LogToConsoleFunc func)
        {
            func(stripped, data.errorNumber, data.file, data.line, data.flags, data.instanceID, data.identifier,
                 data.callback);
        });

    gRecursionLock = 0;
}

extern "C" void __msl_assertion_failed(const char* expression, const char* file, const char*, int line)
{
    DebugStringToFileData data;
    data.message = expression;
    data.file = file;
    data.line = line;
    data.flags = kLogFlagAssert;
    DebugStringToFile(data);
}

void LogAssertionFailure(const char* message, const char* file, int line)
{
    DebugStringToFile(message, 0, file, line, kLogFlagAssert);
}

void LogAssertionFailureFormat(const char* file, int line, const char* format, ...)
{
    // On the stack: an assertion in the allocator must not allocate to say so.
    char message[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    DebugStringToFile(message, 0, file, line, kLogFlagAssert);
}

void SetStackTraceLogType(StackTraceLogType type)
{
    for (int i = 0; i < kLogTypeCount; ++i)
        SetStackTraceMode(i, type);
}

void SetStackTraceLogType(LogType logType, StackTraceLogType type)
{
    // Scripts can pass any integer; only the six entries of the table exist.
    if (logType < 0 || logType >= kLogTypeCount)
        return;
    SetStackTraceMode(logType, type);
}

bool SetStackTraceLogTypes(const int* types, size_t count)
{
    // Settings written by another version may hold fewer or more entries:
    // those that exist are applied, extra ones are ignored.
    const size_t applied = count < static_cast<size_t>(kLogTypeCount) ? count : static_cast<size_t>(kLogTypeCount);
    for (size_t i = 0; i < applied; ++i)
        SetStackTraceMode(static_cast<int>(i), static_cast<StackTraceLogType>(types[i]));
    return count == static_cast<size_t>(kLogTypeCount);
}

StackTraceLogType GetStackTraceLogType(LogType logType)
{
    if (logType < 0 || logType >= kLogTypeCount)
        return kStackTraceLogNone;
    return StackTraceModeOf(logType);
}

void RegisterLogPreprocessor(LogPreprocessor preprocessor)
{
    gPreprocessor.Replace(preprocessor);
}

LogPreprocessor GetLogPreprocessor()
{
    return gPreprocessor.GetFirst();
}

void RegisterLogToConsole(LogToConsoleFunc func)
{
    gLogToConsoleFunc.Replace(func);
}

void UnregisterLogToConsole(LogToConsoleFunc func)
{
    gLogToConsoleFunc.Remove(func);
}

void RegisterRemoveImportErrorFromConsole(void (*func)(int))
{
    gRemoveLog.Replace(func);
}

void RemoveErrorWithIdentifierFromConsole(int identifier)
{
    gRemoveLog.ForEach([identifier](void (*func)(int)) { func(identifier); });
}

void RegisterShowErrorWithMode(void (*func)(int))
{
    gShowLogWithMode.Replace(func);
}

void ShowErrorWithMode(int mode)
{
    gShowLogWithMode.ForEach([mode](void (*func)(int)) { func(mode); });
}

// A tracer (debugger) shows as a non-zero TracerPid of our own process.
static bool ReadTracerPid()
{
    bool present = false;
    FILE* status = fopen("/proc/self/status", "r");
    if (status != nullptr)
    {
        char line[256];
        while (fgets(line, sizeof(line), status) != nullptr)
        {
            if (strncmp(line, "TracerPid:", 10) == 0)
            {
                present = atoi(line + 10) != 0;
                break;
            }
        }
        fclose(status);
    }
    return present;
}

bool IsDebuggerPresent()
{
    // Decided once per process, by whichever thread asks first.
    static const bool s_Present = ReadTracerPid();
    return s_Present;
}
