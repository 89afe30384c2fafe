#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/opengles/GraphicsContextGL.h"
#include "Runtime/Graphics/ScreenManager.h"

class ShellPlatform;

// The screen manager's display side on Linux, over the shell's platform
// interface: display modes and refresh rates, the current rendering size,
// DPI from the monitor's physical size, and the mode changes every switch
// ends with. ScreenManagerLinuxStandalone adds the player's window.
// Displays are the shell's display indices (0 = the primary display).
// Main thread only.
class ScreenManagerLinux : public ScreenManager
{
public:
    // Reads the primary display's mode (640 x 480 at 60 Hz when there is
    // none). The platform outlives the screen manager.
    explicit ScreenManagerLinux(ShellPlatform& platform);

    // Every mode of GetDisplayID() with 24-bit colour that the player
    // settings support, one entry a size (the highest refresh rate of it),
    // the current mode merged in, sorted by width then height. A display
    // without modes prints "Display is invalid" and gives the current mode
    // alone: the process goes on.
    void GetResolutions(std::vector<Resolution>& resolutions) const override;
    // The current mode of GetDisplayID(): the refresh rate truncated, the
    // rounded display rate when the mode has none; 640 x 480 at 60 without
    // a display.
    Resolution GetCurrentResolution() const override;
    float GetDPI() const override;
    bool SwitchToBatchmode() override;

    // The display in use; 0 is the primary display.
    uint32_t GetDisplayID() const { return m_DisplayID; }
    void SetDisplayID(uint32_t display) { m_DisplayID = display; }
    // That display's mode, with the same rules and fallback as
    // GetCurrentResolution.
    Resolution GetDisplayResolution(uint32_t display) const;

    // A switch is done: the size and full-screen state, the new main GL
    // context made current (when rendering through GL), the device's screen
    // statistics, the cursor wish applied again, and the screen-mode
    // callbacks in registration order.
    void DidChangeScreenMode(int width, int height, bool fullscreen, GraphicsContextHandle context);

    ShellPlatform& GetPlatform() const { return m_Platform; }

    // The system cursor: the base keeps the wishes and permissions, the
    // cursor layer (Cursors::SystemCursorControl) shows, hides, locks and
    // frees the pointer on the player window.
    void SetShowCursor(bool show) override;
    void SetLockCursor(CursorLockMode mode) override;
    void SetCursorInsideWindow(bool inside) override;

protected:
    // The player's window, kInvalidShellWindow (0) before there is one.
    virtual uint32_t GetShellWindow() const { return 0; }

    ShellPlatform& m_Platform;
    uint32_t m_DisplayID;
    int m_DisplayWidth, m_DisplayHeight, m_DisplayRefreshRate;
};

// The rendering path the screen manager prepares for: GL contexts are made
// for a device that draws with OpenGL; the Metal path keeps its surface.
bool ScreenManagerUsesGLContexts();
bool ScreenManagerUsesMetal();

// The display's refresh rate in whole Hz (rounded; 0 when it does not say),
// cached per display until the displays change. The first call registers
// for that change (ScreenManagerLinuxRegisterFrameRateChangeCallback).
int GetCachedRefreshRateFromDisplay(ShellPlatform& platform, uint32_t display);
void ScreenManagerLinuxRegisterFrameRateChangeCallback();
// The displays changed (kShellEventDisplaysChanged): the cache is stale.
void HandleScreenParametersChange();
// Whether the cache holds an answer, for tests.
bool IsRefreshRateCacheValid();
