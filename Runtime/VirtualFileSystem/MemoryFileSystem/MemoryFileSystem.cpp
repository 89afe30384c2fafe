#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileSystem.h"

#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Utilities/PathNameNormalization.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFile.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileData.h"

ProfilerInformation gMemoryFileSystemOpenProfile("Loading.MemoryFileSystemOpen", kProfilerLoading,
                                                 ProfilerInformation::kNone);
ProfilerInformation gMemoryFileSystemCloseProfile("Loading.MemoryFileSystemClose", kProfilerLoading,
                                                  ProfilerInformation::kNone);
ProfilerInformation gMemoryFileSystemSizeProfile("Loading.MemoryFileSystemSize", kProfilerLoading,
                                                 ProfilerInformation::kNone);
ProfilerInformation gMemoryFileSystemReadProfile("Loading.MemoryFileSystemRead", kProfilerLoading,
                                                 ProfilerInformation::kNone);
ProfilerInformation gMemoryFileSystemWriteProfile("Loading.MemoryFileSystemWrite", kProfilerLoading,
                                                  ProfilerInformation::kNone);

namespace
{
// A sample of one marker around one handler operation.
class MemoryFileSystemSample
{
public:
    explicit MemoryFileSystemSample(ProfilerInformation& marker) : m_Marker(marker)
    {
        profiler_begin_object(&m_Marker, 0);
    }
    ~MemoryFileSystemSample() { profiler_end(&m_Marker); }

private:
    ProfilerInformation& m_Marker;
};

MemoryFile* OpenMemoryFileOf(const FileEntryData& entry)
{
    return static_cast<MemoryFile*>(entry.m_file);
}

void FoldAsciiToLower(core::string& text)
{
    for (size_t i = 0; i < text.length(); ++i)
    {
        char& c = text.begin()[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
}

bool KeyStartsWith(const core::string& text, const core::string& prefix)
{
    return text.length() >= prefix.length() && memcmp(text.c_str(), prefix.c_str(), prefix.length()) == 0;
}
} // namespace

MemoryFileSystem::MemoryFileSystem(const char* prefix) : m_Root(prefix, kMemString)
{
    if (!m_Root.empty() && m_Root.c_str()[m_Root.length() - 1] == '/')
        m_Root.resize(m_Root.length() - 1);
    FindNodeOrCreate("", true);
}

MemoryFileSystem::~MemoryFileSystem()
{
    for (NodeMap::value_type& entry : m_Nodes)
    {
        if (entry.second->data != nullptr)
            entry.second->data->Release();
        KAVEX_DELETE(entry.second, kMemFile);
    }
}

core::string MemoryFileSystem::GetRelativePath(const char* path) const
{
    core::string relative(SkipPathPrefix(path, m_Root.c_str(), m_Root.length(), false));
    if (!relative.empty() && relative.c_str()[relative.length() - 1] == '/')
        relative.resize(relative.length() - 1);
    return relative;
}

void MemoryFileSystem::GetRelativeCaseInsensitivePath(const char* path, core::string& outKey) const
{
    outKey = GetRelativePath(path);
    FoldAsciiToLower(outKey);
}

MemoryFileSystem::Node* MemoryFileSystem::FindNode(const char* path)
{
    core::string key;
    GetRelativeCaseInsensitivePath(path, key);
    NodeMap::iterator it = m_Nodes.find(key);
    return it != m_Nodes.end() ? it->second : nullptr;
}

const MemoryFileSystem::Node* MemoryFileSystem::FindNode(const char* path) const
{
    return const_cast<MemoryFileSystem*>(this)->FindNode(path);
}

MemoryFileSystem::Node* MemoryFileSystem::FindNodeOrCreate(const char* path, bool isDirectory)
{
    const core::string relative = GetRelativePath(path);
    core::string key = relative;
    FoldAsciiToLower(key);
    Node*& slot = m_Nodes[key];
    if (slot != nullptr)
        return slot;
    Node* node = KAVEX_NEW(Node, kMemFile)();
    node->data = isDirectory ? nullptr
                             : KAVEX_NEW(MultiBlocksMemoryFileData,
                                         kMemFile)(kMemFile, MultiBlocksMemoryFileData::kDefaultBlockSize);
    node->state = kNodeClosed;
    node->flags = 0;
    node->shared = false;
    if (relative != key)
        node->name = relative;
    slot = node;
    return node;
}

const char* MemoryFileSystem::DisplayPath(const NodeMap::value_type& entry)
{
    return entry.second->name.empty() ? entry.first.c_str() : entry.second->name.c_str();
}

void MemoryFileSystem::DeleteNode(NodeMap::iterator it)
{
    Node* node = it->second;
    if (node->data != nullptr)
        node->data->Release();
    KAVEX_DELETE(node, kMemFile);
    m_Nodes.erase(it);
}

bool MemoryFileSystem::IsBelow(const core::string& key, const core::string& directoryKey)
{
    if (directoryKey.empty())
        return !key.empty();
    return key.length() > directoryKey.length() && key.c_str()[directoryKey.length()] == '/' &&
           KeyStartsWith(key, directoryKey);
}

MemoryFileSystem::NodeMap::const_iterator MemoryFileSystem::FirstBelow(const core::string& key) const
{
    if (key.empty())
        return m_Nodes.upper_bound(key);
    // Keys below a directory form one run in key order, starting at the
    // directory's key followed by '/'.
    core::string start = key;
    start.push_back('/');
    return m_Nodes.lower_bound(start);
}

// ---------------------------------------------------------------------------
// Memory-specific operations

bool MemoryFileSystem::CreateFileFromData(const char* path, void* memory, size_t size, bool takeOwnership)
{
    Mutex::AutoLock lock(m_Mutex);
    Node* node = FindNodeOrCreate(path, true);
    if (node->data != nullptr)
        node->data->Release();
    node->data = KAVEX_NEW(SingleBlockMemoryFileData, kMemFile)(kMemFile, memory, size, takeOwnership);
    return true;
}

bool MemoryFileSystem::LockFileData(const char* path, void** outPointer, uint64_t* outSize)
{
    MemoryFileData* data = nullptr;
    core::string key;
    GetRelativeCaseInsensitivePath(path, key);
    {
        Mutex::AutoLock lock(m_Mutex);
        NodeMap::iterator it = m_Nodes.find(key);
        if (it == m_Nodes.end() || it->second->data == nullptr)
            return false;
        data = it->second->data;
        data->Retain();
    }
    void* bytes = nullptr;
    if (!data->Lock(&bytes))
    {
        data->Release();
        return false;
    }
    *outSize = data->Size();
    *outPointer = bytes;
    Mutex::AutoLock lock(m_LockedMutex);
    m_Locked.push_back(LockedData{key, bytes, data});
    return true;
}

bool MemoryFileSystem::UnlockFileData(const char* path, void** outPointer)
{
    core::string key;
    GetRelativeCaseInsensitivePath(path, key);
    MemoryFileData* data = nullptr;
    {
        Mutex::AutoLock lock(m_LockedMutex);
        for (size_t i = m_Locked.size(); i-- > 0;)
        {
            if (m_Locked[i].bytes == *outPointer && m_Locked[i].key == key)
            {
                data = m_Locked[i].data;
                m_Locked.erase(m_Locked.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        }
    }
    if (data == nullptr)
        return false;
    data->Unlock(*outPointer);
    data->Release();
    return true;
}

int MemoryFileSystem::GetFileRefCount(const char* path) const
{
    Mutex::AutoLock lock(m_Mutex);
    const Node* node = FindNode(path);
    return node != nullptr && node->data != nullptr ? node->data->GetRefCount() : 0;
}

bool MemoryFileSystem::IsEmpty() const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Nodes.size() == 1;
}

// ---------------------------------------------------------------------------
// File access

bool MemoryFileSystem::Open(FileEntryData& entry, FilePermission permission, FileAutoBehavior)
{
    MemoryFileSystemSample sample(gMemoryFileSystemOpenProfile);
    if (permission < kReadPermission || permission > kAppendPermission)
        return false;

    MemoryFile* file = nullptr;
    {
        Mutex::AutoLock lock(m_Mutex);
        if (permission == kReadPermission)
        {
            Node* node = FindNode(entry.m_path);
            if (node != nullptr && (node->data == nullptr || node->state != kNodeOpenForWriting))
            {
                node->state = kNodeOpenForReading;
                file = KAVEX_NEW(MemoryFile, kMemFile)(kMemFile, node->data, kReadPermission);
            }
        }
        else
        {
            Node* node = FindNodeOrCreate(entry.m_path, false);
            if (node->data != nullptr && node->state != kNodeOpenForWriting)
            {
                if (node->shared)
                {
                    MemoryFileData* clone = node->data->Clone();
                    node->data->Release();
                    node->data = clone;
                    node->shared = false;
                }
                node->state = kNodeOpenForWriting;
                file = KAVEX_NEW(MemoryFile, kMemFile)(kMemFile, node->data, permission);
                bool prepared = true;
                if (permission == kWritePermission)
                    prepared = file->SetLength(0);
                else if (permission == kAppendPermission)
                    prepared = file->Seek(0, kFileOriginEnd);
                if (!prepared)
                    file->Close();
            }
        }
    }

    if (file == nullptr)
        return false;
    if (!file->IsOpen())
    {
        KAVEX_DELETE(file, kMemFile);
        entry.m_error = kFileSystemErrorOther;
        return false;
    }
    entry.m_handler = this;
    entry.m_dataHandler = this;
    entry.m_file = file;
    return true;
}

bool MemoryFileSystem::Read(FileEntryData& entry, uint64_t offset, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    MemoryFileSystemSample sample(gMemoryFileSystemReadProfile);
    MemoryFile* file = OpenMemoryFileOf(entry);
    return file != nullptr && file->Read(offset, size, buffer, bytesRead);
}

bool MemoryFileSystem::Read(FileEntryData& entry, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    MemoryFileSystemSample sample(gMemoryFileSystemReadProfile);
    MemoryFile* file = OpenMemoryFileOf(entry);
    return file != nullptr && file->Read(size, buffer, bytesRead);
}

bool MemoryFileSystem::Write(FileEntryData& entry, uint64_t offset, uint64_t size, const void* buffer,
                             uint64_t* bytesWritten)
{
    MemoryFileSystemSample sample(gMemoryFileSystemWriteProfile);
    MemoryFile* file = OpenMemoryFileOf(entry);
    return file != nullptr && file->Write(offset, size, buffer, bytesWritten);
}

bool MemoryFileSystem::Write(FileEntryData& entry, uint64_t size, const void* buffer, uint64_t* bytesWritten)
{
    MemoryFileSystemSample sample(gMemoryFileSystemWriteProfile);
    MemoryFile* file = OpenMemoryFileOf(entry);
    return file != nullptr && file->Write(size, buffer, bytesWritten);
}

bool MemoryFileSystem::Close(FileEntryData& entry)
{
    MemoryFileSystemSample sample(gMemoryFileSystemCloseProfile);
    MemoryFile* file = OpenMemoryFileOf(entry);
    if (file == nullptr)
        return true;
    KAVEX_DELETE(file, kMemFile);
    entry.m_file = nullptr;
    entry.m_error = kFileSystemErrorNone;

    Mutex::AutoLock lock(m_Mutex);
    Node* node = FindNode(entry.m_path);
    if (node != nullptr && (node->data == nullptr || node->data->GetRefCount() == 1))
        node->state = kNodeClosed;
    return true;
}

bool MemoryFileSystem::Seek(FileEntryData& entry, int64_t offset, FileOrigin origin)
{
    MemoryFile* file = OpenMemoryFileOf(entry);
    return file != nullptr && file->Seek(offset, origin);
}

uint64_t MemoryFileSystem::Position(const FileEntryData& entry) const
{
    const MemoryFile* file = OpenMemoryFileOf(entry);
    return file != nullptr ? file->Position() : 0;
}

bool MemoryFileSystem::SetLength(FileEntryData& entry, uint64_t length)
{
    MemoryFile* file = OpenMemoryFileOf(entry);
    return file != nullptr && file->SetLength(length);
}

uint64_t MemoryFileSystem::Size(const FileEntryData& entry) const
{
    MemoryFileSystemSample sample(gMemoryFileSystemSizeProfile);
    const MemoryFile* file = OpenMemoryFileOf(entry);
    if (file != nullptr)
        return file->Size();
    Mutex::AutoLock lock(m_Mutex);
    const Node* node = FindNode(entry.m_path);
    return node != nullptr && node->data != nullptr ? node->data->Size() : 0;
}

// ---------------------------------------------------------------------------
// Paths and queries

bool MemoryFileSystem::CanHandle(const char* path) const
{
    return strstr(path, m_Root.c_str()) != nullptr;
}

core::string MemoryFileSystem::ToAbsolute(const char* path) const
{
    return AppendPathName(m_Root, core::string(path));
}

bool MemoryFileSystem::IsAbsoluteFilePath(const char* path) const
{
    return strncmp(path, m_Root.c_str(), m_Root.length()) == 0;
}

void MemoryFileSystem::InitializeFileEntry(FileEntryData& entry)
{
    entry.m_handler = this;
    entry.m_dataHandler = this;
}

void MemoryFileSystem::DestroyFileEntry(FileEntryData&) {}

bool MemoryFileSystem::Parent(const FileEntryData& entry, core::string& parentPath) const
{
    parentPath = DeleteLastPathNameComponent(core::string(entry.m_path));
    Mutex::AutoLock lock(m_Mutex);
    return FindNode(parentPath.c_str()) != nullptr;
}

const char* MemoryFileSystem::Filename(const FileEntryData& entry) const
{
    const char* slash = strrchr(entry.m_path, '/');
    if (slash == nullptr)
        slash = strrchr(entry.m_path, '\\');
    return slash != nullptr ? slash + 1 : entry.m_path;
}

bool MemoryFileSystem::IsDir(const FileEntryData& entry) const
{
    Mutex::AutoLock lock(m_Mutex);
    const Node* node = FindNode(entry.m_path);
    return node != nullptr && node->data == nullptr;
}

bool MemoryFileSystem::IsHidden(const FileEntryData& entry) const
{
    Mutex::AutoLock lock(m_Mutex);
    const Node* node = FindNode(entry.m_path);
    return node != nullptr && (node->flags & kFileFlagHidden) != 0;
}

bool MemoryFileSystem::IsSymLink(const FileEntryData&) const
{
    return false;
}

DateTime MemoryFileSystem::LastModified(const FileEntryData& entry) const
{
    Mutex::AutoLock lock(m_Mutex);
    const Node* node = FindNode(entry.m_path);
    return node != nullptr ? node->lastModified : DateTime();
}

bool MemoryFileSystem::IsLocked(const FileEntryData& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    const Node* node = FindNode(entry.m_path);
    return node != nullptr && node->data != nullptr && node->state == kNodeOpenForWriting;
}

bool MemoryFileSystem::HasFastHash(const FileEntryData&, Hash128&)
{
    return false;
}

bool MemoryFileSystem::SetFlags(FileEntryData& entry, uint32_t mask, uint32_t flags)
{
    Mutex::AutoLock lock(m_Mutex);
    Node* node = FindNode(entry.m_path);
    if (node == nullptr)
        return false;
    node->flags = (node->flags & ~mask) | flags;
    return true;
}

bool MemoryFileSystem::CreateAsFile(FileEntryData& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    if (FindNode(entry.m_path) != nullptr)
        return false;
    FindNodeOrCreate(entry.m_path, false);
    return true;
}

bool MemoryFileSystem::CreateAsDir(FileEntryData& entry)
{
    const core::string path = StandardizePathName(core::string(entry.m_path));
    Mutex::AutoLock lock(m_Mutex);
    if (FindNode(path.c_str()) != nullptr)
        return false;
    FindNodeOrCreate(path.c_str(), true);
    return true;
}

bool MemoryFileSystem::Delete(FileEntryData& entry, bool recursive)
{
    core::string key;
    GetRelativeCaseInsensitivePath(entry.m_path, key);
    if (key.empty())
        return false;
    Mutex::AutoLock lock(m_Mutex);
    NodeMap::iterator it = m_Nodes.find(key);
    if (it == m_Nodes.end())
        return false;
    if (it->second->data == nullptr)
    {
        NodeMap::iterator below = m_Nodes.lower_bound(key + "/");
        const bool hasChildren = below != m_Nodes.end() && IsBelow(below->first, key);
        if (hasChildren && !recursive)
            return false;
        while (below != m_Nodes.end() && IsBelow(below->first, key))
        {
            NodeMap::iterator next = below;
            ++next;
            DeleteNode(below);
            below = next;
        }
    }
    DeleteNode(it);
    return true;
}

bool MemoryFileSystem::MoveToTrash(FileEntryData&)
{
    return false;
}

bool MemoryFileSystem::Target(const FileEntryData&, FileSystemEntry&) const
{
    return false;
}

bool MemoryFileSystem::Lock(FileEntryData&, FileLockMode)
{
    Mutex::AutoLock lock(m_Mutex);
    return false;
}

bool MemoryFileSystem::Copy(FileEntryData& source, FileEntryData& destination)
{
    Mutex::AutoLock lock(m_Mutex);
    Node* from = FindNode(source.m_path);
    if (from == nullptr || from->data == nullptr || from->state == kNodeOpenForWriting)
        return false;
    // A destination open for writing is refused as a move refuses it: its
    // writer would keep the replaced data and leave it marked open.
    Node* existing = FindNode(destination.m_path);
    if (existing != nullptr && existing->data != nullptr && existing->state == kNodeOpenForWriting)
        return false;

    Node* to = FindNodeOrCreate(destination.m_path, true);
    from->data->Retain();
    if (to->data != nullptr)
        to->data->Release();
    to->data = from->data;
    from->shared = true;
    to->shared = true;
    return true;
}

bool MemoryFileSystem::AtomicMove(FileEntryData& source, FileEntryData& destination)
{
    core::string fromKey;
    GetRelativeCaseInsensitivePath(source.m_path, fromKey);
    if (fromKey.empty())
        return false;

    Mutex::AutoLock lock(m_Mutex);
    if (IsDir(destination))
        return false;
    NodeMap::iterator fromIt = m_Nodes.find(fromKey);
    if (fromIt == m_Nodes.end())
        return false;
    const Node* existing = FindNode(destination.m_path);
    if (existing == fromIt->second)
        return false;
    if (existing != nullptr && existing->data != nullptr && existing->state == kNodeOpenForWriting)
        return false;
    // A tree moved below itself would be walked while it is being made.
    core::string toKey;
    GetRelativeCaseInsensitivePath(destination.m_path, toKey);
    if (IsBelow(toKey, fromKey))
        return false;

    // What moves: the source, then everything below it in key order, each
    // with its key and its display path.
    struct Moving
    {
        core::string key;
        core::string displayPath;
    };
    std::vector<Moving> moving;
    moving.push_back(Moving{fromKey, core::string(DisplayPath(*fromIt))});
    if (fromIt->second->data == nullptr)
    {
        for (NodeMap::const_iterator it = FirstBelow(fromKey); it != m_Nodes.end() && IsBelow(it->first, fromKey); ++it)
            moving.push_back(Moving{it->first, core::string(DisplayPath(*it))});
    }
    for (const Moving& m : moving)
    {
        const Node* node = m_Nodes[m.key];
        if (node->data != nullptr && node->state == kNodeOpenForWriting)
            return false;
    }

    const core::string toPath(destination.m_path);
    const core::string& fromDisplay = moving.front().displayPath;
    for (size_t i = 0; i < moving.size(); ++i)
    {
        const core::string newPath =
            i == 0 ? toPath : ReplaceDirectoryInPath(moving[i].displayPath, fromDisplay, toPath);
        NodeMap::iterator oldIt = m_Nodes.find(moving[i].key);
        Node* old = oldIt->second;
        Node* target = FindNode(newPath.c_str());
        if (target != nullptr && target->data != nullptr)
        {
            target->data->Release();
            target->shared = false;
        }
        if (target == nullptr)
            target = FindNodeOrCreate(newPath.c_str(), true);
        target->data = old->data;
        target->lastModified = old->lastModified;
        target->flags = old->flags;
        target->shared = old->shared;
        old->data = nullptr;
        DeleteNode(oldIt);
    }
    return true;
}

KavexGUID MemoryFileSystem::GetAssetGUID(const FileEntryData&) const
{
    return KavexGUID();
}

bool MemoryFileSystem::MakeLocal(FileEntryData&, bool)
{
    return false;
}

bool MemoryFileSystem::Enumerate(const char* path, dynamic_array<FileEntryInfo>* list, bool recursive, void**,
                                 FileEnumerationFlag flags) const
{
    const bool absolute = IsAbsoluteFilePath(path);
    core::string key;
    GetRelativeCaseInsensitivePath(path, key);

    Mutex::AutoLock lock(m_Mutex);
    if (!key.empty() && m_Nodes.find(key) == m_Nodes.end())
        return false;
    bool everyPathFit = true;
    const size_t childStart = key.empty() ? 0 : key.length() + 1;
    for (NodeMap::const_iterator it = FirstBelow(key); it != m_Nodes.end() && IsBelow(it->first, key); ++it)
    {
        if (!recursive && it->first.find('/', childStart) != core::string::npos)
            continue;
        core::string listed = absolute ? m_Root + "/" : core::string();
        listed += DisplayPath(*it);
        const bool isDir = it->second->data == nullptr;
        if (IsSkippedByEnumerationFlags(GetLastPathNameComponent(listed).c_str(), isDir, false, flags))
            continue;
        FileEntryInfo info;
        // A path that does not fit is left out, never cut.
        if (!CopyPathToBuffer(info.m_path, listed.c_str(), listed.length()))
        {
            everyPathFit = false;
            continue;
        }
        info.m_lastModified = it->second->lastModified;
        info.m_isDir = isDir;
        info.m_isSymLink = false;
        info.m_isHidden = false;
        list->push_back(info);
    }
    return everyPathFit;
}

bool MemoryFileSystem::Touch(FileEntryData&)
{
    Mutex::AutoLock lock(m_Mutex);
    return false;
}

bool MemoryFileSystem::Exists(const FileEntryData& entry) const
{
    Mutex::AutoLock lock(m_Mutex);
    return FindNode(entry.m_path) != nullptr;
}
