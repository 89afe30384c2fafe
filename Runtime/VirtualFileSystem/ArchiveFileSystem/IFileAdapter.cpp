#include "Runtime/VirtualFileSystem/ArchiveFileSystem/IFileAdapter.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/VirtualFileSystem/IFile/IFile.h"

namespace
{
// The entry's file, or null while the entry is not open through an adapter.
IFile* OpenFileOf(const FileEntryData& entry)
{
    return static_cast<IFile*>(entry.m_file);
}
} // namespace

IFileAdapter::IFileAdapter(IFile* file, const MemLabelId& label, bool ownsFile)
    : m_File(file), m_Label(label), m_OwnsFile(ownsFile)
{
}

IFileAdapter::~IFileAdapter() {}

bool IFileAdapter::Open(FileEntryData& entry, FilePermission, FileAutoBehavior)
{
    entry.m_file = m_File;
    return true;
}

bool IFileAdapter::Read(FileEntryData& entry, uint64_t offset, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    IFile* file = OpenFileOf(entry);
    return file != nullptr && file->Read(offset, size, buffer, bytesRead);
}

bool IFileAdapter::Read(FileEntryData& entry, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    IFile* file = OpenFileOf(entry);
    return file != nullptr && file->Read(size, buffer, bytesRead);
}

bool IFileAdapter::Write(FileEntryData& entry, uint64_t offset, uint64_t size, const void* buffer,
                         uint64_t* bytesWritten)
{
    IFile* file = OpenFileOf(entry);
    return file != nullptr && file->Write(offset, size, buffer, bytesWritten);
}

bool IFileAdapter::Write(FileEntryData& entry, uint64_t size, const void* buffer, uint64_t* bytesWritten)
{
    IFile* file = OpenFileOf(entry);
    return file != nullptr && file->Write(size, buffer, bytesWritten);
}

bool IFileAdapter::Close(FileEntryData& entry)
{
    bool closed = true;
    if (m_OwnsFile && m_File != nullptr)
    {
        closed = m_File->Close();
        KAVEX_DELETE(m_File, m_Label);
    }
    m_File = nullptr;
    entry.m_file = nullptr;
    entry.m_dataHandler = nullptr;
    const MemLabelId label = m_Label;
    KAVEX_DELETE(this, label);
    return closed;
}

bool IFileAdapter::Seek(FileEntryData& entry, int64_t offset, FileOrigin origin)
{
    IFile* file = OpenFileOf(entry);
    return file != nullptr && file->Seek(offset, origin);
}

uint64_t IFileAdapter::Position(const FileEntryData& entry) const
{
    IFile* file = OpenFileOf(entry);
    return file != nullptr ? file->Position() : 0;
}

bool IFileAdapter::SetLength(FileEntryData& entry, uint64_t length)
{
    IFile* file = OpenFileOf(entry);
    return file != nullptr && file->SetLength(length);
}

uint64_t IFileAdapter::Size(const FileEntryData& entry) const
{
    // Asked also of an entry that was never opened (FileSystemEntry::Size).
    IFile* file = entry.m_file != nullptr ? OpenFileOf(entry) : m_File;
    return file != nullptr ? file->Size() : 0;
}

FileSystemEntry CreateFileSystemEntryFromFile(IFile* file, const MemLabelId& label, bool ownsFile)
{
    FileEntryData entry;
    entry.m_dataHandler = KAVEX_NEW(IFileAdapter, label)(file, label, ownsFile);
    return FileSystemEntry(entry);
}
