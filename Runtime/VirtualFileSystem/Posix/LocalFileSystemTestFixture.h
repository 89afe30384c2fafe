#pragma once

// The fixture of the local-disk tests: a fresh folder under /tmp for each
// test, with HOME, the XDG folders and TMPDIR pointed inside it (saved and
// restored, so tests stay independent of the machine and of each other), the
// file system's current directory set to it, and helpers that make and read
// files with plain system calls, independently of the code under test.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <ftw.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "PlatformDependent/Linux/LocalFileSystemLinux.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Testing/TestFileText.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

namespace LocalFileSystemTesting
{
inline int RemoveTreeItem(const char* path, const struct stat*, int, FTW*)
{
    return remove(path);
}

// Removes a tree without following links, whatever the code under test did.
inline void RemoveTree(const std::string& root)
{
    nftw(root.c_str(), RemoveTreeItem, 16, FTW_DEPTH | FTW_PHYS);
}

class SavedEnvironmentVariable
{
public:
    explicit SavedEnvironmentVariable(const char* name) : m_Name(name)
    {
        const char* value = getenv(name);
        m_WasSet = value != nullptr;
        if (m_WasSet)
            m_Value = value;
    }
    ~SavedEnvironmentVariable()
    {
        if (m_WasSet)
            setenv(m_Name, m_Value.c_str(), 1);
        else
            unsetenv(m_Name);
    }

private:
    const char* m_Name;
    bool m_WasSet;
    std::string m_Value;
};

// A tree made on a given base (/tmp by default, /dev/shm for a second
// device), removed with everything in it afterwards.
class ScratchTree
{
public:
    explicit ScratchTree(const char* base = "/tmp")
    {
        std::string pattern = std::string(base) + "/kavex-local-XXXXXX";
        m_Root = mkdtemp(&pattern[0]) != nullptr ? pattern : std::string();
    }
    ~ScratchTree()
    {
        if (!m_Root.empty())
            RemoveTree(m_Root);
    }
    ScratchTree(const ScratchTree&) = delete;
    ScratchTree& operator=(const ScratchTree&) = delete;

    const std::string& Root() const { return m_Root; }
    std::string Path(const std::string& relative) const { return m_Root + "/" + relative; }
    core::string CorePath(const std::string& relative) const { return core::string(Path(relative).c_str()); }

    void MakeFile(const std::string& relative, const std::string& contents = std::string()) const
    {
        FILE* file = fopen(Path(relative).c_str(), "wb");
        if (file == nullptr)
            return;
        fwrite(contents.data(), 1, contents.size(), file);
        fclose(file);
    }
    void MakeFolder(const std::string& relative) const { mkdir(Path(relative).c_str(), 0755); }
    // Makes every folder of relative/.
    void MakeFolders(const std::string& relative) const
    {
        for (size_t slash = relative.find('/'); slash != std::string::npos; slash = relative.find('/', slash + 1))
            MakeFolder(relative.substr(0, slash));
        MakeFolder(relative);
    }
    void MakeFifo(const std::string& relative) const
    {
        if (mkfifo(Path(relative).c_str(), 0644) != 0)
            perror("mkfifo");
    }
    void MakeLink(const std::string& target, const std::string& relative) const
    {
        if (symlink(target.c_str(), Path(relative).c_str()) != 0)
            perror("symlink");
    }
    std::string Contents(const std::string& relative) const { return Testing::ReadWholeFile(Path(relative)); }
    bool Exists(const std::string& relative) const
    {
        struct stat info;
        return lstat(Path(relative).c_str(), &info) == 0;
    }
    bool IsFile(const std::string& relative) const
    {
        struct stat info;
        return lstat(Path(relative).c_str(), &info) == 0 && S_ISREG(info.st_mode);
    }
    bool IsFolder(const std::string& relative) const
    {
        struct stat info;
        return lstat(Path(relative).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    }
    bool IsLink(const std::string& relative) const
    {
        struct stat info;
        return lstat(Path(relative).c_str(), &info) == 0 && S_ISLNK(info.st_mode);
    }

private:
    std::string m_Root;
};

class LocalFileSystemFixture : public ScratchTree
{
public:
    LocalFileSystemFixture()
        : m_Home("HOME"), m_ConfigHome("XDG_CONFIG_HOME"), m_DataHome("XDG_DATA_HOME"), m_CacheHome("XDG_CACHE_HOME"),
          m_TemporaryFolder("TMPDIR"), m_PreviousDirectory(LocalFileSystemHandler::CurrentDirectory())
    {
        MakeFolder("home");
        MakeFolder("tmp");
        setenv("HOME", Path("home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", Path("home/.config").c_str(), 1);
        setenv("XDG_DATA_HOME", Path("home/.local/share").c_str(), 1);
        setenv("XDG_CACHE_HOME", Path("home/.cache").c_str(), 1);
        setenv("TMPDIR", Path("tmp").c_str(), 1);
        LocalFileSystemHandler::SetCurrentDirectory(core::string(Root().c_str()));
    }
    ~LocalFileSystemFixture() { LocalFileSystemHandler::SetCurrentDirectory(m_PreviousDirectory); }

    // An entry served by the fixture's own handler.
    FileSystemEntry Entry(const std::string& relative) { return FileSystemEntry(Path(relative).c_str(), m_Local); }

    LocalFileSystemLinux m_Local;

private:
    SavedEnvironmentVariable m_Home;
    SavedEnvironmentVariable m_ConfigHome;
    SavedEnvironmentVariable m_DataHome;
    SavedEnvironmentVariable m_CacheHome;
    SavedEnvironmentVariable m_TemporaryFolder;
    core::string m_PreviousDirectory;
};
} // namespace LocalFileSystemTesting

namespace LocalFileSystemTesting
{
// A local handler that fails chosen operations on paths that contain a
// marker, and counts its reads. Mounted (MountedHandler) it serves every
// path below its root, so entries that the file system sets there, children
// of copies and deletes among them, reach it.
class FaultyLocalFileSystem : public LocalFileSystemLinux
{
public:
    explicit FaultyLocalFileSystem(const std::string& root) : m_Root(root) {}

    bool CanHandle(const char* path) const override { return strncmp(path, m_Root.c_str(), m_Root.size()) == 0; }
    bool Delete(FileEntryData& entry, bool recursive) override
    {
        if (Matches(entry, m_FailDeleteOf))
            return false;
        return LocalFileSystemLinux::Delete(entry, recursive);
    }
    bool Write(FileEntryData& entry, uint64_t offset, uint64_t size, const void* buffer,
               uint64_t* bytesWritten) override
    {
        if (Matches(entry, m_FailWriteOf))
            return FailWrite(entry, bytesWritten);
        return LocalFileSystemLinux::Write(entry, offset, size, buffer, bytesWritten);
    }
    bool Write(FileEntryData& entry, uint64_t size, const void* buffer, uint64_t* bytesWritten) override
    {
        if (Matches(entry, m_FailWriteOf))
            return FailWrite(entry, bytesWritten);
        return LocalFileSystemLinux::Write(entry, size, buffer, bytesWritten);
    }
    bool Read(FileEntryData& entry, uint64_t size, void* buffer, uint64_t* bytesRead) override
    {
        ++m_Reads;
        return LocalFileSystemLinux::Read(entry, size, buffer, bytesRead);
    }
    bool AtomicMove(FileEntryData& from, FileEntryData& to) override
    {
        if (m_AtomicMoveError != kFileSystemErrorNone)
        {
            from.m_error = m_AtomicMoveError;
            return false;
        }
        return LocalFileSystemLinux::AtomicMove(from, to);
    }
    bool Open(FileEntryData& entry, FilePermission permission, FileAutoBehavior behavior) override
    {
        if (permission == kReadPermission && Matches(entry, m_FailReadOpenOf))
        {
            entry.m_handler = this;
            entry.m_dataHandler = this;
            entry.m_error = kFileSystemErrorAccessDenied;
            return false;
        }
        return LocalFileSystemLinux::Open(entry, permission, behavior);
    }

    std::string m_FailDeleteOf;
    std::string m_FailWriteOf;
    std::string m_FailReadOpenOf;
    FileSystemError m_AtomicMoveError = kFileSystemErrorNone;
    int m_Reads = 0;

private:
    static bool Matches(const FileEntryData& entry, const std::string& marker)
    {
        return !marker.empty() && strstr(entry.m_path, marker.c_str()) != nullptr;
    }
    static bool FailWrite(FileEntryData& entry, uint64_t* bytesWritten)
    {
        if (bytesWritten != nullptr)
            *bytesWritten = 0;
        entry.m_error = kFileSystemErrorOther;
        return false;
    }

    std::string m_Root;
};

// Mounts a handler on the file system for the lifetime of the object.
class MountedHandler
{
public:
    explicit MountedHandler(FileSystemHandler& handler) : m_Handler(handler)
    {
        GetFileSystem().MountHandler(&m_Handler);
    }
    ~MountedHandler() { GetFileSystem().UnmountHandler(&m_Handler); }
    MountedHandler(const MountedHandler&) = delete;
    MountedHandler& operator=(const MountedHandler&) = delete;

private:
    FileSystemHandler& m_Handler;
};

// An entry whose handler the file system chooses, as the engine's own code
// makes them.
inline FileSystemEntry EntryFor(const std::string& path)
{
    FileSystemEntry entry;
    entry.Set(path.c_str());
    return entry;
}
} // namespace LocalFileSystemTesting
