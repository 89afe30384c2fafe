#pragma once

#include <cstdint>
#include <set>

#include "Runtime/Core/Containers/StringFwd.h"
#include "Runtime/Utilities/DateTime.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"
#include "Runtime/VirtualFileSystem/FileSystemTypes.h"

// Whole-file and whole-folder operations over the file system. Unless a
// function says "raw", its path is first made absolute against the file
// system's current directory.

// Lists everything.
const FileEnumerationFlag kFileEnumerationAll = kEnumerateAll;

enum FolderContentsPathMode
{
    kRelativeToCurrentDirectory = 0,
    kRelativeToBasePath = 1,
    kFullPath = 2,
};

bool IsPathCreated(const core::string& path);
bool IsFileCreated(const core::string& path);
bool IsDirectoryCreated(const core::string& path);
bool IsParentDirectoryCreated(const core::string& path);
bool IsDirectoryEmpty(const core::string& path);
bool IsSymlink(const core::string& path);               // raw
bool IsHiddenFile(const core::string& path);
bool IsFileOrDirectoryInUse(const core::string& path);  // raw
bool IsAbsoluteFilePath(const core::string& path);      // raw
uint64_t GetFileLength(const core::string& path);
DateTime GetContentModificationDate(const core::string& path);       // raw
bool SetContentModificationDateToCurrentTime(const core::string& path); // raw
bool SetFileFlags(const core::string& path, uint32_t mask, uint32_t flags);

bool CreateDirectory(const core::string& path);
// True only when the folder exists afterwards.
bool CreateDirectoryRecursive(const core::string& path);
bool CreateAsDirectoryIfNotExists(const char* path, bool recursive);
bool CreateAsFileIfNotExists(const char* path);
bool CreateFileAtPath(const core::string& path); // raw
bool DeleteFile(const core::string& path);
bool DeleteFileOrDirectory(const core::string& path);
bool DeleteFileOrDirectoryIfExists(const char* path, bool recursive);
bool MoveFileOrDirectory(const core::string& from, const core::string& to);
bool MoveReplaceFile(const core::string& from, const core::string& to);

// Whole files. A read that fails leaves the output empty; a missing file
// leaves it as it was.
bool ReadBufferFromFile(dynamic_array<uint8_t>& buffer, const core::string& path);
bool ReadStringFromFile(core::string& output, const core::string& path);
// True only when every requested byte was read and the file closed cleanly.
bool ReadFromFile(const core::string& path, void* destination, uint64_t position, uint32_t count); // raw
// Creates or truncates; true only when every byte was written and the file
// closed cleanly.
bool WriteBytesToFile(const void* data, uint32_t count, const core::string& path);

// --- Durable replace ----------------------------------------------------------
//
// Replaces a whole file so that, whatever happens and whenever the power
// goes, the path holds either the old file or the new one, never a short or
// empty one: the bytes go to a new temporary file in the same folder (so
// that the rename stays on one device), which is flushed to the disk,
// closed and renamed over the old file; then the folder is flushed, so that
// the rename itself survives a crash. The temporary file is named
// "<path>.<six characters>.tmp" and created exclusively with `mode` (less
// the umask).
//
// Until the rename a failed step removes the temporary file and leaves the
// old file as it was; after it the new file is in place and a failed flush
// of the folder only means that a crash could still bring the old one back.
// Either way the replace answers false and, when `error` is given, writes
// one line naming the step, the path and the system's error there: the
// caller reports it, once. The folder must exist. Any thread; two replaces
// of one path at once leave one of the two files.

// The steps of a replace, in the order they run.
enum DurableReplaceStep
{
    kDurableReplaceCreate = 0,
    kDurableReplaceWrite,
    kDurableReplaceSyncFile,
    kDurableReplaceClose,
    kDurableReplaceRename,
    kDurableReplaceSyncFolder,
    kDurableReplaceStepCount
};

// "creating the temporary file", "writing", ...: the step's words in errors.
const char* DurableReplaceStepName(DurableReplaceStep step);

// The system calls a replace is made of, one a step, on the local disk.
// Each answers false with errno set when it fails (Write also when it moved
// fewer bytes than asked, `written` saying how many). Tests derive from it
// to stop a replace at any step.
class DurableReplaceCalls
{
public:
    virtual ~DurableReplaceCalls() {}
    // Creates `path`, which must not exist (EEXIST when it does).
    virtual bool Create(const char* path, uint32_t mode, int& file);
    virtual bool Write(int file, const void* data, size_t size, size_t& written);
    virtual bool SyncFile(int file);
    virtual bool Close(int file);
    virtual bool Rename(const char* from, const char* to);
    virtual bool SyncFolder(const char* folder);
    // Removes a temporary file that will not be renamed.
    virtual bool Remove(const char* path);
};

// The mode of files only the user may read (the preferences).
const uint32_t kPrivateFileMode = 0600;
// The mode of files anybody may read, as new files are made (less the umask).
const uint32_t kSharedFileMode = 0666;

// Replaces the file at `path` by `size` bytes of `data`, durably (above).
// Null calls: the local disk.
bool ReplaceFileDurably(const core::string& path, const void* data, size_t size, uint32_t mode,
                        core::string* error = nullptr, DurableReplaceCalls* calls = nullptr);

core::string GetUniqueTempPath(const core::string& base);
core::string GetUniqueTempPathInDirectory(const core::string& folder);
core::string GetUniqueTempPathInProject();
core::string CreateUniqueTempDirectory(const core::string& base, uint32_t attempts);
bool IsDirectoryWritable(const core::string& folder);

core::string PathToAbsolutePath(const core::string& path);
core::string GetProjectRelativePath(const core::string& path);
core::string ResolveSymlinks(const core::string& path); // raw

bool GetFolderContentsAtPath(const core::string& folder, FileEnumerationFlag flag, std::set<core::string>& paths,
                             FolderContentsPathMode mode, const core::string& basePath);
bool GetFolderContentsAtPath(const core::string& folder, std::set<core::string>& paths, FolderContentsPathMode mode,
                             const core::string& basePath);
bool GetDeepFolderContentsAtPath(const core::string& folder, std::set<core::string>& paths,
                                 FolderContentsPathMode mode, const core::string& basePath);

core::string GetApplicationPath();
core::string GetApplicationFolder();
core::string GetApplicationContentsPath();
core::string GetApplicationManagedPath();
core::string GetUserAppDataFolder();
core::string GetUserAppCacheFolder();
core::string GetUserConfigFolder();
void SetApplicationPath(const core::string& path);

// Raises the soft limit on open files to 10240 (at most to the hard limit);
// the hard limit is never lowered.
void SetupFileLimits();

// The single attempts behind the two moves.
struct MoveFileOrDirectoryRetriableOperation
{
    const core::string& from;
    const core::string& to;
    bool Execute();
};

struct MoveReplaceFileOperation
{
    const core::string& from;
    const core::string& to;
    bool Execute();
};
