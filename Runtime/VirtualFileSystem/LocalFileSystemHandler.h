#pragma once

#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

// The local disk through POSIX calls. Absolute paths begin with a slash.
class LocalFileSystemHandler : public FileSystemHandler
{
public:
    bool ClaimsPath(const char* path) const override;
    bool IsAbsoluteFilePath(const char* path) const override;
    core::string ToAbsolute(const char* path, const char* currentDirectory) const override;

    bool Exists(const FileSystemEntry& entry) override;
    bool IsDir(const FileSystemEntry& entry) override;
    bool CreateAsDir(const FileSystemEntry& entry) override;
    bool CreateAsFile(const FileSystemEntry& entry) override;
    bool Delete(const FileSystemEntry& entry, bool recursive) override;
    uint64_t Size(const FileSystemEntry& entry) override;
    DateTime LastModified(const FileSystemEntry& entry) override;
    bool Touch(const FileSystemEntry& entry) override;
    bool IsSymLink(const FileSystemEntry& entry) override;
    bool Target(const FileSystemEntry& entry, FileSystemEntry& target) override;
    bool SetFlags(const FileSystemEntry& entry, uint32_t mask, uint32_t values) override;
    bool IsHidden(const FileSystemEntry& entry) override;
    bool IsLocked(const FileSystemEntry& entry) override;
    bool Lock(FileSystemEntry& entry, FileLockMode mode, FileAccessor* accessor) override;
    bool Move(const FileSystemEntry& from, const FileSystemEntry& to, FileSystemCopyMoveFlags flags) override;
    bool Enumerate(const char* path, dynamic_array<FileEntryInfo>& entries, bool recursive,
                   FileEnumerationFlag flag) override;
    void ReleaseEntry(FileSystemEntry& entry) override;

    bool Open(FileAccessor& accessor, const FileSystemEntry& entry, FilePermission permission,
              FileAutoBehavior behavior) override;
    bool Close(FileAccessor& accessor) override;
    bool Read(FileAccessor& accessor, uint64_t size, void* buffer, uint64_t* actual) override;
    bool Read(FileAccessor& accessor, uint64_t position, uint64_t size, void* buffer, uint64_t* actual) override;
    bool Write(FileAccessor& accessor, uint64_t size, const void* data, uint64_t* actual) override;
    bool Write(FileAccessor& accessor, uint64_t position, uint64_t size, const void* data,
               uint64_t* actual) override;
    bool SetLength(FileAccessor& accessor, uint64_t length) override;

    core::string LastErrorMessage() const override;
};
