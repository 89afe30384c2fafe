#include "Runtime/Mono/LoadMono.h"

#include "Runtime/Bootstrap/BootConfig.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Utilities/Word.h"

namespace
{
bool s_ScriptingRuntimeLoaded = false;
}

void DetectMonoVersion()
{
    DetectMonoVersion(BootConfig::s_Data);
}

void DetectMonoVersion(const BootConfig::Data& bootConfig)
{
    const char* value = bootConfig.GetValue("scripting-runtime-version", 0);
    if (value == nullptr)
        return;
    if (StrICmp(value, "legacy") == 0)
        ScriptingManager::SetScriptingRuntimeVersion(ScriptingManager::kLegacyScriptingRuntime);
    else if (StrICmp(value, "latest") == 0)
        ScriptingManager::SetScriptingRuntimeVersion(ScriptingManager::kLatestScriptingRuntime);
    else
        printf_console("Invalid argument '%s' specified for boot config option 'scripting-runtime-version'\n", value);
}

bool LoadAndInitializeMono(const std::vector<core::string>&, const core::string&, const core::string&, int,
                           const char**, MonoPreInitializeCallback preInit)
{
    if (preInit != nullptr && !preInit())
        return false;
    LoadCoreModuleStandIn();
    MonoManager::EndReloadAssembly();
    s_ScriptingRuntimeLoaded = true;
    return true;
}

bool IsScriptingRuntimeLoaded()
{
    return s_ScriptingRuntimeLoaded;
}

void CleanupMono()
{
    s_ScriptingRuntimeLoaded = false;
}
