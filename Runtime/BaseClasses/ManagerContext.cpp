#include "Runtime/BaseClasses/ManagerContext.h"

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/PreloadData.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/VirtualFileSystem/LocalFileKind.h"

const char* const ManagerContext::kSlotClassNames[ManagerContext::kManagerCount] = {
    "PlayerSettings",
    "InputManager",
    "TagManager",
    "AudioManager",
    "ScriptMapper",
    "MonoManager",
    "GraphicsSettings",
    "TimeManager",
    "DelayedCallManager",
    "PhysicsManager",
    "BuildSettings",
    "QualitySettings",
    "ResourceManager",
    "NetworkManager",
    "MasterServerInterface",
    "NavMeshProjectSettings",
    "Physics2DSettings",
    "ClusterInputManager",
    "RuntimeInitializeOnLoadManager",
    "CloudWebServicesManager",
    "KavexAnalyticsManager",
    "KavexConnectSettings",
    "CrashReportManager",
    "PerformanceReportingManager",
    "OcclusionCullingSettings",
    "RenderSettings",
    "LightmapSettings",
    "NavMeshSettings",
};

namespace
{
// Zero-initialised: every slot is empty before any static constructor runs.
ManagerContext gManagerContext;

ProfilerInformation gLoadingManagerMarker("Loading Manager", kProfilerLoading);
// The marker's name is spelled so by the tools that read the profiles.
ProfilerInformation gLoadingGlobalManagersMarker("Loading Gloabl Managers", kProfilerLoading);
ProfilerInformation gCollectGameManagersMarker("CollectGameManagers", kProfilerLoading);

struct ManagerProfilerSample
{
    explicit ManagerProfilerSample(ProfilerInformation& marker) : m_Marker(marker) { profiler_begin_object(&marker, 0); }
    ~ManagerProfilerSample() { profiler_end(&m_Marker); }
    ProfilerInformation& m_Marker;
};

// The object of local file ID `fileID` in the file at `path`: a live one,
// else read through the persistent manager; null when there is none.
Object* ResolveManagerInFile(const core::string& path, int64_t fileID)
{
    PersistentManager& persistent = GetPersistentManager();
    const int instanceID = persistent.GetInstanceIDFromPathAndFileID(path, fileID);
    if (instanceID == 0)
        return nullptr;
    Object* object = Object::IDToPointer(instanceID);
    if (object == nullptr && instanceID > 0)
        object = persistent.ReadObject(instanceID, kDefaultAwakeFromLoadInvalid);
    if (object == nullptr || !object->IsDerivedFrom(TypeOf<Object>()))
        return nullptr;
    return object;
}

// The line before a load's own message when the object of `fileID` in the
// file at `path` is not the `className` it should be: which file, which path
// ID and what the file holds instead. An object whose read failed was named
// by the reader already. An `optional` object (a manager the game may leave
// out) is reported only when the file shows damage: something else at its
// path ID, one of its class at another path ID, or something other than a
// file where the file should be.
void ReportObjectNotInFile(const core::string& path, int64_t fileID, const Kavex::Type* type, const char* className,
                           bool optional)
{
    typedef long long i64;
    PersistentManager& persistent = GetPersistentManager();
    if (Object* live = Object::IDToPointer(persistent.GetInstanceIDFromPathAndFileID(path, fileID)))
    {
        if (type == nullptr || !live->IsDerivedFrom(type))
            ErrorString(
                Format("The serialized file '%s' is damaged: it holds a %s at path ID %lld, where its %s should be.",
                       path.c_str(), live->GetType()->GetName(), static_cast<i64>(fileID), className));
        return;
    }
    if (!persistent.IsStreamLoaded(path))
    {
        const core::string absolute = persistent.RemapToAbsolutePath(path);
        const LocalFileKind kind = GetLocalFileKind(absolute.c_str(), nullptr);
        if (kind != kLocalFileRegular && !(optional && kind == kLocalFileMissing))
            ErrorString(
                Format("The serialized file '%s' cannot be read: it is %s, where the file that holds the %s should be.",
                       absolute.c_str(), LocalFileKindName(kind), className));
        // A file the reader refused: the load's own message, which for a
        // newer file is the only line that names it.
        else if (kind == kLocalFileRegular)
        {
            const core::string message = persistent.GetLoadErrorMessageFromPath(path);
            if (!message.empty())
                ErrorString(message);
        }
        return;
    }
    dynamic_array<int64_t> ids(kMemTempAlloc);
    dynamic_array<const Kavex::Type*> types(kMemTempAlloc);
    persistent.GetAllFileIDsAndTypesFromPath(path, ids, types);
    int64_t elsewhere = 0;
    for (size_t i = 0; i < ids.size(); ++i)
    {
        if (ids[i] == fileID)
        {
            if (types[i] != nullptr && (type == nullptr || !types[i]->IsDerivedFrom(type)))
                ErrorString(Format(
                    "The serialized file '%s' is damaged: it holds a %s at path ID %lld, where its %s should be.",
                    path.c_str(), types[i]->GetName(), static_cast<i64>(fileID), className));
            return;
        }
        if (elsewhere == 0 && type != nullptr && types[i] != nullptr && types[i]->IsDerivedFrom(type))
            elsewhere = ids[i];
    }
    if (elsewhere != 0)
        ErrorString(Format(
            "The serialized file '%s' is damaged: it holds its %s at path ID %lld instead of %lld; it was not used.",
            path.c_str(), className, static_cast<i64>(elsewhere), static_cast<i64>(fileID)));
    else if (!optional)
        ErrorString(
            Format("The serialized file '%s' is damaged: it holds no object of path ID %lld, where its %s should be.",
                   path.c_str(), static_cast<i64>(fileID), className));
}

bool IsOfSlotClass(const Object* object, int slot)
{
    const Kavex::Type* type = gManagerContext.m_ManagerTypes[slot];
    return object != nullptr && type != nullptr && object->IsDerivedFrom(type);
}
} // namespace

void ManagerContext::InitializeClasses()
{
    for (int slot = 0; slot < kManagerCount; ++slot)
        m_ManagerTypes[slot] = nullptr;
    for (int slot = 0; slot < kManagerCount; ++slot)
        m_ManagerTypes[slot] = Kavex::Type::FindTypeByName(kSlotClassNames[slot], Kavex::Type::kCaseSensitive);
}

ManagerContext& GetManagerContext()
{
    return gManagerContext;
}

Object* GetManagerFromContext(int index)
{
    AssertMsg(index >= 0 && index < ManagerContext::kManagerCount, "manager context index out of range");
    return gManagerContext.m_Managers[index];
}

Object* GetManagerPtrFromContext(int index)
{
    return GetManagerFromContext(index);
}

Object* GetGameManagerIfExists(int index)
{
    return GetManagerFromContext(index);
}

bool IsManagerContextAvailable(int index)
{
    return GetManagerFromContext(index) != nullptr;
}

void SetManagerPtrInContext(int index, Object* manager)
{
    AssertMsg(index >= 0 && index < ManagerContext::kManagerCount, "manager context index out of range");
    if (manager != nullptr && !IsOfSlotClass(manager, index))
    {
        ErrorString(Format("Manager context slot %d holds %s managers; an object of class %s is not stored there.",
                           index, ManagerContext::kSlotClassNames[index], manager->GetType()->GetName()));
        manager = nullptr;
    }
    gManagerContext.m_Managers[index] = manager;
}

void ManagerContextInitializeClasses()
{
    gManagerContext.InitializeClasses();
}

core::string PlayerLoadSettingsAndInput(const core::string& path)
{
    static const int kSettingsSlots[] = {
        ManagerContext::kPlayerSettings,   ManagerContext::kInputManager,
        ManagerContext::kBuildSettings,    ManagerContext::kGraphicsSettings,
        ManagerContext::kQualitySettings,  ManagerContext::kRuntimeInitializeOnLoadManager,
    };
    for (int slot : kSettingsSlots)
    {
        Object* manager;
        {
            ManagerProfilerSample sample(gLoadingManagerMarker);
            manager = ResolveManagerInFile(path, slot + 1);
        }
        const bool ofSlotClass = IsOfSlotClass(manager, slot);
        // A manager of another class never reaches the slot (it is emptied).
        SetManagerPtrInContext(slot, ofSlotClass ? manager : nullptr);
        if (!ofSlotClass)
        {
            ReportObjectNotInFile(path, slot + 1, gManagerContext.m_ManagerTypes[slot],
                                  ManagerContext::kSlotClassNames[slot], false);
            return Format("Failed to load %s (internal index #%i).\r\nMost likely data file is corrupted, or built "
                          "with mismatching\r\neditor and platform support versions.",
                          ManagerContext::kSlotClassNames[slot], slot);
        }
    }
    return core::string();
}

core::string PlayerLoadGlobalManagers(const char* path, const char* assetsPath, unsigned mask)
{
    ManagerProfilerSample globalSample(gLoadingGlobalManagersMarker);
    const core::string managersPath(path);
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
    {
        if ((mask & (1u << slot)) == 0 || gManagerContext.m_ManagerTypes[slot] == nullptr)
            continue;
        Object* manager;
        {
            ManagerProfilerSample sample(gLoadingManagerMarker);
            manager = ResolveManagerInFile(managersPath, slot + 1);
        }
        if (!IsOfSlotClass(manager, slot))
            ReportObjectNotInFile(managersPath, slot + 1, gManagerContext.m_ManagerTypes[slot],
                                  ManagerContext::kSlotClassNames[slot], true);
        SetManagerPtrInContext(slot, manager);
    }

    // The preload data lists the objects the managers' assets need; they
    // are loaded first, then the rest of the assets file.
    const core::string assets(assetsPath);
    Object* preload = ResolveManagerInFile(assets, 1);
    if (preload == nullptr || !preload->Is<PreloadData>())
    {
        ReportObjectNotInFile(assets, 1, TypeOf<PreloadData>(), "PreloadData", false);
        return "PreloadData is missing. It should always be there.";
    }
    {
        dynamic_array<int> preloadIDs(kMemTempJobAlloc);
        static_cast<PreloadData*>(preload)->GetInstanceIDArray(preloadIDs);
        LoadProgress progress;
        GetPersistentManager().LoadObjectsThreaded(preloadIDs.data(), static_cast<int>(preloadIDs.size()), progress);
    }
    if (GetPersistentManager().LoadFileCompletely(assets) != 0)
        return "PlayerInitEngineGraphics: Loading game manager assets failed";
    return core::string();
}

void CreateMissingGlobalGameManagers()
{
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
    {
        const Kavex::Type* type = gManagerContext.m_ManagerTypes[slot];
        if (gManagerContext.m_Managers[slot] != nullptr || type == nullptr || type->GetFactory() == nullptr)
            continue;
        Object* manager = type->GetFactory()(kMemBaseObject, kObjectCreationDefault);
        if (manager == nullptr)
            continue;
        Object::AllocateAndAssignInstanceID(manager);
        manager->Reset();
        manager->AwakeFromLoad(kDefaultAwakeFromLoad);
        manager->SetName(type->GetName());
        gManagerContext.m_Managers[slot] = manager;
    }
}

void ValidateGlobalGameManagers()
{
    dynamic_array<Object*> managers(kMemTempAlloc);
    Object::FindObjectsOfType(TypeOf<GameManager>(), managers, false);
    core::string message;
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
    {
        const Kavex::Type* type = gManagerContext.m_ManagerTypes[slot];
        if (type == nullptr)
            continue;
        int count = 0;
        for (Object* manager : managers)
            if (manager->IsDerivedFrom(type))
                ++count;
        if (count == 0)
            message += Format("No managers are loaded of type: %s\n", type->GetName());
        else if (count > 1)
            message += Format("Multiple managers are loaded of type: %s\n", type->GetName());
    }
    if (!message.empty())
        ErrorString(message);
}

void AssignGlobalGameManager(Object* manager)
{
    if (manager == nullptr || !manager->IsDerivedFrom(TypeOf<GlobalGameManager>()))
        return;
    const Kavex::Type* type = manager->GetType();
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
    {
        if (gManagerContext.m_ManagerTypes[slot] != type)
            continue;
        Object* previous = gManagerContext.m_Managers[slot];
        if (previous != nullptr && previous != manager)
            ErrorString(Format("GlobalGameManager of type '%s' already exists.", type->GetName()));
        gManagerContext.m_Managers[slot] = manager;
        return;
    }
}

void CollectLevelGameManagers(dynamic_array<int>& instanceIDs, bool onlyWrittenForBuild)
{
    ManagerProfilerSample sample(gCollectGameManagersMarker);
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
    {
        Object* object = gManagerContext.m_Managers[slot];
        if (object == nullptr || !object->IsDerivedFrom(TypeOf<LevelGameManager>()))
            continue;
        const LevelGameManager* manager = static_cast<const LevelGameManager*>(object);
        if (onlyWrittenForBuild && !manager->ShouldWriteForBuild())
            continue;
        instanceIDs.push_back(manager->GetInstanceID());
    }
}
