#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>

#include <sparsehash/dense_hash_map>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageHeader.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"
#include "Runtime/VirtualFileSystem/IFile/IFile.h"

class ArchiveStorageReader;
class MemoryFileSystem;

// Whether a listing with flags drops the element info, whose last path
// component is name: a hidden file is tested against kSkipHiddenFiles alone,
// a visible one against kSkipFiles alone (directories likewise), then the
// name rules of kSkipBlacklist and kSkipTmp. Every handler's listing and the
// archive reader's own share it.
bool FlaggedAsSkipped(const FileEntryInfo& info, const char* name, FileEnumerationFlag flags);

// An open file inside a mounted archive: one directory node of one storage,
// read through the storage's block cache. Every write is refused.
//
// While open it holds one reference to the storage (so an unmount does not
// pull the storage from under it) and one use of it (so the archive file
// stays open). One thread uses an open file at a time.
class ArchiveReadFile : public IFile
{
public:
    // Adds a reference and a use; a storage that cannot reopen its archive
    // file still gives an open file, whose reads then fail.
    ArchiveReadFile(ArchiveStorageReader* storage, const ArchiveStorageHeader::Node* node);
    ~ArchiveReadFile() override;

    bool IsOpen() const override { return m_Storage != nullptr; }
    // Gives back the use and the reference (the last one destroys the
    // storage); true, also when already closed.
    bool Close() override;
    // Within the node: an offset past its size gives 0 bytes and false, one
    // equal to it true with 0 bytes; a longer read is cut at the node's end.
    // On success the position ends after the bytes read, on failure at
    // offset.
    bool Read(uint64_t offset, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Write(uint64_t, uint64_t, const void*, uint64_t*) override { return false; }
    bool Write(uint64_t, const void*, uint64_t*) override { return false; }
    // The target is the offset (from the beginning), position + offset
    // (current) or size + offset (from the end, as lseek: Seek(-1, end) is
    // the last byte). Targets at or past the size, negative ones included
    // (64-bit unsigned comparison), are refused with the position
    // unchanged, although reading at the size is allowed.
    bool Seek(int64_t offset, FileOrigin origin) override;
    uint64_t Position() const override { return m_Position; }
    bool SetLength(uint64_t) override { return false; }
    uint64_t Size() const override { return m_Node->size; }
    bool Flush() override { return true; }

    ArchiveReadFile(const ArchiveReadFile&) = delete;
    ArchiveReadFile& operator=(const ArchiveReadFile&) = delete;

private:
    ArchiveStorageReader* m_Storage; // null once closed
    const ArchiveStorageHeader::Node* m_Node;
    uint64_t m_Position;
};

// The read-only handler of mounted archives. Storages (ArchiveStorageReader)
// are mounted by archive path, from memory, or as made by the caller; every
// directory node of each becomes an item named by the storage's mount prefix
// followed by the node's path. A later mount's item replaces an earlier one
// of the same name.
//
// Paths: a path that begins with the mount point (a character prefix test,
// no separator check), or else with the archive folder of a mounted storage
// (the first one in mount order), has that prefix cut off, then one leading
// "/"; the rest is the item's name, matched byte for byte, letter case
// included. A storage mounted from memory has an empty archive folder, which
// begins every path.
//
// A storage keeps its archive file open only while a file inside it is
// open: mounts leave it unused, the first open file uses it, the last close
// gives it back.
//
// Threads: one lock guards the storages, the items, the three maps, the
// memory file system and the counter. It is always taken before a storage's
// own usage lock, never after: Open creates the open file (which uses the
// storage) and the mounts give back or release a storage while holding it,
// and nothing here takes it while a storage lock is held. Reads of open files
// run outside it and meet only inside their storage.
class ArchiveFileSystem : public FileSystemHandler
{
public:
    struct ArchiveItem
    {
        ArchiveStorageReader* storage;
        const ArchiveStorageHeader::Node* node;
    };

    // One trailing "/" of mountPoint is dropped.
    explicit ArchiveFileSystem(const char* mountPoint);
    // Releases the storages this file system made (by path and from
    // memory); those mounted by a caller stay the caller's.
    ~ArchiveFileSystem() override;

    // Opens the archive at archivePath and mounts its storage with the
    // prefix (null: none). False when the archive cannot be read (the
    // storage logs why) or the path is already mounted.
    bool MountArchive(const char* archivePath, const char* mountPrefix);
    // Mounts a storage that the caller made and keeps owning; its usage is
    // left as the caller set it. True.
    bool MountArchive(ArchiveStorageReader* storage);
    // Mounts an archive held in memory, as a file "memarchive<n>" of a
    // private memory file system; with takeOwnership the bytes are freed
    // with that file (also when the mount fails), else the caller keeps
    // them alive while mounted. False when they cannot be read or the
    // address is already mounted (then nothing is taken over).
    bool MountArchiveFromMemory(const void* bytes, unsigned long size, bool takeOwnership);
    // False when the path (or address) is not mounted. A storage with open
    // files lives on until the last of them is closed.
    bool UnmountArchive(const char* archivePath);
    // The storage stays the caller's. True.
    bool UnmountArchive(ArchiveStorageReader* storage);
    bool UnmountArchiveFromMemory(const void* bytes);
    bool HasMountedArchives() const;

    // The part of path that names an item, inside path.
    const char* GetLocalPath(const char* path) const;
    // The item path names, or null; the caller holds the lock.
    const ArchiveItem* FindItemByPath(const char* path) const;

    // FileDataHandler: the entry's open ArchiveReadFile.
    // Only kReadPermission is served; the behaviour is ignored.
    bool Open(FileEntryData& entry, FilePermission permission, FileAutoBehavior behavior) override;
    bool Read(FileEntryData& entry, uint64_t offset, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(FileEntryData& entry, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Write(FileEntryData& entry, uint64_t offset, uint64_t size, const void* buffer,
               uint64_t* bytesWritten) override;
    bool Write(FileEntryData& entry, uint64_t size, const void* buffer, uint64_t* bytesWritten) override;
    // False when no file is open.
    bool Close(FileEntryData& entry) override;
    // As ArchiveReadFile::Seek.
    bool Seek(FileEntryData& entry, int64_t offset, FileOrigin origin) override;
    uint64_t Position(const FileEntryData& entry) const override;
    bool SetLength(FileEntryData& entry, uint64_t length) override;
    // The open file's size, else that of the item the path names, else 0.
    uint64_t Size(const FileEntryData& entry) const override;

    // FileSystemHandler
    // The path begins with the mount point or a mounted archive folder.
    bool CanHandle(const char* path) const override;
    // The mount point joined with path.
    core::string ToAbsolute(const char* path) const override;
    bool IsAbsoluteFilePath(const char* path) const override;
    void InitializeFileEntry(FileEntryData& entry) override;
    void DestroyFileEntry(FileEntryData& entry) override;
    const char* Name() const override { return "Archive"; }
    // The path without its last component; whether that names an item.
    bool Parent(const FileEntryData& entry, core::string& parentPath) const override;
    const char* Filename(const FileEntryData& entry) const override;
    bool IsDir(const FileEntryData& entry) const override;
    // Refused, or answered as for a plain file, without recording an error
    // (the base records kFileSystemErrorNotSupported for most of them).
    bool IsHidden(const FileEntryData& entry) const override;
    bool IsSymLink(const FileEntryData& entry) const override;
    DateTime LastModified(const FileEntryData& entry) const override;
    bool IsLocked(const FileEntryData& entry) override;
    bool CreateAsDir(FileEntryData& entry) override;
    bool Delete(FileEntryData& entry, bool recursive) override;
    bool MoveToTrash(FileEntryData& entry) override;
    bool Target(const FileEntryData& entry, FileSystemEntry& target) const override;
    bool Lock(FileEntryData& entry, FileLockMode mode) override;
    bool Copy(FileEntryData& source, FileEntryData& destination) override;
    bool MakeLocal(FileEntryData& entry, bool flag) override;
    // The items below the folder path names (all items for the mount point
    // itself), in name order; non-recursive listings leave out what lies in
    // subfolders. Children are found by a character prefix test, so the
    // listing of "a" also holds "a-b". False when the folder is not an item
    // (or nothing is mounted). Names are absolute when path is.
    bool Enumerate(const char* path, dynamic_array<FileEntryInfo>* list, bool recursive, void** cookie,
                   FileEnumerationFlag flags) const override;
    bool Touch(FileEntryData& entry) override;
    bool Exists(const FileEntryData& entry) const override;

    const core::string& GetMountPoint() const { return m_MountPoint; }

    ArchiveFileSystem(const ArchiveFileSystem&) = delete;
    ArchiveFileSystem& operator=(const ArchiveFileSystem&) = delete;

private:
    struct PathHash
    {
        size_t operator()(const core::string& path) const;
    };
    typedef google::dense_hash_map<core::string, ArchiveStorageReader*, PathHash> ArchivesByPath;
    typedef std::map<const void*, std::pair<unsigned int, ArchiveStorageReader*>> MemoryArchives;
    typedef std::map<core::string, ArchiveItem, std::less<core::string>,
                     stl_allocator<std::pair<const core::string, ArchiveItem>, kMemFileId>>
        Items;

    // The caller holds the lock.
    void AddStorage(ArchiveStorageReader* storage);
    void RemoveStorage(ArchiveStorageReader* storage);
    // Steps 1 to 3 of the path rule; the caller holds the lock.
    const char* ResolveRelativeName(const char* path) const;
    bool BeginsWithMountedPrefix(const char* path) const;
    void DeleteMemoryFile(unsigned int number);

    core::string m_MountPoint;
    dynamic_array<ArchiveStorageReader*> m_Storages; // mount order
    ArchivesByPath m_ArchivesByPath;
    MemoryArchives m_MemoryArchives;
    mutable Mutex m_Lock;
    Items m_Items;
    MemoryFileSystem* m_MemoryFileSystem;
    unsigned int m_MemoryArchiveCounter;
};
