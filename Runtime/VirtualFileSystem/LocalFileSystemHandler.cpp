#include "Runtime/VirtualFileSystem/LocalFileSystemHandler.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

namespace
{
// The error of the calling thread's last failed operation.
thread_local int t_LocalLastError = 0;

char s_CurrentDirectory[kPathBufferSize];
char s_ApplicationPath[kPathBufferSize];

Mutex& LocalFoldersMutex()
{
    static Mutex mutex;
    return mutex;
}

FileSystemError ConvertErrno(int error)
{
    switch (error)
    {
        case 0: return kFileSystemErrorNone;
        case EPERM:
        case EACCES: return kFileSystemErrorAccessDenied;
        case ENOENT: return kFileSystemErrorNotFound;
        case EXDEV: return kFileSystemErrorCrossDevice;
        case ENAMETOOLONG: return kFileSystemErrorPathTooLong;
        default: return kFileSystemErrorOther;
    }
}

bool Fail(const FileEntryData& entry)
{
    t_LocalLastError = errno;
    entry.m_error = ConvertErrno(errno);
    return false;
}

bool Succeed(const FileEntryData& entry)
{
    entry.m_error = kFileSystemErrorNone;
    return true;
}

// The open descriptor lives in m_file, one above its value so that null
// means closed.
int Descriptor(const FileEntryData& entry)
{
    return entry.m_file != nullptr ? static_cast<int>(reinterpret_cast<intptr_t>(entry.m_file) - 1) : -1;
}

void StoreDescriptor(FileEntryData& entry, int fd)
{
    entry.m_file = fd >= 0 ? reinterpret_cast<void*>(static_cast<intptr_t>(fd) + 1) : nullptr;
}

bool DeleteTree(const char* path, const FileEntryData& entry)
{
    struct stat info;
    if (lstat(path, &info) != 0)
        return Fail(entry);
    // A link is removed itself; the tree it points at is never entered.
    if (!S_ISDIR(info.st_mode))
        return unlink(path) == 0 || Fail(entry);

    DIR* folder = opendir(path);
    if (folder == nullptr)
        return Fail(entry);
    bool ok = true;
    while (dirent* item = readdir(folder))
    {
        if (strcmp(item->d_name, ".") == 0 || strcmp(item->d_name, "..") == 0)
            continue;
        const core::string child = AppendPathName(path, item->d_name);
        ok = DeleteTree(child.c_str(), entry) && ok;
    }
    closedir(folder);
    return (ok && rmdir(path) == 0) || (ok ? Fail(entry) : false);
}

bool EnumerateFolder(const core::string& path, dynamic_array<FileEntryInfo>& entries, bool recursive,
                     FileEnumerationFlag flags)
{
    DIR* folder = opendir(path.c_str());
    if (folder == nullptr)
        return false;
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
        struct stat linkInfo;
        const bool isLink = lstat(child.c_str(), &linkInfo) == 0 && S_ISLNK(linkInfo.st_mode);
        const bool isHidden = item->d_name[0] == '.';
        if (IsSkippedByEnumerationFlags(item->d_name, isDirectory, isHidden, flags))
            continue;
        FileEntryInfo record;
        CopyPathToBuffer(record.m_path, child.c_str(), child.size());
        record.m_lastModified = DateTime();
        record.m_isDir = isDirectory;
        record.m_isSymLink = isLink;
        record.m_isHidden = isHidden;
        entries.push_back(record);
        // Linked folders are listed but not entered, so that a link cannot
        // lead the walk out of the tree or round in a loop.
        if (recursive && isDirectory && !isLink)
            subfolders.push_back(child);
    }
    closedir(folder);
    for (const core::string& subfolder : subfolders)
        EnumerateFolder(subfolder, entries, recursive, flags);
    return true;
}

core::string HomeFolder()
{
    const char* home = getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return core::string(home);
    if (const passwd* user = getpwuid(getuid()))
        if (user->pw_dir != nullptr)
            return core::string(user->pw_dir);
    return core::string();
}

// A folder from an XDG variable; a relative or empty value is ignored, as the
// XDG base-directory rules ask.
core::string XdgFolder(const char* variable, const char* fallbackBelowHome)
{
    const char* value = getenv(variable);
    if (value != nullptr && value[0] == '/')
        return core::string(value);
    const core::string home = HomeFolder();
    if (home.empty())
        return core::string();
    return AppendPathName(home, fallbackBelowHome);
}

// mkdir -p with the given mode for every folder it creates.
bool MakeFolderWithParents(const core::string& path, mode_t mode)
{
    struct stat info;
    if (stat(path.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode);
    const core::string parent = DeleteLastPathNameComponent(path);
    if (!parent.empty() && parent != path && !MakeFolderWithParents(parent, mode))
        return false;
    return mkdir(path.c_str(), mode) == 0 || errno == EEXIST;
}
} // namespace

core::string LocalFileSystemHandler::CurrentDirectory()
{
    Mutex::AutoLock lock(LocalFoldersMutex());
    return core::string(s_CurrentDirectory);
}

core::string LocalFileSystemHandler::SetCurrentDirectory(const core::string& path)
{
    Mutex::AutoLock lock(LocalFoldersMutex());
    core::string previous(s_CurrentDirectory);
    // A longer path is refused; cutting it would resolve elsewhere.
    if (path.size() <= kMaxPathLength)
        CopyPathToBuffer(s_CurrentDirectory, path.c_str(), path.size());
    return previous;
}

void LocalFileSystemHandler::SetApplicationPath(const char* path)
{
    Mutex::AutoLock lock(LocalFoldersMutex());
    const size_t length = strlen(path);
    if (length <= kMaxPathLength)
        CopyPathToBuffer(s_ApplicationPath, path, length);
}

bool LocalFileSystemHandler::Open(FileEntryData& entry, FilePermission permission, FileAutoBehavior)
{
    entry.m_handler = this;
    entry.m_dataHandler = this;
    int flags = 0;
    switch (permission)
    {
        case kReadPermission: flags = O_RDONLY; break;
        case kWritePermission: flags = O_WRONLY | O_CREAT | O_TRUNC; break;
        case kReadWritePermission: flags = O_RDWR | O_CREAT; break;
        case kAppendPermission: flags = O_WRONLY | O_CREAT; break;
        default: entry.m_error = kFileSystemErrorOther; return false;
    }
    const int fd = open(entry.m_path, flags | O_CLOEXEC, 0666);
    if (fd < 0)
        return Fail(entry);
    struct stat info;
    if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode))
    {
        errno = EISDIR;
        Fail(entry);
        close(fd);
        return false;
    }
    // Not O_APPEND: positional writes must land where they are asked to.
    if (permission == kAppendPermission && lseek(fd, 0, SEEK_END) < 0)
    {
        Fail(entry);
        close(fd);
        return false;
    }
    StoreDescriptor(entry, fd);
    return Succeed(entry);
}

bool LocalFileSystemHandler::Close(FileEntryData& entry)
{
    const int fd = Descriptor(entry);
    if (fd < 0)
        return true;
    entry.m_file = nullptr;
    return close(fd) == 0 ? Succeed(entry) : Fail(entry);
}

bool LocalFileSystemHandler::Read(FileEntryData& entry, uint64_t offset, uint64_t size, void* buffer,
                                  uint64_t* bytesRead)
{
    const int fd = Descriptor(entry);
    if (fd < 0)
        return false;
    uint64_t done = 0;
    bool ok = true;
    while (done < size)
    {
        const ssize_t count =
            pread(fd, static_cast<char*>(buffer) + done, size - done, static_cast<off_t>(offset + done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
        {
            ok = Fail(entry);
            break;
        }
        if (count == 0)
            break;
        done += static_cast<uint64_t>(count);
    }
    if (bytesRead != nullptr)
        *bytesRead = done;
    return ok && Succeed(entry);
}

bool LocalFileSystemHandler::Read(FileEntryData& entry, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    const int fd = Descriptor(entry);
    if (fd < 0)
        return false;
    uint64_t done = 0;
    bool ok = true;
    while (done < size)
    {
        const ssize_t count = read(fd, static_cast<char*>(buffer) + done, size - done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
        {
            ok = Fail(entry);
            break;
        }
        if (count == 0)
            break; // end of file
        done += static_cast<uint64_t>(count);
    }
    if (bytesRead != nullptr)
        *bytesRead = done;
    if (!ok)
        return false;
    Succeed(entry);
    // At the end of the file a read that delivers nothing fails.
    return done > 0 || size == 0;
}

bool LocalFileSystemHandler::Write(FileEntryData& entry, uint64_t offset, uint64_t size, const void* buffer,
                                   uint64_t* bytesWritten)
{
    const int fd = Descriptor(entry);
    if (fd < 0)
        return false;
    uint64_t done = 0;
    bool ok = true;
    while (done < size)
    {
        const ssize_t count =
            pwrite(fd, static_cast<const char*>(buffer) + done, size - done, static_cast<off_t>(offset + done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
        {
            ok = Fail(entry);
            break;
        }
        done += static_cast<uint64_t>(count);
    }
    if (bytesWritten != nullptr)
        *bytesWritten = done;
    return ok && Succeed(entry);
}

bool LocalFileSystemHandler::Write(FileEntryData& entry, uint64_t size, const void* buffer, uint64_t* bytesWritten)
{
    const int fd = Descriptor(entry);
    if (fd < 0)
        return false;
    uint64_t done = 0;
    bool ok = true;
    while (done < size)
    {
        const ssize_t count = write(fd, static_cast<const char*>(buffer) + done, size - done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
        {
            ok = Fail(entry);
            break;
        }
        done += static_cast<uint64_t>(count);
    }
    if (bytesWritten != nullptr)
        *bytesWritten = done;
    return ok && Succeed(entry);
}

bool LocalFileSystemHandler::Seek(FileEntryData& entry, int64_t offset, FileOrigin origin)
{
    const int fd = Descriptor(entry);
    if (fd < 0)
        return false;
    const int whence = origin == kFileOriginCurrent ? SEEK_CUR : origin == kFileOriginEnd ? SEEK_END : SEEK_SET;
    return lseek(fd, static_cast<off_t>(offset), whence) >= 0 ? Succeed(entry) : Fail(entry);
}

uint64_t LocalFileSystemHandler::Position(const FileEntryData& entry) const
{
    const int fd = Descriptor(entry);
    if (fd < 0)
        return 0;
    const off_t position = lseek(fd, 0, SEEK_CUR);
    return position >= 0 ? static_cast<uint64_t>(position) : 0;
}

bool LocalFileSystemHandler::SetLength(FileEntryData& entry, uint64_t length)
{
    const int fd = Descriptor(entry);
    if (fd >= 0)
        return ftruncate(fd, static_cast<off_t>(length)) == 0 ? Succeed(entry) : Fail(entry);
    return truncate(entry.m_path, static_cast<off_t>(length)) == 0 ? Succeed(entry) : Fail(entry);
}

uint64_t LocalFileSystemHandler::Size(const FileEntryData& entry) const
{
    struct stat info;
    const int fd = Descriptor(entry);
    if ((fd >= 0 ? fstat(fd, &info) : stat(entry.m_path, &info)) != 0)
    {
        Fail(entry);
        return 0;
    }
    return S_ISREG(info.st_mode) ? static_cast<uint64_t>(info.st_size) : 0;
}

bool LocalFileSystemHandler::CanHandle(const char*) const
{
    return true;
}

core::string LocalFileSystemHandler::ToAbsolute(const char* path) const
{
    if (IsAbsoluteFilePath(path))
        return core::string(path);
    return AppendPathName(CurrentDirectory(), path);
}

bool LocalFileSystemHandler::IsAbsoluteFilePath(const char* path) const
{
    return path != nullptr && path[0] == '/';
}

void LocalFileSystemHandler::InitializeFileEntry(FileEntryData& entry)
{
    entry.m_handler = this;
    entry.m_dataHandler = this;
}

void LocalFileSystemHandler::DestroyFileEntry(FileEntryData&)
{
}

const char* LocalFileSystemHandler::Name() const
{
    return "Local";
}

bool LocalFileSystemHandler::Parent(const FileEntryData& entry, core::string& parentPath) const
{
    char path[kPathBufferSize];
    memcpy(path, entry.m_path, strlen(entry.m_path) + 1);
    size_t end = 0;
    for (; path[end] != '\0'; ++end)
        if (path[end] == '\\')
            path[end] = '/';
    while (end > 0 && path[end - 1] == '/')
        --end;
    if (end == 0)
        return false;
    size_t slash = end;
    while (slash > 0 && path[slash - 1] != '/')
        --slash;
    if (slash == 0)
        return false;
    parentPath = core::string(path, slash - 1);
    return true;
}

const char* LocalFileSystemHandler::Filename(const FileEntryData& entry) const
{
    const char* slash = strrchr(entry.m_path, '/');
    if (slash == nullptr)
        slash = strrchr(entry.m_path, '\\');
    return slash != nullptr ? slash + 1 : entry.m_path;
}

bool LocalFileSystemHandler::IsDir(const FileEntryData& entry) const
{
    struct stat info;
    return stat(entry.m_path, &info) == 0 && S_ISDIR(info.st_mode);
}

bool LocalFileSystemHandler::IsHidden(const FileEntryData& entry) const
{
    const char* name = GetLastPathNameComponent(entry.m_path, strlen(entry.m_path));
    return name[0] == '.';
}

bool LocalFileSystemHandler::IsSymLink(const FileEntryData& entry) const
{
    struct stat info;
    return lstat(entry.m_path, &info) == 0 && S_ISLNK(info.st_mode);
}

DateTime LocalFileSystemHandler::LastModified(const FileEntryData& entry) const
{
    DateTime result;
    struct stat info;
    if (stat(entry.m_path, &info) == 0)
        UnixTimeToKavexTime(static_cast<int64_t>(info.st_mtim.tv_sec), result);
    else
        Fail(entry);
    return result;
}

bool LocalFileSystemHandler::IsLocked(const FileEntryData& entry)
{
    const int fd = open(entry.m_path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool locked = false;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
        locked = errno == EWOULDBLOCK;
    close(fd);
    return locked;
}

bool LocalFileSystemHandler::SetFlags(FileEntryData& entry, uint32_t, uint32_t)
{
    // The local disks of Linux keep no file flags that these bits name; the
    // call succeeds for an existing entry and changes nothing.
    return Exists(entry);
}

bool LocalFileSystemHandler::CreateAsFile(FileEntryData& entry)
{
    // Never O_TRUNC: creating a file that exists keeps what it holds.
    const int fd = open(entry.m_path, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return Fail(entry);
    return close(fd) == 0 ? Succeed(entry) : Fail(entry);
}

bool LocalFileSystemHandler::CreateAsDir(FileEntryData& entry)
{
    return mkdir(entry.m_path, 0755) == 0 ? Succeed(entry) : Fail(entry);
}

bool LocalFileSystemHandler::Delete(FileEntryData& entry, bool recursive)
{
    if (recursive)
        return DeleteTree(entry.m_path, entry) && Succeed(entry);
    struct stat info;
    if (lstat(entry.m_path, &info) != 0)
        return Fail(entry);
    if (S_ISDIR(info.st_mode))
        return rmdir(entry.m_path) == 0 ? Succeed(entry) : Fail(entry);
    return unlink(entry.m_path) == 0 ? Succeed(entry) : Fail(entry);
}

bool LocalFileSystemHandler::Target(const FileEntryData& entry, FileSystemEntry& target) const
{
    char* resolved = realpath(entry.m_path, nullptr);
    if (resolved == nullptr)
        return Fail(entry);
    const bool fits = strlen(resolved) <= kMaxPathLength;
    if (fits)
        target.Set(resolved);
    free(resolved);
    if (!fits)
        entry.m_error = kFileSystemErrorPathTooLong;
    return fits;
}

bool LocalFileSystemHandler::Lock(FileEntryData& entry, FileLockMode mode)
{
    if (mode == kNoLock)
    {
        const int fd = Descriptor(entry);
        if (fd < 0)
            return true;
        const bool ok = flock(fd, LOCK_UN) == 0 ? Succeed(entry) : Fail(entry);
        close(fd);
        entry.m_file = nullptr;
        return ok;
    }
    if (mode != kExclusive)
        return NotSupported(entry);
    if (Descriptor(entry) < 0)
    {
        int fd = open(entry.m_path, O_RDWR | O_CLOEXEC);
        if (fd < 0)
            fd = open(entry.m_path, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return Fail(entry);
        StoreDescriptor(entry, fd);
    }
    if (flock(Descriptor(entry), LOCK_EX | LOCK_NB) == 0)
        return Succeed(entry);
    Fail(entry);
    close(Descriptor(entry));
    entry.m_file = nullptr;
    return false;
}

bool LocalFileSystemHandler::AtomicMove(FileEntryData& source, FileEntryData& destination)
{
    const core::string from = ToAbsolute(source.m_path);
    const core::string to = ToAbsolute(destination.m_path);
    return rename(from.c_str(), to.c_str()) == 0 ? Succeed(source) : Fail(source);
}

bool LocalFileSystemHandler::MakeLocal(FileEntryData& entry, bool flag)
{
    return !flag && Exists(entry);
}

bool LocalFileSystemHandler::Enumerate(const char* path, dynamic_array<FileEntryInfo>* list, bool recursive, void**,
                                       FileEnumerationFlag flags) const
{
    return EnumerateFolder(core::string(path), *list, recursive, flags);
}

bool LocalFileSystemHandler::Touch(FileEntryData& entry)
{
    return utimensat(AT_FDCWD, entry.m_path, nullptr, 0) == 0 ? Succeed(entry) : Fail(entry);
}

bool LocalFileSystemHandler::Exists(const FileEntryData& entry) const
{
    struct stat info;
    return lstat(entry.m_path, &info) == 0 || Fail(entry);
}

core::string LocalFileSystemHandler::GetApplicationPath() const
{
    {
        Mutex::AutoLock lock(LocalFoldersMutex());
        if (s_ApplicationPath[0] != '\0')
            return core::string(s_ApplicationPath);
    }
    return GetExecutablePath();
}

core::string LocalFileSystemHandler::GetApplicationFolder() const
{
    return DeleteLastPathNameComponent(GetApplicationPath());
}

core::string LocalFileSystemHandler::GetApplicationManagedPath() const
{
    return AppendPathName(GetApplicationContentsPath(), "Managed");
}

core::string LocalFileSystemHandler::GetApplicationContentsPath() const
{
    // The executable's folder stands for the application bundle.
    return GetApplicationFolder();
}

core::string LocalFileSystemHandler::GetExecutablePath() const
{
    char buffer[kPathBufferSize];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer));
    if (length <= 0 || static_cast<size_t>(length) >= sizeof(buffer))
        return core::string();
    return core::string(buffer, static_cast<size_t>(length));
}

core::string LocalFileSystemHandler::GetUserAppCacheFolder() const
{
    return XdgFolder("XDG_CACHE_HOME", ".cache");
}

core::string LocalFileSystemHandler::GetUserAppDataFolder() const
{
    return XdgFolder("XDG_DATA_HOME", ".local/share");
}

core::string LocalFileSystemHandler::GetUserConfigFolder() const
{
    const core::string base = XdgFolder("XDG_CONFIG_HOME", ".config");
    if (base.empty())
        return base;
    const core::string folder = AppendPathName(base, "kavex3d");
    struct stat info;
    if (stat(folder.c_str(), &info) != 0)
    {
        printf_console("Creating user config folder: %s\n", folder.c_str());
        MakeFolderWithParents(folder, 0700);
    }
    return folder;
}

core::string LocalFileSystemHandler::LastErrorMessage() const
{
    return core::string(strerror(t_LocalLastError));
}

FileSystemError LocalFileSystemHandler::LastError() const
{
    return ConvertErrno(t_LocalLastError);
}

bool LocalFileSystemHandler::GetAvailableDiskSpace(const char* path, uint64_t& bytes) const
{
    struct statvfs info;
    if (path == nullptr || path[0] == '\0' || statvfs(path, &info) != 0)
    {
        printf_console("statvfs failed with errno=%d; path was %s\n", errno, path != nullptr ? path : "");
        return false;
    }
    bytes = static_cast<uint64_t>(info.f_bavail) * static_cast<uint64_t>(info.f_frsize);
    return true;
}
