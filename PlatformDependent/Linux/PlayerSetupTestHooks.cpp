// The native test run starts the script runtime the way the player does.
#include "PlatformDependent/Linux/PlayerSetup.h"
#include "Runtime/Misc/SelectDataFolder.h"
#include "Runtime/Mono/LoadMono.h"
#include "Runtime/Network/PlayerConnection.h"
#include "Runtime/Testing/NativeTestRunner.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
// The native tests run against the runtime the player ships and the demo
// data folder's assemblies beside the executable, started as the player
// starts them.
bool StartScriptingRuntimeForTests()
{
    DetectMonoVersion();
    const bool started =
        StartScriptingRuntime(AppendPathName(GetFileSystem().GetApplicationFolder(), "Data"), s_ArgC, s_ArgV);
    // The start-up looked for the player's data folder and made the player
    // connection on the way; the tests run without either, as before the
    // runtime was started, and make their own where they need them.
    StaticCleanupPlayer(nullptr);
    PlayerConnection::Cleanup();
    return started;
}

struct ScriptingTestHooksInstaller
{
    ScriptingTestHooksInstaller()
    {
        Testing::NativeTestEngineHooks& hooks = Testing::GetNativeTestEngineHooks();
        hooks.initializeScripting = StartScriptingRuntimeForTests;
        hooks.cleanupScripting = CleanupMono;
    }
} gScriptingTestHooksInstaller;
} // namespace
