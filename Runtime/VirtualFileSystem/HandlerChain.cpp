#include "Runtime/VirtualFileSystem/HandlerChain.h"

#include <algorithm>
#include <cstring>

void HandlerChain::PushHandler(FileSystemHandler* handler)
{
    m_Handlers.push_back(handler);
}

void HandlerChain::PopHandler(FileSystemHandler* handler)
{
    m_Handlers.erase(std::remove(m_Handlers.begin(), m_Handlers.end(), handler), m_Handlers.end());
}

void HandlerChain::ClearHandlers()
{
    m_Handlers.clear();
}

HandlerChain& HandlerChain::First(FileSystemHandler* handler)
{
    m_Handlers.clear();
    m_Handlers.push_back(handler);
    return *this;
}

HandlerChain& HandlerChain::Then(FileSystemHandler* handler)
{
    m_Handlers.push_back(handler);
    return *this;
}

// Asks the handlers in turn (last added first) until one succeeds; the
// entry data is passed on as it is, so a handler whose Open accepts it
// takes it over.
#define CHAIN_FIRST_SUCCESS(call)                                                                    \
    for (HandlerList::const_reverse_iterator it = m_Handlers.rbegin(); it != m_Handlers.rend(); ++it) \
    {                                                                                                \
        FileSystemHandler* handler = *it;                                                            \
        if (call)                                                                                    \
            return true;                                                                             \
    }                                                                                                \
    return false

bool HandlerChain::Open(FileEntryData& entry, FilePermission permission, FileAutoBehavior behavior)
{
    CHAIN_FIRST_SUCCESS(handler->Open(entry, permission, behavior));
}

bool HandlerChain::Read(FileEntryData&, uint64_t, uint64_t, void*, uint64_t*)
{
    return false;
}

bool HandlerChain::Read(FileEntryData&, uint64_t, void*, uint64_t*)
{
    return false;
}

bool HandlerChain::Write(FileEntryData&, uint64_t, uint64_t, const void*, uint64_t*)
{
    return false;
}

bool HandlerChain::Write(FileEntryData&, uint64_t, const void*, uint64_t*)
{
    return false;
}

bool HandlerChain::Close(FileEntryData&)
{
    return true;
}

bool HandlerChain::Seek(FileEntryData&, int64_t, FileOrigin)
{
    return false;
}

uint64_t HandlerChain::Position(const FileEntryData&) const
{
    return 0;
}

bool HandlerChain::SetLength(FileEntryData&, uint64_t)
{
    return false;
}

FileSystemHandler* HandlerChain::Owner(const FileEntryData& entry) const
{
    for (HandlerList::const_reverse_iterator it = m_Handlers.rbegin(); it != m_Handlers.rend(); ++it)
        if ((*it)->Exists(entry))
            return *it;
    return nullptr;
}

uint64_t HandlerChain::Size(const FileEntryData& entry) const
{
    FileSystemHandler* owner = Owner(entry);
    return owner != nullptr ? owner->Size(entry) : 0;
}

bool HandlerChain::CanHandle(const char* path) const
{
    CHAIN_FIRST_SUCCESS(handler->CanHandle(path));
}

core::string HandlerChain::ToAbsolute(const char* path) const
{
    const size_t length = strlen(path);
    for (HandlerList::const_reverse_iterator it = m_Handlers.rbegin(); it != m_Handlers.rend(); ++it)
    {
        core::string absolute = (*it)->ToAbsolute(path);
        if (absolute.size() != length || memcmp(absolute.c_str(), path, length) != 0)
            return absolute;
    }
    return core::string(path, length);
}

bool HandlerChain::IsAbsoluteFilePath(const char* path) const
{
    CHAIN_FIRST_SUCCESS(handler->IsAbsoluteFilePath(path));
}

void HandlerChain::InitializeFileEntry(FileEntryData& entry)
{
    entry.m_handler = this;
    entry.m_dataHandler = this;
}

void HandlerChain::DestroyFileEntry(FileEntryData&)
{
}

const char* HandlerChain::Name() const
{
    return "Chain";
}

bool HandlerChain::Parent(const FileEntryData& entry, core::string& parentPath) const
{
    CHAIN_FIRST_SUCCESS(handler->Parent(entry, parentPath));
}

const char* HandlerChain::Filename(const FileEntryData& entry) const
{
    for (HandlerList::const_reverse_iterator it = m_Handlers.rbegin(); it != m_Handlers.rend(); ++it)
        if (const char* name = (*it)->Filename(entry))
            return name;
    return nullptr;
}

bool HandlerChain::IsDir(const FileEntryData& entry) const
{
    FileSystemHandler* owner = Owner(entry);
    return owner != nullptr && owner->IsDir(entry);
}

bool HandlerChain::IsHidden(const FileEntryData& entry) const
{
    FileSystemHandler* owner = Owner(entry);
    return owner != nullptr && owner->IsHidden(entry);
}

bool HandlerChain::IsSymLink(const FileEntryData& entry) const
{
    FileSystemHandler* owner = Owner(entry);
    return owner != nullptr && owner->IsSymLink(entry);
}

DateTime HandlerChain::LastModified(const FileEntryData& entry) const
{
    FileSystemHandler* owner = Owner(entry);
    return owner != nullptr ? owner->LastModified(entry) : DateTime();
}

bool HandlerChain::IsLocked(const FileEntryData& entry)
{
    CHAIN_FIRST_SUCCESS(handler->IsLocked(entry));
}

bool HandlerChain::HasFastHash(const FileEntryData& entry, Hash128& hash)
{
    CHAIN_FIRST_SUCCESS(handler->HasFastHash(entry, hash));
}

bool HandlerChain::SetFlags(FileEntryData& entry, uint32_t mask, uint32_t flags)
{
    CHAIN_FIRST_SUCCESS(handler->SetFlags(entry, mask, flags));
}

bool HandlerChain::CreateAsFile(FileEntryData& entry)
{
    CHAIN_FIRST_SUCCESS(handler->CreateAsFile(entry));
}

bool HandlerChain::CreateAsDir(FileEntryData& entry)
{
    CHAIN_FIRST_SUCCESS(handler->CreateAsDir(entry));
}

bool HandlerChain::Delete(FileEntryData& entry, bool recursive)
{
    CHAIN_FIRST_SUCCESS(handler->Delete(entry, recursive));
}

bool HandlerChain::MoveToTrash(FileEntryData& entry)
{
    for (HandlerList::const_reverse_iterator it = m_Handlers.rbegin(); it != m_Handlers.rend(); ++it)
        if ((*it)->MoveToTrash(entry))
            return true;
    // Without a trash anywhere the answer is the base class's, not a delete.
    return FileSystemHandler::MoveToTrash(entry);
}

bool HandlerChain::Target(const FileEntryData& entry, FileSystemEntry& target) const
{
    CHAIN_FIRST_SUCCESS(handler->Target(entry, target));
}

bool HandlerChain::Lock(FileEntryData& entry, FileLockMode mode)
{
    CHAIN_FIRST_SUCCESS(handler->Lock(entry, mode));
}

bool HandlerChain::Copy(FileEntryData& source, FileEntryData& destination)
{
    CHAIN_FIRST_SUCCESS(handler->Copy(source, destination));
}

bool HandlerChain::AtomicMove(FileEntryData& source, FileEntryData& destination)
{
    CHAIN_FIRST_SUCCESS(handler->AtomicMove(source, destination));
}

KavexGUID HandlerChain::GetAssetGUID(const FileEntryData& entry) const
{
    for (HandlerList::const_reverse_iterator it = m_Handlers.rbegin(); it != m_Handlers.rend(); ++it)
    {
        const KavexGUID guid = (*it)->GetAssetGUID(entry);
        if (guid.IsValid())
            return guid;
    }
    return KavexGUID();
}

bool HandlerChain::MakeLocal(FileEntryData& entry, bool flag)
{
    CHAIN_FIRST_SUCCESS(handler->MakeLocal(entry, flag));
}

bool HandlerChain::Enumerate(const char* path, dynamic_array<FileEntryInfo>* list, bool recursive, void** cookie,
                             FileEnumerationFlag flags) const
{
    bool any = false;
    for (HandlerList::const_reverse_iterator it = m_Handlers.rbegin(); it != m_Handlers.rend(); ++it)
        any = (*it)->Enumerate(path, list, recursive, cookie, flags) || any;
    return any;
}

bool HandlerChain::Touch(FileEntryData&)
{
    return false;
}

bool HandlerChain::Exists(const FileEntryData& entry) const
{
    CHAIN_FIRST_SUCCESS(handler->Exists(entry));
}

#undef CHAIN_FIRST_SUCCESS
