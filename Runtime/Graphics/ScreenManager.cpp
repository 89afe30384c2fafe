#include "Runtime/Graphics/ScreenManager.h"

#include <cstdlib>

#include "Runtime/Logging/Assertions.h"
#include "Runtime/Utilities/Argv.h"

const char* const kScreenResolutionWidthKey = "Screenmanager Resolution Width";
const char* const kScreenResolutionHeightKey = "Screenmanager Resolution Height";
const char* const kScreenFullscreenModeKey = "Screenmanager Is Fullscreen mode";

namespace
{
const int kDefaultScreenWidth = 640;
const int kDefaultScreenHeight = 480;

ScreenManager* s_ScreenManager = nullptr;
ScreenManagerFactory s_ScreenManagerFactory = nullptr;
} // namespace

ScreenManager::ScreenManager()
    : m_Width(kDefaultScreenWidth), m_Height(kDefaultScreenHeight), m_RefreshRate(0), m_FullScreen(false),
      m_RequestedWidth(-1), m_RequestedHeight(-1), m_RequestedFullScreen(-1), m_RequestedRefreshRate(-1),
      m_ShowCursorWish(true), m_AllowCursorHide(true), m_AllowCursorLock(true), m_CursorInsideWindow(false),
      m_CursorVisible(true), m_LockMode(kCursorLockNone)
{
}

ScreenManager::~ScreenManager() {}

int ScreenManager::FindClosestResolution(const std::vector<Resolution>& list, int width, int height)
{
    int best = -1;
    int bestDistance = 0;
    for (size_t i = 0; i < list.size(); ++i)
    {
        const int distance = std::abs(list[i].width - width) + std::abs(list[i].height - height);
        // Strictly smaller: the first of equally close entries wins.
        if (best == -1 || distance < bestDistance)
        {
            best = static_cast<int>(i);
            bestDistance = distance;
        }
    }
    return best;
}

Resolution ScreenManager::GetCurrentResolution() const
{
    Resolution current;
    current.width = GetWidth();
    current.height = GetHeight();
    current.refreshRate = m_RefreshRate;
    return current;
}

void ScreenManager::GetResolutions(std::vector<Resolution>& resolutions) const
{
    resolutions.assign(1, GetCurrentResolution());
}

void ScreenManager::ReapplyRequestedResolution()
{
    const int width = m_RequestedWidth != -1 ? m_RequestedWidth : GetWidth();
    const int height = m_RequestedHeight != -1 ? m_RequestedHeight : GetHeight();
    const bool fullscreen = m_RequestedFullScreen != -1 ? m_RequestedFullScreen == 1 : IsFullScreen();
    const int refreshRate = m_RequestedRefreshRate != -1 ? m_RequestedRefreshRate : GetCurrentResolution().refreshRate;
    RequestResolution(width, height, fullscreen, refreshRate);
}

bool ScreenManager::SetResolutionImmediate(int width, int height, bool fullscreen, int refreshRate)
{
    if (width <= 0 || height <= 0)
        return false;
    m_Width = width;
    m_Height = height;
    m_FullScreen = fullscreen;
    m_RefreshRate = refreshRate;
    return true;
}

void ScreenManager::RequestResolution(int width, int height, bool fullscreen, int refreshRate)
{
    m_RequestedWidth = width;
    m_RequestedHeight = height;
    m_RequestedFullScreen = fullscreen ? 1 : 0;
    m_RequestedRefreshRate = refreshRate;
}

bool ScreenManager::SetRequestedResolution()
{
    if (!HasPendingResolution())
        return false;
    const int width = m_RequestedWidth != -1 ? m_RequestedWidth : GetWidth();
    const int height = m_RequestedHeight != -1 ? m_RequestedHeight : GetHeight();
    const bool fullscreen = m_RequestedFullScreen != -1 ? m_RequestedFullScreen != 0 : IsFullScreen();
    const int refreshRate = m_RequestedRefreshRate != -1 ? m_RequestedRefreshRate : GetCurrentResolution().refreshRate;
    SetResolutionImmediate(width, height, fullscreen, refreshRate);
    m_RequestedWidth = m_RequestedHeight = m_RequestedFullScreen = m_RequestedRefreshRate = -1;
    return true;
}

void ScreenManager::SetIsFullScreenImmediate(bool fullScreen)
{
    if (fullScreen != IsFullScreen())
        SetResolutionImmediate(GetWidth(), GetHeight(), fullScreen, GetCurrentResolution().refreshRate);
}

void ScreenManager::SetShowCursor(bool show)
{
    m_ShowCursorWish = show;
    ApplyCursorVisibility(m_LockMode == kCursorLockNone ? show : false);
}

void ScreenManager::SetLockCursor(CursorLockMode mode)
{
    m_LockMode = mode;
    ApplyCursorVisibility(m_LockMode == kCursorLockNone ? m_ShowCursorWish : false);
}

void ScreenManager::SetAllowCursorHide(bool allow)
{
    m_AllowCursorHide = allow;
    if (!allow)
        SetShowCursor(true);
}

void ScreenManager::SetAllowCursorLock(bool allow)
{
    m_AllowCursorLock = allow;
    if (!allow)
        SetLockCursor(kCursorLockNone);
}

void ScreenManager::SetCursorInsideWindow(bool inside)
{
    m_CursorInsideWindow = inside;
    ApplyCursorVisibility(m_LockMode == kCursorLockNone ? m_ShowCursorWish : false);
}

void InitScreenManager()
{
    ReleaseScreenManager();
    if (s_ScreenManagerFactory != nullptr && !IsBatchmode())
        s_ScreenManager = s_ScreenManagerFactory();
    if (s_ScreenManager == nullptr)
        s_ScreenManager = new ScreenManagerHeadless();
}

void ReleaseScreenManager()
{
    delete s_ScreenManager;
    s_ScreenManager = nullptr;
}

ScreenManager& GetScreenManager()
{
    Assert(s_ScreenManager != nullptr);
    return *s_ScreenManager;
}

ScreenManager* GetScreenManagerPtr()
{
    return s_ScreenManager;
}

ScreenManagerFactory SetScreenManagerFactory(ScreenManagerFactory factory)
{
    const ScreenManagerFactory previous = s_ScreenManagerFactory;
    s_ScreenManagerFactory = factory;
    return previous;
}
