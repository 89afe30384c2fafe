#pragma once

// Modules whose three callbacks are empty. Facebook and Timeline are in the
// player's module list; the Web module is registered by no list of this
// player.
extern "C" void RegisterModule_Facebook();
extern "C" void RegisterModule_Timeline();
extern "C" void RegisterModule_Web();
