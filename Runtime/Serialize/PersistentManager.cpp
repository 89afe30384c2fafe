#include "Runtime/Serialize/PersistentManager.h"

#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
PersistentManager* gPersistentManager = nullptr;
// After the object registry (order 0), before the classes are numbered.
RegisterRuntimeInitializeAndCleanup gPersistentManagerInitializer(PersistentManager::StaticInitialize,
                                                                  PersistentManager::StaticDestroy, 1);
} // namespace

PersistentManager& GetPersistentManager()
{
    if (gPersistentManager == nullptr)
        PersistentManager::StaticInitialize(nullptr);
    return *gPersistentManager;
}

void PersistentManager::StaticInitialize(void*)
{
    if (gPersistentManager == nullptr)
        gPersistentManager = KAVEX_NEW(PersistentManager, kMemSerialization)();
}

void PersistentManager::StaticDestroy(void*)
{
    KAVEX_DELETE(gPersistentManager, kMemSerialization);
    gPersistentManager = nullptr;
}

PersistentManager::PersistentManager() : m_Files(kMemSerialization), m_NextInstanceID(2), m_ReadCount(0) {}

PersistentManager::~PersistentManager()
{
    for (File* file : m_Files)
        KAVEX_DELETE(file, kMemSerialization);
}

int PersistentManager::FindFile(const core::string& path) const
{
    for (size_t i = 0; i < m_Files.size(); ++i)
        if (m_Files[i] != nullptr && m_Files[i]->path == path)
            return static_cast<int>(i);
    return -1;
}

int PersistentManager::GetInstanceIDFromPathAndFileID(const core::string& path, int64_t fileID)
{
    if (fileID == 0)
        return 0;
    Mutex::AutoLock lock(m_Mutex);
    int fileIndex = FindFile(path);
    if (fileIndex < 0)
    {
        File* file = KAVEX_NEW(File, kMemSerialization)();
        file->path = path;
        m_Files.push_back(file);
        fileIndex = static_cast<int>(m_Files.size() - 1);
    }
    const std::pair<int, int64_t> key(fileIndex, fileID);
    std::map<std::pair<int, int64_t>, int>::const_iterator found = m_IDs.find(key);
    if (found != m_IDs.end())
        return found->second;
    // Positive and even, like the engine's file objects; never -1 or -2.
    const int instanceID = m_NextInstanceID;
    m_NextInstanceID += 2;
    m_IDs[key] = instanceID;
    m_Associations[instanceID] = Association{fileIndex, fileID};
    return instanceID;
}

bool PersistentManager::WriteObject(Object& object)
{
    Mutex::AutoLock lock(m_Mutex);
    std::map<int, Association>::const_iterator association = m_Associations.find(object.GetInstanceID());
    if (association == m_Associations.end())
        return false;
    StoredObject& stored = m_Files[association->second.fileIndex]->objects[association->second.fileID];
    stored.persistentTypeID = object.GetType()->GetPersistentTypeID();
    stored.bytes.clear();
    StreamedBinaryWrite<false> writer(stored.bytes);
    object.VirtualRedirectTransfer(writer);
    if (!object.IsPersistent())
        object.SetIsPersistent(true);
    return true;
}

void PersistentManager::ForgetFile(const core::string& path)
{
    Mutex::AutoLock lock(m_Mutex);
    const int fileIndex = FindFile(path);
    if (fileIndex < 0)
        return;
    for (std::map<int, Association>::iterator it = m_Associations.begin(); it != m_Associations.end();)
    {
        if (it->second.fileIndex == fileIndex)
        {
            m_IDs.erase(std::make_pair(fileIndex, it->second.fileID));
            it = m_Associations.erase(it);
        }
        else
            ++it;
    }
    // The slot stays so that the file indices of other files do not move.
    KAVEX_DELETE(m_Files[fileIndex], kMemSerialization);
    m_Files[fileIndex] = nullptr;
}

bool PersistentManager::ReadStored(int instanceID, int& persistentTypeID, dynamic_array<uint8_t>& bytes)
{
    Mutex::AutoLock lock(m_Mutex);
    std::map<int, Association>::const_iterator association = m_Associations.find(instanceID);
    if (association == m_Associations.end())
        return false;
    const File* file = m_Files[association->second.fileIndex];
    std::map<int64_t, StoredObject>::const_iterator stored = file->objects.find(association->second.fileID);
    if (stored == file->objects.end())
        return false;
    persistentTypeID = stored->second.persistentTypeID;
    bytes = stored->second.bytes;
    return true;
}

Object* PersistentManager::ReadObject(int instanceID, AwakeFromLoadMode)
{
    if (instanceID <= 0)
        return nullptr;
    if (Object* live = Object::IDToPointer(instanceID))
        return live;
    int persistentTypeID = -1;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if (!ReadStored(instanceID, persistentTypeID, bytes))
        return nullptr;
    const Kavex::Type* type = Kavex::Type::FindTypeByPersistentTypeID(persistentTypeID);
    Object* object = Object::Produce(type, instanceID, kMemBaseObject, kObjectCreationNonMainThread);
    if (object == nullptr)
        return nullptr;
    object->Reset();
    StreamedBinaryRead<false> reader(bytes.data(), bytes.size());
    object->VirtualRedirectTransfer(reader);
    object->SetIsPersistent(true);
    Object::RegisterInstanceID(object);
    object->AwakeFromLoad(kDidLoadFromDisk);
    ++m_ReadCount;
    return object;
}

bool PersistentManager::IsObjectAvailable(int instanceID)
{
    Mutex::AutoLock lock(m_Mutex);
    std::map<int, Association>::const_iterator association = m_Associations.find(instanceID);
    if (association == m_Associations.end())
        return false;
    const File* file = m_Files[association->second.fileIndex];
    return file->objects.find(association->second.fileID) != file->objects.end();
}

Object* PersistentManager::GetPartiallyLoadedObject(int)
{
    return nullptr;
}

Object* PersistentManager::PreallocateObjectThreaded(int instanceID)
{
    return Object::IDToPointerThreadSafe(instanceID);
}

bool PersistentManager::InstanceIDToLocalSerializedObjectIdentifier(int instanceID,
                                                                    LocalSerializedObjectIdentifier& identifier)
{
    Mutex::AutoLock lock(m_Mutex);
    std::map<int, Association>::const_iterator association = m_Associations.find(instanceID);
    if (instanceID == 0 || association == m_Associations.end())
    {
        identifier = LocalSerializedObjectIdentifier();
        return false;
    }
    identifier.localSerializedFileIndex = association->second.fileIndex + 1;
    identifier.localIdentifierInFile = association->second.fileID;
    return true;
}

bool PersistentManager::LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier& identifier,
                                                                    int& instanceID)
{
    instanceID = 0;
    const int fileIndex = identifier.localSerializedFileIndex - 1;
    if (fileIndex < 0 || identifier.localIdentifierInFile == 0)
        return false;
    Mutex::AutoLock lock(m_Mutex);
    if (static_cast<size_t>(fileIndex) >= m_Files.size() || m_Files[fileIndex] == nullptr)
        return false;
    std::map<std::pair<int, int64_t>, int>::const_iterator found =
        m_IDs.find(std::make_pair(fileIndex, identifier.localIdentifierInFile));
    if (found == m_IDs.end())
        return false;
    instanceID = found->second;
    return true;
}

void PersistentManager::MakeObjectUnpersistent(int instanceID, UnpersistMode mode)
{
    Object* live = Object::IDToPointer(instanceID);
    if (live != nullptr && !live->IsPersistent())
        return;
    {
        Mutex::AutoLock lock(m_Mutex);
        std::map<int, Association>::iterator association = m_Associations.find(instanceID);
        if (association != m_Associations.end())
        {
            if (mode == kDestroyFromFile)
                m_Files[association->second.fileIndex]->objects.erase(association->second.fileID);
            m_IDs.erase(std::make_pair(association->second.fileIndex, association->second.fileID));
            m_Associations.erase(association);
        }
    }
    if (live != nullptr)
        live->SetIsPersistent(false);
}

int PersistentManager::LoadFileCompletely(const core::string& path)
{
    dynamic_array<int> ids(kMemTempAlloc);
    {
        Mutex::AutoLock lock(m_Mutex);
        const int fileIndex = FindFile(path);
        if (fileIndex < 0)
            return 1;
        for (const auto& stored : m_Files[fileIndex]->objects)
        {
            std::map<std::pair<int, int64_t>, int>::const_iterator found =
                m_IDs.find(std::make_pair(fileIndex, stored.first));
            if (found != m_IDs.end())
                ids.push_back(found->second);
        }
    }
    int failures = 0;
    for (int id : ids)
        if (ReadObject(id, kDefaultAwakeFromLoadInvalid) == nullptr)
            ++failures;
    return failures;
}

void PersistentManager::LoadObjectsThreaded(int* instanceIDs, int count, LoadProgress& progress)
{
    for (int i = 0; i < count; ++i)
        if (ReadObject(instanceIDs[i], kDefaultAwakeFromLoadInvalid) != nullptr)
            ++progress.loaded;
}
