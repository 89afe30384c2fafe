#include "Runtime/Utilities/PlayerPrefs.h"

#include "Runtime/File/ApplicationDataPaths.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
const char* const kPlayerPrefsFileName = "prefs";
} // namespace

core::string PlayerPrefs::GetPreferencesPath()
{
    // The config root, then the game's "<company>/<product>" as the
    // application's data folders name it (odd characters rewritten), so
    // that two games never share a store.
    const core::string root = GetFileSystem().GetUserConfigFolder();
    if (root.empty())
        return root;
    const core::string game = GetApplicationSpecificDataPathAppendixForVersion(kPathVersionCompanyAndProduct);
    return AppendPathName(AppendPathName(root, game), kPlayerPrefsFileName);
}
