#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/Assertions.h"
#include "Runtime/Serialize/SerializedObjectIdentifier.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"
#include "Runtime/Utilities/vector_map.h"

class AwakeFromLoadQueue;
class Remapper;
class SerializedFile;
class TimeSliceAwakeFromLoadQueue;
class TypeTree;

// The one registry that ties serialized files to objects in memory.
//
// Every file gets a small index through the path table (paths match
// ignoring letter case); every stored object (file index, 64-bit local ID)
// maps to a positive even instance ID through the remapper and back. Files
// open lazily, on the first query or read that needs them.
//
// Objects are read in two halves: on the loading thread (or the main thread
// acting as one) they are produced unregistered, read and given their
// threaded wake-up, and wait in the threaded activation queue; the main
// thread then registers them and calls AwakeFromLoad.
//
// Locks. The load lock guards the path table, the name spaces and their
// index maps, the remapper, the remap table and the active name spaces; the
// integration lock guards the activation queue; the stream-set lock guards
// the set of stream-loaded paths. All three are recursive. They are taken
// in the order load lock, integration lock, object-creation lock, never the
// other way round across threads. Operations whose names end in "Internal"
// expect the caller to hold the load lock.
//
// Paths of external references inside files are trusted only when they stay
// inside the data folder, a mounted bundle ("archive:/...") or the built-in
// resources: absolute paths and ".." components are refused with a log line
// and the references through them resolve to null.

enum UnpersistMode
{
    // Forget the ID's file association only: the file still holds the object.
    kDontDestroyFromFile = 0,
    // Also record the object as destroyed in its file.
    kDestroyFromFile = 1
};

enum ActiveNameSpaceType
{
    kReadingNameSpace = 0,
    kWritingNameSpace = 1,
    kNameSpaceCount = 2
};

// Load results of a name space (the header reader's result).
enum
{
    kLoadResultSuccess = 0,
    kLoadResultNewerVersion = 1,
    kLoadResultFailed = -1
};

// The progress record of a batch read, owned by the caller.
struct LoadProgress
{
    typedef void Callback(Object* object, void* userData);
    struct CallbackEntry
    {
        Callback* callback;
        void* userData;
    };

    // Receives processed x scale / total (1 when total is 0) when set.
    float* progress = nullptr;
    float scale = 1.0f;
    float totalItems = 0.0f;
    float processedItems = 0.0f;
    dynamic_array<CallbackEntry> callbacks{kMemTempAlloc};

    // One item further (never beyond the total), published to the output.
    void ItemProcessed();
    void InvokeCallbacks(Object* object) const;
};

// An object waiting between its two halves (see the class comment).
struct ThreadedAwakeData
{
    int instanceID = 0;
    // The stored type tree it was read with; null when none.
    const TypeTree* oldType = nullptr;
    Object* object = nullptr;
    const Kavex::Type* type = nullptr; // the object's runtime type
    bool typeTreeChanged = false;      // read by the tolerant reader
    bool completed = false;       // read and AwakeFromLoadThreaded ran
    bool loadStarted = false;     // a reader has claimed it
};

// One per path-table index.
struct StreamNameSpace
{
    SerializedFile* stream = nullptr;
    int64_t highestID = 0;
    // File-local IDs destroyed together with their place in the file;
    // null until the first.
    dynamic_array<int64_t>* destroyedIDs = nullptr;
    int loadResult = kLoadResultSuccess;

    bool IsDestroyed(int64_t localID) const;
};

class PersistentManager
{
public:
    typedef vector_map<int32_t, int32_t> IndexMap;

    PersistentManager(MemLabelId label, int option0, int option1);
    virtual ~PersistentManager();

    PersistentManager(const PersistentManager&) = delete;
    PersistentManager& operator=(const PersistentManager&) = delete;

    // --- Path table (caller holds the load lock) ---
    // The index of the identifier's path (case ignored); -1 when absent and
    // not created.
    virtual int InsertFileIdentifierInternal(const FileIdentifier& identifier, bool create) = 0;
    virtual int InsertPathNameInternal(const core::string& path, bool create) = 0;
    // The path in the letter case first given; empty for an unknown index.
    virtual core::string PathIDToPathNameInternal(int index) = 0;
    virtual FileIdentifier PathIDToFileIdentifierInternal(int index) = 0;

    // --- Path remapping ---
    // Empty absolutePath removes the remap; an existing remap (case
    // ignored) is kept unchanged.
    void SetPathRemap(const core::string& path, const core::string& absolutePath);
    core::string RemapToAbsolutePath(const core::string& path);

    // --- Identifier conversions ---
    // 0 for file index -1; creates the mapping when missing.
    int SerializedObjectIdentifierToInstanceID(const SerializedObjectIdentifier& identifier);
    // False and {-1, 0} when the ID is not mapped.
    bool InstanceIDToSerializedObjectIdentifier(int instanceID, SerializedObjectIdentifier& identifier);
    int64_t GetLocalFileID(int instanceID);
    // Relative to the active reading name space.
    void LocalSerializedObjectIdentifierToInstanceIDInternal(const LocalSerializedObjectIdentifier& local,
                                                             int& instanceID);
    // Relative to the file `fileIndex`.
    void LocalSerializedObjectIdentifierToInstanceIDInternal(int fileIndex,
                                                             const LocalSerializedObjectIdentifier& local,
                                                             int& instanceID);
    // A (file, local ID) pair; registers the file's path.
    void LocalSerializedObjectIdentifierToInstanceIDInternal(const FileIdentifier& file, int64_t localID,
                                                             int& instanceID);
    // Relative to the active writing name space; {0, 0} for unknown IDs.
    void InstanceIDToLocalSerializedObjectIdentifierInternal(int instanceID, LocalSerializedObjectIdentifier& local);
    // The object seen from the active writing file; adds an external
    // reference when the file does not reference the object's file yet.
    LocalSerializedObjectIdentifier
    GlobalToLocalSerializedFileIndexInternal(const SerializedObjectIdentifier& identifier);
    // The same conversions taking the load lock, for the object model's
    // reference transfers. True when the result names an object.
    bool LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier& local, int& instanceID);
    bool InstanceIDToLocalSerializedObjectIdentifier(int instanceID, LocalSerializedObjectIdentifier& local);

    void SetActiveNameSpace(int fileIndex, ActiveNameSpaceType type);
    void ClearActiveNameSpace(ActiveNameSpaceType type);
    int GetActiveNameSpace(ActiveNameSpaceType type) const
    {
        Assert(type >= 0 && type < kNameSpaceCount);
        return m_ActiveNameSpace[type];
    }

    // --- Queries ---
    // Registers the path; never opens the file.
    int GetInstanceIDFromPathAndFileID(const core::string& path, int64_t localID);
    // Registers the path and opens the file; null when it cannot be opened
    // or holds no such object.
    const Kavex::Type* GetTypeFromPathAndFileID(const core::string& path, int64_t localID);
    const Kavex::Type* GetSerializedType(int instanceID);
    void GetSerializedTypes(const dynamic_array<int>& ids, dynamic_array<const Kavex::Type*>& types);
    void GetSerializedTypesAndIdentifiers(const dynamic_array<int>& ids, dynamic_array<const Kavex::Type*>& types,
                                          dynamic_array<SerializedObjectIdentifier>& identifiers);
    // Empty when the ID belongs to no file.
    core::string GetPathName(int instanceID);
    // Whether the object can be read: its file opens, holds it undestroyed,
    // and its class is known and not abstract.
    bool IsObjectAvailable(int instanceID);
    void MakeObjectUnpersistent(int instanceID, UnpersistMode mode);
    // No lock.
    void SetHighestInstanceID(int instanceID);

    void Lock();
    void Unlock();
    Mutex& GetLoadLock() { return m_LoadLock; }
    Mutex& GetIntegrationMutex() { return m_IntegrationMutex; }
    // Takes the integration lock only when it is free; true when taken
    // (release it through IntegrateObjectAndUnlockIntegrationMutexInternal
    // or GetIntegrationMutex().Unlock()).
    bool TryLockIntegrationMutex() { return m_IntegrationMutex.TryLock(); }

    // --- Opening files (caller holds the load lock unless noted) ---
    StreamNameSpace& GetStreamNameSpaceInternal(int fileIndex);
    StreamNameSpace* GetStreamNameSpaceInternal(const core::string& path);
    SerializedFile* GetSerializedFileInternal(int fileIndex);
    SerializedFile* GetSerializedFileInternal(const core::string& path);
    // The open file only when it holds localID and did not record it as
    // destroyed.
    SerializedFile* GetSerializedFileInternalIfObjectAvailable(int fileIndex, int64_t localID);
    // Opens `path`'s name space from an explicit location and byte range
    // (readEnd -1: the end). Takes the load lock.
    bool LoadFileStream(const core::string& path, const core::string& absolutePath, uint32_t options, int readOffset,
                        int readEnd);
    // The message for the path's last failed open, or empty. Takes the load
    // lock.
    core::string GetLoadErrorMessageFromPath(const core::string& path);

    // --- Reading and integrating (main thread) ---
    // The integrated, awake object of a stored ID, or null. The mode is
    // not used.
    Object* ReadObject(int instanceID, AwakeFromLoadMode mode = kDefaultAwakeFromLoadInvalid);
    // Caller holds the integration lock once; it is released in every case.
    Object* IntegrateObjectAndUnlockIntegrationMutexInternal(int instanceID);
    void IntegrateAllThreadedObjects();
    // 0 on success, 1 when the file cannot be opened.
    int LoadFileCompletely(const core::string& path);
    bool ReloadFromDisk(Object& object);

    // --- Reading (loading thread) ---
    Object* ReadObjectThreaded(int instanceID);
    Object* PreallocateObjectThreaded(int instanceID);
    void LoadObjectsThreaded(int* instanceIDs, int count, LoadProgress& progress);
    // 0 when read (also when aborted), 1 when the file cannot be opened.
    // count -1 reads the file's own object list.
    int LoadFileCompletelyThreaded(const core::string& path, int64_t* localIDs, int* instanceIDs, int count,
                                   bool preallocateIDs, LoadProgress& progress);
    void ExtractAwakeFromLoadQueue(const int* instanceIDs, size_t count, AwakeFromLoadQueue& queue);
    void ExtractAwakeFromLoadQueue(AwakeFromLoadQueue& queue);
    void ExtractTimeSliceAwakeFromLoadQueue(TimeSliceAwakeFromLoadQueue& queue);

    // --- The activation queue (integration lock unless noted) ---
    ThreadedAwakeData* CreateThreadActivationQueueEntry(SerializedFile& file,
                                                        const SerializedObjectIdentifier& identifier, int instanceID,
                                                        bool loadStarted);
    void PostReadActivationQueue(int instanceID, const TypeTree* oldType, bool typeTreeChanged);
    Object* GetFromActivationQueue(int instanceID);
    Object* GetPartiallyLoadedObject(int instanceID);
    // No lock.
    bool HasThreadedObjectsToIntegrate() const;
    bool HasPreallocatedObjects();
    void CheckInstanceIDsLoaded(int* instanceIDs, int count);
    void LoadRemainingPreallocatedObjectsInternal();
    void LoadAndIntegrateAllPreallocatedObjects();
    Object* ProduceObjectInternal(SerializedFile& file, const SerializedObjectIdentifier& identifier, int instanceID,
                                  ObjectCreationMode mode);

    // Set once by the preload manager's cancel; batch reads stop at the next
    // object.
    // Any thread; the loading thread polls it.
    void SetAbortLoading(bool abort);
    bool IsAbortLoading() const;
    void SetPreallocateOnResolve(bool value) { m_PreallocateOnResolve = value; }

    // --- Unloading and instance queries ---
    void UnloadStream(const core::string& path, bool freeDestroyed);
    void UnloadStreams();
    void UnloadNonDirtyStreams();
    void UnloadMemoryStreams();
    bool RemoveObjectsFromPath(const core::string& path);
    void ResetHighestFileIDAtPath(const core::string& path);
    bool HasMemoryOrCachedSerializedFile(const core::string& path);
    bool IsStreamLoaded(const core::string& path);
    void GetAllFileIDs(const core::string& path, dynamic_array<int64_t>& ids);
    void GetAllFileIDsAndTypesFromPath(const core::string& path, dynamic_array<int64_t>& ids,
                                       dynamic_array<const Kavex::Type*>& types);
    void GetInstanceIDsAtPath(const core::string& path, std::set<int>* ids);
    void GetInstanceIDsAtPath(const core::string& path, std::vector<int>* ids);
    int CountInstanceIDsAtPath(const core::string& path);
    void GetLoadedInstanceIDsAtPath(const core::string& path, std::set<int>* ids);
    void GetLoadedInstanceIDsByFileID(int fileIndex, std::set<int>& ids);

    // Objects read from files so far.
    int GetReadCount() const { return m_ReadCount; }

    Remapper& GetRemapper() { return *m_Remapper; }
    MemLabelId GetMemoryLabel() const { return m_MemoryLabel; }
    size_t GetStreamCount() const { return m_Streams.size(); }

protected:
    // One zeroed name space and two empty index maps.
    void AddStream();
    // Raises the highest ID and builds the file's index maps after an open.
    void PostLoadStreamNameSpace(StreamNameSpace& nameSpace, int fileIndex);

private:
    struct PathRemap
    {
        core::string path;
        core::string absolutePath;
    };
    struct ActivationQueue;

    void LockLoad(Mutex& mutex);
    bool FindIdentifierInternal(int instanceID, SerializedObjectIdentifier& identifier);
    void GetSerializedTypeAndIdentifierInternal(int instanceID, const Kavex::Type*& type,
                                                SerializedObjectIdentifier& identifier);
    void DestroyFromFileInternal(int instanceID);
    void UnloadNameSpaceInternal(int fileIndex);
    void ReadAndActivateInternal(SerializedFile& file, const SerializedObjectIdentifier& identifier, int instanceID,
                                 bool isPersistent);
    Object* RegisterAndAwakeThreadedObjectAndUnlockIntegrationMutexInternal(const ThreadedAwakeData& data);

    // Field order follows the data model.
    dynamic_array<StreamNameSpace> m_Streams;
    std::vector<IndexMap> m_GlobalToLocalNameSpace;
    std::vector<IndexMap> m_LocalToGlobalNameSpace;
    Remapper* m_Remapper;
    // Sorted by path, letter case ignored.
    std::vector<PathRemap> m_Remapping;
    int m_Option0;
    int m_ActiveNameSpace[kNameSpaceCount];
    int m_Option1;
    std::set<core::string> m_StreamLoadedPaths;
    Mutex m_LoadLock;
    Mutex m_IntegrationMutex;
    Mutex m_StreamLoadedPathsMutex;
    bool m_PreallocateOnResolve;
    ActivationQueue* m_ThreadedObjectActivationQueue;
    volatile int32_t m_AbortLoading;
    MemLabelId m_MemoryLabel;
    int m_ReadCount;
};

// The only kind of persistent manager: the path table as a map from the
// lower-cased path to its index and the paths as first given.
class PathNamePersistentManager : public PersistentManager
{
public:
    PathNamePersistentManager(MemLabelId label, int option0, int option1);
    ~PathNamePersistentManager() override;

    int InsertFileIdentifierInternal(const FileIdentifier& identifier, bool create) override;
    int InsertPathNameInternal(const core::string& path, bool create) override;
    core::string PathIDToPathNameInternal(int index) override;
    FileIdentifier PathIDToFileIdentifierInternal(int index) override;

private:
    vector_map<core::string, int> m_PathToIndex;
    std::vector<core::string> m_IndexToPath;
};

// Creates the single manager (before any file is read) and registers the
// standard converters.
void InitPathNamePersistentManager();
void CleanupPersistentManager();
// The instance; created on first use when start-up has not made it yet.
PersistentManager& GetPersistentManager();
PersistentManager* GetPersistentManagerPtr();
void SetPersistentManager(PersistentManager* manager);

// Main-thread queries that never load: a live object's type, else the
// stored type when its class is in the build; null / -1 otherwise.
const Kavex::Type* GetTypeWithoutLoadingObject(int instanceID);
int GetClassIDWithoutLoadingObject(int instanceID);

// Whether a path from inside a file (an external reference) may be opened:
// relative, or a mounted bundle's "archive:/" path, with no ".." component.
bool IsTrustedExternalReferencePath(const core::string& path);
