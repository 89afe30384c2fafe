#include "Runtime/Modules/EmptyModules.h"

#include "Runtime/Modules/ModuleManager.h"

// These modules keep their places in the module order and in every list,
// but this player has no services behind them: each callback does nothing.

static void RegisterModuleICalls_Facebook() {}
static void InitializeModule_Facebook() {}
static void CleanupModule_Facebook() {}

static void RegisterModuleICalls_Timeline() {}
static void InitializeModule_Timeline() {}
static void CleanupModule_Timeline() {}

static void RegisterModuleICalls_Web() {}
static void InitializeModule_Web() {}
static void CleanupModule_Web() {}

extern "C" void RegisterModule_Facebook()
{
    ModuleManager& manager = ModuleManager::Get();
    manager.m_InternalCallCallbacks.Register(RegisterModuleICalls_Facebook);
    manager.m_InitializeCallbacks.Register(InitializeModule_Facebook);
    manager.m_CleanupCallbacks.Register(CleanupModule_Facebook);
}

extern "C" void RegisterModule_Timeline()
{
    ModuleManager& manager = ModuleManager::Get();
    manager.m_InternalCallCallbacks.Register(RegisterModuleICalls_Timeline);
    manager.m_InitializeCallbacks.Register(InitializeModule_Timeline);
    manager.m_CleanupCallbacks.Register(CleanupModule_Timeline);
}

extern "C" void RegisterModule_Web()
{
    ModuleManager& manager = ModuleManager::Get();
    manager.m_InternalCallCallbacks.Register(RegisterModuleICalls_Web);
    manager.m_InitializeCallbacks.Register(InitializeModule_Web);
    manager.m_CleanupCallbacks.Register(CleanupModule_Web);
}
