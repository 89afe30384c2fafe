#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/VirtualFileSystem/FileEntryData.h"
#include "Runtime/VirtualFileSystem/FileSystemTypes.h"

class FileSystemEntry;

// The metadata of a sampled call: the path's length as 32 bits in the
// machine's byte order, the path's bytes without terminator, then the call's
// value (the requested size as 64 bits unsigned, the seek offset as 64 bits
// signed; nothing for an open). Writes WrittenFileSampleMetadataSize bytes.
size_t WrittenFileSampleMetadataSize(const char* path, size_t valueSize);
void WriteFileSampleMetadata(uint8_t* out, const char* path, const void* value, size_t valueSize);

// The engine's handle on one open file: its own copy of the file's entry
// data, and whether it was opened. Every call is exactly one call of the
// entry's data handler: no buffering, read-ahead or caching. Opening,
// reading and seeking are sampled with the "File.Open", "File.Read" and
// "File.Seek" markers, whose metadata name the file and the size or offset.
//
// Results: false (0 for Position and Size) on failure, with the reason in
// the entry's m_error; false without a data handler. A read at the current
// position that delivers no byte at the end of the file fails; a read at an
// offset at or past the end succeeds with zero bytes.
//
// One accessor is used by one thread at a time; several accessors may have
// the same file open, each with its own position.
class FileAccessor
{
public:
    FileAccessor();
    // Closes through the data handler when marked opened (a second close
    // after Close is harmless), then releases the entry.
    virtual ~FileAccessor();
    FileAccessor(const FileAccessor&) = delete;
    FileAccessor& operator=(const FileAccessor&) = delete;

    // Marks the accessor opened whatever the result, so Close and the
    // destructor ask the data handler once it was tried. A file this
    // accessor still has open is closed first.
    bool Open(FileSystemEntry& entry, FilePermission permission, FileAutoBehavior behavior);
    bool Open(const char* path, FilePermission permission, FileAutoBehavior behavior);

    bool Read(uint64_t size, void* buffer, uint64_t* bytesRead);
    bool Read(uint64_t offset, uint64_t size, void* buffer, uint64_t* bytesRead);
    bool Write(uint64_t size, const void* buffer, uint64_t* bytesWritten);
    bool Write(uint64_t offset, uint64_t size, const void* buffer,
               uint64_t* bytesWritten);
    bool Seek(int64_t offset, FileOrigin origin);
    uint64_t Position() const;
    uint64_t Size() const;
    bool SetLength(uint64_t length);
    // True when never opened; the opened flag stays set.
    bool Close();

    bool IsOpened() const { return m_Opened; }
    const FileEntryData& GetEntry() const { return m_Entry; }
    FileSystemError LastError() const { return m_Entry.m_error; }

    // Takes over a locked entry's open file without being marked opened
    // (FileSystemEntry::Lock with an accessor).
    void TakeLockedFile(const FileSystemEntry& locked);

private:
    FileEntryData m_Entry;
    bool m_Opened;
};
