#include "Runtime/Misc/SelectDataFolder.h"

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
core::string FindDataFolder()
{
    if (HasARGV("datafolder"))
    {
        const core::string given = GetFirstValueForARGV("datafolder");
        if (!given.empty() && IsDirectoryCreated(given))
            return given;
    }
    const core::string executable = GetFileSystem().GetApplicationPath();
    if (executable.empty())
        return core::string();
    const core::string candidates[] = {executable + "_Data",
                                       AppendPathName(GetFileSystem().GetApplicationFolder(), "Data")};
    for (const core::string& candidate : candidates)
        if (IsDirectoryCreated(candidate))
            return candidate;
    return core::string();
}
} // namespace

core::string SelectDataFolder()
{
    static const core::string folder = FindDataFolder();
    return folder;
}
