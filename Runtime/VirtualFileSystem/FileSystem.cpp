#include "Runtime/VirtualFileSystem/FileSystem.h"

#include <cstring>

#include "PlatformDependent/Linux/LocalFileSystemLinux.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/Assertions.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystem.h"
#include "Runtime/VirtualFileSystem/HandlerChain.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileSystem.h"

ProfilerInformation gFileOpenProfile("File.Open", kProfilerFileIO, ProfilerInformation::kNone);
ProfilerInformation gFileReadProfile("File.Read", kProfilerFileIO, ProfilerInformation::kNone);
ProfilerInformation gFileSeekProfile("File.Seek", kProfilerFileIO, ProfilerInformation::kNone);
// Defined for the profiler's list; a close is too cheap to sample.
ProfilerInformation gFileCloseProfile("File.Close", kProfilerFileIO, ProfilerInformation::kNone);

namespace
{
FileSystem* s_FileSystem = nullptr;

RegisterRuntimeInitializeAndCleanup s_FileSystemCallbacks(FileSystem::StaticInitialize, FileSystem::StaticDestroy, 0);

// The read side of the file system's lock for one scope.
class FileSystemReadLock
{
public:
    explicit FileSystemReadLock(ReadWriteLock& lock) : m_Lock(lock) { m_Lock.ReadLock(); }
    ~FileSystemReadLock() { m_Lock.ReadUnlock(); }

private:
    ReadWriteLock& m_Lock;
};

class FileSystemWriteLock
{
public:
    explicit FileSystemWriteLock(ReadWriteLock& lock) : m_Lock(lock) { m_Lock.WriteLock(); }
    ~FileSystemWriteLock() { m_Lock.WriteUnlock(); }

private:
    ReadWriteLock& m_Lock;
};
} // namespace

void FileSystem::StaticInitialize(void*)
{
}

void FileSystem::StaticDestroy(void*)
{
}

void FileSystem::Start()
{
    Assert(s_FileSystem == nullptr);
    if (s_FileSystem != nullptr)
        return;
    s_FileSystem = KAVEX_NEW_AS_ROOT(FileSystem, kMemFile, "File", "FileSystem")();
}

void FileSystem::Shutdown()
{
    if (s_FileSystem == nullptr)
        return;
    KAVEX_DELETE(s_FileSystem, kMemFile);
    s_FileSystem = nullptr;
}

FileSystem::FileSystem()
    : m_RootHandler(nullptr),
      m_LocalHandler(nullptr),
      m_ArchiveHandler(nullptr),
      m_MemoryFileSystem(nullptr),
      m_MountedHandlers(kMemFile),
      m_MemoryMountCount(0),
      m_DataChain(nullptr)
{
    m_LocalHandler = KAVEX_NEW(LocalFileSystemLinux, kMemFile)();
    m_RootHandler = m_LocalHandler;
    m_MemoryFileSystem = KAVEX_NEW(MemoryFileSystem, kMemFile)(kMemoryFileSystemMountPoint);
}

FileSystem::~FileSystem()
{
    KAVEX_DELETE(m_MemoryFileSystem, kMemFile);
    KAVEX_DELETE(m_ArchiveHandler, kMemFile);
    KAVEX_DELETE(m_DataChain, kMemFile);
    KAVEX_DELETE(m_LocalHandler, kMemFile);
}

FileSystemHandler* FileSystem::GetHandlerForPath(const char* path) const
{
    FileSystemReadLock lock(m_Lock);
    for (size_t i = m_MountedHandlers.size(); i-- > 0;)
        if (m_MountedHandlers[i]->CanHandle(path))
            return m_MountedHandlers[i];
    return m_RootHandler;
}

bool FileSystem::MountHandler(FileSystemHandler* handler)
{
    if (handler == nullptr)
        return false;
    FileSystemWriteLock lock(m_Lock);
    for (FileSystemHandler* mounted : m_MountedHandlers)
        if (mounted == handler)
            return false;
    m_MountedHandlers.push_back(handler);
    return true;
}

bool FileSystem::UnmountHandler(FileSystemHandler* handler)
{
    FileSystemWriteLock lock(m_Lock);
    for (size_t i = 0; i < m_MountedHandlers.size(); ++i)
    {
        if (m_MountedHandlers[i] == handler)
        {
            m_MountedHandlers.erase(m_MountedHandlers.begin() + i);
            return true;
        }
    }
    return false;
}

MemoryFileSystem* FileSystem::MountMemoryFileSystem()
{
    Mutex::AutoLock lock(m_MemoryMountMutex);
    if (m_MemoryMountCount++ <= 0)
    {
        MountHandler(m_MemoryFileSystem);
    }
    return m_MemoryFileSystem;
}

void FileSystem::UnmountMemoryFileSystem()
{
    Mutex::AutoLock lock(m_MemoryMountMutex);
    if (--m_MemoryMountCount == 0)
    {
        UnmountHandler(m_MemoryFileSystem);
    }
}

bool FileSystem::MountDataFolderFileSystem(const core::string& dataFolder, const core::string& archivePath)
{
    const FileSystemEntry archive(archivePath.c_str());
    if (archive.m_handler == nullptr || !archive.m_handler->Exists(archive))
    {
        printf_console("Player data archive not found at `%s`, using local filesystem\n", archivePath.c_str());
        return false;
    }
    {
        FileSystemWriteLock lock(m_Lock);
        if (m_ArchiveHandler == nullptr)
        {
            m_ArchiveHandler = KAVEX_NEW(ArchiveFileSystem, kMemFile)(dataFolder.c_str());
            m_DataChain = KAVEX_NEW(HandlerChain, kMemFile)();
            m_DataChain->First(m_LocalHandler).Then(m_ArchiveHandler);
            m_RootHandler = m_DataChain;
        }
    }
    if (!m_ArchiveHandler->MountArchive(archivePath.c_str(), nullptr))
    {
        printf_console("Failed to install Player data archive: %s!", archivePath.c_str());
        return false;
    }
    return true;
}

core::string FileSystem::ToAbsolute(const char* path) const
{
    {
        FileSystemReadLock lock(m_Lock);
        for (size_t i = m_MountedHandlers.size(); i-- > 0;)
            if (m_MountedHandlers[i]->IsAbsoluteFilePath(path))
                return core::string(path);
    }
    return m_LocalHandler->ToAbsolute(path);
}

bool FileSystem::IsAbsoluteFilePath(const char* path) const
{
    {
        FileSystemReadLock lock(m_Lock);
        for (size_t i = m_MountedHandlers.size(); i-- > 0;)
            if (m_MountedHandlers[i]->IsAbsoluteFilePath(path))
                return true;
    }
    return m_LocalHandler->IsAbsoluteFilePath(path);
}

bool FileSystem::CreatePath(const char* path) const
{
    FileSystemEntry whole(path);
    if (whole.m_handler == nullptr)
        return false;
    if (IsAbsoluteFilePath(path) && whole.CreateAsDir())
        return true;

    std::vector<core::string> components = FindSeparatedPathComponents(path, strlen(path), '/');
    if (IsAbsoluteFilePath(path))
        components.insert(components.begin(), core::string("/"));
    core::string partial;
    for (const core::string& component : components)
    {
        if (!partial.empty() && partial.c_str()[partial.size() - 1] != '/')
            partial += '/';
        partial += component;
        // A level that exists already refuses to be created; that is fine.
        FileSystemEntry level(partial.c_str());
        level.CreateAsDir();
    }
    // Creating reports nothing useful (an existing level fails too): what
    // counts is whether the folder is there now.
    whole.Set(path);
    return whole.FolderExists();
}

bool FileSystem::Delete(const char* path, bool recursive) const
{
    FileSystemEntry entry(path);
    return entry.m_handler != nullptr && entry.m_handler->Delete(entry, recursive);
}

bool FileSystem::MoveToTrash(const char* path) const
{
    FileSystemEntry entry(path);
    return entry.m_handler != nullptr && entry.m_handler->MoveToTrash(entry);
}

bool FileSystem::Enumerate(const char* path, dynamic_array<FileEntryInfo>* list, bool recursive,
                           FileEnumerationFlag flags) const
{
    FileSystemHandler* handler = GetHandlerForPath(path);
    FileEntryData data;
    if (!data.StorePath(path))
        return false;
    handler->InitializeFileEntry(data);
    void* cookie = nullptr;
    return data.m_handler->Enumerate(data.m_path, list, recursive, &cookie, flags);
}

core::string FileSystem::CurrentDirectory() const
{
    return LocalFileSystemHandler::CurrentDirectory();
}

core::string FileSystem::SetCurrentDirectory(const core::string& path)
{
    if (path.size() > kMaxPathLength)
        return LocalFileSystemHandler::CurrentDirectory();
    return LocalFileSystemHandler::SetCurrentDirectory(path);
}

void FileSystem::SetApplicationPath(const char* path) const
{
    if (strlen(path) <= kMaxPathLength)
        LocalFileSystemHandler::SetApplicationPath(path);
}

FileSystemHandler* FileSystem::LocalFileSystem() const
{
    return m_LocalHandler;
}

core::string FileSystem::GetExecutablePath() const
{
    return m_LocalHandler->GetExecutablePath();
}

core::string FileSystem::GetApplicationPath() const
{
    return m_LocalHandler->GetApplicationPath();
}

core::string FileSystem::GetApplicationFolder() const
{
    return m_LocalHandler->GetApplicationFolder();
}

core::string FileSystem::GetApplicationContentsPath() const
{
    return m_LocalHandler->GetApplicationContentsPath();
}

core::string FileSystem::GetApplicationManagedPath() const
{
    return m_LocalHandler->GetApplicationManagedPath();
}

core::string FileSystem::GetUserAppDataFolder() const
{
    return m_LocalHandler->GetUserAppDataFolder();
}

core::string FileSystem::GetUserAppCacheFolder() const
{
    return m_LocalHandler->GetUserAppCacheFolder();
}

core::string FileSystem::GetUserConfigFolder() const
{
    return m_LocalHandler->GetUserConfigFolder();
}

FileSystemError FileSystem::LastError() const
{
    return m_LocalHandler->LastError();
}

core::string FileSystem::LastErrorMessage() const
{
    return m_LocalHandler->LastErrorMessage();
}

bool FileSystem::GetAvailableDiskSpace(const char* path, uint64_t& bytes) const
{
    return m_LocalHandler->GetAvailableDiskSpace(path, bytes);
}

FileSystem& GetFileSystem()
{
    AssertMsg(s_FileSystem != nullptr, "The file system is used before FileSystem::Start or after Shutdown");
    return *s_FileSystem;
}

bool FileSystemIsMounted()
{
    return s_FileSystem != nullptr;
}
