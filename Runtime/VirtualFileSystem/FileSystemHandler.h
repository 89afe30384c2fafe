#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/DateTime.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/KavexGUID.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"
#include "Runtime/VirtualFileSystem/FileEntryData.h"
#include "Runtime/VirtualFileSystem/FileSystemTypes.h"

class FileSystemEntry;

// The file access of an entry: what an entry's m_dataHandler runs. An
// adapter that only reads and writes files (an archive's file adapter)
// implements this alone.
//
// Open stores the open file in m_file and, when it succeeds, points both
// handler references of the entry at this handler, so that an entry opened
// through a chain is afterwards served by the one that opened it. Close
// clears m_file. bytesRead and bytesWritten receive the bytes that moved.
// The forms with an offset come before those at the current position, in
// this table and in every handler's.
class FileDataHandler
{
public:
    virtual ~FileDataHandler() {}

    virtual bool Open(FileEntryData& entry, FilePermission permission, FileAutoBehavior behavior) = 0;
    virtual bool Read(FileEntryData& entry, uint64_t offset, uint64_t size, void* buffer, uint64_t* bytesRead) = 0;
    virtual bool Read(FileEntryData& entry, uint64_t size, void* buffer, uint64_t* bytesRead) = 0;
    virtual bool Write(FileEntryData& entry, uint64_t offset, uint64_t size, const void* buffer,
                       uint64_t* bytesWritten) = 0;
    virtual bool Write(FileEntryData& entry, uint64_t size, const void* buffer, uint64_t* bytesWritten) = 0;
    virtual bool Close(FileEntryData& entry) = 0;
    // From the end, offset is added to the size (POSIX): -4 is four bytes
    // before the end, +4 four bytes past it.
    virtual bool Seek(FileEntryData& entry, int64_t offset, FileOrigin origin) = 0;
    virtual uint64_t Position(const FileEntryData& entry) const = 0;
    virtual bool SetLength(FileEntryData& entry, uint64_t length) = 0;
    virtual uint64_t Size(const FileEntryData& entry) const = 0;
};

// A file system the engine can see: the local disk, the memory file system,
// a chain of handlers, a mounted archive. Handlers are called from any
// thread and guard their own shared state; the interface takes no lock.
//
// Every bool result is true on success. An operation the handler does not
// offer leaves kFileSystemErrorNotSupported in the (first) entry and answers
// false; callers take another way where one exists. The bodies here log
// nothing. Handlers that add operations append them after
// CreateFileWithContentAtomically.
class FileSystemHandler : public FileDataHandler
{
public:
    // Whether this handler serves the path.
    virtual bool CanHandle(const char* path) const = 0;
    // A new string; the argument is left alone.
    virtual core::string ToAbsolute(const char* path) const = 0;
    virtual bool IsAbsoluteFilePath(const char* path) const = 0;
    // Attaches this handler to entry data whose path is set (normally both
    // references to itself); DestroyFileEntry releases what it attached.
    virtual void InitializeFileEntry(FileEntryData& entry) = 0;
    virtual void DestroyFileEntry(FileEntryData& entry) = 0;
    // "Local", "Chain", "Memory", "Archive", "ArchiveRedirect".
    virtual const char* Name() const = 0;

    // Writes the parent path; false (base) when there is none.
    virtual bool Parent(const FileEntryData& entry, core::string& parentPath) const;
    // The last path component, inside the entry's path; null (base).
    virtual const char* Filename(const FileEntryData& entry) const;
    virtual bool IsDir(const FileEntryData& entry) const = 0;
    virtual bool IsHidden(const FileEntryData& entry) const;
    virtual bool IsSymLink(const FileEntryData& entry) const;
    // DateTime() with kFileSystemErrorNotSupported (base).
    virtual DateTime LastModified(const FileEntryData& entry) const;
    virtual bool IsLocked(const FileEntryData& entry);
    // True when a hash of the entry is at hand, written to hash; false (base).
    virtual bool HasFastHash(const FileEntryData& entry, Hash128& hash);
    // Replaces the attribute bits in mask by those of flags; false (base).
    virtual bool SetFlags(FileEntryData& entry, uint32_t mask, uint32_t flags);
    // Creates an empty file and never empties an existing one; false (base).
    virtual bool CreateAsFile(FileEntryData& entry);
    virtual bool CreateAsDir(FileEntryData& entry) = 0;
    // With recursive a directory goes with everything in it.
    virtual bool Delete(FileEntryData& entry, bool recursive) = 0;
    // Moves the entry to a trash it can be taken back from. Never deletes
    // for good: a handler without a trash answers not supported (base).
    virtual bool MoveToTrash(FileEntryData& entry);
    // Sets target to the entry that a link points to.
    virtual bool Target(const FileEntryData& entry, FileSystemEntry& target) const;
    virtual bool Lock(FileEntryData& entry, FileLockMode mode);
    // Not supported (base), with the error in the source.
    virtual bool Copy(FileEntryData& source, FileEntryData& destination);
    virtual bool AtomicMove(FileEntryData& source, FileEntryData& destination);
    // The all-zero GUID (base).
    virtual KavexGUID GetAssetGUID(const FileEntryData& entry) const;
    // Makes the entry's file available on the local disk; true when it is.
    virtual bool MakeLocal(FileEntryData& entry, bool flag);
    // Appends the elements of path to list (recursively on request), without
    // what flags skip. cookie points to a pointer the caller set to null; it
    // is passed on unchanged to the listings of subdirectories.
    virtual bool Enumerate(const char* path, dynamic_array<FileEntryInfo>* list, bool recursive, void** cookie,
                           FileEnumerationFlag flags) const = 0;
    // Sets the modification time to now.
    virtual bool Touch(FileEntryData& entry);
    virtual bool Exists(const FileEntryData& entry) const = 0;
    virtual bool CreateFileWithContentAtomically(const FileEntryData& entry, const void* data, uint64_t size) const;

protected:
    // Records kFileSystemErrorNotSupported in entry and answers false.
    static bool NotSupported(const FileEntryData& entry);
};

// Whether a listing with flags skips an element of the given name (its last
// path component) and kind. The handlers' listings share this rule.
bool IsSkippedByEnumerationFlags(const char* name, bool isDir, bool isHidden, FileEnumerationFlag flags);
