// kavex-write-demo-data: writes the data folder the player runs on.
//
//   kavex-write-demo-data <folder>
//       the demo folder: global managers, their assets, boot.config and a
//       first scene with game objects, components and a hierarchy
//   kavex-write-demo-data --nested <folder> [chains depth seed]
//       the same files around a first scene of `chains` chains of `depth`
//       nested game objects with random local transforms (1000 10 1)
//   kavex-write-demo-data --scene-seeds <folder>
//       the demo's first scene and a small nested one (3 chains 3 deep),
//       as "demo-level0" and "nested-level0": the scene fuzz target's corpus
//
// The folder must exist. Exit code 0 when every file was written, 1 when
// one could not be, 2 for a wrong command line.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Misc/PlayerStartup.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Tools/DemoDataWriter/DemoDataWriter.h"

namespace
{
int Usage(const char* program)
{
    std::fprintf(stderr, "usage: %s <folder>\n       %s --nested <folder> [chains depth seed]\n       %s --scene-seeds <folder>\n", program, program, program);
    return 2;
}

// Each folder is written by a process of its own (one process writes one
// folder), in a scratch folder whose parent also takes the built-in
// resources; only the scene files are kept.
int WriteSceneSeeds(const char* program, const std::string& folder)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path scratch = fs::path(folder) / ".." / (fs::path(folder).filename().string() + ".scene-seeds-work");
    fs::remove_all(scratch, error);
    const struct
    {
        const char* name;
        const char* arguments;
    } seeds[] = {{"demo", ""}, {"nested", "--nested "}};
    int status = 0;
    for (const auto& seed : seeds)
    {
        const fs::path data = scratch / seed.name / "Data";
        fs::create_directories(data, error);
        const std::string command = std::string("'") + program + "' " + seed.arguments + "'" + data.string() + "'" +
                                    (seed.arguments[0] != '\0' ? " 3 3 1" : "");
        if (error || std::system(command.c_str()) != 0 ||
            !fs::copy_file(data / "level0", fs::path(folder) / (std::string(seed.name) + "-level0"),
                           fs::copy_options::overwrite_existing, error))
        {
            std::fprintf(stderr, "cannot write the %s scene seed into %s\n", seed.name, folder.c_str());
            status = 1;
        }
    }
    fs::remove_all(scratch, error);
    return status;
}

bool ParsePositive(const char* text, long limit, long& out)
{
    char* end = nullptr;
    out = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && out > 0 && out <= limit;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--scene-seeds") == 0)
        return WriteSceneSeeds(argv[0], argv[2]);
    const bool nested = argc >= 2 && std::strcmp(argv[1], "--nested") == 0;
    DemoData::NestedSceneShape shape;
    if (nested)
    {
        if (argc != 3 && argc != 6)
            return Usage(argv[0]);
        if (argc == 6)
        {
            long chains, depth, seed;
            if (!ParsePositive(argv[3], 1000000, chains) || !ParsePositive(argv[4], 1000, depth) ||
                !ParsePositive(argv[5], 0x7fffffff, seed))
                return Usage(argv[0]);
            shape.chains = static_cast<int>(chains);
            shape.depth = static_cast<int>(depth);
            shape.seed = static_cast<uint32_t>(seed);
        }
    }
    else if (argc != 2 || argv[1][0] == '-')
        return Usage(argv[0]);

    SetupArgv(1, const_cast<const char**>(argv));
    MemoryManager::StaticInitialize();
    FileSystem::Start();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    if (!InitializeEngineNoGraphics())
        return 1;

    const std::string folder = nested ? argv[2] : argv[1];
    const bool written = nested ? DemoData::WriteNestedSceneFolder(folder, shape) : DemoData::WriteDemoFolder(folder);
    return written ? 0 : 1;
}
