// kavex-write-build-settings: writes a data folder whose global managers
// file holds nothing but build settings, for the start-up tests.
//
//   kavex-write-build-settings <folder> <data version> [scene path ...]
//
// The object is this player's own BuildSettings, with its current type
// tree, stored in slot 10 (file ID 11) of "<folder>/globalgamemanagers".
#include <cstdio>
#include <string>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerStartup.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: %s <folder> <data version> [scene path ...]\n", argv[0]);
        return 2;
    }
    SetupArgv(1, const_cast<const char**>(argv));
    MemoryManager::StaticInitialize();
    FileSystem::Start();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    if (!InitializeEngineNoGraphics())
        return 1;

    BuildSettings* settings = Object::Produce<BuildSettings>(0, kMemBaseObject, kObjectCreationDefault);
    settings->Reset();
    settings->m_Version = argv[2];
    for (int i = 3; i < argc; ++i)
        settings->scenes.push_back(argv[i]);

    SerializedFileWriter file(17, false);
    file.typeTreesPresent = true;
    file.userInformation = "kavex-write-build-settings";
    const int type = file.AddTypeOf(*settings);
    file.AddStreamedObject(11, type, *settings);
    const std::string path = std::string(argv[1]) + "/globalgamemanagers";
    if (!file.WriteToFile(path))
    {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}
