#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

#include <cstring>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/Assertions.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

FileSystemEntry::FileSystemEntry(const char* path)
{
    Set(path);
}

FileSystemEntry::FileSystemEntry(const core::string& path)
{
    Set(path.c_str());
}

FileSystemEntry::FileSystemEntry(const char* path, FileSystemHandler& handler)
{
    if (!StorePath(path))
        return;
    ConvertSeparatorsToKavex(m_path);
    handler.InitializeFileEntry(*this);
}

FileSystemEntry& FileSystemEntry::operator=(const FileSystemEntry& other)
{
    FileEntryData::operator=(other);
    return *this;
}

bool FileSystemEntry::operator==(const FileSystemEntry& other) const
{
    return m_handler == other.m_handler && m_dataHandler == other.m_dataHandler && strcmp(m_path, other.m_path) == 0;
}

void FileSystemEntry::Reset()
{
    if (m_handler != nullptr)
        m_handler->DestroyFileEntry(*this);
    m_path[0] = '\0';
    m_handler = nullptr;
    m_dataHandler = nullptr;
    m_reserved = 0;
    m_file = nullptr;
    m_error = kFileSystemErrorNone;
}

bool FileSystemEntry::Set(const char* path)
{
    Reset();
    if (!StorePath(path))
        return false;
    ConvertSeparatorsToKavex(m_path);
    if (!FileSystemIsMounted())
        return false;
    FileSystemHandler* handler = GetFileSystem().GetHandlerForPath(path);
    if (handler == nullptr)
        return false;
    handler->InitializeFileEntry(*this);
    return m_handler != nullptr;
}

const char* FileSystemEntry::Filename() const
{
    const char* slash = strrchr(m_path, '/');
    if (slash == nullptr)
        slash = strrchr(m_path, '\\');
    return slash != nullptr ? slash + 1 : m_path;
}

bool FileSystemEntry::Exists() const
{
    return m_handler != nullptr && m_handler->Exists(*this);
}

bool FileSystemEntry::IsDir() const
{
    return m_handler != nullptr && m_handler->IsDir(*this);
}

bool FileSystemEntry::IsHidden() const
{
    return m_handler != nullptr && m_handler->IsHidden(*this);
}

bool FileSystemEntry::IsSymLink() const
{
    return m_handler != nullptr && m_handler->IsSymLink(*this);
}

bool FileSystemEntry::IsLocked() const
{
    return m_handler != nullptr && m_handler->IsLocked(*this);
}

DateTime FileSystemEntry::LastModified() const
{
    return m_handler != nullptr ? m_handler->LastModified(*this) : DateTime();
}

bool FileSystemEntry::Target(FileSystemEntry& target) const
{
    return m_handler != nullptr && m_handler->Target(*this, target);
}

KavexGUID FileSystemEntry::GetAssetGUID() const
{
    return m_handler != nullptr ? m_handler->GetAssetGUID(*this) : KavexGUID();
}

uint64_t FileSystemEntry::Size() const
{
    return m_dataHandler != nullptr ? m_dataHandler->Size(*this) : 0;
}

bool FileSystemEntry::FolderExists() const
{
    return m_handler != nullptr && IsDir() && Exists();
}

bool FileSystemEntry::IsLocal() const
{
    if (!FileSystemIsMounted() || m_path[0] == '\0')
        return false;
    FileSystemHandler* local = GetFileSystem().LocalFileSystem();
    // The local handler is asked about this path with entry data of its own,
    // so that whatever serves this entry is not disturbed.
    FileEntryData data;
    memcpy(data.m_path, m_path, strlen(m_path) + 1);
    local->InitializeFileEntry(data);
    return local->Exists(data);
}

bool FileSystemEntry::HasFastHash(Hash128& hash) const
{
    hash = Hash128();
    if (m_handler == nullptr || IsLocal())
        return false;
    return m_handler->HasFastHash(Mutable(), hash);
}

bool FileSystemEntry::CreateAsFile() const
{
    return m_handler != nullptr && m_handler->CreateAsFile(Mutable());
}

bool FileSystemEntry::CreateAsDir() const
{
    return m_handler != nullptr && m_handler->CreateAsDir(Mutable());
}

bool FileSystemEntry::Delete(bool recursive) const
{
    return m_handler != nullptr && m_handler->Delete(Mutable(), recursive);
}

bool FileSystemEntry::MoveToTrash() const
{
    return m_handler != nullptr && m_handler->MoveToTrash(Mutable());
}

bool FileSystemEntry::Touch() const
{
    return m_handler != nullptr && m_handler->Touch(Mutable());
}

bool FileSystemEntry::SetFlags(uint32_t mask, uint32_t flags) const
{
    return m_handler != nullptr && m_handler->SetFlags(Mutable(), mask, flags);
}

bool FileSystemEntry::MakeLocal(bool flag) const
{
    return m_handler != nullptr && m_handler->MakeLocal(Mutable(), flag);
}

bool FileSystemEntry::Lock(FileLockMode mode, FileAccessor* accessor)
{
    if (m_handler == nullptr)
        return false;
    const bool locked = m_handler->Lock(*this, mode);
    if (!locked || accessor == nullptr)
        return locked;
    accessor->TakeLockedFile(*this);
    return true;
}

bool FileSystemEntry::Parent(FileSystemEntry* parent) const
{
    AssertMsg(parent != nullptr, "the parent of an entry needs an entry to hold it");
    if (m_handler == nullptr)
        return false;
    core::string parentPath;
    if (!m_handler->Parent(*this, parentPath))
        return false;
    FileSystemEntry fresh;
    fresh.Set(parentPath.c_str());
    *parent = fresh;
    return true;
}

bool FileSystemEntry::AtomicMove(FileSystemEntry& destination)
{
    if (m_handler != nullptr && m_handler == destination.m_handler && m_dataHandler == destination.m_dataHandler)
        return m_handler->AtomicMove(*this, destination);
    m_error = kFileSystemErrorCrossDevice;
    return false;
}
