#include "Runtime/Mono/MonoManager.h"

#include <cstring>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/RegisterAllClasses.h"
#include "Runtime/BaseClasses/Type.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Misc/MonotonicClock.h"
#include "Runtime/Misc/StartupQuitCheck.h"
#include "Runtime/Mono/AssemblyImageCheck.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoStackTrace.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommandQueue.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Profiler/KavexProfiler.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ManagedStackFrame.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Serialize/TransferFunctions/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/VirtualFileSystem/LocalFileKind.h"

const char* const kEngineAssemblyNames[kEngineAssemblyCount] = {"KavexEngine.dll",
                                                                "KavexEngine.CoreModule.dll",
                                                                "KavexEngine.ParticleSystemModule.dll",
                                                                "KavexEngine.PhysicsModule.dll",
                                                                "KavexEngine.Physics2DModule.dll",
                                                                "KavexEngine.VehiclesModule.dll",
                                                                "KavexEngine.ClothModule.dll",
                                                                "KavexEngine.AIModule.dll",
                                                                "KavexEngine.AudioModule.dll",
                                                                "KavexEngine.AnimationModule.dll",
                                                                "KavexEngine.TerrainModule.dll",
                                                                "KavexEngine.TextRenderingModule.dll",
                                                                "KavexEngine.UIModule.dll",
                                                                "KavexEngine.TerrainPhysicsModule.dll",
                                                                "KavexEngine.IMGUIModule.dll",
                                                                "KavexEngine.KavexWebRequestModule.dll",
                                                                "KavexEngine.KavexWebRequestAudioModule.dll",
                                                                "KavexEngine.KavexWebRequestTextureModule.dll",
                                                                "KavexEngine.KavexWebRequestWWWModule.dll",
                                                                "KavexEngine.ClusterInputModule.dll",
                                                                "KavexEngine.ClusterRendererModule.dll",
                                                                "KavexEngine.JSONSerializeModule.dll",
                                                                "KavexEngine.QNETModule.dll",
                                                                "KavexEngine.DirectorModule.dll",
                                                                "KavexEngine.KavexAnalyticsModule.dll",
                                                                "KavexEngine.CrashReportingModule.dll",
                                                                "KavexEngine.PerformanceReportingModule.dll",
                                                                "KavexEngine.KavexConnectModule.dll",
                                                                "KavexEngine.WebModule.dll",
                                                                "KavexEngine.VRModule.dll",
                                                                "KavexEngine.VideoModule.dll",
                                                                "KavexEngine.UIElementsModule.dll",
                                                                "KavexEngine.StyleSheetsModule.dll",
                                                                "KavexEngine.GameCenterModule.dll",
                                                                "KavexEngine.ImageConversionModule.dll",
                                                                "KavexEngine.InputModule.dll",
                                                                "KavexEngine.ParticlesLegacyModule.dll",
                                                                "KavexEngine.ScreenCaptureModule.dll",
                                                                "KavexEngine.SpriteMaskModule.dll"};

KAVEX_IMPLEMENT_REGISTER_CLASS(MonoManager, 116, kTypeNoFlags);
KAVEX_IMPLEMENT_OBJECT_SERIALIZE(MonoManager);

namespace
{
const int kStoredVersion = 3;
const char* const kManagedFolder = "Managed";
// Room for the runtime's assembly name record (about 80 bytes in the 64-bit
// runtime).
const size_t kAssemblyNameRecordSize = 256;

ProfilerInformation gLoadAssembliesMarker("LoadAssemblies", kProfilerLoading);
ProfilerInformation gSerializeBackupsMarker("SerializeBackups", kProfilerLoading);
ProfilerInformation gReleaseScriptingObjectsMarker("ReleaseScriptingObjects", kProfilerLoading);
ProfilerInformation gMonoGCCollectMarker("mono_gc_collect", kProfilerLoading);
ProfilerInformation gRebuildMonoClassesMarker("RebuildMonoClasses", kProfilerLoading);

MonoManager::SecurityModeSetup gSecurityModeSetup = nullptr;

struct MonoManagerSample
{
    explicit MonoManagerSample(ProfilerInformation& marker) : m_Marker(marker) { profiler_begin_object(&marker, 0); }
    ~MonoManagerSample() { profiler_end(&m_Marker); }
    MonoManagerSample(const MonoManagerSample&) = delete;
    MonoManagerSample& operator=(const MonoManagerSample&) = delete;
    ProfilerInformation& m_Marker;
};

// The absolute path of a file under the data folder, with the platform's
// separators.
core::string AbsolutePlatformPath(const core::string& relativePath)
{
    core::string absolute = PathToAbsolutePath(relativePath);
    ConvertSeparatorsToPlatform(absolute);
    return absolute;
}

// The kind of an assembly from its index and name, as data of version 2 or
// less lacks it.
int AssemblyTypeFromName(int index, const core::string& name)
{
    if (index < kFirstGameAssemblyIndex)
        return kEngineAssembly;
    if (BeginsWith(name.c_str(), "Kavex"))
        return kEngineAssembly;
    if (BeginsWith(name.c_str(), "Assembly-"))
        return kScriptAssembly;
    return kOtherAssembly;
}

struct LoadedAssemblySearch
{
    const char* name;
    MonoAssembly* found;
};

void FindLoadedAssemblyNamed(void* assemblyPointer, void* searchPointer)
{
    LoadedAssemblySearch& search = *static_cast<LoadedAssemblySearch*>(searchPointer);
    MonoAssembly* assembly = static_cast<MonoAssembly*>(assemblyPointer);
    MonoImage* image = search.found == nullptr ? mono_assembly_get_image(assembly) : nullptr;
    const char* name = image != nullptr ? mono_image_get_name(image) : nullptr;
    if (name != nullptr && strcmp(name, search.name) == 0)
        search.found = assembly;
}

bool IsImageLoaded(const std::vector<MonoImage*>& images, int index)
{
    return index >= 0 && index < static_cast<int>(images.size()) && images[index] != nullptr;
}
} // namespace

void MonoManager::SetSecurityModeSetup(SecurityModeSetup setup)
{
    gSecurityModeSetup = setup;
}

MonoManager::MonoManager(MemLabelId label, ObjectCreationMode mode)
    : ScriptingManager(label, mode), m_AssemblyTypes(kMemDynamicArray)
{
}

MonoManager::~MonoManager() {}

template<class TransferFunction>
void MonoManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kStoredVersion);
    transfer.Transfer(m_ScriptManager.m_Scripts, "m_Scripts");
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else
    {
        transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
        transfer.Transfer(m_AssemblyTypes, "m_AssemblyTypes");
        if constexpr (TransferFunction::IsReading())
        {
            // The stored first name stands for the whole engine table.
            if (!m_AssemblyNames.empty())
                m_AssemblyNames.erase(m_AssemblyNames.begin());
            m_AssemblyNames.insert(m_AssemblyNames.begin(), kEngineAssemblyNames,
                                   kEngineAssemblyNames + kEngineAssemblyCount);
            if constexpr (TransferFunction::IsSafeBinaryRead())
            {
                if (transfer.IsVersionSmallerOrEqual(2))
                {
                    m_AssemblyTypes.resize_initialized(m_AssemblyNames.size(), kEngineAssembly);
                    for (size_t i = 0; i < m_AssemblyNames.size(); ++i)
                        m_AssemblyTypes[i] = AssemblyTypeFromName(static_cast<int>(i), m_AssemblyNames[i]);
                }
            }
        }
    }
}

void MonoManager::SetAssemblyNamesAndTypes(const std::vector<core::string>& names, const dynamic_array<int>& types)
{
    m_AssemblyNames = names;
    m_AssemblyTypes.assign(types.begin(), types.end());
}

// --- Masks and the assembly table --------------------------------------------------

void MonoManager::GetSystemAssemblyMask(bool load, dynamic_bitset& mask)
{
    mask.resize(0);
    mask.resize(kFirstGameAssemblyIndex, false);
    for (int i = 0; i < kEngineAssemblyCount; ++i)
        mask.set(i, load);
}

void MonoManager::GetAvailableDllAssemblyMask(dynamic_bitset& mask) const
{
    mask.resize(0);
    mask.resize(m_AssemblyNames.size(), false);
    for (int i = 0; i < static_cast<int>(m_AssemblyNames.size()); ++i)
    {
        if (i < kEngineAssemblyCount)
            mask.set(i, true);
        // Anything under the name but a file (a folder, a FIFO) is loaded
        // too, so that the load refuses it by name instead of leaving the
        // game's scripts missing without a word.
        else if (i >= kFirstGameAssemblyIndex)
            mask.set(i, IsFileCreated(GetAssemblyPath(i)) ||
                            GetLocalFileKind(AbsolutePlatformPath(GetAssemblyPath(i)).c_str(), nullptr) !=
                                kLocalFileMissing);
    }
}

core::string MonoManager::GetAssemblyPath(int index) const
{
    return AppendPathName(kManagedFolder, m_AssemblyNames[index]);
}

core::string MonoManager::GetAssemblyName(int index) const
{
    return IsImageLoaded(m_AssemblyImages, index) ? m_AssemblyNames[index] : core::string();
}

MonoAssembly* MonoManager::GetAssembly(int index) const
{
    return IsImageLoaded(m_AssemblyImages, index) ? mono_image_get_assembly(m_AssemblyImages[index]) : nullptr;
}

int MonoManager::GetAssemblyType(int index) const
{
    return index >= 0 && index < static_cast<int>(m_AssemblyTypes.size()) ? m_AssemblyTypes[index] : kOtherAssembly;
}

int MonoManager::GetAssemblyIndexFromAssemblyName(const core::string& name) const
{
    for (size_t i = 0; i < m_AssemblyNames.size(); ++i)
        if (m_AssemblyNames[i] == name)
            return static_cast<int>(i);
    return -1;
}

int MonoManager::GetAssemblyIndexFromImage(MonoImage* image) const
{
    for (size_t i = 0; i < m_AssemblyImages.size(); ++i)
        if (m_AssemblyImages[i] == image)
            return static_cast<int>(i);
    return -1;
}

core::string MonoManager::GetAssemblyIdentifierFromImage(MonoImage* image) const
{
    const int index = GetAssemblyIndexFromImage(image);
    return index >= 0 && index < static_cast<int>(m_AssemblyNames.size()) ? m_AssemblyNames[index] : core::string();
}

bool MonoManager::IsThisFileAnAssemblyThatCouldChange(core::string& path) const
{
    core::string absolute = PathToAbsolutePath(path);
    for (char& c : absolute)
        if (c == '\\')
            c = '/';
    for (size_t i = kFirstGameAssemblyIndex; i < m_AssemblyNames.size(); ++i)
    {
        core::string candidate = PathToAbsolutePath(GetAssemblyPath(static_cast<int>(i)));
        for (char& c : candidate)
            if (c == '\\')
                c = '/';
        if (candidate == absolute)
            return true;
    }
    return false;
}

// --- Class lookups -----------------------------------------------------------------

MonoClass* MonoManager::GetMonoClass(const char* name, const char* nameSpace) const
{
    if (MonoClass* klass = mono_class_from_name(mono_get_corlib(), nameSpace, name))
        return klass;
    for (MonoImage* image : m_AssemblyImages)
        if (image != nullptr)
            if (MonoClass* klass = mono_class_from_name(image, nameSpace, name))
                return klass;
    return nullptr;
}

MonoClass* MonoManager::GetMonoClassCaseInsensitive(const char* name, const char* nameSpace) const
{
    for (MonoImage* image : m_AssemblyImages)
        if (image != nullptr)
            if (MonoClass* klass = mono_class_from_name_case(image, nameSpace, name))
                return klass;
    return nullptr;
}

std::vector<MonoClass*> MonoManager::GetMonoClassesCaseInsensitive(const char* name) const
{
    std::vector<MonoClass*> classes;
    for (MonoImage* image : m_AssemblyImages)
        if (image != nullptr)
            if (MonoClass* klass = mono_class_from_name_case(image, "", name))
                classes.push_back(klass);
    return classes;
}

MonoImage* MonoManager::ImageForAssemblyName(const core::string& assemblyName) const
{
    if (assemblyName == "mscorlib.dll")
        return mono_get_corlib();
    const int index = GetAssemblyIndexFromAssemblyName(assemblyName);
    if (index >= 0)
        return index < static_cast<int>(m_AssemblyImages.size()) ? m_AssemblyImages[index] : nullptr;
    core::string name = assemblyName;
    if (StrICmp(GetPathNameExtension(name).c_str(), "dll") == 0)
        name = DeletePathNameExtension(name);
    // The runtime's name record is opaque here; this buffer is larger than
    // it. The texts the parse copies into it are the runtime's (a few bytes
    // per look-up of an unlisted assembly, which the binding cannot free).
    alignas(16) unsigned char record[kAssemblyNameRecordSize] = {};
    MonoAssemblyName* parsed = reinterpret_cast<MonoAssemblyName*>(record);
    MonoAssembly* assembly = nullptr;
    if (mono_assembly_name_parse(name.c_str(), parsed))
        assembly = mono_assembly_loaded(parsed);
    else
    {
        // The runtime this player ships parses no names (its shim says
        // so); the loaded assembly is then found by its image's name.
        LoadedAssemblySearch search = {name.c_str(), nullptr};
        mono_assembly_foreach(FindLoadedAssemblyNamed, &search);
        assembly = search.found;
    }
    return assembly != nullptr ? mono_assembly_get_image(assembly) : nullptr;
}

MonoClass* MonoManager::GetMonoClassWithAssemblyName(const core::string& className, const core::string& nameSpace,
                                                     const core::string& assemblyName) const
{
    if (!IsMonoInitialized())
        return nullptr;
    MonoImage* image = ImageForAssemblyName(assemblyName);
    if (image == nullptr)
        return nullptr;
    if (MonoClass* klass = mono_class_from_name(image, nameSpace.c_str(), className.c_str()))
        return klass;
    // Engine classes live in the modules even when a script names the main
    // engine assembly.
    if (!m_AssemblyImages.empty() && image == m_AssemblyImages[0])
        for (int i = 1; i < kEngineAssemblyCount && i < static_cast<int>(m_AssemblyImages.size()); ++i)
            if (m_AssemblyImages[i] != nullptr)
                if (MonoClass* klass = mono_class_from_name(m_AssemblyImages[i], nameSpace.c_str(), className.c_str()))
                    return klass;
    return nullptr;
}

void MonoManager::GetClassSearchImages(const core::string& assemblyName, std::vector<MonoImage*>& images) const
{
    images.clear();
    if (!IsMonoInitialized())
        return;
    MonoImage* image = ImageForAssemblyName(assemblyName);
    if (image == nullptr)
        return;
    images.push_back(image);
    if (!m_AssemblyImages.empty() && image == m_AssemblyImages[0])
        for (int i = 1; i < kEngineAssemblyCount && i < static_cast<int>(m_AssemblyImages.size()); ++i)
            if (m_AssemblyImages[i] != nullptr)
                images.push_back(m_AssemblyImages[i]);
}

MonoClass* MonoManager::GetBuiltinMonoClass(const char* name, bool optional) const
{
    return GetBuiltinMonoClass(name, kEngineNameSpace, optional);
}

MonoClass* MonoManager::GetBuiltinMonoClass(const char* name, const char* nameSpace, bool optional) const
{
    MonoClass* klass = !m_AssemblyImages.empty() && m_AssemblyImages[0] != nullptr
                           ? mono_class_from_name(m_AssemblyImages[0], nameSpace, name)
                           : nullptr;
    if (klass == nullptr && !optional)
        ErrorString(Format("Mono Class %s couldn't be found! This might lead to random crashes later on!", name));
    return klass;
}

// --- Loading -------------------------------------------------------------------------

MonoManager::AssemblyLoadFailure MonoManager::ReloadAssembly(bool flag)
{
    DomainReloadingData data;
    data.flag = flag;
    if (BeginReloadAssembly(data) == kFailedLoadingEngineOrEditorAssemblies)
        return kFailedLoadingEngineOrEditorAssemblies;
    dynamic_bitset mask(kMemTempAlloc);
    GetAvailableDllAssemblyMask(mask);
    return EndReloadAssembly(data, mask);
}

void MonoManager::RemoveBehavioursFromManager(const dynamic_array<int>& instanceIDs)
{
    for (int instanceID : instanceIDs)
    {
        if (instanceID == 0 || !IsObjectAvailable(instanceID))
            continue;
        MonoBehaviour* behaviour = PPtr<MonoBehaviour>(instanceID).Resolve();
        if (behaviour == nullptr)
            continue;
        if (behaviour->IsAddedToManager())
            behaviour->RemoveFromManager();
        else
            behaviour->WillUnloadScriptableObject();
    }
}

MonoManager::AssemblyLoadFailure MonoManager::BeginReloadAssembly(DomainReloadingData& data)
{
    printf_console("Begin MonoManager ReloadAssembly\n");
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    data.startTime = GetMonotonicTicks();
    RemoveErrorWithIdentifierFromConsole(GetInstanceID());
    if (!m_AssemblyImages.empty())
        ErrorString("Reload Assembly may not be called multiple times in the player");

    Object::FindInstanceIDsOfType(TypeOf<MonoBehaviour>(), data.behaviourIDs);
    {
        // The classes go away with the domain: every script component lets
        // go of its managed instance, its method table and its script cache.
        MonoManagerSample sample(gSerializeBackupsMarker);
        for (int instanceID : data.behaviourIDs)
        {
            MonoBehaviour* behaviour = PPtr<MonoBehaviour>(instanceID).Resolve();
            if (behaviour != nullptr)
                behaviour->ReleaseMonoInstance();
        }
    }
    {
        MonoManagerSample sample(gReleaseScriptingObjectsMarker);
        dynamic_array<Object*> objects(kMemTempAlloc);
        Object::FindObjectsOfType(TypeOf<Object>(), objects);
        for (Object* object : objects)
            if (object->GetCachedScriptingObject() != nullptr)
                object->SetCachedScriptingObject(nullptr);
    }

    for (MonoImage*& image : m_AssemblyImages)
        image = nullptr;
    ClearCommonScriptingClasses(m_CommonScriptingClasses);

    if (gSecurityModeSetup != nullptr)
        gSecurityModeSetup();
    KavexProfiler::s_Instance->SetupProfilerEvents();

    dynamic_bitset engineMask(kMemTempAlloc);
    GetSystemAssemblyMask(true, engineMask);
    const bool failed = LoadAssemblies(engineMask);
    {
        MonoManagerSample sample(gMonoGCCollectMarker);
        mono_gc_collect(mono_gc_max_generation());
    }
    if (failed)
    {
        for (size_t i = 0; i < m_AssemblyImages.size() && i < kFirstGameAssemblyIndex; ++i)
            m_AssemblyImages[i] = nullptr;
        CleanupClassIDMaps();
        return kFailedLoadingEngineOrEditorAssemblies;
    }
    return kEverythingLoaded;
}

MonoManager::AssemblyLoadFailure MonoManager::EndReloadAssembly(const DomainReloadingData& data,
                                                                const dynamic_bitset& mask)
{
    const bool failed = LoadAssemblies(mask);
    {
        MonoManagerSample sample(gRebuildMonoClassesMarker);
        RebuildCommonMonoClasses();
        RebuildNativeTypeToScriptingClass();
    }
    InitializeSynchronizationContext();

    RebuildTransferFunctionScriptingTraitsCache();

    dynamic_array<int> leftovers(kMemTempAlloc);
    Object::FindInstanceIDsOfTypes(leftovers, TypeOf<MonoBehaviour>(), TypeOf<MonoScript>(), nullptr);
    if (!leftovers.empty())
        ErrorString("Instances of MonoBehaviour or MonoScript found during assembly reload.");

    GlobalCallbacks::Get().afterAssembliesReloaded.Invoke();

    const uint64_t elapsed = GetMonotonicTicks() - data.startTime;
    printf_console("- Completed reload, in %6.3f seconds\n", static_cast<double>(TimeToNanoseconds(elapsed)) * 1e-9);
    return failed ? kFailedLoadingScriptAssemblies : kEverythingLoaded;
}

bool MonoManager::LoadAssemblies(const dynamic_bitset& mask)
{
    MonoManagerSample sample(gLoadAssembliesMarker);
    if (m_AssemblyNames.empty())
        return false;
    bool anyFailed = false;
    bool loadedEngineAssembly = false;
    for (size_t i = 0; i < mask.size() && i < m_AssemblyNames.size(); ++i)
    {
        if (!mask.test(i))
        {
            if (i < m_AssemblyImages.size())
                m_AssemblyImages[i] = nullptr;
            continue;
        }
        if (m_AssemblyImages.size() < i + 1)
            m_AssemblyImages.resize(i + 1, nullptr);
        if (i < kFirstGameAssemblyIndex && m_AssemblyImages[i] != nullptr)
            continue;
        if (i < kFirstGameAssemblyIndex)
            loadedEngineAssembly = true;

        const core::string relativePath = GetAssemblyPath(static_cast<int>(i));
        const core::string absolutePath = AbsolutePlatformPath(relativePath);
        // A quit asked for during start-up stops here, before the next file.
        CheckStartupQuitBeforeFile(absolutePath.c_str());
        m_AssemblyImages[i] = nullptr;

        bool failed = true;
        MonoAssembly* assembly = nullptr;
        core::string data(kMemTempAlloc);
        // A damaged image never reaches the runtime, which trusts its
        // headers: it is refused with one line and then fails as an
        // assembly that cannot be read does.
        core::string damage(kMemTempAlloc);
        const AssemblyReadResult read = ReadAssemblyImage(absolutePath, data, damage);
        if (read == kAssemblyDamaged)
            printf_console("%s\n", AssemblyDamagedMessage(absolutePath, damage).c_str());
        if (read == kAssemblyRead)
        {
            int status = 0;
            MonoImage* image =
                mono_image_open_from_data_with_name(const_cast<char*>(data.c_str()), static_cast<uint32_t>(data.size()),
                                                    1, &status, 0, absolutePath.c_str());
            if (image == nullptr || status != 0)
                printf_console("Failed loading assembly %s\n", relativePath.c_str());
            else
            {
                core::string symbols(kMemTempAlloc);
                if (ReadStringFromFile(symbols, AbsolutePlatformPath(AppendPathNameExtension(relativePath, "mdb"))))
                    mono_debug_open_image_from_memory(image, reinterpret_cast<const unsigned char*>(symbols.c_str()),
                                                      static_cast<int>(symbols.size()));
                printf_console("Loading %s into Kavex Child Domain\n", absolutePath.c_str());
                status = 0;
                assembly = mono_assembly_load_from_full(image, absolutePath.c_str(), &status, 0);
                mono_image_close(image);
                if (assembly == nullptr || status != 0)
                    printf_console("Failed loading assembly '%s'\n", relativePath.c_str());
                else
                {
                    m_AssemblyImages[i] = mono_assembly_get_image(assembly);
                    failed = m_AssemblyImages[i] == nullptr;
                }
            }
        }
        if (failed)
        {
            DebugStringToFile(core::string("Loading script assembly \"") + relativePath + "\" failed!", 0, __FILE__,
                              __LINE__, static_cast<LogMessageFlags>(kLogFlagLog | kLogFlagImportError), 0,
                              GetInstanceID());
            anyFailed = true;
        }
    }

    if (loadedEngineAssembly)
    {
        MonoClass* initializer =
            GetMonoClassWithAssemblyName("ClassLibraryInitializer", kEngineNameSpace, kEngineAssemblyName);
        MonoMethod* init = initializer != nullptr ? mono_class_get_method_from_name(initializer, "Init", -1) : nullptr;
        if (init != nullptr)
        {
            ScriptingInvocation invocation(init);
            ScriptingExceptionPtr exception = nullptr;
            invocation.Invoke(&exception);
        }
    }
    return anyFailed;
}

// --- Classes after a load ------------------------------------------------------------

void MonoManager::CleanupClassIDMaps()
{
    m_CommonScriptingClasses = CommonScriptingClasses();
    nativeTypeToScriptingClass.clear();
}

void MonoManager::RebuildCommonMonoClasses()
{
    FillCommonScriptingClasses(m_CommonScriptingClasses);
    ScriptingMethodPtr setProjectFolder = GetCoreScriptingClasses().setProjectFolder;
    if (setProjectFolder.method == nullptr)
        return;
    core::string folder = File::GetCurrentDirectory();
    if (!folder.empty())
        folder += "/";
    ConvertSeparatorsToPlatform(folder);
    ScriptingInvocation invocation(setProjectFolder);
    invocation.AddString(folder.c_str());
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}

void MonoManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Class lookups during the load go through the manager of the context.
    SetManagerPtrInContext(ManagerContext::kMonoManager, this);
    ReloadAssembly(true);
    RegisterLogPreprocessor(ExtractMonoStacktrace);
}

void MonoManager::MainThreadCleanup()
{
    RegisterLogPreprocessor(nullptr);
    Super::MainThreadCleanup();
}

MonoManager* GetMonoManagerPtr()
{
    return GetManagerOfSlot<MonoManager>(ManagerContext::kMonoManager);
}
