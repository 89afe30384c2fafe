#include <algorithm>

#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/Remapper.h"
#include "Runtime/Serialize/SerializedFile.h"

// Closing files and the queries about a path as a whole. Closing a file
// never touches the instance-ID mapping: objects read again later keep
// their IDs; only RemoveObjectsFromPath drops a path's mappings.

namespace
{
struct UnloadingLoadLock
{
    explicit UnloadingLoadLock(PersistentManager& manager) : m_Manager(manager) { m_Manager.Lock(); }
    ~UnloadingLoadLock() { m_Manager.Unlock(); }
    UnloadingLoadLock(const UnloadingLoadLock&) = delete;
    UnloadingLoadLock& operator=(const UnloadingLoadLock&) = delete;
    PersistentManager& m_Manager;
};
} // namespace

void PersistentManager::UnloadNameSpaceInternal(int fileIndex)
{
    StreamNameSpace& nameSpace = m_Streams[fileIndex];
    if (nameSpace.stream != nullptr)
        nameSpace.stream->Release();
    nameSpace.stream = nullptr;
    m_GlobalToLocalNameSpace[fileIndex].clear();
    m_LocalToGlobalNameSpace[fileIndex].clear();
}

void PersistentManager::UnloadStream(const core::string& path, bool freeDestroyed)
{
    UnloadingLoadLock lock(*this);
    const int index = InsertPathNameInternal(path, false);
    if (index < 0 || m_Streams[index].stream == nullptr)
        return;
    if (freeDestroyed)
    {
        KAVEX_DELETE(m_Streams[index].destroyedIDs, kMemSerialization);
        m_Streams[index].destroyedIDs = nullptr;
    }
    UnloadNameSpaceInternal(index);
    Mutex::AutoLock streamLock(m_StreamLoadedPathsMutex);
    m_StreamLoadedPaths.erase(path);
}

void PersistentManager::UnloadStreams()
{
    UnloadingLoadLock lock(*this);
    for (size_t i = 0; i < m_Streams.size(); ++i)
        if (m_Streams[i].stream != nullptr)
            UnloadNameSpaceInternal(static_cast<int>(i));
}

void PersistentManager::UnloadNonDirtyStreams()
{
    UnloadingLoadLock lock(*this);
    int unloaded = 0;
    int stillLoaded = 0;
    for (size_t i = 0; i < m_Streams.size(); ++i)
    {
        StreamNameSpace& nameSpace = m_Streams[i];
        if (nameSpace.stream == nullptr)
            continue;
        // Stream-loaded files cannot be opened again from their path, and a
        // file with destroyed objects keeps the record of them.
        if (nameSpace.stream->IsStreamLoaded() || nameSpace.stream->IsMemoryFile() ||
            (nameSpace.destroyedIDs != nullptr && !nameSpace.destroyedIDs->empty()))
        {
            ++stillLoaded;
            continue;
        }
        KAVEX_DELETE(nameSpace.destroyedIDs, kMemSerialization);
        nameSpace.destroyedIDs = nullptr;
        UnloadNameSpaceInternal(static_cast<int>(i));
        ++unloaded;
    }
    printf_console("Unloading %d Unused Serialized files (Serialized files now loaded: %d)\n", unloaded, stillLoaded);
}

void PersistentManager::UnloadMemoryStreams()
{
    UnloadingLoadLock lock(*this);
    for (size_t i = 0; i < m_Streams.size(); ++i)
    {
        SerializedFile* file = m_Streams[i].stream;
        if (file != nullptr && (file->IsStreamLoaded() || file->IsMemoryFile()))
            UnloadNameSpaceInternal(static_cast<int>(i));
    }
    Mutex::AutoLock streamLock(m_StreamLoadedPathsMutex);
    m_StreamLoadedPaths.clear();
}

bool PersistentManager::RemoveObjectsFromPath(const core::string& path)
{
    UnloadingLoadLock lock(*this);
    const int index = InsertPathNameInternal(path, false);
    if (index < 0)
        return false;
    std::vector<int> removed;
    m_Remapper->RemoveCompleteSerializedFileIndex(index, removed);
    return true;
}

void PersistentManager::ResetHighestFileIDAtPath(const core::string& path)
{
    UnloadingLoadLock lock(*this);
    const int index = InsertPathNameInternal(path, true);
    m_Streams[index].highestID = 0;
}

bool PersistentManager::HasMemoryOrCachedSerializedFile(const core::string& path)
{
    Mutex::AutoLock streamLock(m_StreamLoadedPathsMutex);
    return m_StreamLoadedPaths.find(path) != m_StreamLoadedPaths.end();
}

bool PersistentManager::IsStreamLoaded(const core::string& path)
{
    UnloadingLoadLock lock(*this);
    const int index = InsertPathNameInternal(path, false);
    return index >= 0 && m_Streams[index].stream != nullptr;
}

void PersistentManager::GetAllFileIDs(const core::string& path, dynamic_array<int64_t>& ids)
{
    UnloadingLoadLock lock(*this);
    StreamNameSpace* nameSpace = GetStreamNameSpaceInternal(path);
    if (nameSpace == nullptr || nameSpace->stream == nullptr)
        return;
    const size_t start = ids.size();
    nameSpace->stream->GetAllFileIDs(ids);
    if (nameSpace->destroyedIDs == nullptr)
        return;
    const dynamic_array<int64_t>& destroyed = *nameSpace->destroyedIDs;
    int64_t* end = std::remove_if(ids.begin() + start, ids.end(),
                                  [&destroyed](int64_t id)
                                  { return std::find(destroyed.begin(), destroyed.end(), id) != destroyed.end(); });
    ids.resize_uninitialized(static_cast<size_t>(end - ids.begin()));
}

void PersistentManager::GetAllFileIDsAndTypesFromPath(const core::string& path, dynamic_array<int64_t>& ids,
                                                      dynamic_array<const Kavex::Type*>& types)
{
    UnloadingLoadLock lock(*this);
    StreamNameSpace* nameSpace = GetStreamNameSpaceInternal(path);
    if (nameSpace == nullptr || nameSpace->stream == nullptr)
        return;
    SerializedFile& file = *nameSpace->stream;
    dynamic_array<int64_t> all(kMemTempAlloc);
    file.GetAllFileIDs(all);
    ids.reserve(ids.size() + all.size());
    types.reserve(types.size() + all.size());
    for (int64_t id : all)
    {
        if (nameSpace->IsDestroyed(id))
            continue;
        ids.push_back(id);
        types.push_back(file.GetType(id));
    }
}

void PersistentManager::GetInstanceIDsAtPath(const core::string& path, std::set<int>* ids)
{
    UnloadingLoadLock lock(*this);
    const int index = InsertPathNameInternal(path, true);
    dynamic_array<int64_t> localIDs(kMemTempAlloc);
    GetAllFileIDs(path, localIDs);
    for (int64_t localID : localIDs)
    {
        const int id = m_Remapper->GetOrGenerateInstanceID(SerializedObjectIdentifier(index, localID));
        if (id != 0)
            ids->insert(id);
    }
    // Objects still mapped to the path whose stored data is gone count too.
    m_Remapper->GetAllLoadedObjectsForSerializedFileIndex(index, ids);
}

void PersistentManager::GetInstanceIDsAtPath(const core::string& path, std::vector<int>* ids)
{
    std::set<int> found;
    GetInstanceIDsAtPath(path, &found);
    ids->assign(found.begin(), found.end());
}

int PersistentManager::CountInstanceIDsAtPath(const core::string& path)
{
    std::set<int> found;
    GetInstanceIDsAtPath(path, &found);
    return static_cast<int>(found.size());
}

void PersistentManager::GetLoadedInstanceIDsAtPath(const core::string& path, std::set<int>* ids)
{
    UnloadingLoadLock lock(*this);
    const int index = InsertPathNameInternal(path, false);
    if (index < 0)
        return;
    m_Remapper->GetAllLoadedObjectsForSerializedFileIndex(index, ids);
}

void PersistentManager::GetLoadedInstanceIDsByFileID(int fileIndex, std::set<int>& ids)
{
    UnloadingLoadLock lock(*this);
    m_Remapper->GetAllLoadedObjectsForSerializedFileIndex(fileIndex, &ids);
}
