#include "Runtime/VirtualFileSystem/FileAccessor.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

// Defined with the file system's markers.
extern ProfilerInformation gFileOpenProfile;
extern ProfilerInformation gFileReadProfile;
extern ProfilerInformation gFileSeekProfile;

size_t WrittenFileSampleMetadataSize(const char* path, size_t valueSize)
{
    return sizeof(uint32_t) + strlen(path) + valueSize;
}

void WriteFileSampleMetadata(uint8_t* out, const char* path, const void* value, size_t valueSize)
{
    const uint32_t pathLength = static_cast<uint32_t>(strlen(path));
    memcpy(out, &pathLength, sizeof(pathLength));
    memcpy(out + sizeof(pathLength), path, pathLength);
    if (valueSize > 0)
        memcpy(out + sizeof(pathLength) + pathLength, value, valueSize);
}

namespace
{
// The metadata of one sample: the 32-bit path length in the machine's byte
// order, the path's bytes without terminator, then the value of the call.
// Assembled in temporary memory only while the marker is enabled.
class FileSampleMetadata
{
public:
    template<typename Value>
    FileSampleMetadata(ProfilerInformation& marker, const FileEntryData& entry, const Value* value)
        : m_Marker(marker), m_Bytes(nullptr), m_Length(0)
    {
        if (!marker.IsEnabled())
            return;
        const size_t valueSize = value != nullptr ? sizeof(Value) : 0;
        m_Length = WrittenFileSampleMetadataSize(entry.m_path, valueSize);
        m_Bytes = static_cast<uint8_t*>(KAVEX_MALLOC(kMemTempAlloc, m_Length));
        WriteFileSampleMetadata(m_Bytes, entry.m_path, value, valueSize);
        profiler_begin_object_with_metadata(&m_Marker, 0, m_Bytes, m_Length);
        m_Began = true;
    }
    ~FileSampleMetadata()
    {
        if (!m_Began)
            return;
        profiler_end(&m_Marker);
        KAVEX_FREE(kMemTempAlloc, m_Bytes);
    }
    FileSampleMetadata(const FileSampleMetadata&) = delete;
    FileSampleMetadata& operator=(const FileSampleMetadata&) = delete;

private:
    ProfilerInformation& m_Marker;
    uint8_t* m_Bytes;
    size_t m_Length;
    bool m_Began = false;
};
} // namespace

FileAccessor::FileAccessor() : m_Opened(false)
{
}

FileAccessor::~FileAccessor()
{
    if (m_Opened && m_Entry.m_dataHandler != nullptr)
        m_Entry.m_dataHandler->Close(m_Entry);
}

bool FileAccessor::Open(FileSystemEntry& entry, FilePermission permission, FileAutoBehavior behavior)
{
    FileSampleMetadata sample(gFileOpenProfile, entry, static_cast<const int*>(nullptr));
    // A file still open here would be lost with its handle.
    if (m_Opened && m_Entry.m_file != nullptr && m_Entry.m_dataHandler != nullptr)
        m_Entry.m_dataHandler->Close(m_Entry);
    if (&entry != static_cast<FileEntryData*>(&m_Entry))
        m_Entry = entry;
    m_Entry.m_file = nullptr;
    m_Opened = true;
    return m_Entry.m_dataHandler != nullptr && m_Entry.m_dataHandler->Open(m_Entry, permission, behavior);
}

bool FileAccessor::Open(const char* path, FilePermission permission, FileAutoBehavior behavior)
{
    FileSystemEntry entry(path);
    if (entry.m_path[0] == '\0' && path[0] != '\0')
    {
        // Refused as too long: the reason stays visible in the accessor.
        m_Entry = FileEntryData();
        m_Entry.m_error = entry.m_error;
        m_Opened = true;
        return false;
    }
    return Open(entry, permission, behavior);
}

bool FileAccessor::Read(uint64_t size, void* buffer, uint64_t* bytesRead)
{
    const uint64_t requested = size;
    FileSampleMetadata sample(gFileReadProfile, m_Entry, &requested);
    if (m_Entry.m_dataHandler == nullptr)
        return false;
    uint64_t moved = 0;
    const bool ok = m_Entry.m_dataHandler->Read(m_Entry, size, buffer, &moved);
    if (bytesRead != nullptr)
        *bytesRead = moved;
    return ok;
}

bool FileAccessor::Read(uint64_t offset, uint64_t size, void* buffer,
                        uint64_t* bytesRead)
{
    const uint64_t requested = size;
    FileSampleMetadata sample(gFileReadProfile, m_Entry, &requested);
    if (m_Entry.m_dataHandler == nullptr)
        return false;
    uint64_t moved = 0;
    const bool ok = m_Entry.m_dataHandler->Read(m_Entry, offset, size, buffer, &moved);
    if (bytesRead != nullptr)
        *bytesRead = moved;
    return ok;
}

bool FileAccessor::Write(uint64_t size, const void* buffer, uint64_t* bytesWritten)
{
    if (m_Entry.m_dataHandler == nullptr)
        return false;
    uint64_t moved = 0;
    const bool ok = m_Entry.m_dataHandler->Write(m_Entry, size, buffer, &moved);
    if (bytesWritten != nullptr)
        *bytesWritten = moved;
    return ok;
}

bool FileAccessor::Write(uint64_t offset, uint64_t size, const void* buffer,
                         uint64_t* bytesWritten)
{
    if (m_Entry.m_dataHandler == nullptr)
        return false;
    uint64_t moved = 0;
    const bool ok = m_Entry.m_dataHandler->Write(m_Entry, offset, size, buffer, &moved);
    if (bytesWritten != nullptr)
        *bytesWritten = moved;
    return ok;
}

bool FileAccessor::Seek(int64_t offset, FileOrigin origin)
{
    const int64_t value = offset;
    FileSampleMetadata sample(gFileSeekProfile, m_Entry, &value);
    return m_Entry.m_dataHandler != nullptr && m_Entry.m_dataHandler->Seek(m_Entry, offset, origin);
}

uint64_t FileAccessor::Position() const
{
    return m_Entry.m_dataHandler != nullptr ? m_Entry.m_dataHandler->Position(m_Entry) : 0;
}

uint64_t FileAccessor::Size() const
{
    return m_Entry.m_dataHandler != nullptr ? m_Entry.m_dataHandler->Size(m_Entry) : 0;
}

bool FileAccessor::SetLength(uint64_t length)
{
    return m_Entry.m_dataHandler != nullptr && m_Entry.m_dataHandler->SetLength(m_Entry, length);
}

bool FileAccessor::Close()
{
    if (!m_Opened)
        return true;
    return m_Entry.m_dataHandler != nullptr && m_Entry.m_dataHandler->Close(m_Entry);
}

void FileAccessor::TakeLockedFile(const FileSystemEntry& locked)
{
    if (&locked != static_cast<const FileEntryData*>(&m_Entry))
        m_Entry = locked;
    m_Entry.m_file = locked.m_file;
}
