#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/StringFwd.h"
#include "Runtime/Utilities/DateTime.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/KavexGUID.h"
#include "Runtime/VirtualFileSystem/FileEntryData.h"
#include "Runtime/VirtualFileSystem/FileSystemTypes.h"

class FileSystemHandler;
class FileAccessor;

// One file or directory of the virtual file system: a path bound to the
// handler that serves it, chosen when the path is set and kept even when
// handlers are mounted or unmounted later (the entry must not outlive it).
// The path lives inside the entry, so entries allocate nothing.
//
// An entry without a handler is unset: every query answers false, zero or a
// default value and no operation touches a file. A path longer than
// kMaxPathLength leaves the entry unset, with an empty path and
// kFileSystemErrorPathTooLong: it is never cut and used.
//
// Failures are results (false, 0, default values); the reason is in
// m_error. Entries carry no lock: one entry is used by one thread at a time.
class FileSystemEntry : public FileEntryData
{
public:
    FileSystemEntry() {}
    explicit FileSystemEntry(const char* path);
    explicit FileSystemEntry(const core::string& path);
    // Served by the given handler; the file system is not asked.
    FileSystemEntry(const char* path, FileSystemHandler& handler);
    explicit FileSystemEntry(const FileEntryData& data) : FileEntryData(data) {}
    FileSystemEntry(const FileSystemEntry& other) : FileEntryData(other) {}
    FileSystemEntry& operator=(const FileSystemEntry& other);

    // Same handlers and byte-wise the same path.
    bool operator==(const FileSystemEntry& other) const;
    bool operator!=(const FileSystemEntry& other) const { return !(*this == other); }

    // Points the entry at another path, with the handler the file system
    // chooses for it. False when the path was refused or has no handler.
    bool Set(const char* path);
    const char* Path() const { return m_path; }
    bool IsSet() const { return m_handler != nullptr; }
    FileEntryData& Data() { return *this; }
    const FileEntryData& Data() const { return *this; }
    // Just after the last '/' of the path (else the last '\'), or the whole
    // path; no handler is asked.
    const char* Filename() const;

    bool Exists() const;
    bool IsDir() const;
    bool IsHidden() const;
    bool IsSymLink() const;
    bool IsLocked() const;
    DateTime LastModified() const;
    bool Target(FileSystemEntry& target) const;
    KavexGUID GetAssetGUID() const;
    // Asked of the data handler; 0 without one.
    uint64_t Size() const;
    // A handler, a directory, and then it exists.
    bool FolderExists() const;
    // Whether the local disk holds something at this path, whatever serves
    // the entry.
    bool IsLocal() const;
    // hash becomes zero first; false for a local entry.
    bool HasFastHash(Hash128& hash) const;

    bool CreateAsFile() const;
    bool CreateAsDir() const;
    bool Delete(bool recursive) const;
    bool MoveToTrash() const;
    bool Touch() const;
    // Clears the attribute bits in mask, then sets those in flags.
    bool SetFlags(uint32_t mask, uint32_t flags) const;
    bool MakeLocal(bool flag) const;

    // Takes (kExclusive) or releases (kNoLock) the advisory lock without
    // waiting. With an accessor, the accessor reads and writes the locked
    // file afterwards; it is not marked opened, so closing or destroying it
    // leaves the file to this entry, and unlocking releases it.
    bool Lock(FileLockMode mode, FileAccessor* accessor = nullptr);
    // *parent becomes the entry of the parent path. parent must be given.
    bool Parent(FileSystemEntry* parent) const;
    // The handler's rename, for entries of the same handlers; otherwise
    // kFileSystemErrorCrossDevice.
    bool AtomicMove(FileSystemEntry& destination);

    // Whole files and trees, also across handlers.
    bool CopyTo(FileSystemEntry& destination, FileSystemCopyMoveFlags flags);
    bool Move(FileSystemEntry& destination, FileSystemCopyMoveFlags flags);
    bool MoveByCopying(FileSystemEntry& destination, FileSystemCopyMoveFlags flags);

private:
    void Reset();
    // An entry is a handle: operations that change the file, not the entry,
    // work on const entries too. Handlers only record m_error in it.
    FileEntryData& Mutable() const { return const_cast<FileSystemEntry&>(*this); }
};
