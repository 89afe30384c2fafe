#pragma once

#include <cstddef>

// The modules linked into this player, in the one order their callbacks run
// in every module list. The list installs itself into the module manager
// from a static object (see ModuleManager::SetStaticallyLinkedModuleList).

// Calls the registration function of every module linked into the player,
// in the fixed module order.
void RegisterStaticallyLinkedModules();

// One place of the fixed module order. `registerModule` is null for a
// module this player is built without; its place stays in the order.
struct StaticallyLinkedModule
{
    const char* name;
    void (*registerModule)();
};

// The fixed module order; `count` receives its length.
const StaticallyLinkedModule* GetStaticallyLinkedModules(size_t& count);
