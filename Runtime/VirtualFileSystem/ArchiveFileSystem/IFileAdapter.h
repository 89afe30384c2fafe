#pragma once

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

class IFile;

// Lets code written against FileSystemEntry and FileAccessor work on a file
// that is already open (a memory file, a file inside a mounted archive): the
// data handler of an entry with an empty path. Open ignores permission and
// behaviour and stores the file in the entry's m_file; every other
// operation is passed straight to that file and returns its answer.
//
// Close ends the adapter's life: it closes and frees the file (under the
// adapter's label) when it owns it, then frees itself under that label and
// clears the entry's m_file and m_dataHandler. An entry that is never opened
// and closed keeps its adapter. A non-owning adapter leaves the file to its
// owner, which keeps it alive while the accessor is open.
class IFileAdapter : public FileDataHandler
{
public:
    IFileAdapter(IFile* file, const MemLabelId& label, bool ownsFile);
    ~IFileAdapter() override;

    bool Open(FileEntryData& entry, FilePermission permission, FileAutoBehavior behavior) override;
    bool Read(FileEntryData& entry, uint64_t offset, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(FileEntryData& entry, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Write(FileEntryData& entry, uint64_t offset, uint64_t size, const void* buffer,
               uint64_t* bytesWritten) override;
    bool Write(FileEntryData& entry, uint64_t size, const void* buffer, uint64_t* bytesWritten) override;
    // The file's Close answer when owned; true otherwise.
    bool Close(FileEntryData& entry) override;
    bool Seek(FileEntryData& entry, int64_t offset, FileOrigin origin) override;
    uint64_t Position(const FileEntryData& entry) const override;
    bool SetLength(FileEntryData& entry, uint64_t length) override;
    uint64_t Size(const FileEntryData& entry) const override;

    IFile* GetFile() const { return m_File; }
    bool OwnsFile() const { return m_OwnsFile; }

    IFileAdapter(const IFileAdapter&) = delete;
    IFileAdapter& operator=(const IFileAdapter&) = delete;

private:
    IFile* m_File;
    MemLabelId m_Label;
    bool m_OwnsFile;
};

// An entry with an empty path over an open file, served by a new adapter
// allocated under label. Open and close it once through a FileAccessor:
// that close frees the adapter (and, with ownsFile, the file).
FileSystemEntry CreateFileSystemEntryFromFile(IFile* file, const MemLabelId& label, bool ownsFile);
