// Copying and moving whole files and trees between entries, within one
// handler or across handlers: FileSystemEntry's CopyTo, Move and
// MoveByCopying.
//
// Three guards keep these from destroying what they work on:
// - A copy never goes into its own source: a destination that is the source
//   or lies inside it is refused, for the whole tree and again for every
//   directory on the way (a link inside the tree can lead there).
// - A directory reached again through a link (a cycle) ends the copy with
//   failure instead of an endless recursion.
// - When a move by copying fails, only what the copy itself created is
//   removed again; whatever lay at the destination before stays. A move's
//   backup takes a name that nothing uses yet, so it never replaces a file.
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

namespace
{
const uint64_t kCrossHandlerCopyChunk = 65536;
// Names tried for a backup beside the plain "<destination>.bak".
const int kBackupNameAttempts = 1000;
// Deeper than any path that fits an entry has components.
const int kMaxCanonicalDepth = static_cast<int>(kMaxPathLength / 2 + 1);

const char* const kBackupNotDeletedMessage = "Unable to delete backup after file move operation from '%s' to '%s'.";
const char* const kRollBackFailedMessage =
    "Error while rolling data back after failed file move operation from '%s' to '%s'. Backup is located at '%s'";
const char* const kCleanupFailedMessage =
    "Unable to cleanup copied data after failed file move operation from '%s' to '%s'.";

bool SameHandlers(const FileEntryData& a, const FileEntryData& b)
{
    return a.m_handler == b.m_handler && a.m_dataHandler == b.m_dataHandler;
}

// What a copy created, in creation order, so that a failed move removes
// exactly that (children before the directories that hold them).
struct CreatedByCopy
{
    struct Item
    {
        FileSystemHandler* handler;
        core::string path;
    };
    std::vector<Item> items;

    void Add(const FileEntryData& entry) { items.push_back(Item{entry.m_handler, core::string(entry.m_path)}); }
};

// The directories being copied, outermost first, as canonical paths.
typedef std::vector<core::string> CopyChain;

// The entry's path with links resolved where its handler can resolve them:
// the entry itself when it exists, else its nearest existing parent with the
// rest appended. Handlers without links answer with their absolute path.
core::string CanonicalPath(const FileSystemEntry& entry, int depth)
{
    if (entry.m_handler == nullptr)
        return core::string(entry.Path());
    if (entry.Exists())
    {
        FileSystemEntry target;
        if (entry.Target(target))
            return core::string(target.Path());
    }
    FileSystemEntry parent;
    if (depth < kMaxCanonicalDepth && entry.Parent(&parent) && parent.m_handler != nullptr &&
        strcmp(parent.Path(), entry.Path()) != 0)
        return AppendPathName(CanonicalPath(parent, depth + 1), core::string(entry.Filename()));
    return entry.m_handler->ToAbsolute(entry.Path());
}

core::string CanonicalPath(const FileSystemEntry& entry)
{
    return CanonicalPath(entry, 0);
}

// Whether inner is outer or lies below it.
bool IsWithin(const core::string& outer, const core::string& inner)
{
    const size_t length = outer.size();
    if (inner.size() < length || strncmp(inner.c_str(), outer.c_str(), length) != 0)
        return false;
    return inner.size() == length || (length > 0 && outer.c_str()[length - 1] == '/') || inner.c_str()[length] == '/';
}

bool CopyFileThroughAccessors(FileSystemEntry& source, FileSystemEntry& destination)
{
    FileAccessor reader;
    if (!reader.Open(source, kReadPermission, kNormalBehavior))
        return false;
    FileAccessor writer;
    if (!writer.Open(destination, kWritePermission, kNormalBehavior))
        return false;

    const uint64_t size = reader.Size();
    const uint64_t chunk = size < kCrossHandlerCopyChunk ? size : kCrossHandlerCopyChunk;
    if (chunk == 0)
        return true; // the writer's open left an empty file
    void* buffer = KAVEX_MALLOC(kMemTempAlloc, static_cast<size_t>(chunk));
    bool ok = true;
    uint64_t written = 0;
    while (written < size)
    {
        uint64_t got = 0, put = 0;
        if (!reader.Read(chunk, buffer, &got) || got == 0 || !writer.Write(got, buffer, &put))
        {
            ok = false;
            break;
        }
        written += put;
    }
    KAVEX_FREE(kMemTempAlloc, buffer);
    return writer.Close() && ok;
}

bool CopyEntry(FileSystemEntry& source, FileSystemEntry& destination, FileSystemCopyMoveFlags flags, CopyChain& chain,
               CreatedByCopy& created)
{
    if (source.m_handler == nullptr || destination.m_handler == nullptr)
        return false;

    // Resolving paths costs a walk of every component, so a file is only
    // resolved when something is at its destination: a missing destination
    // can be neither the source nor hold it.
    const bool isDir = source.m_handler->IsDir(source);
    const bool destinationExists = destination.m_handler->Exists(destination);
    const bool resolve = isDir || destinationExists;
    const core::string sourcePath = resolve ? CanonicalPath(source) : core::string();
    const core::string destinationPath = resolve ? CanonicalPath(destination) : core::string();
    // Checked before the overwrite below, which would otherwise delete the
    // source together with the destination that holds it.
    if (resolve && (IsWithin(sourcePath, destinationPath) ||
                    ((flags & kCopyMoveFlagOverwrite) && IsWithin(destinationPath, sourcePath))))
        return false;

    if ((flags & kCopyMoveFlagOverwrite) && destinationExists)
        destination.m_handler->Delete(destination, true);

    if (isDir)
    {
        for (const core::string& outer : chain)
            if (outer == sourcePath)
                return false; // a link leads back up the tree

        dynamic_array<FileEntryInfo> list(kMemDynamicArray);
        void* cookie = nullptr;
        source.m_handler->Enumerate(source.Path(), &list, false, &cookie, kEnumerateAll);

        const bool existed = destination.m_handler->Exists(destination);
        if (destination.m_handler->CreateAsDir(destination) && !existed)
            created.Add(destination);
        if (!destination.m_handler->IsDir(destination))
            return false; // nothing could be copied into it

        chain.push_back(sourcePath);
        bool ok = true;
        for (size_t i = 0; ok && i < list.size(); ++i)
        {
            FileSystemEntry childSource;
            FileSystemEntry childDestination;
            ok = childSource.Set(list[i].m_path);
            if (ok)
            {
                const core::string childPath =
                    core::string(destination.Path()) + "/" + core::string(childSource.Filename());
                ok = childDestination.Set(childPath.c_str()) &&
                     CopyEntry(childSource, childDestination, flags, chain, created);
            }
        }
        chain.pop_back();
        return ok;
    }

    if ((flags & kCopyMoveFlagSkipExisting) && destination.m_handler->Exists(destination))
        return true;
    if (!destination.m_handler->Exists(destination))
        created.Add(destination); // before writing: a part-written file is ours too

    if (SameHandlers(source, destination))
    {
        source.m_error = kFileSystemErrorNone;
        if (source.m_handler->Copy(source, destination))
            return true;
        if (source.m_error != kFileSystemErrorNotSupported)
            return false;
    }
    return CopyFileThroughAccessors(source, destination);
}

// Removes what a copy created, newest first, each without recursion: a
// directory that holds anything the copy did not make stays. Items that are
// gone already count as removed.
bool RemoveCreated(const CreatedByCopy& created)
{
    bool ok = true;
    for (size_t i = created.items.size(); i-- > 0;)
    {
        const CreatedByCopy::Item& item = created.items[i];
        if (item.handler == nullptr)
        {
            ok = false;
            continue;
        }
        FileSystemEntry entry(item.path.c_str(), *item.handler);
        if (entry.m_handler != nullptr && entry.m_handler->Exists(entry) && !entry.m_handler->Delete(entry, false))
            ok = false;
    }
    return ok;
}

void LogMoveFailure(const char* format, LogMessageFlags flags, const FileSystemEntry& source,
                    const FileSystemEntry& destination, const char* backup, const char* file, int line)
{
    DebugStringToFile(Format(format, source.Path(), destination.Path(), backup), 0, file, line, flags);
}

// The first of "<destination>.bak", "<destination>.bak1", ... that nothing
// occupies, so that moving the destination there replaces nothing. False
// when every name is taken or none fits an entry.
bool ChooseBackup(const FileSystemEntry& destination, FileSystemEntry& backup)
{
    for (int attempt = 0; attempt < kBackupNameAttempts; ++attempt)
    {
        const core::string extension = attempt == 0 ? core::string("bak") : Format("bak%d", attempt);
        const core::string path = AppendPathNameExtension(core::string(destination.Path()), extension);
        if (!backup.Set(path.c_str()))
            return false;
        if (backup.m_handler == nullptr || !backup.m_handler->Exists(backup))
            return true;
    }
    return false;
}
} // namespace

bool FileSystemEntry::CopyTo(FileSystemEntry& destination, FileSystemCopyMoveFlags flags)
{
    CopyChain chain;
    CreatedByCopy created;
    return CopyEntry(*this, destination, flags, chain, created);
}

bool FileSystemEntry::Move(FileSystemEntry& destination, FileSystemCopyMoveFlags flags)
{
    if (m_handler == nullptr || destination.m_handler == nullptr)
        return false;

    if (SameHandlers(*this, destination))
    {
        if (m_handler->AtomicMove(*this, destination))
            return true;
        if (m_error != kFileSystemErrorNotSupported && m_error != kFileSystemErrorCrossDevice)
            return false;
    }
    else
        m_error = kFileSystemErrorCrossDevice;

    const bool needsBackup =
        (flags & (kCopyMoveFlagOverwrite | kCopyMoveFlagReplaceWithBackup)) == kCopyMoveFlagReplaceWithBackup &&
        destination.m_handler->Exists(destination);
    FileSystemEntry backup;
    if (needsBackup)
    {
        if (!ChooseBackup(destination, backup))
        {
            destination.m_error = kFileSystemErrorOther;
            return false;
        }
        if (!SameHandlers(destination, backup))
        {
            destination.m_error = kFileSystemErrorCrossDevice;
            return false;
        }
        if (!destination.m_handler->AtomicMove(destination, backup))
            return false;
        backup.m_handler->SetFlags(backup, kAllFileFlags, kFileFlagTemporary | kFileFlagDontIndex);
    }

    const bool moved = MoveByCopying(destination, flags);
    if (!needsBackup)
        return moved;

    if (moved)
    {
        if (backup.m_handler == nullptr || !backup.m_handler->Delete(backup, true))
            LogMoveFailure(kBackupNotDeletedMessage, kLogFlagError, *this, destination, "", __FILE__, __LINE__);
        return true;
    }
    if (SameHandlers(backup, destination))
    {
        if (backup.m_handler->AtomicMove(backup, destination))
            return false;
    }
    else
        backup.m_error = kFileSystemErrorCrossDevice;
    LogMoveFailure(kRollBackFailedMessage, kLogFlagError | kLogFlagFatal, *this, destination, backup.Path(), __FILE__,
                   __LINE__);
    return false;
}

bool FileSystemEntry::MoveByCopying(FileSystemEntry& destination, FileSystemCopyMoveFlags flags)
{
    if (m_handler == nullptr || destination.m_handler == nullptr)
        return false;

    CopyChain chain;
    CreatedByCopy created;
    if (!CopyEntry(*this, destination, flags, chain, created))
    {
        if (!RemoveCreated(created))
            LogMoveFailure(kCleanupFailedMessage, kLogFlagError, *this, destination, "", __FILE__, __LINE__);
        return false;
    }

    if (!m_handler->IsDir(*this))
    {
        if (m_handler->Delete(*this, false))
            return true;
        if (!RemoveCreated(created))
            LogMoveFailure(kCleanupFailedMessage, kLogFlagError, *this, destination, "", __FILE__, __LINE__);
        return false;
    }

    // The source tree is moved aside first, so that a deletion that stops
    // half-way leaves the source path free for the copy back.
    FileSystemEntry temporary;
    const core::string temporaryPath = AppendPathNameExtension(core::string(Path()), "tmp");
    if (temporary.Set(temporaryPath.c_str()) && SameHandlers(temporary, *this))
    {
        if (!m_handler->AtomicMove(*this, temporary))
        {
            if (m_error != kFileSystemErrorCrossDevice && m_error != kFileSystemErrorNotSupported)
            {
                if (!RemoveCreated(created))
                    LogMoveFailure(kCleanupFailedMessage, kLogFlagError, *this, destination, "", __FILE__, __LINE__);
                return false;
            }
            temporary = *this;
        }
    }
    else
    {
        m_error = kFileSystemErrorCrossDevice;
        temporary = *this;
    }

    if (temporary.m_handler != nullptr && temporary.m_handler->Delete(temporary, true))
        return true;

    m_error = temporary.m_error;
    CopyChain backChain;
    CreatedByCopy restored;
    if (!CopyEntry(destination, *this, kCopyMoveFlagSkipExisting, backChain, restored))
        LogMoveFailure(kRollBackFailedMessage, kLogFlagError | kLogFlagFatal, *this, destination, destination.Path(),
                       __FILE__, __LINE__);
    return false;
}
