// kavex-write-builtin-resources: writes the player's built-in resources
// file into a contents folder (the folder of the KavexPlayer executable).
//
//   kavex-write-builtin-resources <contents folder>
//
// The file lands at "<contents folder>/Resources/kavex default resources".
#include <cstdio>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Misc/PlayerStartup.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Tools/BuiltinResourcesWriter/BuiltinResourcesWriter.h"

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <contents folder>\n", argv[0]);
        return 2;
    }
    SetupArgv(1, const_cast<const char**>(argv));
    MemoryManager::StaticInitialize();
    FileSystem::Start();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    if (!InitializeEngineNoGraphics())
        return 1;
    if (!WriteBuiltinResourcesIntoContents(argv[1]))
    {
        std::fprintf(stderr, "cannot write %s/%s\n", argv[1], kBuiltinResourcesFileInContents);
        return 1;
    }
    return 0;
}
