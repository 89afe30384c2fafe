#pragma once

#include <cstdint>
#include <map>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/SerializedObjectIdentifier.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

enum UnpersistMode
{
    // Forget the ID's file association only: the file still holds the object.
    kDontDestroyFromFile = 0,
    // Also remove the object from its file's records.
    kDestroyFromFile = 1
};

struct LoadProgress
{
    int loaded = 0;
};

// The persistent manager as far as the object model uses it: files live in
// memory, each a table of objects (persistent type ID and the bytes the
// streamed binary writer made of them) keyed by their local identifier.
// Objects of files have positive instance IDs, handed out here in order.
// A file index in a LocalSerializedObjectIdentifier is the file's position
// in this manager's table plus one, so 0 is never a file.
class PersistentManager
{
public:
    PersistentManager();
    ~PersistentManager();

    PersistentManager(const PersistentManager&) = delete;
    PersistentManager& operator=(const PersistentManager&) = delete;

    // The positive instance ID that stands for (path, fileID); made on
    // first request. 0 for fileID 0.
    int GetInstanceIDFromPathAndFileID(const core::string& path, int64_t fileID);
    // Stores the object under its instance ID's file entry (written with the
    // streamed binary writer, no transfer flags) and marks it persistent.
    // False when the ID stands for no file entry.
    bool WriteObject(Object& object);
    // Forgets a whole file: its records and every ID association into it.
    void ForgetFile(const core::string& path);

    // Loads the object of a positive ID from its file, registers and awakes
    // it (mode 3); null when no file holds it.
    Object* ReadObject(int instanceID, AwakeFromLoadMode mode);
    bool IsObjectAvailable(int instanceID);
    // Nothing is ever partially loaded here.
    Object* GetPartiallyLoadedObject(int instanceID);
    Object* PreallocateObjectThreaded(int instanceID);
    // The load counts of ReadObject, for tests.
    int GetReadCount() const { return m_ReadCount; }

    bool InstanceIDToLocalSerializedObjectIdentifier(int instanceID, LocalSerializedObjectIdentifier& identifier);
    bool LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier& identifier,
                                                     int& instanceID);
    bool InstanceIDToLocalSerializedObjectIdentifierInternal(int instanceID,
                                                             LocalSerializedObjectIdentifier& identifier)
    {
        return InstanceIDToLocalSerializedObjectIdentifier(instanceID, identifier);
    }
    bool LocalSerializedObjectIdentifierToInstanceIDInternal(const LocalSerializedObjectIdentifier& identifier,
                                                             int& instanceID)
    {
        return LocalSerializedObjectIdentifierToInstanceID(identifier, instanceID);
    }

    void MakeObjectUnpersistent(int instanceID, UnpersistMode mode);
    // 0 when every object of the file loaded.
    int LoadFileCompletely(const core::string& path);
    void LoadObjectsThreaded(int* instanceIDs, int count, LoadProgress& progress);

    static void StaticInitialize(void* userData);
    static void StaticDestroy(void* userData);

private:
    struct StoredObject
    {
        int persistentTypeID;
        dynamic_array<uint8_t> bytes{kMemSerialization};
    };
    struct File
    {
        core::string path;
        std::map<int64_t, StoredObject> objects;
    };
    struct Association
    {
        int fileIndex; // position in m_Files
        int64_t fileID;
    };

    int FindFile(const core::string& path) const;
    bool ReadStored(int instanceID, int& persistentTypeID, dynamic_array<uint8_t>& bytes);

    Mutex m_Mutex;
    dynamic_array<File*> m_Files;
    std::map<int, Association> m_Associations;
    std::map<std::pair<int, int64_t>, int> m_IDs;
    int m_NextInstanceID;
    int m_ReadCount;
};

PersistentManager& GetPersistentManager();
