#pragma once

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/MonoTypes.h"

// The scripting functions over the Mono runtime.

// What a managed exception says about itself, for the exception logger.
struct StackTraceInfo
{
    core::string message;             // "Class: message"
    core::string processedStackTrace; // the trace after post-processing
    core::string stackTrace;          // the raw trace
    int errorNum = 0;                 // always 0
    core::string file;                // the script file of the first usable frame
    int line = -1;                    // its line; -1 without a location
};

// Describes an exception through the engine's StackTraceUtility (core
// module). When that class is not loaded the record gets an empty message,
// empty traces and line -1; when describing raises another exception, one
// error names that exception's class and the record is left untouched.
void scripting_stack_trace_info_for(MonoException* exception, StackTraceInfo& info);
