#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/VirtualFileSystem/FileSystemTypes.h"

class FileSystemHandler;
class FileDataHandler;

// The record that a handler fills for each path it serves: the path, the
// handler that answers the entry's queries, the handler that runs its file
// access (they differ for entries redirected elsewhere or made from a memory
// file), the open file in the form the data handler chooses, and the reason
// of the last failure.
//
// Copying takes the path and both handler references and lets the handler
// initialise the copy; an open file and an error never travel with a copy.
// Whoever shares entry data between threads serialises its use.
struct FileEntryData
{
    FileEntryData();
    FileEntryData(const FileEntryData& other);
    // The old handler releases the old content, then the copy rules apply.
    FileEntryData& operator=(const FileEntryData& other);
    ~FileEntryData();

    // Stores text as the path. A path longer than kMaxPathLength is refused:
    // the path becomes empty, m_error kFileSystemErrorPathTooLong, and the
    // result false. Handlers are not touched.
    bool StorePath(const char* text);

    char m_path[kPathBufferSize];
    FileSystemHandler* m_handler;   // null in unset entry data
    FileDataHandler* m_dataHandler; // Open to Size run here
    uint32_t m_reserved;            // zero in every fresh or copied record; read by nothing
    void* m_file;                   // the data handler's open file; null while closed
    // Queries that cannot fail loudly still leave their reason here, so it
    // can be written through a const record.
    mutable FileSystemError m_error;
};

// Records are pointer-wide where they hold pointers; the path buffer keeps
// the pointers that follow it aligned.
static_assert(kPathBufferSize % alignof(void*) == 0, "the handler references follow the path aligned");
static_assert(offsetof(FileEntryData, m_handler) == kPathBufferSize, "the path comes first");
