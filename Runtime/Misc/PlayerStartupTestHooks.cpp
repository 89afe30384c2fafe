// The native test run brings the engine up and down through the start-up
// stages, as the player does, in batch mode.
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Misc/PlayerStartup.h"
#include "Runtime/Testing/NativeTestRunner.h"

namespace
{
bool InitializeTestEngineGraphics()
{
    // Tests draw nothing: the null device, unless the command line forces a
    // renderer (compared unsigned: none is -1).
    if (static_cast<uint32_t>(g_ForcedGfxRenderer) >= static_cast<uint32_t>(kGfxRendererCount))
        g_ForcedGfxRenderer = kGfxRendererNull;
    return InitializeEngineGraphics(true);
}

// The player's quit does the rest of this after CleanupEngine; the tests
// end there.
void CleanupTestEngine()
{
    CleanupEngine();
    CleanupAsyncReadManager();
}

struct PlayerStartupTestHooksInstaller
{
    PlayerStartupTestHooksInstaller()
    {
        Testing::NativeTestEngineHooks& hooks = Testing::GetNativeTestEngineHooks();
        hooks.initializeEngineNoGraphics = InitializeEngineNoGraphics;
        hooks.initializeEngineGraphics = InitializeTestEngineGraphics;
        hooks.cleanupEngine = CleanupTestEngine;
    }
} gPlayerStartupTestHooksInstaller;
} // namespace
