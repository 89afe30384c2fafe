#include "Runtime/Scripting/ScriptingManager.h"

#include "Runtime/Scripting/MonoFunctions.h"

namespace
{
int s_ScriptingRuntimeVersion = ScriptingManager::kLegacyScriptingRuntime;
} // namespace

int ScriptingManager::GetScriptingRuntimeVersion()
{
    return s_ScriptingRuntimeVersion;
}

void ScriptingManager::SetScriptingRuntimeVersion(int version)
{
    s_ScriptingRuntimeVersion = version;
}
