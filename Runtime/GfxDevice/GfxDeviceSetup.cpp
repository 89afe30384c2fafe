#include "Runtime/GfxDevice/GfxDeviceSetup.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Callbacks/CallbacksProfiler.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Misc/SystemInfo.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/Format.h"

GfxDeviceRenderer g_ForcedGfxRenderer = kGfxRendererNone;
GfxThreadingMode g_ForcedGfxThreadingMode = kGfxThreadingModeNotForced;
GfxDeviceLevelGL g_ForcedGLLevel = kGfxLevelNone;
GfxDeviceLevelGL g_RequestedGLLevel = kGfxLevelCore45;

namespace
{
const char* const kGfxDeviceTypeNames[kGfxRendererCount] = {"OpenGL",
                                                            "Direct3D 9",
                                                            "Direct3D 11",
                                                            "",
                                                            "Null",
                                                            "",
                                                            "",
                                                            "",
                                                            "OpenGL ES 2",
                                                            "",
                                                            "",
                                                            "OpenGL ES 3",
                                                            "PS Vita",
                                                            "PS4",
                                                            "Xbox One",
                                                            "PSM",
                                                            "Metal",
                                                            "OpenGL Core",
                                                            "Direct3D 12",
                                                            "Nintendo 3DS",
                                                            "Wii U",
                                                            "Vulkan",
                                                            "Nintendo Switch (NVN)"};
const bool kGfxDeviceThreadable[kGfxRendererCount] = {false, true,  true,  false, false, false, false, false,
                                                      true,  false, false, true,  true,  true,  true,  false,
                                                      true,  true,  true,  false, true,  true,  true};

// macOS 10.12.2 and 10.12.3, whose Metal drivers the player stays away from.
const int kMetalRefusedOperatingSystems[] = {101202, 101203};

// The OpenGL options in the order they are tried, with the level each
// forces.
const struct
{
    const char* option;
    GfxDeviceLevelGL level;
} kForceOpenGLOptions[] = {
    {"force-glcore32", kGfxLevelCore32}, {"force-glcore33", kGfxLevelCore33}, {"force-glcore40", kGfxLevelCore40},
    {"force-glcore41", kGfxLevelCore41}, {"force-glcore42", kGfxLevelCore42}, {"force-glcore43", kGfxLevelCore43},
    {"force-glcore44", kGfxLevelCore44}, {"force-glcore45", kGfxLevelCore45}, {"force-glcore", kGfxLevelCore45},
    {"force-opengl", kGfxLevelCore45},
};

ProfilerInformation kProfileInitializeGfxDevice("Initialize Gfx Device", kProfilerRender);

// The device InitializeGfxDevice made and installed, ours to delete; a
// device installed with SetGfxDevice may stand in front of it for a while.
GfxDevice* s_CreatedGfxDevice = nullptr;
// The settings of the last InitializeGfxDevice with settings: the build's
// renderers are read again for Metal's check and by reserve clients.
GfxDeviceStartupSettings s_StartupSettings;
GfxClientDeviceCreator s_ClientDeviceCreator = nullptr;
GfxDeviceGraphicsHooks s_GraphicsHooks = {nullptr, nullptr, nullptr, nullptr};

bool IsKnownRenderer(GfxDeviceRenderer renderer)
{
    return static_cast<uint32_t>(renderer) < static_cast<uint32_t>(kGfxRendererCount);
}

bool ListsRenderer(const std::vector<int32_t>& graphicsAPIs, GfxDeviceRenderer renderer)
{
    return std::find(graphicsAPIs.begin(), graphicsAPIs.end(), static_cast<int32_t>(renderer)) != graphicsAPIs.end();
}

// The creator unless a test installs another: the client device, which
// makes the real device itself (directly with kGfxCreateDeviceDirect).
GfxDevice* CreateDeviceThroughClient(GfxDeviceRenderer renderer, uint32_t flags)
{
    return CreateClientGfxDevice(renderer, static_cast<GfxCreateDeviceFlags>(flags));
}

GfxDevice* CreateClientOrRealDevice(const GfxDeviceAttempt& attempt)
{
    const GfxClientDeviceCreator creator =
        s_ClientDeviceCreator != nullptr ? s_ClientDeviceCreator : CreateDeviceThroughClient;
    return creator(attempt.renderer, attempt.flags);
}

// Closing the frame's graphics jobs on the calling thread's device.
void PreLateUpdateEndGraphicsJobsLate()
{
    GfxDevice::EndGraphicsJobsLate();
}

struct PreLateUpdateEndGraphicsJobsLateRegistrator
{
    static const char* GetName() { return GetPlayerLoopSlotName(kPlayerLoopPreLateUpdateEndGraphicsJobsLate); }
    static void Call() { PreLateUpdateEndGraphicsJobsLate(); }
    static void Forward() { profiling::CallbacksProfiler<PreLateUpdateEndGraphicsJobsLateRegistrator>::Forward(); }
};

// The Metal device tells plugins of its coming and going itself.
bool AnnouncesItselfToPlugins(const GfxDevice& device)
{
    return device.GetRenderer() == kGfxRendererMetal;
}

void InstallMainGfxDevice(GfxDevice* device)
{
    SetGfxDevice(device);
    s_CreatedGfxDevice = device;
    GetGraphicsCaps().SharedCapsPostInitialize();
    TextureIdMap::Initialize();
    if (s_GraphicsHooks.initializeRenderTextures != nullptr)
        s_GraphicsHooks.initializeRenderTextures();
    if (s_GraphicsHooks.activateBackBuffer != nullptr)
        s_GraphicsHooks.activateBackBuffer();
    gPlayerLoopCallbacks.slots[kPlayerLoopPreLateUpdateEndGraphicsJobsLate] =
        PreLateUpdateEndGraphicsJobsLateRegistrator::Forward;
    if (!AnnouncesItselfToPlugins(*device))
        AnnounceGfxDeviceToPlugins(device->GetNativeGfxDevice(), device->GetRenderer(), 0);
}
} // namespace

void ParseGfxDeviceArgs()
{
    if (HasARGV("force-gfx-direct"))
        g_ForcedGfxThreadingMode = kGfxThreadingModeDirect;
    else if (HasARGV("force-gfx-st"))
        g_ForcedGfxThreadingMode = kGfxThreadingModeNonThreaded;
    else if (HasARGV("force-gfx-mt"))
        g_ForcedGfxThreadingMode = kGfxThreadingModeThreaded;

    if (HasARGV("force-metal"))
        g_ForcedGfxRenderer = kGfxRendererMetal;

    for (const auto& gl : kForceOpenGLOptions)
        if (HasARGV(gl.option))
        {
            g_ForcedGfxRenderer = kGfxRendererOpenGLCore;
            g_ForcedGLLevel = gl.level;
            break;
        }
}

const char* GetGfxDeviceTypeName(GfxDeviceRenderer renderer)
{
    return IsKnownRenderer(renderer) ? kGfxDeviceTypeNames[renderer] : "Unknown device type";
}

bool IsThreadableGfxDevice(GfxDeviceRenderer renderer)
{
    return IsKnownRenderer(renderer) && kGfxDeviceThreadable[renderer];
}

bool IsPureThreadableGfxDevice(GfxDeviceRenderer renderer)
{
    return renderer == kGfxRendererD3D12 || renderer == kGfxRendererVulkan;
}

void ApplyForceGfxJobsValue(GfxDeviceStartupSettings& settings, const core::string& value)
{
    if (value == "native")
        settings.graphicsJobMode = 0;
    else if (value == "legacy")
        settings.graphicsJobMode = 1;
    settings.graphicsJobs = value != "off";
}

GfxDeviceSelection SelectGfxDevices(const GfxDeviceSelectionInput& input)
{
    const GfxThreadingMode mode = input.forcedThreadingMode;
    const bool threaded = mode == kGfxThreadingModeThreaded ||
                          (input.humanControlling && input.processorCount >= 2 && mode != kGfxThreadingModeNonThreaded);
    const uint32_t baseFlags = (threaded ? kGfxCreateDeviceThreaded : 0u) |
                               (mode == kGfxThreadingModeDirect ? kGfxCreateDeviceDirect : 0u) | input.callerFlags;
    const uint32_t directFlags = baseFlags | kGfxCreateDeviceDirect;
    auto flagsFor = [&](GfxDeviceRenderer renderer)
    {
        const bool direct =
            !IsThreadableGfxDevice(renderer) || (input.graphicsJobs && IsPureThreadableGfxDevice(renderer));
        return direct ? directFlags : baseFlags;
    };

    GfxDeviceSelection selection;
    const GfxDeviceRenderer forced = input.forcedRenderer;
    if (IsKnownRenderer(forced))
    {
        selection.forced = true;
        if (forced != kGfxRendererNull)
        {
            const bool built = ListsRenderer(input.graphicsAPIs, forced) ||
                               (forced == kGfxRendererD3D12 && ListsRenderer(input.graphicsAPIs, kGfxRendererD3D11));
            if (!built)
            {
                selection.forcedNotBuilt = true;
                if (!input.createWithoutBuild)
                    return selection;
            }
        }
        selection.attempts.push_back({forced, flagsFor(forced)});
    }
    if (input.haveSettings)
        for (int32_t api : input.graphicsAPIs)
        {
            const GfxDeviceRenderer renderer = static_cast<GfxDeviceRenderer>(api);
            selection.attempts.push_back({renderer, flagsFor(renderer)});
        }
    selection.attempts.push_back({kGfxRendererMetal, baseFlags});
    selection.attempts.push_back({kGfxRendererOpenGLCore, baseFlags});
    return selection;
}

GfxClientDeviceCreator SetGfxClientDeviceCreator(GfxClientDeviceCreator creator)
{
    const GfxClientDeviceCreator previous = s_ClientDeviceCreator;
    s_ClientDeviceCreator = creator;
    return previous;
}

bool IsMetalAllowedOnOperatingSystem(int operatingSystemNumeric, const std::vector<int32_t>& graphicsAPIs,
                                     bool forceMetal)
{
    const bool refusedSystem =
        std::find(std::begin(kMetalRefusedOperatingSystems), std::end(kMetalRefusedOperatingSystems),
                  operatingSystemNumeric) != std::end(kMetalRefusedOperatingSystems);
    if (!refusedSystem)
        return true;
    const bool metalOnly = graphicsAPIs.size() == 1 && graphicsAPIs[0] == kGfxRendererMetal;
    return metalOnly || forceMetal;
}

GfxDevice* CreateRealGfxDevice(GfxDeviceRenderer renderer, bool flag)
{
    (void)flag;
    switch (renderer)
    {
        case kGfxRendererNull:
            return CreateNullGfxDevice();
        case kGfxRendererOpenGLES20:
        case kGfxRendererOpenGLES3x:
        case kGfxRendererOpenGLCore:
            return CreateGLESGfxDevice(renderer);
        case kGfxRendererMetal:
            if (!IsMetalAllowedOnOperatingSystem(systeminfo::GetOperatingSystemNumeric(),
                                                 s_StartupSettings.graphicsAPIs, HasARGV("force-metal")))
            {
                if (IsHumanControllingUs() && !IsTestRun())
                    LogString("Metal support disabled for macOS versions 10.12.2 and 10.12.3\n");
                return nullptr;
            }
            return CreateMetalGfxDevice();
        default:
            return nullptr;
    }
}

GfxDevice* InitializeGfxDevice(GfxCreateDeviceFlags flags)
{
    return InitializeGfxDevice(flags, s_StartupSettings);
}

GfxDevice* InitializeGfxDevice(GfxCreateDeviceFlags flags, GfxDeviceStartupSettings& settings)
{
    const bool reserve = (flags & kGfxCreateDeviceReserve) != 0;
    if (!reserve && IsGfxDevice())
        return nullptr;
    PROFILER_AUTO(kProfileInitializeGfxDevice);

    if (HasARGV("force-gfx-jobs"))
        ApplyForceGfxJobsValue(settings, GetFirstValueForARGV("force-gfx-jobs"));
    if (&settings != &s_StartupSettings)
        s_StartupSettings = settings;
    if (!reserve)
        GlobalCallbacks::Get().beforeInitializeEngineGraphics.Invoke();

    GfxDeviceSelectionInput input;
    input.forcedRenderer = g_ForcedGfxRenderer;
    input.forcedThreadingMode = g_ForcedGfxThreadingMode;
    input.humanControlling = IsHumanControllingUs();
    input.processorCount = systeminfo::GetProcessorCount();
    input.graphicsJobs = settings.graphicsJobs;
    input.haveSettings = settings.haveSettings;
    input.graphicsAPIs = settings.graphicsAPIs;
    input.createWithoutBuild = HasARGV("force-gfx-without-build");
    input.callerFlags = flags;
    const GfxDeviceSelection selection = SelectGfxDevices(input);

    if (selection.forced)
        printf_console("Forcing GfxDevice: %s\n", GetGfxDeviceTypeName(g_ForcedGfxRenderer));
    if (selection.forcedNotBuilt)
        ErrorString(Format("Forced GfxDevice '%s' was not built from editor, shaders will not be available\n",
                           GetGfxDeviceTypeName(g_ForcedGfxRenderer)));

    GfxDevice* device = nullptr;
    for (const GfxDeviceAttempt& attempt : selection.attempts)
        if ((device = CreateClientOrRealDevice(attempt)) != nullptr)
            break;
    if (device == nullptr)
        return nullptr;

    if (reserve)
        GetGraphicsCaps().SharedCapsPostInitialize();
    else
        InstallMainGfxDevice(device);
    if (GetGfxDevicePluginHooks().gfxInited != nullptr)
        GetGfxDevicePluginHooks().gfxInited();
    return device;
}

void DestroyGfxDevice()
{
    // The pool of reserve clients is released here once they exist.
    if (!IsGfxDevice())
        return;
    const GfxDevice* device = GetUncheckedGfxDevice();
    gPlayerLoopCallbacks.slots[kPlayerLoopPreLateUpdateEndGraphicsJobsLate] = nullptr;
    if (!AnnouncesItselfToPlugins(*device))
        AnnounceGfxDeviceToPlugins(nullptr, device->GetRenderer(), 1);
    // The calling thread's slot goes too: it would name a freed device.
    SetGfxDevice(nullptr);
    if (s_CreatedGfxDevice != nullptr)
    {
        // The reserve clients record their clean-up into the process's
        // client, which still has its worker.
        GfxDeviceClient::ReleaseThreadedDevices(s_CreatedGfxDevice);
        KAVEX_DELETE(s_CreatedGfxDevice, kMemGfxDevice);
        s_CreatedGfxDevice = nullptr;
    }
    GraphicsCaps::CleanupGraphicsCapsMemory();
    TextureIdMap::Cleanup();
    if (s_GraphicsHooks.cleanupRenderTextures != nullptr)
        s_GraphicsHooks.cleanupRenderTextures();
}

void RecreateSkinnedMeshResources()
{
    if (s_GraphicsHooks.recreateSkinnedMeshResources != nullptr)
        s_GraphicsHooks.recreateSkinnedMeshResources();
}

GfxDeviceGraphicsHooks SetGfxDeviceGraphicsHooks(const GfxDeviceGraphicsHooks& hooks)
{
    const GfxDeviceGraphicsHooks previous = s_GraphicsHooks;
    s_GraphicsHooks = hooks;
    return previous;
}
