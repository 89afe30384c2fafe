#include <algorithm>
#include <climits>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/PreloadManager/TimeSliceAwakeFromLoadQueue.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/PersistentManagerActivationQueue.h"
#include "Runtime/Serialize/Remapper.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Utilities/Format.h"

// Reading objects in two halves (see PersistentManager.h): the reading half
// holds the load lock for a whole call, the activation queue is touched only
// under the integration lock, and registration takes the object-creation
// lock last.

namespace
{
ProfilerInformation gPersistentManagerActivationQueueStallMarker(
    "Loading.LoadFromActivationQueue stalled [wait for loading operation to finish]", kProfilerLoading);
ProfilerInformation gPersistentManagerReadObjectThreadedMarker("Loading.ReadObjectThreaded", kProfilerLoading);
ProfilerInformation gPersistentManagerReadObjectMarker("Loading.ReadObject", kProfilerLoading);
ProfilerInformation gPersistentManagerAwakeFromLoadThreadedMarker("AwakeFromLoad Threaded", kProfilerLoading);
ProfilerInformation gPersistentManagerIntegrateAllMarker("IntegrateAllThreadedObjects", kProfilerLoading);
ProfilerInformation gPersistentManagerLoadObjectsThreadedMarker("LoadObjectsThreaded", kProfilerLoading);
ProfilerInformation gPersistentManagerLoadObjectsThreadedObjectMarker("Loading.LoadObjectsThreaded", kProfilerLoading);
ProfilerInformation gPersistentManagerLoadFileThreadedMarker("LoadFileThreaded", kProfilerLoading);

const char* const kRecursiveSerializationError =
    "Recursive Serialization is not supported. You can't dereference a PPtr while loading. (Constructors of C# "
    "classes may not load objects either. See stacktrace.)";

// Takes the integration lock, showing the wait when another thread holds it.
void LockIntegration(Mutex& mutex)
{
    if (mutex.TryLock())
        return;
    PROFILER_BEGIN(&gPersistentManagerActivationQueueStallMarker);
    mutex.Lock();
    PROFILER_END(&gPersistentManagerActivationQueueStallMarker);
}

struct IntegrationLock
{
    explicit IntegrationLock(Mutex& mutex) : m_Mutex(mutex) { LockIntegration(m_Mutex); }
    ~IntegrationLock() { m_Mutex.Unlock(); }
    IntegrationLock(const IntegrationLock&) = delete;
    IntegrationLock& operator=(const IntegrationLock&) = delete;
    Mutex& m_Mutex;
};

struct ReadingLoadLock
{
    explicit ReadingLoadLock(PersistentManager& manager) : m_Manager(manager) { m_Manager.Lock(); }
    ~ReadingLoadLock() { m_Manager.Unlock(); }
    ReadingLoadLock(const ReadingLoadLock&) = delete;
    ReadingLoadLock& operator=(const ReadingLoadLock&) = delete;
    PersistentManager& m_Manager;
};
} // namespace

// --- Abort ---

void PersistentManager::SetAbortLoading(bool abort)
{
    Kavex::atomic_store_explicit(&m_AbortLoading, abort ? 1 : 0, Kavex::memory_order_release);
}

bool PersistentManager::IsAbortLoading() const
{
    return Kavex::atomic_load_explicit(&m_AbortLoading, Kavex::memory_order_acquire) != 0;
}

// --- Progress ---

void LoadProgress::ItemProcessed()
{
    processedItems = std::min(processedItems + 1.0f, totalItems);
    if (progress != nullptr)
        *progress = totalItems == 0.0f ? 1.0f : processedItems * scale / totalItems;
}

void LoadProgress::InvokeCallbacks(Object* object) const
{
    for (const CallbackEntry& entry : callbacks)
        entry.callback(object, entry.userData);
}

// --- Producing and reading one object ---

Object* PersistentManager::ProduceObjectInternal(SerializedFile& file, const SerializedObjectIdentifier& identifier,
                                                 int instanceID, ObjectCreationMode mode)
{
    const Kavex::Type* type = nullptr;
    LocalSerializedObjectIdentifier script;
    MemLabelId label = kMemBaseObject;
    if (!file.GetProduceData(identifier.localIdentifierInFile, type, script, label))
        return nullptr;
    Object* object = Object::Produce(type, instanceID, label, mode);
    if (object == nullptr)
    {
        // The message below names only the class: the file and object that
        // asked for it go first.
        ErrorString(Format("The serialized file '%s' holds an object of path ID %lld of a class this player cannot "
                           "make (%s).",
                           PathIDToPathNameInternal(identifier.serializedFileIndex).c_str(),
                           static_cast<long long>(identifier.localIdentifierInFile),
                           type != nullptr ? Format("ID %d", type->GetPersistentTypeID()).c_str() : "no type"));
        if (type != nullptr)
            ErrorString(Format("Could not produce class with ID %d.", type->GetPersistentTypeID()));
        else
            ErrorString("Could not produce class with NULL type.");
        return nullptr;
    }
    if (script.localIdentifierInFile == 0)
        return object;
    // A script behaviour is bound to its script, and its managed instance
    // made, before its data is read into it.
    if (object->Is<MonoBehaviour>())
    {
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(object);
        int scriptID = 0;
        LocalSerializedObjectIdentifierToInstanceIDInternal(identifier.serializedFileIndex, script, scriptID);
        behaviour->SetScriptInternal(PPtr<MonoScript>(scriptID));
        Object* asset = InstanceIDToObjectPartiallyLoadedThreadSafe(scriptID, true);
        MonoScript* monoScript =
            asset != nullptr && asset->Is<MonoScript>() ? static_cast<MonoScript*>(asset) : nullptr;
        behaviour->RebuildMonoInstance(monoScript != nullptr ? monoScript->GetClass() : nullptr, nullptr, monoScript);
    }
    return object;
}

ThreadedAwakeData* PersistentManager::CreateThreadActivationQueueEntry(SerializedFile& file,
                                                                       const SerializedObjectIdentifier& identifier,
                                                                       int instanceID, bool loadStarted)
{
    IntegrationLock lock(m_IntegrationMutex);
    if (ThreadedAwakeData* found = m_ThreadedObjectActivationQueue->Find(instanceID))
    {
        if (loadStarted)
            found->loadStarted = true;
        return found;
    }
    Object* object = ProduceObjectInternal(file, identifier, instanceID, kObjectCreationNonMainThread);
    if (object == nullptr)
        return nullptr;
    ThreadedAwakeData& data = m_ThreadedObjectActivationQueue->Insert(instanceID);
    data.object = object;
    data.type = object->GetType();
    data.loadStarted = loadStarted;
    m_ThreadedObjectActivationQueue->PublishCount();
    return &data;
}

void PersistentManager::PostReadActivationQueue(int instanceID, const TypeTree* oldType, bool typeTreeChanged)
{
    IntegrationLock lock(m_IntegrationMutex);
    ThreadedAwakeData* found = m_ThreadedObjectActivationQueue->Find(instanceID);
    Assert(found != nullptr);
    if (found == nullptr)
        return;
    PROFILER_BEGIN(&gPersistentManagerAwakeFromLoadThreadedMarker);
    found->object->AwakeFromLoadThreaded();
    PROFILER_END(&gPersistentManagerAwakeFromLoadThreadedMarker);
    found->oldType = oldType;
    found->typeTreeChanged = typeTreeChanged;
    found->completed = true;
}

void PersistentManager::ReadAndActivateInternal(SerializedFile& file, const SerializedObjectIdentifier& identifier,
                                                int instanceID, bool isPersistent)
{
    Object* object = GetFromActivationQueue(instanceID);
    Assert(object != nullptr);
    const int previousReading = m_ActiveNameSpace[kReadingNameSpace];
    SetActiveNameSpace(identifier.serializedFileIndex, kReadingNameSpace);
    const TypeTree* oldType = nullptr;
    bool typeTreeChanged = false;
    file.ReadObject(identifier.localIdentifierInFile, kObjectCreationNonMainThread, isPersistent, &oldType,
                    &typeTreeChanged, *object);
    m_ActiveNameSpace[kReadingNameSpace] = previousReading;
    ++m_ReadCount;
    PostReadActivationQueue(instanceID, oldType, typeTreeChanged);
}

Object* PersistentManager::ReadObjectThreaded(int instanceID)
{
    PROFILER_AUTO(&gPersistentManagerReadObjectThreadedMarker);
    ReadingLoadLock loadLock(*this);
    {
        IntegrationLock lock(m_IntegrationMutex);
        const ThreadedAwakeData* found = m_ThreadedObjectActivationQueue->Find(instanceID);
        // Read already, or being read further up this thread's stack.
        if (found != nullptr && found->loadStarted)
            return found->object;
    }
    SerializedObjectIdentifier identifier;
    if (!FindIdentifierInternal(instanceID, identifier))
        return nullptr;
    SerializedFile* file =
        GetSerializedFileInternalIfObjectAvailable(identifier.serializedFileIndex, identifier.localIdentifierInFile);
    if (file == nullptr)
        return nullptr;
    ThreadedAwakeData* entry = CreateThreadActivationQueueEntry(*file, identifier, instanceID, true);
    if (entry == nullptr)
        return nullptr;
    Object* object = entry->object;
    ReadAndActivateInternal(*file, identifier, instanceID, true);
    return object;
}

Object* PersistentManager::PreallocateObjectThreaded(int instanceID)
{
    // Called while the calling thread already holds the load lock (inside a
    // read), so taking it under the integration lock inverts nothing.
    IntegrationLock lock(m_IntegrationMutex);
    if (Object* live = Object::IDToPointerThreadSafe(instanceID))
        return live;
    if (const ThreadedAwakeData* found = m_ThreadedObjectActivationQueue->Find(instanceID))
        return found->object;
    ReadingLoadLock loadLock(*this);
    SerializedObjectIdentifier identifier;
    if (!FindIdentifierInternal(instanceID, identifier))
        return nullptr;
    SerializedFile* file =
        GetSerializedFileInternalIfObjectAvailable(identifier.serializedFileIndex, identifier.localIdentifierInFile);
    if (file == nullptr)
        return nullptr;
    ThreadedAwakeData* entry = CreateThreadActivationQueueEntry(*file, identifier, instanceID, false);
    return entry != nullptr ? entry->object : nullptr;
}

// --- Queue queries ---

Object* PersistentManager::GetFromActivationQueue(int instanceID)
{
    IntegrationLock lock(m_IntegrationMutex);
    const ThreadedAwakeData* found = m_ThreadedObjectActivationQueue->Find(instanceID);
    return found != nullptr ? found->object : nullptr;
}

Object* PersistentManager::GetPartiallyLoadedObject(int instanceID)
{
    IntegrationLock lock(m_IntegrationMutex);
    const ThreadedAwakeData* found = m_ThreadedObjectActivationQueue->Find(instanceID);
    if (found == nullptr || !found->completed)
        return nullptr;
    return found->object;
}

bool PersistentManager::HasThreadedObjectsToIntegrate() const
{
    return Kavex::atomic_load_explicit(&m_ThreadedObjectActivationQueue->count, Kavex::memory_order_acquire) != 0;
}

bool PersistentManager::HasPreallocatedObjects()
{
    IntegrationLock lock(m_IntegrationMutex);
    bool preallocated = false;
    m_ThreadedObjectActivationQueue->ForEachLive([&preallocated](const ThreadedAwakeData& entry)
                                                 { preallocated |= !entry.loadStarted; });
    return preallocated;
}

void PersistentManager::CheckInstanceIDsLoaded(int* instanceIDs, int count)
{
    {
        IntegrationLock lock(m_IntegrationMutex);
        const ActivationQueue& queue = *m_ThreadedObjectActivationQueue;
        for (int i = 0; i < count; ++i)
            if (queue.Find(instanceIDs[i]) != nullptr)
                instanceIDs[i] = 0;
    }
    AutoLockObjectCreation creationLock;
    Object::CheckInstanceIDsLoaded(instanceIDs, count);
}

// --- Integration (main thread) ---

Object*
PersistentManager::RegisterAndAwakeThreadedObjectAndUnlockIntegrationMutexInternal(const ThreadedAwakeData& data)
{
    Object::RegisterInstanceID(data.object);
    m_IntegrationMutex.Unlock();
    // The lock is free while the object wakes, so its wake-up may load more.
    AwakeFromLoadQueue::PersistentManagerAwakeSingleObject(*data.object, kDidLoadFromDisk);
    return data.object;
}

Object* PersistentManager::IntegrateObjectAndUnlockIntegrationMutexInternal(int instanceID)
{
    ThreadedAwakeData* found = m_ThreadedObjectActivationQueue->Find(instanceID);
    if (found == nullptr || !found->completed)
    {
        m_IntegrationMutex.Unlock();
        return nullptr;
    }
    const ThreadedAwakeData data = *found;
    m_ThreadedObjectActivationQueue->Remove(*found);
    m_ThreadedObjectActivationQueue->PublishCount();
    return RegisterAndAwakeThreadedObjectAndUnlockIntegrationMutexInternal(data);
}

void PersistentManager::ExtractAwakeFromLoadQueue(AwakeFromLoadQueue& queue)
{
    IntegrationLock lock(m_IntegrationMutex);
    // At once, so that each queue grows once for a whole file's objects.
    // The entries hold each object's ID and type: no object is read here.
    dynamic_array<AwakeFromLoadQueue::Item> items(kMemTempAlloc);
    items.reserve(m_ThreadedObjectActivationQueue->Size());
    m_ThreadedObjectActivationQueue->ForEachLive(
        [&items](const ThreadedAwakeData& entry) {
            items.push_back(AwakeFromLoadQueue::Item{entry.object, entry.instanceID, entry.type});
        });
    queue.AddAll(items.data(), items.size());
    m_ThreadedObjectActivationQueue->Clear();
}

void PersistentManager::ExtractAwakeFromLoadQueue(const int* instanceIDs, size_t count, AwakeFromLoadQueue& queue)
{
    IntegrationLock lock(m_IntegrationMutex);
    for (size_t i = 0; i < count; ++i)
    {
        ThreadedAwakeData* found = m_ThreadedObjectActivationQueue->Find(instanceIDs[i]);
        if (found == nullptr)
            continue;
        queue.Add(*found->object, found->oldType, found->typeTreeChanged);
        m_ThreadedObjectActivationQueue->Remove(*found);
    }
    m_ThreadedObjectActivationQueue->PublishCount();
}

void PersistentManager::ExtractTimeSliceAwakeFromLoadQueue(TimeSliceAwakeFromLoadQueue& timeSliceQueue)
{
    // The entries stay queued: the main thread integrates them one by one.
    AwakeFromLoadQueue queue(kMemTempAlloc);
    {
        IntegrationLock lock(m_IntegrationMutex);
        m_ThreadedObjectActivationQueue->ForEachLive(
            [&queue](const ThreadedAwakeData& entry)
            { queue.Add(*entry.object, entry.oldType, entry.typeTreeChanged); });
    }
    for (int i = 0; i < AwakeFromLoadQueue::kMaxQueues; ++i)
        for (const AwakeFromLoadQueue::Item& item : queue.GetQueue(i))
            timeSliceQueue.AddInstanceID(item.instanceID);
}

void PersistentManager::IntegrateAllThreadedObjects()
{
    PROFILER_AUTO(&gPersistentManagerIntegrateAllMarker);
    AwakeFromLoadQueue queue(kMemTempAlloc);
    ExtractAwakeFromLoadQueue(queue);
    queue.RegisterObjectInstanceIDs();
    queue.PersistentManagerAwakeFromLoad();
}

Object* PersistentManager::ReadObject(int instanceID, AwakeFromLoadMode)
{
    if (instanceID <= 0)
        return nullptr;
    PROFILER_AUTO(&gPersistentManagerReadObjectMarker);
    // A live object is never read a second time. (A reference dereferenced
    // inside a read on the loading thread lands here too.)
    if (Object* live = Object::IDToPointerThreadSafe(instanceID))
        return live;
    LockIntegration(m_IntegrationMutex);
    if (Object* integrated = IntegrateObjectAndUnlockIntegrationMutexInternal(instanceID))
        return integrated;

    ReadingLoadLock loadLock(*this);
    if (m_ActiveNameSpace[kReadingNameSpace] != -1)
    {
        ErrorString(kRecursiveSerializationError);
        return nullptr;
    }
    Object* object = ReadObjectThreaded(instanceID);
    if (object != nullptr)
        LoadAndIntegrateAllPreallocatedObjects();
    return object;
}

// --- Batches ---

void PersistentManager::LoadRemainingPreallocatedObjectsInternal()
{
    dynamic_array<int> pending(kMemTempAlloc);
    while (!IsAbortLoading())
    {
        pending.clear();
        pending.reserve(100);
        {
            IntegrationLock lock(m_IntegrationMutex);
            m_ThreadedObjectActivationQueue->ForEachLive(
                [&pending](const ThreadedAwakeData& entry)
                {
                    if (!entry.loadStarted)
                        pending.push_back(entry.instanceID);
                });
        }
        if (pending.empty())
            return;
        bool progressed = false;
        for (int id : pending)
        {
            if (IsAbortLoading())
                return;
            if (ReadObjectThreaded(id) != nullptr)
                progressed = true;
        }
        // Entries whose file went away cannot be read; do not spin on them.
        if (!progressed)
            return;
    }
}

void PersistentManager::LoadAndIntegrateAllPreallocatedObjects()
{
    IntegrationLock lock(m_IntegrationMutex);
    while (!m_ThreadedObjectActivationQueue->IsEmpty())
    {
        LoadRemainingPreallocatedObjectsInternal();
        IntegrateAllThreadedObjects();
    }
}

void PersistentManager::LoadObjectsThreaded(int* instanceIDs, int count, LoadProgress& progress)
{
    PROFILER_AUTO(&gPersistentManagerLoadObjectsThreadedMarker);
    if (count == 0)
        return;
    ReadingLoadLock loadLock(*this);
    dynamic_array<int> ids(kMemTempAlloc);
    ids.assign(instanceIDs, instanceIDs + count);
    CheckInstanceIDsLoaded(ids.data(), count);
    for (int i = 0; i < count; ++i)
    {
        if (IsAbortLoading())
            break;
        progress.ItemProcessed();
        const int id = ids[i];
        if (id == 0)
            continue;
        PROFILER_AUTO(&gPersistentManagerLoadObjectsThreadedObjectMarker);
        SerializedObjectIdentifier identifier;
        if (!FindIdentifierInternal(id, identifier))
            continue;
        SerializedFile* file = GetSerializedFileInternalIfObjectAvailable(identifier.serializedFileIndex,
                                                                          identifier.localIdentifierInFile);
        if (file == nullptr)
            continue;
        ThreadedAwakeData* entry = CreateThreadActivationQueueEntry(*file, identifier, id, true);
        if (entry == nullptr)
            continue;
        Object* object = entry->object;
        ReadAndActivateInternal(*file, identifier, id, true);
        progress.InvokeCallbacks(object);
    }
    LoadRemainingPreallocatedObjectsInternal();
}

int PersistentManager::LoadFileCompletelyThreaded(const core::string& path, int64_t* localIDs, int* instanceIDs,
                                                  int count, bool preallocateIDs, LoadProgress& progress)
{
    PROFILER_AUTO(&gPersistentManagerLoadFileThreadedMarker);
    ReadingLoadLock loadLock(*this);
    const int fileIndex = InsertPathNameInternal(path, true);
    SerializedFile* file = GetStreamNameSpaceInternal(fileIndex).stream;
    if (file == nullptr)
        return 1;

    dynamic_array<int64_t> ownLocalIDs(kMemTempAlloc);
    dynamic_array<int> ownInstanceIDs(kMemTempAlloc);
    if (count == -1)
    {
        GetAllFileIDs(path, ownLocalIDs);
        count = static_cast<int>(ownLocalIDs.size());
        progress.totalItems += static_cast<float>(count);
        ownInstanceIDs.resize_initialized(ownLocalIDs.size(), 0);
        localIDs = ownLocalIDs.data();
        instanceIDs = ownInstanceIDs.data();
    }

    // A range of IDs by arithmetic when every local ID fits it and none is
    // mapped yet; else the objects are mapped one by one.
    bool preallocated = false;
    if (preallocateIDs)
    {
        // An object of the list mapped before keeps its ID: the range would
        // give it a second one.
        int64_t highest = 0;
        bool rangeFits = true;
        for (int i = 0; i < count && rangeFits; ++i)
        {
            highest = std::max(highest, localIDs[i]);
            rangeFits = localIDs[i] >= 0 && !m_Remapper->IsSerializedObjectIdentifierMappedToAnything(
                                                SerializedObjectIdentifier(fileIndex, localIDs[i]));
        }
        int first = 0;
        int last = 0;
        if (rangeFits && m_Remapper->PreallocateIDs(highest, fileIndex, first, last))
        {
            preallocated = true;
            for (int i = 0; i < count; ++i)
                instanceIDs[i] = static_cast<int>(static_cast<int64_t>(first) + 2 * localIDs[i]);
        }
    }
    if (!preallocated)
    {
        // One flat run for a file read for the first time: the same IDs as
        // mapping the objects one by one.
        m_Remapper->GetOrGenerateInstanceIDs(fileIndex, localIDs, count, instanceIDs);
        CheckInstanceIDsLoaded(instanceIDs, count);
    }

    {
        // Every object of the list is queued: room for them at once, not a
        // rehash of the queue at each doubling.
        int lowest = INT_MAX, highest = INT_MIN;
        for (int i = 0; i < count; ++i)
            if (instanceIDs[i] != 0)
            {
                lowest = std::min(lowest, instanceIDs[i]);
                highest = std::max(highest, instanceIDs[i]);
            }
        IntegrationLock lock(m_IntegrationMutex);
        m_ThreadedObjectActivationQueue->Reserve(static_cast<size_t>(count), lowest, highest);
    }
    const int previousReading = m_ActiveNameSpace[kReadingNameSpace];
    SetActiveNameSpace(fileIndex, kReadingNameSpace);
    for (int i = 0; i < count; ++i)
    {
        if (IsAbortLoading())
            break;
        progress.ItemProcessed();
        const int id = instanceIDs[i];
        if (id == 0)
            continue;
        const SerializedObjectIdentifier identifier(fileIndex, localIDs[i]);
        ThreadedAwakeData* entry = CreateThreadActivationQueueEntry(*file, identifier, id, true);
        if (entry == nullptr)
            continue;
        Object* object = entry->object;
        const TypeTree* oldType = nullptr;
        bool typeTreeChanged = false;
        file->ReadObject(localIDs[i], kObjectCreationNonMainThread, !preallocated, &oldType, &typeTreeChanged, *object);
        ++m_ReadCount;
        PostReadActivationQueue(id, oldType, typeTreeChanged);
        progress.InvokeCallbacks(object);
    }
    m_ActiveNameSpace[kReadingNameSpace] = previousReading;
    LoadRemainingPreallocatedObjectsInternal();
    if (preallocated)
        m_Remapper->ClearPreallocateIDs();
    return 0;
}

int PersistentManager::LoadFileCompletely(const core::string& path)
{
    ReadingLoadLock loadLock(*this);
    LoadProgress progress;
    const int result = LoadFileCompletelyThreaded(path, nullptr, nullptr, -1, false, progress);
    IntegrateAllThreadedObjects();
    return result;
}

bool PersistentManager::ReloadFromDisk(Object& object)
{
    PROFILER_AUTO(&gPersistentManagerReadObjectMarker);
    ReadingLoadLock loadLock(*this);
    const int instanceID = object.GetInstanceID();
    SerializedObjectIdentifier identifier;
    if (!FindIdentifierInternal(instanceID, identifier))
    {
        DebugStringToFile("Trying to reload asset from disk that is not stored on disk", 0, __FILE__, __LINE__,
                          kLogFlagError, instanceID);
        return false;
    }
    SerializedFile* file =
        GetSerializedFileInternalIfObjectAvailable(identifier.serializedFileIndex, identifier.localIdentifierInFile);
    if (file == nullptr)
    {
        DebugStringToFile("Trying to reload asset but can't find object on disk", 0, __FILE__, __LINE__, kLogFlagError,
                          instanceID);
        return false;
    }
    const int previousReading = m_ActiveNameSpace[kReadingNameSpace];
    SetActiveNameSpace(identifier.serializedFileIndex, kReadingNameSpace);
    file->ReadObject(identifier.localIdentifierInFile, kObjectCreationNonMainThread, true, nullptr, nullptr, object);
    PROFILER_BEGIN(&gPersistentManagerAwakeFromLoadThreadedMarker);
    object.AwakeFromLoadThreaded();
    PROFILER_END(&gPersistentManagerAwakeFromLoadThreadedMarker);
    m_ActiveNameSpace[kReadingNameSpace] = previousReading;
    AwakeFromLoadQueue::PersistentManagerAwakeSingleObject(object, kDidLoadFromDisk);
    LoadAndIntegrateAllPreallocatedObjects();
    return true;
}
