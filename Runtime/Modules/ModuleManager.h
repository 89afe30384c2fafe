#pragma once

#include "Runtime/Core/Callbacks/CallbackArray.h"

// Collects, from every engine module linked into the player, the callbacks
// that the engine runs at its stages: internal-call registration,
// initialisation, clean-up, and load hooks.
class ModuleManager
{
public:
    typedef void (*LoadCallback)(ModuleManager& manager);

    static ModuleManager& Get();

    // Registers the statically linked modules and runs the load hooks, once.
    void Load();
    void AddInitCallback(LoadCallback callback) { m_LoadCallbacks.Register(callback); }
    bool IsLoaded() const { return m_Loaded; }

    CallbackArray m_InitializeCallbacks;
    CallbackArray m_InternalCallCallbacks;
    CallbackArray m_CleanupCallbacks;
    CallbackArray1<ModuleManager&> m_LoadCallbacks;

private:
    ModuleManager() : m_Loaded(false) {}

    bool m_Loaded;
};

// Calls the registration function of every module linked into the player,
// in the fixed module order.
void RegisterStaticallyLinkedModules();
