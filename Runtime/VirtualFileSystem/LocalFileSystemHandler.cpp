#include "Runtime/VirtualFileSystem/LocalFileSystemHandler.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

namespace
{
// The error of the calling thread's last failed operation.
thread_local int t_LastError = 0;

bool Fail()
{
    t_LastError = errno;
    return false;
}

int Descriptor(const FileAccessor& accessor)
{
    return static_cast<int>(accessor.m_Handle);
}

bool DeleteTree(const char* path)
{
    struct stat info;
    if (lstat(path, &info) != 0)
        return Fail();
    // A link is removed itself; the tree it points at is never entered.
    if (!S_ISDIR(info.st_mode))
        return unlink(path) == 0 || Fail();

    DIR* folder = opendir(path);
    if (folder == nullptr)
        return Fail();
    bool ok = true;
    while (dirent* item = readdir(folder))
    {
        if (strcmp(item->d_name, ".") == 0 || strcmp(item->d_name, "..") == 0)
            continue;
        const core::string child = AppendPathName(path, item->d_name);
        ok = DeleteTree(child.c_str()) && ok;
    }
    closedir(folder);
    return (ok && rmdir(path) == 0) || Fail();
}

bool EnumerateFolder(const core::string& path, dynamic_array<FileEntryInfo>& entries, bool recursive)
{
    DIR* folder = opendir(path.c_str());
    if (folder == nullptr)
        return Fail();
    std::vector<core::string> subfolders;
    while (dirent* item = readdir(folder))
    {
        if (strcmp(item->d_name, ".") == 0 || strcmp(item->d_name, "..") == 0)
            continue;
        const core::string child = AppendPathName(path, item->d_name);
        if (child.size() > kMaxPathLength)
            continue; // not representable in a record; never cut
        struct stat info;
        const bool isDirectory = stat(child.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        FileEntryInfo record;
        memcpy(record.path, child.c_str(), child.size() + 1);
        record.isDirectory = isDirectory;
        entries.push_back(record);
        // Linked folders are listed but not entered, so that a link cannot
        // lead the walk out of the tree or round in a loop.
        struct stat linkInfo;
        if (recursive && isDirectory && lstat(child.c_str(), &linkInfo) == 0 && S_ISDIR(linkInfo.st_mode))
            subfolders.push_back(child);
    }
    closedir(folder);
    for (const core::string& subfolder : subfolders)
        EnumerateFolder(subfolder, entries, recursive);
    return true;
}
} // namespace

bool LocalFileSystemHandler::ClaimsPath(const char*) const
{
    return true;
}

bool LocalFileSystemHandler::IsAbsoluteFilePath(const char* path) const
{
    return path[0] == '/';
}

core::string LocalFileSystemHandler::ToAbsolute(const char* path, const char* currentDirectory) const
{
    if (IsAbsoluteFilePath(path))
        return core::string(path);
    return AppendPathName(currentDirectory, path);
}

bool LocalFileSystemHandler::Exists(const FileSystemEntry& entry)
{
    struct stat info;
    return lstat(entry.Path(), &info) == 0 || Fail();
}

bool LocalFileSystemHandler::IsDir(const FileSystemEntry& entry)
{
    struct stat info;
    return stat(entry.Path(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool LocalFileSystemHandler::CreateAsDir(const FileSystemEntry& entry)
{
    return mkdir(entry.Path(), 0777) == 0 || Fail();
}

bool LocalFileSystemHandler::CreateAsFile(const FileSystemEntry& entry)
{
    const int fd = open(entry.Path(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return Fail();
    return close(fd) == 0 || Fail();
}

bool LocalFileSystemHandler::Delete(const FileSystemEntry& entry, bool recursive)
{
    if (recursive)
        return DeleteTree(entry.Path());
    struct stat info;
    if (lstat(entry.Path(), &info) != 0)
        return Fail();
    if (S_ISDIR(info.st_mode))
        return rmdir(entry.Path()) == 0 || Fail();
    return unlink(entry.Path()) == 0 || Fail();
}

uint64_t LocalFileSystemHandler::Size(const FileSystemEntry& entry)
{
    struct stat info;
    if (stat(entry.Path(), &info) != 0)
    {
        Fail();
        return 0;
    }
    return S_ISREG(info.st_mode) ? static_cast<uint64_t>(info.st_size) : 0;
}

DateTime LocalFileSystemHandler::LastModified(const FileSystemEntry& entry)
{
    DateTime result;
    struct stat info;
    if (stat(entry.Path(), &info) == 0)
        UnixTimeToKavexTime(static_cast<int64_t>(info.st_mtim.tv_sec), result);
    else
        Fail();
    return result;
}

bool LocalFileSystemHandler::Touch(const FileSystemEntry& entry)
{
    return utimensat(AT_FDCWD, entry.Path(), nullptr, 0) == 0 || Fail();
}

bool LocalFileSystemHandler::IsSymLink(const FileSystemEntry& entry)
{
    struct stat info;
    return lstat(entry.Path(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool LocalFileSystemHandler::Target(const FileSystemEntry& entry, FileSystemEntry& target)
{
    char buffer[kMaxPathLength + 1];
    const ssize_t length = readlink(entry.Path(), buffer, sizeof(buffer));
    if (length < 0)
        return Fail();
    if (static_cast<size_t>(length) >= sizeof(buffer))
        return false;
    buffer[length] = '\0';
    if (buffer[0] == '/')
        target.Set(buffer);
    else
    {
        // A relative target is relative to the link's own folder.
        const core::string resolved = AppendPathName(DeleteLastPathNameComponent(entry.Path()), buffer);
        target.Set(resolved.c_str());
    }
    return true;
}

bool LocalFileSystemHandler::SetFlags(const FileSystemEntry& entry, uint32_t, uint32_t)
{
    // The local disks of Linux keep no file flags that these bits name; the
    // call succeeds for an existing entry and changes nothing.
    return Exists(entry);
}

bool LocalFileSystemHandler::IsHidden(const FileSystemEntry& entry)
{
    const char* path = entry.Path();
    const char* name = GetLastPathNameComponent(path, strlen(path));
    return name[0] == '.';
}

bool LocalFileSystemHandler::IsLocked(const FileSystemEntry& entry)
{
    const int fd = open(entry.Path(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool locked = false;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
        locked = errno == EWOULDBLOCK;
    close(fd);
    return locked;
}

bool LocalFileSystemHandler::Lock(FileSystemEntry& entry, FileLockMode mode, FileAccessor* accessor)
{
    if (mode != kFileLockShared && mode != kFileLockExclusive && mode != kFileLockUnlock)
        return false;
    if (accessor != nullptr)
        return flock(Descriptor(*accessor), mode | LOCK_NB) == 0 || Fail();

    if (mode == kFileLockUnlock)
    {
        if (entry.m_LockDescriptor < 0)
            return true;
        const bool ok = flock(entry.m_LockDescriptor, LOCK_UN) == 0 || Fail();
        close(entry.m_LockDescriptor);
        entry.m_LockDescriptor = -1;
        return ok;
    }
    if (entry.m_LockDescriptor < 0)
    {
        entry.m_LockDescriptor = open(entry.Path(), O_RDONLY | O_CLOEXEC);
        if (entry.m_LockDescriptor < 0)
            return Fail();
    }
    return flock(entry.m_LockDescriptor, mode | LOCK_NB) == 0 || Fail();
}

void LocalFileSystemHandler::ReleaseEntry(FileSystemEntry& entry)
{
    if (entry.m_LockDescriptor >= 0)
    {
        close(entry.m_LockDescriptor);
        entry.m_LockDescriptor = -1;
    }
}

bool LocalFileSystemHandler::Move(const FileSystemEntry& from, const FileSystemEntry& to,
                                  FileSystemCopyMoveFlags flags)
{
    if (flags & kFileSystemCopyMoveReplaceExisting)
        return rename(from.Path(), to.Path()) == 0 || Fail();
    return renameat2(AT_FDCWD, from.Path(), AT_FDCWD, to.Path(), RENAME_NOREPLACE) == 0 || Fail();
}

bool LocalFileSystemHandler::Enumerate(const char* path, dynamic_array<FileEntryInfo>& entries, bool recursive,
                                       FileEnumerationFlag)
{
    return EnumerateFolder(path, entries, recursive);
}

bool LocalFileSystemHandler::Open(FileAccessor& accessor, const FileSystemEntry& entry, FilePermission permission,
                                  FileAutoBehavior)
{
    int flags = 0;
    switch (permission)
    {
        case kReadPermission: flags = O_RDONLY; break;
        case kWritePermission: flags = O_WRONLY | O_CREAT | O_TRUNC; break;
        case kReadWritePermission: flags = O_RDWR | O_CREAT; break;
        case kAppendPermission: flags = O_WRONLY | O_CREAT; break;
        default: return false;
    }
    const int fd = open(entry.Path(), flags | O_CLOEXEC, 0666);
    if (fd < 0)
        return Fail();
    struct stat info;
    if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode))
    {
        errno = EISDIR;
        Fail();
        close(fd);
        return false;
    }
    // Not O_APPEND: positional writes must land where they are asked to.
    if (permission == kAppendPermission && lseek(fd, 0, SEEK_END) < 0)
    {
        Fail();
        close(fd);
        return false;
    }
    accessor.m_Handle = fd;
    return true;
}

bool LocalFileSystemHandler::Close(FileAccessor& accessor)
{
    const int fd = Descriptor(accessor);
    accessor.m_Handle = -1;
    return close(fd) == 0 || Fail();
}

bool LocalFileSystemHandler::Read(FileAccessor& accessor, uint64_t size, void* buffer, uint64_t* actual)
{
    uint64_t done = 0;
    bool ok = true;
    while (done < size)
    {
        const ssize_t count = read(Descriptor(accessor), static_cast<char*>(buffer) + done, size - done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
        {
            ok = Fail();
            break;
        }
        if (count == 0)
            break; // end of file
        done += static_cast<uint64_t>(count);
    }
    if (actual != nullptr)
        *actual = done;
    return ok;
}

bool LocalFileSystemHandler::Read(FileAccessor& accessor, uint64_t position, uint64_t size, void* buffer,
                                  uint64_t* actual)
{
    uint64_t done = 0;
    bool ok = true;
    while (done < size)
    {
        const ssize_t count = pread(Descriptor(accessor), static_cast<char*>(buffer) + done, size - done,
                                    static_cast<off_t>(position + done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
        {
            ok = Fail();
            break;
        }
        if (count == 0)
            break;
        done += static_cast<uint64_t>(count);
    }
    if (actual != nullptr)
        *actual = done;
    return ok;
}

bool LocalFileSystemHandler::Write(FileAccessor& accessor, uint64_t size, const void* data, uint64_t* actual)
{
    uint64_t done = 0;
    bool ok = true;
    while (done < size)
    {
        const ssize_t count = write(Descriptor(accessor), static_cast<const char*>(data) + done, size - done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
        {
            ok = Fail();
            break;
        }
        done += static_cast<uint64_t>(count);
    }
    if (actual != nullptr)
        *actual = done;
    return ok;
}

bool LocalFileSystemHandler::Write(FileAccessor& accessor, uint64_t position, uint64_t size, const void* data,
                                   uint64_t* actual)
{
    uint64_t done = 0;
    bool ok = true;
    while (done < size)
    {
        const ssize_t count = pwrite(Descriptor(accessor), static_cast<const char*>(data) + done, size - done,
                                     static_cast<off_t>(position + done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
        {
            ok = Fail();
            break;
        }
        done += static_cast<uint64_t>(count);
    }
    if (actual != nullptr)
        *actual = done;
    return ok;
}

bool LocalFileSystemHandler::SetLength(FileAccessor& accessor, uint64_t length)
{
    return ftruncate(Descriptor(accessor), static_cast<off_t>(length)) == 0 || Fail();
}

core::string LocalFileSystemHandler::LastErrorMessage() const
{
    return core::string(strerror(t_LastError));
}
