#pragma once
// The engine without graphics and the script runtime, started as the player
// starts them on the build's demo data folder, with the benchmark assembly
// (TestAssemblies/Assembly-CSharp-Bench.dll) as the game's. The including
// program defines KAVEX_BUILD_DIR and has initialized the memory manager
// and the runtime initializations first.
#include <vector>

#include "Runtime/Misc/PlayerStartup.h"
#include "Runtime/Mono/LoadMono.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace bench
{
// Once per process: true when the runtime started and the benchmark
// assembly's class `probeClass` (namespace KavexBench) is there.
inline bool StartBenchScriptingRuntime(const char* program, const char* probeClass)
{
    static bool started = false;
    static bool tried = false;
    if (tried)
        return started;
    tried = true;
    static const char* argv[] = {program, "-batchmode"};
    SetupArgv(2, argv);
    FileSystem::Start();
    if (!InitializeEngineNoGraphics())
        return false;
    const core::string build = KAVEX_BUILD_DIR;
    const std::vector<core::string> folders(1, build + "/Data/Managed");
    if (!LoadAndInitializeMono(folders, build + "/Mono/etc",
                               build + "/Frameworks/Mono/MonoEmbedRuntime/linux/libmono.0.so", 2, argv, nullptr))
        return false;
    std::vector<core::string> names(kEngineAssemblyNames, kEngineAssemblyNames + kEngineAssemblyCount);
    names.push_back(core::string());
    names.push_back("../../TestAssemblies/Assembly-CSharp-Bench.dll");
    dynamic_array<int> types(kMemTempAlloc);
    types.resize_initialized(kFirstGameAssemblyIndex, kEngineAssembly);
    types.push_back(kScriptAssembly);
    MonoManager* manager = Object::Produce<MonoManager>(0, kMemBaseObject, kObjectCreationDefault);
    manager->Reset();
    manager->SetAssemblyNamesAndTypes(names, types);
    const core::string previous = File::GetCurrentDirectory();
    File::SetCurrentDirectory(build + "/Data");
    manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    File::SetCurrentDirectory(previous);
    started = GetMonoManagerPtr()->GetMonoClass(probeClass, "KavexBench") != nullptr;
    return started;
}
} // namespace bench
