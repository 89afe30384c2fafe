#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Utilities/DateTime.h"

// The longest path an entry, a listing element or the process-wide folders
// hold, without its terminating zero. A longer path is refused, never cut:
// a cut path can name a sibling of the one that was meant.
const size_t kMaxPathLength = 1039;
const size_t kPathBufferSize = kMaxPathLength + 1;

// The reason of the last failure that an operation records in an entry.
enum FileSystemError : int32_t
{
    kFileSystemErrorNone = 0,
    kFileSystemErrorNotFound = 1,     // the path does not exist (ENOENT)
    kFileSystemErrorPathTooLong = 2,  // the path does not fit kMaxPathLength; nothing was touched
    kFileSystemErrorAccessDenied = 9, // EPERM, EACCES
    kFileSystemErrorCrossDevice = 10, // different devices, or entries of different handlers
    kFileSystemErrorOther = 14,       // every other failure
    kFileSystemErrorNotSupported = 15 // the handler does not offer the operation
};

// How Open opens a file.
enum FilePermission : int32_t
{
    kReadPermission = 0,      // an existing file
    kWritePermission = 1,     // created, or an existing one emptied
    kReadWritePermission = 2, // an existing file kept as it is; created when missing
    kAppendPermission = 3,    // written at the end; created when missing
};

// Passed with Open. kLockBehavior marks the open that a handler's own Lock
// makes; no handler opens differently for it.
enum FileAutoBehavior : int32_t
{
    kNormalBehavior = 0,
    kLockBehavior = 1,
};

// The origin of Seek. From the end, a negative offset moves back from the
// last byte and a positive one moves past it, as lseek(SEEK_END) does.
enum FileOrigin : int32_t
{
    kFileOriginBegin = 1,
    kFileOriginCurrent = 2,
    kFileOriginEnd = 3,
};

// The advisory whole-file lock operations (the values of flock).
enum FileLockMode : int32_t
{
    kExclusive = 2,
    kNoLock = 8,
};

// Attribute bits of SetFlags. kAllFileFlags is the set of bits 1, 2 and 8:
// it does not include the hidden bit.
enum FileFlags : uint32_t
{
    kFileFlagTemporary = 1,
    kFileFlagDontIndex = 2,
    kFileFlagHidden = 4,
    kFileFlagReserved = 8,
    kAllFileFlags = 11,
};

// What a listing skips. Hidden and visible elements have separate bits: a
// hidden file is skipped by kSkipHiddenFiles alone, a visible one by
// kSkipFiles alone. kSkipBlacklist and kSkipTmp test the element's own name.
enum FileEnumerationFlag : uint32_t
{
    kEnumerateAll = 0,
    kSkipHiddenFiles = 2,
    kSkipHiddenDirectories = 4,
    kSkipFiles = 8,
    kSkipDirectories = 16,
    kSkipBlacklist = 32, // a leading '.', "cvs" in any case, a trailing '~'
    kSkipTmp = 64,       // files (not directories) ending in ".tmp" in any case
};

inline FileEnumerationFlag operator|(FileEnumerationFlag a, FileEnumerationFlag b)
{
    return static_cast<FileEnumerationFlag>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}

// The flags of the entry layer's copy and move.
enum FileSystemCopyMoveFlags : uint32_t
{
    kCopyMoveFlagNone = 0,
    kCopyMoveFlagOverwrite = 1,
    kCopyMoveFlagReplaceWithBackup = 2,
    kCopyMoveFlagSkipExisting = 4,
};

inline FileSystemCopyMoveFlags operator|(FileSystemCopyMoveFlags a, FileSystemCopyMoveFlags b)
{
    return static_cast<FileSystemCopyMoveFlags>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}

// One element of a directory listing. Listings only ever append.
struct FileEntryInfo
{
    char m_path[kPathBufferSize]; // the full path, zero-terminated
    DateTime m_lastModified;      // DateTime() where a handler keeps no time
    bool m_isDir;
    bool m_isSymLink;
    bool m_isHidden; // on the local disk: the name begins with '.'
};

// Copies text into a path buffer. False, with the buffer left empty, when
// the text does not fit: a path is never cut.
inline bool CopyPathToBuffer(char (&buffer)[kPathBufferSize], const char* text, size_t length)
{
    if (length > kMaxPathLength)
    {
        buffer[0] = '\0';
        return false;
    }
    for (size_t i = 0; i < length; ++i)
        buffer[i] = text[i];
    buffer[length] = '\0';
    return true;
}
