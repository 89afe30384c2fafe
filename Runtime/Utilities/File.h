#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/VirtualFileSystem/FileSystemTypes.h"

class FileSystemEntry;
class FileAccessor;

// The lock operations of File::Lock.
const FileLockMode kFileLockExclusive = kExclusive;
const FileLockMode kFileLockUnlock = kNoLock;

// One open file of the file system, read and written sequentially or at
// explicit positions. The object keeps its own running position. Not
// synchronised: one thread uses a File at a time.
class File
{
public:
    typedef FilePermission Permission;
    enum AutoBehavior
    {
        kNormalBehavior = 0,
        kRetryOpenBehavior = 2, // retry a failed open for about 0.8 seconds
    };
    typedef FileLockMode LockMode;

    File();
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool Open(const core::string& path, Permission permission, int behavior = kNormalBehavior);
    bool OpenFileSystemEntry(const FileSystemEntry& entry, Permission permission, int behavior = kNormalBehavior);
    // True when the file closed cleanly or was not open.
    bool Close();
    bool IsValid() const { return m_Entry != nullptr && m_Accessor != nullptr; }

    uint32_t Read(void* buffer, uint32_t size);
    uint32_t Read(uint64_t position, void* buffer, uint32_t size);
    // True only when every byte was written.
    bool Write(const void* data, uint32_t size);
    bool Write(uint64_t position, const void* data, uint32_t size);

    uint64_t GetFileLength() const;
    bool SetFileLength(uint64_t length);
    bool Lock(LockMode mode, bool block);
    uint64_t GetPosition() const { return m_Position; }

    static core::string GetCurrentDirectory();
    static void SetCurrentDirectory(const core::string& path);
    static void CleanupClass();

private:
    void Release();

    FileSystemEntry* m_Entry;
    FileAccessor* m_Accessor;
    uint64_t m_Position;
    core::string m_Path;
    int32_t m_Reserved;
    bool m_Locked; // the entry holds a lock that closing releases
};
