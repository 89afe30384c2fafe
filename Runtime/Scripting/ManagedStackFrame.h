#pragma once

#include "Runtime/Core/Containers/String.h"

// One frame of managed (script) code, as the script runtime describes it.
// The stack-trace tools create it with empty texts; fields the runtime
// cannot tell stay as they were.
struct ManagedStackFrame
{
    int lineNumber = 0;
    core::string sourceFile;
    core::string methodName;
    core::string fullMethodName;
    core::string imageName;
};

// What the native stack-trace tools ask of the script host. The host lives
// above the layer that prints stack traces, so it installs its answers when
// the runtime comes up (SetManagedStackFrameHooks) and removes them when it
// goes; until then there is no runtime and no managed frame.

// Whether the script runtime has been initialised and not yet cleaned up.
bool IsMonoInitialized();

// Fills the frame for a managed code address; false while there is no
// script runtime or the address is not managed code.
bool TryGetManagedStackFrameDetails(void* address, ManagedStackFrame& frame);

typedef bool (*ManagedStackFrameDetailsFunc)(void* address, ManagedStackFrame& frame);
// Installs the host's answers (null to remove them): whether the runtime is
// initialised, and the frame details. Main thread, at runtime start-up and
// shutdown.
void SetManagedStackFrameHooks(bool (*isInitialized)(), ManagedStackFrameDetailsFunc details);
