#include "PlatformDependent/Linux/PlayerMain.h"

#include <cstdio>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Misc/PlayerStartup.h"
#include "Runtime/Testing/NativeTestRunner.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

static void ApplyLogOptions()
{
    if (HasARGV("logfile"))
        LogOutputToSpecificFile(GetFirstValueForARGV("logfile").c_str());

    if (HasARGV("cleanedLogFile"))
    {
        const core::string path = GetFirstValueForARGV("cleanedLogFile");
        FILE* file = fopen(path.c_str(), "w");
        if (file == nullptr)
            fprintf(stderr, "Failed to open the cleaned log file %s.\n", path.c_str());
        InitializeCleanedLogFile(file);
    }
}

int PlayerMain(int argc, const char** argv)
{
    SetupArgv(argc, argv);
    MemoryManager::StaticInitialize();
    FileSystem::Start();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    ApplyLogOptions();
    RunNativeTestsIfRequiredAndExit();

    return PlayerStartGame();
}
