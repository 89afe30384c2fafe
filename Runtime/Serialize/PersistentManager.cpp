#include "Runtime/Serialize/PersistentManager.h"

#include <algorithm>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Serialize/PersistentManagerActivationQueue.h"
#include "Runtime/Serialize/Remapper.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/StdConverters.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeConverters.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/Word.h"

namespace
{
PersistentManager* gPersistentManager = nullptr;

void InitPersistentManagerCallback(void*)
{
    InitPathNamePersistentManager();
}
void CleanupPersistentManagerCallback(void*)
{
    CleanupPersistentManager();
}
// After the object registry (order 0), before the classes are numbered.
RegisterRuntimeInitializeAndCleanup gPersistentManagerInitializer(InitPersistentManagerCallback,
                                                                  CleanupPersistentManagerCallback, 1);

ProfilerInformation gPersistentManagerLockPersistentManagerMarker("Loading.LockPersistentManager", kProfilerLoading);
ProfilerInformation gPersistentManagerIDRemappingMarker("Loading.IDRemapping", kProfilerLoading);
ProfilerInformation gPersistentManagerIsObjectAvailableMarker("Loading.IsObjectAvailable", kProfilerLoading);
ProfilerInformation gPersistentManagerMakeObjectUnpersistentMarker("Loading.MakeObjectUnpersistent", kProfilerLoading);
ProfilerInformation gPersistentManagerLoadFileHeadersMarker("Loading.LoadFileHeaders", kProfilerLoading);

// Cache blocks of the file reader.
const unsigned kCacheBlockSize = 7168;

// Path-table names of the two built-in resource files (compared ignoring
// letter case); their objects are read as hidden built-ins.
const char* const kBuiltinResourceNames[] = {"library/kavex default resources", "library/kavex editor resources"};

bool IsBuiltinResourceName(const core::string& path)
{
    for (const char* name : kBuiltinResourceNames)
        if (StrICmp(path.c_str(), name) == 0)
            return true;
    return false;
}

struct PathRemapLess
{
    template<class A, class B>
    bool operator()(const A& a, const B& b) const
    {
        return StrICmp(PathOf(a), PathOf(b)) < 0;
    }
    template<class R>
    static const char* PathOf(const R& remap)
    {
        return remap.path.c_str();
    }
    static const char* PathOf(const core::string& path) { return path.c_str(); }
};
} // namespace

core::string SerializedObjectIdentifierToString(const SerializedObjectIdentifier& identifier)
{
    return Format("{serializedFileIndex %d localIdentifierInFile %lld}", identifier.serializedFileIndex,
                  static_cast<long long>(identifier.localIdentifierInFile));
}

bool StreamNameSpace::IsDestroyed(int64_t localID) const
{
    if (destroyedIDs == nullptr)
        return false;
    return std::find(destroyedIDs->begin(), destroyedIDs->end(), localID) != destroyedIDs->end();
}

bool IsTrustedExternalReferencePath(const core::string& path)
{
    if (path.empty())
        return false;
    const char* rest = path.c_str();
    // A mounted bundle's files are named inside the archive file system.
    if (StrNICmp(rest, "archive:/", 9) == 0)
        rest += 9;
    if (rest[0] == '/' || rest[0] == '\\' || rest[0] == '~')
        return false;
    // A drive letter, a URL scheme or a second archive prefix.
    if (strchr(rest, ':') != nullptr)
        return false;
    const char* component = rest;
    for (const char* c = rest;; ++c)
    {
        if (*c == '/' || *c == '\\' || *c == '\0')
        {
            if (c - component == 2 && component[0] == '.' && component[1] == '.')
                return false;
            if (*c == '\0')
                break;
            component = c + 1;
        }
    }
    return true;
}

// --- Global access ---

void InitPathNamePersistentManager()
{
    if (gPersistentManager != nullptr)
        return;
    gPersistentManager = KAVEX_NEW(PathNamePersistentManager, kMemManager)(kMemManager, 0, 2);
    InitializeStdConverters();
}

void CleanupPersistentManager()
{
    if (gPersistentManager == nullptr)
        return;
    KAVEX_DELETE(gPersistentManager, kMemManager);
    gPersistentManager = nullptr;
}

PersistentManager& GetPersistentManager()
{
    if (gPersistentManager == nullptr)
        InitPathNamePersistentManager();
    return *gPersistentManager;
}

PersistentManager* GetPersistentManagerPtr()
{
    return gPersistentManager;
}

void SetPersistentManager(PersistentManager* manager)
{
    gPersistentManager = manager;
}

// --- Construction ---

PersistentManager::PersistentManager(MemLabelId label, int option0, int option1)
    : m_Streams(label), m_Remapper(nullptr), m_Option0(option1), m_Option1(option0), m_PreallocateOnResolve(false),
      m_ThreadedObjectActivationQueue(nullptr), m_AbortLoading(0), m_MemoryLabel(label), m_ReadCount(0)
{
    m_ActiveNameSpace[kReadingNameSpace] = -1;
    m_ActiveNameSpace[kWritingNameSpace] = -1;
    m_Remapper = KAVEX_NEW(Remapper, kMemSerialization)(kMemSerialization);
    m_ThreadedObjectActivationQueue = KAVEX_NEW(ActivationQueue, kMemSerialization)();
}

PersistentManager::~PersistentManager()
{
    {
        Mutex::AutoLock lock(m_LoadLock);
        for (StreamNameSpace& nameSpace : m_Streams)
        {
            KAVEX_DELETE(nameSpace.destroyedIDs, kMemSerialization);
            nameSpace.destroyedIDs = nullptr;
            if (nameSpace.stream != nullptr)
                nameSpace.stream->Release();
            nameSpace.stream = nullptr;
        }
        KAVEX_DELETE(m_Remapper, kMemSerialization);
        m_Remapper = nullptr;
    }
    KAVEX_DELETE(m_ThreadedObjectActivationQueue, kMemSerialization);
}

void PersistentManager::AddStream()
{
    m_Streams.push_back(StreamNameSpace());
    m_GlobalToLocalNameSpace.emplace_back();
    m_LocalToGlobalNameSpace.emplace_back();
}

// --- Locks ---

void PersistentManager::LockLoad(Mutex& mutex)
{
    if (mutex.TryLock())
        return;
    PROFILER_BEGIN(&gPersistentManagerLockPersistentManagerMarker);
    mutex.Lock();
    PROFILER_END(&gPersistentManagerLockPersistentManagerMarker);
}

void PersistentManager::Lock()
{
    LockLoad(m_LoadLock);
}

void PersistentManager::Unlock()
{
    m_LoadLock.Unlock();
}

namespace
{
// Holds the persistent manager's load lock for a scope.
struct PersistentManagerLoadLock
{
    explicit PersistentManagerLoadLock(PersistentManager& manager) : m_Manager(manager) { m_Manager.Lock(); }
    ~PersistentManagerLoadLock() { m_Manager.Unlock(); }
    PersistentManagerLoadLock(const PersistentManagerLoadLock&) = delete;
    PersistentManagerLoadLock& operator=(const PersistentManagerLoadLock&) = delete;
    PersistentManager& m_Manager;
};
} // namespace

// --- Path table ---

PathNamePersistentManager::PathNamePersistentManager(MemLabelId label, int option0, int option1)
    : PersistentManager(label, option0, option1)
{
}

PathNamePersistentManager::~PathNamePersistentManager() {}

int PathNamePersistentManager::InsertPathNameInternal(const core::string& path, bool create)
{
    const core::string lower = ToLower(path);
    vector_map<core::string, int>::const_iterator found = m_PathToIndex.find(lower);
    if (found != m_PathToIndex.end())
        return found->second;
    if (!create)
        return -1;
    const int index = static_cast<int>(m_IndexToPath.size());
    m_PathToIndex.insert(std::make_pair(lower, index));
    m_IndexToPath.push_back(path);
    AddStream();
    return index;
}

int PathNamePersistentManager::InsertFileIdentifierInternal(const FileIdentifier& identifier, bool create)
{
    return InsertPathNameInternal(identifier.pathName, create);
}

core::string PathNamePersistentManager::PathIDToPathNameInternal(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_IndexToPath.size())
        return core::string();
    return m_IndexToPath[index];
}

FileIdentifier PathNamePersistentManager::PathIDToFileIdentifierInternal(int index)
{
    return FileIdentifier(PathIDToPathNameInternal(index));
}

// --- Path remapping ---

void PersistentManager::SetPathRemap(const core::string& path, const core::string& absolutePath)
{
    PersistentManagerLoadLock lock(*this);
    std::vector<PathRemap>::iterator found =
        std::lower_bound(m_Remapping.begin(), m_Remapping.end(), path, PathRemapLess());
    const bool exists = found != m_Remapping.end() && StrICmp(found->path.c_str(), path.c_str()) == 0;
    if (absolutePath.empty())
    {
        if (exists)
            m_Remapping.erase(found);
        return;
    }
    if (exists)
        return;
    PathRemap remap;
    remap.path = path;
    remap.absolutePath = absolutePath;
    m_Remapping.insert(found, remap);
}

core::string PersistentManager::RemapToAbsolutePath(const core::string& path)
{
    PersistentManagerLoadLock lock(*this);
    std::vector<PathRemap>::const_iterator found =
        std::lower_bound(m_Remapping.begin(), m_Remapping.end(), path, PathRemapLess());
    if (found != m_Remapping.end() && StrICmp(found->path.c_str(), path.c_str()) == 0)
        return found->absolutePath;
    return PathToAbsolutePath(path);
}

// --- Identifier conversions ---

int PersistentManager::SerializedObjectIdentifierToInstanceID(const SerializedObjectIdentifier& identifier)
{
    PROFILER_AUTO(&gPersistentManagerIDRemappingMarker);
    PersistentManagerLoadLock lock(*this);
    if (identifier.serializedFileIndex == -1)
        return 0;
    return m_Remapper->GetOrGenerateInstanceID(identifier);
}

bool PersistentManager::InstanceIDToSerializedObjectIdentifier(int instanceID, SerializedObjectIdentifier& identifier)
{
    PROFILER_AUTO(&gPersistentManagerIDRemappingMarker);
    PersistentManagerLoadLock lock(*this);
    return FindIdentifierInternal(instanceID, identifier);
}

bool PersistentManager::FindIdentifierInternal(int instanceID, SerializedObjectIdentifier& identifier)
{
    if (m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
        return true;
    identifier = SerializedObjectIdentifier(-1, 0);
    return false;
}

int64_t PersistentManager::GetLocalFileID(int instanceID)
{
    SerializedObjectIdentifier identifier;
    InstanceIDToSerializedObjectIdentifier(instanceID, identifier);
    return identifier.localIdentifierInFile;
}

void PersistentManager::LocalSerializedObjectIdentifierToInstanceIDInternal(
    const LocalSerializedObjectIdentifier& local, int& instanceID)
{
    LocalSerializedObjectIdentifierToInstanceIDInternal(m_ActiveNameSpace[kReadingNameSpace], local, instanceID);
}

void PersistentManager::LocalSerializedObjectIdentifierToInstanceIDInternal(
    int fileIndex, const LocalSerializedObjectIdentifier& local, int& instanceID)
{
    PROFILER_AUTO(&gPersistentManagerIDRemappingMarker);
    instanceID = 0;
    if (local.localIdentifierInFile == 0)
        return;
    int globalIndex = -1;
    if (local.localSerializedFileIndex == 0)
        globalIndex = fileIndex;
    else
    {
        // A local file index the file does not list (out of range, negative,
        // or an external reference refused on open) resolves to null.
        if (fileIndex < 0 || static_cast<size_t>(fileIndex) >= m_LocalToGlobalNameSpace.size())
            return;
        const IndexMap& localToGlobal = m_LocalToGlobalNameSpace[fileIndex];
        IndexMap::const_iterator found = localToGlobal.find(local.localSerializedFileIndex);
        if (found == localToGlobal.end())
            return;
        globalIndex = found->second;
    }
    if (globalIndex == -1)
        return;
    instanceID =
        m_Remapper->GetOrGenerateInstanceID(SerializedObjectIdentifier(globalIndex, local.localIdentifierInFile));
    if (instanceID != 0 && m_PreallocateOnResolve)
        PreallocateObjectFromPersistentManager(instanceID, true);
}

void PersistentManager::LocalSerializedObjectIdentifierToInstanceIDInternal(const FileIdentifier& file, int64_t localID,
                                                                            int& instanceID)
{
    const int index = InsertFileIdentifierInternal(file, true);
    instanceID = m_Remapper->GetOrGenerateInstanceID(SerializedObjectIdentifier(index, localID));
    if (instanceID != 0 && m_PreallocateOnResolve)
        PreallocateObjectFromPersistentManager(instanceID, true);
}

void PersistentManager::InstanceIDToLocalSerializedObjectIdentifierInternal(int instanceID,
                                                                            LocalSerializedObjectIdentifier& local)
{
    PROFILER_AUTO(&gPersistentManagerIDRemappingMarker);
    local = LocalSerializedObjectIdentifier();
    SerializedObjectIdentifier identifier;
    if (instanceID == 0 || !m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
        return;
    local = GlobalToLocalSerializedFileIndexInternal(identifier);
}

LocalSerializedObjectIdentifier
PersistentManager::GlobalToLocalSerializedFileIndexInternal(const SerializedObjectIdentifier& identifier)
{
    const int writing = m_ActiveNameSpace[kWritingNameSpace];
    // Nothing is being written: there is no file to be local to.
    if (writing < 0 || static_cast<size_t>(writing) >= m_Streams.size())
        return LocalSerializedObjectIdentifier();
    IndexMap::const_iterator found = m_GlobalToLocalNameSpace[writing].find(identifier.serializedFileIndex);
    if (found != m_GlobalToLocalNameSpace[writing].end())
        return LocalSerializedObjectIdentifier(found->second, identifier.localIdentifierInFile);
    SerializedFile* file = m_Streams[writing].stream;
    if (file == nullptr)
        return LocalSerializedObjectIdentifier();
    const bool pushed = push_allocation_root(m_MemoryLabel, false);
    file->AddExternalRef(PathIDToFileIdentifierInternal(identifier.serializedFileIndex));
    const int localIndex = static_cast<int>(file->GetExternalRefs().size());
    m_GlobalToLocalNameSpace[writing][identifier.serializedFileIndex] = localIndex;
    m_LocalToGlobalNameSpace[writing][localIndex] = identifier.serializedFileIndex;
    if (pushed)
        pop_allocation_root();
    return LocalSerializedObjectIdentifier(localIndex, identifier.localIdentifierInFile);
}

bool PersistentManager::LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier& local,
                                                                    int& instanceID)
{
    PersistentManagerLoadLock lock(*this);
    LocalSerializedObjectIdentifierToInstanceIDInternal(local, instanceID);
    return instanceID != 0;
}

bool PersistentManager::InstanceIDToLocalSerializedObjectIdentifier(int instanceID,
                                                                    LocalSerializedObjectIdentifier& local)
{
    PersistentManagerLoadLock lock(*this);
    InstanceIDToLocalSerializedObjectIdentifierInternal(instanceID, local);
    return local.localIdentifierInFile != 0;
}

void PersistentManager::SetActiveNameSpace(int fileIndex, ActiveNameSpaceType type)
{
    Assert(type >= 0 && type < kNameSpaceCount);
    m_ActiveNameSpace[type] = fileIndex;
}

void PersistentManager::ClearActiveNameSpace(ActiveNameSpaceType type)
{
    Assert(type >= 0 && type < kNameSpaceCount);
    m_ActiveNameSpace[type] = -1;
}

void PersistentManager::PostLoadStreamNameSpace(StreamNameSpace& nameSpace, int fileIndex)
{
    const bool pushed = push_allocation_root(m_MemoryLabel, false);
    SerializedFile* file = nameSpace.stream;
    const int64_t highest = file->GetHighestID();
    if (highest > nameSpace.highestID)
        nameSpace.highestID = highest;
    // Registering references may grow the tables: index them afresh each
    // time and keep no reference into them.
    const dynamic_array<FileIdentifier>& references = file->GetExternalRefs();
    for (size_t i = 0; i < references.size(); ++i)
    {
        const FileIdentifier& reference = references[i];
        if (!IsTrustedExternalReferencePath(reference.pathName))
        {
            DebugStringToFile(Format("The reference of '%s' to '%s' is not opened: a file may reference only files "
                                     "inside the data folder, a mounted bundle or the built-in resources.",
                                     PathIDToPathNameInternal(fileIndex).c_str(), reference.pathName.c_str()),
                              0, __FILE__, __LINE__, kLogFlagLog);
            continue;
        }
        const int globalIndex = InsertFileIdentifierInternal(reference, true);
        const int localIndex = static_cast<int>(i + 1);
        m_GlobalToLocalNameSpace[fileIndex][globalIndex] = localIndex;
        m_LocalToGlobalNameSpace[fileIndex][localIndex] = globalIndex;
    }
    m_GlobalToLocalNameSpace[fileIndex][fileIndex] = 0;
    m_LocalToGlobalNameSpace[fileIndex][0] = fileIndex;
    if (pushed)
        pop_allocation_root();
}

// --- Queries ---

int PersistentManager::GetInstanceIDFromPathAndFileID(const core::string& path, int64_t localID)
{
    PersistentManagerLoadLock lock(*this);
    const int index = InsertPathNameInternal(path, true);
    return m_Remapper->GetOrGenerateInstanceID(SerializedObjectIdentifier(index, localID));
}

const Kavex::Type* PersistentManager::GetTypeFromPathAndFileID(const core::string& path, int64_t localID)
{
    PersistentManagerLoadLock lock(*this);
    StreamNameSpace* nameSpace = GetStreamNameSpaceInternal(path);
    if (nameSpace == nullptr || nameSpace->stream == nullptr)
        return nullptr;
    return nameSpace->stream->GetTypeIfExists(localID);
}

void PersistentManager::GetSerializedTypeAndIdentifierInternal(int instanceID, const Kavex::Type*& type,
                                                               SerializedObjectIdentifier& identifier)
{
    type = nullptr;
    if (!FindIdentifierInternal(instanceID, identifier) || identifier.serializedFileIndex == -1)
        return;
    if (SerializedFile* file = GetSerializedFileInternal(identifier.serializedFileIndex))
        type = file->GetTypeIfExists(identifier.localIdentifierInFile);
}

const Kavex::Type* PersistentManager::GetSerializedType(int instanceID)
{
    PersistentManagerLoadLock lock(*this);
    const Kavex::Type* type;
    SerializedObjectIdentifier identifier;
    GetSerializedTypeAndIdentifierInternal(instanceID, type, identifier);
    return type;
}

void PersistentManager::GetSerializedTypes(const dynamic_array<int>& ids, dynamic_array<const Kavex::Type*>& types)
{
    PersistentManagerLoadLock lock(*this);
    types.reserve(types.size() + ids.size());
    for (int id : ids)
    {
        const Kavex::Type* type;
        SerializedObjectIdentifier identifier;
        GetSerializedTypeAndIdentifierInternal(id, type, identifier);
        types.push_back(type);
    }
}

void PersistentManager::GetSerializedTypesAndIdentifiers(const dynamic_array<int>& ids,
                                                         dynamic_array<const Kavex::Type*>& types,
                                                         dynamic_array<SerializedObjectIdentifier>& identifiers)
{
    PersistentManagerLoadLock lock(*this);
    types.reserve(types.size() + ids.size());
    identifiers.reserve(identifiers.size() + ids.size());
    for (int id : ids)
    {
        const Kavex::Type* type;
        SerializedObjectIdentifier identifier;
        GetSerializedTypeAndIdentifierInternal(id, type, identifier);
        types.push_back(type);
        identifiers.push_back(identifier);
    }
}

core::string PersistentManager::GetPathName(int instanceID)
{
    PersistentManagerLoadLock lock(*this);
    SerializedObjectIdentifier identifier;
    if (!FindIdentifierInternal(instanceID, identifier) || identifier.serializedFileIndex == -1)
        return core::string();
    return PathIDToPathNameInternal(identifier.serializedFileIndex);
}

bool PersistentManager::IsObjectAvailable(int instanceID)
{
    PROFILER_AUTO(&gPersistentManagerIsObjectAvailableMarker);
    PersistentManagerLoadLock lock(*this);
    SerializedObjectIdentifier identifier;
    if (!FindIdentifierInternal(instanceID, identifier))
        return false;
    SerializedFile* file =
        GetSerializedFileInternalIfObjectAvailable(identifier.serializedFileIndex, identifier.localIdentifierInFile);
    if (file == nullptr)
        return false;
    const Kavex::Type* type = file->GetType(identifier.localIdentifierInFile);
    return type != nullptr && !type->IsAbstract();
}

void PersistentManager::MakeObjectUnpersistent(int instanceID, UnpersistMode mode)
{
    PROFILER_AUTO(&gPersistentManagerMakeObjectUnpersistentMarker);
    Object* live = Object::IDToPointerThreadSafe(instanceID);
    if (live != nullptr && !live->IsPersistent())
        return;
    PersistentManagerLoadLock lock(*this);
    if (mode == kDestroyFromFile)
        DestroyFromFileInternal(instanceID);
    m_Remapper->Remove(instanceID);
    if (live != nullptr)
        live->SetIsPersistent(false);
}

void PersistentManager::DestroyFromFileInternal(int instanceID)
{
    SerializedObjectIdentifier identifier;
    if (!FindIdentifierInternal(instanceID, identifier) || identifier.serializedFileIndex == -1)
        return;
    StreamNameSpace& nameSpace = GetStreamNameSpaceInternal(identifier.serializedFileIndex);
    if (nameSpace.stream == nullptr)
        return;
    if (nameSpace.destroyedIDs == nullptr)
        nameSpace.destroyedIDs = KAVEX_NEW(dynamic_array<int64_t>, kMemSerialization)(kMemSerialization);
    nameSpace.destroyedIDs->push_back(identifier.localIdentifierInFile);
}

void PersistentManager::SetHighestInstanceID(int instanceID)
{
    m_Remapper->SetHighestMappedInstanceID(instanceID);
}

const Kavex::Type* GetTypeWithoutLoadingObject(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    if (Object* live = Object::IDToPointer(instanceID))
        return live->GetType();
    const Kavex::Type* type = GetPersistentManager().GetSerializedType(instanceID);
    return type != nullptr && type->GetFactory() != nullptr ? type : nullptr;
}

int GetClassIDWithoutLoadingObject(int instanceID)
{
    if (instanceID == 0)
        return -1;
    if (Object* live = Object::IDToPointer(instanceID))
        return live->GetType()->GetPersistentTypeID();
    const Kavex::Type* type = GetPersistentManager().GetSerializedType(instanceID);
    return type != nullptr && type->GetFactory() != nullptr ? type->GetPersistentTypeID() : -1;
}

// --- Opening files ---

namespace
{
// The line before the load's own message, which says only that the file
// failed: which file, and what its reader found.
void ReportDamagedSerializedFile(const core::string& path, const SerializedFile& file)
{
    if (!file.GetRefusal().empty())
        ErrorString(Format("The serialized file '%s' is damaged: %s.", path.c_str(), file.GetRefusal().c_str()));
}
} // namespace

StreamNameSpace& PersistentManager::GetStreamNameSpaceInternal(int fileIndex)
{
    Assert(fileIndex >= 0 && static_cast<size_t>(fileIndex) < m_Streams.size());
    if (m_Streams[fileIndex].stream != nullptr)
        return m_Streams[fileIndex];

    PROFILER_AUTO(&gPersistentManagerLoadFileHeadersMarker);
    const core::string path = PathIDToPathNameInternal(fileIndex);
    if (path.empty())
        return m_Streams[fileIndex];
    const core::string absolutePath = RemapToAbsolutePath(path);
    // A missing file leaves no record: it is looked for again next time.
    if (!IsSerializedFileCreated(absolutePath))
        return m_Streams[fileIndex];

    const uint32_t options =
        kSerializedFileReadOption | (IsBuiltinResourceName(path) ? kSerializedFileBuiltinResources : 0u);
    SerializedFile* file = KAVEX_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
    m_Streams[fileIndex].stream = file;

    ResourceImageGroup group;
    for (size_t i = 0; i < 3; ++i)
    {
        const core::string imagePath = AppendPathNameExtension(absolutePath, kResourceImageExtensions[i]);
        // The streamed resource image is read by its own users.
        if (i != 2 && IsFileCreated(imagePath))
            group.resourceImages[i] = KAVEX_NEW(ResourceImage, kMemFile)(imagePath);
    }

    const int result =
        file->InitializeRead(absolutePath, group, kCacheBlockSize, false, options, 0, static_cast<unsigned>(-1));
    // A damaged file is opened again at every look-up: it is named once.
    if (result == kLoadResultFailed && m_Streams[fileIndex].loadResult != kLoadResultFailed)
        ReportDamagedSerializedFile(path, *file);
    m_Streams[fileIndex].loadResult = result;
    if (result != kLoadResultSuccess)
    {
        file->Release();
        m_Streams[fileIndex].stream = nullptr;
    }
    else
        PostLoadStreamNameSpace(m_Streams[fileIndex], fileIndex);
    return m_Streams[fileIndex];
}

StreamNameSpace* PersistentManager::GetStreamNameSpaceInternal(const core::string& path)
{
    const int index = InsertPathNameInternal(path, true);
    if (index < 0)
        return nullptr;
    return &GetStreamNameSpaceInternal(index);
}

SerializedFile* PersistentManager::GetSerializedFileInternal(int fileIndex)
{
    if (fileIndex == -1)
        return nullptr;
    return GetStreamNameSpaceInternal(fileIndex).stream;
}

SerializedFile* PersistentManager::GetSerializedFileInternal(const core::string& path)
{
    StreamNameSpace* nameSpace = GetStreamNameSpaceInternal(path);
    return nameSpace != nullptr ? nameSpace->stream : nullptr;
}

SerializedFile* PersistentManager::GetSerializedFileInternalIfObjectAvailable(int fileIndex, int64_t localID)
{
    if (fileIndex == -1)
        return nullptr;
    StreamNameSpace& nameSpace = GetStreamNameSpaceInternal(fileIndex);
    SerializedFile* file = nameSpace.stream;
    if (file == nullptr || !file->IsAvailable(localID) || nameSpace.IsDestroyed(localID))
        return nullptr;
    return file;
}

bool PersistentManager::LoadFileStream(const core::string& path, const core::string& absolutePath, uint32_t options,
                                       int readOffset, int readEnd)
{
    PROFILER_AUTO(&gPersistentManagerLoadFileHeadersMarker);
    PersistentManagerLoadLock lock(*this);
    const int index = InsertPathNameInternal(path, true);
    if (m_Streams[index].stream != nullptr)
    {
        ErrorString("Tryng to load a stream which is already loaded.");
        return false;
    }
    if (!IsSerializedFileCreated(absolutePath))
        return false;
    SerializedFile* file = KAVEX_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
    m_Streams[index].stream = file;
    ResourceImageGroup group;
    const int result = file->InitializeRead(absolutePath, group, kCacheBlockSize, false, options,
                                            static_cast<unsigned>(readOffset), static_cast<unsigned>(readEnd));
    if (result == kLoadResultFailed)
        ReportDamagedSerializedFile(path, *file);
    m_Streams[index].loadResult = result;
    if (result != kLoadResultSuccess)
    {
        file->Release();
        m_Streams[index].stream = nullptr;
        return false;
    }
    file->SetIsStreamLoaded(true);
    PostLoadStreamNameSpace(m_Streams[index], index);
    Mutex::AutoLock streamLock(m_StreamLoadedPathsMutex);
    m_StreamLoadedPaths.insert(path);
    return true;
}

core::string PersistentManager::GetLoadErrorMessageFromPath(const core::string& path)
{
    PersistentManagerLoadLock lock(*this);
    StreamNameSpace* nameSpace = GetStreamNameSpaceInternal(path);
    if (nameSpace == nullptr)
        return core::string();
    if (nameSpace->loadResult == kLoadResultFailed)
        return Format("Unknown error occurred while loading '%s'.", path.c_str());
    if (nameSpace->loadResult == kLoadResultNewerVersion)
        return Format("Failed to load '%s' because its serialized file version is higher than what this version of "
                      "Kavex supports.",
                      path.c_str());
    return core::string();
}
