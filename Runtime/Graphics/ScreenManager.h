#pragma once

#include <vector>

// A display mode or window size: pixels and the refresh rate in Hz (0 when
// the display does not say).
struct Resolution
{
    int width = 0;
    int height = 0;
    int refreshRate = 0;

    bool operator==(const Resolution& other) const
    {
        return width == other.width && height == other.height && refreshRate == other.refreshRate;
    }
};

// How the cursor is held: free, locked to the window's centre, or kept
// inside the window.
enum CursorLockMode
{
    kCursorLockNone = 0,
    kCursorLocked = 1,
    kCursorConfined = 2
};

// The orientations a handheld screen may rotate to by itself, as bits.
enum EnabledOrientation
{
    kAutorotateToPortrait = 1,
    kAutorotateToPortraitUpsideDown = 2,
    kAutorotateToLandscapeLeft = 4,
    kAutorotateToLandscapeRight = 8,
    kAutorotateToAll = 15
};

// The screen's orientation (the script's ScreenOrientation).
enum ScreenOrientation
{
    kScreenOrientationUnknown = 0,
    kScreenOrientationPortrait = 1,
    kScreenOrientationPortraitUpsideDown = 2,
    kScreenOrientationLandscapeLeft = 3,
    kScreenOrientationLandscapeRight = 4,
    kScreenOrientationAutoRotation = 5
};

// The player's screen: its current size and mode, a pending resolution
// request that the frame applies, and the cursor's wishes and permissions.
// The base keeps the state and applies sizes at once, which is all a player
// without a display needs; a windowing back end derives from it and
// overrides the operations that reach its window. Main thread only.
// The player preferences that hold the standalone resolution: written by
// the screen manager at each switch and by the screen selector, read at
// start-up.
extern const char* const kScreenResolutionWidthKey;  // "Screenmanager Resolution Width"
extern const char* const kScreenResolutionHeightKey; // "Screenmanager Resolution Height"
extern const char* const kScreenFullscreenModeKey;   // "Screenmanager Is Fullscreen mode"

class ScreenManager
{
public:
    // Nothing requested (every request value -1), a 640x480 window at 0 Hz,
    // the cursor wished visible, hiding and locking allowed, the cursor
    // outside the window.
    ScreenManager();
    virtual ~ScreenManager();
    ScreenManager(const ScreenManager&) = delete;
    ScreenManager& operator=(const ScreenManager&) = delete;

    // The index in `list` of the entry with the smallest sum of absolute
    // width and height differences, the first one on ties; -1 when empty.
    static int FindClosestResolution(const std::vector<Resolution>& list, int width, int height);

    // The modes the player may switch to, sorted by width, then height; the
    // base offers the current one only.
    virtual void GetResolutions(std::vector<Resolution>& resolutions) const;
    // The desktop's own mode; the base answers the current resolution.
    virtual Resolution GetSystemResolution() const { return GetCurrentResolution(); }
    virtual Resolution GetCurrentResolution() const;
    virtual int GetWidth() const { return m_Width; }
    virtual int GetHeight() const { return m_Height; }
    virtual bool IsFullScreen() const { return m_FullScreen; }
    virtual bool IsStereoscopic() const { return false; }
    virtual bool GetIsFocused() const { return true; }

    // Applies a size and mode now; true when it was applied. The base takes
    // any positive size.
    virtual bool SetResolutionImmediate(int width, int height, bool fullscreen, int refreshRate);
    // Stores the four values as the pending request (-1: keep the current).
    void RequestResolution(int width, int height, bool fullscreen, int refreshRate);
    // Records a pending full-screen state (1 full screen, 0 windowed), the
    // rest of the pending request kept.
    void RequestSetFullscreen(bool fullscreen) { m_RequestedFullScreen = fullscreen ? 1 : 0; }
    // -1 when no full-screen state is pending, else 0 or 1.
    int GetRequestedFullScreen() const { return m_RequestedFullScreen; }
    bool HasPendingResolution() const
    {
        return m_RequestedWidth != -1 || m_RequestedHeight != -1 || m_RequestedFullScreen != -1 ||
               m_RequestedRefreshRate != -1;
    }
    // False when nothing is requested; otherwise fills each value still -1
    // from the current state, applies them with SetResolutionImmediate,
    // clears the request and returns true.
    virtual bool SetRequestedResolution();
    // When different from the current state, applies the current size and
    // refresh rate at once with the new full-screen state.
    void SetIsFullScreenImmediate(bool fullScreen);
    // The player in batch mode: no display, the current size kept; true.
    virtual bool SwitchToBatchmode() { return true; }
    virtual void SetupDisplay(int displayIndex) { (void)displayIndex; }

    // Requests again what is requested, each value still -1 taken from the
    // current state (a requested full screen counts only when it is 1).
    virtual void ReapplyRequestedResolution();
    // Dots per inch of the screen; 0 when the display does not say.
    virtual float GetDPI() const { return 0.0f; }
    virtual bool IsMultiDisplayEnabled() const { return false; }
    virtual bool GetAllowLayeredRendering() const { return true; }
    virtual void SetAllowLayeredRendering(bool allow) { (void)allow; }
    // Minutes before the screen dims; -1: the system's setting.
    virtual int GetScreenTimeout() const { return -1; }
    virtual void SetScreenTimeout(int timeout) { (void)timeout; }
    virtual void SetIsFocused(bool focused) { (void)focused; }
    virtual void OnWindowRegainedFocus() {}

    // The script's wish; the cursor is shown only when it is not locked.
    virtual void SetShowCursor(bool show);
    bool GetShowCursor() const { return m_ShowCursorWish; }
    virtual void SetLockCursor(CursorLockMode mode);
    CursorLockMode GetLockCursor() const { return m_LockMode; }
    // Forbidding hiding shows the cursor.
    void SetAllowCursorHide(bool allow);
    bool GetAllowCursorHide() const { return m_AllowCursorHide; }
    // Forbidding locking releases any current lock.
    void SetAllowCursorLock(bool allow);
    bool GetAllowCursorLock() const { return m_AllowCursorLock; }
    // Stores the flag, then applies the cursor visibility again (the wish
    // when not locked, else hidden) without changing the wish.
    virtual void SetCursorInsideWindow(bool inside);
    bool GetCursorInsideWindow() const { return m_CursorInsideWindow; }
    // Whether the cursor is drawn now, after wishes, permissions and lock.
    bool IsCursorVisible() const { return m_CursorVisible; }

    // Orientation: a desktop screen does not rotate, so the present
    // orientation is landscape and a requested one is only recorded. Every
    // auto-rotation orientation is enabled at first.
    virtual void RequestOrientation(ScreenOrientation orientation) { m_RequestedOrientation = orientation; }
    ScreenOrientation GetRequestedOrientation() const { return m_RequestedOrientation; }
    virtual ScreenOrientation GetScreenOrientation() const { return m_ScreenOrientation; }
    virtual void SetScreenOrientation(ScreenOrientation orientation) { m_ScreenOrientation = orientation; }
    // Sets or clears the orientation's bit (EnabledOrientation).
    virtual void SetIsOrientationEnabled(EnabledOrientation orientation, bool enabled)
    {
        m_EnabledOrientations =
            enabled ? (m_EnabledOrientations | orientation) : (m_EnabledOrientations & ~orientation);
    }
    bool GetIsOrientationEnabled(EnabledOrientation orientation) const
    {
        return (m_EnabledOrientations & orientation) != 0;
    }

    // The blit texture belongs to the textures, which this build does not
    // have yet: there is none, and no blit material pass (-1).
    bool HasBlitTexture() const { return false; }
    virtual int SetBlitMaterial() { return -1; }

protected:
    // Shows or hides the cursor on the platform; the base records it.
    virtual void ApplyCursorVisibility(bool visible) { m_CursorVisible = visible; }

    int m_Width;
    int m_Height;
    int m_RefreshRate;
    bool m_FullScreen;

    int m_RequestedWidth;
    int m_RequestedHeight;
    int m_RequestedFullScreen; // -1 none, 0 windowed, 1 full screen
    int m_RequestedRefreshRate;

    bool m_ShowCursorWish;
    bool m_AllowCursorHide;
    bool m_AllowCursorLock;
    bool m_CursorInsideWindow;
    bool m_CursorVisible;
    CursorLockMode m_LockMode;

    int m_EnabledOrientations = kAutorotateToAll;
    ScreenOrientation m_ScreenOrientation = kScreenOrientationLandscapeLeft;
    ScreenOrientation m_RequestedOrientation = kScreenOrientationUnknown;
};

// The screen manager of a player without a display (batch mode, -nographics
// and the tests): the base's state, always focused.
class ScreenManagerHeadless : public ScreenManager
{
};

// Makes the screen manager the player runs with: the registered factory's
// (a windowing back end installs one) unless the player is in batch mode,
// else the headless one. Replaces an existing one.
void InitScreenManager();
// Destroys it; GetScreenManagerPtr is null afterwards.
void ReleaseScreenManager();
// Asserts that it exists.
ScreenManager& GetScreenManager();
// Null before InitScreenManager and after ReleaseScreenManager.
ScreenManager* GetScreenManagerPtr();

typedef ScreenManager* (*ScreenManagerFactory)();
// The windowed player's screen manager; null restores the headless default.
// Returns the previous factory.
ScreenManagerFactory SetScreenManagerFactory(ScreenManagerFactory factory);
