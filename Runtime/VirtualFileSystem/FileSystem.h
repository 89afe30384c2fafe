#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/ReadWriteLock.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"
#include "Runtime/VirtualFileSystem/FileSystemTypes.h"

class LocalFileSystemHandler;
class HandlerChain;
class MemoryFileSystem;
class ArchiveFileSystem;

// The root prefix of the in-memory file system.
#define kMemoryFileSystemMountPoint "mem:/"
// The data folder's single archive, mounted in front of the local disk.
#define kDataArchiveFileName "data.kavex3d"

// The process-wide entry point of the virtual file system: which handler
// serves a path, the handlers mounted at run time, the handlers it owns (the
// local disk, the memory file system, the data archive and the chain that
// puts it in front of the local disk), path-level operations and the
// application and user folders.
//
// Created by Start early in the runtime's start-up and destroyed by
// Shutdown late in its clean-up, both on the main thread. Any thread may use
// it in between: the mounted list, the root handler and the archive handler
// are read under the read side of one lock and changed under its write
// side; a handler found by the lookup runs outside that lock.
class FileSystem
{
public:
    static void Start();
    static void Shutdown();
    // Registered as runtime initialisation and clean-up; nothing to do.
    static void StaticInitialize(void*);
    static void StaticDestroy(void*);

    // The last mounted handler that can handle the path, else the root
    // handler; never null.
    FileSystemHandler* GetHandlerForPath(const char* path) const;
    // False for null or an already mounted handler.
    bool MountHandler(FileSystemHandler* handler);
    // False when it was not mounted.
    bool UnmountHandler(FileSystemHandler* handler);
    // Counted: nested users share one mount.
    MemoryFileSystem* MountMemoryFileSystem();
    void UnmountMemoryFileSystem();
    // Puts the archive in front of the local disk. False, with a console
    // line, when the archive is missing (nothing changes) or cannot be
    // mounted (the chain stays).
    bool MountDataFolderFileSystem(const core::string& dataFolder, const core::string& archivePath);

    core::string ToAbsolute(const char* path) const;
    bool IsAbsoluteFilePath(const char* path) const;
    // Creates every missing directory of the path. True only when a
    // directory exists at the path afterwards.
    bool CreatePath(const char* path) const;
    bool Delete(const char* path, bool recursive) const;
    bool MoveToTrash(const char* path) const;
    bool Enumerate(const char* path, dynamic_array<FileEntryInfo>* list, bool recursive,
                   FileEnumerationFlag flags) const;

    core::string CurrentDirectory() const;
    // Returns the previous directory. A path longer than kMaxPathLength is
    // refused: the directory stays, as a cut one would resolve elsewhere.
    core::string SetCurrentDirectory(const core::string& path);
    // A path longer than kMaxPathLength is refused and the old one stays.
    void SetApplicationPath(const char* path) const;

    FileSystemHandler* LocalFileSystem() const;
    core::string GetExecutablePath() const;
    core::string GetApplicationPath() const;
    core::string GetApplicationFolder() const;
    core::string GetApplicationContentsPath() const;
    core::string GetApplicationManagedPath() const;
    core::string GetUserAppDataFolder() const;
    core::string GetUserAppCacheFolder() const;
    // "${XDG_CONFIG_HOME:-~/.config}/kavex3d", the one config root; created
    // with its missing parents, private to the user (0700).
    core::string GetUserConfigFolder() const;
    FileSystemError LastError() const;
    core::string LastErrorMessage() const;
    // False, with bytes untouched, when the path's disk cannot be asked.
    bool GetAvailableDiskSpace(const char* path, uint64_t& bytes) const;

    // The process's instance comes from Start. Another one (a test's) has
    // handlers of its own, but its entries are still chosen by the
    // process's instance.
    FileSystem();
    // Destroys the owned handlers.
    ~FileSystem();
    FileSystem(const FileSystem&) = delete;
    FileSystem& operator=(const FileSystem&) = delete;

private:

    FileSystemHandler* m_RootHandler;
    LocalFileSystemHandler* m_LocalHandler;
    ArchiveFileSystem* m_ArchiveHandler;
    MemoryFileSystem* m_MemoryFileSystem;
    dynamic_array<FileSystemHandler*> m_MountedHandlers;
    mutable ReadWriteLock m_Lock;
    Mutex m_MemoryMountMutex;
    int32_t m_MemoryMountCount;
    HandlerChain* m_DataChain;
};

// The file system between Start and Shutdown; asserts that it exists.
FileSystem& GetFileSystem();
bool FileSystemIsMounted();
