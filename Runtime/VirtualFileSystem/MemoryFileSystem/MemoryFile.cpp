#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFile.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/IFileAdapter.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileData.h"

MemoryFile::MemoryFile(const MemLabelId& label, MemoryFileData* data, FilePermission permission)
    : m_Data(data), m_Permission(permission), m_Position(0)
{
    if (m_Data != nullptr)
        m_Data->Retain();
    else
        m_Data = KAVEX_NEW(MultiBlocksMemoryFileData, label)(label, MultiBlocksMemoryFileData::kDefaultBlockSize);
}

MemoryFile::~MemoryFile()
{
    Close();
}

bool MemoryFile::Close()
{
    if (m_Data != nullptr)
    {
        m_Data->Release();
        m_Data = nullptr;
    }
    return true;
}

bool MemoryFile::Read(uint64_t offset, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    if (m_Data == nullptr || !CanRead())
        return false;
    if (bytesRead != nullptr)
        *bytesRead = 0;
    if (offset >= m_Data->Size())
        return true;
    const uint64_t read = m_Data->Read(offset, size, buffer);
    m_Position = offset + read;
    if (bytesRead != nullptr)
        *bytesRead = read;
    return true;
}

bool MemoryFile::Read(uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return Read(m_Position, size, buffer, bytesRead);
}

bool MemoryFile::Write(uint64_t offset, uint64_t size, const void* buffer, uint64_t* bytesWritten)
{
    if (m_Data == nullptr || !CanWrite())
        return false;
    const uint64_t written = m_Data->Write(offset, size, buffer);
    m_Position = offset + written;
    if (bytesWritten != nullptr)
        *bytesWritten = written;
    return true;
}

bool MemoryFile::Write(uint64_t size, const void* buffer, uint64_t* bytesWritten)
{
    return Write(m_Position, size, buffer, bytesWritten);
}

bool MemoryFile::Seek(int64_t offset, FileOrigin origin)
{
    if (m_Data == nullptr)
        return false;
    // Signed arithmetic with the base, as lseek: a target before the start
    // is refused instead of wrapping to a huge position.
    uint64_t base = 0;
    if (origin == kFileOriginEnd)
        base = m_Data->Size();
    else if (origin == kFileOriginCurrent)
        base = m_Position;
    if (offset < 0)
    {
        const uint64_t back = 0 - static_cast<uint64_t>(offset);
        if (back > base)
            return false;
        m_Position = base - back;
        return true;
    }
    const uint64_t forward = static_cast<uint64_t>(offset);
    if (forward > UINT64_MAX - base)
        return false;
    m_Position = base + forward;
    return true;
}

bool MemoryFile::SetLength(uint64_t length)
{
    if (m_Data == nullptr || !CanWrite())
        return false;
    m_Data->SetLength(length);
    return true;
}

uint64_t MemoryFile::Size() const
{
    return m_Data != nullptr ? m_Data->Size() : 0;
}

FileSystemEntry MemoryFile::CreateFileSystemEntry(const MemLabelId& label, FilePermission permission, void* memory,
                                                  size_t size, bool takeOwnership)
{
    MemoryFileData* data = KAVEX_NEW(SingleBlockMemoryFileData, label)(label, memory, size, takeOwnership);
    MemoryFile* file = KAVEX_NEW(MemoryFile, label)(label, data, permission);
    data->Release();
    IFileAdapter* adapter = KAVEX_NEW(IFileAdapter, label)(file, label, true);

    FileEntryData entry;
    entry.m_dataHandler = adapter;
    return FileSystemEntry(entry);
}
