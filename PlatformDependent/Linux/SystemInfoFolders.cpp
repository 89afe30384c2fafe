#include "Runtime/Misc/SystemInfoFolders.h"

#include "PlatformDependent/Linux/LocalFileSystemLinux.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace systeminfo
{
core::string GetPersistentDataPath()
{
    // "kavex3d" under XDG_CONFIG_HOME or ~/.config, beside the preferences
    // and the player log.
    return GetFileSystem().GetUserConfigFolder();
}

core::string GetTemporaryCachePath()
{
    // TMPDIR, or /tmp when it is unset or empty.
    return LocalFileSystemLinux::GetTemporaryFolder();
}

core::string GetBundleIdentifier()
{
    return core::string(LocalFileSystemLinux::kApplicationIdentifier);
}
} // namespace systeminfo
