#pragma once

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/LogTypes.h"
#include "Runtime/Scripting/ManagedStackFrame.h"

// The script-side view of stack traces: log entries that ask for a script
// stack trace get the managed stack of the logging thread and point at the
// script line that logged; native stack-trace tools learn the names and
// source lines of JIT-compiled frames. The managed work is done by the core
// module's StackTraceUtility (CoreScriptingClasses) and, for log entries, by
// a native walk of the managed frames that writes the same text without
// running managed code (the first use of the managed stack-trace, reflection
// and string code costs start-up JIT time); whatever is missing (runtime,
// domain, managed frames, StackTraceUtility) leaves the caller's data
// exactly as it was.
//
// Any thread: a thread that is not attached to the runtime has no current
// domain and gets no managed answer.

// The log preprocessor of the scripting host (RegisterLogPreprocessor).
// With a managed method on the calling thread's stack, and unless `mode`
// holds kLogFlagNoStackTrace, `stackTrace` becomes the managed trace that
// StackTraceUtility.ExtractStackTrace would give (ExtractNativeStackTrace;
// the managed method itself for a stack the walk cannot describe), `file` and `*line` the script
// location the trace gives (ExceptionToLineAndPath), and
// `strippedStackTrace` the post-processed trace. Unless `mode` holds
// kLogFlagFromScript, the native location it came with is kept on a last
// line of the trace: "[<file> line <line>]". When ExtractStackTrace raises,
// the invocation logs the exception and "Failed to extract mono stacktrace
// from Log message\n" goes to the console; nothing else changes.
void ExtractMonoStacktrace(const core::string& condition, core::string& strippedStackTrace, core::string& stackTrace,
                           int errorNum, core::string& file, int* line, LogMessageFlags mode, int instanceID);

// ExtractMonoStacktrace through the managed StackTraceUtility methods alone:
// the reference the native walk is held to.
void ExtractMonoStacktraceWithManagedCode(const core::string& condition, core::string& strippedStackTrace,
                                          core::string& stackTrace, int errorNum, core::string& file, int* line,
                                          LogMessageFlags mode, int instanceID);

// The text of StackTraceUtility.ExtractStackTrace for the calling thread's
// stack, from the runtime's stack walk, debug symbols and metadata: one line
// a managed frame, innermost first, leaving out the frames of the logging
// classes (Debug, DebugLogHandler, StackTraceUtility) and every wrapper but
// the managed-to-native one, which reads as the internal call it enters
// (with the object first for an instance call, as reflection shows it).
// False, with `stackTrace` untouched, on a thread without a domain, without
// the core module's classes, and for a stack with a frame the walk cannot
// give byte for byte: a method of a generic instance (its FullName names
// the assemblies of its arguments), a generic method's instance without a
// source location (shared code keeps its lines under the shared method,
// which the walk does not name) and a dynamic method.
bool ExtractNativeStackTrace(core::string& stackTrace);

// `processedStackTrace` = StackTraceUtility.PostprocessStacktrace(stackTrace,
// 1): project paths made relative, the logging classes' frames removed.
// Done natively with the project folder StackTraceUtility holds; through the
// managed method when the core module lacks that folder. Never logs: when
// the method raises the result is empty. Unchanged when StackTraceUtility or
// the method is missing.
void PostprocessStacktrace(const char* stackTrace, core::string& processedStackTrace);

// PostprocessStacktrace through the managed method alone (the reference).
void PostprocessStacktraceWithManagedCode(const char* stackTrace, core::string& processedStackTrace);

// The frame-details answer installed into the base layer
// (SetManagedStackFrameHooks): for an address inside JIT-compiled code of
// the calling thread's domain, fills the method's simple and full names, its
// image and, when the assembly has debug symbols, the source file and line,
// and returns true (also without a source location). False, with the frame
// untouched, for other addresses and on a thread without a domain.
bool TryGetMonoStackFrameDetails(void* address, ManagedStackFrame& frame);
