#pragma once

#include "Runtime/Core/Callbacks/CallbackArray.h"

// Collects, from every engine module linked into the player, the callbacks
// that the engine runs at its stages, and runs nothing itself:
//   internal-call callbacks  run when the script runtime binds its calls,
//                            after the core internal calls;
//   initialise callbacks     run at the end of class registration, before
//                            the engine starts without graphics;
//   clean-up callbacks       run when the engine shuts down;
//   load callbacks           run once, by Load, with the manager.
// Each list holds at most CallbackArray::kMaxCallback (65) callbacks and
// runs in registration order, which is the module order of the statically
// linked module list; a further registration logs "Callback registration
// failed. Increase kMaxCallback." and is dropped.
//
// A module announces itself only through its registration function,
// extern "C" RegisterModule_<Name>(), which registers its classes and
// appends its RegisterModuleICalls_<Name>, InitializeModule_<Name> and
// CleanupModule_<Name> to the lists of Get().
//
// Main thread only; nothing is locked. The lists are filled once, by the
// first Load, and never emptied.
class ModuleManager
{
public:
    typedef void (*LoadCallback)(ModuleManager& manager);
    typedef void (*ModuleListFunction)();

    // Created on first use, with empty lists; lives until the process ends.
    static ModuleManager& Get();

    // Once: calls the statically linked module list, then the ordered
    // static initialisations that have not run yet, then each load callback
    // with the manager in order. Every stage calls it first, so whichever
    // stage comes first registers the modules.
    void Load();
    // Appends to the load callbacks; they run in the first Load only.
    void AddInitCallback(LoadCallback callback) { m_LoadCallbacks.Register(callback); }
    bool IsLoaded() const { return m_Loaded; }

    // Runs every module's internal-call callback. The scripting runtime
    // starts (and asks for the internal calls) before the engine's stages
    // load the modules; once asked, Load runs the callbacks of the modules
    // it brings too, so that no module's calls miss the runtime.
    void RegisterModuleInternalCalls();

    // The list of the modules linked into this executable. The list lives in
    // the player's top layer and installs itself from a static object, so
    // that this layer never names it; an executable without it (a bench
    // over the lower layers) loads no modules. Returns the previous list.
    static ModuleListFunction SetStaticallyLinkedModuleList(ModuleListFunction list);

    CallbackArray m_InitializeCallbacks;
    CallbackArray m_InternalCallCallbacks;
    CallbackArray m_CleanupCallbacks;
    CallbackArray1<ModuleManager&> m_LoadCallbacks;

private:
    friend struct ModuleManagerTestAccess;
    ModuleManager() : m_Loaded(false), m_InternalCallsRequested(false) {}

    bool m_Loaded;
    bool m_InternalCallsRequested;
};
