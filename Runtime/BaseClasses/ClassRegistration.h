#pragma once

// The steps of the engine start-up that belong to the type registry, each
// done once however often it is asked (the ordered initialisation and the
// start-up sequence both ask while the two coexist).

// Registers every class of the build and numbers the types.
void InitializeEngineTypesOnce();
// The classes' initialise and post-initialise hooks.
void CallInitializeTypesOnce();
void CallPostInitializeTypesOnce();
// The classes' clean-up hooks.
void CleanupAllTypesOnce();
