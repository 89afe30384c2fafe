#include "PlatformDependent/Linux/ScreenManagerLinux.h"

#include <algorithm>

#include "PlatformDependent/Linux/Cursors.h"
#include "PlatformDependent/Linux/Shell/ShellPlatform.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Misc/PlayerSettings.h"

namespace
{
const int kScreenFallbackWidth = 640;
const int kScreenFallbackHeight = 480;
const int kScreenFallbackRefreshRate = 60;
const int kScreenInitialSize = 64;
const int kBatchScreenWidth = 640;
const int kBatchScreenHeight = 480;
const int kScreenBytesPerPixel = 4;
// The colour depth of the modes offered: 8 bits a channel.
const int kScreenModeColorDepth = 24;
const float kMillimetresPerInch = 25.4f;

// The refresh-rate cache of the display in use.
int g_CachedFramerateValid = 0;
uint32_t g_CachedFramerateDisplay = 0;
int g_CachedFramerate = 0;
bool g_RegisteredFramerateChangeCallback = false;

int ScreenTruncatedRate(float rate)
{
    return rate > 0.0f && rate < 100000.0f ? static_cast<int>(rate) : 0;
}

bool ScreenResolutionLess(const Resolution& a, const Resolution& b)
{
    // The refresh rate takes no part in the order.
    return a.width != b.width ? a.width < b.width : a.height < b.height;
}

Resolution* ScreenFindSize(std::vector<Resolution>& list, int width, int height)
{
    for (Resolution& entry : list)
        if (entry.width == width && entry.height == height)
            return &entry;
    return nullptr;
}
} // namespace

bool ScreenManagerUsesGLContexts()
{
    const GfxDevice* device = GetUncheckedRealGfxDevice();
    return device != nullptr &&
           (device->GetRenderer() == kGfxRendererOpenGLCore || device->GetRenderer() == kGfxRendererOpenGL);
}

bool ScreenManagerUsesMetal()
{
    const GfxDevice* device = GetUncheckedRealGfxDevice();
    return device != nullptr && device->GetRenderer() == kGfxRendererMetal;
}

void ScreenManagerLinuxRegisterFrameRateChangeCallback()
{
    // The displays-changed event reaches HandleScreenParametersChange
    // through the window delegate's dispatch; once is enough.
    g_RegisteredFramerateChangeCallback = true;
}

void HandleScreenParametersChange()
{
    g_CachedFramerateValid = 0;
}

bool IsRefreshRateCacheValid()
{
    return g_CachedFramerateValid != 0;
}

int GetCachedRefreshRateFromDisplay(ShellPlatform& platform, uint32_t display)
{
    if (g_CachedFramerateValid != 0 && display == g_CachedFramerateDisplay)
        return g_CachedFramerate;
    if (!g_RegisteredFramerateChangeCallback)
        ScreenManagerLinuxRegisterFrameRateChangeCallback();
    ShellDisplayInfo info;
    int rate = 0;
    if (platform.GetDisplayInfo(static_cast<int>(display), info) && info.refreshRate > 0.0f &&
        info.refreshRate < 100000.0f)
        rate = static_cast<int>(info.refreshRate + 0.5f);
    g_CachedFramerateDisplay = display;
    g_CachedFramerate = rate;
    g_CachedFramerateValid = 1;
    return rate;
}

ScreenManagerLinux::ScreenManagerLinux(ShellPlatform& platform)
    : m_Platform(platform), m_DisplayID(0), m_DisplayWidth(kScreenFallbackWidth),
      m_DisplayHeight(kScreenFallbackHeight), m_DisplayRefreshRate(kScreenFallbackRefreshRate)
{
    m_Width = kScreenInitialSize;
    m_Height = kScreenInitialSize;
    ShellDisplayInfo primary;
    if (m_Platform.GetDisplayInfo(0, primary))
    {
        m_DisplayWidth = primary.width;
        m_DisplayHeight = primary.height;
        m_DisplayRefreshRate = ScreenTruncatedRate(primary.refreshRate);
        if (m_DisplayRefreshRate == 0)
            m_DisplayRefreshRate = GetCachedRefreshRateFromDisplay(m_Platform, 0);
    }
}

Resolution ScreenManagerLinux::GetDisplayResolution(uint32_t display) const
{
    Resolution result;
    ShellDisplayInfo info;
    if (!m_Platform.GetDisplayInfo(static_cast<int>(display), info))
    {
        result.width = kScreenFallbackWidth;
        result.height = kScreenFallbackHeight;
        result.refreshRate = kScreenFallbackRefreshRate;
        return result;
    }
    result.width = info.width;
    result.height = info.height;
    result.refreshRate = ScreenTruncatedRate(info.refreshRate);
    if (result.refreshRate == 0)
        result.refreshRate = GetCachedRefreshRateFromDisplay(m_Platform, display);
    return result;
}

Resolution ScreenManagerLinux::GetCurrentResolution() const
{
    return GetDisplayResolution(GetDisplayID());
}

void ScreenManagerLinux::GetResolutions(std::vector<Resolution>& resolutions) const
{
    resolutions.clear();
    std::vector<ShellDisplayMode> modes;
    if (!m_Platform.GetDisplayModes(static_cast<int>(GetDisplayID()), modes))
    {
        // Asking which modes there are is no reason to end the process.
        printf_console("Display is invalid\n");
        resolutions.push_back(GetCurrentResolution());
        return;
    }
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    for (const ShellDisplayMode& mode : modes)
    {
        if (mode.bitsPerPixel != kScreenModeColorDepth)
            continue;
        if (settings != nullptr && !settings->DoesSupportResolution(mode.width, mode.height))
            continue;
        const int rate = ScreenTruncatedRate(mode.refreshRate);
        if (Resolution* same = ScreenFindSize(resolutions, mode.width, mode.height))
            same->refreshRate = std::max(same->refreshRate, rate);
        else
        {
            Resolution entry;
            entry.width = mode.width;
            entry.height = mode.height;
            entry.refreshRate = rate;
            resolutions.push_back(entry);
        }
    }

    // The current mode belongs in the list, unless the settings refuse its
    // size and there is something else to offer.
    const Resolution current = GetCurrentResolution();
    const bool refused =
        settings != nullptr && !resolutions.empty() && !settings->DoesSupportResolution(current.width, current.height);
    if (!refused)
    {
        if (Resolution* same = ScreenFindSize(resolutions, current.width, current.height))
        {
            if (current.refreshRate != 0)
                same->refreshRate = current.refreshRate;
            else if (same->refreshRate < 0)
                same->refreshRate = 0;
        }
        else
            resolutions.push_back(current);
    }
    std::sort(resolutions.begin(), resolutions.end(), ScreenResolutionLess);
}

float ScreenManagerLinux::GetDPI() const
{
    int widthMillimetres = 0, heightMillimetres = 0;
    if (!m_Platform.GetDisplayPhysicalSize(static_cast<int>(GetDisplayID()), widthMillimetres, heightMillimetres) ||
        widthMillimetres == 0)
        return 0.0f;
    return static_cast<float>(GetCurrentResolution().width) / static_cast<float>(widthMillimetres) *
           kMillimetresPerInch;
}

bool ScreenManagerLinux::SwitchToBatchmode()
{
    m_FullScreen = false;
    m_Width = kBatchScreenWidth;
    m_Height = kBatchScreenHeight;
    // No render manager in this build is told of the window size.
    if (GfxDevice* device = GetUncheckedGfxDevice())
        device->GetFrameStats().SetScreenParams(m_Width, m_Height, kScreenBytesPerPixel, kScreenBytesPerPixel,
                                                kScreenBytesPerPixel);
    GlobalCallbacks::Get().screenResolutionChanged.Invoke(m_Width, m_Height, m_FullScreen);
    return true;
}

void ScreenManagerLinux::DidChangeScreenMode(int width, int height, bool fullscreen, GraphicsContextHandle context)
{
    m_FullScreen = fullscreen;
    m_Width = width;
    m_Height = height;
    if (!ScreenManagerUsesMetal() && context.IsValid())
    {
        SetMainGraphicsContext(context);
        ActivateGraphicsContext(context, false, 0);
    }
    if (GfxDevice* device = GetUncheckedGfxDevice())
        device->GetFrameStats().SetScreenParams(width, height, kScreenBytesPerPixel, kScreenBytesPerPixel,
                                                kScreenBytesPerPixel);
    SetShowCursor(GetShowCursor());
    // The white clear of the new framebuffer is the GL device's; the device
    // of this build draws nothing, so there is no viewport to set.
    GlobalCallbacks::Get().screenResolutionChanged.Invoke(width, height, fullscreen);
}

void ScreenManagerLinux::SetShowCursor(bool show)
{
    ScreenManager::SetShowCursor(show);
    Cursors::GetSystemCursorControl().SetShowCursor(show, GetAllowCursorHide(), IsFullScreen(),
                                                    GetCursorInsideWindow());
}

void ScreenManagerLinux::SetLockCursor(CursorLockMode mode)
{
    ScreenManager::SetLockCursor(mode);
    Cursors::GetSystemCursorControl().SetLockCursor(mode, GetAllowCursorLock(), GetShowCursor(), GetAllowCursorHide(),
                                                    IsFullScreen(), GetCursorInsideWindow());
}

void ScreenManagerLinux::SetCursorInsideWindow(bool inside)
{
    ScreenManager::SetCursorInsideWindow(inside);
    Cursors::GetSystemCursorControl().SetShowCursor(GetShowCursor(), GetAllowCursorHide(), IsFullScreen(), inside);
}
