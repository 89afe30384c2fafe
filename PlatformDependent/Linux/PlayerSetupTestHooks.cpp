// The native test run starts the script runtime the way the player does.
#include "PlatformDependent/Linux/PlayerSetup.h"
#include "Runtime/Mono/LoadMono.h"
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
    return StartScriptingRuntime(AppendPathName(GetFileSystem().GetApplicationFolder(), "Data"), s_ArgC, s_ArgV);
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
