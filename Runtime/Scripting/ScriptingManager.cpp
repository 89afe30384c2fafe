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

ScopedThreadAttach::ScopedThreadAttach(ScriptingDomainPtr domain) : m_AttachedThread(nullptr)
{
    if (domain != nullptr && mono_domain_get() == nullptr)
        m_AttachedThread = mono_thread_attach(domain);
}

ScopedThreadAttach::~ScopedThreadAttach()
{
    if (m_AttachedThread != nullptr)
        mono_thread_detach(m_AttachedThread);
}
