#include "Runtime/Misc/SelectDataFolder.h"

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

const char* const kGlobalGameManagersPath = "globalgamemanagers";
const char* const kPlayerDataBundleFilename = "data.kavex3d";

namespace
{
// Null until the first selection, then the selection (possibly empty) until
// the runtime cleans up. Heap-held so that the runtime clean-up, not the
// order of static destruction, decides when it goes.
core::string* s_DataFolder = nullptr;

core::string FindDataFolder()
{
    core::string given = HasARGV("datafolder") ? GetFirstValueForARGV("datafolder") : core::string();
    if (!given.empty())
    {
        // Absolute from here on: start-up makes the data folder the current
        // directory and then looks inside it.
        given = GetFileSystem().ToAbsolute(given.c_str());
        if (IsValidDataFolder(given))
            return given;
        // Said here, inside the one search, so that every later query of the
        // cached answer stays silent.
        WarningString(Format("The data folder given with -datafolder (%s) holds neither %s nor %s; it is ignored",
                             given.c_str(), kGlobalGameManagersPath, kPlayerDataBundleFilename));
    }

    const core::string executable = GetFileSystem().GetApplicationPath();
    if (executable.empty())
        return core::string();
    const core::string candidates[] = {executable + "_Data",
                                       AppendPathName(GetFileSystem().GetApplicationFolder(), "Data")};
    for (const core::string& candidate : candidates)
        if (IsValidDataFolder(candidate))
            return candidate;
    return core::string();
}

RegisterRuntimeInitializeAndCleanup s_PlayerStartupStateCallbacks(StaticInitializePlayer, StaticCleanupPlayer, 0);
} // namespace

bool IsValidDataFolder(const core::string& folder)
{
    if (IsFileCreated(AppendPathName(folder, kGlobalGameManagersPath)))
        return true;
    return IsFileCreated(AppendPathName(folder, kPlayerDataBundleFilename));
}

core::string SelectDataFolder()
{
    if (s_DataFolder == nullptr)
        s_DataFolder = new core::string(FindDataFolder());
    return *s_DataFolder;
}

core::string GetApplicationNativeLibsPath()
{
    return AppendPathName(GetFileSystem().GetApplicationContentsPath(), "MonoEmbedRuntime");
}

void StaticInitializePlayer(void*) {}

void StaticCleanupPlayer(void*)
{
    delete s_DataFolder;
    s_DataFolder = nullptr;
}
