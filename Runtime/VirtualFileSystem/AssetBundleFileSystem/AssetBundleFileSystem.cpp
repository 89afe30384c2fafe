#include "Runtime/VirtualFileSystem/AssetBundleFileSystem/AssetBundleFileSystem.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
// Keys no relative name can be: names never begin with a control character.
const char kRedirectsEmptyKey[] = "\x01";
const char kRedirectsDeletedKey[] = "\x02";

AssetBundleFileSystem* s_AssetBundleFileSystem = nullptr;

Mutex& AssetBundleFileSystemCreationMutex()
{
    static Mutex mutex;
    return mutex;
}

void ArchiveRedirectFileSystemStaticDestroy(void*)
{
    Mutex::AutoLock lock(AssetBundleFileSystemCreationMutex());
    if (s_AssetBundleFileSystem == nullptr)
        return;
    // A handler left mounted would dangle in the file system's list.
    if (FileSystemIsMounted() && s_AssetBundleFileSystem->IsMountedToGlobalFileSystem())
        GetFileSystem().UnmountHandler(s_AssetBundleFileSystem);
    KAVEX_DELETE(s_AssetBundleFileSystem, kMemFile);
    s_AssetBundleFileSystem = nullptr;
}

RegisterRuntimeInitializeAndCleanup s_AssetBundleFileSystemCallbacks(nullptr, ArchiveRedirectFileSystemStaticDestroy);
} // namespace

AssetBundleFileSystem& GetAssetBundleFileSystem()
{
    Mutex::AutoLock lock(AssetBundleFileSystemCreationMutex());
    if (s_AssetBundleFileSystem == nullptr)
        s_AssetBundleFileSystem = KAVEX_NEW(AssetBundleFileSystem, kMemFile)(kAssetBundleFileSystemRoot, kMemFile);
    return *s_AssetBundleFileSystem;
}

size_t AssetBundleFileSystem::RedirectHash::operator()(const core::string& name) const
{
    // 64-bit FNV-1a.
    uint64_t hash = 14695981039346656037ull;
    for (size_t i = 0; i < name.size(); ++i)
    {
        hash ^= static_cast<unsigned char>(name.c_str()[i]);
        hash *= 1099511628211ull;
    }
    return static_cast<size_t>(hash);
}

AssetBundleFileSystem::AssetBundleFileSystem(const char* mountPoint, const MemLabelId& label)
    : m_Label(label), m_ArchiveFileSystem(nullptr), m_MountPoint(mountPoint), m_Mounted(false)
{
    m_Redirects.set_empty_key(core::string(kRedirectsEmptyKey));
    m_Redirects.set_deleted_key(core::string(kRedirectsDeletedKey));
}

AssetBundleFileSystem::~AssetBundleFileSystem()
{
    Mutex::AutoLock lock(m_Lock);
    if (m_ArchiveFileSystem != nullptr)
        KAVEX_DELETE(m_ArchiveFileSystem, m_Label);
    m_ArchiveFileSystem = nullptr;
    m_Redirects.clear();
}

// ---------------------------------------------------------------------------
// Archives and redirects

void AssetBundleFileSystem::MountLocked()
{
    if (m_Mounted)
        return;
    GetFileSystem().MountHandler(this);
    m_Mounted = true;
}

void AssetBundleFileSystem::TryUnmountLocked()
{
    if (!m_Mounted || !m_Redirects.empty() || m_ArchiveFileSystem == nullptr ||
        m_ArchiveFileSystem->HasMountedArchives())
        return;
    GetFileSystem().UnmountHandler(this);
    m_Mounted = false;
}

ArchiveFileSystem* AssetBundleFileSystem::GetOrCreateArchiveFileSystemLocked()
{
    if (m_ArchiveFileSystem == nullptr)
        m_ArchiveFileSystem = KAVEX_NEW(ArchiveFileSystem, m_Label)(m_MountPoint.c_str());
    return m_ArchiveFileSystem;
}

bool AssetBundleFileSystem::AddArchive(ArchiveStorageReader* storage)
{
    Mutex::AutoLock lock(m_Lock);
    MountLocked();
    const bool mounted = GetOrCreateArchiveFileSystemLocked()->MountArchive(storage);
    if (!mounted)
        TryUnmountLocked();
    return mounted;
}

bool AssetBundleFileSystem::AddArchive(const core::string& archivePath)
{
    Mutex::AutoLock lock(m_Lock);
    MountLocked();
    const bool mounted = GetOrCreateArchiveFileSystemLocked()->MountArchive(archivePath.c_str(), nullptr);
    if (!mounted)
        TryUnmountLocked();
    return mounted;
}

void AssetBundleFileSystem::RemoveArchive(ArchiveStorageReader* storage)
{
    Mutex::AutoLock lock(m_Lock);
    if (m_ArchiveFileSystem == nullptr)
        return;
    m_ArchiveFileSystem->UnmountArchive(storage);
    TryUnmountLocked();
}

void AssetBundleFileSystem::RemoveArchive(const core::string& archivePath)
{
    Mutex::AutoLock lock(m_Lock);
    if (m_ArchiveFileSystem == nullptr)
        return;
    m_ArchiveFileSystem->UnmountArchive(archivePath.c_str());
    TryUnmountLocked();
}

void AssetBundleFileSystem::AddPath(const core::string& path, const core::string& target)
{
    Mutex::AutoLock lock(m_Lock);
    MountLocked();
    m_Redirects[core::string(GetRelativeFileSystemPath(path.c_str()))] = target;
}

void AssetBundleFileSystem::RemovePath(const core::string& path)
{
    Mutex::AutoLock lock(m_Lock);
    m_Redirects.erase(core::string(GetRelativeFileSystemPath(path.c_str())));
    TryUnmountLocked();
}

void AssetBundleFileSystem::MountToGlobalFileSystem()
{
    Mutex::AutoLock lock(m_Lock);
    MountLocked();
}

void AssetBundleFileSystem::TryUnmountFromGlobalFileSystem()
{
    Mutex::AutoLock lock(m_Lock);
    TryUnmountLocked();
}

bool AssetBundleFileSystem::IsMountedToGlobalFileSystem() const
{
    Mutex::AutoLock lock(m_Lock);
    return m_Mounted;
}

ArchiveFileSystem* AssetBundleFileSystem::GetArchiveFileSystem() const
{
    Mutex::AutoLock lock(m_Lock);
    return m_ArchiveFileSystem;
}

// ---------------------------------------------------------------------------
// Paths and entries

const char* AssetBundleFileSystem::GetRelativeFileSystemPath(const char* path) const
{
    return SkipPathPrefix(path, m_MountPoint.c_str(), m_MountPoint.size(), true);
}

bool AssetBundleFileSystem::CanHandle(const char* path) const
{
    return strncmp(path, m_MountPoint.c_str(), m_MountPoint.size()) == 0;
}

bool AssetBundleFileSystem::IsAbsoluteFilePath(const char* path) const
{
    return CanHandle(path);
}

core::string AssetBundleFileSystem::ToAbsolute(const char* path) const
{
    if (IsAbsoluteFilePath(path))
        return core::string(path);
    return AppendPathName(m_MountPoint, core::string(path));
}

void AssetBundleFileSystem::InitializeFileEntry(FileEntryData& entry)
{
    FileSystemHandler* handler = nullptr;
    {
        Mutex::AutoLock lock(m_Lock);
        Redirects::const_iterator redirect = m_Redirects.find(core::string(GetRelativeFileSystemPath(entry.m_path)));
        if (redirect != m_Redirects.end())
        {
            // Cut, never refused: the entry must name the target.
            const core::string& target = redirect->second;
            const size_t length = target.size() < kMaxPathLength ? target.size() : kMaxPathLength;
            memcpy(entry.m_path, target.c_str(), length);
            entry.m_path[length] = '\0';
        }
        else if (m_ArchiveFileSystem != nullptr)
            handler = m_ArchiveFileSystem;
        else
            handler = GetFileSystem().LocalFileSystem();
    }
    // Looked up outside this handler's lock: the file system asks every
    // mounted handler, this one included, under its own.
    if (handler == nullptr)
        handler = GetFileSystem().GetHandlerForPath(entry.m_path);
    handler->InitializeFileEntry(entry);
}

void AssetBundleFileSystem::DestroyFileEntry(FileEntryData&) {}

// ---------------------------------------------------------------------------
// Never reached for entries under the prefix.

bool AssetBundleFileSystem::Open(FileEntryData&, FilePermission, FileAutoBehavior)
{
    return false;
}

bool AssetBundleFileSystem::Read(FileEntryData&, uint64_t, uint64_t, void*, uint64_t*)
{
    return false;
}

bool AssetBundleFileSystem::Read(FileEntryData&, uint64_t, void*, uint64_t*)
{
    return false;
}

bool AssetBundleFileSystem::Write(FileEntryData&, uint64_t, uint64_t, const void*, uint64_t*)
{
    return false;
}

bool AssetBundleFileSystem::Write(FileEntryData&, uint64_t, const void*, uint64_t*)
{
    return false;
}

bool AssetBundleFileSystem::Close(FileEntryData&)
{
    return false;
}

bool AssetBundleFileSystem::Seek(FileEntryData&, int64_t, FileOrigin)
{
    return false;
}

uint64_t AssetBundleFileSystem::Position(const FileEntryData&) const
{
    return 0;
}

bool AssetBundleFileSystem::SetLength(FileEntryData&, uint64_t)
{
    return false;
}

uint64_t AssetBundleFileSystem::Size(const FileEntryData&) const
{
    return 0;
}

bool AssetBundleFileSystem::IsDir(const FileEntryData&) const
{
    return false;
}

bool AssetBundleFileSystem::CreateAsDir(FileEntryData&)
{
    return false;
}

bool AssetBundleFileSystem::Delete(FileEntryData&, bool)
{
    return false;
}

bool AssetBundleFileSystem::Enumerate(const char*, dynamic_array<FileEntryInfo>*, bool, void**,
                                      FileEnumerationFlag) const
{
    return false;
}

bool AssetBundleFileSystem::Exists(const FileEntryData&) const
{
    return false;
}
