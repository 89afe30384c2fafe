#include "PlatformDependent/Linux/ScreenManagerLinuxStandalone.h"

#include "PlatformDependent/Linux/GLContextLinux.h"
#include "PlatformDependent/Linux/Input/InputShellContext.h"
#include "PlatformDependent/Linux/PlayerWindowDelegate.h"
#include "PlatformDependent/Linux/PlayerWindowView.h"
#include "PlatformDependent/Linux/Shell/ShellPlatform.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/AutoGfxDeviceAcquireThreadOwnership.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/PlayerPrefs.h"

namespace
{
ProfilerInformation gSetResolutionImmediate("SetResolutionImmediate", kProfilerOther);
ProfilerInformation gSetWindowedMode("SetWindowedMode", kProfilerOther);
ProfilerInformation gReleaseMode("ReleaseMode", kProfilerOther);

ShellPlatform* s_ScreenShellPlatform = nullptr;
bool s_ScreenPopUpWindow = false;

const char* const kDefaultWindowTitle = "Kavex Player";
// A new window's top lies this far below the display's top, when the
// display has more than kWindowTopRoomMinimum pixels to spare.
const int kWindowTopOffset = 50;
const int kWindowTopRoomMinimum = 60;

// Ends a profiler sample on every way out.
class ScreenProfilerSample
{
public:
    explicit ScreenProfilerSample(ProfilerInformation& marker) : m_Marker(marker)
    {
        profiler_begin_object(&m_Marker, 0);
    }
    ~ScreenProfilerSample() { profiler_end(&m_Marker); }

private:
    ProfilerInformation& m_Marker;
};

int ScreenVSyncCount()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr && quality->GetQualitySettingsCount() > 0 ? quality->GetCurrent().vSyncCount : 0;
}

void ScreenStandalonePreBlit();
} // namespace

void SetScreenManagerShellPlatform(ShellPlatform* platform)
{
    s_ScreenShellPlatform = platform;
}

void SetScreenManagerPopUpWindow(bool popUp)
{
    s_ScreenPopUpWindow = popUp;
}

ScreenManager* CreateScreenManagerLinuxStandalone()
{
    if (s_ScreenShellPlatform == nullptr)
        return nullptr;
    return new ScreenManagerLinuxStandalone(*s_ScreenShellPlatform);
}

ScreenManagerLinuxStandalone::ScreenManagerLinuxStandalone(ShellPlatform& platform)
    : ScreenManagerLinux(platform), m_Window(kInvalidShellWindow), m_View(nullptr), m_WindowDelegate(nullptr),
      m_DownscaledWidth(0), m_DownscaledHeight(0), m_MultiDisplayEnabled(false)
{
    // The primary display, which is display 0.
    m_DisplayID = 0;
    SetGLPreBlitCallback(ScreenStandalonePreBlit);
}

ScreenManagerLinuxStandalone::~ScreenManagerLinuxStandalone()
{
    ReleaseMode();
    if (m_Window != kInvalidShellWindow)
        ReleaseWindow();
    SetGLPreBlitCallback(nullptr);
    // The contexts go with the screen at quit: the main one, then the master.
    if (ScreenManagerUsesGLContexts() || IsMasterGraphicsContextValid())
    {
        DestroyMainContextGL();
        CleanupMasterContext();
    }
}

void ScreenManagerLinuxStandalone::SetCursorInsideWindow(bool inside)
{
    ScreenManagerLinux::SetCursorInsideWindow(
        m_WindowDelegate != nullptr && m_WindowDelegate->IsSheetShowing() ? false : inside);
}

bool ScreenManagerLinuxStandalone::SetResolutionImmediate(int width, int height, bool fullscreen, int refreshRate)
{
    (void)refreshRate;
    ScreenProfilerSample sample(gSetResolutionImmediate);
    if (GfxDevice* device = GetUncheckedGfxDevice())
        device->FinishRendering();
    if (IsBatchmode() || width <= 0 || height <= 0)
        return false;

    if (m_Window != kInvalidShellWindow && m_Platform.IsWindowFullscreen(m_Window) != fullscreen)
        SetLionFullscreen(fullscreen);
    ReleaseMode();

    ShellDisplayInfo bounds;
    const bool hasDisplay = m_Platform.GetDisplayInfo(static_cast<int>(GetDisplayID()), bounds);
    const bool downscale = fullscreen && hasDisplay &&
                           (static_cast<float>(width) != static_cast<float>(bounds.width) ||
                            static_cast<float>(height) != static_cast<float>(bounds.height));

    const bool useGL = ScreenManagerUsesGLContexts();
    GraphicsContextHandle context;
    if (useGL)
    {
        context = MakeNewContext(GetRequestedDeviceLevel(), width, height, 0, true, kDepthFormatMin24bits_Stencil);
        if (!context.IsValid())
            return false;
        SetSyncToVBL(context, ScreenVSyncCount());
    }

    if (!SetWindowedMode(context, width, height, fullscreen))
    {
        // No window: the switch did not happen, and nothing is stored.
        if (context.IsValid())
            DestroyGLContext(GetGraphicsContextGL(context), true);
        return false;
    }
    if (!fullscreen)
    {
        width = height = 0;
        m_Platform.GetWindowSize(m_Window, width, height);
    }
    // The Metal surface's size follows the window on the next frame; there
    // is no Metal surface in this build.
    m_FullScreen = fullscreen;
    if (useGL)
        DestroyMainContextGL();

    PlayerPrefs::SetInt(kScreenResolutionWidthKey, width);
    PlayerPrefs::SetInt(kScreenResolutionHeightKey, height);
    PlayerPrefs::SetInt(kScreenFullscreenModeKey, m_FullScreen ? 1 : 0);

    if (useGL)
    {
        RebindDefaultFramebuffer();
        if (downscale)
        {
            ActivateGraphicsContext(context, false, 0);
            SetupDownscaledFullscreenFBO(width, height);
        }
    }
    else if (downscale)
        SetupDownscaledFullscreenFBO(width, height);
    DidChangeScreenMode(width, height, fullscreen, context);
    return true;
}

bool ScreenManagerLinuxStandalone::SetWindowedMode(GraphicsContextHandle context, int width, int height,
                                                   bool fullscreen)
{
    ScreenProfilerSample sample(gSetWindowedMode);
    if (!CreateAndShowWindow(width, height, fullscreen))
        return false;
    if (context.IsValid() && m_View != nullptr)
        m_View->SetContext(context);
    return true;
}

bool ScreenManagerLinuxStandalone::CreateAndShowWindow(int width, int height, bool fullscreen)
{
    ShellDisplayInfo bounds;
    if (!m_Platform.GetDisplayInfo(static_cast<int>(GetDisplayID()), bounds))
    {
        bounds.width = width;
        bounds.height = height;
    }
    m_FullScreen = fullscreen;

    if (m_Window == kInvalidShellWindow)
    {
        const PlayerSettings* settings = GetPlayerSettingsPtr();
        const bool resizable = AllowResizeableWindow();
        const core::string title = settings != nullptr && !settings->productName.empty()
                                       ? settings->productName
                                       : core::string(kDefaultWindowTitle);
        ShellWindowDesc desc;
        desc.width = width;
        desc.height = height;
        desc.borderless = s_ScreenPopUpWindow;
        desc.title = title.c_str();
        m_Window = m_Platform.CreateShellWindow(desc);
        if (m_Window == kInvalidShellWindow)
            return false;
        m_Platform.SetWindowResizable(m_Window, resizable);
        // The clipboard, the cursors, the pointer and the text input reach
        // the desktop through this window.
        SetInputShellWindow(m_Window);
        m_WindowDelegate = new PlayerWindowDelegate(*this, m_Platform);
        m_View = new PlayerWindowView(m_Platform, m_Window);

        // Centred across; the top 50 pixels below the display's when there
        // is room, else flush with it.
        int frameWidth = width, frameHeight = height;
        m_Platform.GetWindowSize(m_Window, frameWidth, frameHeight);
        const int x = bounds.x + static_cast<int>((bounds.width - frameWidth) * 0.5f);
        const int room = bounds.height - frameHeight;
        const int y = bounds.y + (room > kWindowTopRoomMinimum ? kWindowTopOffset : 0);
        m_Platform.SetWindowPosition(m_Window, x, y);
    }

    if (!fullscreen)
    {
        int currentWidth = 0, currentHeight = 0;
        m_Platform.GetWindowSize(m_Window, currentWidth, currentHeight);
        // The window keeps its top edge: X grows and shrinks it downwards.
        if (currentWidth != width || currentHeight != height)
            m_Platform.SetWindowSize(m_Window, width, height);
    }
    if (m_Platform.IsWindowFullscreen(m_Window) != fullscreen)
        m_Platform.SetWindowFullscreen(m_Window, fullscreen);
    return true;
}

void ScreenManagerLinuxStandalone::SetLionFullscreen(bool fullscreen)
{
    if (m_Window != kInvalidShellWindow && m_Platform.IsWindowFullscreen(m_Window) != fullscreen)
        m_Platform.SetWindowFullscreen(m_Window, fullscreen);
}

void ScreenManagerLinuxStandalone::ReleaseWindow()
{
    PlayerWindowDelegate* windowDelegate = m_WindowDelegate;
    m_WindowDelegate = nullptr;
    delete m_View;
    m_View = nullptr;
    if (m_Window != kInvalidShellWindow)
    {
        if (GetInputShellWindow() == m_Window)
            SetInputShellWindow(kInvalidShellWindow);
        m_Platform.DestroyShellWindow(m_Window);
    }
    m_Window = kInvalidShellWindow;
    delete windowDelegate;
}

void ScreenManagerLinuxStandalone::RebindDefaultFramebuffer()
{
    // With saved back-buffer surfaces they would go back to the device;
    // otherwise framebuffer 0 is bound. The device of this build has
    // neither, so there is nothing to bind.
    AutoGfxDeviceAcquireThreadOwnership ownership;
}

void ScreenManagerLinuxStandalone::SetupDownscaledFullscreenFBO(int width, int height)
{
    // The colour and depth surfaces at the requested size would stand in
    // for the back buffer; the size is what this build keeps of them.
    m_DownscaledWidth = width;
    m_DownscaledHeight = height;
}

void ScreenManagerLinuxStandalone::PreBlit()
{
    // The stretch of the downscaled frame to the display is a GL blit the
    // device of this build cannot make; without surfaces there is nothing.
}

void ScreenManagerLinuxStandalone::ReleaseMode()
{
    ScreenProfilerSample sample(gReleaseMode);
    AutoGfxDeviceAcquireThreadOwnership ownership;
    m_DownscaledWidth = 0;
    m_DownscaledHeight = 0;
    // No blit texture exists in this build (HasBlitTexture), so none is deleted.
}

Vector2f ScreenManagerLinuxStandalone::GetMouseScale() const
{
    int width = 0, height = 0;
    if (m_Window == kInvalidShellWindow || !m_Platform.GetWindowSize(m_Window, width, height) || width <= 0 ||
        height <= 0)
        return Vector2f(1.0f, 1.0f);
    return Vector2f(static_cast<float>(m_Width) / static_cast<float>(width),
                    static_cast<float>(m_Height) / static_cast<float>(height));
}

Vector2f ScreenManagerLinuxStandalone::GetMouseOrigin() const
{
    int x = 0, y = 0;
    if (m_Window == kInvalidShellWindow || !m_Platform.GetWindowPosition(m_Window, x, y))
        return Vector2f(0.0f, 0.0f);
    // Desktop pixels run from the top left, as player pixels do.
    return Vector2f(static_cast<float>(x), static_cast<float>(y));
}

bool ScreenManagerLinuxStandalone::ActivateMultiDisplay()
{
    if (!m_MultiDisplayEnabled)
        m_MultiDisplayEnabled = SetResolutionImmediate(m_DisplayWidth, m_DisplayHeight, true, 0);
    return m_MultiDisplayEnabled;
}

namespace
{
void ScreenStandalonePreBlit()
{
    if (ScreenManagerLinuxStandalone* screen = dynamic_cast<ScreenManagerLinuxStandalone*>(GetScreenManagerPtr()))
        screen->PreBlit();
}
} // namespace
