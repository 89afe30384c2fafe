#include "Runtime/Misc/SystemInfoFolders.h"

#include "PlatformDependent/CommonWebPlugin/GenerateHash.h"
#include "PlatformDependent/Linux/LocalFileSystemLinux.h"
#include "Runtime/Utilities/FileUtilities.h"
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

namespace
{
// systemd's id, and the older D-Bus copy of it on systems without systemd.
const char* const kMachineIdPaths[] = {"/etc/machine-id", "/var/lib/dbus/machine-id"};

bool IsMachineIdSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
} // namespace

namespace systeminfo
{
namespace parse
{
core::string DeviceIdentifier(const core::string& applicationIdentifier, const core::string& machineId)
{
    size_t begin = 0;
    size_t end = machineId.size();
    while (begin < end && IsMachineIdSpace(machineId.c_str()[begin]))
        ++begin;
    while (end > begin && IsMachineIdSpace(machineId.c_str()[end - 1]))
        --end;
    if (begin == end)
        return core::string();
    core::string text = applicationIdentifier;
    text += '\n';
    text.append(machineId.c_str() + begin, end - begin);
    return GenerateHash(reinterpret_cast<const uint8_t*>(text.c_str()), static_cast<unsigned long>(text.size()));
}
} // namespace parse

core::string GetDeviceUniqueIdentifier()
{
    static core::string s_Identifier;
    if (s_Identifier.empty())
    {
        for (const char* path : kMachineIdPaths)
        {
            core::string machineId;
            if (!IsFileCreated(path) || !ReadStringFromFile(machineId, path))
                continue;
            s_Identifier = parse::DeviceIdentifier(GetBundleIdentifier(), machineId);
            if (!s_Identifier.empty())
                break;
        }
    }
    return s_Identifier;
}
} // namespace systeminfo
