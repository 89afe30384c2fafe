#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/StringFwd.h"
#include "Runtime/Utilities/DateTime.h"
#include "Runtime/VirtualFileSystem/FileSystemTypes.h"

class FileSystemHandler;
class FileAccessor;

// A path (forward slashes, copied on construction) bound to the handler that
// serves it. A path longer than kMaxPathLength is bound to no handler rather
// than cut, so that it never names a different entry; every operation of an
// unbound entry answers false (or 0).
class FileSystemEntry
{
public:
    FileSystemEntry();
    explicit FileSystemEntry(const char* path);
    explicit FileSystemEntry(const core::string& path);
    // A copy names the same path; a lock stays with the original.
    FileSystemEntry(const FileSystemEntry& other);
    FileSystemEntry& operator=(const FileSystemEntry& other);
    ~FileSystemEntry();

    void Set(const char* path);
    const char* Path() const { return m_Path; }
    FileSystemHandler* Handler() const { return m_Handler; }

    bool Exists() const;
    bool IsDir() const;
    bool FolderExists() const;
    bool CreateAsDir() const;
    bool CreateAsFile() const;
    bool Delete(bool recursive) const;
    uint64_t Size() const;
    DateTime LastModified() const;
    bool Touch() const;
    bool IsSymLink() const;
    bool Target(FileSystemEntry& target) const;
    bool SetFlags(uint32_t mask, uint32_t values) const;
    bool IsHidden() const;
    bool IsLocked() const;
    // Takes or releases an advisory lock without blocking; with an accessor
    // the lock is taken on its open file, otherwise on one the entry keeps.
    bool Lock(FileLockMode mode, FileAccessor* accessor);
    bool Move(const FileSystemEntry& target, FileSystemCopyMoveFlags flags) const;

    // Handler state: the descriptor that holds this entry's own lock.
    int m_LockDescriptor;

private:
    char m_Path[kMaxPathLength + 1];
    FileSystemHandler* m_Handler;
};
