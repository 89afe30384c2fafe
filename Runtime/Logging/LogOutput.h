#pragma once

#include <cstdarg>
#include <cstdio>

#include "Runtime/Core/Containers/StringFwd.h"
#include "Runtime/Logging/LogTypes.h"

#if defined(__GNUC__)
#define KAVEX_PRINTF_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define KAVEX_PRINTF_FORMAT(fmt, args)
#endif

// A handler receives every console line (log entry handler) or every clean
// log entry; both get the type, the format and the arguments from their start.
//
// Any thread may log while another sets, adds or removes handlers. Handlers
// run on the logging thread outside the log's lock, so they may allocate
// and log; setting or removing one returns once its calls on other threads
// are over (see LogCallbackTable.h). The console is decided and its file
// opened once, by the first line that finds the player settings.
typedef bool (*LogEntryHandler)(LogType type, const char* format, va_list args);

void printf_consolev(LogType type, const char* format, va_list args);
void printf_console(const char* format, ...) KAVEX_PRINTF_FORMAT(1, 2);
void printf_console_log(const char* format, va_list args);

void InternalLogConsole(const char* format, ...) KAVEX_PRINTF_FORMAT(1, 2);
void InternalWarningConsole(const char* format, ...) KAVEX_PRINTF_FORMAT(1, 2);
void InternalAssertConsole(const char* format, ...) KAVEX_PRINTF_FORMAT(1, 2);
void InternalErrorConsole(const char* format, ...) KAVEX_PRINTF_FORMAT(1, 2);

void SetLogEntryHandler(LogEntryHandler handler);
LogEntryHandler GetLogEntryHandler();

// At most 32 registrations; a handler added twice is called twice.
void AddCleanLogEntryHandler(LogEntryHandler handler);
void RemoveCleanLogEntryHandler(LogEntryHandler handler);
void CleanLogHandler(LogType type, const char* format, ...) KAVEX_PRINTF_FORMAT(2, 3);
void ReleaseLogHandlers();

void InitializeCleanedLogFile(FILE* file);
bool DefaultCleanLogHandlerv(LogType type, const char* format, va_list args);

// Whether the player settings exist yet (false: not loaded) and, when they
// do, their "usePlayerLog". The player settings install it once they exist.
typedef bool (*UsePlayerLogQuery)(bool* usePlayerLog);
void SetUsePlayerLogQuery(UsePlayerLogQuery query);

// Called once, on the thread that logged, when a console line written to
// standard output found its reader gone (EPIPE: the pipe's other end was
// closed); the refusal is reported on standard error first, and later lines
// fail quietly. For a process that ignores SIGPIPE, as a write to a closed
// pipe would otherwise end it. Null: nothing is called.
typedef void (*ConsoleReaderGoneHandler)();
void SetConsoleReaderGoneHandler(ConsoleReaderGoneHandler handler);

// A console file that cannot be opened or written is reported once on
// standard error, with its path and the error, and the lines go to standard
// output instead.
FILE* OpenConsole();
void LogOutputToSpecificFile(const char* path);
void ResetStdout();
void print_realstdout(const char* text, int length);

// True when console lines go to a file that standard output was redirected
// to, so that the real standard output does not already show them.
bool IsConsoleRedirectedFromStdout();

core::string GetConsoleLogPath();
void SetConsoleLogPath(const char* path);
void SetConsoleLogPath(const core::string& path);
void ClearConsoleLogPath();
bool IsConsoleLogPathSet();

core::string GetStringFromEnv(const char* name);
core::string GetCustomLogFile();
core::string GetCleanedLogFile();

void DebugTextLineByLine(const char* text, int maxLineLength = -1);

// Prints the heading "<prefix><file>:<line>" and the native call stack.
void DumpCallstackConsole(const char* prefix, const char* file, int line);
// Opens the log file in the desktop's default application.
void DeveloperConsole_OpenConsoleFile();
