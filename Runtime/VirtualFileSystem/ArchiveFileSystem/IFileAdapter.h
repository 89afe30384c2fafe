#pragma once

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

class IFile;

// Serves one entry's file access from one IFile: the entry's data handler
// (m_dataHandler) where no file system handler is involved, such as an
// entry made over a buffer. Open ignores permission and behaviour (the file
// was opened when it was made) and stores the file in the entry's m_file;
// the other operations forward to that file and return its answer.
//
// Close ends the adapter's life: it closes and frees the file when it owns
// it, then frees itself under its label and clears the entry's m_file and
// m_dataHandler. Both were allocated under that label.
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
    // The file's Close answer; true when the adapter does not own the file.
    bool Close(FileEntryData& entry) override;
    bool Seek(FileEntryData& entry, int64_t offset, FileOrigin origin) override;
    uint64_t Position(const FileEntryData& entry) const override;
    bool SetLength(FileEntryData& entry, uint64_t length) override;
    uint64_t Size(const FileEntryData& entry) const override;

private:
    IFile* m_File;
    MemLabelId m_Label;
    bool m_OwnsFile;
};
