#include "Runtime/VirtualFileSystem/Posix/LocalFileSystemPosix.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

namespace
{
const mode_t kNewFileMode = 0666; // less the process's umask
const mode_t kNewFolderMode = 0755;
const mode_t kConfigFolderMode = 0700; // the user's settings are the user's alone

bool RecordErrno(FileEntryData& entry)
{
    entry.m_error = LocalFileSystemPosix::ConvertErrnoToFileSystemError(errno);
    return false;
}

bool FitsOffset(uint64_t offset, uint64_t size)
{
    const uint64_t limit = static_cast<uint64_t>(std::numeric_limits<off_t>::max());
    return offset <= limit && size <= limit - offset;
}

// Reads at offset until size bytes arrived, the end of the file or an
// error; the count is what arrived either way.
bool ReadFully(int descriptor, uint64_t offset, uint64_t size, void* buffer, uint64_t& done)
{
    done = 0;
    char* bytes = static_cast<char*>(buffer);
    while (done < size)
    {
        const size_t request = static_cast<size_t>(std::min<uint64_t>(size - done, SSIZE_MAX));
        const ssize_t count = pread(descriptor, bytes + done, request, static_cast<off_t>(offset + done));
        if (count < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (count == 0)
            break;
        done += static_cast<uint64_t>(count);
    }
    return true;
}

// Writes at offset, or at the end of an append file (where pwrite ignores
// the offset), and leaves the file's position after what was written.
bool WriteFully(int descriptor, bool append, uint64_t offset, uint64_t size, const void* buffer, uint64_t& done,
                uint64_t& position)
{
    done = 0;
    const char* bytes = static_cast<const char*>(buffer);
    bool ok = true;
    while (ok && done < size)
    {
        const size_t request = static_cast<size_t>(std::min<uint64_t>(size - done, SSIZE_MAX));
        const ssize_t count = append ? write(descriptor, bytes + done, request)
                                     : pwrite(descriptor, bytes + done, request, static_cast<off_t>(offset + done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
        {
            if (count == 0)
                errno = EIO; // no progress and no reason given
            ok = false;
            break;
        }
        done += static_cast<uint64_t>(count);
    }
    if (append)
    {
        const off_t end = lseek(descriptor, 0, SEEK_CUR); // an append write leaves it at the end
        position = end >= 0 ? static_cast<uint64_t>(end) : position + done;
    }
    else
        position = offset + done;
    return ok;
}
} // namespace

bool CreateLocalFolderWithParents(const core::string& path, unsigned mode, bool announce)
{
    struct stat info;
    if (stat(path.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode);
    if (path.empty() || path.size() > kMaxPathLength)
        return false;

    char folder[kPathBufferSize];
    memcpy(folder, path.c_str(), path.size() + 1);
    for (char* slash = strchr(folder + 1, '/');; slash = strchr(slash + 1, '/'))
    {
        if (slash != nullptr)
            *slash = '\0';
        // Only the last step makes the folder itself: it was made here when
        // that mkdir succeeds (another process may have made it meanwhile).
        const bool made = folder[0] != '\0' && mkdir(folder, static_cast<mode_t>(mode)) == 0;
        if (folder[0] != '\0' && !made && errno != EEXIST)
        {
            if (announce)
                printf_console("Failed to create user config folder: %s (%s)\n", path.c_str(), strerror(errno));
            return false;
        }
        if (slash == nullptr)
        {
            if (announce && made)
                printf_console("Creating user config folder: %s\n", path.c_str());
            break;
        }
        *slash = '/';
    }
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

LocalFileSystemPosix::LocalFileSystemPosix() : m_HomeDirectory(kMemString) {}

LocalFileSystemPosix::~LocalFileSystemPosix() {}

FileSystemError LocalFileSystemPosix::ConvertErrnoToFileSystemError(int errorNumber)
{
    switch (errorNumber)
    {
        case 0:
            return kFileSystemErrorNone;
        case EPERM:
        case EACCES:
            return kFileSystemErrorAccessDenied;
        case ENOENT:
            return kFileSystemErrorNotFound;
        case EXDEV:
            return kFileSystemErrorCrossDevice;
        case ENAMETOOLONG:
            return kFileSystemErrorPathTooLong;
        default:
            return kFileSystemErrorOther;
    }
}

bool LocalFileSystemPosix::Open(FileEntryData& entry, FilePermission permission, FileAutoBehavior)
{
    entry.m_handler = this;
    entry.m_dataHandler = this;
    if (entry.m_file != nullptr)
        Close(entry);

    int flags = O_CLOEXEC;
    switch (permission)
    {
        case kReadPermission:
            flags |= O_RDONLY;
            break;
        case kWritePermission:
            flags |= O_WRONLY | O_CREAT | O_TRUNC;
            break;
        // Never O_TRUNC: an existing file keeps its contents, and there is
        // no second attempt that could empty a file created meanwhile.
        case kReadWritePermission:
            flags |= O_RDWR | O_CREAT;
            break;
        // Every write lands at the end, as in an append stream.
        case kAppendPermission:
            flags |= O_WRONLY | O_CREAT | O_APPEND;
            break;
        default:
            entry.m_error = kFileSystemErrorOther;
            return false;
    }

    int descriptor;
    do
        descriptor = open(entry.m_path, flags, kNewFileMode);
    while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0)
        return RecordErrno(entry);

    struct stat info;
    if (fstat(descriptor, &info) != 0 || S_ISDIR(info.st_mode))
    {
        const int reason = S_ISDIR(info.st_mode) ? EISDIR : errno;
        close(descriptor);
        errno = reason;
        return RecordErrno(entry);
    }
    OpenFile* file = KAVEX_NEW(OpenFile, kMemFile);
    file->descriptor = descriptor;
    file->append = permission == kAppendPermission;
    file->position = file->append ? static_cast<uint64_t>(info.st_size) : 0;
    entry.m_file = file;
    entry.m_error = kFileSystemErrorNone;
    return true;
}

bool LocalFileSystemPosix::Read(FileEntryData& entry, uint64_t offset, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    OpenFile* file = OpenFileOf(entry);
    if (file == nullptr)
        return false;
    uint64_t done = 0;
    const bool ok =
        FitsOffset(offset, size) ? ReadFully(file->descriptor, offset, size, buffer, done) : (errno = EINVAL, false);
    if (bytesRead != nullptr)
        *bytesRead = done;
    if (!ok)
        return RecordErrno(entry);
    file->position = offset + done;
    entry.m_error = kFileSystemErrorNone;
    return true;
}

bool LocalFileSystemPosix::Read(FileEntryData& entry, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    OpenFile* file = OpenFileOf(entry);
    if (file == nullptr)
        return false;
    uint64_t done = 0;
    const bool ok = FitsOffset(file->position, size) ? ReadFully(file->descriptor, file->position, size, buffer, done)
                                                     : (errno = EINVAL, false);
    if (bytesRead != nullptr)
        *bytesRead = done;
    if (!ok)
        return RecordErrno(entry);
    file->position += done;
    entry.m_error = kFileSystemErrorNone;
    return done > 0;
}

bool LocalFileSystemPosix::Write(FileEntryData& entry, uint64_t offset, uint64_t size, const void* buffer,
                                 uint64_t* bytesWritten)
{
    OpenFile* file = OpenFileOf(entry);
    if (file == nullptr)
        return false;
    uint64_t done = 0;
    const bool ok = FitsOffset(offset, size)
                        ? WriteFully(file->descriptor, file->append, offset, size, buffer, done, file->position)
                        : (errno = EINVAL, false);
    if (bytesWritten != nullptr)
        *bytesWritten = done;
    if (!ok)
        return RecordErrno(entry);
    entry.m_error = kFileSystemErrorNone;
    return true;
}

bool LocalFileSystemPosix::Write(FileEntryData& entry, uint64_t size, const void* buffer, uint64_t* bytesWritten)
{
    OpenFile* file = OpenFileOf(entry);
    if (file == nullptr)
        return false;
    return Write(entry, file->position, size, buffer, bytesWritten);
}

bool LocalFileSystemPosix::Close(FileEntryData& entry)
{
    OpenFile* file = OpenFileOf(entry);
    if (file == nullptr)
        return true;
    const int descriptor = file->descriptor;
    KAVEX_DELETE(file, kMemFile);
    entry.m_error = kFileSystemErrorNone;
    entry.m_file = nullptr;
    // The descriptor is gone after close(2) even when it reports EINTR, so
    // it is never retried.
    if (close(descriptor) != 0)
        return RecordErrno(entry);
    return true;
}

bool LocalFileSystemPosix::Seek(FileEntryData& entry, int64_t offset, FileOrigin origin)
{
    OpenFile* file = OpenFileOf(entry);
    if (file == nullptr)
        return false;
    int64_t base = 0;
    if (origin == kFileOriginCurrent)
        base = static_cast<int64_t>(file->position);
    else if (origin == kFileOriginEnd)
    {
        struct stat info;
        if (fstat(file->descriptor, &info) != 0)
            return false;
        base = static_cast<int64_t>(info.st_size);
    }
    // As lseek: any position at or past the start, none before it.
    if ((offset < 0 && base < -offset) || (offset > 0 && base > std::numeric_limits<off_t>::max() - offset))
        return false;
    file->position = static_cast<uint64_t>(base + offset);
    return true;
}

uint64_t LocalFileSystemPosix::Position(const FileEntryData& entry) const
{
    const OpenFile* file = OpenFileOf(entry);
    return file != nullptr ? file->position : 0;
}

bool LocalFileSystemPosix::SetLength(FileEntryData& entry, uint64_t length)
{
    if (length > static_cast<uint64_t>(std::numeric_limits<off_t>::max()))
        return false;
    return truncate(entry.m_path, static_cast<off_t>(length)) == 0;
}

uint64_t LocalFileSystemPosix::Size(const FileEntryData& entry) const
{
    struct stat info;
    if (stat(entry.m_path, &info) != 0)
        return 0;
    return static_cast<uint64_t>(info.st_size);
}

core::string LocalFileSystemPosix::ToAbsolute(const char* path) const
{
    if (IsAbsoluteFilePath(path))
        return core::string(path);
    if (path != nullptr && path[0] == '~')
        return GetHomeDirectoryPath() + (path + 1);
    return LocalFileSystemHandler::ToAbsolute(path);
}

bool LocalFileSystemPosix::Parent(const FileEntryData& entry, core::string& parentPath) const
{
    char path[kPathBufferSize];
    size_t end = 0;
    for (; entry.m_path[end] != '\0'; ++end)
        path[end] = entry.m_path[end] == '\\' ? '/' : entry.m_path[end];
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

const char* LocalFileSystemPosix::Filename(const FileEntryData& entry) const
{
    const char* slash = strrchr(entry.m_path, '/');
    if (slash == nullptr)
        slash = strrchr(entry.m_path, '\\');
    return slash != nullptr ? slash + 1 : entry.m_path;
}

bool LocalFileSystemPosix::IsDir(const FileEntryData& entry) const
{
    struct stat info;
    return stat(entry.m_path, &info) == 0 && S_ISDIR(info.st_mode);
}

bool LocalFileSystemPosix::IsHidden(const FileEntryData&) const
{
    return false;
}

bool LocalFileSystemPosix::IsSymLink(const FileEntryData& entry) const
{
    struct stat info;
    return lstat(entry.m_path, &info) == 0 && S_ISLNK(info.st_mode);
}

DateTime LocalFileSystemPosix::LastModified(const FileEntryData& entry) const
{
    DateTime result;
    struct stat info;
    if (stat(entry.m_path, &info) == 0)
        UnixTimeToKavexTime(static_cast<int64_t>(info.st_mtime), result);
    return result;
}

bool LocalFileSystemPosix::SetFlags(FileEntryData& entry, uint32_t, uint32_t)
{
    // The disk keeps none of these bits; an entry that is there takes them.
    return Exists(entry);
}

bool LocalFileSystemPosix::CreateAsFile(FileEntryData& entry)
{
    const int descriptor = open(entry.m_path, O_WRONLY | O_CREAT | O_CLOEXEC, kNewFileMode);
    if (descriptor < 0)
        return false;
    close(descriptor);
    return true;
}

bool LocalFileSystemPosix::CreateAsDir(FileEntryData& entry)
{
    return mkdir(entry.m_path, kNewFolderMode) == 0;
}

bool LocalFileSystemPosix::Target(const FileEntryData& entry, FileSystemEntry& target) const
{
    // realpath with no buffer of ours: the result may be as long as the
    // system allows, and one that does not fit an entry is refused.
    char* resolved = realpath(entry.m_path, nullptr);
    if (resolved == nullptr)
        return false;
    const bool fits = strlen(resolved) <= kMaxPathLength;
    if (fits)
        target.Set(resolved);
    free(resolved);
    return fits;
}

bool LocalFileSystemPosix::AtomicMove(FileEntryData& from, FileEntryData& to)
{
    const core::string source = ToAbsolute(from.m_path);
    const core::string destination = ToAbsolute(to.m_path);
    if (source.size() > kMaxPathLength || destination.size() > kMaxPathLength)
    {
        from.m_error = kFileSystemErrorPathTooLong;
        return false;
    }
    if (rename(source.c_str(), destination.c_str()) != 0)
        return RecordErrno(from);
    from.m_error = kFileSystemErrorNone;
    return true;
}

bool LocalFileSystemPosix::Touch(FileEntryData& entry)
{
    return utimensat(AT_FDCWD, entry.m_path, nullptr, 0) == 0;
}

bool LocalFileSystemPosix::Exists(const FileEntryData& entry) const
{
    return access(entry.m_path, F_OK) == 0;
}

core::string LocalFileSystemPosix::GetApplicationPath() const
{
    return ApplicationPathSetting();
}

core::string LocalFileSystemPosix::GetApplicationFolder() const
{
    return DeleteLastPathNameComponent(GetApplicationPath());
}

core::string LocalFileSystemPosix::GetApplicationContentsPath() const
{
    return AppendPathName(GetApplicationFolder(), "Data");
}

core::string LocalFileSystemPosix::GetApplicationManagedPath() const
{
    return AppendPathName(GetApplicationContentsPath(), "Managed");
}

core::string LocalFileSystemPosix::GetUserAppCacheFolder() const
{
    const core::string data = GetUserAppDataFolder();
    if (data.empty())
        return core::string();
    const core::string caches = AppendPathName(data, "Caches");
    CreateLocalFolderWithParents(caches, kNewFolderMode, false);
    return caches;
}

core::string LocalFileSystemPosix::GetUserAppDataFolder() const
{
    return GetUserConfigFolder();
}

core::string LocalFileSystemPosix::GetUserConfigFolder() const
{
    const char* home = getenv("HOME");
    const core::string homePath = home != nullptr ? core::string(home) : GetHomeDirectoryPath();
    if (homePath.empty())
        return core::string();
    const core::string folder = AppendPathName(homePath, ".config/kavex3d");
    CreateLocalFolderWithParents(folder, kConfigFolderMode, true);
    return folder;
}

bool LocalFileSystemPosix::GetAvailableDiskSpace(const char* path, uint64_t& bytes) const
{
    struct statvfs info;
    if (statvfs(path != nullptr ? path : "", &info) != 0)
    {
        printf_console("statvfs failed with errno=%d; path was %s\n", errno, path != nullptr ? path : "");
        return false;
    }
    bytes = static_cast<uint64_t>(info.f_bavail) * static_cast<uint64_t>(info.f_frsize);
    return true;
}

core::string LocalFileSystemPosix::GetHomeDirectoryPath() const
{
    Mutex::AutoLock lock(m_HomeMutex);
    if (m_HomeDirectory.empty())
    {
        const char* home = getenv("HOME");
        if (home == nullptr)
        {
            passwd entry;
            passwd* found = nullptr;
            char buffer[4096];
            if (getpwuid_r(getuid(), &entry, buffer, sizeof(buffer), &found) == 0 && found != nullptr)
                home = found->pw_dir;
            if (home != nullptr)
                m_HomeDirectory = home;
        }
        else
            m_HomeDirectory = home;
    }
    return m_HomeDirectory;
}
