#pragma once

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/LogTypes.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Misc/PlayerSettingsSplashScreen.h"
#include "Runtime/Utilities/KavexGUID.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

class Texture2D;

// The resolutions offered by aspect ratio; "Others" is any ratio not
// listed. Stored with "Others" last.
struct AspectRatios
{
    bool others = true;
    bool ratio4x3 = true;
    bool ratio5x4 = true;
    bool ratio16x10 = true;
    bool ratio16x9 = true;

    static const char* GetTypeString() { return "AspectRatios"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(ratio4x3, "4:3");
        transfer.Transfer(ratio5x4, "5:4");
        transfer.Transfer(ratio16x10, "16:10");
        transfer.Transfer(ratio16x9, "16:9");
        transfer.Transfer(others, "Others");
        transfer.Align();
    }
};

// The stored VR settings of every device family; this player only keeps
// them.
struct VRSettings
{
    struct DeviceNone
    {
        static const char* GetTypeString() { return "DeviceNone"; }
        template<class TransferFunction>
        void Transfer(TransferFunction&)
        {
        }
    };
    struct Cardboard
    {
        int depthFormat = 0;
        bool enableTransitionView = false;

        static const char* GetTypeString() { return "Google"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(depthFormat, "depthFormat");
            transfer.Align();
            transfer.Transfer(enableTransitionView, "enableTransitionView");
        }
    };
    struct Daydream
    {
        int depthFormat = 0;
        bool useSustainedPerformanceMode = false;

        static const char* GetTypeString() { return "Google"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(depthFormat, "depthFormat");
            transfer.Transfer(useSustainedPerformanceMode, "useSustainedPerformanceMode");
            transfer.Align();
        }
    };
    struct HoloLens
    {
        int depthFormat = 1;

        static const char* GetTypeString() { return "HoloLens"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(depthFormat, "depthFormat");
        }
    };

    DeviceNone none;
    Cardboard cardboard;
    Daydream daydream;
    HoloLens hololens;

    static const char* GetTypeString() { return "VRSettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(none, "none");
        transfer.Align();
        transfer.Transfer(cardboard, "cardboard");
        transfer.Align();
        transfer.Transfer(daydream, "daydream");
        transfer.Align();
        transfer.Transfer(hololens, "hololens");
        transfer.Align();
    }
};

// The project-wide settings the game data carries: the game's identity,
// the start-up screen defaults and window behaviour, rendering choices,
// the stack-trace mode of each log type, the default cursor, the splash
// screen, the VR settings and the settings of other platforms, which this
// player keeps but does not act on. One instance, the global manager in
// slot 0 of the manager context, loaded from the global managers file.
//
// Mostly passive data: subsystems read the public fields directly. Its own
// behaviour: the defaults of Reset, the repairs of CheckConsistency (colour
// space into 0 to 1, exactly six stack-trace modes), what AwakeFromLoad
// hands to the rest of the engine (stack-trace modes, the application's
// names, the cursor), the aspect-ratio filter of resolutions and the few
// setters below with their messages.
//
// Main thread only; nothing is locked.
class PlayerSettings : public GlobalGameManager
{
    KAVEX_DECLARE_OBJECT(PlayerSettings, GlobalGameManager);

public:
    enum
    {
        kStackTraceTypeCount = kLogTypeCount // one mode per LogType
    };
    enum Orientation
    {
        kPortrait = 0,
        kPortraitUpsideDown = 1,
        kLandscapeRight = 2,
        kLandscapeLeft = 3,
        kAutoRotation = 4,
    };
    enum MacFullscreenMode
    {
        kMacCaptureDisplay = 0, // no longer supported: becomes kMacFullscreenWindow
        kMacFullscreenWindow = 1,
        kMacFullscreenWindowWithDockAndMenuBar = 2,
    };
    enum GraphicsJobMode
    {
        kGfxJobModeNative = 0,
        kGfxJobModeLegacy = 1,
    };

    // Strings and arrays empty, references null, the product GUID zero and
    // every aspect-ratio flag set; every other field is left to Reset.
    PlayerSettings(MemLabelId label, ObjectCreationMode mode);

    // The defaults (see the fields), the splash screen's included. The
    // identity strings and GUID are not touched.
    void Reset() override;
    void SmartReset() override {}
    // After loading: the colour space clamped into 0 to 1, the stack-trace
    // list brought to six entries.
    void CheckConsistency() override;
    // Makes the repairs of CheckConsistency (the persistent manager awakes
    // what it reads without that check), then hands the stack-trace modes to
    // the logging and the company and product names to the application's
    // folders; for modes 1 and 2 with a graphics device also applies the
    // default cursor.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void ThreadedCleanup() {}

    // Registers the renames of older data with the tolerant reader, and
    // installs the queries through which the logging and the colour-space
    // code ask for the loaded settings.
    static void InitializeClass();
    // Once graphics exist: the default cursor of the loaded settings.
    static void PostInitializeClass();
    // The logging's question (installed by InitializeClass): false while no
    // settings are loaded, else true with their usePlayerLog.
    static bool QueryUsePlayerLog(bool* usePlayerLog);
    static void CleanupClass() {}

    // Index 0 to 3: portrait, portrait upside down, landscape right,
    // landscape left. Another index logs "orientation out of range" and
    // gives false.
    bool GetAutoRotationAllowed(int orientation) const;
    // Sets the selected flag (another index logs "orientation out of range,
    // ignoring"); then, when no orientation is left for auto-rotation and
    // the default orientation is auto-rotation, logs the repair and enables
    // portrait.
    void SetAutoRotationAllowed(int orientation, bool enabled);

    // logType is 0 to 5 (asserted).
    StackTraceLogType GetStackTraceType(LogType logType) const;
    // Applies the mode to the logging at once and stores it.
    void SetStackTraceType(LogType logType, StackTraceLogType mode);

    ColorSpace GetColorSpace() const { return static_cast<ColorSpace>(m_ActiveColorSpace); }
    // Stores without clamping.
    void SetColorSpace(ColorSpace colorSpace) { m_ActiveColorSpace = colorSpace; }
    bool GetMTRenderingRuntime() const { return m_MTRendering; }
    void SetMTRenderingRuntime(bool enabled) { m_MTRendering = enabled; }
    bool GetSubmitAnalytics() const { return submitAnalytics; }
    void SetSubmitAnalytics(bool enabled) { submitAnalytics = enabled; }
    // 0 logs the deprecation warning and stores 1; other values as given.
    void SetMacFullscreenMode(int mode);
    void SetWiiUTVResolution(int resolution) { wiiUTVResolution = resolution; }

    // Whether the aspect-ratio flags accept the resolution: a side of 0
    // answers "Others"; otherwise the ratio is matched within 0.05 against
    // 4:3, 5:4, 16:10 and 16:9 in turn.
    bool DoesSupportResolution(int width, int height) const;
    // Applies defaultCursor and cursorHotspot through the cursor handler.
    void InitDefaultCursors();

    // The option "force-gfx-jobs": "native" and "legacy" turn graphics jobs
    // on in that mode, "off" turns them off; anything else changes nothing.
    // True when it changed the settings.
    bool ApplyForceGfxJobsOption(const core::string& value);

    // How the default cursor is applied (by the cursors of the platform
    // layer); null: not at all. The texture is null for no cursor image.
    typedef void (*DefaultCursorHandler)(Texture2D* texture, const Vector2f& hotspot);
    static DefaultCursorHandler SetDefaultCursorHandler(DefaultCursorHandler handler);

    // The one Transfer of every transfer kind (the stored form, version 12).
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    void VirtualRedirectTransfer(StreamedBinaryWrite<false>& transfer) override;
    void VirtualRedirectTransfer(StreamedBinaryRead<false>& transfer) override;
    void VirtualRedirectTransfer(RemapPPtrTransfer& transfer) override;
    void VirtualRedirectTransfer(GenerateTypeTreeTransfer& transfer) override;
    void VirtualRedirectTransfer(StreamedBinaryRead<true>& transfer) override;
    void VirtualRedirectTransfer(SafeBinaryRead& transfer) override;
    // The byte-swapped writer is the manager kind's: it writes nothing.
    using GlobalGameManager::VirtualRedirectTransfer;

    // --- Identity and services ---
    KavexGUID productGUID;
    core::string cloudProjectId;
    bool cloudEnabled;
    core::string projectName;
    core::string organizationId;
    core::string companyName; // with productName, the application's folder names
    core::string productName;
    core::string bundleVersion; // "1.0"
    core::string absoluteURL;   // never filled on this platform; not stored
    core::string srcValue;      // never filled on this platform; not stored

    // --- Splash screen and start-up images ---
    PlayerSettingsSplashScreen m_SplashScreen;
    PPtr<Texture2D> m_HolographicTrackingLossScreen;
    PPtr<Texture2D> defaultCursor;
    Vector2f cursorHotspot;

    // --- Screen and window ---
    int defaultScreenWidth;  // 1024
    int defaultScreenHeight; // 768
    int defaultScreenWidthWeb;
    int defaultScreenHeightWeb;
    int displayResolutionDialog; // 0 never; 1 and 2 select when it is shown
    bool defaultIsFullScreen;
    bool defaultIsNativeResolution;
    AspectRatios m_SupportedAspectRatios;
    int macFullscreenMode; // MacFullscreenMode; never 0 after a transfer or the setter
    bool resizableWindow;
    bool allowFullscreenSwitch;
    bool runInBackground;
    bool visibleInBackground;
    bool captureSingleScreen;
    bool forceSingleInstance;
    int d3d9FullscreenMode;
    int d3d11FullscreenMode;
    bool disableDepthAndStencilBuffers;

    // --- Rendering and engine ---
    int m_ActiveColorSpace;    // ColorSpace: 0 gamma, 1 linear
    int m_StereoRenderingPath; // 0 multi pass, 1 single pass, 2 instanced single pass
    bool m_MTRendering;
    bool m_MobileMTRendering;
    bool graphicsJobs;
    int graphicsJobMode; // GraphicsJobMode
    bool gpuSkinning;
    dynamic_array<int> m_StackTraceTypes; // StackTraceLogType by LogType; six entries
    bool usePlayerLog;                    // console output to the player's log file, else standard output
    bool submitAnalytics;
    bool enableNativePlatformBackendsForNewInputSystem;
    bool disableOldInputManagerSupport;
    dynamic_array<PPtr<Object>> preloadedAssets;
    VRSettings vrSettings;
    bool protectGraphicsMemory;
    bool useHDRDisplay;
    int targetPixelDensity;
    int resolutionScalingMode;

    // --- Orientation ---
    int defaultScreenOrientation; // Orientation
    bool allowedAutorotateToPortrait;
    bool allowedAutorotateToPortraitUpsideDown;
    bool allowedAutorotateToLandscapeRight;
    bool allowedAutorotateToLandscapeLeft;
    bool useOSAutorotation;

    // --- Stored for other platforms ---
    bool AndroidProfiler;
    int targetDevice;
    bool useOnDemandResources;
    int accelerometerFrequency;
    int iosShowActivityIndicatorOnLoading;
    int androidShowActivityIndicatorOnLoading;
    int tizenShowActivityIndicatorOnLoading;
    int iosAppInBackgroundBehavior;
    bool iosAllowHTTPDownload;
    bool use32BitDisplayBuffer;
    bool ignoreAlphaClear;
    bool muteOtherAudioSources;
    bool prepareIOSForRecording;
    bool forceIOSSpeakersWhenRecording;
    bool bakeCollisionMeshes;
    bool macReservedFlag;
    core::string macAppStoreCategory;
    bool xboxPIXTextureCapture;
    bool xboxEnableAvatar;
    bool xboxEnableKinect;
    bool xboxEnableKinectAutoTracking;
    bool xboxEnableFitness;
    bool xboxEnableHeadOrientation;
    bool xboxEnableGuest;
    bool xboxEnablePIXSampling;
    uint32_t xboxSpeechDB;
    bool n3dsDisableStereoscopicView;
    bool n3dsEnableSharedListOpt;
    bool n3dsEnableVSync;
    int xboxOneResolution;
    int xboxOneMonoLoggingLevel;
    int xboxOneLoggingLevel;
    bool xboxOneDisableEsram;
    int videoMemoryForVertexBuffers;
    int psp2PowerMode;
    bool psp2AcquireBGM;
    int wiiUTVResolution;
    int wiiUGamePadMSAA;
    bool wiiUSupportsNunchuk;
    bool wiiUSupportsClassicController;
    bool wiiUSupportsBalanceBoard;
    bool wiiUSupportsMotionPlus;
    bool wiiUSupportsProController;
    bool wiiUAllowScreenCapture;
    int wiiUControllerCount;
    int metroInputSource; // an enumeration, stored as a 32-bit int
    bool m_HolographicPauseOnTrackingLoss;
    bool xboxOneDisableKinectGpuReservation;
    bool xboxOneEnable7thCore;

protected:
    ~PlayerSettings() override;

private:
    void ApplyDefaultCursor();
    // The colour space into 0 to 1, the stack-trace list to six entries.
    void RepairLoadedValues();
};

// The loaded settings (slot 0 of the manager context); asserted to exist.
PlayerSettings& GetPlayerSettings();
// The same, or null before the global managers are loaded.
PlayerSettings* GetPlayerSettingsPtr();
