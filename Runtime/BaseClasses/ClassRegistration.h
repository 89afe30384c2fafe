#pragma once

// The steps of the engine start-up that belong to the type registry, each
// done once however often it is asked. The start-up sequence
// (Runtime/Misc/PlayerStartup.h) runs them; a program without it (a
// benchmark) calls InitializeEngineTypesOnce after the ordered
// initialisation.

// Registers every class of the build and numbers the types.
void InitializeEngineTypesOnce();
// The classes' initialise and post-initialise hooks.
void CallInitializeTypesOnce();
void CallPostInitializeTypesOnce();
// The classes' clean-up hooks.
void CleanupAllTypesOnce();
