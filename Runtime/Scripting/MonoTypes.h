#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "Runtime/Logging/Assertions.h"

// The runtime's embedding types as the engine sees them. The runtime is
// never linked: its entry points are bound by name at start-up
// (MonoFunctions.h), so its own headers, which declare those entry points as
// functions, cannot be included. Every runtime record is opaque here except
// the few whose fields the engine reads.

typedef int32_t mono_bool;

// The 64-bit layout of the runtime's objects, which the engine addresses
// directly (the value-helper tests pin every figure against the runtime):
//   object header  two pointers (virtual table, synchronisation): 16 bytes
//   string         header, int32 length in UTF-16 units, the units from 20
//   array          header, bounds pointer, uintptr length, data from 32
enum : size_t
{
    kMonoObjectHeaderSize = 2 * sizeof(void*),
    kMonoStringLengthOffset = kMonoObjectHeaderSize,
    kMonoStringCharsOffset = kMonoObjectHeaderSize + sizeof(int32_t),
    kMonoArrayLengthOffset = kMonoObjectHeaderSize + sizeof(void*),
    kMonoArrayDataOffset = kMonoObjectHeaderSize + 2 * sizeof(void*)
};

struct MonoDomain;
struct MonoAssembly;
struct MonoAssemblyName;
struct MonoImage;
struct MonoClass;
struct MonoClassField;
struct MonoMethod;
struct MonoMethodSignature;
struct MonoProperty;
struct MonoType;
struct MonoVTable;
struct MonoObject;
struct MonoString;
struct MonoArray;
struct MonoException;
struct MonoThread;
struct MonoCustomAttrInfo;
struct MonoJitInfo;
struct MonoReflectionAssembly;
struct MonoReflectionMethod;
struct MonoReflectionType;
struct MonoDlFallbackHandler;
struct MonoError;
struct MonoProfiler;

// The runtime's answer for a source position of a JIT-compiled method; the
// engine reads it and hands it back to mono_debug_free_source_location.
struct MonoDebugSourceLocation
{
    char* source_file;
    uint32_t row;
    uint32_t column;
    uint32_t il_offset;
};

typedef int MonoImageOpenStatus;

typedef void (*MonoFunc)(void* data, void* userData);
typedef mono_bool (*MonoStackWalkFunc)(MonoMethod* method, int32_t nativeOffset, int32_t ilOffset, mono_bool managed,
                                       void* data);
typedef int (*MonoBreakPolicyFunc)(MonoMethod* method);
typedef mono_bool (*MonoCoreClrPlatformCB)(const char* imageName);
typedef const char* (*MonoFindPluginCallback)(const char* name);
typedef void* (*MonoDlFallbackLoad)(const char* name, int flags, char** error, void* userData);
typedef void* (*MonoDlFallbackSymbol)(void* handle, const char* name, char** error, void* userData);
typedef void* (*MonoDlFallbackClose)(void* handle, void* userData);
typedef void (*MonoVPrintfFunc)(const char* format, va_list arguments);

typedef void (*MonoProfileFunc)(MonoProfiler* profiler);
typedef void (*MonoProfileMethodFunc)(MonoProfiler* profiler, MonoMethod* method);
typedef void (*MonoProfileGCFunc)(MonoProfiler* profiler, int event, int generation);
typedef void (*MonoProfileGCResizeFunc)(MonoProfiler* profiler, int64_t newSize);
typedef void (*MonoProfileAllocFunc)(MonoProfiler* profiler, MonoObject* object, MonoClass* klass);
typedef void (*MonoProfileJitResult)(MonoProfiler* profiler, MonoMethod* method, MonoJitInfo* jitInfo, int result);
typedef void (*MonoProfileThreadFunc)(MonoProfiler* profiler, uintptr_t threadId);
typedef void (*MonoProfileExceptionFunc)(MonoProfiler* profiler, MonoObject* exception);
typedef void (*MonoProfileExceptionClauseFunc)(MonoProfiler* profiler, MonoMethod* method, int clauseType,
                                               int clauseNumber);

// The liveness calculation's callbacks: a batch of reached objects, and the
// moments the collector's world stops and starts again around it.
typedef void (*MonoLivenessReportCallback)(MonoObject** objects, int count, void* userData);
typedef void (*MonoLivenessWorldCallback)();

// A string's length in UTF-16 units and its first unit, and an array's
// element count, read in place; the object must not be null.
inline int32_t MonoStringLength(const MonoString* string)
{
    Assert(string != nullptr);
    return *reinterpret_cast<const int32_t*>(reinterpret_cast<const char*>(string) + kMonoStringLengthOffset);
}
inline uint16_t* MonoStringChars(MonoString* string)
{
    Assert(string != nullptr);
    return reinterpret_cast<uint16_t*>(reinterpret_cast<char*>(string) + kMonoStringCharsOffset);
}
inline const uint16_t* MonoStringChars(const MonoString* string)
{
    Assert(string != nullptr);
    return reinterpret_cast<const uint16_t*>(reinterpret_cast<const char*>(string) + kMonoStringCharsOffset);
}
inline uintptr_t MonoArrayLength(const MonoArray* array)
{
    Assert(array != nullptr);
    return *reinterpret_cast<const uintptr_t*>(reinterpret_cast<const char*>(array) + kMonoArrayLengthOffset);
}
