#include "Runtime/Misc/PlayerSettings.h"

#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/ObjectTestClasses.h"
#include "Runtime/File/ApplicationDataPaths.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/TransferFunctions/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TypeConverters.h"
#include "Runtime/Testing/NativeTestReporter.h"
#include "Runtime/Testing/Testing.h"

namespace
{
typedef dynamic_array<uint8_t> SettingsBytes;

// What the cursor handler was given.
struct CursorRecord
{
    int calls = 0;
    Texture2D* texture = reinterpret_cast<Texture2D*>(1);
    Vector2f hotspot;
};
CursorRecord gSettingsCursor;

void RecordSettingsCursor(Texture2D* texture, const Vector2f& hotspot)
{
    ++gSettingsCursor.calls;
    gSettingsCursor.texture = texture;
    gSettingsCursor.hotspot = hotspot;
}

// Settings made fresh, without a graphics device; the process's slot 0,
// stack-trace modes, application names, cursor handler and device are put
// back afterwards.
struct PlayerSettingsFixture : ObjectTestFixture
{
    PlayerSettingsFixture()
        : savedSlot(GetManagerContext().m_Managers[ManagerContext::kPlayerSettings]),
          savedCompany(GetApplicationCompanyName()), savedProduct(GetApplicationProductName()),
          savedCursorHandler(PlayerSettings::SetDefaultCursorHandler(RecordSettingsCursor)),
          savedDevice(SetGfxDevice(nullptr)), testDevice(kGfxRendererNull)
    {
        for (int i = 0; i < kLogTypeCount; ++i)
            savedModes[i] = GetStackTraceLogType(static_cast<LogType>(i));
        GetManagerContext().m_Managers[ManagerContext::kPlayerSettings] = nullptr;
        gSettingsCursor = CursorRecord();
    }
    ~PlayerSettingsFixture()
    {
        GetManagerContext().m_Managers[ManagerContext::kPlayerSettings] = savedSlot;
        SetApplicationCompanyAndProductNames(savedCompany, savedProduct);
        PlayerSettings::SetDefaultCursorHandler(savedCursorHandler);
        SetGfxDevice(savedDevice);
        for (int i = 0; i < kLogTypeCount; ++i)
            SetStackTraceLogType(static_cast<LogType>(i), savedModes[i]);
    }

    PlayerSettings* MakeSettings() { return Make<PlayerSettings>(); }

    static SettingsBytes Write(PlayerSettings& settings)
    {
        SettingsBytes bytes(kMemTest);
        StreamedBinaryWrite<false> writer(bytes);
        settings.VirtualRedirectTransfer(writer);
        writer.CompleteWriting();
        return bytes;
    }
    static TypeTree TreeOf(PlayerSettings& settings)
    {
        TypeTree tree;
        GenerateTypeTreeTransfer generator(tree);
        settings.VirtualRedirectTransfer(generator);
        return tree;
    }

    Object* savedSlot;
    core::string savedCompany, savedProduct;
    PlayerSettings::DefaultCursorHandler savedCursorHandler;
    GfxDevice* savedDevice;
    GfxDevice testDevice; // installed by tests that need graphics
    StackTraceLogType savedModes[kLogTypeCount];
};

// Every stored field away from its default, each to a value of its own.
void ScrambleSettings(PlayerSettings& s)
{
    s.productGUID = KavexGUID(0x01020304u, 0x05060708u, 0x090A0B0Cu, 0x0D0E0F10u);
    s.AndroidProfiler = true;
    s.defaultScreenOrientation = 3;
    s.targetDevice = 7;
    s.useOnDemandResources = true;
    s.accelerometerFrequency = 30;
    s.companyName = "Acme";
    s.productName = "Rocket Sled";
    s.defaultCursor = PPtr<Texture2D>(42);
    s.cursorHotspot = Vector2f(3.5f, -2.0f);
    PlayerSettingsSplashScreen& splash = s.m_SplashScreen;
    splash.m_SplashScreenBackgroundColor = ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f);
    splash.m_ShowKavexSplashScreen = false;
    splash.m_ShowKavexSplashLogo = false;
    splash.m_SplashScreenOverlayOpacity = 0.25f;
    splash.m_SplashScreenAnimation = 2;
    splash.m_SplashScreenLogoStyle = 0;
    splash.m_SplashScreenDrawMode = 1;
    splash.m_SplashScreenBackgroundAnimationZoom = 0.5f;
    splash.m_SplashScreenLogoAnimationZoom = 1.5f;
    splash.m_SplashScreenBackgroundLandscapeAspect = 1.75f;
    splash.m_SplashScreenBackgroundPortraitAspect = 0.5625f;
    splash.m_SplashScreenBackgroundLandscapeUvs = Rectf(0.1f, 0.2f, 0.7f, 0.6f);
    splash.m_SplashScreenBackgroundPortraitUvs = Rectf(0.3f, 0.0f, 0.4f, 1.0f);
    SplashScreenLogo logo;
    logo.logo = PPtr<Sprite>(43);
    logo.duration = 2.5f;
    splash.m_SplashScreenLogos.push_back(logo);
    logo.logo = PPtr<Sprite>(44);
    logo.duration = 4.0f;
    splash.m_SplashScreenLogos.push_back(logo);
    splash.m_SplashScreenBackgroundLandscape = PPtr<Texture2D>(45);
    splash.m_SplashScreenBackgroundPortrait = PPtr<Texture2D>(46);
    splash.m_VirtualRealitySplashScreen = PPtr<Texture2D>(47);
    s.m_HolographicTrackingLossScreen = PPtr<Texture2D>(48);
    s.defaultScreenWidth = 1920;
    s.defaultScreenHeight = 1080;
    s.defaultScreenWidthWeb = 800;
    s.defaultScreenHeightWeb = 450;
    s.m_StereoRenderingPath = 2;
    s.m_ActiveColorSpace = 1;
    s.m_MTRendering = false;
    s.m_MobileMTRendering = true;
    const int modes[] = {2, 0, 2, 0, 2, 1};
    for (int i = 0; i < 6; ++i)
        s.m_StackTraceTypes[i] = modes[i];
    s.iosShowActivityIndicatorOnLoading = 3;
    s.androidShowActivityIndicatorOnLoading = 4;
    s.tizenShowActivityIndicatorOnLoading = 5;
    s.iosAppInBackgroundBehavior = 2;
    s.displayResolutionDialog = 2;
    s.iosAllowHTTPDownload = false;
    s.allowedAutorotateToPortrait = false;
    s.allowedAutorotateToPortraitUpsideDown = false;
    s.allowedAutorotateToLandscapeRight = false;
    s.allowedAutorotateToLandscapeLeft = false;
    s.useOSAutorotation = false;
    s.use32BitDisplayBuffer = false;
    s.disableDepthAndStencilBuffers = true;
    s.defaultIsFullScreen = false;
    s.defaultIsNativeResolution = false;
    s.runInBackground = true;
    s.captureSingleScreen = true;
    s.muteOtherAudioSources = true;
    s.prepareIOSForRecording = true;
    s.forceIOSSpeakersWhenRecording = true;
    s.submitAnalytics = false;
    s.usePlayerLog = false;
    s.bakeCollisionMeshes = true;
    s.forceSingleInstance = true;
    s.resizableWindow = true;
    s.macReservedFlag = true;
    s.macAppStoreCategory = "public.app-category.puzzle-games";
    s.gpuSkinning = true;
    s.graphicsJobs = true;
    s.xboxPIXTextureCapture = true;
    s.xboxEnableAvatar = true;
    s.xboxEnableKinect = true;
    s.xboxEnableKinectAutoTracking = true;
    s.xboxEnableFitness = true;
    s.visibleInBackground = false;
    s.allowFullscreenSwitch = false;
    s.graphicsJobMode = 1;
    s.macFullscreenMode = 1;
    s.d3d9FullscreenMode = 2;
    s.d3d11FullscreenMode = 3;
    s.xboxSpeechDB = 0xDEADBEEFu;
    s.xboxEnableHeadOrientation = true;
    s.xboxEnableGuest = true;
    s.xboxEnablePIXSampling = true;
    s.n3dsDisableStereoscopicView = true;
    s.n3dsEnableSharedListOpt = false;
    s.n3dsEnableVSync = true;
    s.ignoreAlphaClear = true;
    s.xboxOneResolution = 2;
    s.xboxOneMonoLoggingLevel = 3;
    s.xboxOneLoggingLevel = 4;
    s.xboxOneDisableEsram = true;
    s.videoMemoryForVertexBuffers = 64;
    s.psp2PowerMode = 2;
    s.psp2AcquireBGM = false;
    s.wiiUTVResolution = 3;
    s.wiiUGamePadMSAA = 4;
    s.wiiUSupportsNunchuk = true;
    s.wiiUSupportsClassicController = true;
    s.wiiUSupportsBalanceBoard = true;
    s.wiiUSupportsMotionPlus = true;
    s.wiiUSupportsProController = true;
    s.wiiUAllowScreenCapture = false;
    s.wiiUControllerCount = 2;
    s.m_SupportedAspectRatios.others = false;
    s.m_SupportedAspectRatios.ratio5x4 = false;
    s.m_SupportedAspectRatios.ratio16x9 = false;
    s.bundleVersion = "2.3.4";
    s.preloadedAssets.push_back(PPtr<Object>(49));
    s.preloadedAssets.push_back(PPtr<Object>(50));
    s.metroInputSource = 2;
    s.m_HolographicPauseOnTrackingLoss = false;
    s.xboxOneDisableKinectGpuReservation = true;
    s.xboxOneEnable7thCore = true;
    s.vrSettings.cardboard.depthFormat = 2;
    s.vrSettings.cardboard.enableTransitionView = true;
    s.vrSettings.daydream.depthFormat = 1;
    s.vrSettings.daydream.useSustainedPerformanceMode = true;
    s.vrSettings.hololens.depthFormat = 0;
    s.protectGraphicsMemory = true;
    s.useHDRDisplay = true;
    s.targetPixelDensity = 160;
    s.resolutionScalingMode = 1;
    s.cloudProjectId = "cloud-1";
    s.projectName = "Sled";
    s.organizationId = "acme-org";
    s.cloudEnabled = true;
    s.enableNativePlatformBackendsForNewInputSystem = true;
    s.disableOldInputManagerSupport = true;
}

// Reverses every multi-byte value of a stream the tree describes, walking
// it the way the streamed readers do; false when the walk does not end
// exactly at the end of the stream.
struct StreamSwapper
{
    SettingsBytes& bytes;
    size_t position = 0;
    bool ok = true;

    int32_t ReadNativeInt(size_t at) const
    {
        int32_t value = 0;
        if (at + 4 <= bytes.size())
            memcpy(&value, bytes.data() + at, 4);
        return value;
    }
    void Reverse(size_t size)
    {
        if (position + size > bytes.size())
        {
            ok = false;
            return;
        }
        for (size_t i = 0; i < size / 2; ++i)
            std::swap(bytes[position + i], bytes[position + size - 1 - i]);
        position += size;
    }
    void Walk(const TypeTreeIterator& node)
    {
        if (!ok)
            return;
        const TypeTreeNode& record = node.GetNode();
        if (record.IsArray())
        {
            const int32_t count = ReadNativeInt(position);
            Reverse(4);
            const TypeTreeIterator element = node.Children().Next();
            for (int32_t i = 0; i < count && ok; ++i)
                Walk(element);
        }
        else if (node.Children().IsNull())
            Reverse(static_cast<size_t>(record.m_ByteSize));
        else
            for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
                Walk(child);
        if ((record.m_MetaFlag & kMetaAlignAfter) != 0)
            position = (position + 3) & ~size_t(3);
    }
    bool SwapAll(const TypeTree& tree)
    {
        for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
            Walk(child);
        return ok && position == bytes.size();
    }
};

// A settings record as older data store it: earlier names, an earlier
// version, and without the two input keys of the current form.
struct OlderSettingsRecord
{
    int version = 11;
    ColorRGBAf color = kOldDefaultSplashBackgroundColor;
    int webWidth = 640;
    int webHeight = 480;
    bool singlePass = true;
    core::string iPhoneBundleVersion{"0.9"};
    bool hwStatistics = false;
    bool overrideIPodMusic = true;
    int macFullscreenMode = 0;

    static const char* GetTypeString() { return "PlayerSettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(color, "m_SplashScreenBackgroundColor");
        transfer.Transfer(webWidth, "defaultWebScreenWidth");
        transfer.Transfer(webHeight, "defaultWebScreenHeight");
        transfer.Transfer(singlePass, "singlePassStereoRendering");
        transfer.Transfer(hwStatistics, "enableHWStatistics");
        transfer.Transfer(overrideIPodMusic, "Override IPod Music");
        transfer.Align();
        transfer.Transfer(macFullscreenMode, "macFullscreenMode");
        transfer.Transfer(iPhoneBundleVersion, "iPhoneBundleVersion");
    }
};

// Reads an older record into `settings` with the tolerant reader.
void ReadOlderRecord(OlderSettingsRecord& stored, PlayerSettings& settings)
{
    TypeTree tree;
    GenerateTypeTreeTransfer generator(tree);
    generator.Transfer(stored, "Base");
    SettingsBytes bytes(kMemTest);
    StreamedBinaryWrite<false> writer(bytes);
    writer.Transfer(stored, "Base");
    writer.CompleteWriting();
    SafeBinaryRead tolerant(tree, bytes.data(), bytes.size());
    settings.VirtualRedirectTransfer(tolerant);
}

// The offset of the first byte in which two streams differ.
size_t FirstDifference(const SettingsBytes& a, const SettingsBytes& b)
{
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    return i;
}

struct RecordingRemapper : InstanceIDFunctor
{
    std::vector<int> seen;
    int GenerateInstanceID(int instanceID, uint32_t) override
    {
        seen.push_back(instanceID);
        return instanceID + 1000;
    }
};

struct ExpectedKey
{
    const char* name;
    const char* type;
    bool aligned;
};

// The stored record in order: key, type name, padding after it.
const ExpectedKey kStoredKeys[] = {
    {"productGUID", "GUID", false},
    {"AndroidProfiler", "bool", true},
    {"defaultScreenOrientation", "int", false},
    {"targetDevice", "int", false},
    {"useOnDemandResources", "bool", true},
    {"accelerometerFrequency", "int", true},
    {"companyName", "string", false},
    {"productName", "string", false},
    {"defaultCursor", "PPtr<Texture2D>", false},
    {"cursorHotspot", "Vector2f", false},
    {"m_SplashScreenBackgroundColor", "ColorRGBA", false},
    {"m_ShowKavexSplashScreen", "bool", false},
    {"m_ShowKavexSplashLogo", "bool", true},
    {"m_SplashScreenOverlayOpacity", "float", false},
    {"m_SplashScreenAnimation", "int", false},
    {"m_SplashScreenLogoStyle", "int", false},
    {"m_SplashScreenDrawMode", "int", true},
    {"m_SplashScreenBackgroundAnimationZoom", "float", false},
    {"m_SplashScreenLogoAnimationZoom", "float", false},
    {"m_SplashScreenBackgroundLandscapeAspect", "float", false},
    {"m_SplashScreenBackgroundPortraitAspect", "float", false},
    {"m_SplashScreenBackgroundLandscapeUvs", "Rectf", false},
    {"m_SplashScreenBackgroundPortraitUvs", "Rectf", false},
    {"m_SplashScreenLogos", "vector", false},
    {"m_SplashScreenBackgroundLandscape", "PPtr<Texture2D>", false},
    {"m_SplashScreenBackgroundPortrait", "PPtr<Texture2D>", false},
    {"m_VirtualRealitySplashScreen", "PPtr<Texture2D>", false},
    {"m_HolographicTrackingLossScreen", "PPtr<Texture2D>", false},
    {"defaultScreenWidth", "int", false},
    {"defaultScreenHeight", "int", false},
    {"defaultScreenWidthWeb", "int", false},
    {"defaultScreenHeightWeb", "int", false},
    {"m_StereoRenderingPath", "int", false},
    {"m_ActiveColorSpace", "int", false},
    {"m_MTRendering", "bool", false},
    {"m_MobileMTRendering", "bool", true},
    {"m_StackTraceTypes", "vector", false},
    {"iosShowActivityIndicatorOnLoading", "int", false},
    {"androidShowActivityIndicatorOnLoading", "int", false},
    {"tizenShowActivityIndicatorOnLoading", "int", false},
    {"iosAppInBackgroundBehavior", "int", false},
    {"displayResolutionDialog", "int", false},
    {"iosAllowHTTPDownload", "bool", false},
    {"allowedAutorotateToPortrait", "bool", false},
    {"allowedAutorotateToPortraitUpsideDown", "bool", false},
    {"allowedAutorotateToLandscapeRight", "bool", false},
    {"allowedAutorotateToLandscapeLeft", "bool", false},
    {"useOSAutorotation", "bool", false},
    {"use32BitDisplayBuffer", "bool", false},
    {"disableDepthAndStencilBuffers", "bool", true},
    {"defaultIsFullScreen", "bool", false},
    {"defaultIsNativeResolution", "bool", false},
    {"runInBackground", "bool", false},
    {"captureSingleScreen", "bool", false},
    {"muteOtherAudioSources", "bool", false},
    {"Prepare IOS For Recording", "bool", false},
    {"Force IOS Speakers When Recording", "bool", false},
    {"submitAnalytics", "bool", false},
    {"usePlayerLog", "bool", false},
    {"bakeCollisionMeshes", "bool", false},
    {"forceSingleInstance", "bool", false},
    {"resizableWindow", "bool", false},
    {"macReservedFlag", "bool", true},
    {"macAppStoreCategory", "string", false},
    {"gpuSkinning", "bool", false},
    {"graphicsJobs", "bool", false},
    {"xboxPIXTextureCapture", "bool", false},
    {"xboxEnableAvatar", "bool", false},
    {"xboxEnableKinect", "bool", false},
    {"xboxEnableKinectAutoTracking", "bool", false},
    {"xboxEnableFitness", "bool", false},
    {"visibleInBackground", "bool", false},
    {"allowFullscreenSwitch", "bool", true},
    {"graphicsJobMode", "int", false},
    {"macFullscreenMode", "int", false},
    {"d3d9FullscreenMode", "int", false},
    {"d3d11FullscreenMode", "int", true},
    {"xboxSpeechDB", "unsigned int", false},
    {"xboxEnableHeadOrientation", "bool", true},
    {"xboxEnableGuest", "bool", true},
    {"xboxEnablePIXSampling", "bool", true},
    {"n3dsDisableStereoscopicView", "bool", false},
    {"n3dsEnableSharedListOpt", "bool", false},
    {"n3dsEnableVSync", "bool", false},
    {"ignoreAlphaClear", "bool", true},
    {"xboxOneResolution", "int", false},
    {"xboxOneMonoLoggingLevel", "int", false},
    {"xboxOneLoggingLevel", "int", false},
    {"xboxOneDisableEsram", "bool", true},
    {"videoMemoryForVertexBuffers", "int", false},
    {"psp2PowerMode", "int", false},
    {"psp2AcquireBGM", "bool", true},
    {"wiiUTVResolution", "int", false},
    {"wiiUGamePadMSAA", "int", false},
    {"wiiUSupportsNunchuk", "bool", false},
    {"wiiUSupportsClassicController", "bool", false},
    {"wiiUSupportsBalanceBoard", "bool", false},
    {"wiiUSupportsMotionPlus", "bool", false},
    {"wiiUSupportsProController", "bool", false},
    {"wiiUAllowScreenCapture", "bool", true},
    {"wiiUControllerCount", "int", false},
    {"m_SupportedAspectRatios", "AspectRatios", false},
    {"bundleVersion", "string", false},
    {"preloadedAssets", "vector", false},
    {"metroInputSource", "int", false},
    {"m_HolographicPauseOnTrackingLoss", "bool", false},
    {"xboxOneDisableKinectGpuReservation", "bool", false},
    {"xboxOneEnable7thCore", "bool", true},
    {"vrSettings", "VRSettings", true},
    {"protectGraphicsMemory", "bool", true},
    {"useHDRDisplay", "bool", true},
    {"targetPixelDensity", "int", false},
    {"resolutionScalingMode", "int", true},
    {"cloudProjectId", "string", false},
    {"projectName", "string", false},
    {"organizationId", "string", false},
    {"cloudEnabled", "bool", false},
    {"enableNativePlatformBackendsForNewInputSystem", "bool", false},
    {"disableOldInputManagerSupport", "bool", false},
};
} // namespace

UNIT_TEST_SUITE(PlayerSettings)
{
    // --- The object ---

    TEST_FIXTURE(PlayerSettingsFixture, Reset_GivesTheDefaults)
    {
        PlayerSettings* s = MakeSettings();
        CHECK_EQUAL(129, TypeOf<PlayerSettings>()->GetPersistentTypeID());
        struct IntDefault
        {
            const char* name;
            int value;
            int expected;
        };
        const IntDefault ints[] = {
            {"defaultScreenWidth", s->defaultScreenWidth, 1024},
            {"defaultScreenHeight", s->defaultScreenHeight, 768},
            {"defaultScreenWidthWeb", s->defaultScreenWidthWeb, 960},
            {"defaultScreenHeightWeb", s->defaultScreenHeightWeb, 600},
            {"displayResolutionDialog", s->displayResolutionDialog, 1},
            {"macFullscreenMode", s->macFullscreenMode, 2},
            {"d3d9FullscreenMode", s->d3d9FullscreenMode, 1},
            {"m_ActiveColorSpace", s->m_ActiveColorSpace, 0},
            {"m_StereoRenderingPath", s->m_StereoRenderingPath, 0},
            {"graphicsJobMode", s->graphicsJobMode, 0},
            {"defaultScreenOrientation", s->defaultScreenOrientation, 4},
            {"targetDevice", s->targetDevice, 2},
            {"accelerometerFrequency", s->accelerometerFrequency, 60},
            {"iosShowActivityIndicatorOnLoading", s->iosShowActivityIndicatorOnLoading, -1},
            {"xboxOneLoggingLevel", s->xboxOneLoggingLevel, 1},
            {"wiiUGamePadMSAA", s->wiiUGamePadMSAA, 1},
            {"hololens.depthFormat", s->vrSettings.hololens.depthFormat, 1},
            {"stack-trace entries", static_cast<int>(s->m_StackTraceTypes.size()), 6},
        };
        for (const IntDefault& c : ints)
            CHECK_MSG(c.value == c.expected, c.name);
        for (int mode : s->m_StackTraceTypes)
            CHECK_EQUAL(kStackTraceLogScriptOnly, mode);

        struct BoolDefault
        {
            const char* name;
            bool value;
            bool expected;
        };
        const BoolDefault bools[] = {
            {"defaultIsFullScreen", s->defaultIsFullScreen, true},
            {"defaultIsNativeResolution", s->defaultIsNativeResolution, true},
            {"allowFullscreenSwitch", s->allowFullscreenSwitch, true},
            {"resizableWindow", s->resizableWindow, false},
            {"runInBackground", s->runInBackground, false},
            {"visibleInBackground", s->visibleInBackground, true},
            {"m_MTRendering", s->m_MTRendering, true},
            {"graphicsJobs", s->graphicsJobs, false},
            {"usePlayerLog", s->usePlayerLog, true},
            {"submitAnalytics", s->submitAnalytics, true},
            {"iosAllowHTTPDownload", s->iosAllowHTTPDownload, true},
            {"use32BitDisplayBuffer", s->use32BitDisplayBuffer, true},
            {"n3dsEnableSharedListOpt", s->n3dsEnableSharedListOpt, true},
            {"psp2AcquireBGM", s->psp2AcquireBGM, true},
            {"wiiUAllowScreenCapture", s->wiiUAllowScreenCapture, true},
            {"m_HolographicPauseOnTrackingLoss", s->m_HolographicPauseOnTrackingLoss, true},
            {"allowedAutorotateToLandscapeLeft", s->allowedAutorotateToLandscapeLeft, true},
            {"useOSAutorotation", s->useOSAutorotation, true},
            {"aspect others", s->m_SupportedAspectRatios.others, true},
            {"aspect 16:9", s->m_SupportedAspectRatios.ratio16x9, true},
            {"disableOldInputManagerSupport", s->disableOldInputManagerSupport, false},
        };
        for (const BoolDefault& c : bools)
            CHECK_MSG(c.value == c.expected, c.name);

        CHECK_EQUAL("1.0", s->bundleVersion);
        CHECK_EQUAL("public.app-category.games", s->macAppStoreCategory);
        CHECK(s->companyName.empty() && s->productName.empty() && s->cloudProjectId.empty());
        CHECK(!s->productGUID.IsValid());
        CHECK(s->defaultCursor.IsNull() && s->preloadedAssets.empty());
        CHECK(s->m_SplashScreen.GetOwner() == s);
        CHECK_EQUAL(1, s->m_SplashScreen.m_SplashScreenAnimation);
    }

    TEST_FIXTURE(PlayerSettingsFixture, Reset_KeepsTheIdentityAndBringsTheStackTraceListToSix)
    {
        PlayerSettings* s = MakeSettings();
        s->companyName = "Acme";
        s->productGUID = KavexGUID(1, 2, 3, 4);
        const int three[] = {2, 0, 2};
        s->m_StackTraceTypes.assign(three, three + 3);
        s->Reset();
        CHECK_EQUAL("Acme", s->companyName);
        CHECK(s->productGUID == KavexGUID(1, 2, 3, 4));
        const int expected[] = {2, 0, 2, 1, 1, 1};
        CHECK_ARRAY_EQUAL(expected, s->m_StackTraceTypes.data(), 6);

        const int eight[] = {0, 2, 0, 2, 0, 2, 0, 2};
        s->m_StackTraceTypes.assign(eight, eight + 8);
        s->Reset();
        CHECK_EQUAL(6u, s->m_StackTraceTypes.size());
        CHECK_ARRAY_EQUAL(eight, s->m_StackTraceTypes.data(), 6);
    }

    // The stored colour space and stack-trace list, and what a load makes of
    // them.
    PARAMETRIC_TEST_SOURCE(Load_RepairsColorSpaceAndStackTraceList, (int, int, int, int))
    {
        testCase.WithName("ColorSpaceAboveLinear").WithValues(7, 6, 1, 6);
        testCase.WithName("NegativeColorSpace").WithValues(-3, 6, 0, 6);
        testCase.WithName("LinearStays").WithValues(1, 6, 1, 6);
        testCase.WithName("TwoStackTraceEntries").WithValues(0, 2, 0, 6);
        testCase.WithName("NoStackTraceEntries").WithValues(0, 0, 0, 6);
        testCase.WithName("NineStackTraceEntries").WithValues(1, 9, 1, 6);
    }

    PARAMETRIC_TEST_FIXTURE(PlayerSettingsFixture, Load_RepairsColorSpaceAndStackTraceList,
                            (int colorSpace, int entries, int repairedColorSpace, int repairedEntries))
    {
        PlayerSettings* source = MakeSettings();
        source->m_ActiveColorSpace = colorSpace;
        source->m_StackTraceTypes.resize_initialized(0, 0);
        source->m_StackTraceTypes.resize_initialized(static_cast<size_t>(entries), kStackTraceLogFull);
        const SettingsBytes bytes = Write(*source);

        PlayerSettings* read = MakeSettings();
        StreamedBinaryRead<false> stream(bytes.data(), bytes.size());
        read->VirtualRedirectTransfer(stream);
        CHECK(!stream.HasError());
        CHECK_EQUAL(colorSpace, read->m_ActiveColorSpace); // the transfer repairs nothing
        read->CheckConsistency();
        CHECK_EQUAL(repairedColorSpace, read->m_ActiveColorSpace);
        CHECK_EQUAL(static_cast<size_t>(repairedEntries), read->m_StackTraceTypes.size());
        for (int i = 0; i < static_cast<int>(read->m_StackTraceTypes.size()); ++i)
            CHECK_EQUAL(i < entries ? kStackTraceLogFull : kStackTraceLogScriptOnly, read->m_StackTraceTypes[i]);
    }

    // Aspect-ratio flags (others, 4:3, 5:4, 16:10, 16:9), resolution, accepted.
    PARAMETRIC_TEST_SOURCE(DoesSupportResolution_FiltersByAspectRatio, (const char*, int, int, bool))
    {
        testCase.WithName("ZeroWidthAnswersOthers").WithValues("10000", 0, 768, true);
        testCase.WithName("ZeroHeightAnswersOthers").WithValues("01111", 1024, 0, false);
        testCase.WithName("Refused16x9DespiteOthers").WithValues("11110", 1920, 1080, false);
        testCase.WithName("UnlistedRatioThroughOthers").WithValues("11110", 2560, 1080, true);
        testCase.WithName("UnlistedRatioWithoutOthers").WithValues("01111", 2560, 1080, false);
        testCase.WithName("FiveFourWithout4x3").WithValues("10111", 1280, 1024, true);
        testCase.WithName("FourThreeRefused").WithValues("10111", 1024, 768, false);
        testCase.WithName("OverlapAcceptedBy4x3").WithValues("01011", 129, 100, true);
        testCase.WithName("OverlapAcceptedBy5x4").WithValues("00111", 129, 100, true);
        testCase.WithName("OverlapRefusedByBoth").WithValues("10011", 129, 100, false);
        testCase.WithName("SixteenTenAccepted").WithValues("00010", 1680, 1050, true);
        testCase.WithName("JustInsideThe4x3Window").WithValues("10000", 1380, 1000, false);
        testCase.WithName("JustOutsideTheWindowIsOthers").WithValues("10000", 1390, 1000, true);
    }

    PARAMETRIC_TEST_FIXTURE(PlayerSettingsFixture, DoesSupportResolution_FiltersByAspectRatio,
                            (const char* flags, int width, int height, bool accepted))
    {
        PlayerSettings* s = MakeSettings();
        AspectRatios& ratios = s->m_SupportedAspectRatios;
        ratios.others = flags[0] == '1';
        ratios.ratio4x3 = flags[1] == '1';
        ratios.ratio5x4 = flags[2] == '1';
        ratios.ratio16x10 = flags[3] == '1';
        ratios.ratio16x9 = flags[4] == '1';
        CHECK_EQUAL(accepted, s->DoesSupportResolution(width, height));
    }

    TEST_FIXTURE(PlayerSettingsFixture, AutoRotation_RangeErrorsAndThePortraitRepair)
    {
        PlayerSettings* s = MakeSettings();
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "orientation out of range, ignoring");
        s->SetAutoRotationAllowed(4, false);
        CHECK(s->allowedAutorotateToPortrait && s->allowedAutorotateToLandscapeLeft);
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "orientation out of range");
        CHECK(!s->GetAutoRotationAllowed(-1));

        for (int i = 1; i < 4; ++i)
            s->SetAutoRotationAllowed(i, false);
        CHECK(!s->GetAutoRotationAllowed(3) && s->GetAutoRotationAllowed(0));
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "all orientations are disabled for auto-rotation. Enabling Portrait");
        s->SetAutoRotationAllowed(0, false);
        CHECK(s->allowedAutorotateToPortrait);

        // Without auto-rotation as the default every orientation may go.
        s->defaultScreenOrientation = PlayerSettings::kPortraitUpsideDown;
        s->SetAutoRotationAllowed(0, false);
        for (int i = 0; i < 4; ++i)
            CHECK(!s->GetAutoRotationAllowed(i));
    }

    TEST_FIXTURE(PlayerSettingsFixture, SetMacFullscreenMode_CaptureDisplayBecomesFullscreenWindowWithAWarning)
    {
        PlayerSettings* s = MakeSettings();
        s->SetMacFullscreenMode(2);
        CHECK_EQUAL(2, s->macFullscreenMode);
        ExpectFailureTriggeredByTest(Testing::kExpectFailureWarning,
                                     "MacFullscreenMode.CaptureDisplay is deprecated and no longer supported. Will "
                                     "use MacFullscreenMode.FullscreenWindow instead.");
        s->SetMacFullscreenMode(0);
        CHECK_EQUAL(1, s->macFullscreenMode);
    }

    // The option's value, then graphicsJobs and graphicsJobMode from (false, 1).
    PARAMETRIC_TEST_SOURCE(ForceGfxJobs_OverwritesTheTwoSettings, (const char*, bool, bool, int))
    {
        testCase.WithValues("native", true, true, 0);
        testCase.WithValues("legacy", true, true, 1);
        testCase.WithValues("off", true, false, 1);
        testCase.WithName("Unknown").WithValues("on", false, false, 1);
        testCase.WithName("Empty").WithValues("", false, false, 1);
    }

    PARAMETRIC_TEST_FIXTURE(PlayerSettingsFixture, ForceGfxJobs_OverwritesTheTwoSettings,
                            (const char* value, bool changed, bool jobs, int mode))
    {
        PlayerSettings* s = MakeSettings();
        s->graphicsJobs = value[0] == 'o' && value[1] == 'f'; // "off" must clear it
        s->graphicsJobMode = 1;
        CHECK_EQUAL(changed, s->ApplyForceGfxJobsOption(value));
        CHECK_EQUAL(jobs, s->graphicsJobs);
        CHECK_EQUAL(mode, s->graphicsJobMode);
    }

    TEST_FIXTURE(PlayerSettingsFixture, StackTraceTypes_ReachTheLoggingOnSetAndOnAwake)
    {
        PlayerSettings* s = MakeSettings();
        s->SetStackTraceType(kLogTypeWarning, kStackTraceLogFull);
        CHECK_EQUAL(kStackTraceLogFull, GetStackTraceLogType(kLogTypeWarning));
        CHECK_EQUAL(kStackTraceLogFull, s->GetStackTraceType(kLogTypeWarning));

        const int modes[] = {2, 0, 1, 0, 2, 0};
        s->m_StackTraceTypes.assign(modes, modes + 6);
        s->AwakeFromLoad(kDidLoadFromDisk);
        for (int i = 0; i < 6; ++i)
            CHECK_EQUAL(modes[i], GetStackTraceLogType(static_cast<LogType>(i)));

        // Awoken straight from a read, without the consistency check.
        s->m_StackTraceTypes.assign(modes, modes + 2);
        s->m_ActiveColorSpace = 5;
        s->AwakeFromLoad(kDidLoadFromDisk);
        CHECK_EQUAL(6u, s->m_StackTraceTypes.size());
        CHECK_EQUAL(kStackTraceLogScriptOnly, GetStackTraceLogType(kLogTypeConsole));
        CHECK_EQUAL(kStackTraceLogScriptOnly, s->GetStackTraceType(kLogTypeConsole));
        CHECK_EQUAL(kLinearColorSpace, s->GetColorSpace());
    }

    TEST_FIXTURE(PlayerSettingsFixture, Awake_GivesTheApplicationItsNames_EmptyOnesStandForTheDefaults)
    {
        PlayerSettings* s = MakeSettings();
        s->companyName = "Acme";
        s->productName = "Rocket";
        s->AwakeFromLoad(kDidLoadFromDisk);
        CHECK_EQUAL("Acme", GetApplicationCompanyName());
        CHECK_EQUAL("Rocket", GetApplicationProductName());
        s->companyName.clear();
        s->productName.clear();
        s->AwakeFromLoad(kDefaultAwakeFromLoad);
        CHECK_EQUAL("DefaultCompany", GetApplicationCompanyName());
        CHECK_EQUAL("DefaultProduct", GetApplicationProductName());
    }

    // Awake mode, graphics present, whether the cursor is applied.
    PARAMETRIC_TEST_SOURCE(Awake_AppliesTheCursorOnlyInModesOneAndTwoWithGraphics, (int, bool, bool))
    {
        testCase.WithValues(1, true, true);
        testCase.WithValues(2, true, true);
        testCase.WithValues(1, false, false);
        testCase.WithValues(3, true, false);
        testCase.WithValues(0, true, false);
    }

    PARAMETRIC_TEST_FIXTURE(PlayerSettingsFixture, Awake_AppliesTheCursorOnlyInModesOneAndTwoWithGraphics,
                            (int mode, bool graphics, bool applied))
    {
        PlayerSettings* s = MakeSettings();
        s->cursorHotspot = Vector2f(4.0f, 5.0f);
        s->m_StackTraceTypes[kLogTypeLog] = kStackTraceLogFull;
        SetGfxDevice(graphics ? &testDevice : nullptr);
        s->AwakeFromLoad(static_cast<AwakeFromLoadMode>(mode));
        CHECK_EQUAL(applied ? 1 : 0, gSettingsCursor.calls);
        if (applied)
        {
            CHECK(gSettingsCursor.texture == nullptr); // no cursor image
            CHECK(gSettingsCursor.hotspot == Vector2f(4.0f, 5.0f));
        }
        // The stack-trace modes are applied in every case.
        CHECK_EQUAL(kStackTraceLogFull, GetStackTraceLogType(kLogTypeLog));
    }

    TEST_FIXTURE(PlayerSettingsFixture, PostInitializeClass_AppliesTheCursorOfTheLoadedSettingsOnly)
    {
        PlayerSettings::PostInitializeClass();
        CHECK_EQUAL(0, gSettingsCursor.calls);
        PlayerSettings* s = MakeSettings();
        s->defaultCursor = PPtr<Texture2D>(0x7FFFFFF0); // resolves to nothing
        GetManagerContext().m_Managers[ManagerContext::kPlayerSettings] = s;
        PlayerSettings::PostInitializeClass();
        CHECK_EQUAL(1, gSettingsCursor.calls);
        CHECK(gSettingsCursor.texture == nullptr);
    }

    TEST_FIXTURE(PlayerSettingsFixture, LowerLayers_AskTheLoadedSettings_AndKnowWhenThereAreNone)
    {
        // The class initialiser installed the questions.
        CHECK(AllowNameConversion("PlayerSettings", "defaultWebScreenWidth", "defaultScreenWidthWeb"));
        CHECK(GetPlayerSettingsPtr() == nullptr);
        CHECK_EQUAL(kUninitializedColorSpace, GetActiveColorSpace());
        bool usePlayerLog = true;
        CHECK(!PlayerSettings::QueryUsePlayerLog(&usePlayerLog));

        PlayerSettings* s = MakeSettings();
        s->SetColorSpace(kLinearColorSpace);
        s->usePlayerLog = false;
        GetManagerContext().m_Managers[ManagerContext::kPlayerSettings] = s;
        CHECK_EQUAL(s, GetPlayerSettingsPtr());
        CHECK_EQUAL(kLinearColorSpace, GetActiveColorSpace());
        CHECK(PlayerSettings::QueryUsePlayerLog(&usePlayerLog));
        CHECK(!usePlayerLog);
        s->SetColorSpace(kGammaColorSpace);
        CHECK_EQUAL(kGammaColorSpace, GetActiveColorSpace());
    }
}

// The stored form: type tree, stream, readers, renames and references.
UNIT_TEST_SUITE(PlayerSettingsStoredForm)
{

    TEST_FIXTURE(PlayerSettingsFixture, TypeTree_IsVersion12WithEveryKeyInStoredOrder)
    {
        PlayerSettings* s = MakeSettings();
        const TypeTree tree = TreeOf(*s);
        const TypeTreeIterator root = tree.Root();
        CHECK_EQUAL("Base", core::string(root.Name()));
        CHECK_EQUAL("PlayerSettings", core::string(root.Type()));
        CHECK_EQUAL(12, root.GetNode().m_Version);

        TypeTreeIterator child = root.Children();
        size_t index = 0;
        for (const ExpectedKey& key : kStoredKeys)
        {
            if (child.IsNull())
                break;
            CHECK_MSG(strcmp(key.name, child.Name()) == 0, key.name);
            CHECK_MSG(strcmp(key.type, child.Type()) == 0, key.name);
            CHECK_MSG(key.aligned == ((child.GetNode().m_MetaFlag & kMetaAlignAfter) != 0), key.name);
            child = child.Next();
            ++index;
        }
        CHECK_EQUAL(119u, index);
        CHECK(child.IsNull());

        // Nested records as stored.
        const TypeTreeIterator ratios = root.FindChild("m_SupportedAspectRatios");
        const char* const ratioKeys[] = {"4:3", "5:4", "16:10", "16:9", "Others"};
        for (int i = 0; i < 5; ++i)
            CHECK_EQUAL(ratioKeys[i], core::string(ratios.Child(i).Name()));
        CHECK((ratios.Child(4).GetNode().m_MetaFlag & kMetaAlignAfter) != 0);
        const TypeTreeIterator color = root.FindChild("m_SplashScreenBackgroundColor");
        CHECK((color.GetNode().m_MetaFlag & kTransferUsingFlowMappingStyle) != 0);
        CHECK((color.Child(0).GetNode().m_MetaFlag & kMetaHidden) != 0);
        const TypeTreeIterator vr = root.FindChild("vrSettings");
        CHECK_EQUAL("DeviceNone", core::string(vr.Child(0).Type()));
        CHECK_EQUAL("Google", core::string(vr.Child(2).Type()));
        CHECK_EQUAL("HoloLens", core::string(vr.Child(3).Type()));
        CHECK_EQUAL("SplashScreenLogo", core::string(root.FindChild("m_SplashScreenLogos").Child(0).Child(1).Type()));
        CHECK_EQUAL("PPtr<Object>", core::string(root.FindChild("preloadedAssets").Child(0).Child(1).Type()));
        CHECK_EQUAL(2, root.FindChild("m_SplashScreenBackgroundLandscapeUvs").GetNode().m_Version);
    }

    TEST_FIXTURE(PlayerSettingsFixture, Write_FreshSettingsStartWithTheGUIDAndTheOrientationBlock)
    {
        PlayerSettings* s = MakeSettings();
        const SettingsBytes bytes = Write(*s);
        const uint8_t expected[] = {
            0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // productGUID
            0,  0, 0, 0,                                     // AndroidProfiler, padding
            4,  0, 0, 0,                                     // defaultScreenOrientation
            2,  0, 0, 0,                                     // targetDevice
            0,  0, 0, 0,                                     // useOnDemandResources, padding
            60, 0, 0, 0,                                     // accelerometerFrequency
            0,  0, 0, 0,                                     // companyName: empty
        };
        CHECK(bytes.size() > sizeof(expected));
        if (bytes.size() > sizeof(expected))
            CHECK_ARRAY_EQUAL(expected, bytes.data(), static_cast<int>(sizeof(expected)));
        // The last three fields are bytes without padding.
        CHECK_EQUAL(0, bytes[bytes.size() - 1]);
        s->disableOldInputManagerSupport = true;
        const SettingsBytes flagged = Write(*s);
        CHECK_EQUAL(bytes.size(), flagged.size());
        CHECK_EQUAL(1, flagged[flagged.size() - 1]);
    }

    TEST_FIXTURE(PlayerSettingsFixture, RoundTrip_EveryReaderGivesBackEveryField)
    {
        PlayerSettings* source = MakeSettings();
        ScrambleSettings(*source);
        const SettingsBytes plain = Write(*source);
        const TypeTree tree = TreeOf(*source);
        SettingsBytes swapped(plain);
        StreamSwapper swapper{swapped};
        CHECK(swapper.SwapAll(tree)); // the tree describes the stream exactly

        for (int reader = 0; reader < 3; ++reader)
        {
            PlayerSettings* read = MakeSettings();
            if (reader == 0)
            {
                StreamedBinaryRead<false> stream(plain.data(), plain.size());
                read->VirtualRedirectTransfer(stream);
                CHECK(!stream.HasError());
                CHECK_EQUAL(0u, stream.GetBytesLeft());
            }
            else if (reader == 1)
            {
                StreamedBinaryRead<true> stream(swapped.data(), swapped.size());
                read->VirtualRedirectTransfer(stream);
                CHECK(!stream.HasError());
                CHECK_EQUAL(0u, stream.GetBytesLeft());
            }
            else
            {
                SafeBinaryRead tolerant(tree, plain.data(), plain.size());
                read->VirtualRedirectTransfer(tolerant);
                CHECK(!tolerant.HasError());
            }
            // Written again, the read settings give the same bytes.
            const SettingsBytes again = Write(*read);
            CHECK_EQUAL(plain.size(), again.size());
            CHECK_EQUAL(plain.size(), static_cast<size_t>(FirstDifference(plain, again)));
            CHECK_EQUAL("Rocket Sled", read->productName);
            CHECK(read->productGUID == source->productGUID);
            CHECK_EQUAL(2u, read->m_SplashScreen.m_SplashScreenLogos.size());
            CHECK_EQUAL(0xDEADBEEFu, read->xboxSpeechDB);
            CHECK(read->m_SplashScreen.m_SplashScreenBackgroundColor == ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
            CHECK(!read->m_SupportedAspectRatios.others && read->m_SupportedAspectRatios.ratio4x3);
        }
    }

    TEST_FIXTURE(PlayerSettingsFixture, MacFullscreenModeZero_IsOneAfterEveryRead_AndWrittenAsHeld)
    {
        PlayerSettings* source = MakeSettings();
        source->macFullscreenMode = 0;
        const TypeTree tree = TreeOf(*source);
        CHECK_EQUAL(1, source->macFullscreenMode); // even the type tree's walk
        source->macFullscreenMode = 0;
        const SettingsBytes bytes = Write(*source);
        CHECK_EQUAL(1, source->macFullscreenMode);
        source->macFullscreenMode = 1;
        const size_t at = FirstDifference(bytes, Write(*source));
        CHECK(at < bytes.size()); // the writer wrote the 0

        PlayerSettings* streamed = MakeSettings();
        StreamedBinaryRead<false> stream(bytes.data(), bytes.size());
        streamed->VirtualRedirectTransfer(stream);
        CHECK_EQUAL(1, streamed->macFullscreenMode);
        PlayerSettings* tolerant = MakeSettings();
        SafeBinaryRead safe(tree, bytes.data(), bytes.size());
        tolerant->VirtualRedirectTransfer(safe);
        CHECK_EQUAL(1, tolerant->macFullscreenMode);
    }

    TEST_FIXTURE(PlayerSettingsFixture, TolerantRead_TakesTheOlderNamesAndLeavesMissingKeysAlone)
    {
        OlderSettingsRecord stored;
        PlayerSettings* s = MakeSettings();
        s->enableNativePlatformBackendsForNewInputSystem = true;
        s->disableOldInputManagerSupport = true;
        ReadOlderRecord(stored, *s);
        CHECK_EQUAL(640, s->defaultScreenWidthWeb);
        CHECK_EQUAL(480, s->defaultScreenHeightWeb);
        CHECK_EQUAL(1, s->m_StereoRenderingPath); // a bool converted to the path
        CHECK_EQUAL("0.9", s->bundleVersion);
        CHECK(!s->submitAnalytics);
        CHECK(s->muteOtherAudioSources);
        CHECK_EQUAL(1, s->macFullscreenMode);
        // Absent keys keep what the object held.
        CHECK(s->enableNativePlatformBackendsForNewInputSystem && s->disableOldInputManagerSupport);
        CHECK_EQUAL(1024, s->defaultScreenWidth);
        CHECK_EQUAL("public.app-category.games", s->macAppStoreCategory);
    }

    // Stored version, stored colour, whether it comes back as the new default.
    PARAMETRIC_TEST_SOURCE(TolerantRead_ReplacesTheOldDefaultColourOfVersion11AndOlder, (int, bool, bool))
    {
        testCase.WithName("Version11OldDefault").WithValues(11, true, true);
        testCase.WithName("Version5OldDefault").WithValues(5, true, true);
        testCase.WithName("Version11OtherColour").WithValues(11, false, false);
        testCase.WithName("Version12OldDefault").WithValues(12, true, false);
    }

    PARAMETRIC_TEST_FIXTURE(PlayerSettingsFixture, TolerantRead_ReplacesTheOldDefaultColourOfVersion11AndOlder,
                            (int version, bool oldDefault, bool replaced))
    {
        OlderSettingsRecord stored;
        stored.version = version;
        const ColorRGBAf other(34.0f / 255.0f, 44.0f / 255.0f, 54.0f / 255.0f, 0.5f); // differs only in alpha
        stored.color = oldDefault ? kOldDefaultSplashBackgroundColor : other;
        PlayerSettings* s = MakeSettings();
        ReadOlderRecord(stored, *s);
        const ColorRGBAf expected = replaced ? kDefaultSplashBackgroundColor : stored.color;
        CHECK(s->m_SplashScreen.m_SplashScreenBackgroundColor == expected);

        // The streamed readers never convert.
        PlayerSettings* source = MakeSettings();
        source->m_SplashScreen.m_SplashScreenBackgroundColor = kOldDefaultSplashBackgroundColor;
        const SettingsBytes bytes = Write(*source);
        PlayerSettings* streamed = MakeSettings();
        StreamedBinaryRead<false> stream(bytes.data(), bytes.size());
        streamed->VirtualRedirectTransfer(stream);
        CHECK(streamed->m_SplashScreen.m_SplashScreenBackgroundColor == kOldDefaultSplashBackgroundColor);
    }

    // Which stored count is made huge: 0 stack traces, 1 logos, 2 preloaded
    // assets, 3 the company name's length, 4 the bundle version's length.
    PARAMETRIC_TEST_SOURCE(CorruptCount_FailsTheReadWithoutAllocatingOrOverrunning, (int, uint32_t))
    {
        for (int which = 0; which < 5; ++which)
        {
            testCase.WithValues(which, 0x7FFFFFFFu);
            testCase.WithValues(which, 0x00100000u);
            testCase.WithValues(which, 0xFFFFFFFFu); // negative as a signed count
        }
    }

    PARAMETRIC_TEST_FIXTURE(PlayerSettingsFixture, CorruptCount_FailsTheReadWithoutAllocatingOrOverrunning,
                            (int which, uint32_t count))
    {
        // Two streams that differ only in the chosen count find its offset.
        PlayerSettings* source = MakeSettings();
        const SettingsBytes before = Write(*source);
        switch (which)
        {
            case 0:
                source->m_StackTraceTypes.push_back(1);
                break;
            case 1:
                source->m_SplashScreen.m_SplashScreenLogos.push_back(SplashScreenLogo());
                break;
            case 2:
                source->preloadedAssets.push_back(PPtr<Object>());
                break;
            case 3:
                source->companyName = "A";
                break;
            default:
                source->bundleVersion = "1.01";
                break;
        }
        const size_t at = FirstDifference(before, Write(*source));
        CHECK(at + 4 <= before.size());
        if (at + 4 > before.size())
            return;
        SettingsBytes corrupt(before);
        memcpy(corrupt.data() + at, &count, 4);
        const TypeTree tree = TreeOf(*source);

        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "");
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Serialized data is corrupt");
        PlayerSettings* streamed = MakeSettings();
        StreamedBinaryRead<false> stream(corrupt.data(), corrupt.size());
        streamed->VirtualRedirectTransfer(stream);
        CHECK(stream.HasError());
        CHECK(streamed->m_StackTraceTypes.size() <= 7);
        CHECK(streamed->m_SplashScreen.m_SplashScreenLogos.size() <= 1);
        CHECK(streamed->preloadedAssets.size() <= 1);
        CHECK(streamed->companyName.size() <= 1 && streamed->bundleVersion.size() <= 4);
        streamed->CheckConsistency();
        CHECK_EQUAL(6u, streamed->m_StackTraceTypes.size());

        PlayerSettings* tolerant = MakeSettings();
        tolerant->disableOldInputManagerSupport = true;
        SafeBinaryRead safe(tree, corrupt.data(), corrupt.size());
        tolerant->VirtualRedirectTransfer(safe);
        CHECK(safe.HasError());
        // Nothing behind the corrupt count is read.
        CHECK(tolerant->disableOldInputManagerSupport);
        CHECK(tolerant->m_SplashScreen.m_SplashScreenLogos.size() <= 1 && tolerant->preloadedAssets.size() <= 1);
    }

    TEST_FIXTURE(PlayerSettingsFixture, RemapPPtr_VisitsTheReferencesInStoredOrderAndWritesBack)
    {
        PlayerSettings* s = MakeSettings();
        ScrambleSettings(*s);
        RecordingRemapper remapper;
        RemapPPtrTransfer remap(kTransferNone, true);
        remap.SetGenerateIDFunctor(&remapper);
        s->VirtualRedirectTransfer(remap);
        // Cursor, logos, landscape, portrait, VR image, tracking-loss image,
        // preloaded assets.
        const std::vector<int> expected = {42, 43, 44, 45, 46, 47, 48, 49, 50};
        CHECK(remapper.seen == expected);
        CHECK_EQUAL(1042, s->defaultCursor.GetInstanceID());
        CHECK_EQUAL(1044, s->m_SplashScreen.m_SplashScreenLogos[1].logo.GetInstanceID());
        CHECK_EQUAL(1047, s->m_SplashScreen.m_VirtualRealitySplashScreen.GetInstanceID());
        CHECK_EQUAL(1050, s->preloadedAssets[1].GetInstanceID());

        RemapPPtrTransfer look(kTransferNone, false);
        look.SetGenerateIDFunctor(&remapper);
        s->VirtualRedirectTransfer(look);
        CHECK_EQUAL(1042, s->defaultCursor.GetInstanceID());
    }

    TEST_FIXTURE(PlayerSettingsFixture, ByteSwappedWriter_WritesNothing)
    {
        PlayerSettings* s = MakeSettings();
        SettingsBytes bytes(kMemTest);
        StreamedBinaryWrite<true> writer(bytes);
        s->VirtualRedirectTransfer(writer);
        writer.CompleteWriting();
        CHECK_EQUAL(0u, bytes.size());
    }
}
