#pragma once

#include <cstddef>
#include <cstdint>

// The longest path an entry or the current directory holds, without its
// terminating zero.
const size_t kMaxPathLength = 1039;

enum FilePermission
{
    kReadPermission = 0,
    kWritePermission = 1,     // create or truncate
    kReadWritePermission = 2, // created when missing
    kAppendPermission = 3,    // write, positioned at the end
};

enum FileAutoBehavior
{
    kNormalBehavior = 0,
};

// The operating system's advisory whole-file lock operations.
enum FileLockMode
{
    kFileLockShared = 1,
    kFileLockExclusive = 2,
    kFileLockUnlock = 8,
};

// A filter of enumerations; 0 filters nothing.
enum FileEnumerationFlag
{
    kFileEnumerationAll = 0,
};

enum FileSystemCopyMoveFlags
{
    kFileSystemCopyMoveNone = 0,
    kFileSystemCopyMoveReplaceExisting = 1,
};

// One enumerated entry. The path comes first in the record.
struct FileEntryInfo
{
    char path[kMaxPathLength + 1];
    bool isDirectory;
};
