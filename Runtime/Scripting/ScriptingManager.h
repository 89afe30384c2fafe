#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

// Process-wide facts of the scripting host that engine code asks for.
// Main thread.
class ScriptingManager
{
public:
    enum
    {
        kLegacyScriptingRuntime = 0,
        kLatestScriptingRuntime = 1
    };

    // 0 for the legacy script runtime (the value at process start), 1 for
    // the newer one; fixed before the runtime is bound, it selects the
    // runtime's folder and library.
    static int GetScriptingRuntimeVersion();
    static void SetScriptingRuntimeVersion(int version);
};
