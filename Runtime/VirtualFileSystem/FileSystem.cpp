#include "Runtime/VirtualFileSystem/FileSystem.h"

#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <unistd.h>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/LocalFileSystemHandler.h"

namespace
{
core::string HomeFolder()
{
    const char* home = getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return core::string(home);
    if (const passwd* user = getpwuid(getuid()))
        if (user->pw_dir != nullptr)
            return core::string(user->pw_dir);
    return core::string();
}

// A folder from an XDG variable; a relative or empty value is ignored, as the
// XDG base-directory rules ask.
core::string XdgFolder(const char* variable, const char* fallbackBelowHome)
{
    const char* value = getenv(variable);
    if (value != nullptr && value[0] == '/')
        return core::string(value);
    const core::string home = HomeFolder();
    if (home.empty())
        return core::string();
    return AppendPathName(home, fallbackBelowHome);
}
} // namespace

FileSystem::FileSystem() : m_Local(new LocalFileSystemHandler())
{
    m_CurrentDirectory[0] = '\0';
}

FileSystem::~FileSystem()
{
    delete m_Local;
}

FileSystemHandler* FileSystem::HandlerForPath(const char*) const
{
    return m_Local;
}

core::string FileSystem::ToAbsolute(const core::string& path) const
{
    const core::string current = CurrentDirectory();
    return m_Local->ToAbsolute(path.c_str(), current.c_str());
}

bool FileSystem::IsAbsoluteFilePath(const core::string& path) const
{
    return m_Local->IsAbsoluteFilePath(path.c_str());
}

core::string FileSystem::CurrentDirectory() const
{
    Mutex::AutoLock lock(m_Mutex);
    return core::string(m_CurrentDirectory);
}

core::string FileSystem::SetCurrentDirectory(const core::string& path)
{
    Mutex::AutoLock lock(m_Mutex);
    core::string previous(m_CurrentDirectory);
    // Cutting a longer path would name a different folder: keep the old one.
    if (path.size() <= kMaxPathLength)
        memcpy(m_CurrentDirectory, path.c_str(), path.size() + 1);
    return previous;
}

bool FileSystem::Delete(const core::string& path, bool recursive)
{
    FileSystemEntry entry(path);
    return entry.Delete(recursive);
}

bool FileSystem::Enumerate(const core::string& path, dynamic_array<FileEntryInfo>& entries, bool recursive,
                           FileEnumerationFlag flag)
{
    FileSystemEntry entry(path);
    FileSystemHandler* handler = entry.Handler();
    return handler != nullptr && handler->Enumerate(entry.Path(), entries, recursive, flag);
}

core::string FileSystem::GetApplicationPath() const
{
    {
        Mutex::AutoLock lock(m_Mutex);
        if (!m_ApplicationPath.empty())
            return m_ApplicationPath;
    }
    char buffer[kMaxPathLength + 1];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer));
    if (length <= 0 || static_cast<size_t>(length) >= sizeof(buffer))
        return core::string();
    return core::string(buffer, static_cast<size_t>(length));
}

core::string FileSystem::GetApplicationFolder() const
{
    return DeleteLastPathNameComponent(GetApplicationPath());
}

core::string FileSystem::GetApplicationContentsPath() const
{
    // The executable's folder stands for the application bundle.
    return GetApplicationFolder();
}

core::string FileSystem::GetApplicationManagedPath() const
{
    return AppendPathName(GetApplicationContentsPath(), "Managed");
}

core::string FileSystem::GetUserAppDataFolder() const
{
    return XdgFolder("XDG_DATA_HOME", ".local/share");
}

core::string FileSystem::GetUserAppCacheFolder() const
{
    return XdgFolder("XDG_CACHE_HOME", ".cache");
}

core::string FileSystem::GetUserConfigFolder() const
{
    return XdgFolder("XDG_CONFIG_HOME", ".config");
}

void FileSystem::SetApplicationPath(const core::string& path)
{
    Mutex::AutoLock lock(m_Mutex);
    m_ApplicationPath = path;
}

core::string FileSystem::LastErrorMessage() const
{
    return m_Local->LastErrorMessage();
}

FileSystem& GetFileSystem()
{
    // Created on first use and never destroyed, so that files touched by
    // static objects at exit still resolve.
    static FileSystem* fileSystem = new FileSystem();
    return *fileSystem;
}
