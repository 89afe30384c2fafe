#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileSystem.h"

// The handler of mounted archives, read-only. Each mounted archive's files
// are served at the root path joined with the mount prefix and the file's
// name inside the archive; everything else is left to other handlers.
//
// This form reads a plain container, not the engine's compressed archive
// format: the magic "KVXARC01", a 32-bit file count, then per file a 32-bit
// name length, the name, a 64-bit size and the bytes (all little-endian).
// Every count and length is checked against the bytes left; an archive that
// does not add up is refused whole. WriteArchive makes one.
//
// The files live in a memory file system of the handler's own (empty root,
// never mounted), so reads, seeks and listings behave as they do there;
// names are matched without regard to ASCII letter case.
class ArchiveFileSystem : public FileSystemHandler
{
public:
    explicit ArchiveFileSystem(const char* rootPath);
    ~ArchiveFileSystem() override;

    // Reads the archive at archivePath through the file system and serves
    // its files under mountPrefix (null: none). False, serving nothing new,
    // when the file cannot be read or is malformed.
    bool MountArchive(const char* archivePath, const char* mountPrefix);

    typedef std::vector<std::pair<core::string, core::string>> NamedContents;
    // Writes files (name, bytes) as an archive at archivePath through the
    // file system; false when the file cannot be written.
    static bool WriteArchive(const char* archivePath, const NamedContents& files);

    // FileDataHandler: the files of a mounted archive, opened for reading.
    bool Open(FileEntryData& entry, FilePermission permission, FileAutoBehavior behavior) override;
    bool Read(FileEntryData& entry, uint64_t offset, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(FileEntryData& entry, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    // Archives are read-only: false.
    bool Write(FileEntryData& entry, uint64_t offset, uint64_t size, const void* buffer,
               uint64_t* bytesWritten) override;
    bool Write(FileEntryData& entry, uint64_t size, const void* buffer, uint64_t* bytesWritten) override;
    bool Close(FileEntryData& entry) override;
    bool Seek(FileEntryData& entry, int64_t offset, FileOrigin origin) override;
    uint64_t Position(const FileEntryData& entry) const override;
    bool SetLength(FileEntryData& entry, uint64_t length) override;
    uint64_t Size(const FileEntryData& entry) const override;

    // FileSystemHandler
    // True for the paths of mounted files.
    bool CanHandle(const char* path) const override;
    core::string ToAbsolute(const char* path) const override;
    bool IsAbsoluteFilePath(const char* path) const override;
    void InitializeFileEntry(FileEntryData& entry) override;
    void DestroyFileEntry(FileEntryData& entry) override;
    const char* Name() const override { return "Archive"; }
    bool IsDir(const FileEntryData& entry) const override;
    DateTime LastModified(const FileEntryData& entry) const override;
    bool CreateAsDir(FileEntryData& entry) override;
    bool Delete(FileEntryData& entry, bool recursive) override;
    bool Enumerate(const char* path, dynamic_array<FileEntryInfo>* list, bool recursive, void** cookie,
                   FileEnumerationFlag flags) const override;
    bool Exists(const FileEntryData& entry) const override;

    const core::string& GetRootPath() const { return m_RootPath; }

private:
    core::string m_RootPath;
    MemoryFileSystem m_Files;
};
