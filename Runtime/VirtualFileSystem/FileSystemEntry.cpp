#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

#include <cstring>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

FileSystemEntry::FileSystemEntry() : m_LockDescriptor(-1), m_Handler(nullptr)
{
    m_Path[0] = '\0';
}

FileSystemEntry::FileSystemEntry(const char* path) : m_LockDescriptor(-1), m_Handler(nullptr)
{
    m_Path[0] = '\0';
    Set(path);
}

FileSystemEntry::FileSystemEntry(const core::string& path) : FileSystemEntry(path.c_str())
{
}

FileSystemEntry::FileSystemEntry(const FileSystemEntry& other)
    : m_LockDescriptor(-1), m_Handler(other.m_Handler)
{
    memcpy(m_Path, other.m_Path, sizeof(m_Path));
}

FileSystemEntry& FileSystemEntry::operator=(const FileSystemEntry& other)
{
    if (this != &other)
    {
        if (m_Handler != nullptr)
            m_Handler->ReleaseEntry(*this);
        memcpy(m_Path, other.m_Path, sizeof(m_Path));
        m_Handler = other.m_Handler;
    }
    return *this;
}

FileSystemEntry::~FileSystemEntry()
{
    if (m_Handler != nullptr)
        m_Handler->ReleaseEntry(*this);
}

void FileSystemEntry::Set(const char* path)
{
    if (m_Handler != nullptr)
        m_Handler->ReleaseEntry(*this);
    m_Handler = nullptr;
    const size_t length = strlen(path);
    if (length > kMaxPathLength || length == 0)
    {
        m_Path[0] = '\0';
        return;
    }
    memcpy(m_Path, path, length + 1);
    m_Handler = GetFileSystem().HandlerForPath(m_Path);
}

bool FileSystemEntry::Exists() const
{
    return m_Handler != nullptr && m_Handler->Exists(*this);
}

bool FileSystemEntry::IsDir() const
{
    return m_Handler != nullptr && m_Handler->IsDir(*this);
}

bool FileSystemEntry::FolderExists() const
{
    return Exists() && IsDir();
}

bool FileSystemEntry::CreateAsDir() const
{
    return m_Handler != nullptr && m_Handler->CreateAsDir(*this);
}

bool FileSystemEntry::CreateAsFile() const
{
    return m_Handler != nullptr && m_Handler->CreateAsFile(*this);
}

bool FileSystemEntry::Delete(bool recursive) const
{
    return m_Handler != nullptr && m_Handler->Delete(*this, recursive);
}

uint64_t FileSystemEntry::Size() const
{
    return m_Handler != nullptr ? m_Handler->Size(*this) : 0;
}

DateTime FileSystemEntry::LastModified() const
{
    return m_Handler != nullptr ? m_Handler->LastModified(*this) : DateTime();
}

bool FileSystemEntry::Touch() const
{
    return m_Handler != nullptr && m_Handler->Touch(*this);
}

bool FileSystemEntry::IsSymLink() const
{
    return m_Handler != nullptr && m_Handler->IsSymLink(*this);
}

bool FileSystemEntry::Target(FileSystemEntry& target) const
{
    return m_Handler != nullptr && m_Handler->Target(*this, target);
}

bool FileSystemEntry::SetFlags(uint32_t mask, uint32_t values) const
{
    return m_Handler != nullptr && m_Handler->SetFlags(*this, mask, values);
}

bool FileSystemEntry::IsHidden() const
{
    return m_Handler != nullptr && m_Handler->IsHidden(*this);
}

bool FileSystemEntry::IsLocked() const
{
    return m_Handler != nullptr && m_Handler->IsLocked(*this);
}

bool FileSystemEntry::Lock(FileLockMode mode, FileAccessor* accessor)
{
    return m_Handler != nullptr && m_Handler->Lock(*this, mode, accessor);
}

bool FileSystemEntry::Move(const FileSystemEntry& target, FileSystemCopyMoveFlags flags) const
{
    // Both ends must be served by the same handler.
    return m_Handler != nullptr && target.m_Handler == m_Handler && m_Handler->Move(*this, target, flags);
}
