#pragma once

#include <cstdint>

enum LogType : int32_t
{
    kLogTypeError = 0,
    kLogTypeAssert = 1,
    kLogTypeWarning = 2,
    kLogTypeLog = 3,
    kLogTypeException = 4,
    kLogTypeConsole = 5, // plain console output, never produced from flags
    kLogTypeCount = 6
};

// The flags a caller gives with an entry. The logging code gives the bits
// meaning only through the masks at the end; the comment says what callers
// use a bit for.
enum LogMessageFlags : uint32_t
{
    kLogFlagNone = 0,
    kLogFlagError = 0x1,              // native errors
    kLogFlagAssert = 0x2,             // native assertions, the C library's assertion hook
    kLogFlagLog = 0x4,                // plain log lines; also in import and script-loading reports
    kLogFlagFatal = 0x10,             // with kLogFlagError: conditions the engine cannot recover from
    kLogFlagImportError = 0x40,       // shader-compile errors, failed script-assembly loads
    kLogFlagImportWarning = 0x80,     // shader-compile warnings
    kLogFlagScriptingError = 0x100,   // errors from scripts; also in runtime-logged script exceptions
    kLogFlagScriptingWarning = 0x200, // warnings, from scripts and most native code
    kLogFlagScriptingLog = 0x400,     // log lines from scripts
    kLogFlagScriptClassError = 0x800, // script class and method-signature checks (with kLogFlagLog)
    kLogFlagReservedWarning = 0x1000, // warning class; no caller
    kLogFlagReservedError = 0x2000,   // error class; no caller
    kLogFlagFromScript = 0x4000,      // on every entry script code logs
    kLogFlagCrash = 0x8000,           // with kLogFlagError | kLogFlagFatal: reports that end in a crash
    kLogFlagScriptingException = 0x20000,
    kLogFlagNoStackTrace = 0x40000,       // attach no stack trace; the preprocessor is not called
    kLogFlagReservedHighError = 0x100000, // error class; no caller
    kLogFlagScriptingAssert = 0x200000,   // assertions from scripts
    // Bits 0x8, 0x10000 and 0x80000 have no role.

    // Entry type, in this order of precedence (LogTypeFromFlags): exception,
    // error, assertion, warning, else log.
    kLogFlagExceptionTypeMask = kLogFlagScriptingException,
    kLogFlagErrorTypeMask = kLogFlagError | kLogFlagFatal | kLogFlagImportError | kLogFlagScriptingError |
                            kLogFlagScriptClassError | kLogFlagReservedError | kLogFlagReservedHighError,
    kLogFlagAssertTypeMask = kLogFlagAssert | kLogFlagScriptingAssert,
    kLogFlagWarningTypeMask = kLogFlagImportWarning | kLogFlagScriptingWarning | kLogFlagReservedWarning,
    // Console write function, a table of its own (ConsoleLogTypeFromFlags):
    // log, warning, assertion, else error.
    kLogFlagLogConsoleMask = kLogFlagLog | kLogFlagScriptingLog,
    kLogFlagWarningConsoleMask = kLogFlagImportWarning | kLogFlagScriptingWarning,
    kLogFlagAssertConsoleMask = kLogFlagAssertTypeMask,
    // Any of these writes the console line with file and line even when the
    // type's stack trace mode is None.
    kLogFlagFullConsoleFormatMask = kLogFlagScriptingError | kLogFlagScriptingWarning,
};

// The masks are part of the log's behaviour: any change shows in every
// classification.
static_assert(kLogFlagErrorTypeMask == 0x102951, "error entry mask");
static_assert(kLogFlagAssertTypeMask == 0x200002, "assertion entry mask");
static_assert(kLogFlagWarningTypeMask == 0x1280, "warning entry mask");
static_assert(kLogFlagLogConsoleMask == 0x404, "log console mask");
static_assert(kLogFlagWarningConsoleMask == 0x280, "warning console mask");
static_assert(kLogFlagFullConsoleFormatMask == 0x300, "full console format mask");

inline LogMessageFlags operator|(LogMessageFlags a, LogMessageFlags b)
{
    return static_cast<LogMessageFlags>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}

enum StackTraceLogType : int32_t
{
    kStackTraceLogNone = 0,
    kStackTraceLogScriptOnly = 1,
    kStackTraceLogFull = 2
};
