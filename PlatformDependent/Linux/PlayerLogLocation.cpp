#include "Runtime/Logging/PlayerLogLocation.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace
{
const char* const kPlayerLogFolder = "kavex3d";
const char* const kPlayerLogName = "Player.log";
// The log may hold paths and user data: private like the rest of the
// config root.
const mode_t kFolderMode = 0700;

bool IsAbsolute(const char* path)
{
    return path != nullptr && path[0] == '/';
}

// Creates every folder on the way to the last slash of path, like mkdir -p
// of its parent; folders that exist already are fine.
void CreateParentFolders(const char* path)
{
    char folder[4096];
    const size_t length = strlen(path);
    if (length >= sizeof(folder))
        return;
    memcpy(folder, path, length + 1);
    for (char* slash = strchr(folder + 1, '/'); slash != nullptr; slash = strchr(slash + 1, '/'))
    {
        *slash = '\0';
        if (mkdir(folder, kFolderMode) != 0 && errno != EEXIST)
            return;
        *slash = '/';
    }
}
} // namespace

bool ComposePlayerLogPath(const char* xdgConfigHome, const char* home, char* path, size_t capacity)
{
    if (capacity == 0)
        return false;
    path[0] = '\0';
    int written;
    if (IsAbsolute(xdgConfigHome))
        written = snprintf(path, capacity, "%s/%s/%s", xdgConfigHome, kPlayerLogFolder, kPlayerLogName);
    else if (home != nullptr && home[0] != '\0')
        written = snprintf(path, capacity, "%s/.config/%s/%s", home, kPlayerLogFolder, kPlayerLogName);
    else
        return false;
    if (written < 0 || static_cast<size_t>(written) >= capacity)
    {
        path[0] = '\0';
        return false;
    }
    return true;
}

bool PreparePlayerLogPath(char* path, size_t capacity)
{
    if (!ComposePlayerLogPath(getenv("XDG_CONFIG_HOME"), getenv("HOME"), path, capacity))
        return false;
    CreateParentFolders(path);
    return true;
}
