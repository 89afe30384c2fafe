#pragma once

#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

// The local disk through POSIX calls. Absolute paths begin with a slash.
// The current directory and the application path are process-wide.
class LocalFileSystemHandler : public FileSystemHandler
{
public:
    static core::string CurrentDirectory();
    static core::string SetCurrentDirectory(const core::string& path);
    static void SetApplicationPath(const char* path);

    bool Open(FileEntryData& entry, FilePermission permission, FileAutoBehavior behavior) override;
    bool Read(FileEntryData& entry, uint64_t offset, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(FileEntryData& entry, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Write(FileEntryData& entry, uint64_t offset, uint64_t size, const void* buffer,
               uint64_t* bytesWritten) override;
    bool Write(FileEntryData& entry, uint64_t size, const void* buffer, uint64_t* bytesWritten) override;
    bool Close(FileEntryData& entry) override;
    bool Seek(FileEntryData& entry, int64_t offset, FileOrigin origin) override;
    uint64_t Position(const FileEntryData& entry) const override;
    bool SetLength(FileEntryData& entry, uint64_t length) override;
    uint64_t Size(const FileEntryData& entry) const override;

    bool CanHandle(const char* path) const override;
    core::string ToAbsolute(const char* path) const override;
    bool IsAbsoluteFilePath(const char* path) const override;
    void InitializeFileEntry(FileEntryData& entry) override;
    void DestroyFileEntry(FileEntryData& entry) override;
    const char* Name() const override;

    bool Parent(const FileEntryData& entry, core::string& parentPath) const override;
    const char* Filename(const FileEntryData& entry) const override;
    bool IsDir(const FileEntryData& entry) const override;
    bool IsHidden(const FileEntryData& entry) const override;
    bool IsSymLink(const FileEntryData& entry) const override;
    DateTime LastModified(const FileEntryData& entry) const override;
    bool IsLocked(const FileEntryData& entry) override;
    bool SetFlags(FileEntryData& entry, uint32_t mask, uint32_t flags) override;
    bool CreateAsFile(FileEntryData& entry) override;
    bool CreateAsDir(FileEntryData& entry) override;
    bool Delete(FileEntryData& entry, bool recursive) override;
    bool Target(const FileEntryData& entry, FileSystemEntry& target) const override;
    bool Lock(FileEntryData& entry, FileLockMode mode) override;
    bool AtomicMove(FileEntryData& source, FileEntryData& destination) override;
    bool MakeLocal(FileEntryData& entry, bool flag) override;
    bool Enumerate(const char* path, dynamic_array<FileEntryInfo>* list, bool recursive, void** cookie,
                   FileEnumerationFlag flags) const override;
    bool Touch(FileEntryData& entry) override;
    bool Exists(const FileEntryData& entry) const override;

    virtual core::string GetApplicationPath() const;
    virtual core::string GetApplicationFolder() const;
    virtual core::string GetApplicationManagedPath() const;
    virtual core::string GetApplicationContentsPath() const;
    virtual core::string GetExecutablePath() const;
    virtual core::string GetUserAppCacheFolder() const;
    virtual core::string GetUserAppDataFolder() const;
    virtual core::string GetUserConfigFolder() const;
    virtual core::string LastErrorMessage() const;
    virtual FileSystemError LastError() const;
    virtual bool GetAvailableDiskSpace(const char* path, uint64_t& bytes) const;
};
