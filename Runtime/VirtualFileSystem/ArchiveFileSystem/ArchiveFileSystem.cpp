#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystem.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"

namespace
{
const char kArchiveMagic[8] = {'K', 'V', 'X', 'A', 'R', 'C', '0', '1'};

// Reads the archive's fields in order, never past the bytes it holds.
class ArchiveReader
{
public:
    ArchiveReader(const uint8_t* bytes, size_t size) : m_Bytes(bytes), m_Left(size) {}

    bool Take(void* out, size_t count)
    {
        if (count > m_Left)
            return false;
        memcpy(out, m_Bytes, count);
        m_Bytes += count;
        m_Left -= count;
        return true;
    }
    const uint8_t* Skip(size_t count)
    {
        if (count > m_Left)
            return nullptr;
        const uint8_t* at = m_Bytes;
        m_Bytes += count;
        m_Left -= count;
        return at;
    }
    size_t Left() const { return m_Left; }

private:
    const uint8_t* m_Bytes;
    size_t m_Left;
};

struct ArchivedFile
{
    core::string name;
    const uint8_t* bytes;
    uint64_t size;
};

bool ParseArchive(const std::vector<uint8_t>& archive, std::vector<ArchivedFile>& files)
{
    ArchiveReader reader(archive.data(), archive.size());
    char magic[sizeof(kArchiveMagic)];
    uint32_t count = 0;
    if (!reader.Take(magic, sizeof(magic)) || memcmp(magic, kArchiveMagic, sizeof(magic)) != 0 ||
        !reader.Take(&count, sizeof(count)))
        return false;
    // Each file takes at least its two length fields.
    if (count > reader.Left() / (sizeof(uint32_t) + sizeof(uint64_t)))
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t nameLength = 0;
        ArchivedFile file;
        if (!reader.Take(&nameLength, sizeof(nameLength)))
            return false;
        const uint8_t* name = reader.Skip(nameLength);
        if (name == nullptr || !reader.Take(&file.size, sizeof(file.size)) || file.size > reader.Left())
            return false;
        file.name.assign(reinterpret_cast<const char*>(name), nameLength);
        file.bytes = reader.Skip(static_cast<size_t>(file.size));
        files.push_back(file);
    }
    return reader.Left() == 0;
}
} // namespace

ArchiveFileSystem::ArchiveFileSystem(const char* rootPath)
    : m_RootPath(rootPath != nullptr ? rootPath : ""), m_Files("")
{
}

ArchiveFileSystem::~ArchiveFileSystem() {}

bool ArchiveFileSystem::MountArchive(const char* archivePath, const char* mountPrefix)
{
    FileAccessor accessor;
    if (!accessor.Open(archivePath, kReadPermission, kNormalBehavior))
        return false;
    std::vector<uint8_t> archive(static_cast<size_t>(accessor.Size()));
    uint64_t read = 0;
    const bool complete =
        archive.empty() || (accessor.Read(0, archive.size(), archive.data(), &read) && read == archive.size());
    accessor.Close();
    std::vector<ArchivedFile> files;
    if (!complete || !ParseArchive(archive, files))
        return false;

    const core::string base = AppendPathName(m_RootPath, core::string(mountPrefix != nullptr ? mountPrefix : ""));
    for (const ArchivedFile& file : files)
    {
        const size_t size = static_cast<size_t>(file.size);
        void* copy = size != 0 ? KAVEX_MALLOC(kMemFile, size) : nullptr;
        if (size != 0)
            memcpy(copy, file.bytes, size);
        m_Files.CreateFileFromData(AppendPathName(base, file.name).c_str(), copy, size, true);
    }
    return true;
}

bool ArchiveFileSystem::WriteArchive(const char* archivePath, const NamedContents& files)
{
    std::vector<uint8_t> bytes(kArchiveMagic, kArchiveMagic + sizeof(kArchiveMagic));
    auto append = [&bytes](const void* data, size_t size)
    {
        const uint8_t* in = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), in, in + size);
    };
    const uint32_t count = static_cast<uint32_t>(files.size());
    append(&count, sizeof(count));
    for (const auto& file : files)
    {
        const uint32_t nameLength = static_cast<uint32_t>(file.first.length());
        const uint64_t size = file.second.length();
        append(&nameLength, sizeof(nameLength));
        append(file.first.c_str(), nameLength);
        append(&size, sizeof(size));
        append(file.second.c_str(), file.second.length());
    }
    FileAccessor accessor;
    uint64_t written = 0;
    const bool ok = accessor.Open(archivePath, kWritePermission, kNormalBehavior) &&
                    accessor.Write(bytes.size(), bytes.data(), &written) && written == bytes.size();
    return accessor.Close() && ok;
}

bool ArchiveFileSystem::Open(FileEntryData& entry, FilePermission permission, FileAutoBehavior behavior)
{
    if (permission != kReadPermission || !m_Files.Exists(entry) || m_Files.IsDir(entry))
        return false;
    if (!m_Files.Open(entry, permission, behavior))
        return false;
    entry.m_handler = this;
    entry.m_dataHandler = this;
    return true;
}

bool ArchiveFileSystem::Read(FileEntryData& entry, uint64_t offset, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return m_Files.Read(entry, offset, size, buffer, bytesRead);
}

bool ArchiveFileSystem::Read(FileEntryData& entry, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return m_Files.Read(entry, size, buffer, bytesRead);
}

bool ArchiveFileSystem::Write(FileEntryData&, uint64_t, uint64_t, const void*, uint64_t*)
{
    return false;
}

bool ArchiveFileSystem::Write(FileEntryData&, uint64_t, const void*, uint64_t*)
{
    return false;
}

bool ArchiveFileSystem::Close(FileEntryData& entry)
{
    return m_Files.Close(entry);
}

bool ArchiveFileSystem::Seek(FileEntryData& entry, int64_t offset, FileOrigin origin)
{
    return m_Files.Seek(entry, offset, origin);
}

uint64_t ArchiveFileSystem::Position(const FileEntryData& entry) const
{
    return m_Files.Position(entry);
}

bool ArchiveFileSystem::SetLength(FileEntryData&, uint64_t)
{
    return false;
}

uint64_t ArchiveFileSystem::Size(const FileEntryData& entry) const
{
    return m_Files.Size(entry);
}

bool ArchiveFileSystem::CanHandle(const char* path) const
{
    FileEntryData probe;
    return probe.StorePath(path) && m_Files.Exists(probe) && !m_Files.IsDir(probe);
}

core::string ArchiveFileSystem::ToAbsolute(const char* path) const
{
    return core::string(path);
}

bool ArchiveFileSystem::IsAbsoluteFilePath(const char*) const
{
    return false;
}

void ArchiveFileSystem::InitializeFileEntry(FileEntryData& entry)
{
    entry.m_handler = this;
    entry.m_dataHandler = this;
}

void ArchiveFileSystem::DestroyFileEntry(FileEntryData&) {}

bool ArchiveFileSystem::IsDir(const FileEntryData&) const
{
    return false;
}

DateTime ArchiveFileSystem::LastModified(const FileEntryData& entry) const
{
    return m_Files.LastModified(entry);
}

bool ArchiveFileSystem::CreateAsDir(FileEntryData&)
{
    return false;
}

bool ArchiveFileSystem::Delete(FileEntryData&, bool)
{
    return false;
}

bool ArchiveFileSystem::Enumerate(const char*, dynamic_array<FileEntryInfo>*, bool, void**, FileEnumerationFlag) const
{
    // Archives hold files only, served by their full paths; no folder of
    // theirs is listed.
    return false;
}

bool ArchiveFileSystem::Exists(const FileEntryData& entry) const
{
    return m_Files.Exists(entry) && !m_Files.IsDir(entry);
}
