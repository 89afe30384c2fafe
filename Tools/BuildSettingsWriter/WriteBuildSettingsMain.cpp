// kavex-write-build-settings: writes a data folder whose global managers
// file holds build settings and, before them, default player settings and
// input manager (the start-up loads those first), for the start-up tests.
//
//   kavex-write-build-settings <folder> <data version> [scene path ...]
//
// The objects are this player's own, with their current type trees, each at
// its slot + 1 of "<folder>/globalgamemanagers": player settings 1, input
// manager 2, build settings 11.
#include <cstdio>
#include <string>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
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
    PlayerSettings* player = Object::Produce<PlayerSettings>(0, kMemBaseObject, kObjectCreationDefault);
    player->Reset();
    InputManager* input = Object::Produce<InputManager>(0, kMemBaseObject, kObjectCreationDefault);
    input->Reset();
    file.AddStreamedObject(ManagerContext::kPlayerSettings + 1, file.AddTypeOf(*player), *player);
    file.AddStreamedObject(ManagerContext::kInputManager + 1, file.AddTypeOf(*input), *input);
    file.AddStreamedObject(ManagerContext::kBuildSettings + 1, file.AddTypeOf(*settings), *settings);
    const std::string path = std::string(argv[1]) + "/globalgamemanagers";
    if (!file.WriteToFile(path))
    {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}
