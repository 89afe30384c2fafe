#include "Runtime/Misc/PlayerStartup.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Baselib/BuildInfo.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/GameCode/BuiltinResourceManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/GraphicsSettings.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/PlatformInput.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Misc/BatchDeleteObjects.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/DebuggerAttach.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/Plugins.h"
#include "Runtime/Misc/SelectDataFolder.h"
#include "Runtime/Misc/WorldTeardown.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/Mono/ExecutionOrderManager.h"
#include "Runtime/Mono/LoadMono.h"
#include "Runtime/Network/PlayerConnection.h"
#include "Runtime/PluginInterface/NativePlugins.h"
#include "Runtime/PreloadManager/LoadSceneOperation.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Profiler/KavexProfiler.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Scripting/ManagedAttributeManager.h"
#include "Runtime/Scripting/ThreadAndSerializationSafeCheck.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/PlayerPrefs.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

const char* const kGlobalGameManagersAssetPath = "globalgamemanagers.assets";
const char* const kFirstSceneFileName = "level0";
const char* const kFirstSceneSharedAssetsName = "sharedassets0.assets";

namespace
{
bool g_RuntimeInitialized = false;
bool g_sIsEngineGraphicsInitialized = false;

ProfilerInformation gInitializePlayerMarker("Initialize Player", kProfilerLoading);
ProfilerInformation gInitializeGraphicsMarker("Initialize Graphics", kProfilerRender);
ProfilerInformation gInitializeEngineGfxMarker("Initialize Engine Gfx", kProfilerRender);
ProfilerInformation gLoadFirstSceneMarker("LoadFirstScene", kProfilerLoading);
ProfilerInformation gPlayerInitStateMarker("PlayerInitState", kProfilerOther);
ProfilerInformation gSwitchToStandaloneMarker("SwitchToStandaloneDefaultSettings", kProfilerLoading);

// A stage runs entirely inside its marker.
struct StartupStageSample
{
    explicit StartupStageSample(ProfilerInformation& marker) : m_Marker(marker) { profiler_begin_object(&marker, 0); }
    ~StartupStageSample() { profiler_end(&m_Marker); }
    StartupStageSample(const StartupStageSample&) = delete;
    StartupStageSample& operator=(const StartupStageSample&) = delete;

private:
    ProfilerInformation& m_Marker;
};

const char* const kBuiltinResourcesPath = "library/kavex default resources";
const char* const kBuiltinResourcesFile = "Resources/kavex default resources";
const char* const kBuiltinExtraResourcesFile = "Resources/kavex_builtin_extra";

void ApplyLoadedQuality()
{
    if (QualitySettings* quality = GetQualitySettingsPtr())
        quality->ApplySettings(-1, false);
}

void ApplyQualityFromPreferences()
{
    if (QualitySettings* quality = GetQualitySettingsPtr())
        quality->AwakeFromLoad(kDefaultAwakeFromLoad);
}

void LoadBuildPreloadedPlugins()
{
    if (BuildSettings* build = GetBuildSettingsPtr())
        PluginsLoadPreloadedPlugins(build->preloadedPlugins);
}

// A finished load applies the quality level again, and the build's
// preloaded plugins load through the native plugins: both sit above the
// code that asks for them.
struct PlayerStartupServicesInstaller
{
    PlayerStartupServicesInstaller()
    {
        SetLoadedQualityApplier(ApplyLoadedQuality);
        SetPreloadedPluginsLoader(LoadBuildPreloadedPlugins);
    }
} gPlayerStartupServicesInstaller;
} // namespace

bool IsRuntimeInitialized()
{
    return g_RuntimeInitialized;
}

bool IsEngineGraphicsInitialized()
{
    return g_sIsEngineGraphicsInitialized;
}

void RuntimeInitialize()
{
    if (g_RuntimeInitialized)
        return;
    Thread::mainThreadId = Thread::GetCurrentThreadID();
    ThreadAndSerializationSafeCheckInitFromMainThread();
    g_RuntimeInitialized = true;
    MemoryManager::StaticInitialize();
    FileSystem::Start();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
}

void RuntimeCleanup()
{
    if (!g_RuntimeInitialized)
        return;
    g_RuntimeInitialized = false;
    KavexProfiler::s_Instance->Cleanup();
    RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
    // The file class closes what it holds through the file system, so it
    // goes first.
    File::CleanupClass();
    FileSystem::Shutdown();
    GetMemoryManager().FrameMaintenance(true);
    MemoryManager::StaticDestroy();
}

bool PlayerInitEngineNoGraphics(const core::string& dataFolder, const core::string& contentsFolder)
{
    StartupStageSample sample(gInitializePlayerMarker);
    // Before anything is set up, so a debugger sees all of it; once per
    // process however often the stage runs.
    GiveDebuggerChanceToAttachIfRequired();

    GetFileSystem().SetCurrentDirectory(dataFolder);
    InitPathNamePersistentManager();
    AddPathRemapsForBuiltinResources(contentsFolder);

    if (!InitializeEngineNoGraphics())
    {
        printf_console("PlayerInitEngineNoGraphics: InitializeEngine failed\n");
        return false;
    }

    GetFileSystem().MountDataFolderFileSystem(dataFolder, AppendPathName(dataFolder, kPlayerDataBundleFilename));

    if (!IsFileCreated(AppendPathName(dataFolder, kGlobalGameManagersPath)))
    {
        printf_console("No GlobalGameManagers file was found at %s, quitting player!\n", dataFolder.c_str());
        return false;
    }

    const core::string error = PlayerLoadSettingsAndInput(kGlobalGameManagersPath);
    if (!error.empty())
    {
        printf_console("PlayerInitEngineNoGraphics settings: %s\n", error.c_str());
        return false;
    }

    GlobalCallbacks::Get().initializedPreloadedPlugins.Invoke();
    return true;
}

void AddPathRemapsForBuiltinResources(const core::string& contentsFolder)
{
    PersistentManager& persistentManager = GetPersistentManager();
    persistentManager.SetPathRemap(kBuiltinResourcesPath, AppendPathName(contentsFolder, kBuiltinResourcesFile));
    persistentManager.SetPathRemap(ToLower(core::string(kBuiltinExtraResourcesFile)), kBuiltinExtraResourcesFile);
}

bool InitializeEngineNoGraphics()
{
    Thread::mainThreadId = Thread::GetCurrentThreadID();

    PlayerConnection::Initialize(SelectDataFolder(), false);
    InstallPlayerConnectionLogging(true);
    ProfilerConnection::Initialize();

    InitializeBatchDelete();
    InitializeEngineTypesOnce();
    // Before the classes' own initialisation, which sets type defaults.
    ExecutionOrderManager::InitializeClass();
    ManagedAttributeManager::InitializeClass();
    InitializeAsyncReadManager();

    MessageHandler::Get()->Initialize(TypeManager::ms_Instance, TypeOf<Object>());
    ManagerContextInitializeClasses();

    ModuleManager::Get().Load();
    ModuleManager::Get().m_InitializeCallbacks.Invoke();

    InitScreenManager();

    CallInitializeTypesOnce();
    InitPlayerLoopCallbacks();
    return true;
}

bool PlayerInitEngineGraphics(bool batchMode)
{
    StartupStageSample sample(gInitializeGraphicsMarker);
    if (!InitializeEngineGraphics(batchMode))
    {
        printf_console("PlayerInitEngineGraphics: InitializeEngineGraphics failed\n");
        return false;
    }
    const core::string unsupported = GetGraphicsCaps().CheckGPUSupported();
    if (!unsupported.empty())
    {
        printf_console("PlayerInitEngineGraphics: GPU not supported; %s\n", unsupported.c_str());
        return false;
    }

    const unsigned kAllGlobalManagers = 0xFFFFFFFFu;
    const core::string error =
        PlayerLoadGlobalManagers(kGlobalGameManagersPath, kGlobalGameManagersAssetPath, kAllGlobalManagers);
    if (!error.empty())
    {
        printf_console("PlayerInitEngineGraphics: %s\n", error.c_str());
        return false;
    }

    GlobalCallbacks::Get().doneInitializingEngineGraphics.Invoke();
    return true;
}

bool InitializeEngineGraphics(bool batchMode)
{
    if (g_sIsEngineGraphicsInitialized)
        return true;
    StartupStageSample sample(gInitializeEngineGfxMarker);
    printf_console("Initialize engine version: %s\n", GetKavexBuildFullVersion());

    // The device layer chooses its renderer from the command line; batch
    // mode alone does not force the null device (-nographics does).
    (void)batchMode;
    // The device layer reads the settings through this record and may
    // change the graphics-jobs pair ("-force-gfx-jobs"), which goes back.
    PlayerSettings* playerSettings = GetPlayerSettingsPtr();
    BuildSettings* buildSettings = GetBuildSettingsPtr();
    GfxDeviceStartupSettings gfxSettings;
    gfxSettings.haveSettings = playerSettings != nullptr && buildSettings != nullptr;
    if (playerSettings != nullptr)
    {
        gfxSettings.graphicsJobs = playerSettings->graphicsJobs;
        gfxSettings.graphicsJobMode = playerSettings->graphicsJobMode;
    }
    if (buildSettings != nullptr)
        gfxSettings.graphicsAPIs.assign(buildSettings->m_GraphicsAPIs.begin(), buildSettings->m_GraphicsAPIs.end());
    GfxDevice* device = InitializeGfxDevice(kGfxCreateDeviceNone, gfxSettings);
    if (playerSettings != nullptr)
    {
        playerSettings->graphicsJobs = gfxSettings.graphicsJobs;
        playerSettings->graphicsJobMode = gfxSettings.graphicsJobMode;
    }
    if (device == nullptr)
        return false;

    if (!JobQueueCreated())
        JobSystem::CreateJobSystem();
    CallPostInitializeTypesOnce();
    MessageHandler::Get()->ResolveCallbacks();

    BuiltinResourceManager::InitializeAllResources();
    if (GraphicsSettings* graphics = GetGraphicsSettingsPtr())
    {
        graphics->WarmupPreloadedShaders();
        graphics->InitShaderDefines();
    }

    g_sIsEngineGraphicsInitialized = true;
    GlobalCallbacks::Get().initializedEngineGraphics.Invoke();
    return true;
}

bool SwitchToBatchmode()
{
    ApplyQualityFromPreferences();
    return GetScreenManager().SwitchToBatchmode();
}

bool SwitchToStandaloneDefaultSettings()
{
    StartupStageSample sample(gSwitchToStandaloneMarker);
    ApplyQualityFromPreferences();

    const PlayerSettings& settings = GetPlayerSettings();
    int width = PlayerPrefs::GetInt(kScreenResolutionWidthKey, settings.defaultScreenWidth);
    int height = PlayerPrefs::GetInt(kScreenResolutionHeightKey, settings.defaultScreenHeight);
    const int fullscreen = PlayerPrefs::GetInt(kScreenFullscreenModeKey, settings.defaultIsFullScreen ? 1 : 0);

    ScreenManager& screen = GetScreenManager();
    if (fullscreen != 0 && settings.defaultIsNativeResolution)
    {
        const bool hasWidth = PlayerPrefs::HasKey(kScreenResolutionWidthKey);
        const bool hasHeight = PlayerPrefs::HasKey(kScreenResolutionHeightKey);
        if (!hasWidth || !hasHeight)
        {
            const Resolution native = screen.GetCurrentResolution();
            width = native.width;
            height = native.height;
        }
    }

    const bool result = screen.SetResolutionImmediate(width, height, fullscreen != 0, 0);
    screen.SetShowCursor(true);
    return result;
}

PreloadManagerOperation* PlayerLoadFirstScene(bool async)
{
    StartupStageSample sample(gLoadFirstSceneMarker);
    GetSceneManager()->PrepareNewBootstrapScene();
    GlobalCallbacks::Get().playerLoadFirstScenePreAwake.Invoke();
    // No VR device exists in this player, so no VR splash screen defers the
    // load.
    return PlayerStartFirstScene(async);
}

PreloadManagerOperation* PlayerStartFirstScene(bool async)
{
    RuntimeSceneManager& scenes = *GetSceneManager();
    scenes.GetDontDestroyOnLoadScene().ClearRoots();
    if (TimeManager* time = GetTimeManager())
        time->ResetTime(true);

    BuildSettings* build = GetBuildSettingsPtr();
    if (build == nullptr || build->scenes.empty())
        return nullptr;
    const core::string path = build->scenes[0];
    const KavexGUID noGUID;
    if (async)
    {
        KavexScene* scene = nullptr;
        return scenes.LoadSceneAsync(path, kFirstSceneFileName, kFirstSceneSharedAssetsName, noGUID, 0,
                                     RuntimeSceneManager::kFirstScene, false, scene);
    }
    scenes.LoadScene(path, kFirstSceneFileName, kFirstSceneSharedAssetsName, noGUID, 0,
                     RuntimeSceneManager::kFirstScene);
    return nullptr;
}

void PlayerInitState()
{
    StartupStageSample sample(gPlayerInitStateMarker);
    {
        MessageData paused;
        paused.SetData(GetPlayerPause() == kPlayerPaused, TypeOf<bool>());
        SendMessageToEveryone(kPlayerPause, paused);
    }

    ScreenManager* screen = GetScreenManagerPtr();
    const bool focused = screen == nullptr || screen->GetIsFocused();
    // Without build settings the player is not set up: SetPlayerFocus keeps
    // quiet then, as this stage must.
    SetPlayerFocus(focused);

    // A player that waits for a connection keeps running while unfocused.
    const bool waitsForConnection = PlayerConnection::IsInitialized() && PlayerConnection::Get().GetWaitOnStartup();
    if (waitsForConnection && !GetPlayerSettingsRunInBackground())
    {
        SetPlayerSettingsRunInBackground(true);
        SetPlayerPause(kPlayerRunning, true);
    }
}

bool PlayerCleanup(bool force)
{
    SetPlayerPauseDirect(kPlayerPaused);
    if (!NotifyPlayerQuit(force))
    {
        SetPlayerPauseDirect(kPlayerRunning);
        return false;
    }
    GlobalCallbacks::Get().playerQuit.Invoke();

    ReleasePreloadManager();
    PlayerPrefs::Sync();
    KavexProfiler::s_Instance->CleanupGfx();

    CleanupEngine();

    CleanupMono();
    if (JobQueueCreated())
        JobSystem::DestroyJobSystem();
    InputShutdown();
    CleanupPersistentManager();
    CleanupAsyncReadManager();
    ProfilerConnection::Cleanup();

    if (PlayerConnection::IsInitialized())
    {
        PlayerConnection& connection = PlayerConnection::Get();
        connection.SendToAll(PlayerConnection::kApplicationQuitMessage, nullptr, 0);
        connection.WaitForFinish();
        connection.DisconnectAll();
        PlayerConnection::Cleanup();
    }
    return true;
}

bool CleanupEngine()
{
    if (IsGfxDevice())
    {
        GfxDeviceWaitForAllRenderJobsToComplete();
        GetGfxDevice().FinishRendering();
    }

    CleanupAllObjects();

    MessageHandler::Get()->Cleanup();
    CleanupAllTypesOnce();
    ExecutionOrderManager::CleanupClass();

    ModuleManager::Get().Load();
    ModuleManager::Get().m_CleanupCallbacks.Invoke();

    KavexProfiler& profiler = *KavexProfiler::s_Instance;
    profiler.SetEnabled(false);
    profiler.UpdateEnabled();
    profiler.CleanupGfx();

    CleanupEngineGraphics();

    ManagedAttributeManager::CleanupClass();
    CleanupBatchDelete();
    ReleaseScreenManager();
    InstallPlayerConnectionLogging(false);
    return true;
}

bool CleanupEngineGraphics()
{
    if (!g_sIsEngineGraphicsInitialized)
        return true;
    if (BuiltinResourceManager* resources = GetBuiltinResourceManager())
        resources->DestroyAllResources();
    DestroyGfxDevice();
    g_sIsEngineGraphicsInitialized = false;
    return true;
}
