#pragma once

#include "Runtime/Core/Containers/String.h"

// One frame of managed (script) code, as the script runtime describes it.
struct ManagedStackFrame
{
    int lineNumber = 0;
    core::string sourceFile;
    core::string methodName;
    core::string fullMethodName;
    core::string imageName;
};

// Whether the script runtime's domain exists. There is no script runtime
// yet, so there is never one.
bool IsMonoInitialized();

// The script runtime's description of the method compiled at a code
// address; null while no runtime is loaded or for native code.
typedef char* (*MonoPmipFunc)(void* address);
extern MonoPmipFunc mono_pmip;

// Fills the frame for a managed code address; false while there is no
// script runtime or the address is not managed code.
bool TryGetManagedStackFrameDetails(void* address, ManagedStackFrame& frame);
