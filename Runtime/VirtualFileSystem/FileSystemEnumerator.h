#pragma once

#include <vector>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/VirtualFileSystem/FileSystemTypes.h"

class FileSystemHandler;

// Walks one or more directory trees of the file system and reports every
// element to a callback. Each directory is listed by the handler the file
// system chooses for its path, so a walk can cross from the local disk into
// a mounted archive or the memory file system.
//
// The walk is breadth-first within a directory: every element of a
// directory is reported before any of its subdirectories is entered; the
// subdirectories are then walked one after the other, each completely.
// Elements come in the order of the handler's listing. A directory link
// that leads back to a directory on the way down (a cycle) is reported but
// not entered.
//
// The enumerator holds only its mount points; it is used by one thread at a
// time and the callback runs on that thread.
class FileSystemEnumerator
{
public:
    // Receives each listed element and the caller's user data. Read only for
    // directories (by m_isDir as the callback leaves it): true enters it.
    typedef bool (*Callback)(FileEntryInfo& element, void* userData);

    struct MountPoint
    {
        core::string path;
        // Recorded only: the walk lets the file system pick the handler of
        // every directory it lists.
        FileSystemHandler* handler;
    };

    // Appends a root; the same path mounted twice is walked twice. A missing
    // handler stands for the file system's local handler. The path need not
    // exist yet.
    void Mount(const core::string& path, FileSystemHandler* handler = nullptr);
    void Mount(const char* path, FileSystemHandler* handler = nullptr);
    void Clear();
    const std::vector<MountPoint>& MountPoints() const { return m_MountPoints; }

    // Walks every mount point in mounting order. A root or a directory that
    // cannot be listed contributes nothing; always true. flags leave out
    // elements before the callback sees them (neither reported nor entered).
    bool Enumerate(Callback callback, void* userData, FileEnumerationFlag flags);
    // The walk of the tree below one directory.
    void EnumerateDirectory(const char* path, Callback callback, void* userData, FileEnumerationFlag flags);

private:
    // The walk with the resolved paths of the directories on the way down,
    // innermost last.
    void EnumerateBelow(const char* path, std::vector<core::string>& chain, Callback callback, void* userData,
                        FileEnumerationFlag flags);

    std::vector<MountPoint> m_MountPoints;
};
