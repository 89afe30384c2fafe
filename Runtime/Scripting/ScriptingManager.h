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

// Attaches the calling thread to `domain` for the object's life when it is
// not attached yet, and detaches it again at the end. Least form of the
// thread-attachment service.
class ScopedThreadAttach
{
public:
    explicit ScopedThreadAttach(ScriptingDomainPtr domain);
    ~ScopedThreadAttach();
    ScopedThreadAttach(const ScopedThreadAttach&) = delete;
    ScopedThreadAttach& operator=(const ScopedThreadAttach&) = delete;

private:
    ScriptingThreadPtr m_AttachedThread;
};
