#include "PlatformDependent/Linux/PlayerMain.h"

#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "PlatformDependent/Linux/Display/DisplayManagerLinux.h"
#include "PlatformDependent/Linux/GLContextLinux.h"
#include "PlatformDependent/Linux/Input/HIDInputDeviceLayer.h"
#include "PlatformDependent/Linux/Input/InputShellContext.h"
#include "PlatformDependent/Linux/PlayerAppDelegate.h"
#include "PlatformDependent/Linux/PlayerSetup.h"
#include "PlatformDependent/Linux/ScreenManagerLinuxStandalone.h"
#include "PlatformDependent/Linux/Shell/HeadlessShellPlatform.h"
#include "PlatformDependent/Linux/Shell/ShellPlatform.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Display/DisplayManager.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Misc/PlayerRender.h"
#include "Runtime/Misc/PlayerStartup.h"
#include "Runtime/Testing/NativeTestRunner.h"
#include "Runtime/Utilities/Argv.h"

namespace
{
const rlim_t kOpenFileLimit = 10240;

// More open files than the default, for games with many streamed files; a
// refusal only costs a message.
void SetupFileLimits()
{
    rlimit limit;
    limit.rlim_cur = kOpenFileLimit;
    limit.rlim_max = kOpenFileLimit;
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
    {
        // An unprivileged process may not raise its hard limit: the soft one
        // up to it is still worth having.
        if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max)
        {
            limit.rlim_cur = limit.rlim_max < kOpenFileLimit ? limit.rlim_max : kOpenFileLimit;
            if (setrlimit(RLIMIT_NOFILE, &limit) == 0)
                return;
        }
        printf_console("Failed to raise the open file limit to %d\n", static_cast<int>(kOpenFileLimit));
    }
}

void ApplyLogOptions()
{
    if (HasARGV("logfile"))
        LogOutputToSpecificFile(GetFirstValueForARGV("logfile").c_str());

    if (HasARGV("cleanedLogFile"))
    {
        const core::string path = GetFirstValueForARGV("cleanedLogFile");
        FILE* file = fopen(path.c_str(), "w");
        if (file == nullptr)
            fprintf(stderr, "Failed to open the cleaned log file %s (%s).\n", path.c_str(), strerror(errno));
        InitializeCleanedLogFile(file);
    }
}

pthread_t s_PlayerMainThread;

// The log's reader closed standard output (`-logfile - | head -1`): the
// player quits as on SIGTERM. The signal goes to the main thread, which
// blocks it and reads it from the shell's signal descriptor whichever
// thread logged, also before the shell is up (it stays pending until
// then); a process-directed one could reach a thread of a library that
// unblocks it and end the process.
void QuitForClosedLogReader()
{
    pthread_kill(s_PlayerMainThread, SIGTERM);
}

bool ActivatePlayerMultiDisplay()
{
    ScreenManagerLinuxStandalone* screen = dynamic_cast<ScreenManagerLinuxStandalone*>(GetScreenManagerPtr());
    return screen != nullptr && screen->ActivateMultiDisplay();
}

// Once the graphics device exists: the display table from the desktop's
// displays (SetDisplayManagerLinuxSetup), and the frame renders every
// active one. Without displays the frame keeps rendering its one screen.
void InitializePlayerDisplays()
{
    if (KavexDisplayManager_Initialize() > 0)
        SetPlayerDisplayFunctions(KavexDisplayManager_DisplayCount, KavexDisplayManager_DisplayActiveAt);
}

void ReleasePlayerDisplays()
{
    SetPlayerDisplayFunctions(nullptr, nullptr);
    ResetDisplayManagerLinux();
    SetDisplayManagerLinuxSetup(DisplayManagerLinuxSetup());
}

// Runs the frames over the shell's back end until the player quits without
// ending the process (or the back end fails): batch mode over the headless
// back end, which opens no display whatever DISPLAY says; the windowed
// player over X11, whose screen manager makes the window.
int RunPlayer(bool batchMode)
{
    ShellPlatform* platform = CreateShellPlatform(batchMode ? kShellBackendHeadless : kShellBackendX11);
    if (platform == nullptr || !platform->Initialize())
    {
        // The X11 back end said why in its one line (no DISPLAY, a dead server).
        if (batchMode || platform == nullptr)
            printf_console("Failed to start the player's shell\n");
        DestroyShellPlatform(platform);
        return 1;
    }
    SetGLForceReferenceRenderer(g_ForceGLRefDevice);
    SetGraphicsBatchMode(batchMode);
    // The input layer reaches the desktop (clipboard, cursors, pointer)
    // through the same back end.
    SetInputShellPlatform(platform);
    int exitCode;
    if (batchMode)
    {
        BatchModePlayerApplication application(GetKavexPlayerAppHost(), *platform);
        GetKavexPlayerAppHost().SetupPlayer(true);
        exitCode = application.StartPlayerLoop();
    }
    else
    {
        SetGLNativeDisplay(platform->GetNativeDisplay());
        SetScreenManagerShellPlatform(platform);
        SetScreenManagerPopUpWindow(g_PopUpWindow);
        SetScreenManagerFactory(CreateScreenManagerLinuxStandalone);
        // Joysticks, the keyboards and mice of the device list and the new
        // input system's devices come from evdev; batch mode reads none.
        SetInputDeviceLayer(MakeHIDInputDeviceLayer());
        DisplayManagerLinuxSetup displays;
        displays.platform = platform;
        // The window comes later, on the display the screen manager picks
        // (the primary one), which is also the table's main screen without it.
        displays.activateMultiDisplay = ActivatePlayerMultiDisplay;
        SetDisplayManagerLinuxSetup(displays);
        GlobalCallbacks::Get().initializedEngineGraphics.Register(InitializePlayerDisplays);
        PlayerAppDelegate application(GetKavexPlayerAppHost(), *platform);
        exitCode = application.Run();
        // The screen manager goes with the engine; from here nothing may
        // reach the platform through it.
        SetScreenManagerFactory(nullptr);
    }
    if (exitCode != 0 && IsEngineGraphicsInitialized())
        PlayerCleanup(true);
    if (!batchMode)
    {
        GlobalCallbacks::Get().initializedEngineGraphics.Unregister(InitializePlayerDisplays);
        ReleasePlayerDisplays();
        SetInputDeviceLayer(InputDeviceLayer());
        ReleaseScreenManager();
        SetScreenManagerShellPlatform(nullptr);
        SetGLNativeDisplay(nullptr);
    }
    SetInputShellPlatform(nullptr);
    DestroyShellPlatform(platform);
    return exitCode;
}
} // namespace

int PlayerMain(int argc, const char** argv)
{
    SetupFileLimits();
    s_ArgC = argc;
    s_ArgV = argv;
    SetupArgv(argc, argv);
    // First, before any thread starts (threads inherit the mask): SIGTERM,
    // SIGINT and SIGHUP then queue for the shell's signal descriptor, in
    // either mode, from the first moment of start-up. The native tests keep
    // the mask they were started with, for the processes they start.
    if (!HasARGV("runNativeTests") && !HasARGV("listNativeTests"))
        ShellBlockTerminationSignals();
    RuntimeInitialize();
    ParseGfxDeviceArgs();
    if (HasARGV("force-gl-ref"))
        g_ForceGLRefDevice = true;
    if (HasARGV("popupwindow"))
        g_PopUpWindow = true;

    const bool batchMode = IsBatchmode();
    ApplyLogOptions();
    RunNativeTestsIfRequiredAndExit();
    // A write to a closed pipe or socket fails with EPIPE instead of ending
    // the process, on whatever thread it happens; the log turns a closed
    // standard output into a quit.
    signal(SIGPIPE, SIG_IGN);
    s_PlayerMainThread = pthread_self();
    SetConsoleReaderGoneHandler(QuitForClosedLogReader);

    if (HasARGV("nographics"))
    {
        if (!batchMode)
        {
            printf_console("Bad command line arguments: -nographics requires -batchmode\n");
            exit(1);
        }
        g_ForcedGfxRenderer = kGfxRendererNull;
    }

    // A back end that failed mid-run leaves the engine up: RunPlayer takes
    // it down in order before the runtime beneath it goes.
    const int exitCode = RunPlayer(batchMode);
    RuntimeCleanup();
    return exitCode;
}
