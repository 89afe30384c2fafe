#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Core/Containers/StringFwd.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"
#include "Runtime/Utilities/DateTime.h"
#include "Runtime/VirtualFileSystem/FileSystemTypes.h"

class FileSystemEntry;
class FileAccessor;

// A handler serves the entries of the paths it claims. Open files are
// identified by a handle that the handler gives the accessor.
class FileSystemHandler
{
public:
    virtual ~FileSystemHandler() {}

    virtual bool ClaimsPath(const char* path) const = 0;
    virtual bool IsAbsoluteFilePath(const char* path) const = 0;
    virtual core::string ToAbsolute(const char* path, const char* currentDirectory) const = 0;

    virtual bool Exists(const FileSystemEntry& entry) = 0;
    virtual bool IsDir(const FileSystemEntry& entry) = 0;
    virtual bool CreateAsDir(const FileSystemEntry& entry) = 0;
    virtual bool CreateAsFile(const FileSystemEntry& entry) = 0;
    virtual bool Delete(const FileSystemEntry& entry, bool recursive) = 0;
    virtual uint64_t Size(const FileSystemEntry& entry) = 0;
    virtual DateTime LastModified(const FileSystemEntry& entry) = 0;
    virtual bool Touch(const FileSystemEntry& entry) = 0;
    virtual bool IsSymLink(const FileSystemEntry& entry) = 0;
    virtual bool Target(const FileSystemEntry& entry, FileSystemEntry& target) = 0;
    virtual bool SetFlags(const FileSystemEntry& entry, uint32_t mask, uint32_t values) = 0;
    virtual bool IsHidden(const FileSystemEntry& entry) = 0;
    virtual bool IsLocked(const FileSystemEntry& entry) = 0;
    virtual bool Lock(FileSystemEntry& entry, FileLockMode mode, FileAccessor* accessor) = 0;
    virtual bool Move(const FileSystemEntry& from, const FileSystemEntry& to, FileSystemCopyMoveFlags flags) = 0;
    virtual bool Enumerate(const char* path, dynamic_array<FileEntryInfo>& entries, bool recursive,
                           FileEnumerationFlag flag) = 0;
    // Releases whatever the entry holds for this handler (a lock).
    virtual void ReleaseEntry(FileSystemEntry& entry) = 0;

    virtual bool Open(FileAccessor& accessor, const FileSystemEntry& entry, FilePermission permission,
                      FileAutoBehavior behavior) = 0;
    virtual bool Close(FileAccessor& accessor) = 0;
    virtual bool Read(FileAccessor& accessor, uint64_t size, void* buffer, uint64_t* actual) = 0;
    virtual bool Read(FileAccessor& accessor, uint64_t position, uint64_t size, void* buffer, uint64_t* actual) = 0;
    virtual bool Write(FileAccessor& accessor, uint64_t size, const void* data, uint64_t* actual) = 0;
    virtual bool Write(FileAccessor& accessor, uint64_t position, uint64_t size, const void* data,
                       uint64_t* actual) = 0;
    virtual bool SetLength(FileAccessor& accessor, uint64_t length) = 0;

    virtual core::string LastErrorMessage() const = 0;
};
