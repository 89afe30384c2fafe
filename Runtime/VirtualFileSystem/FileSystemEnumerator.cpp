#include "Runtime/VirtualFileSystem/FileSystemEnumerator.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

void FileSystemEnumerator::Mount(const core::string& path, FileSystemHandler* handler)
{
    MountPoint mountPoint{core::string(path.c_str(), path.size(), kMemString),
                          handler != nullptr ? handler : GetFileSystem().LocalFileSystem()};
    m_MountPoints.push_back(mountPoint);
}

void FileSystemEnumerator::Mount(const char* path, FileSystemHandler* handler)
{
    Mount(core::string(path, kMemString), handler);
}

void FileSystemEnumerator::Clear()
{
    m_MountPoints.clear();
}

bool FileSystemEnumerator::Enumerate(Callback callback, void* userData, FileEnumerationFlag flags)
{
    for (size_t i = 0; i < m_MountPoints.size(); ++i)
        EnumerateDirectory(m_MountPoints[i].path.c_str(), callback, userData, flags);
    return true;
}

namespace
{
// The directory's path with links resolved, where its handler resolves them.
core::string ResolvedDirectoryPath(const char* path)
{
    FileSystemEntry entry;
    FileSystemEntry target;
    if (entry.Set(path) && entry.Target(target))
        return core::string(target.Path());
    return core::string(path);
}
} // namespace

void FileSystemEnumerator::EnumerateDirectory(const char* path, Callback callback, void* userData,
                                              FileEnumerationFlag flags)
{
    std::vector<core::string> chain(1, ResolvedDirectoryPath(path));
    EnumerateBelow(path, chain, callback, userData, flags);
}

void FileSystemEnumerator::EnumerateBelow(const char* path, std::vector<core::string>& chain, Callback callback,
                                          void* userData, FileEnumerationFlag flags)
{
    dynamic_array<FileEntryInfo> list(kMemDynamicArray);
    if (!GetFileSystem().Enumerate(path, &list, false, flags))
        return;

    dynamic_array<unsigned char> enter(kMemTempAlloc);
    enter.resize_uninitialized(list.size());
    for (size_t i = 0; i < list.size(); ++i)
    {
        const bool wanted = callback(list[i], userData);
        enter[i] = wanted && list[i].m_isDir ? 1 : 0;
    }
    for (size_t i = 0; i < list.size(); ++i)
    {
        if (!enter[i])
            continue;
        // Only a link can lead back up; any other directory is new.
        core::string resolved =
            list[i].m_isSymLink ? ResolvedDirectoryPath(list[i].m_path)
                                : AppendPathName(chain.back(), GetLastPathNameComponent(core::string(list[i].m_path)));
        bool cycle = false;
        for (const core::string& outer : chain)
            cycle = cycle || outer == resolved;
        if (cycle)
            continue;
        chain.push_back(resolved);
        EnumerateBelow(list[i].m_path, chain, callback, userData, flags);
        chain.pop_back();
    }
}
