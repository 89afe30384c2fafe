#pragma once

#include <vector>

#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

// A handler that stands for an ordered list of others, asked from the last
// added to the first. The file system puts the data archive in front of the
// local disk with one. The chain does no file access of its own: the handler
// whose Open succeeds takes the entry over, so reading, writing and every
// later query go to it directly. Handlers are not owned; the list is built
// before the chain is installed and not changed afterwards (no lock).
class HandlerChain : public FileSystemHandler
{
public:
    typedef std::vector<FileSystemHandler*> HandlerList;

    void PushHandler(FileSystemHandler* handler);
    // Removes every occurrence, keeping the order of the others.
    void PopHandler(FileSystemHandler* handler);
    void ClearHandlers();
    HandlerList& Links() { return m_Handlers; }
    // First(a).Then(b) builds [a, b]: b is asked first.
    HandlerChain& First(FileSystemHandler* handler);
    HandlerChain& Then(FileSystemHandler* handler);

    // No file access: reads, writes, seeks and lengths fail, Close succeeds.
    bool Open(FileEntryData& entry, FilePermission permission, FileAutoBehavior behavior) override;
    bool Read(FileEntryData& entry, uint64_t offset, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(FileEntryData& entry, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Write(FileEntryData& entry, uint64_t offset, uint64_t size, const void* buffer,
               uint64_t* bytesWritten) override;
    bool Write(FileEntryData& entry, uint64_t size, const void* buffer, uint64_t* bytesWritten) override;
    bool Close(FileEntryData& entry) override;
    bool Seek(FileEntryData& entry, int64_t offset, FileOrigin origin) override;
    uint64_t Position(const FileEntryData& entry) const override;
    bool SetLength(FileEntryData& entry, uint64_t length) override;
    // The answer of the first handler that holds the entry.
    uint64_t Size(const FileEntryData& entry) const override;

    bool CanHandle(const char* path) const override;
    // The first result that differs from the path; else a copy of it.
    core::string ToAbsolute(const char* path) const override;
    bool IsAbsoluteFilePath(const char* path) const override;
    void InitializeFileEntry(FileEntryData& entry) override;
    void DestroyFileEntry(FileEntryData& entry) override;
    const char* Name() const override;

    bool Parent(const FileEntryData& entry, core::string& parentPath) const override;
    const char* Filename(const FileEntryData& entry) const override;
    bool IsDir(const FileEntryData& entry) const override;
    bool IsHidden(const FileEntryData& entry) const override;
    bool IsSymLink(const FileEntryData& entry) const override;
    DateTime LastModified(const FileEntryData& entry) const override;
    bool IsLocked(const FileEntryData& entry) override;
    bool HasFastHash(const FileEntryData& entry, Hash128& hash) override;
    bool SetFlags(FileEntryData& entry, uint32_t mask, uint32_t flags) override;
    bool CreateAsFile(FileEntryData& entry) override;
    bool CreateAsDir(FileEntryData& entry) override;
    bool Delete(FileEntryData& entry, bool recursive) override;
    // The first handler that can trash the entry; never a delete.
    bool MoveToTrash(FileEntryData& entry) override;
    bool Target(const FileEntryData& entry, FileSystemEntry& target) const override;
    bool Lock(FileEntryData& entry, FileLockMode mode) override;
    bool Copy(FileEntryData& source, FileEntryData& destination) override;
    bool AtomicMove(FileEntryData& source, FileEntryData& destination) override;
    KavexGUID GetAssetGUID(const FileEntryData& entry) const override;
    bool MakeLocal(FileEntryData& entry, bool flag) override;
    // Every handler lists into the same array; true when any listing did.
    bool Enumerate(const char* path, dynamic_array<FileEntryInfo>* list, bool recursive, void** cookie,
                   FileEnumerationFlag flags) const override;
    // Always false: no handler is asked.
    bool Touch(FileEntryData& entry) override;
    bool Exists(const FileEntryData& entry) const override;

private:
    // The first handler, in turn, for which Exists(entry) holds; null if none.
    FileSystemHandler* Owner(const FileEntryData& entry) const;

    HandlerList m_Handlers;
};
