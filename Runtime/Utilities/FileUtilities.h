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
