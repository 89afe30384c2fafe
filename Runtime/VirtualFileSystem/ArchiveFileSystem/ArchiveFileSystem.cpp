#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystem.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileSystem.h"

ProfilerInformation gArchiveFileSystemMount("Loading.ArchiveFileSystemMount", kProfilerLoading);
ProfilerInformation gArchiveFileSystemMountFromMemory("Loading.ArchiveFileSystemMountFromMemory", kProfilerLoading);
ProfilerInformation gArchiveFileSystemOpen("Loading.ArchiveFileSystemOpen", kProfilerLoading);
ProfilerInformation gArchiveFileSystemClose("Loading.ArchiveFileSystemClose", kProfilerLoading);
ProfilerInformation gArchiveFileSystemSize("Loading.ArchiveFileSystemSize", kProfilerLoading);
ProfilerInformation gArchiveFileSystemRead("Loading.ArchiveFileSystemRead", kProfilerLoading);
ProfilerInformation gArchiveFileSystemWrite("Loading.ArchiveFileSystemWrite", kProfilerLoading);

namespace
{
// Keys no archive path can be: an archive path is never empty nor begins
// with a control character.
const char kArchivesByPathEmptyKey[] = "\x01";
const char kArchivesByPathDeletedKey[] = "\x02";

bool ArchivePathBeginsWith(const char* path, const core::string& prefix)
{
    return strncmp(path, prefix.c_str(), prefix.size()) == 0;
}

core::string MemoryArchiveName(unsigned int number)
{
    return Format("memarchive%u", number);
}

ArchiveReadFile* OpenArchiveFileOf(const FileEntryData& entry)
{
    return static_cast<ArchiveReadFile*>(entry.m_file);
}

// A name cut to the listing buffer, never refused: a listing shows every item.
void CopyListedArchiveName(FileEntryInfo& info, const core::string& name)
{
    const size_t length = name.size() < kMaxPathLength ? name.size() : kMaxPathLength;
    memcpy(info.m_path, name.c_str(), length);
    info.m_path[length] = '\0';
}
} // namespace

bool FlaggedAsSkipped(const FileEntryInfo& info, const char* name, FileEnumerationFlag flags)
{
    return IsSkippedByEnumerationFlags(name, info.m_isDir, info.m_isHidden, flags);
}

// ---------------------------------------------------------------------------
// ArchiveReadFile

ArchiveReadFile::ArchiveReadFile(ArchiveStorageReader* storage, const ArchiveStorageHeader::Node* node)
    : m_Storage(storage), m_Node(node), m_Position(0)
{
    m_Storage->Retain();
    m_Storage->MakeStorageUsed();
}

ArchiveReadFile::~ArchiveReadFile()
{
    Close();
}

bool ArchiveReadFile::Close()
{
    if (m_Storage == nullptr)
        return true;
    ArchiveStorageReader* storage = m_Storage;
    m_Storage = nullptr;
    storage->MakeStorageUnused();
    storage->Release();
    return true;
}

bool ArchiveReadFile::Read(uint64_t offset, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    PROFILER_AUTO(gArchiveFileSystemRead);
    uint64_t read = 0;
    if (m_Storage == nullptr || offset > m_Node->size)
    {
        if (bytesRead != nullptr)
            *bytesRead = 0;
        return false;
    }
    const uint64_t left = m_Node->size - offset;
    const uint64_t wanted = size < left ? size : left;
    bool ok = true;
    // The storage refuses reads at the very end of its data; an empty read
    // needs no storage.
    if (wanted != 0)
        ok = m_Storage->Read(m_Node->offset + offset, wanted, buffer, &read);
    m_Position = ok ? offset + read : offset;
    if (bytesRead != nullptr)
        *bytesRead = ok ? read : 0;
    return ok;
}

bool ArchiveReadFile::Read(uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return Read(m_Position, size, buffer, bytesRead);
}

bool ArchiveReadFile::Seek(int64_t offset, FileOrigin origin)
{
    uint64_t target;
    if (origin == kFileOriginEnd)
        target = m_Node->size + static_cast<uint64_t>(offset);
    else if (origin == kFileOriginCurrent)
        target = m_Position + static_cast<uint64_t>(offset);
    else
        target = static_cast<uint64_t>(offset);
    if (target >= m_Node->size)
        return false;
    m_Position = target;
    return true;
}

// ---------------------------------------------------------------------------
// Mounting

size_t ArchiveFileSystem::PathHash::operator()(const core::string& path) const
{
    // 64-bit FNV-1a.
    uint64_t hash = 14695981039346656037ull;
    for (size_t i = 0; i < path.size(); ++i)
    {
        hash ^= static_cast<unsigned char>(path.c_str()[i]);
        hash *= 1099511628211ull;
    }
    return static_cast<size_t>(hash);
}

ArchiveFileSystem::ArchiveFileSystem(const char* mountPoint)
    : m_MountPoint(mountPoint != nullptr ? mountPoint : ""), m_Storages(kMemDynamicArray), m_MemoryFileSystem(nullptr),
      m_MemoryArchiveCounter(0)
{
    if (!m_MountPoint.empty() && m_MountPoint.c_str()[m_MountPoint.size() - 1] == '/')
        m_MountPoint.resize(m_MountPoint.size() - 1);
    m_ArchivesByPath.set_empty_key(core::string(kArchivesByPathEmptyKey));
    m_ArchivesByPath.set_deleted_key(core::string(kArchivesByPathDeletedKey));
}

ArchiveFileSystem::~ArchiveFileSystem()
{
    Mutex::AutoLock lock(m_Lock);
    for (ArchivesByPath::iterator it = m_ArchivesByPath.begin(); it != m_ArchivesByPath.end(); ++it)
        it->second->Release();
    for (MemoryArchives::iterator it = m_MemoryArchives.begin(); it != m_MemoryArchives.end(); ++it)
        it->second.second->Release();
    m_ArchivesByPath.clear();
    m_MemoryArchives.clear();
    m_Items.clear();
    m_Storages.clear();
    // Open files of memory archives keep their own reference to the bytes.
    if (m_MemoryFileSystem != nullptr)
        KAVEX_DELETE(m_MemoryFileSystem, kMemFile);
    m_MemoryFileSystem = nullptr;
}

bool ArchiveFileSystem::MountArchive(const char* archivePath, const char* mountPrefix)
{
    PROFILER_AUTO(gArchiveFileSystemMount);
    ArchiveStorageReader* storage = KAVEX_NEW(ArchiveStorageReader, kMemFile)(kMemFile);
    if (storage->Initialize(FileSystemEntry(archivePath), 0) != ArchiveStorageHeader::kReadOk)
    {
        storage->Release();
        return false;
    }
    storage->SetMountPrefix(core::string(mountPrefix != nullptr ? mountPrefix : ""));

    Mutex::AutoLock lock(m_Lock);
    const core::string path(archivePath);
    if (!m_ArchivesByPath.insert(std::make_pair(path, storage)).second)
    {
        storage->Release();
        return false;
    }
    storage->SetArchiveFolder(DeleteLastPathNameComponent(path));
    AddStorage(storage);
    storage->MakeStorageUnused();
    return true;
}

bool ArchiveFileSystem::MountArchive(ArchiveStorageReader* storage)
{
    PROFILER_AUTO(gArchiveFileSystemMount);
    Mutex::AutoLock lock(m_Lock);
    AddStorage(storage);
    return true;
}

bool ArchiveFileSystem::MountArchiveFromMemory(const void* bytes, unsigned long size, bool takeOwnership)
{
    PROFILER_AUTO(gArchiveFileSystemMountFromMemory);
    unsigned int number;
    {
        Mutex::AutoLock lock(m_Lock);
        // Refused before the bytes are taken over: with ownership a second
        // memory file over them would free them under the first mount.
        if (m_MemoryArchives.find(bytes) != m_MemoryArchives.end())
            return false;
        if (m_MemoryFileSystem == nullptr)
            m_MemoryFileSystem = KAVEX_NEW(MemoryFileSystem, kMemFile)("");
        number = m_MemoryArchiveCounter++;
    }
    const core::string name = MemoryArchiveName(number);
    if (!m_MemoryFileSystem->CreateFileFromData(name.c_str(), const_cast<void*>(bytes), size, takeOwnership))
        return false;

    ArchiveStorageReader* storage = KAVEX_NEW(ArchiveStorageReader, kMemFile)(kMemFile);
    if (storage->Initialize(FileSystemEntry(name.c_str(), *m_MemoryFileSystem), 0) != ArchiveStorageHeader::kReadOk)
    {
        storage->Release();
        Mutex::AutoLock lock(m_Lock);
        DeleteMemoryFile(number);
        return false;
    }

    Mutex::AutoLock lock(m_Lock);
    if (!m_MemoryArchives.insert(std::make_pair(bytes, std::make_pair(number, storage))).second)
    {
        // Mounted by another thread meanwhile; this file was ours alone
        // only without ownership.
        storage->Release();
        if (!takeOwnership)
            DeleteMemoryFile(number);
        return false;
    }
    AddStorage(storage);
    storage->MakeStorageUnused();
    return true;
}

bool ArchiveFileSystem::UnmountArchive(const char* archivePath)
{
    Mutex::AutoLock lock(m_Lock);
    ArchivesByPath::iterator it = m_ArchivesByPath.find(core::string(archivePath));
    if (it == m_ArchivesByPath.end())
        return false;
    ArchiveStorageReader* storage = it->second;
    m_ArchivesByPath.erase(it);
    RemoveStorage(storage);
    storage->Release();
    return true;
}

bool ArchiveFileSystem::UnmountArchive(ArchiveStorageReader* storage)
{
    Mutex::AutoLock lock(m_Lock);
    RemoveStorage(storage);
    return true;
}

bool ArchiveFileSystem::UnmountArchiveFromMemory(const void* bytes)
{
    Mutex::AutoLock lock(m_Lock);
    MemoryArchives::iterator it = m_MemoryArchives.find(bytes);
    if (it == m_MemoryArchives.end())
        return false;
    const unsigned int number = it->second.first;
    ArchiveStorageReader* storage = it->second.second;
    m_MemoryArchives.erase(it);
    RemoveStorage(storage);
    storage->Release();
    DeleteMemoryFile(number);
    return true;
}

void ArchiveFileSystem::DeleteMemoryFile(unsigned int number)
{
    if (m_MemoryFileSystem == nullptr)
        return;
    FileEntryData data;
    data.StorePath(MemoryArchiveName(number).c_str());
    m_MemoryFileSystem->InitializeFileEntry(data);
    m_MemoryFileSystem->Delete(data, false);
}

bool ArchiveFileSystem::HasMountedArchives() const
{
    Mutex::AutoLock lock(m_Lock);
    return !m_Storages.empty();
}

void ArchiveFileSystem::AddStorage(ArchiveStorageReader* storage)
{
    m_Storages.push_back(storage);
    const ArchiveStorageHeader::DirectoryInfo& directory = storage->GetDirectoryInfo();
    const core::string& prefix = storage->GetMountPrefix();
    for (size_t i = 0; i < directory.nodes.size(); ++i)
    {
        const ArchiveItem item = {storage, &directory.nodes[i]};
        m_Items[prefix + directory.nodes[i].path] = item;
    }
}

void ArchiveFileSystem::RemoveStorage(ArchiveStorageReader* storage)
{
    size_t index = 0;
    while (index < m_Storages.size() && m_Storages[index] != storage)
        ++index;
    if (index == m_Storages.size())
        return;
    const ArchiveStorageHeader::DirectoryInfo& directory = storage->GetDirectoryInfo();
    const core::string& prefix = storage->GetMountPrefix();
    for (size_t i = 0; i < directory.nodes.size(); ++i)
        m_Items.erase(prefix + directory.nodes[i].path);
    m_Storages.erase(m_Storages.begin() + index);
}

// ---------------------------------------------------------------------------
// Paths

const char* ArchiveFileSystem::ResolveRelativeName(const char* path) const
{
    const char* rest = path;
    if (ArchivePathBeginsWith(path, m_MountPoint))
        rest = path + m_MountPoint.size();
    else
    {
        for (size_t i = 0; i < m_Storages.size(); ++i)
        {
            const core::string& folder = m_Storages[i]->GetArchiveFolder();
            if (ArchivePathBeginsWith(path, folder))
            {
                rest = path + folder.size();
                break;
            }
        }
    }
    if (*rest == '/')
        ++rest;
    return rest;
}

bool ArchiveFileSystem::BeginsWithMountedPrefix(const char* path) const
{
    if (ArchivePathBeginsWith(path, m_MountPoint))
        return true;
    Mutex::AutoLock lock(m_Lock);
    for (size_t i = 0; i < m_Storages.size(); ++i)
        if (ArchivePathBeginsWith(path, m_Storages[i]->GetArchiveFolder()))
            return true;
    return false;
}

const char* ArchiveFileSystem::GetLocalPath(const char* path) const
{
    Mutex::AutoLock lock(m_Lock);
    return ResolveRelativeName(path);
}

const ArchiveFileSystem::ArchiveItem* ArchiveFileSystem::FindItemByPath(const char* path) const
{
    Items::const_iterator it = m_Items.find(core::string(ResolveRelativeName(path)));
    return it != m_Items.end() ? &it->second : nullptr;
}

bool ArchiveFileSystem::CanHandle(const char* path) const
{
    return BeginsWithMountedPrefix(path);
}

core::string ArchiveFileSystem::ToAbsolute(const char* path) const
{
    return AppendPathName(m_MountPoint, core::string(path));
}

bool ArchiveFileSystem::IsAbsoluteFilePath(const char* path) const
{
    return BeginsWithMountedPrefix(path);
}

void ArchiveFileSystem::InitializeFileEntry(FileEntryData& entry)
{
    entry.m_handler = this;
    entry.m_dataHandler = this;
}

void ArchiveFileSystem::DestroyFileEntry(FileEntryData&) {}

// ---------------------------------------------------------------------------
// Open files

bool ArchiveFileSystem::Open(FileEntryData& entry, FilePermission permission, FileAutoBehavior)
{
    PROFILER_AUTO(gArchiveFileSystemOpen);
    if (permission != kReadPermission)
        return false;
    Mutex::AutoLock lock(m_Lock);
    const ArchiveItem* item = FindItemByPath(entry.m_path);
    if (item == nullptr)
        return false;
    // Made under the lock: the storage is used before an unmount can
    // release it.
    ArchiveReadFile* file = KAVEX_NEW(ArchiveReadFile, kMemFile)(item->storage, item->node);
    if (!file->IsOpen())
    {
        KAVEX_DELETE(file, kMemFile);
        entry.m_error = kFileSystemErrorOther;
        return false;
    }
    entry.m_handler = this;
    entry.m_dataHandler = this;
    entry.m_file = file;
    return true;
}

bool ArchiveFileSystem::Read(FileEntryData& entry, uint64_t offset, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    ArchiveReadFile* file = OpenArchiveFileOf(entry);
    return file != nullptr && file->Read(offset, size, buffer, bytesRead);
}

bool ArchiveFileSystem::Read(FileEntryData& entry, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    ArchiveReadFile* file = OpenArchiveFileOf(entry);
    return file != nullptr && file->Read(size, buffer, bytesRead);
}

bool ArchiveFileSystem::Write(FileEntryData&, uint64_t, uint64_t, const void*, uint64_t*)
{
    PROFILER_AUTO(gArchiveFileSystemWrite);
    return false;
}

bool ArchiveFileSystem::Write(FileEntryData&, uint64_t, const void*, uint64_t*)
{
    PROFILER_AUTO(gArchiveFileSystemWrite);
    return false;
}

bool ArchiveFileSystem::Close(FileEntryData& entry)
{
    PROFILER_AUTO(gArchiveFileSystemClose);
    ArchiveReadFile* file = OpenArchiveFileOf(entry);
    if (file == nullptr)
        return false;
    KAVEX_DELETE(file, kMemFile);
    entry.m_file = nullptr;
    entry.m_error = kFileSystemErrorNone;
    return true;
}

bool ArchiveFileSystem::Seek(FileEntryData& entry, int64_t offset, FileOrigin origin)
{
    ArchiveReadFile* file = OpenArchiveFileOf(entry);
    return file != nullptr && file->Seek(offset, origin);
}

uint64_t ArchiveFileSystem::Position(const FileEntryData& entry) const
{
    const ArchiveReadFile* file = OpenArchiveFileOf(entry);
    return file != nullptr ? file->Position() : 0;
}

bool ArchiveFileSystem::SetLength(FileEntryData&, uint64_t)
{
    return false;
}

uint64_t ArchiveFileSystem::Size(const FileEntryData& entry) const
{
    PROFILER_AUTO(gArchiveFileSystemSize);
    const ArchiveReadFile* file = OpenArchiveFileOf(entry);
    if (file != nullptr)
        return file->Size();
    Mutex::AutoLock lock(m_Lock);
    const ArchiveItem* item = FindItemByPath(entry.m_path);
    return item != nullptr ? item->node->size : 0;
}

// ---------------------------------------------------------------------------
// Queries

bool ArchiveFileSystem::Exists(const FileEntryData& entry) const
{
    Mutex::AutoLock lock(m_Lock);
    return FindItemByPath(entry.m_path) != nullptr;
}

bool ArchiveFileSystem::IsDir(const FileEntryData& entry) const
{
    Mutex::AutoLock lock(m_Lock);
    const ArchiveItem* item = FindItemByPath(entry.m_path);
    return item != nullptr && (item->node->flags & ArchiveStorageHeader::kNodeDirectory) != 0;
}

bool ArchiveFileSystem::Parent(const FileEntryData& entry, core::string& parentPath) const
{
    parentPath = DeleteLastPathNameComponent(core::string(entry.m_path));
    Mutex::AutoLock lock(m_Lock);
    return FindItemByPath(parentPath.c_str()) != nullptr;
}

const char* ArchiveFileSystem::Filename(const FileEntryData& entry) const
{
    return entry.m_path;
}

bool ArchiveFileSystem::Enumerate(const char* path, dynamic_array<FileEntryInfo>* list, bool recursive, void**,
                                  FileEnumerationFlag flags) const
{
    const bool absolute = IsAbsoluteFilePath(path);
    Mutex::AutoLock lock(m_Lock);
    core::string relative(ResolveRelativeName(path));
    if (!relative.empty() && relative.c_str()[relative.size() - 1] == '/')
        relative.resize(relative.size() - 1);

    Items::const_iterator it;
    size_t childrenStart = 0;
    if (relative.empty())
        it = m_Items.begin();
    else
    {
        it = m_Items.find(relative);
        if (it != m_Items.end())
            ++it; // the folder's own item
        else
            return false;
        childrenStart = relative.size() + 1;
    }
    if (m_Items.empty())
        return false;

    for (; it != m_Items.end(); ++it)
    {
        const core::string& name = it->first;
        if (!relative.empty() && name.compare(0, relative.size(), relative) != 0)
            break;
        if (!recursive && name.size() > childrenStart && name.find('/', childrenStart) != core::string::npos)
            continue;
        FileEntryInfo info;
        if (absolute)
            CopyListedArchiveName(info, it->second.storage->GetArchiveFolder() + "/" + name);
        else
            CopyListedArchiveName(info, name);
        info.m_lastModified = DateTime();
        info.m_isDir = (it->second.node->flags & ArchiveStorageHeader::kNodeDirectory) != 0;
        info.m_isSymLink = false;
        info.m_isHidden = false;
        if (!FlaggedAsSkipped(info, GetLastPathNameComponent(name).c_str(), flags))
            list->push_back(info);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Refused operations: archives are read-only and keep no attributes. Each
// answers no and records no error; the fast hash, the flags, creating a file
// and the asset GUID are the base's, which answers them so too.

bool ArchiveFileSystem::IsHidden(const FileEntryData&) const
{
    return false;
}

bool ArchiveFileSystem::IsSymLink(const FileEntryData&) const
{
    return false;
}

DateTime ArchiveFileSystem::LastModified(const FileEntryData&) const
{
    return DateTime();
}

bool ArchiveFileSystem::IsLocked(const FileEntryData&)
{
    return false;
}

bool ArchiveFileSystem::CreateAsDir(FileEntryData&)
{
    return false;
}

bool ArchiveFileSystem::Delete(FileEntryData&, bool)
{
    return false;
}

bool ArchiveFileSystem::MoveToTrash(FileEntryData&)
{
    return false;
}

bool ArchiveFileSystem::Target(const FileEntryData&, FileSystemEntry&) const
{
    return false;
}

bool ArchiveFileSystem::Lock(FileEntryData&, FileLockMode)
{
    return false;
}

bool ArchiveFileSystem::Copy(FileEntryData&, FileEntryData&)
{
    return false;
}

bool ArchiveFileSystem::MakeLocal(FileEntryData&, bool)
{
    return false;
}

bool ArchiveFileSystem::Touch(FileEntryData&)
{
    return false;
}
