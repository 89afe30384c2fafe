#include "PlatformDependent/Linux/LocalFileSystemLinux.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
const unsigned kUserFolderMode = 0700;
// Names tried for an entry whose name the trash holds already.
const int kTrashNameAttempts = 10000;

// An XDG folder: the variable's value when it is an absolute path, else the
// fallback below the home folder; empty without a home.
core::string XdgFolder(const LocalFileSystemPosix& handler, const char* variable, const char* belowHome)
{
    const char* value = getenv(variable);
    if (value != nullptr && value[0] == '/')
        return core::string(value);
    // HOME is read afresh, so that a changed HOME moves the folders; an empty
    // HOME means no home at all.
    const char* homeVariable = getenv("HOME");
    const core::string home = homeVariable != nullptr ? core::string(homeVariable) : handler.GetHomeDirectoryPath();
    if (home.empty())
        return core::string();
    return AppendPathName(home, belowHome);
}

core::string ExecutablePath()
{
    char buffer[kPathBufferSize];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer));
    // A path that fills the buffer may have been cut: refused.
    if (length <= 0 || static_cast<size_t>(length) > kMaxPathLength)
        return core::string();
    return core::string(buffer, static_cast<size_t>(length));
}

// The path as the trash's info file keeps it: a URI path, every byte other
// than the unreserved characters and '/' percent-encoded.
core::string EncodeTrashPath(const core::string& path)
{
    static const char kHex[] = "0123456789ABCDEF";
    core::string encoded;
    for (size_t i = 0; i < path.size(); ++i)
    {
        const unsigned char c = static_cast<unsigned char>(path.c_str()[i]);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.' || c == '~' || c == '/';
        if (plain)
            encoded += static_cast<char>(c);
        else
        {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 15];
        }
    }
    return encoded;
}

bool WriteWholeTrashInfo(int descriptor, const core::string& text)
{
    size_t done = 0;
    while (done < text.size())
    {
        const ssize_t count = write(descriptor, text.c_str() + done, text.size() - done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        done += static_cast<size_t>(count);
    }
    return true;
}

// Reserves a name in the trash by creating its info file exclusively, so two
// trashings never pick the same name. Returns the name, or empty.
core::string ReserveTrashName(const core::string& infoFolder, const core::string& filesFolder, const core::string& name,
                              const core::string& originalPath, int& error)
{
    char deletionDate[32];
    const time_t now = time(nullptr);
    tm local;
    localtime_r(&now, &local);
    strftime(deletionDate, sizeof(deletionDate), "%Y-%m-%dT%H:%M:%S", &local);
    const core::string info =
        core::string("[Trash Info]\nPath=") + EncodeTrashPath(originalPath) + "\nDeletionDate=" + deletionDate + "\n";

    for (int attempt = 1; attempt <= kTrashNameAttempts; ++attempt)
    {
        core::string candidate = name;
        if (attempt > 1)
        {
            char suffix[16];
            snprintf(suffix, sizeof(suffix), ".%d", attempt);
            candidate += suffix;
        }
        const core::string infoPath = AppendPathName(infoFolder, candidate + ".trashinfo");
        const core::string filesPath = AppendPathName(filesFolder, candidate);
        if (infoPath.size() > kMaxPathLength || filesPath.size() > kMaxPathLength)
        {
            error = ENAMETOOLONG;
            return core::string();
        }
        struct stat existing;
        if (lstat(filesPath.c_str(), &existing) == 0)
            continue;
        const int descriptor = open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (descriptor < 0)
        {
            if (errno == EEXIST)
                continue;
            error = errno;
            return core::string();
        }
        const bool written = WriteWholeTrashInfo(descriptor, info);
        const bool closed = close(descriptor) == 0;
        if (!written || !closed)
        {
            error = errno != 0 ? errno : EIO;
            unlink(infoPath.c_str());
            return core::string();
        }
        return candidate;
    }
    error = EEXIST;
    return core::string();
}
// Copies the bytes from offset on with reads and writes through one buffer
// of the copy chunk size from the temporary allocator.
bool CopyRestThroughBuffer(int source, int destination, uint64_t offset, uint64_t size)
{
    const uint64_t remaining = size - offset;
    const size_t chunk = static_cast<size_t>(std::min<uint64_t>(remaining, LocalFileSystemPosix::kCopyChunkSize));
    void* buffer = KAVEX_MALLOC(kMemTempAlloc, chunk);
    bool ok = true;
    while (ok && offset < size)
    {
        const ssize_t got = pread(source, buffer, std::min<uint64_t>(chunk, size - offset), static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        ok = got > 0;
        for (ssize_t put = 0; ok && put < got;)
        {
            const ssize_t count = pwrite(destination, static_cast<char*>(buffer) + put, static_cast<size_t>(got - put),
                                         static_cast<off_t>(offset + put));
            if (count < 0 && errno == EINTR)
                continue;
            ok = count > 0;
            put += ok ? count : 0;
        }
        offset += ok ? static_cast<uint64_t>(got) : 0;
    }
    KAVEX_FREE(kMemTempAlloc, buffer);
    return ok;
}
} // namespace

const char* const LocalFileSystemLinux::kApplicationIdentifier = "com.kavex.StandalonePlayer";

bool LocalFileSystemLinux::IsHidden(const FileEntryData& entry) const
{
    return Filename(entry)[0] == '.';
}

size_t LocalFileSystemLinux::Utf16Length(const char* text)
{
    size_t units = 0;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c != 0; ++c)
    {
        // Every byte but a continuation byte starts a character; one of four
        // bytes (a lead byte from 0xF0) lies beyond the basic plane and takes
        // a surrogate pair.
        if ((*c & 0xC0) != 0x80)
            ++units;
        if (*c >= 0xF0)
            ++units;
    }
    return units;
}

bool LocalFileSystemLinux::CreateAsFile(FileEntryData& entry)
{
    if (Utf16Length(Filename(entry)) >= kLongFileNameUnits)
        ErrorString("str.length >= 255");
    return LocalFileSystemPosix::CreateAsFile(entry);
}

core::string LocalFileSystemLinux::GetTrashFolder() const
{
    const core::string data = XdgFolder(*this, "XDG_DATA_HOME", ".local/share");
    return data.empty() ? data : AppendPathName(data, "Trash");
}

bool LocalFileSystemLinux::MoveToTrash(FileEntryData& entry)
{
    core::string original = ToAbsolute(entry.m_path);
    // "dir/" names the directory itself.
    while (original.size() > 1 && original.c_str()[original.size() - 1] == '/')
        original = core::string(original.c_str(), original.size() - 1);
    struct stat info;
    if (original.size() > kMaxPathLength)
    {
        entry.m_error = kFileSystemErrorPathTooLong;
        return false;
    }
    if (lstat(original.c_str(), &info) != 0)
    {
        entry.m_error = ConvertErrnoToFileSystemError(errno);
        return false;
    }
    const core::string trash = GetTrashFolder();
    const core::string files = AppendPathName(trash, "files");
    const core::string infos = AppendPathName(trash, "info");
    if (trash.empty() || !CreateLocalFolderWithParents(files, kUserFolderMode, false) ||
        !CreateLocalFolderWithParents(infos, kUserFolderMode, false))
    {
        entry.m_error = kFileSystemErrorNotSupported;
        return false;
    }

    int error = 0;
    const core::string name = ReserveTrashName(infos, files, GetLastPathNameComponent(original), original, error);
    if (name.empty())
    {
        entry.m_error = ConvertErrnoToFileSystemError(error);
        return false;
    }
    // rename(2) never crosses devices: an entry on another device stays where
    // it is and the move reports kFileSystemErrorCrossDevice.
    if (rename(original.c_str(), AppendPathName(files, name).c_str()) != 0)
    {
        entry.m_error = ConvertErrnoToFileSystemError(errno);
        unlink(AppendPathName(infos, name + ".trashinfo").c_str());
        return false;
    }
    entry.m_error = kFileSystemErrorNone;
    return true;
}

bool LocalFileSystemLinux::Copy(FileEntryData& from, FileEntryData& to)
{
    const core::string sourcePath = ToAbsolute(from.m_path);
    const core::string destinationPath = ToAbsolute(to.m_path);
    if (sourcePath.size() > kMaxPathLength || destinationPath.size() > kMaxPathLength)
        return false;
    const int source = open(sourcePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0)
        return false;
    struct stat sourceInfo, destinationInfo;
    if (fstat(source, &sourceInfo) != 0 || !S_ISREG(sourceInfo.st_mode))
    {
        close(source);
        return CopyByChunks(from, to);
    }
    // Never onto the source itself: opening the destination would empty it.
    if (stat(destinationPath.c_str(), &destinationInfo) == 0 && destinationInfo.st_dev == sourceInfo.st_dev &&
        destinationInfo.st_ino == sourceInfo.st_ino)
    {
        close(source);
        return false;
    }
    // O_NOFOLLOW: a link planted at the destination cannot send the bytes
    // elsewhere.
    const int destination = open(destinationPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (destination < 0)
    {
        close(source);
        return false;
    }

    const uint64_t size = static_cast<uint64_t>(sourceInfo.st_size);
    uint64_t copied = 0;
    bool ok = true;
    while (ok && copied < size)
    {
        const ssize_t count =
            copy_file_range(source, nullptr, destination, nullptr, static_cast<size_t>(size - copied), 0);
        if (count < 0 && errno == EINTR)
            continue;
        if (count > 0)
        {
            copied += static_cast<uint64_t>(count);
            continue;
        }
        // The kernel does not copy between these file systems (or the file
        // shrank): the rest goes through a buffer, on the same descriptors.
        ok = CopyRestThroughBuffer(source, destination, copied, size);
        break;
    }
    close(source);
    const bool closed = close(destination) == 0;
    return ok && closed;
}

core::string LocalFileSystemLinux::GetApplicationPath() const
{
    const core::string path = ApplicationPathSetting();
    return path.empty() ? ExecutablePath() : path;
}

core::string LocalFileSystemLinux::GetApplicationFolder() const
{
    return DeleteLastPathNameComponent(GetApplicationPath());
}

core::string LocalFileSystemLinux::GetApplicationContentsPath() const
{
    return GetApplicationFolder();
}

core::string LocalFileSystemLinux::GetApplicationManagedPath() const
{
    return AppendPathName(GetApplicationContentsPath(), "Managed");
}

core::string LocalFileSystemLinux::GetExecutablePath() const
{
    return ExecutablePath();
}

core::string LocalFileSystemLinux::GetUserAppCacheFolder() const
{
    return XdgFolder(*this, "XDG_CACHE_HOME", ".cache");
}

core::string LocalFileSystemLinux::GetUserAppDataFolder() const
{
    return XdgFolder(*this, "XDG_DATA_HOME", ".local/share");
}

core::string LocalFileSystemLinux::GetUserConfigFolder() const
{
    const core::string config = XdgFolder(*this, "XDG_CONFIG_HOME", ".config");
    if (config.empty())
        return config;
    const core::string folder = AppendPathName(config, "kavex3d");
    CreateLocalFolderWithParents(folder, kUserFolderMode, true);
    return folder;
}

core::string LocalFileSystemLinux::LastErrorMessage() const
{
    const int error = errno;
    if (error == 0)
        return core::string();
    char buffer[2048];
    buffer[0] = '\0';
    // The GNU form: the text may be a static one rather than the buffer.
    const char* text = strerror_r(error, buffer, sizeof(buffer));
    return core::string(text != nullptr ? text : buffer);
}

FileSystemError LocalFileSystemLinux::LastError() const
{
    return ConvertErrnoToFileSystemError(errno);
}

core::string LocalFileSystemLinux::GetTemporaryFolder()
{
    const char* folder = getenv("TMPDIR");
    return folder != nullptr && folder[0] != '\0' ? core::string(folder) : core::string("/tmp");
}
