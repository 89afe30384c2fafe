#include "Runtime/Misc/PlayerSettings.h"

#include <cmath>

#include "Runtime/BaseClasses/RegisterAllClasses.h"
#include "Runtime/BaseClasses/Type.h"
#include "Runtime/File/ApplicationDataPaths.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Serialize/TransferFunctions/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TypeConverters.h"

namespace
{
// The version of the stored form; the tolerant reader converts the splash
// colour of older data.
const int kPlayerSettingsVersion = 12;
// How close an aspect must be to a listed ratio to count as it.
const float kAspectRatioTolerance = 0.05f;

PlayerSettings::DefaultCursorHandler gDefaultCursorHandler = nullptr;

ColorSpace PlayerSettingsActiveColorSpace()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->GetColorSpace() : kUninitializedColorSpace;
}

bool PlayerSettingsDisableDepthAndStencilBuffers()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->disableDepthAndStencilBuffers;
}

// The stack-trace list brought to one mode per log type: kept entries stay,
// missing ones are script-only, extra ones go.
void ResizeStackTraceTypes(dynamic_array<int>& types)
{
    const size_t count = PlayerSettings::kStackTraceTypeCount;
    const size_t oldSize = types.size();
    if (types.capacity() < count)
        types.reserve(count);
    types.resize_uninitialized(count);
    for (size_t i = oldSize; i < count; ++i)
        types[i] = kStackTraceLogScriptOnly;
}

bool MatchesAspect(float aspect, float ratio)
{
    return std::fabs(aspect - ratio) < kAspectRatioTolerance;
}
} // namespace

KAVEX_IMPLEMENT_REGISTER_CLASS(PlayerSettings, 129, kTypeNoFlags);

PlayerSettings::PlayerSettings(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), cloudProjectId(label), projectName(label), organizationId(label),
      companyName(label), productName(label), bundleVersion(label), absoluteURL(label), srcValue(label),
      m_SplashScreen(this), cursorHotspot(0.0f, 0.0f), m_StackTraceTypes(kMemDynamicArray),
      preloadedAssets(kMemDynamicArray), macAppStoreCategory(label)
{
}

PlayerSettings::~PlayerSettings() {}

void PlayerSettings::Reset()
{
    Super::Reset();
    m_SplashScreen.Reset();

    cloudEnabled = false;
    bundleVersion = "1.0";
    absoluteURL.clear();
    srcValue.clear();
    m_HolographicTrackingLossScreen = PPtr<Texture2D>();
    defaultCursor = PPtr<Texture2D>();
    cursorHotspot = Vector2f(0.0f, 0.0f);

    defaultScreenWidth = 1024;
    defaultScreenHeight = 768;
    defaultScreenWidthWeb = 960;
    defaultScreenHeightWeb = 600;
    displayResolutionDialog = 1;
    defaultIsFullScreen = true;
    defaultIsNativeResolution = true;
    m_SupportedAspectRatios = AspectRatios();
    macFullscreenMode = kMacFullscreenWindowWithDockAndMenuBar;
    resizableWindow = false;
    allowFullscreenSwitch = true;
    runInBackground = false;
    visibleInBackground = true;
    captureSingleScreen = false;
    forceSingleInstance = false;
    d3d9FullscreenMode = 1;
    d3d11FullscreenMode = 1;
    disableDepthAndStencilBuffers = false;

    m_ActiveColorSpace = kGammaColorSpace;
    m_StereoRenderingPath = 0;
    m_MTRendering = true;
    m_MobileMTRendering = false;
    graphicsJobs = false;
    graphicsJobMode = kGfxJobModeNative;
    gpuSkinning = false;
    ResizeStackTraceTypes(m_StackTraceTypes);
    usePlayerLog = true;
    submitAnalytics = true;
    enableNativePlatformBackendsForNewInputSystem = false;
    disableOldInputManagerSupport = false;
    preloadedAssets.clear();
    vrSettings = VRSettings();
    protectGraphicsMemory = false;
    useHDRDisplay = false;
    targetPixelDensity = 0;
    resolutionScalingMode = 0;

    defaultScreenOrientation = kAutoRotation;
    allowedAutorotateToPortrait = true;
    allowedAutorotateToPortraitUpsideDown = true;
    allowedAutorotateToLandscapeRight = true;
    allowedAutorotateToLandscapeLeft = true;
    useOSAutorotation = true;

    AndroidProfiler = false;
    targetDevice = 2;
    useOnDemandResources = false;
    accelerometerFrequency = 60;
    iosShowActivityIndicatorOnLoading = -1;
    androidShowActivityIndicatorOnLoading = -1;
    tizenShowActivityIndicatorOnLoading = -1;
    iosAppInBackgroundBehavior = 0;
    iosAllowHTTPDownload = true;
    use32BitDisplayBuffer = true;
    ignoreAlphaClear = false;
    muteOtherAudioSources = false;
    prepareIOSForRecording = false;
    forceIOSSpeakersWhenRecording = false;
    bakeCollisionMeshes = false;
    macReservedFlag = false;
    macAppStoreCategory = "public.app-category.games";
    xboxPIXTextureCapture = false;
    xboxEnableAvatar = false;
    xboxEnableKinect = false;
    xboxEnableKinectAutoTracking = false;
    xboxEnableFitness = false;
    xboxEnableHeadOrientation = false;
    xboxEnableGuest = false;
    xboxEnablePIXSampling = false;
    xboxSpeechDB = 0;
    n3dsDisableStereoscopicView = false;
    n3dsEnableSharedListOpt = true;
    n3dsEnableVSync = false;
    xboxOneResolution = 0;
    xboxOneMonoLoggingLevel = 0;
    xboxOneLoggingLevel = 1;
    xboxOneDisableEsram = false;
    videoMemoryForVertexBuffers = 0;
    psp2PowerMode = 0;
    psp2AcquireBGM = true;
    wiiUTVResolution = 0;
    wiiUGamePadMSAA = 1;
    wiiUSupportsNunchuk = false;
    wiiUSupportsClassicController = false;
    wiiUSupportsBalanceBoard = false;
    wiiUSupportsMotionPlus = false;
    wiiUSupportsProController = false;
    wiiUAllowScreenCapture = true;
    wiiUControllerCount = 0;
    metroInputSource = 0;
    m_HolographicPauseOnTrackingLoss = true;
    xboxOneDisableKinectGpuReservation = false;
    xboxOneEnable7thCore = false;
}

void PlayerSettings::CheckConsistency()
{
    Super::CheckConsistency();
    RepairLoadedValues();
}

void PlayerSettings::RepairLoadedValues()
{
    if (m_ActiveColorSpace < kGammaColorSpace)
        m_ActiveColorSpace = kGammaColorSpace;
    else if (m_ActiveColorSpace > kLinearColorSpace)
        m_ActiveColorSpace = kLinearColorSpace;
    if (m_StackTraceTypes.size() != kStackTraceTypeCount)
        ResizeStackTraceTypes(m_StackTraceTypes);
}

void PlayerSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Before graphics exist (the global managers load first) the cursor
    // waits for PostInitializeClass.
    if ((mode == 1 || mode == 2) && IsGfxDevice())
        ApplyDefaultCursor();
    // Objects read by the persistent manager are awoken without a
    // consistency check; the loggers and the colour space must never see an
    // unrepaired list or colour space, so the repairs are made here too
    // (nothing changes after CheckConsistency).
    RepairLoadedValues();
    SetStackTraceLogTypes(m_StackTraceTypes.data(), m_StackTraceTypes.size());
    SetApplicationCompanyAndProductNames(companyName, productName);
}

void PlayerSettings::InitializeClass()
{
    RegisterAllowNameConversion("PlayerSettings", "defaultWebScreenWidth", "defaultScreenWidthWeb");
    RegisterAllowNameConversion("PlayerSettings", "defaultWebScreenHeight", "defaultScreenHeightWeb");
    RegisterAllowNameConversion("PlayerSettings", "iPhoneBundleVersion", "bundleVersion");
    RegisterAllowNameConversion("PlayerSettings", "enableHWStatistics", "submitAnalytics");
    RegisterAllowNameConversion("PlayerSettings", "Override IPod Music", "muteOtherAudioSources");
    RegisterAllowNameConversion("PlayerSettings", "singlePassStereoRendering", "m_StereoRenderingPath");
    SetUsePlayerLogQuery(QueryUsePlayerLog);
    SetActiveColorSpaceQuery(PlayerSettingsActiveColorSpace);
    SetDisableDepthAndStencilBuffersQuery(PlayerSettingsDisableDepthAndStencilBuffers);
}

void PlayerSettings::PostInitializeClass()
{
    if (PlayerSettings* settings = GetPlayerSettingsPtr())
        settings->InitDefaultCursors();
}

bool PlayerSettings::QueryUsePlayerLog(bool* usePlayerLog)
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings == nullptr)
        return false;
    *usePlayerLog = settings->usePlayerLog;
    return true;
}

bool PlayerSettings::GetAutoRotationAllowed(int orientation) const
{
    switch (orientation)
    {
        case kPortrait:
            return allowedAutorotateToPortrait;
        case kPortraitUpsideDown:
            return allowedAutorotateToPortraitUpsideDown;
        case kLandscapeRight:
            return allowedAutorotateToLandscapeRight;
        case kLandscapeLeft:
            return allowedAutorotateToLandscapeLeft;
        default:
            ErrorString("orientation out of range");
            return false;
    }
}

void PlayerSettings::SetAutoRotationAllowed(int orientation, bool enabled)
{
    switch (orientation)
    {
        case kPortrait:
            allowedAutorotateToPortrait = enabled;
            break;
        case kPortraitUpsideDown:
            allowedAutorotateToPortraitUpsideDown = enabled;
            break;
        case kLandscapeRight:
            allowedAutorotateToLandscapeRight = enabled;
            break;
        case kLandscapeLeft:
            allowedAutorotateToLandscapeLeft = enabled;
            break;
        default:
            ErrorString("orientation out of range, ignoring");
            break;
    }
    const bool anyAllowed = allowedAutorotateToPortrait || allowedAutorotateToPortraitUpsideDown ||
                            allowedAutorotateToLandscapeRight || allowedAutorotateToLandscapeLeft;
    if (!anyAllowed && defaultScreenOrientation == kAutoRotation)
    {
        ErrorString("all orientations are disabled for auto-rotation. Enabling Portrait");
        allowedAutorotateToPortrait = true;
    }
}

StackTraceLogType PlayerSettings::GetStackTraceType(LogType logType) const
{
    // Scripts may pass any number.
    if (logType < 0 || static_cast<size_t>(logType) >= m_StackTraceTypes.size())
        return kStackTraceLogNone;
    return static_cast<StackTraceLogType>(m_StackTraceTypes[logType]);
}

void PlayerSettings::SetStackTraceType(LogType logType, StackTraceLogType mode)
{
    if (logType < 0 || static_cast<size_t>(logType) >= m_StackTraceTypes.size())
        return;
    SetStackTraceLogType(logType, mode);
    m_StackTraceTypes[logType] = mode;
}

void PlayerSettings::SetMacFullscreenMode(int mode)
{
    if (mode == kMacCaptureDisplay)
    {
        WarningString("MacFullscreenMode.CaptureDisplay is deprecated and no longer supported. Will use "
                      "MacFullscreenMode.FullscreenWindow instead.");
        mode = kMacFullscreenWindow;
    }
    macFullscreenMode = mode;
}

bool PlayerSettings::DoesSupportResolution(int width, int height) const
{
    const AspectRatios& flags = m_SupportedAspectRatios;
    if (width == 0 || height == 0)
        return flags.others;
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    // The windows of 4:3 and 5:4 overlap: a resolution in both is accepted
    // when either flag is set.
    bool matchedAny = false;
    const struct
    {
        float ratio;
        bool allowed;
    } listed[] = {{4.0f / 3.0f, flags.ratio4x3}, {1.25f, flags.ratio5x4}, {1.6f, flags.ratio16x10}};
    for (const auto& entry : listed)
    {
        if (!MatchesAspect(aspect, entry.ratio))
            continue;
        if (entry.allowed)
            return true;
        matchedAny = true;
    }
    if (MatchesAspect(aspect, 16.0f / 9.0f))
        return flags.ratio16x9;
    return matchedAny ? false : flags.others;
}

void PlayerSettings::InitDefaultCursors()
{
    ApplyDefaultCursor();
}

void PlayerSettings::ApplyDefaultCursor()
{
    // An ID that resolves to nothing (or to no texture) gives no cursor
    // image; the texture class resolves through the instance-ID map.
    Texture2D* texture = nullptr;
    if (!defaultCursor.IsNull())
        texture =
            reinterpret_cast<Texture2D*>(ResolvePPtrInstanceID(defaultCursor.GetInstanceID(), TypeOf<Texture2D>()));
    if (gDefaultCursorHandler != nullptr)
        gDefaultCursorHandler(texture, cursorHotspot);
}

bool PlayerSettings::ApplyForceGfxJobsOption(const core::string& value)
{
    if (value == "native" || value == "legacy")
    {
        graphicsJobs = true;
        graphicsJobMode = value == "native" ? kGfxJobModeNative : kGfxJobModeLegacy;
        return true;
    }
    if (value == "off")
    {
        graphicsJobs = false;
        return true;
    }
    return false;
}

PlayerSettings::DefaultCursorHandler PlayerSettings::SetDefaultCursorHandler(DefaultCursorHandler handler)
{
    const DefaultCursorHandler previous = gDefaultCursorHandler;
    gDefaultCursorHandler = handler;
    return previous;
}

template<class TransferFunction>
void PlayerSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kPlayerSettingsVersion);

    transfer.Transfer(productGUID, "productGUID");

    transfer.Transfer(AndroidProfiler, "AndroidProfiler");
    transfer.Align();
    transfer.Transfer(defaultScreenOrientation, "defaultScreenOrientation");
    transfer.Transfer(targetDevice, "targetDevice");
    transfer.Transfer(useOnDemandResources, "useOnDemandResources");
    transfer.Align();
    transfer.Transfer(accelerometerFrequency, "accelerometerFrequency");
    transfer.Align();
    transfer.Transfer(companyName, "companyName");
    transfer.Transfer(productName, "productName");
    TransferTexture2DReference(transfer, defaultCursor, "defaultCursor");
    transfer.Transfer(cursorHotspot, "cursorHotspot");

    m_SplashScreen.Transfer(transfer);

    TransferTexture2DReference(transfer, m_HolographicTrackingLossScreen, "m_HolographicTrackingLossScreen");
    transfer.Transfer(defaultScreenWidth, "defaultScreenWidth");
    transfer.Transfer(defaultScreenHeight, "defaultScreenHeight");
    transfer.Transfer(defaultScreenWidthWeb, "defaultScreenWidthWeb");
    transfer.Transfer(defaultScreenHeightWeb, "defaultScreenHeightWeb");
    transfer.Transfer(m_StereoRenderingPath, "m_StereoRenderingPath");
    transfer.Transfer(m_ActiveColorSpace, "m_ActiveColorSpace");
    transfer.Transfer(m_MTRendering, "m_MTRendering");
    transfer.Transfer(m_MobileMTRendering, "m_MobileMTRendering");
    transfer.Align();
    transfer.Transfer(m_StackTraceTypes, "m_StackTraceTypes");
    transfer.Transfer(iosShowActivityIndicatorOnLoading, "iosShowActivityIndicatorOnLoading");
    transfer.Transfer(androidShowActivityIndicatorOnLoading, "androidShowActivityIndicatorOnLoading");
    transfer.Transfer(tizenShowActivityIndicatorOnLoading, "tizenShowActivityIndicatorOnLoading");
    transfer.Transfer(iosAppInBackgroundBehavior, "iosAppInBackgroundBehavior");
    transfer.Transfer(displayResolutionDialog, "displayResolutionDialog");
    transfer.Transfer(iosAllowHTTPDownload, "iosAllowHTTPDownload");
    transfer.Transfer(allowedAutorotateToPortrait, "allowedAutorotateToPortrait");
    transfer.Transfer(allowedAutorotateToPortraitUpsideDown, "allowedAutorotateToPortraitUpsideDown");
    transfer.Transfer(allowedAutorotateToLandscapeRight, "allowedAutorotateToLandscapeRight");
    transfer.Transfer(allowedAutorotateToLandscapeLeft, "allowedAutorotateToLandscapeLeft");
    transfer.Transfer(useOSAutorotation, "useOSAutorotation");
    transfer.Transfer(use32BitDisplayBuffer, "use32BitDisplayBuffer");
    transfer.Transfer(disableDepthAndStencilBuffers, "disableDepthAndStencilBuffers");
    transfer.Align();
    transfer.Transfer(defaultIsFullScreen, "defaultIsFullScreen");
    transfer.Transfer(defaultIsNativeResolution, "defaultIsNativeResolution");
    transfer.Transfer(runInBackground, "runInBackground");
    transfer.Transfer(captureSingleScreen, "captureSingleScreen");
    transfer.Transfer(muteOtherAudioSources, "muteOtherAudioSources");
    transfer.Transfer(prepareIOSForRecording, "Prepare IOS For Recording");
    transfer.Transfer(forceIOSSpeakersWhenRecording, "Force IOS Speakers When Recording");
    transfer.Transfer(submitAnalytics, "submitAnalytics");
    transfer.Transfer(usePlayerLog, "usePlayerLog");
    transfer.Transfer(bakeCollisionMeshes, "bakeCollisionMeshes");
    transfer.Transfer(forceSingleInstance, "forceSingleInstance");
    transfer.Transfer(resizableWindow, "resizableWindow");
    transfer.Transfer(macReservedFlag, "macReservedFlag");
    transfer.Align();
    transfer.Transfer(macAppStoreCategory, "macAppStoreCategory");
    transfer.Transfer(gpuSkinning, "gpuSkinning");
    transfer.Transfer(graphicsJobs, "graphicsJobs");
    transfer.Transfer(xboxPIXTextureCapture, "xboxPIXTextureCapture");
    transfer.Transfer(xboxEnableAvatar, "xboxEnableAvatar");
    transfer.Transfer(xboxEnableKinect, "xboxEnableKinect");
    transfer.Transfer(xboxEnableKinectAutoTracking, "xboxEnableKinectAutoTracking");
    transfer.Transfer(xboxEnableFitness, "xboxEnableFitness");
    transfer.Transfer(visibleInBackground, "visibleInBackground");
    transfer.Transfer(allowFullscreenSwitch, "allowFullscreenSwitch");
    transfer.Align();
    transfer.Transfer(graphicsJobMode, "graphicsJobMode");
    transfer.Transfer(macFullscreenMode, "macFullscreenMode");
    // Capturing the display is gone; the writer still writes what it held.
    if (macFullscreenMode == kMacCaptureDisplay)
        macFullscreenMode = kMacFullscreenWindow;
    transfer.Transfer(d3d9FullscreenMode, "d3d9FullscreenMode");
    transfer.Transfer(d3d11FullscreenMode, "d3d11FullscreenMode");
    transfer.Align();
    transfer.Transfer(xboxSpeechDB, "xboxSpeechDB");
    transfer.Transfer(xboxEnableHeadOrientation, "xboxEnableHeadOrientation");
    transfer.Align();
    transfer.Transfer(xboxEnableGuest, "xboxEnableGuest");
    transfer.Align();
    transfer.Transfer(xboxEnablePIXSampling, "xboxEnablePIXSampling");
    transfer.Align();
    transfer.Transfer(n3dsDisableStereoscopicView, "n3dsDisableStereoscopicView");
    transfer.Transfer(n3dsEnableSharedListOpt, "n3dsEnableSharedListOpt");
    transfer.Transfer(n3dsEnableVSync, "n3dsEnableVSync");
    transfer.Transfer(ignoreAlphaClear, "ignoreAlphaClear");
    transfer.Align();
    transfer.Transfer(xboxOneResolution, "xboxOneResolution");
    transfer.Transfer(xboxOneMonoLoggingLevel, "xboxOneMonoLoggingLevel");
    transfer.Transfer(xboxOneLoggingLevel, "xboxOneLoggingLevel");
    transfer.Transfer(xboxOneDisableEsram, "xboxOneDisableEsram");
    transfer.Align();
    transfer.Transfer(videoMemoryForVertexBuffers, "videoMemoryForVertexBuffers");
    transfer.Transfer(psp2PowerMode, "psp2PowerMode");
    transfer.Transfer(psp2AcquireBGM, "psp2AcquireBGM");
    transfer.Align();
    transfer.Transfer(wiiUTVResolution, "wiiUTVResolution");
    transfer.Transfer(wiiUGamePadMSAA, "wiiUGamePadMSAA");
    transfer.Transfer(wiiUSupportsNunchuk, "wiiUSupportsNunchuk");
    transfer.Transfer(wiiUSupportsClassicController, "wiiUSupportsClassicController");
    transfer.Transfer(wiiUSupportsBalanceBoard, "wiiUSupportsBalanceBoard");
    transfer.Transfer(wiiUSupportsMotionPlus, "wiiUSupportsMotionPlus");
    transfer.Transfer(wiiUSupportsProController, "wiiUSupportsProController");
    transfer.Transfer(wiiUAllowScreenCapture, "wiiUAllowScreenCapture");
    transfer.Align();
    transfer.Transfer(wiiUControllerCount, "wiiUControllerCount");
    transfer.Transfer(m_SupportedAspectRatios, "m_SupportedAspectRatios");
    transfer.Transfer(bundleVersion, "bundleVersion");
    transfer.Transfer(preloadedAssets, "preloadedAssets");
    TransferEnumAsInt(transfer, metroInputSource, "metroInputSource");
    transfer.Transfer(m_HolographicPauseOnTrackingLoss, "m_HolographicPauseOnTrackingLoss");
    transfer.Transfer(xboxOneDisableKinectGpuReservation, "xboxOneDisableKinectGpuReservation");
    transfer.Transfer(xboxOneEnable7thCore, "xboxOneEnable7thCore");
    transfer.Align();
    transfer.Transfer(vrSettings, "vrSettings");
    transfer.Align();
    transfer.Transfer(protectGraphicsMemory, "protectGraphicsMemory");
    transfer.Align();
    transfer.Transfer(useHDRDisplay, "useHDRDisplay");
    transfer.Align();
    transfer.Transfer(targetPixelDensity, "targetPixelDensity");
    transfer.Transfer(resolutionScalingMode, "resolutionScalingMode");
    transfer.Align();
    transfer.Transfer(cloudProjectId, "cloudProjectId");
    transfer.Transfer(projectName, "projectName");
    transfer.Transfer(organizationId, "organizationId");
    transfer.Transfer(cloudEnabled, "cloudEnabled");
    transfer.Transfer(enableNativePlatformBackendsForNewInputSystem, "enableNativePlatformBackendsForNewInputSystem");
    transfer.Transfer(disableOldInputManagerSupport, "disableOldInputManagerSupport");
}

void PlayerSettings::VirtualRedirectTransfer(StreamedBinaryWrite<false>& transfer)
{
    Transfer(transfer);
}

void PlayerSettings::VirtualRedirectTransfer(StreamedBinaryRead<false>& transfer)
{
    ObjectTransferRoot root(*this);
    Transfer(transfer);
}

void PlayerSettings::VirtualRedirectTransfer(StreamedBinaryRead<true>& transfer)
{
    ObjectTransferRoot root(*this);
    Transfer(transfer);
}

void PlayerSettings::VirtualRedirectTransfer(RemapPPtrTransfer& transfer)
{
    Transfer(transfer);
}

void PlayerSettings::VirtualRedirectTransfer(GenerateTypeTreeTransfer& transfer)
{
    transfer.BeginTransfer("Base", GetTypeVirtualInternal()->GetName(), nullptr, kMetaNone);
    Transfer(transfer);
    transfer.EndTransfer();
}

void PlayerSettings::VirtualRedirectTransfer(SafeBinaryRead& transfer)
{
    ObjectTransferRoot root(*this);
    SafeBinaryRead::ConversionFunction* converter = nullptr;
    const int match = transfer.BeginTransfer("Base", GetTypeVirtualInternal()->GetName(), &converter);
    if (match > 0)
        Transfer(transfer);
    else if (match < 0 && converter != nullptr)
        converter(this, transfer);
    if (match != 0)
        transfer.EndTransfer();
}

PlayerSettings* GetPlayerSettingsPtr()
{
    return GetManagerOfSlot<PlayerSettings>(ManagerContext::kPlayerSettings);
}

PlayerSettings& GetPlayerSettings()
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    AssertMsg(settings != nullptr, "the player settings are not loaded");
    return *settings;
}
