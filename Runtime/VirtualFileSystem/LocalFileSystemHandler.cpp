#include "Runtime/VirtualFileSystem/LocalFileSystemHandler.h"

#include <cstring>

#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
// The process-wide paths, zero-initialised before any static constructor
// runs, so that they may be read during static initialisation.
char s_CurrentDirectory[kPathBufferSize];
char s_ApplicationPath[kPathBufferSize];

Mutex& ProcessPathsMutex()
{
    static Mutex* mutex = new Mutex(); // never destroyed: paths are read at exit
    return *mutex;
}

bool StoreProcessPath(char (&buffer)[kPathBufferSize], const char* path)
{
    const size_t length = path != nullptr ? strlen(path) : 0;
    if (length > kMaxPathLength)
        return false;
    if (length > 0)
        memcpy(buffer, path, length);
    buffer[length] = '\0';
    return true;
}
} // namespace

bool LocalFileSystemHandler::CanHandle(const char*) const
{
    return true;
}

core::string LocalFileSystemHandler::ToAbsolute(const char* path) const
{
    if (IsAbsoluteFilePath(path))
        return core::string(path);
    return AppendPathName(CurrentDirectory(), core::string(path != nullptr ? path : ""));
}

bool LocalFileSystemHandler::IsAbsoluteFilePath(const char* path) const
{
    return path != nullptr && path[0] == '/';
}

void LocalFileSystemHandler::InitializeFileEntry(FileEntryData& entry)
{
    entry.m_handler = this;
    entry.m_dataHandler = this;
}

void LocalFileSystemHandler::DestroyFileEntry(FileEntryData&) {}

const char* LocalFileSystemHandler::Name() const
{
    return "Local";
}

bool LocalFileSystemHandler::MakeLocal(FileEntryData& entry, bool flag)
{
    return !flag && Exists(entry);
}

core::string LocalFileSystemHandler::GetApplicationManagedPath() const
{
    return core::string();
}

core::string LocalFileSystemHandler::GetApplicationContentsPath() const
{
    return core::string();
}

core::string LocalFileSystemHandler::GetExecutablePath() const
{
    return GetApplicationPath();
}

core::string LocalFileSystemHandler::GetUserAppCacheFolder() const
{
    return core::string();
}

core::string LocalFileSystemHandler::GetUserAppDataFolder() const
{
    return core::string();
}

core::string LocalFileSystemHandler::GetUserConfigFolder() const
{
    return core::string();
}

core::string LocalFileSystemHandler::LastErrorMessage() const
{
    return core::string();
}

FileSystemError LocalFileSystemHandler::LastError() const
{
    return kFileSystemErrorNone;
}

bool LocalFileSystemHandler::GetAvailableDiskSpace(const char*, uint64_t&) const
{
    return false;
}

core::string LocalFileSystemHandler::CurrentDirectory()
{
    Mutex::AutoLock lock(ProcessPathsMutex());
    return core::string(s_CurrentDirectory);
}

core::string LocalFileSystemHandler::SetCurrentDirectory(const core::string& path)
{
    Mutex::AutoLock lock(ProcessPathsMutex());
    core::string previous(s_CurrentDirectory);
    StoreProcessPath(s_CurrentDirectory, path.c_str());
    return previous;
}

core::string LocalFileSystemHandler::ApplicationPathSetting()
{
    Mutex::AutoLock lock(ProcessPathsMutex());
    return core::string(s_ApplicationPath);
}

bool LocalFileSystemHandler::SetApplicationPath(const char* path)
{
    Mutex::AutoLock lock(ProcessPathsMutex());
    return StoreProcessPath(s_ApplicationPath, path);
}
