#pragma once

#include "Runtime/Core/Containers/StringFwd.h"
#include "Runtime/Scripting/MonoTypes.h"

// The script runtime's entry points, bound by name from the runtime library
// that LoadMono opens. The engine never links the runtime: every call goes
// through one of these process-wide pointers, each named like the function
// it holds and null until bound. Most engine code reaches them through the
// backend-neutral scripting functions instead.
//
// Binding happens once on the main thread during start-up, before any other
// thread can call into the runtime; afterwards the pointers are read without
// synchronisation.

#define DO_API(ret, name, params) extern ret(*name) params;
#include "Runtime/Scripting/MonoFunctionList.h"
#undef DO_API

// The number of entry points LoadMono binds.
extern const int kMonoFunctionCount;

// The handle of the opened runtime library; null when none is open.
extern void* g_MonoModule;

// Opens the library at `libraryPath` (a library already open under that path
// is reused) and binds every entry point. True only when every one was found.
// A library that cannot be opened prints "Unable to load mono library from
// <path>" and binds nothing. Each missing name prints "mono: function <name>
// not found" (after the loader's own error), every later name is still
// attempted, then "mono: function lookup failed" is printed, the library is
// closed and every pointer is null again (none may point into the closed
// library).
bool LoadMono(const core::string& libraryPath);

// Clears every pointer and closes the library, if one is open.
void UnloadMono();

// The name of entry point `index` (0 to kMonoFunctionCount - 1) in binding
// order, and whether its pointer is bound.
const char* GetMonoFunctionName(int index);
bool IsMonoFunctionBound(int index);
