#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/IFile/IFile.h"

class MemoryFileData;

// An open file over memory file data, holding one reference to it while
// open. Several memory files and memory file system nodes may share one data
// object; each sees what the others write.
//
// Permissions: read (Read only), write and append (Write and SetLength
// only), read-write (all). Truncating on open and starting an append at the
// end are the opener's. Seek, Position, Size, Flush and Close work in every
// state; a closed file refuses the rest and cannot be reopened.
//
// Seeking follows lseek: from the end the offset is added to the size, any
// position at or past 0 is allowed (a read there delivers nothing, a write
// there leaves zeros before it), and a negative one is refused.
//
// No lock of its own: one memory file is used by one thread at a time; the
// data locks itself, so files over the same data may be used on different
// threads.
class MemoryFile : public IFile
{
public:
    // Over data (taking a reference), or without data over a new, empty,
    // growable multi-block store under label.
    MemoryFile(const MemLabelId& label, MemoryFileData* data, FilePermission permission);
    ~MemoryFile() override;

    bool IsOpen() const override { return m_Data != nullptr; }
    // Releases the data; true also when already closed. The position stays.
    bool Close() override;
    // At or past the size: true with 0 bytes and the position unmoved.
    // Otherwise the position ends after the bytes read.
    bool Read(uint64_t offset, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(uint64_t size, void* buffer, uint64_t* bytesRead) override;
    // True also when the data stored fewer bytes than asked (a borrowed
    // block's end); the position ends after the bytes stored.
    bool Write(uint64_t offset, uint64_t size, const void* buffer, uint64_t* bytesWritten) override;
    bool Write(uint64_t size, const void* buffer, uint64_t* bytesWritten) override;
    bool Seek(int64_t offset, FileOrigin origin) override;
    uint64_t Position() const override { return m_Position; }
    // The position is not moved, even when it now lies past the end.
    bool SetLength(uint64_t length) override;
    // 0 when closed.
    uint64_t Size() const override;
    bool Flush() override { return true; }

    MemoryFileData* GetData() const { return m_Data; }
    FilePermission GetPermission() const { return m_Permission; }

    // An entry, bound to no handler, whose data handler serves one open and
    // close of the buffer through a FileAccessor; the permission given here,
    // not the accessor's, decides what is allowed. With takeOwnership the
    // buffer (allocated under label) is freed with the data. The caller
    // opens and closes the entry exactly once: only that close releases the
    // file and its adapter.
    static FileSystemEntry CreateFileSystemEntry(const MemLabelId& label, FilePermission permission, void* memory,
                                                 size_t size, bool takeOwnership);

    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

private:
    bool CanRead() const { return m_Permission == kReadPermission || m_Permission == kReadWritePermission; }
    bool CanWrite() const { return m_Permission != kReadPermission; }

    MemoryFileData* m_Data;
    FilePermission m_Permission;
    uint64_t m_Position;
};
