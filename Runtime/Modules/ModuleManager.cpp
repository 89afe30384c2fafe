#include "Runtime/Modules/ModuleManager.h"

extern "C" void RegisterModule_Baselib();

ModuleManager& ModuleManager::Get()
{
    static ModuleManager* s_Manager = new ModuleManager();
    return *s_Manager;
}

void ModuleManager::Load()
{
    if (m_Loaded)
        return;
    RegisterStaticallyLinkedModules();
    m_LoadCallbacks.Invoke(*this);
    m_Loaded = true;
}

void RegisterStaticallyLinkedModules()
{
    // The modules in their fixed order; each later module joins this list
    // in its place when it exists.
    RegisterModule_Baselib();
}
