#pragma once

#include <vector>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/FileSystemTypes.h"

class FileSystemHandler;

// The process-wide file system: the handlers mounted on it, the current
// directory that relative paths resolve against, and the application's
// folders. Only the local-disk handler is mounted so far.
class FileSystem
{
public:
    FileSystem();
    ~FileSystem();

    FileSystemHandler* HandlerForPath(const char* path) const;
    FileSystemHandler* LocalHandler() const { return m_Local; }

    core::string ToAbsolute(const core::string& path) const;
    bool IsAbsoluteFilePath(const core::string& path) const;

    core::string CurrentDirectory() const;
    // Returns the previous directory. A path longer than kMaxPathLength is
    // refused and the directory stays as it was.
    core::string SetCurrentDirectory(const core::string& path);

    bool Delete(const core::string& path, bool recursive);
    bool Enumerate(const core::string& path, dynamic_array<FileEntryInfo>& entries, bool recursive,
                   FileEnumerationFlag flag);

    core::string GetApplicationPath() const;
    core::string GetApplicationFolder() const;
    core::string GetApplicationContentsPath() const;
    core::string GetApplicationManagedPath() const;
    core::string GetUserAppDataFolder() const;
    core::string GetUserAppCacheFolder() const;
    core::string GetUserConfigFolder() const;
    void SetApplicationPath(const core::string& path);

    core::string LastErrorMessage() const;

private:
    FileSystemHandler* m_Local;
    mutable Mutex m_Mutex;
    char m_CurrentDirectory[kMaxPathLength + 1];
    core::string m_ApplicationPath;
};

FileSystem& GetFileSystem();
