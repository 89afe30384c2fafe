#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/VirtualFileSystem/LocalFileSystemHandler.h"

// The local disk through the POSIX calls: one open file descriptor per open
// entry, status and link status for the queries, directory listings,
// advisory whole-file locks and renaming.
//
// An open entry's m_file points at its OpenFile: the descriptor and the
// entry's own position, which this handler keeps rather than the kernel, so
// every transfer is one pread or pwrite. Offset transfers fail when the
// offset cannot be reached, and leave the position after the bytes that
// moved, as a seek followed by a transfer would.
//
// Only Open, the Reads, the Writes, Close and AtomicMove record an error in
// m_error (errno converted by ConvertErrnoToFileSystemError); the other
// operations answer through their result alone. Paths longer than
// kMaxPathLength are refused, never cut.
//
// Threads: different entries may be used on different threads at once; one
// entry by one thread at a time. The home-directory cache is guarded.
class LocalFileSystemPosix : public LocalFileSystemHandler
{
public:
    LocalFileSystemPosix();
    ~LocalFileSystemPosix() override;

    // kReadPermission opens an existing file, kWritePermission creates or
    // empties one, kReadWritePermission opens an existing file as it is and
    // creates a missing one (never emptying it), kAppendPermission writes at
    // the end, creating a missing file. Directories are not opened. Both
    // handler references point here afterwards, also when the open failed.
    bool Open(FileEntryData& entry, FilePermission permission, FileAutoBehavior behavior) override;
    // True also when no byte was read because offset lies at or past the end.
    bool Read(FileEntryData& entry, uint64_t offset, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    // True only when at least one byte was read: the end of the file is false
    // with kFileSystemErrorNone.
    bool Read(FileEntryData& entry, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Write(FileEntryData& entry, uint64_t offset, uint64_t size, const void* buffer,
               uint64_t* bytesWritten) override;
    bool Write(FileEntryData& entry, uint64_t size, const void* buffer, uint64_t* bytesWritten) override;
    // True without an open file.
    bool Close(FileEntryData& entry) override;
    // kFileOriginCurrent and kFileOriginEnd as lseek's SEEK_CUR and SEEK_END;
    // every other origin from the beginning.
    bool Seek(FileEntryData& entry, int64_t offset, FileOrigin origin) override;
    // 0 without an open file.
    uint64_t Position(const FileEntryData& entry) const override;
    // By path: truncates or extends the file.
    bool SetLength(FileEntryData& entry, uint64_t length) override;
    // The size on disk; 0 when the status cannot be read.
    uint64_t Size(const FileEntryData& entry) const override;

    // '~' at the start stands for the home directory (no separator added).
    core::string ToAbsolute(const char* path) const override;
    // /a/b/ and \a\b give /a; /a gives the empty text; / and a have none.
    bool Parent(const FileEntryData& entry, core::string& parentPath) const override;
    // After the last '/', else after the last '\', else the whole path.
    const char* Filename(const FileEntryData& entry) const override;
    bool IsDir(const FileEntryData& entry) const override;     // links followed
    bool IsHidden(const FileEntryData& entry) const override;  // false here
    bool IsSymLink(const FileEntryData& entry) const override; // the path itself
    DateTime LastModified(const FileEntryData& entry) const override;
    // Nothing to set on this disk: true when the entry exists.
    bool SetFlags(FileEntryData& entry, uint32_t mask, uint32_t flags) override;
    // Creates a missing file; an existing one is left as it is.
    bool CreateAsFile(FileEntryData& entry) override;
    // One directory, mode 0755; false when it exists or its parent is missing.
    bool CreateAsDir(FileEntryData& entry) override;
    // The path with every link, "." and ".." resolved.
    bool Target(const FileEntryData& entry, FileSystemEntry& target) const override;
    // Both paths made absolute, then rename(2); the result in from's m_error
    // (kFileSystemErrorCrossDevice across devices). No fallback.
    bool AtomicMove(FileEntryData& from, FileEntryData& to) override;
    // Access and modification time to now; false when the path is missing.
    bool Touch(FileEntryData& entry) override;
    bool Exists(const FileEntryData& entry) const override;

    // Listing, deleting, locking and copying (LocalFileSystemPosixTree.cpp).
    //
    // Appends the elements of path (depth first when recursive) without what
    // flags skip. Fails, adding nothing, when path cannot be listed, when an
    // element's path would not fit kMaxPathLength, or when a nested listing
    // fails. A directory reached again through a link (a cycle) is listed but
    // not entered. *cookie carries the chain of directories being listed; the
    // caller sets it to null.
    bool Enumerate(const char* path, dynamic_array<FileEntryInfo>* list, bool recursive, void** cookie,
                   FileEnumerationFlag flags) const override;
    // A link is removed itself, never what it points to. With recursive the
    // children are deleted through their own handlers first.
    bool Delete(FileEntryData& entry, bool recursive) override;
    // kExclusive takes the lock without waiting (opening the file, created
    // when missing, if the entry has no open file); the open file holds it.
    // kNoLock releases it and closes the file. A failed lock leaves the entry
    // without an open file.
    bool Lock(FileEntryData& entry, FileLockMode mode) override;
    // True when the file, or something below the directory, is locked by
    // another open file or cannot be opened for reading.
    bool IsLocked(const FileEntryData& entry) override;
    // Copies the whole file from into to (created or emptied) in chunks of
    // kCopyChunkSize. Refuses to copy a file onto itself.
    bool Copy(FileEntryData& from, FileEntryData& to) override;

    core::string GetApplicationPath() const override;
    core::string GetApplicationFolder() const override;
    core::string GetApplicationContentsPath() const override; // the folder's "Data"
    core::string GetApplicationManagedPath() const override;  // the contents' "Managed"
    core::string GetUserAppCacheFolder() const override;      // the data folder's "Caches", created
    core::string GetUserAppDataFolder() const override;       // GetUserConfigFolder()
    // The home directory's ".config/kavex3d", created with every missing
    // parent (mode 0700) when it is missing; empty when HOME is empty.
    core::string GetUserConfigFolder() const override;
    bool GetAvailableDiskSpace(const char* path, uint64_t& bytes) const override;

    // HOME, or the password database's home of the real user; cached once
    // found, looked up again while empty.
    core::string GetHomeDirectoryPath() const;

    static FileSystemError ConvertErrnoToFileSystemError(int errorNumber);

    static constexpr uint64_t kCopyChunkSize = 65536;

protected:
    // What an open entry's m_file points at; owned by the entry's open, freed
    // by Close.
    struct OpenFile
    {
        int descriptor;
        uint64_t position; // where the next current-position transfer starts
        bool append;       // every write lands at the end
    };
    static OpenFile* OpenFileOf(const FileEntryData& entry) { return static_cast<OpenFile*>(entry.m_file); }

    // The copy through this handler's reads and writes, for subclasses
    // whose faster copy cannot serve a pair of files.
    bool CopyByChunks(FileEntryData& from, FileEntryData& to);

private:
    mutable Mutex m_HomeMutex;
    mutable core::string m_HomeDirectory;
};

// Creates path and every missing folder on the way to it with mode; true
// when a directory exists there afterwards. With announce, prints
// "Creating user config folder: %s\n" once this call made the folder, and
// "Failed to create user config folder: %s (%s)\n" with the error when a
// folder on the way could not be made.
bool CreateLocalFolderWithParents(const core::string& path, unsigned mode, bool announce);
