// The native test run brings the engine up and down through the start-up
// steps, as the player does.
#include "Runtime/Misc/PlayerStartup.h"
#include "Runtime/Testing/NativeTestRunner.h"

namespace
{
struct PlayerStartupTestHooksInstaller
{
    PlayerStartupTestHooksInstaller()
    {
        Testing::NativeTestEngineHooks& hooks = Testing::GetNativeTestEngineHooks();
        hooks.initializeEngineNoGraphics = InitializeEngineNoGraphics;
        hooks.initializeEngineGraphics = InitializeEngineGraphics;
        hooks.cleanupEngine = CleanupEngine;
    }
} gPlayerStartupTestHooksInstaller;
} // namespace
