#include "Runtime/Utilities/FileUtilities.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/KavexGUID.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
const rlim_t kOpenFileLimit = 10240;

FileSystemEntry AbsoluteEntry(const core::string& path)
{
    return FileSystemEntry(GetFileSystem().ToAbsolute(path.c_str()));
}

bool GetFolderContents(const core::string& folder, FileEnumerationFlag flag, bool recursive,
                       std::set<core::string>& paths, FolderContentsPathMode mode, const core::string& basePath)
{
    const FileSystemEntry entry = AbsoluteEntry(folder);
    dynamic_array<FileEntryInfo> entries;
    GetFileSystem().Enumerate(entry.Path(), &entries, recursive, flag);
    const core::string current = GetFileSystem().CurrentDirectory();
    for (const FileEntryInfo& info : entries)
    {
        switch (mode)
        {
            case kFullPath: paths.insert(core::string(info.m_path)); break;
            case kRelativeToBasePath:
                paths.insert(core::string(SkipPathPrefix(info.m_path, basePath.c_str(), basePath.size(), true)));
                break;
            case kRelativeToCurrentDirectory:
                paths.insert(core::string(SkipPathPrefix(info.m_path, current.c_str(), current.size(), true)));
                break;
            default: break;
        }
    }
    return true;
}
} // namespace

bool IsPathCreated(const core::string& path)
{
    if (path.empty())
        return false;
    return AbsoluteEntry(path).Exists();
}

bool IsFileCreated(const core::string& path)
{
    const FileSystemEntry entry = AbsoluteEntry(path);
    if (entry.IsDir())
        return false;
    return entry.Exists();
}

bool IsDirectoryCreated(const core::string& path)
{
    return AbsoluteEntry(path).FolderExists();
}

bool IsParentDirectoryCreated(const core::string& path)
{
    const core::string parent = DeleteLastPathNameComponentWithAnySlash(PathToAbsolutePath(path));
    if (parent.empty())
        return true;
    return IsDirectoryCreated(parent);
}

bool IsDirectoryEmpty(const core::string& path)
{
    dynamic_array<FileEntryInfo> entries;
    GetFileSystem().Enumerate(PathToAbsolutePath(path).c_str(), &entries, false, kEnumerateAll);
    return entries.empty();
}

bool IsSymlink(const core::string& path)
{
    return FileSystemEntry(path).IsSymLink();
}

bool IsHiddenFile(const core::string& path)
{
    return AbsoluteEntry(path).IsHidden();
}

bool IsFileOrDirectoryInUse(const core::string& path)
{
    return FileSystemEntry(path).IsLocked();
}

bool IsAbsoluteFilePath(const core::string& path)
{
    return GetFileSystem().IsAbsoluteFilePath(path.c_str());
}

uint64_t GetFileLength(const core::string& path)
{
    return AbsoluteEntry(path).Size();
}

DateTime GetContentModificationDate(const core::string& path)
{
    return FileSystemEntry(path).LastModified();
}

bool SetContentModificationDateToCurrentTime(const core::string& path)
{
    return FileSystemEntry(path).Touch();
}

bool SetFileFlags(const core::string& path, uint32_t mask, uint32_t flags)
{
    return AbsoluteEntry(path).SetFlags(mask, flags);
}

bool CreateDirectory(const core::string& path)
{
    const core::string absolute = PathToAbsolutePath(path);
    const FileSystemEntry entry(absolute);
    if (entry.Exists())
        return entry.IsDir();
    if (entry.CreateAsDir())
        return true;
    printf_console("CreateDirectory '%s' failed: %s (current dir: %s)\n", absolute.c_str(),
                   GetFileSystem().LastErrorMessage().c_str(), GetFileSystem().CurrentDirectory().c_str());
    return false;
}

bool CreateDirectoryRecursive(const core::string& path)
{
    if (path.empty())
        return CreateDirectory(path);
    if (IsDirectoryCreated(path))
        return true;
    const core::string parent = DeleteLastPathNameComponent(path);
    if (parent.empty() || IsDirectoryCreated(parent))
    {
        // A file in the way is never a folder. With no parent left in the
        // path, the last component is created against the current directory
        // rather than reported as done.
        if (IsFileCreated(path))
            return false;
        return CreateDirectory(path) && IsDirectoryCreated(path);
    }
    return CreateDirectoryRecursive(parent) && CreateDirectoryRecursive(path);
}

bool CreateAsDirectoryIfNotExists(const char* path, bool recursive)
{
    const core::string raw(path);
    const FileSystemEntry entry = AbsoluteEntry(raw);
    if (entry.Exists())
        return entry.IsDir();
    if (recursive)
        return CreateDirectoryRecursive(raw);
    return entry.CreateAsDir();
}

bool CreateAsFileIfNotExists(const char* path)
{
    const FileSystemEntry entry = AbsoluteEntry(core::string(path));
    if (entry.Exists())
        return !entry.IsDir();
    return entry.CreateAsFile();
}

bool CreateFileAtPath(const core::string& path)
{
    if (!IsDirectoryCreated(DeleteLastPathNameComponent(path)))
        return false;
    return FileSystemEntry(path).CreateAsFile();
}

bool DeleteFile(const core::string& path)
{
    return GetFileSystem().Delete(PathToAbsolutePath(path).c_str(), false);
}

bool DeleteFileOrDirectory(const core::string& path)
{
    return GetFileSystem().Delete(PathToAbsolutePath(path).c_str(), true);
}

bool DeleteFileOrDirectoryIfExists(const char* path, bool recursive)
{
    const FileSystemEntry entry = AbsoluteEntry(core::string(path));
    if (!entry.Exists())
        return false;
    return entry.Delete(recursive);
}

bool MoveFileOrDirectoryRetriableOperation::Execute()
{
    FileSystemEntry source = AbsoluteEntry(from);
    FileSystemEntry target = AbsoluteEntry(to);
    return source.Move(target, kCopyMoveFlagOverwrite);
}

bool MoveReplaceFileOperation::Execute()
{
    FileSystemEntry source = AbsoluteEntry(from);
    FileSystemEntry target = AbsoluteEntry(to);
    return source.Move(target, kCopyMoveFlagOverwrite);
}

bool MoveFileOrDirectory(const core::string& from, const core::string& to)
{
    if (!IsParentDirectoryCreated(to))
        return false;
    // A folder is never replaced, unless the move only changes letter case.
    if (ToLower(from) != ToLower(to) && IsDirectoryCreated(to))
        return false;
    MoveFileOrDirectoryRetriableOperation operation = {from, to};
    return operation.Execute();
}

bool MoveReplaceFile(const core::string& from, const core::string& to)
{
    if (IsDirectoryCreated(from))
    {
        ErrorString(Format("Path %s is a directory", from.c_str()));
        return false;
    }
    MoveReplaceFileOperation operation = {from, to};
    return operation.Execute();
}

bool ReadBufferFromFile(dynamic_array<uint8_t>& buffer, const core::string& path)
{
    FileSystemEntry entry = AbsoluteEntry(path);
    const size_t size = static_cast<size_t>(entry.Size());
    FileAccessor accessor;
    if (!accessor.Open(entry, kReadPermission, kNormalBehavior))
        return false;

    buffer.resize_uninitialized(size, kResizeExact);
    uint64_t actual = 0;
    const bool read = size == 0 || accessor.Read(size, buffer.data(), &actual);
    const bool closed = accessor.Close();
    if (read && closed && actual == size)
        return true;
    buffer.clear();
    return false;
}

bool ReadStringFromFile(core::string& output, const core::string& path)
{
    FileSystemEntry entry = AbsoluteEntry(path);
    FileAccessor accessor;
    if (!accessor.Open(entry, kReadPermission, kNormalBehavior))
        return false;
    const uint64_t size = entry.Size();
    if ((size & 0xFFFFFFFFu) == 0xFFFFFFFFu)
        return false;

    output.resize(static_cast<size_t>(size));
    uint64_t actual = 0;
    const bool read = size == 0 || accessor.Read(size, output.begin(), &actual);
    const bool closed = accessor.Close();
    if (read && closed && actual == size)
        return true;
    output.clear();
    return false;
}

bool ReadFromFile(const core::string& path, void* destination, uint64_t position, uint32_t count)
{
    FileSystemEntry entry(path);
    FileAccessor accessor;
    if (!accessor.Open(entry, kReadPermission, kNormalBehavior))
        return false;
    uint64_t actual = 0;
    const bool read = accessor.Read(position, count, destination, &actual);
    const bool closed = accessor.Close();
    return read && closed && actual == count;
}

bool WriteBytesToFile(const void* data, uint32_t count, const core::string& path)
{
    FileSystemEntry entry = AbsoluteEntry(path);
    FileAccessor accessor;
    if (!accessor.Open(entry, kWritePermission, kNormalBehavior))
        return false;
    uint64_t actual = 0;
    const bool written = accessor.Write(count, data, &actual);
    // A full disk may only show at the close; neither it nor a short write
    // may pass as success.
    const bool closed = accessor.Close();
    return written && closed && actual == count;
}

const char* DurableReplaceStepName(DurableReplaceStep step)
{
    switch (step)
    {
        case kDurableReplaceCreate:
            return "creating the temporary file";
        case kDurableReplaceWrite:
            return "writing";
        case kDurableReplaceSyncFile:
            return "flushing the file to disk";
        case kDurableReplaceClose:
            return "closing";
        case kDurableReplaceRename:
            return "renaming the temporary file over it";
        case kDurableReplaceSyncFolder:
            return "flushing its folder to disk";
        default:
            return "an unknown step";
    }
}

bool DurableReplaceCalls::Create(const char* path, uint32_t mode, int& file)
{
    file = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
    return file >= 0;
}

bool DurableReplaceCalls::Write(int file, const void* data, size_t size, size_t& written)
{
    written = 0;
    const char* bytes = static_cast<const char*>(data);
    while (written < size)
    {
        const ssize_t moved = write(file, bytes + written, size - written);
        if (moved < 0 && errno == EINTR)
            continue;
        if (moved <= 0)
        {
            // A write that moves nothing without an error is a full disk.
            if (moved == 0)
                errno = ENOSPC;
            return false;
        }
        written += static_cast<size_t>(moved);
    }
    return true;
}

bool DurableReplaceCalls::SyncFile(int file)
{
    return fsync(file) == 0;
}

bool DurableReplaceCalls::Close(int file)
{
    // The descriptor is gone even when close reports an error: never retried.
    return close(file) == 0;
}

bool DurableReplaceCalls::Rename(const char* from, const char* to)
{
    return rename(from, to) == 0;
}

bool DurableReplaceCalls::SyncFolder(const char* folder)
{
    const int descriptor = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool synced = fsync(descriptor) == 0;
    const int saved = errno;
    close(descriptor);
    errno = saved;
    return synced;
}

bool DurableReplaceCalls::Remove(const char* path)
{
    return unlink(path) == 0;
}

namespace
{
// How many temporary names a replace tries before it gives up: a name is
// taken only by a replace running at the same time or left by a crash.
const int kDurableReplaceNameAttempts = 16;
const size_t kDurableReplaceSuffixLength = 6;

bool FailDurableReplace(DurableReplaceStep step, int errorNumber, const core::string& path, core::string* error)
{
    if (error != nullptr)
        *error = Format("%s failed for '%s': %s", DurableReplaceStepName(step), path.c_str(), strerror(errorNumber));
    return false;
}
} // namespace

bool ReplaceFileDurably(const core::string& path, const void* data, size_t size, uint32_t mode, core::string* error,
                        DurableReplaceCalls* calls)
{
    DurableReplaceCalls localDisk;
    DurableReplaceCalls& system = calls != nullptr ? *calls : localDisk;
    const core::string target = PathToAbsolutePath(path);
    core::string folder = DeleteLastPathNameComponent(target);
    if (folder.empty())
        folder = "/";

    core::string temporary;
    int file = -1;
    for (int attempt = 0;; ++attempt)
    {
        temporary = target + "." + GUIDToString(GenerateGUID()).substr(0, kDurableReplaceSuffixLength) + ".tmp";
        if (system.Create(temporary.c_str(), mode, file))
            break;
        if (errno != EEXIST || attempt + 1 == kDurableReplaceNameAttempts)
            return FailDurableReplace(kDurableReplaceCreate, errno, target, error);
    }

    // Until the rename the old file is untouched: a failure removes the
    // temporary file, and the error is the step's, not the clean-up's.
    DurableReplaceStep failed = kDurableReplaceStepCount;
    int failure = 0;
    size_t written = 0;
    if (!system.Write(file, data, size, written))
    {
        failed = kDurableReplaceWrite;
        failure = errno;
    }
    else if (written != size)
    {
        failed = kDurableReplaceWrite;
        failure = ENOSPC;
    }
    else if (!system.SyncFile(file))
    {
        failed = kDurableReplaceSyncFile;
        failure = errno;
    }
    if (!system.Close(file) && failed == kDurableReplaceStepCount)
    {
        failed = kDurableReplaceClose;
        failure = errno;
    }
    if (failed == kDurableReplaceStepCount && !system.Rename(temporary.c_str(), target.c_str()))
    {
        failed = kDurableReplaceRename;
        failure = errno;
    }
    if (failed != kDurableReplaceStepCount)
    {
        system.Remove(temporary.c_str());
        return FailDurableReplace(failed, failure, target, error);
    }
    if (!system.SyncFolder(folder.c_str()))
        return FailDurableReplace(kDurableReplaceSyncFolder, errno, target, error);
    return true;
}

core::string GetUniqueTempPath(const core::string& base)
{
    core::string candidate;
    do
        candidate = base + GUIDToString(GenerateGUID());
    while (IsFileCreated(candidate));
    return candidate;
}

core::string GetUniqueTempPathInDirectory(const core::string& folder)
{
    core::string candidate;
    do
        candidate = AppendPathName(folder, GUIDToString(GenerateGUID()));
    while (IsFileCreated(candidate));
    return candidate;
}

core::string GetUniqueTempPathInProject()
{
    return GetUniqueTempPath("Temp/KavexTempFile-");
}

core::string CreateUniqueTempDirectory(const core::string& base, uint32_t attempts)
{
    for (uint32_t attempt = 0; attempt < attempts; ++attempt)
    {
        const core::string candidate = base + GUIDToString(GenerateGUID());
        const FileSystemEntry entry(candidate);
        if (entry.Exists())
        {
            WarningString(Format("Temporary cache directory '%s' exists", candidate.c_str()));
            continue;
        }
        // Creating fails when the folder appeared meanwhile, so a folder that
        // existed before is never returned.
        if (entry.CreateAsDir())
            return candidate;
        WarningString(Format("Failed to create temporary cache directory '%s'", candidate.c_str()));
    }
    return core::string();
}

bool IsDirectoryWritable(const core::string& folder)
{
    const core::string candidate = GetUniqueTempPath(AppendPathName(folder, "KavexTempFile-"));
    const FileSystemEntry entry(candidate);
    const bool created = entry.CreateAsFile();
    entry.Delete(false);
    return created;
}

core::string PathToAbsolutePath(const core::string& path)
{
    return GetFileSystem().ToAbsolute(path.c_str());
}

core::string GetProjectRelativePath(const core::string& path)
{
    const core::string current = GetFileSystem().CurrentDirectory();
    const core::string prefix = ToLower(current) + "/";
    if (ToLower(path).find(prefix) != 0)
        return core::string();
    const size_t skip = GetFileSystem().CurrentDirectory().size() + 1;
    return StandardizePathName(core::string(path.c_str() + skip, path.size() - skip));
}

core::string ResolveSymlinks(const core::string& path)
{
    if (path.empty())
        return path;
    FileSystemEntry target;
    if (FileSystemEntry(path).Target(target))
        return core::string(target.Path());
    return path;
}

bool GetFolderContentsAtPath(const core::string& folder, FileEnumerationFlag flag, std::set<core::string>& paths,
                             FolderContentsPathMode mode, const core::string& basePath)
{
    return GetFolderContents(folder, flag, false, paths, mode, basePath);
}

bool GetFolderContentsAtPath(const core::string& folder, std::set<core::string>& paths, FolderContentsPathMode mode,
                             const core::string& basePath)
{
    return GetFolderContents(folder, kEnumerateAll, false, paths, mode, basePath);
}

bool GetDeepFolderContentsAtPath(const core::string& folder, std::set<core::string>& paths,
                                 FolderContentsPathMode mode, const core::string& basePath)
{
    return GetFolderContents(folder, kEnumerateAll, true, paths, mode, basePath);
}

core::string GetApplicationPath()
{
    return GetFileSystem().GetApplicationPath();
}

core::string GetApplicationFolder()
{
    return GetFileSystem().GetApplicationFolder();
}

core::string GetApplicationContentsPath()
{
    return GetFileSystem().GetApplicationContentsPath();
}

core::string GetApplicationManagedPath()
{
    return GetFileSystem().GetApplicationManagedPath();
}

core::string GetUserAppDataFolder()
{
    return GetFileSystem().GetUserAppDataFolder();
}

core::string GetUserAppCacheFolder()
{
    return GetFileSystem().GetUserAppCacheFolder();
}

core::string GetUserConfigFolder()
{
    return GetFileSystem().GetUserConfigFolder();
}

void SetApplicationPath(const core::string& path)
{
    GetFileSystem().SetApplicationPath(path.c_str());
}

void SetupFileLimits()
{
    rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
    {
        printf_console("setrlimit() failed with errno=%d\n", errno);
        return;
    }
    // Only the soft limit moves, and only up; the hard limit is a ceiling an
    // unprivileged process could never raise again.
    rlim_t wanted = kOpenFileLimit;
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < wanted)
        wanted = limit.rlim_max;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur >= wanted)
        return;
    if (limit.rlim_cur == RLIM_INFINITY)
        return;
    limit.rlim_cur = wanted;
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
        printf_console("setrlimit() failed with errno=%d\n", errno);
}
