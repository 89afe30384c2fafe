#include "PlatformDependent/Linux/PlayerSetup.h"

#include <cstdlib>
#include <vector>

#include "PlatformDependent/Linux/Input/LegacyInput.h"
#include "PlatformDependent/Linux/Input/UnicodeInputView.h"
#include "PlatformDependent/Linux/PlayerAppDelegate.h"
#include "PlatformDependent/Linux/ScreenSelector.h"
#include "PlatformDependent/Linux/Shell/ShellTimerSignalSource.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Bootstrap/BootConfig.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/PlatformInput.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerStartup.h"
#include "Runtime/Misc/SelectDataFolder.h"
#include "Runtime/Misc/StartupQuitCheck.h"
#include "Runtime/Mono/LoadMono.h"
#include "Runtime/Network/PlayerConnection.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/NumberConversion.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/PlayerPrefs.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

bool g_PopUpWindow = false;
bool g_ForceGLRefDevice = false;
bool gIsConfiguring = false;
bool g_ShowingSplashScreen = false;
PreloadManagerOperation* g_FirstSceneLoadingOperation = nullptr;
int s_ArgC = 0;
const char** s_ArgV = nullptr;

namespace
{
// Indexed by the scripting runtime version (0 legacy, 1 latest).
const char* const kMonoFrameworkDirectory = "Mono";
const char* const kMonoBleedingEdgeFrameworkDirectory = "MonoBleedingEdge";
const char* const kMonoLibraryNames[] = {"libmono.0.so", "libmonobdwgc-2.0.so"};

const int kMinimumScreenWidthOption = 300;
const int kMinimumScreenHeightOption = 200;

[[noreturn]] void FailSetup(const char* message, int exitCode)
{
    printf_console("%s\n", message);
    exit(exitCode);
}

// Start-up looks for a quit request (SIGTERM, SIGINT, SIGHUP) between its
// stages: a user who gives up on a slow start is answered at the next one
// with exit status 0 and the stage it did not start, instead of waiting
// for the player loop.
void StopSetupIfQuitRequested(const char* stage, bool engineGraphicsUp)
{
    if (!ShellIsTerminationRequested())
        return;
    printf_console("Quit requested during start-up; stopped before %s.\n", stage);
    if (engineGraphicsUp)
        PlayerCleanup(true);
    fflush(stdout);
    exit(0);
}

// The same look between the files of a stage (each script assembly of the
// reload): the stage is half done there, so nothing is cleaned up, and the
// process ends as before the engine's graphics. Only the quit builds the
// file's name; the look itself is the flag and the pending set.
void StopSetupBeforeFileIfQuitRequested(const char* nextFile)
{
    if (!ShellIsTerminationRequested())
        return;
    const core::string stage = core::string("loading ") + GetLastPathNameComponent(core::string(nextFile));
    StopSetupIfQuitRequested(stage.c_str(), false);
}

// A non-empty first value of the option, as an integer.
bool ReadIntegerOption(const char* name, int& value)
{
    if (!HasARGV(name))
        return false;
    const core::string text = GetFirstValueForARGV(name);
    if (text.empty())
        return false;
    value = StringToInt(text.c_str());
    return true;
}

class KavexPlayerAppHost : public PlayerAppHost
{
public:
    void SetupPlayer(bool batchMode) override { SetupKavexPlayer(batchMode, s_ArgC, s_ArgV); }
    bool DoQuit(bool exitProcess) override { return ::DoQuit(exitProcess); }
    void ExitImmediately() override { exit(0); }

    void PlayerLoop() override { ::PlayerLoop(); }
    void SetIsBatchmode(bool batchMode) override { ::SetIsBatchmode(batchMode); }

    float GetActualTargetFrameRate() override { return ::GetActualTargetFrameRate(); }
    float GetTargetFrameRate() override { return static_cast<float>(::GetTargetFrameRate()); }

    int GetPlayerPause() override { return ::GetPlayerPause(); }
    void SetPlayerPause(int pause) override { ::SetPlayerPause(static_cast<PlayerPause>(pause), true); }
    void SetPlayerFocus(bool focused) override { ::SetPlayerFocus(focused); }
    bool GetPlayerShouldRunInBackground() override { return ::GetPlayerShouldRunInBackground(); }
    bool GetQuitRequested() override
    {
        InputManager* input = GetInputManager();
        return input != nullptr && input->GetShouldQuit();
    }

    // No splash screen is drawn in this player: the first scene is loaded
    // synchronously during set-up.
    bool UpdateSplashScreen() override { return false; }
    void InvokeWhilePausedCallbacks() override { GlobalCallbacks::Get().whilePaused.Invoke(); }
    void ReportUserActivity() override {}
    void PollPlayerConnection() override
    {
        if (PlayerConnection::IsInitialized())
            PlayerConnection::Get().Poll();
    }

    void SetKeyState(int keyCode, bool down) override
    {
        if (InputManager* input = GetInputManager())
            input->SetKeyState(keyCode, down);
    }
    void AddMouseScroll(float horizontal, float vertical) override
    {
        if (InputManager* input = GetInputManager())
            input->AddMouseScroll(horizontal, vertical);
    }
    void AppendInputText(const char* utf8) override
    {
        if (InputManager* input = GetInputManager())
            AppendTypedText(input->GetInputString(), utf8);
    }
    bool ShouldSwallowKeyPresses() override
    {
        InputManager* input = GetInputManager();
        return input != nullptr && InputShouldEatKeyPresses(*input);
    }
};
} // namespace

PlayerAppHost& GetKavexPlayerAppHost()
{
    static KavexPlayerAppHost* s_Host = new KavexPlayerAppHost();
    return *s_Host;
}

void GetMonoPaths(core::string& libraryPath, core::string& runtimeFolder)
{
    // The executable's folder stands for the application's contents.
    GetMonoPaths(GetFileSystem().GetApplicationFolder(), libraryPath, runtimeFolder);
}

void GetMonoPaths(const core::string& contents, core::string& libraryPath, core::string& runtimeFolder)
{
    const int version = ScriptingManager::GetScriptingRuntimeVersion() == ScriptingManager::kLatestScriptingRuntime
                            ? ScriptingManager::kLatestScriptingRuntime
                            : ScriptingManager::kLegacyScriptingRuntime;
    const char* folder = version == ScriptingManager::kLatestScriptingRuntime ? kMonoBleedingEdgeFrameworkDirectory
                                                                              : kMonoFrameworkDirectory;
    runtimeFolder = AppendPathName(contents, folder);
    core::string path = AppendPathName(contents, "Frameworks");
    path = AppendPathName(path, folder);
    path = AppendPathName(path, "MonoEmbedRuntime");
    path = AppendPathName(path, "linux");
    libraryPath = AppendPathName(path, kMonoLibraryNames[version]);
}

bool StartScriptingRuntime(const core::string& dataFolder, int argc, const char** argv)
{
    return StartScriptingRuntime(GetFileSystem().GetApplicationFolder(), dataFolder, argc, argv);
}

bool StartScriptingRuntime(const core::string& contents, const core::string& dataFolder, int argc, const char** argv)
{
    core::string libraryPath, runtimeFolder;
    GetMonoPaths(contents, libraryPath, runtimeFolder);
    const std::vector<core::string> assemblyFolders(1, AppendPathName(dataFolder, "Managed"));
    return LoadAndInitializeMono(assemblyFolders, runtimeFolder + "/etc", libraryPath, argc, argv, nullptr);
}

void StoreScreenOptionsInPlayerPreferences()
{
    int fullscreen = 0, width = 0, height = 0, quality = 0;
    const bool hasFullscreen = ReadIntegerOption("screen-fullscreen", fullscreen);
    const bool hasWidth = ReadIntegerOption("screen-width", width);
    const bool hasHeight = ReadIntegerOption("screen-height", height);
    const bool hasQuality = ReadIntegerOption("screen-quality", quality);
    if (hasFullscreen)
        PlayerPrefs::SetInt(kScreenFullscreenModeKey, fullscreen);
    if (hasWidth && width >= kMinimumScreenWidthOption)
        PlayerPrefs::SetInt(kScreenResolutionWidthKey, width);
    if (hasHeight && height >= kMinimumScreenHeightOption)
        PlayerPrefs::SetInt(kScreenResolutionHeightKey, height);
    if (hasQuality && quality > 0)
        PlayerPrefs::SetInt(QualitySettings::kQualityPreferenceKey, quality);
}

void SetupKavexPlayer(bool batchMode, int argc, const char** argv)
{
    GetFileSystem().SetCurrentDirectory(GetFileSystem().GetApplicationFolder());

    const core::string dataFolder = SelectDataFolder();
    if (dataFolder.empty())
        FailSetup("Failed to locate data folder", 1);

    StopSetupIfQuitRequested("reading boot.config", false);
    SetStartupQuitCheck(StopSetupBeforeFileIfQuitRequested);
    const char* const* arguments = argc > 0 ? argv + 1 : argv;
    BootConfig::InitFromFile(AppendPathName(dataFolder, "boot.config").c_str(), arguments,
                             static_cast<size_t>(argc > 0 ? argc - 1 : 0));
    DetectMonoVersion();

    StopSetupIfQuitRequested("starting the scripting runtime", false);
    if (!StartScriptingRuntime(dataFolder, argc, argv))
        FailSetup("Failed to load mono, aborting", -1);

    StopSetupIfQuitRequested("initializing the engine", false);
    if (!PlayerInitEngineNoGraphics(dataFolder, GetFileSystem().GetApplicationFolder()))
        FailSetup("Failed to initialize engine", 1);

    // The configuration dialog, when the player settings ask for it; without
    // a dialog toolkit the stored and command-line choices are used as they
    // are.
    gIsConfiguring = true;
    if (!batchMode)
        DisplayScreenSelectorIfNecessary();
    gIsConfiguring = false;

    StopSetupIfQuitRequested("initializing the engine's graphics", false);
    if (!PlayerInitEngineGraphics(batchMode))
        FailSetup("Failed to initialize engine graphics", 1);

    StopSetupIfQuitRequested("initializing input", true);
    InputInit();

    if (batchMode)
        SwitchToBatchmode();
    else
    {
        StoreScreenOptionsInPlayerPreferences();
        if (!SwitchToStandaloneDefaultSettings())
            FailSetup("Kavex could not switch resolutions", 1);
    }

    GetScreenManager().SetAllowCursorLock(true);

    // No splash screen is drawn in this player, so the first scene loads at
    // once in either mode.
    g_FirstSceneLoadingOperation = nullptr;
    g_ShowingSplashScreen = false;
    StopSetupIfQuitRequested("loading the first scene", true);
    PlayerLoadFirstScene(false);
    StopSetupIfQuitRequested("starting the player loop", true);
    // From here on the player loop's pump answers a quit.
    SetStartupQuitCheck(nullptr);
    PlayerInitState();
}

bool DoQuit(bool exitProcess)
{
    // The threads that the clean-up ends leave their temporary blocks to
    // the exit that follows.
    if (exitProcess)
        StackAllocator::SetProcessExiting(true);
    if (!PlayerCleanup(false))
    {
        StackAllocator::SetProcessExiting(false);
        return false;
    }
    // No GL context is held by this player's devices.
    RuntimeCleanup();
    if (exitProcess)
    {
        fflush(stdout);
        exit(0);
    }
    return true;
}
