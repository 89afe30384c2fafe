#include "Runtime/GfxDevice/GfxDeviceSetup.h"

#include <string>
#include <thread>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/GfxDevice/AutoGfxDeviceAcquireThreadOwnership.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/Argv.h"

namespace
{
// What the recording creator was asked, and the renderers it makes a
// device for (a null device under that renderer).
std::vector<GfxDeviceAttempt> g_SetupAttempts;
std::vector<GfxDeviceRenderer> g_SetupCreatable;
std::string g_SetupEvents;

GfxDevice* RecordingClientCreator(GfxDeviceRenderer renderer, uint32_t flags)
{
    g_SetupAttempts.push_back({renderer, flags});
    for (GfxDeviceRenderer creatable : g_SetupCreatable)
        if (creatable == renderer)
            return KAVEX_NEW(GfxDeviceNull, kMemGfxDevice)(renderer);
    return nullptr;
}

void RecordBeforeGraphics()
{
    g_SetupEvents += "before;";
}
void RecordCapsInitialized()
{
    g_SetupEvents += "caps;";
}
void RecordInitializeRenderTextures()
{
    g_SetupEvents += "rtmap;";
}
void RecordActivateBackBuffer()
{
    g_SetupEvents += "backbuffer;";
}
void RecordCleanupRenderTextures()
{
    g_SetupEvents += "rtcleanup;";
}
void RecordSkinnedMeshes()
{
    g_SetupEvents += "skinned;";
}
void RecordGfxInitedForSetup()
{
    g_SetupEvents += "inited;";
}

// A command line of the test's own, the forced globals as a fresh process
// has them, no main device, and a recording creator; everything put back
// afterwards.
struct GfxDeviceSetupFixture
{
    int savedArgc = GetArgc();
    const char** savedArgv = GetArgv();
    bool savedBatchmode = IsBatchmode();
    GfxDeviceRenderer savedRenderer = g_ForcedGfxRenderer;
    GfxThreadingMode savedMode = g_ForcedGfxThreadingMode;
    GfxDeviceLevelGL savedForcedLevel = g_ForcedGLLevel;
    GfxDeviceLevelGL savedRequestedLevel = g_RequestedGLLevel;
    GfxClientDeviceCreator savedCreator = SetGfxClientDeviceCreator(RecordingClientCreator);
    GfxDevice* savedDevice = SetGfxDevice(nullptr);
    GfxDevicePluginHooks savedPluginHooks = SetGfxDevicePluginHooks({nullptr, nullptr, RecordGfxInitedForSetup});
    GfxDeviceGraphicsHooks savedGraphicsHooks = SetGfxDeviceGraphicsHooks(
        {RecordInitializeRenderTextures, RecordActivateBackBuffer, RecordCleanupRenderTextures, RecordSkinnedMeshes});
    PlayerLoopCallbacks savedTable = gPlayerLoopCallbacks;
    GraphicsCaps savedCaps = GetGraphicsCaps();
    // Destruction takes the texture map down with the device.
    bool savedTextureMap = TextureIdMap::IsInitialized();
    std::vector<const char*> arguments;

    GfxDeviceSetupFixture()
    {
        g_SetupAttempts.clear();
        g_SetupCreatable.clear();
        g_SetupEvents.clear();
        SetCommandLine({});
        GlobalCallbacks::Get().beforeInitializeEngineGraphics.Register(RecordBeforeGraphics);
        GlobalCallbacks::Get().graphicsCapsInitialized.Register(RecordCapsInitialized);
    }
    ~GfxDeviceSetupFixture()
    {
        DestroyGfxDevice();
        GlobalCallbacks::Get().beforeInitializeEngineGraphics.Unregister(RecordBeforeGraphics);
        GlobalCallbacks::Get().graphicsCapsInitialized.Unregister(RecordCapsInitialized);
        SetupArgv(savedArgc, savedArgv);
        SetIsBatchmode(savedBatchmode);
        g_ForcedGfxRenderer = savedRenderer;
        g_ForcedGfxThreadingMode = savedMode;
        g_ForcedGLLevel = savedForcedLevel;
        g_RequestedGLLevel = savedRequestedLevel;
        SetGfxClientDeviceCreator(savedCreator);
        SetGfxDevice(savedDevice);
        SetGfxDevicePluginHooks(savedPluginHooks);
        SetGfxDeviceGraphicsHooks(savedGraphicsHooks);
        gPlayerLoopCallbacks = savedTable;
        GetGraphicsCaps() = savedCaps;
        if (savedTextureMap)
            TextureIdMap::Initialize();
    }

    // The options after the program name; the forced globals start afresh
    // and ParseGfxDeviceArgs reads them.
    void SetCommandLine(std::initializer_list<const char*> options)
    {
        arguments = {"KavexPlayer"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        SetupArgv(static_cast<int>(arguments.size()), arguments.data());
        g_ForcedGfxRenderer = kGfxRendererNone;
        g_ForcedGfxThreadingMode = kGfxThreadingModeNotForced;
        g_ForcedGLLevel = kGfxLevelNone;
        g_RequestedGLLevel = kGfxLevelCore45;
        ParseGfxDeviceArgs();
    }

    GfxDeviceSelectionInput InputFor(const std::vector<int32_t>& apis, int processors) const
    {
        GfxDeviceSelectionInput input;
        input.forcedRenderer = g_ForcedGfxRenderer;
        input.forcedThreadingMode = g_ForcedGfxThreadingMode;
        input.humanControlling = IsHumanControllingUs();
        input.processorCount = processors;
        input.haveSettings = true;
        input.graphicsAPIs = apis;
        input.createWithoutBuild = HasARGV("force-gfx-without-build");
        return input;
    }
};

const uint32_t kThreaded = kGfxCreateDeviceThreaded;
const uint32_t kDirect = kGfxCreateDeviceDirect;
const uint32_t kThreadedDirect = kGfxCreateDeviceThreaded | kGfxCreateDeviceDirect;
} // namespace

UNIT_TEST_SUITE(GfxDeviceSetup)
{
    // Options, the build's renderers, processors and batch mode (an option
    // too) against the devices tried and their flags, whether the console
    // names a forced renderer, whether it is missing from the build, and
    // the OpenGL level forced.
    TEST_FIXTURE(GfxDeviceSetupFixture, Selection_OverOptionsBuildListProcessorsAndBatchMode)
    {
        const struct
        {
            const char* name;
            std::initializer_list<const char*> options;
            std::vector<int32_t> apis;
            int processors;
            std::vector<GfxDeviceAttempt> attempts;
            bool forced, notBuilt;
            GfxDeviceLevelGL level;
        } cases[] = {
            {"HumanTwoProcessors",
             {},
             {17},
             2,
             {{kGfxRendererOpenGLCore, kThreaded}, {kGfxRendererMetal, kThreaded}, {kGfxRendererOpenGLCore, kThreaded}},
             false,
             false,
             kGfxLevelNone},
            {"HumanOneProcessor",
             {},
             {17},
             1,
             {{kGfxRendererOpenGLCore, 0}, {kGfxRendererMetal, 0}, {kGfxRendererOpenGLCore, 0}},
             false,
             false,
             kGfxLevelNone},
            {"Batch",
             {"-batchmode"},
             {16, 17},
             8,
             {{kGfxRendererMetal, 0}, {kGfxRendererOpenGLCore, 0}, {kGfxRendererMetal, 0}, {kGfxRendererOpenGLCore, 0}},
             false,
             false,
             kGfxLevelNone},
            {"Automated",
             {"-automated"},
             {17},
             8,
             {{kGfxRendererOpenGLCore, 0}, {kGfxRendererMetal, 0}, {kGfxRendererOpenGLCore, 0}},
             false,
             false,
             kGfxLevelNone},
            {"DirectHuman",
             {"-force-gfx-direct"},
             {17},
             2,
             {{kGfxRendererOpenGLCore, kThreadedDirect},
              {kGfxRendererMetal, kThreadedDirect},
              {kGfxRendererOpenGLCore, kThreadedDirect}},
             false,
             false,
             kGfxLevelNone},
            {"DirectBatch",
             {"-force-gfx-direct", "-batchmode"},
             {17},
             2,
             {{kGfxRendererOpenGLCore, kDirect}, {kGfxRendererMetal, kDirect}, {kGfxRendererOpenGLCore, kDirect}},
             false,
             false,
             kGfxLevelNone},
            {"DirectWinsOverSingleThreaded",
             {"-force-gfx-st", "-force-gfx-direct"},
             {17},
             1,
             {{kGfxRendererOpenGLCore, kDirect}, {kGfxRendererMetal, kDirect}, {kGfxRendererOpenGLCore, kDirect}},
             false,
             false,
             kGfxLevelNone},
            {"SingleThreadedHuman",
             {"-force-gfx-st"},
             {17},
             8,
             {{kGfxRendererOpenGLCore, 0}, {kGfxRendererMetal, 0}, {kGfxRendererOpenGLCore, 0}},
             false,
             false,
             kGfxLevelNone},
            {"MultiThreadedBatchOneProcessor",
             {"-force-gfx-mt", "-batchmode"},
             {17},
             1,
             {{kGfxRendererOpenGLCore, kThreaded}, {kGfxRendererMetal, kThreaded}, {kGfxRendererOpenGLCore, kThreaded}},
             false,
             false,
             kGfxLevelNone},
            // The null renderer cannot be threaded: always the direct variant.
            {"NullInTheBuild",
             {},
             {4, 17},
             2,
             {{kGfxRendererNull, kThreadedDirect},
              {kGfxRendererOpenGLCore, kThreaded},
              {kGfxRendererMetal, kThreaded},
              {kGfxRendererOpenGLCore, kThreaded}},
             false,
             false,
             kGfxLevelNone},
            {"EmptyBuild",
             {"-batchmode"},
             {},
             2,
             {{kGfxRendererMetal, 0}, {kGfxRendererOpenGLCore, 0}},
             false,
             false,
             kGfxLevelNone},
            {"ForcedMetalNotBuilt", {"-force-metal", "-batchmode"}, {17}, 2, {}, true, true, kGfxLevelNone},
            {"ForcedMetalNotBuiltWithoutBuild",
             {"-force-metal", "-batchmode", "-force-gfx-without-build"},
             {17},
             2,
             {{kGfxRendererMetal, 0}, {kGfxRendererOpenGLCore, 0}, {kGfxRendererMetal, 0}, {kGfxRendererOpenGLCore, 0}},
             true,
             true,
             kGfxLevelNone},
            {"ForcedMetalBuilt",
             {"-force-metal"},
             {17, 16},
             4,
             {{kGfxRendererMetal, kThreaded},
              {kGfxRendererOpenGLCore, kThreaded},
              {kGfxRendererMetal, kThreaded},
              {kGfxRendererMetal, kThreaded},
              {kGfxRendererOpenGLCore, kThreaded}},
             true,
             false,
             kGfxLevelNone},
            // OpenGL overrides Metal; the options are tried in their own
            // order (32 to 45, then the plain ones), not the command line's.
            {"MetalAndGLCore",
             {"-force-metal", "-force-glcore", "-batchmode"},
             {17},
             2,
             {{kGfxRendererOpenGLCore, 0},
              {kGfxRendererOpenGLCore, 0},
              {kGfxRendererMetal, 0},
              {kGfxRendererOpenGLCore, 0}},
             true,
             false,
             kGfxLevelCore45},
            {"GLCore41BeforeGLCore45",
             {"-force-glcore45", "-force-glcore41", "-batchmode"},
             {17},
             2,
             {{kGfxRendererOpenGLCore, 0},
              {kGfxRendererOpenGLCore, 0},
              {kGfxRendererMetal, 0},
              {kGfxRendererOpenGLCore, 0}},
             true,
             false,
             kGfxLevelCore41},
            {"ForceOpenGL",
             {"-force-opengl", "-batchmode"},
             {17},
             2,
             {{kGfxRendererOpenGLCore, 0},
              {kGfxRendererOpenGLCore, 0},
              {kGfxRendererMetal, 0},
              {kGfxRendererOpenGLCore, 0}},
             true,
             false,
             kGfxLevelCore45},
        };
        for (const auto& c : cases)
        {
            SetCommandLine(c.options);
            const GfxDeviceSelection selection = SelectGfxDevices(InputFor(c.apis, c.processors));
            CHECK_MSG(c.attempts == selection.attempts, c.name);
            CHECK_MSG(c.forced == selection.forced, c.name);
            CHECK_MSG(c.notBuilt == selection.forcedNotBuilt, c.name);
            CHECK_MSG(c.level == g_ForcedGLLevel, c.name);
        }
    }

    TEST_FIXTURE(GfxDeviceSetupFixture, Selection_ForcedRendererIsComparedUnsigned)
    {
        // None forced (-1) must not read as a renderer below the count.
        GfxDeviceSelectionInput input;
        input.forcedRenderer = kGfxRendererNone;
        GfxDeviceSelection selection = SelectGfxDevices(input);
        CHECK(!selection.forced);
        CHECK_EQUAL(2u, selection.attempts.size());
        input.forcedRenderer = static_cast<GfxDeviceRenderer>(kGfxRendererCount);
        CHECK(!SelectGfxDevices(input).forced);
        // The null renderer is never looked for in the build.
        input.forcedRenderer = kGfxRendererNull;
        selection = SelectGfxDevices(input);
        CHECK(selection.forced && !selection.forcedNotBuilt);
        CHECK(selection.attempts[0] == (GfxDeviceAttempt{kGfxRendererNull, kDirect}));
    }

    TEST(Selection_PureThreadedRenderersGoDirectWithGraphicsJobs)
    {
        GfxDeviceSelectionInput input;
        input.forcedThreadingMode = kGfxThreadingModeThreaded;
        input.haveSettings = true;
        // Direct3D 12 counts as built when the build lists Direct3D 11.
        input.forcedRenderer = kGfxRendererD3D12;
        input.graphicsAPIs = {kGfxRendererD3D11, kGfxRendererVulkan};
        GfxDeviceSelection selection = SelectGfxDevices(input);
        CHECK(!selection.forcedNotBuilt);
        std::vector<GfxDeviceAttempt> expected = {{kGfxRendererD3D12, kThreaded},
                                                  {kGfxRendererD3D11, kThreaded},
                                                  {kGfxRendererVulkan, kThreaded},
                                                  {kGfxRendererMetal, kThreaded},
                                                  {kGfxRendererOpenGLCore, kThreaded}};
        CHECK(expected == selection.attempts);
        input.graphicsJobs = true;
        input.callerFlags = kGfxCreateDeviceReserve;
        const uint32_t reserve = kGfxCreateDeviceReserve;
        expected = {{kGfxRendererD3D12, kThreadedDirect | reserve},
                    {kGfxRendererD3D11, kThreaded | reserve},
                    {kGfxRendererVulkan, kThreadedDirect | reserve},
                    {kGfxRendererMetal, kThreaded | reserve},
                    {kGfxRendererOpenGLCore, kThreaded | reserve}};
        CHECK(expected == SelectGfxDevices(input).attempts);
        // Without the settings the build's list is not read.
        input.forcedRenderer = kGfxRendererNone;
        input.haveSettings = false;
        CHECK_EQUAL(2u, SelectGfxDevices(input).attempts.size());
    }

    TEST(RendererNamesAndThreading_FollowTheTable)
    {
        const struct
        {
            int renderer;
            const char* name;
            bool threadable, pure;
        } cases[] = {
            {0, "OpenGL", false, false},
            {1, "Direct3D 9", true, false},
            {3, "", false, false},
            {4, "Null", false, false},
            {8, "OpenGL ES 2", true, false},
            {11, "OpenGL ES 3", true, false},
            {15, "PSM", false, false},
            {16, "Metal", true, false},
            {17, "OpenGL Core", true, false},
            {18, "Direct3D 12", true, true},
            {19, "Nintendo 3DS", false, false},
            {21, "Vulkan", true, true},
            {22, "Nintendo Switch (NVN)", true, false},
            {23, "Unknown device type", false, false},
            {-1, "Unknown device type", false, false},
        };
        for (const auto& c : cases)
        {
            const GfxDeviceRenderer renderer = static_cast<GfxDeviceRenderer>(c.renderer);
            CHECK_EQUAL(c.name, std::string(GetGfxDeviceTypeName(renderer)));
            CHECK_MSG(c.threadable == IsThreadableGfxDevice(renderer), c.name);
            CHECK_MSG(c.pure == IsPureThreadableGfxDevice(renderer), c.name);
        }
    }

    TEST(ForceGfxJobsValue_SetsJobsAndMode)
    {
        // The value, then graphicsJobs and graphicsJobMode from (false, 1)
        // and from (true, 0).
        const struct
        {
            const char* value;
            bool jobs;
            int mode;
            bool jobsFromOn;
            int modeFromNative;
        } cases[] = {
            {"native", true, 0, true, 0}, {"legacy", true, 1, true, 1}, {"off", false, 1, false, 0},
            {"Native", true, 1, true, 0}, {"", true, 1, true, 0},       {"on", true, 1, true, 0},
        };
        for (const auto& c : cases)
        {
            GfxDeviceStartupSettings settings;
            settings.graphicsJobs = false;
            settings.graphicsJobMode = 1;
            ApplyForceGfxJobsValue(settings, c.value);
            CHECK_MSG(c.jobs == settings.graphicsJobs && c.mode == settings.graphicsJobMode, c.value);
            settings.graphicsJobs = true;
            settings.graphicsJobMode = 0;
            ApplyForceGfxJobsValue(settings, c.value);
            CHECK_MSG(c.jobsFromOn == settings.graphicsJobs && c.modeFromNative == settings.graphicsJobMode, c.value);
        }
    }

    TEST(MetalOnMacOS10122And10123_OnlyWhenAloneOrForced)
    {
        const struct
        {
            const char* name;
            int system;
            std::vector<int32_t> apis;
            bool forceMetal, allowed;
        } cases[] = {
            {"OtherSystem", 101201, {17, 16}, false, true}, {"Refused", 101202, {16, 17}, false, false},
            {"RefusedToo", 101203, {17, 16}, false, false}, {"MetalAlone", 101202, {16}, false, true},
            {"Forced", 101203, {17, 16}, true, true},       {"EmptyBuild", 101202, {}, false, false},
            {"LinuxKernel", 60100, {}, false, true},
        };
        for (const auto& c : cases)
            CHECK_MSG(c.allowed == IsMetalAllowedOnOperatingSystem(c.system, c.apis, c.forceMetal), c.name);
    }

    TEST_FIXTURE(GfxDeviceSetupFixture, Initialize_ForcedRendererMissingFromTheBuild_FailsWithoutFallingBack)
    {
        SetCommandLine({"-force-metal", "-batchmode"});
        g_SetupCreatable = {kGfxRendererMetal, kGfxRendererOpenGLCore};
        GfxDeviceStartupSettings settings;
        settings.haveSettings = true;
        settings.graphicsAPIs = {kGfxRendererOpenGLCore};
        ExpectFailureTriggeredByTest(
            Testing::kExpectFailureError,
            "Forced GfxDevice 'Metal' was not built from editor, shaders will not be available");
        CHECK(InitializeGfxDevice(kGfxCreateDeviceNone, settings) == nullptr);
        CHECK(g_SetupAttempts.empty());
        CHECK(!IsGfxDevice());
    }

    TEST_FIXTURE(GfxDeviceSetupFixture, Initialize_FailingForcedRenderer_FallsBackThroughTheBuildThenMetalAndGLCore)
    {
        SetCommandLine({"-force-glcore", "-force-gfx-direct", "-batchmode"});
        g_SetupCreatable = {kGfxRendererNull};
        GfxDeviceStartupSettings settings;
        settings.haveSettings = true;
        settings.graphicsAPIs = {kGfxRendererOpenGLCore, kGfxRendererMetal};
        CHECK(InitializeGfxDevice(kGfxCreateDeviceNone, settings) == nullptr);
        const std::vector<GfxDeviceAttempt> expected = {{kGfxRendererOpenGLCore, kDirect},
                                                        {kGfxRendererOpenGLCore, kDirect},
                                                        {kGfxRendererMetal, kDirect},
                                                        {kGfxRendererMetal, kDirect},
                                                        {kGfxRendererOpenGLCore, kDirect}};
        CHECK(expected == g_SetupAttempts);
        // Nothing was made, so nothing is installed or announced.
        CHECK_EQUAL("before;", g_SetupEvents);
        CHECK(!IsGfxDevice());

        g_SetupAttempts.clear();
        g_SetupCreatable = {kGfxRendererMetal};
        GfxDevice* device = InitializeGfxDevice(kGfxCreateDeviceNone, settings);
        CHECK(device != nullptr && device->GetRenderer() == kGfxRendererMetal);
        CHECK_EQUAL(3u, g_SetupAttempts.size());
    }

    TEST_FIXTURE(GfxDeviceSetupFixture, Initialize_InstallsTheDeviceAndTakesTheJobsOptionBack)
    {
        SetCommandLine({"-batchmode", "-force-gfx-jobs", "legacy"});
        g_SetupCreatable = {kGfxRendererOpenGLCore};
        gPlayerLoopCallbacks.slots[kPlayerLoopPreLateUpdateEndGraphicsJobsLate] = nullptr;
        GfxDeviceStartupSettings settings;
        settings.haveSettings = true;
        settings.graphicsAPIs = {kGfxRendererOpenGLCore};
        GfxDevice* device = InitializeGfxDevice(kGfxCreateDeviceNone, settings);
        CHECK(device != nullptr);
        CHECK(settings.graphicsJobs);
        CHECK_EQUAL(1, settings.graphicsJobMode);
        CHECK(IsGfxDevice());
        CHECK(&GetGfxDevice() == device);
        CHECK(GetThreadedGfxDevice() == device);
        CHECK(&GetRealGfxDevice() == device);
        CHECK(gPlayerLoopCallbacks.slots[kPlayerLoopPreLateUpdateEndGraphicsJobsLate] != nullptr);
        CHECK_EQUAL("before;caps;rtmap;backbuffer;inited;", g_SetupEvents);
        // One main device at a time.
        CHECK(InitializeGfxDevice(kGfxCreateDeviceNone, settings) == nullptr);

        // A reserve device shares the set-up: no callbacks before it, not
        // installed, the capabilities completed.
        g_SetupEvents.clear();
        GfxDevice* reserve = InitializeGfxDevice(kGfxCreateDeviceReserve);
        CHECK(reserve != nullptr && reserve != device);
        CHECK_EQUAL(kGfxCreateDeviceReserve, g_SetupAttempts.back().flags & kGfxCreateDeviceReserve);
        CHECK(&GetGfxDevice() == device);
        CHECK_EQUAL("caps;inited;", g_SetupEvents);
        KAVEX_DELETE(reserve, kMemGfxDevice);

        g_SetupEvents.clear();
        DestroyGfxDevice();
        CHECK(!IsGfxDevice());
        CHECK(GetThreadedGfxDevice() == nullptr);
        CHECK(GetUncheckedGfxDevice() == nullptr);
        CHECK(gPlayerLoopCallbacks.slots[kPlayerLoopPreLateUpdateEndGraphicsJobsLate] == nullptr);
        CHECK_EQUAL("rtcleanup;", g_SetupEvents);
        RecreateSkinnedMeshResources();
        CHECK_EQUAL("rtcleanup;skinned;", g_SetupEvents);
    }

    TEST_FIXTURE(GfxDeviceSetupFixture, CreateRealGfxDevice_MakesTheDevicesOfThisPlatform)
    {
        GfxDevice* null = CreateRealGfxDevice(kGfxRendererNull, false);
        CHECK(null != nullptr && null->GetRenderer() == kGfxRendererNull);
        CHECK_EQUAL("Null Device", GetGraphicsCaps().rendererString);
        KAVEX_DELETE(null, kMemGfxDevice);
        const GfxDeviceRenderer gl[] = {kGfxRendererOpenGLES20, kGfxRendererOpenGLES3x, kGfxRendererOpenGLCore};
        for (GfxDeviceRenderer renderer : gl)
        {
            GfxDevice* device = CreateRealGfxDevice(renderer, true);
            CHECK(device != nullptr && device->GetRenderer() == renderer);
            KAVEX_DELETE(device, kMemGfxDevice);
        }
        // No Metal device is listed by our layer here; the others do not
        // exist on this platform.
        CHECK(CreateRealGfxDevice(kGfxRendererMetal, false) == nullptr);
        CHECK(CreateRealGfxDevice(kGfxRendererD3D11, false) == nullptr);
        CHECK(CreateRealGfxDevice(kGfxRendererNone, false) == nullptr);
        CHECK(CreateRealGfxDevice(static_cast<GfxDeviceRenderer>(kGfxRendererCount), false) == nullptr);
    }
}

namespace
{
class OwnershipRecordingDevice : public GfxDeviceNull
{
public:
    void AcquireThreadOwnership() override { g_SetupEvents += "acquire;"; }
    void ReleaseThreadOwnership() override { g_SetupEvents += "release;"; }
};

// No device records at all; they are put back afterwards.
struct GfxDeviceRecordsFixture
{
    GfxDevice* savedMain = SetGfxDevice(nullptr);
    GfxDevice* savedReal = GetUncheckedRealGfxDevice() == savedMain ? nullptr : GetUncheckedRealGfxDevice();
    GfxThreadingMode savedMode = GetGfxThreadingMode();

    GfxDeviceRecordsFixture()
    {
        SetRealGfxDeviceNoAssert(nullptr);
        g_SetupEvents.clear();
    }
    ~GfxDeviceRecordsFixture()
    {
        SetRealGfxDeviceNoAssert(savedReal);
        SetGfxDevice(savedMain);
        SetGfxThreadingMode(savedMode);
    }
};
} // namespace

UNIT_TEST_SUITE(GfxDeviceRecords)
{
    TEST_FIXTURE(GfxDeviceRecordsFixture, BeforeAnyDevice_NothingIsFoundAndEveryThreadOwns)
    {
        CHECK(!IsGfxDevice());
        CHECK(GetUncheckedGfxDevice() == nullptr);
        CHECK(GetUncheckedRealGfxDevice() == nullptr);
        CHECK(GetThreadedGfxDevice() == nullptr);
        CHECK(IsRealGfxDeviceThreadOwner());
        DestroyRealGfxDevice();
        CHECK(GetUncheckedRealGfxDevice() == nullptr);
    }

    TEST_FIXTURE(GfxDeviceRecordsFixture, ThreadSlots_AreEachThreadsOwnAndTheRealDeviceHasOneOwner)
    {
        GfxDeviceNull main;
        GfxDeviceNull* real = KAVEX_NEW(GfxDeviceNull, kMemGfxDevice)(kGfxRendererOpenGLCore);
        GfxDeviceNull jobDevice;
        SetGfxDevice(&main);
        // The direct path: no real device recorded, the main device serves.
        CHECK(&GetRealGfxDevice() == &main);
        SetRealGfxDevice(real);
        CHECK(&GetRealGfxDevice() == real);
        CHECK(IsRealGfxDeviceThreadOwner());

        struct
        {
            GfxDevice* threaded;
            GfxDevice* unchecked;
            GfxDevice* afterSet;
            bool ownerBefore, ownerAfter;
        } seen = {};
        std::thread other(
            [&]
            {
                seen.threaded = GetThreadedGfxDevice();
                seen.unchecked = GetUncheckedGfxDevice();
                SetThreadedGfxDevice(&jobDevice);
                seen.afterSet = &GetGfxDevice();
                seen.ownerBefore = IsRealGfxDeviceThreadOwner();
                SetRealGfxDeviceThreadOwnership();
                seen.ownerAfter = IsRealGfxDeviceThreadOwner();
            });
        other.join();
        CHECK(seen.threaded == nullptr);
        CHECK(seen.unchecked == &main);
        CHECK(seen.afterSet == &jobDevice);
        CHECK(!seen.ownerBefore);
        CHECK(seen.ownerAfter);
        // The other thread's slot did not touch ours; the ownership moved.
        CHECK(&GetGfxDevice() == &main);
        CHECK(!IsRealGfxDeviceThreadOwner());
        SetRealGfxDeviceThreadOwnership();
        CHECK(IsRealGfxDeviceThreadOwner());

        DestroyRealGfxDevice();
        CHECK(GetUncheckedRealGfxDevice() == &main);
    }

    TEST_FIXTURE(GfxDeviceRecordsFixture, AutoAcquire_AsksOnlyWhenAnotherThreadOwnsTheRealDevice)
    {
        OwnershipRecordingDevice client;
        GfxDeviceNull real;
        SetGfxDevice(&client);
        {
            AutoGfxDeviceAcquireThreadOwnership scope;
        }
        CHECK_EQUAL("", g_SetupEvents);
        SetRealGfxDevice(&real);
        std::thread renderThread([] { SetRealGfxDeviceThreadOwnership(); });
        renderThread.join();
        {
            AutoGfxDeviceAcquireThreadOwnership scope;
            CHECK_EQUAL("acquire;", g_SetupEvents);
        }
        CHECK_EQUAL("acquire;release;", g_SetupEvents);
        SetRealGfxDeviceNoAssert(nullptr);
    }

    TEST_FIXTURE(GfxDeviceRecordsFixture, ThreadingMode_IsWhatWasSet)
    {
        CHECK_EQUAL(kGfxThreadingModeDirect, GetGfxThreadingMode());
        SetGfxThreadingMode(kGfxThreadingModeThreaded);
        CHECK_EQUAL(kGfxThreadingModeThreaded, GetGfxThreadingMode());
    }
}
