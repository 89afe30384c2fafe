#pragma once

#include <cstdint>

#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/FileSystemTypes.h"

class FileSystemHandler;

// An open file of an entry. Reads and writes are true when the handler
// reported no error; the counts tell how many bytes moved.
class FileAccessor
{
public:
    FileAccessor();
    ~FileAccessor();
    FileAccessor(const FileAccessor&) = delete;
    FileAccessor& operator=(const FileAccessor&) = delete;

    bool Open(const FileSystemEntry& entry, FilePermission permission, FileAutoBehavior behavior);
    bool Close();
    bool IsOpen() const { return m_Handler != nullptr; }

    bool Read(uint64_t size, void* buffer, uint64_t* actual);
    bool Read(uint64_t position, uint64_t size, void* buffer, uint64_t* actual);
    bool Write(uint64_t size, const void* data, uint64_t* actual);
    bool Write(uint64_t position, uint64_t size, const void* data, uint64_t* actual);
    bool SetLength(uint64_t length);

    // Handler state: the open file's handle.
    intptr_t m_Handle;

private:
    FileSystemHandler* m_Handler;
};
