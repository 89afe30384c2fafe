#include "Runtime/Modules/ModuleManager.h"

// The base library binds no internal calls and has no state to set up or
// tear down; it still registers so that every module list names it.
static void RegisterModuleICalls_Baselib() {}

static void InitializeModule_Baselib() {}

static void CleanupModule_Baselib() {}

extern "C" void RegisterModule_Baselib()
{
    ModuleManager& manager = ModuleManager::Get();
    manager.m_InternalCallCallbacks.Register(RegisterModuleICalls_Baselib);
    manager.m_InitializeCallbacks.Register(InitializeModule_Baselib);
    manager.m_CleanupCallbacks.Register(CleanupModule_Baselib);
}
