#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/DateTime.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

class MemoryFileData;

#ifndef kMemoryFileSystemMountPoint
// The root prefix of the file system's own memory file system.
#define kMemoryFileSystemMountPoint "mem:/"
#endif

// A file system handler that keeps files and directories in memory, under a
// root prefix given at construction ("mem:" for the file system's instance;
// empty for one that accepts every path). Nothing is ever written to disk.
//
// The table is flat: one node per path, keyed by the path below the root
// with ASCII letters folded to lower case (letter case is not significant;
// listings show the case a node was created in). A directory is a node
// without data, and nothing links a node to its parent: parents are neither
// needed nor created. What lies in a directory is found by key prefix.
//
// A file's bytes are a MemoryFileData the node holds one reference to; every
// open gives a MemoryFile over it. Copying shares the data, and whichever
// side is next opened for writing takes a private clone first.
//
// Open states: any number of readers, or one writer. While a node is open
// for writing every further open fails, IsLocked is true, Copy from or onto
// it fails and a move that would replace or carry it fails. A node stays
// open while any holder other than itself keeps a reference to its data.
//
// Moves run whole under the lock and check everything first: onto an
// existing directory, onto the source itself, of the root, and into the
// source's own subtree they fail and change nothing.
//
// Threads: one recursive mutex guards the table and every node; every
// operation on nodes holds it throughout. The operations on an open entry
// (reads, writes, seeks, lengths) work on the entry's own memory file, whose
// data locks itself, and never wait for the table. No operation logs; apart
// from Open and Close none writes m_error.
class MemoryFileSystem : public FileSystemHandler
{
public:
    enum NodeState
    {
        kNodeClosed,
        kNodeOpenForReading,
        kNodeOpenForWriting
    };

    struct Node
    {
        MemoryFileData* data;  // one counted reference; null for a directory
        DateTime lastModified; // DateTime() when made, never changed
        NodeState state;
        uint32_t flags;    // FileFlags; kFileFlagHidden makes it hidden
        bool shared;       // data may also belong to another node
        core::string name; // the path in the case it was made in; empty when that is the key
    };

    // One trailing '/' of prefix is dropped ("mem:/" becomes "mem:").
    explicit MemoryFileSystem(const char* prefix);
    ~MemoryFileSystem() override;

    // Makes path a file over a single block of memory (borrowed, or freed
    // with the data when takeOwnership). An existing directory becomes a
    // file, an existing file gets the new contents; files open on it keep
    // the old data. State, flags and sharing are left as they were.
    bool CreateFileFromData(const char* path, void* memory, size_t size, bool takeOwnership);
    // Direct access to a file's bytes (see MemoryFileData::Lock); the data
    // stays locked until UnlockFileData with the same path and pointer, on
    // the same thread. False, outputs untouched, for a missing path or a
    // directory. The table's lock is never held while the data's is taken
    // or held: operations that lock the table and then a file's data (opens
    // that empty or clone it, sizes) would otherwise deadlock against a
    // thread that unlocks. While it holds a lock, a thread calls no other
    // operation of this file system.
    bool LockFileData(const char* path, void** outPointer, uint64_t* outSize);
    // False when this path has no data locked with that pointer. The data
    // locked is unlocked even when the path was deleted or given new
    // contents meanwhile.
    bool UnlockFileData(const char* path, void** outPointer);
    // References to a file's data (nodes and open memory files); 0 for a
    // directory or a missing path.
    int GetFileRefCount(const char* path) const;
    // Only the root node.
    bool IsEmpty() const;

    // The node of a path's key, or null; the caller holds the lock.
    Node* FindNode(const char* path);
    const Node* FindNode(const char* path) const;
    // The node of path, made when missing (a directory, or an empty
    // multi-block file); an existing node is returned unchanged. The caller
    // holds the lock.
    Node* FindNodeOrCreate(const char* path, bool isDirectory);
    // The key of a path: what follows the first occurrence of the root
    // (else the whole path), without leading '/' and one trailing '/', with
    // ASCII letters in lower case. The root itself, "" and "/" give "".
    void GetRelativeCaseInsensitivePath(const char* path, core::string& outKey) const;

    const core::string& GetRoot() const { return m_Root; }

    // FileDataHandler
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

    // FileSystemHandler
    bool CanHandle(const char* path) const override;
    core::string ToAbsolute(const char* path) const override;
    bool IsAbsoluteFilePath(const char* path) const override;
    void InitializeFileEntry(FileEntryData& entry) override;
    void DestroyFileEntry(FileEntryData& entry) override;
    const char* Name() const override { return "Memory"; }
    bool Parent(const FileEntryData& entry, core::string& parentPath) const override;
    const char* Filename(const FileEntryData& entry) const override;
    bool IsDir(const FileEntryData& entry) const override;
    bool IsHidden(const FileEntryData& entry) const override;
    bool IsSymLink(const FileEntryData& entry) const override;
    DateTime LastModified(const FileEntryData& entry) const override;
    bool IsLocked(const FileEntryData& entry) override;
    bool HasFastHash(const FileEntryData& entry, Hash128& hash) override;
    bool SetFlags(FileEntryData& entry, uint32_t mask, uint32_t flags) override;
    bool CreateAsFile(FileEntryData& entry) override;
    bool CreateAsDir(FileEntryData& entry) override;
    bool Delete(FileEntryData& entry, bool recursive) override;
    bool MoveToTrash(FileEntryData& entry) override;
    bool Target(const FileEntryData& entry, FileSystemEntry& target) const override;
    bool Lock(FileEntryData& entry, FileLockMode mode) override;
    bool Copy(FileEntryData& source, FileEntryData& destination) override;
    bool AtomicMove(FileEntryData& source, FileEntryData& destination) override;
    KavexGUID GetAssetGUID(const FileEntryData& entry) const override;
    bool MakeLocal(FileEntryData& entry, bool flag) override;
    bool Enumerate(const char* path, dynamic_array<FileEntryInfo>* list, bool recursive, void** cookie,
                   FileEnumerationFlag flags) const override;
    bool Touch(FileEntryData& entry) override;
    bool Exists(const FileEntryData& entry) const override;

    MemoryFileSystem(const MemoryFileSystem&) = delete;
    MemoryFileSystem& operator=(const MemoryFileSystem&) = delete;

private:
    typedef std::map<core::string, Node*> NodeMap;

    // Steps 1 and 2 of the key rule: the relative path in its own case.
    core::string GetRelativePath(const char* path) const;
    static const char* DisplayPath(const NodeMap::value_type& entry);
    // Releases the node's data, frees it and removes its key.
    void DeleteNode(NodeMap::iterator it);
    // The first node below key (key + '/'; everything but the root for "").
    NodeMap::const_iterator FirstBelow(const core::string& key) const;
    static bool IsBelow(const core::string& key, const core::string& directoryKey);

    // Data locked through LockFileData, each with a reference of its own,
    // until UnlockFileData. Guarded by m_LockedMutex, which is taken last and
    // never held while another lock is taken.
    struct LockedData
    {
        core::string key;
        void* bytes;
        MemoryFileData* data;
    };

    NodeMap m_Nodes;
    mutable Mutex m_Mutex;
    core::string m_Root;
    std::vector<LockedData> m_Locked;
    Mutex m_LockedMutex;
};
