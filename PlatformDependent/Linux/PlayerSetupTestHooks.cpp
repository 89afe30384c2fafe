// The native test run starts the script runtime the way the player does.
#include "PlatformDependent/Linux/PlayerSetup.h"
#include "Runtime/Misc/SelectDataFolder.h"
#include "Runtime/Mono/LoadMono.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Network/PlayerConnection.h"
#include "Runtime/Testing/NativeTestRunner.h"
#include "Runtime/Utilities/File.h"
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

// The tests' scripting manager holds what the player's reads from its data
// (the engine table, the slot never loaded) with the tests' own script
// assembly as the game's, and loads them as the player's does, from the
// demo data folder's "Managed" folder.
void LoadScriptAssembliesForTests()
{
    const core::string dataFolder = AppendPathName(GetFileSystem().GetApplicationFolder(), "Data");
    std::vector<core::string> names(kEngineAssemblyNames, kEngineAssemblyNames + kEngineAssemblyCount);
    names.push_back(core::string());
    names.push_back("../../TestAssemblies/Assembly-CSharp-NativeTests.dll");
    dynamic_array<int> types(kMemTempAlloc);
    types.resize_initialized(kFirstGameAssemblyIndex, kEngineAssembly);
    types.push_back(kScriptAssembly);

    MonoManager* manager = Object::Produce<MonoManager>(0, kMemBaseObject, kObjectCreationDefault);
    manager->Reset();
    manager->SetAssemblyNamesAndTypes(names, types);
    const core::string previousDirectory = File::GetCurrentDirectory();
    File::SetCurrentDirectory(dataFolder);
    manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    File::SetCurrentDirectory(previousDirectory);
}

struct ScriptingTestHooksInstaller
{
    ScriptingTestHooksInstaller()
    {
        Testing::NativeTestEngineHooks& hooks = Testing::GetNativeTestEngineHooks();
        hooks.initializeScripting = StartScriptingRuntimeForTests;
        hooks.createSettingsManagers = LoadScriptAssembliesForTests;
        hooks.cleanupScripting = CleanupMono;
    }
} gScriptingTestHooksInstaller;
} // namespace
