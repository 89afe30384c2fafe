#include "Runtime/Modules/ModuleManager.h"

#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
// Zero-initialised, so the list's static installer may run before or after
// anything else that starts up.
ModuleManager::ModuleListFunction gStaticallyLinkedModuleList;
} // namespace

ModuleManager& ModuleManager::Get()
{
    static ModuleManager* s_Manager = new ModuleManager();
    return *s_Manager;
}

ModuleManager::ModuleListFunction ModuleManager::SetStaticallyLinkedModuleList(ModuleListFunction list)
{
    const ModuleListFunction previous = gStaticallyLinkedModuleList;
    gStaticallyLinkedModuleList = list;
    return previous;
}

void ModuleManager::Load()
{
    if (m_Loaded)
        return;
    // Set before the stages run, so that a module or a load callback that
    // asks for the manager's stages again does not register twice.
    m_Loaded = true;
    if (gStaticallyLinkedModuleList != nullptr)
        gStaticallyLinkedModuleList();
    if (m_InternalCallsRequested)
        m_InternalCallCallbacks.Invoke();
    // The modules' classes add ordered initialisations of their own.
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    m_LoadCallbacks.Invoke(*this);
}

void ModuleManager::RegisterModuleInternalCalls()
{
    m_InternalCallsRequested = true;
    m_InternalCallCallbacks.Invoke();
}
