// Listing, deleting, locking and copying of the local handler: the
// operations on whole files and trees rather than on one open file.
#include "Runtime/VirtualFileSystem/Posix/LocalFileSystemPosix.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

namespace
{
// One directory of a listing in progress, innermost first. A directory whose
// device and inode are already on the chain is reached through a link that
// leads back up the tree; entering it would never end.
struct LocalListingChain
{
    dev_t device;
    ino_t inode;
    const LocalListingChain* outer;

    bool Holds(const struct stat& info) const
    {
        for (const LocalListingChain* link = this; link != nullptr; link = link->outer)
            if (link->device == info.st_dev && link->inode == info.st_ino)
                return true;
        return false;
    }
};

// The chain of the lock probe, for the same reason: a probe of a directory
// asks every child, and a linked child can be an ancestor.
thread_local const LocalListingChain* t_LockProbeChain = nullptr;

bool SameFile(const char* first, const char* second)
{
    struct stat a, b;
    return stat(first, &a) == 0 && stat(second, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}
} // namespace

bool LocalFileSystemPosix::Enumerate(const char* path, dynamic_array<FileEntryInfo>* list, bool recursive,
                                     void** cookie, FileEnumerationFlag flags) const
{
    DIR* directory = opendir(path);
    if (directory == nullptr)
        return false;

    void* localCookie = nullptr;
    void** chainSlot = cookie != nullptr ? cookie : &localCookie;
    struct stat self;
    LocalListingChain chain = {0, 0, static_cast<const LocalListingChain*>(*chainSlot)};
    if (fstat(dirfd(directory), &self) == 0)
    {
        chain.device = self.st_dev;
        chain.inode = self.st_ino;
    }
    *chainSlot = &chain;

    const size_t firstAdded = list->size();
    char prefix[kPathBufferSize];
    size_t prefixLength = strlen(path);
    bool ok = prefixLength <= kMaxPathLength;
    if (ok)
    {
        memcpy(prefix, path, prefixLength);
        if (prefixLength == 0 || prefix[prefixLength - 1] != '/')
            prefix[prefixLength++] = '/';
        ok = prefixLength <= kMaxPathLength;
    }

    while (ok)
    {
        errno = 0;
        const dirent* item = readdir(directory);
        if (item == nullptr)
        {
            ok = errno == 0;
            break;
        }
        const char* name = item->d_name;
        if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0)
            continue;

        // An element whose path does not fit is an error: a cut path would
        // name another file, which a recursive delete would then remove.
        const size_t nameLength = strlen(name);
        if (prefixLength + nameLength > kMaxPathLength)
        {
            ok = false;
            break;
        }
        FileEntryInfo& info = list->push_back_construct();
        memcpy(info.m_path, prefix, prefixLength);
        memcpy(info.m_path + prefixLength, name, nameLength + 1);

        struct stat status, linkStatus;
        const bool hasStatus = stat(info.m_path, &status) == 0;
        const bool hasLinkStatus = lstat(info.m_path, &linkStatus) == 0;
        info.m_isDir = hasStatus && S_ISDIR(status.st_mode);
        info.m_isSymLink = hasLinkStatus && S_ISLNK(linkStatus.st_mode);
        info.m_isHidden = name[0] == '.';
        // A dangling link has no status of its own target: it keeps the
        // time of the link.
        info.m_lastModified = DateTime();
        if (hasStatus || hasLinkStatus)
            UnixTimeToKavexTime(static_cast<int64_t>(hasStatus ? status.st_mtime : linkStatus.st_mtime),
                                info.m_lastModified);

        if (flags != kEnumerateAll && IsSkippedByEnumerationFlags(name, info.m_isDir, info.m_isHidden, flags))
        {
            list->resize_uninitialized(list->size() - 1);
            continue;
        }
        if (info.m_isDir && recursive && !chain.Holds(status))
        {
            // The element may move when the list grows: copy its path.
            char childPath[kPathBufferSize];
            memcpy(childPath, info.m_path, prefixLength + nameLength + 1);
            ok = Enumerate(childPath, list, true, chainSlot, flags);
        }
    }

    *chainSlot = const_cast<LocalListingChain*>(chain.outer);
    closedir(directory);
    if (!ok)
        list->resize_uninitialized(firstAdded);
    return ok;
}

bool LocalFileSystemPosix::Delete(FileEntryData& entry, bool recursive)
{
    if (!IsDir(entry))
        return unlink(entry.m_path) == 0;

    const bool isLink = IsSymLink(entry);
    if (recursive && !isLink)
    {
        dynamic_array<FileEntryInfo> children(kMemDynamicArray);
        void* cookie = nullptr;
        Enumerate(entry.m_path, &children, false, &cookie, kEnumerateAll);
        for (const FileEntryInfo& child : children)
        {
            FileSystemEntry childEntry(child.m_path);
            if (FileSystemHandler* handler = childEntry.m_handler)
            {
                handler->Delete(childEntry, true);
                handler->DestroyFileEntry(childEntry);
            }
        }
    }
    return isLink ? unlink(entry.m_path) == 0 : rmdir(entry.m_path) == 0;
}

bool LocalFileSystemPosix::Lock(FileEntryData& entry, FileLockMode mode)
{
    if (mode == kNoLock)
    {
        const OpenFile* file = OpenFileOf(entry);
        if (file == nullptr || flock(file->descriptor, LOCK_UN) != 0)
            return false;
        return Close(entry);
    }

    if (entry.m_file == nullptr && !Open(entry, kReadWritePermission, kLockBehavior))
    {
        Close(entry);
        return false;
    }
    // A lock is never waited for.
    if (flock(OpenFileOf(entry)->descriptor, static_cast<int>(mode) | LOCK_NB) == 0)
        return true;
    Close(entry);
    return false;
}

bool LocalFileSystemPosix::IsLocked(const FileEntryData& entry)
{
    struct stat info;
    if (stat(entry.m_path, &info) != 0)
        return false;

    if (S_ISDIR(info.st_mode))
    {
        if (t_LockProbeChain != nullptr && t_LockProbeChain->Holds(info))
            return false; // reached again through a link: probed already
        dynamic_array<FileEntryInfo> children(kMemDynamicArray);
        void* cookie = nullptr;
        Enumerate(entry.m_path, &children, false, &cookie, kEnumerateAll);
        std::set<core::string> sorted;
        for (const FileEntryInfo& child : children)
            sorted.insert(core::string(child.m_path));

        const LocalListingChain chain = {info.st_dev, info.st_ino, t_LockProbeChain};
        t_LockProbeChain = &chain;
        bool locked = false;
        for (const core::string& child : sorted)
        {
            // Each child asks its own handler: a mount point below the
            // directory answers for what it serves.
            const FileSystemEntry childEntry(child.c_str());
            if (childEntry.m_handler != nullptr && childEntry.m_handler->IsLocked(childEntry))
            {
                locked = true;
                break;
            }
        }
        t_LockProbeChain = chain.outer;
        return locked;
    }

    // A second entry of its own, so the probe's lock never touches the
    // caller's open file.
    FileSystemEntry probe(entry.m_path, *this);
    if (!Open(probe, kReadPermission, kNormalBehavior))
        return true; // a file that cannot be read counts as locked
    const int descriptor = OpenFileOf(probe)->descriptor;
    const bool locked = flock(descriptor, LOCK_EX | LOCK_NB) != 0;
    if (!locked)
        flock(descriptor, LOCK_UN);
    Close(probe);
    return locked;
}

bool LocalFileSystemPosix::Copy(FileEntryData& from, FileEntryData& to)
{
    return CopyByChunks(from, to);
}

bool LocalFileSystemPosix::CopyByChunks(FileEntryData& from, FileEntryData& to)
{
    // Opening the destination empties it: a copy onto the source itself
    // would destroy what it copies.
    if (SameFile(from.m_path, to.m_path))
        return false;

    FileSystemEntry reader(from.m_path, *this);
    FileSystemEntry writer(to.m_path, *this);
    if (!Open(reader, kReadPermission, kNormalBehavior))
        return false;
    if (!Open(writer, kWritePermission, kNormalBehavior))
    {
        Close(reader);
        return false;
    }

    const uint64_t size = Size(reader);
    const uint64_t chunk = size < kCopyChunkSize ? size : kCopyChunkSize;
    bool ok = true;
    if (chunk > 0)
    {
        void* buffer = KAVEX_MALLOC(kMemTempAlloc, static_cast<size_t>(chunk));
        uint64_t copied = 0;
        while (ok && copied < size)
        {
            uint64_t got = 0, put = 0;
            ok = Read(reader, chunk, buffer, &got) && Write(writer, got, buffer, &put);
            copied += put;
        }
        KAVEX_FREE(kMemTempAlloc, buffer);
    }
    Close(reader);
    return Close(writer) && ok;
}
