#include "Runtime/Scripting/ScriptingManager.h"

namespace
{
int s_ScriptingRuntimeVersion = ScriptingManager::kLegacyScriptingRuntime;

// The address is the domain token; nothing is ever read through it.
char s_SingleDomainToken;
} // namespace

int ScriptingManager::GetScriptingRuntimeVersion()
{
    return s_ScriptingRuntimeVersion;
}

void ScriptingManager::SetScriptingRuntimeVersion(int version)
{
    s_ScriptingRuntimeVersion = version;
}

ScriptingObjectPtr ScriptingManager::CreateInstance(ScriptingClassPtr klass)
{
    return klass != nullptr ? Scripting::RuntimeCreateAndInitObjectLogException(klass) : nullptr;
}

ScriptingDomainPtr scripting_domain_get()
{
    return reinterpret_cast<ScriptingDomainPtr>(&s_SingleDomainToken);
}

int scripting_gc_maxgeneration()
{
    return 0;
}

void scripting_gc_collect_unsafe(int) {}
