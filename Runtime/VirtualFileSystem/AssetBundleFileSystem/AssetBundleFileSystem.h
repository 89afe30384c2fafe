#pragma once

#include <sparsehash/dense_hash_map>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

class ArchiveFileSystem;
class ArchiveStorageReader;

// The root of the virtual paths of files inside loaded asset bundles.
#define kAssetBundleFileSystemRoot "archive:/"

// The handler of the paths under "archive:/". It serves no file itself: an
// entry under its prefix is handed, when initialised, to the handler that
// holds the file, and every later operation goes there directly:
// - a name registered with AddPath goes, under the target path, to the
//   handler of that target;
// - any other name goes to its own ArchiveFileSystem, into which the storage
//   of every loaded bundle is mounted, or to the local disk while no archive
//   was ever added.
//
// A path's relative name is the path without the prefix and every "/" after
// it ("archive:///x" and "x" are both "x"); a path not under the prefix is
// its own relative name, leading "/" included.
//
// It puts itself into the process's handler chain with the first archive or
// redirect and takes itself out when no redirect and no mounted archive is
// left (never while only redirects were ever used).
//
// Threads: bundle loads add and remove archives from their own threads. The
// redirects, the mounted flag and the creation of the archive file system
// are changed under one lock of this handler, which is taken before the file
// system's lock and before the archive file system's, never inside them: the
// prefix test that the file system runs under its lock takes none.
class AssetBundleFileSystem : public FileSystemHandler
{
public:
    AssetBundleFileSystem(const char* mountPoint, const MemLabelId& label);
    // Deletes the archive file system (releasing the storages it made) and
    // the redirects; does not unmount itself.
    ~AssetBundleFileSystem() override;

    // Mounts a storage that stays the caller's. True.
    bool AddArchive(ArchiveStorageReader* storage);
    // Mounts the archive at the path; false (unmounting this handler again
    // when nothing else is left) when it cannot be mounted.
    bool AddArchive(const core::string& archivePath);
    void RemoveArchive(ArchiveStorageReader* storage);
    void RemoveArchive(const core::string& archivePath);
    // Redirects the path's relative name to target (replacing an earlier
    // redirect).
    void AddPath(const core::string& path, const core::string& target);
    void RemovePath(const core::string& path);

    void MountToGlobalFileSystem();
    void TryUnmountFromGlobalFileSystem();
    bool IsMountedToGlobalFileSystem() const;

    // The relative name of path, inside path.
    const char* GetRelativeFileSystemPath(const char* path) const;
    // Null until the first AddArchive.
    ArchiveFileSystem* GetArchiveFileSystem() const;
    const core::string& GetMountPoint() const { return m_MountPoint; }

    // FileDataHandler: never reached for an entry under the prefix, which
    // another handler takes over; false and 0.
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
    // The path begins with the mount point.
    bool CanHandle(const char* path) const override;
    // path when absolute, else the mount point joined with it.
    core::string ToAbsolute(const char* path) const override;
    bool IsAbsoluteFilePath(const char* path) const override;
    // Hands the entry to the handler that holds its file.
    void InitializeFileEntry(FileEntryData& entry) override;
    void DestroyFileEntry(FileEntryData& entry) override;
    const char* Name() const override { return "ArchiveRedirect"; }
    bool IsDir(const FileEntryData& entry) const override;
    bool CreateAsDir(FileEntryData& entry) override;
    bool Delete(FileEntryData& entry, bool recursive) override;
    bool Enumerate(const char* path, dynamic_array<FileEntryInfo>* list, bool recursive, void** cookie,
                   FileEnumerationFlag flags) const override;
    bool Exists(const FileEntryData& entry) const override;

    AssetBundleFileSystem(const AssetBundleFileSystem&) = delete;
    AssetBundleFileSystem& operator=(const AssetBundleFileSystem&) = delete;

private:
    struct RedirectHash
    {
        size_t operator()(const core::string& name) const;
    };
    typedef google::dense_hash_map<core::string, core::string, RedirectHash> Redirects;

    // The caller holds the lock.
    void MountLocked();
    void TryUnmountLocked();
    ArchiveFileSystem* GetOrCreateArchiveFileSystemLocked();

    MemLabelId m_Label;
    Redirects m_Redirects;
    ArchiveFileSystem* m_ArchiveFileSystem;
    core::string m_MountPoint;
    bool m_Mounted;
    mutable Mutex m_Lock;
};

// The process's instance under "archive:/", made by the first call from any
// thread; destroyed at the runtime's clean-up.
AssetBundleFileSystem& GetAssetBundleFileSystem();
