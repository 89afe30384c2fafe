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

enum LogMessageFlags : uint32_t
{
    kLogFlagNone = 0,
    kLogFlagError = 0x1,
    kLogFlagAssert = 0x2,
    kLogFlagLog = 0x4,
    kLogFlagFatal = 0x10,
    kLogFlagImportError = 0x40,
    kLogFlagImportWarning = 0x80,
    kLogFlagScriptingError = 0x100,
    kLogFlagScriptingWarning = 0x200,
    kLogFlagScriptingLog = 0x400,
    kLogFlagScriptClassError = 0x800,
    kLogFlagFromScript = 0x4000,
    kLogFlagCrash = 0x8000,
    kLogFlagScriptingException = 0x20000,
    kLogFlagNoStackTrace = 0x40000,
    kLogFlagScriptingAssert = 0x200000,
};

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
