#pragma once

#include "Runtime/Scripting/ScriptingRuntime.h"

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

    // A new object of the class with its default constructor run (an
    // exception it throws is logged); null for no class.
    static ScriptingObjectPtr CreateInstance(ScriptingClassPtr klass);
};

// The script domain of the running runtime. The least runtime has a single
// domain and answers a fixed non-null token for it.
struct ScriptingDomain;
typedef ScriptingDomain* ScriptingDomainPtr;
ScriptingDomainPtr scripting_domain_get();

// A full managed collection. The least runtime collects nothing (managed
// memory is released as a whole by Scripting::ReleaseAllManagedObjects),
// so this does nothing; the oldest generation is 0.
int scripting_gc_maxgeneration();
void scripting_gc_collect_unsafe(int generation);

// Attaches the calling thread to `domain` for the object's life; the least
// runtime needs no attachment.
class ScopedThreadAttach
{
public:
    explicit ScopedThreadAttach(ScriptingDomainPtr domain) : m_Domain(domain) {}
    ScopedThreadAttach(const ScopedThreadAttach&) = delete;
    ScopedThreadAttach& operator=(const ScopedThreadAttach&) = delete;

private:
    ScriptingDomainPtr m_Domain;
};
