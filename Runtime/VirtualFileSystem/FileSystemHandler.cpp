#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

#include <cstring>

bool FileSystemHandler::NotSupported(const FileEntryData& entry)
{
    entry.m_error = kFileSystemErrorNotSupported;
    return false;
}

bool FileSystemHandler::Parent(const FileEntryData&, core::string&) const
{
    return false;
}

const char* FileSystemHandler::Filename(const FileEntryData&) const
{
    return nullptr;
}

bool FileSystemHandler::IsHidden(const FileEntryData& entry) const
{
    return NotSupported(entry);
}

bool FileSystemHandler::IsSymLink(const FileEntryData& entry) const
{
    return NotSupported(entry);
}

DateTime FileSystemHandler::LastModified(const FileEntryData& entry) const
{
    NotSupported(entry);
    return DateTime();
}

bool FileSystemHandler::IsLocked(const FileEntryData& entry)
{
    return NotSupported(entry);
}

bool FileSystemHandler::HasFastHash(const FileEntryData&, Hash128&)
{
    return false;
}

bool FileSystemHandler::SetFlags(FileEntryData&, uint32_t, uint32_t)
{
    return false;
}

bool FileSystemHandler::CreateAsFile(FileEntryData&)
{
    return false;
}

bool FileSystemHandler::MoveToTrash(FileEntryData& entry)
{
    // Deleting instead would lose what the caller meant to keep.
    return NotSupported(entry);
}

bool FileSystemHandler::Target(const FileEntryData& entry, FileSystemEntry&) const
{
    return NotSupported(entry);
}

bool FileSystemHandler::Lock(FileEntryData& entry, FileLockMode)
{
    return NotSupported(entry);
}

bool FileSystemHandler::Copy(FileEntryData& source, FileEntryData&)
{
    return NotSupported(source);
}

bool FileSystemHandler::AtomicMove(FileEntryData& source, FileEntryData&)
{
    return NotSupported(source);
}

KavexGUID FileSystemHandler::GetAssetGUID(const FileEntryData&) const
{
    return KavexGUID();
}

bool FileSystemHandler::MakeLocal(FileEntryData& entry, bool)
{
    return NotSupported(entry);
}

bool FileSystemHandler::Touch(FileEntryData& entry)
{
    return NotSupported(entry);
}

bool FileSystemHandler::CreateFileWithContentAtomically(const FileEntryData& entry, const void*, uint64_t) const
{
    return NotSupported(entry);
}

namespace
{
bool ListedNameEqualsIgnoringCase(const char* a, const char* b)
{
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
    {
        char x = *a;
        char y = *b;
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return *a == *b;
}
} // namespace

bool IsSkippedByEnumerationFlags(const char* name, bool isDir, bool isHidden, FileEnumerationFlag flags)
{
    const uint32_t bits = flags;
    if (isDir)
    {
        if (bits & (isHidden ? kSkipHiddenDirectories : kSkipDirectories))
            return true;
    }
    else if (bits & (isHidden ? kSkipHiddenFiles : kSkipFiles))
        return true;

    const size_t length = strlen(name);
    if ((bits & kSkipBlacklist) &&
        (name[0] == '.' || ListedNameEqualsIgnoringCase(name, "cvs") || (length > 0 && name[length - 1] == '~')))
        return true;
    if ((bits & kSkipTmp) && !isDir && length >= 4 && ListedNameEqualsIgnoringCase(name + length - 4, ".tmp"))
        return true;
    return false;
}
