#pragma once

#include "PlatformDependent/Linux/ScreenManagerLinux.h"
#include "Runtime/Math/Vector2.h"

class PlayerWindowDelegate;
class PlayerWindowView;

// The windowed player's screen manager: the one player window (made by the
// first switch, reused by every later one), resolution switches with a
// fresh GL context when the device draws with OpenGL, full screen through
// the window manager, the saved resolution in the player preferences, and
// multiple displays. Main thread only.
//
// Rendering surfaces: the graphics device of this build draws nothing and
// has no render surfaces, so the downscaled full-screen framebuffer is
// planned (its size kept) but there are no surfaces to make or blit.
class ScreenManagerLinuxStandalone : public ScreenManagerLinux
{
public:
    explicit ScreenManagerLinuxStandalone(ShellPlatform& platform);
    ~ScreenManagerLinuxStandalone() override;

    // The switch: nothing in batch mode (false); else a new GL context
    // (when drawing with GL; false when it cannot be made, everything left
    // as it was), the window made or resized and put into or out of full
    // screen, a windowed size taken from the window as it came out, the
    // preferences "Screenmanager Resolution Width", "Screenmanager
    // Resolution Height" and "Screenmanager Is Fullscreen mode" stored, and
    // the screen-mode callbacks run. False, with nothing stored, when the
    // window cannot be made. The refresh rate is not used.
    bool SetResolutionImmediate(int width, int height, bool fullscreen, int refreshRate) override;
    // False while the quit confirmation is up.
    void SetCursorInsideWindow(bool inside) override;
    bool IsMultiDisplayEnabled() const override { return m_MultiDisplayEnabled; }

    // Destroys what a full-screen switch made for rendering at a size other
    // than the display's (and the blit texture); every switch starts here.
    virtual void ReleaseMode();

    // Makes the window when there is none (centred on the display, its top
    // 50 pixels below the display's unless 60 or fewer are to spare, titled
    // after the product or "Kavex Player"), else resizes it; then full
    // screen on or off. False when the window cannot be made.
    bool CreateAndShowWindow(int width, int height, bool fullscreen);
    // CreateAndShowWindow and, with GL, the context handed to the view.
    bool SetWindowedMode(GraphicsContextHandle context, int width, int height, bool fullscreen);
    // Puts the window into or out of the window manager's full screen.
    void SetLionFullscreen(bool fullscreen);
    void ReleaseWindow();
    void RebindDefaultFramebuffer();
    // Plans the off-screen framebuffer of a full screen at another size
    // than the display's.
    void SetupDownscaledFullscreenFBO(int width, int height);
    // Before the GL present: stretches a downscaled frame to the display.
    void PreBlit();
    // Player pixels per window pixel ((1, 1) without a window), and the
    // window's client origin on the desktop ((0, 0) without one).
    Vector2f GetMouseScale() const;
    Vector2f GetMouseOrigin() const;
    // Full screen at the primary display's own mode, once; the result.
    bool ActivateMultiDisplay();

    uint32_t GetWindow() const { return m_Window; }
    PlayerWindowView* GetView() const { return m_View; }
    PlayerWindowDelegate* GetWindowDelegate() const { return m_WindowDelegate; }
    // The downscaled framebuffer's planned size, 0 x 0 when none.
    int GetDownscaledWidth() const { return m_DownscaledWidth; }
    int GetDownscaledHeight() const { return m_DownscaledHeight; }

protected:
    uint32_t GetShellWindow() const override { return m_Window; }

private:
    uint32_t m_Window; // ShellWindowId
    PlayerWindowView* m_View;
    PlayerWindowDelegate* m_WindowDelegate;
    // The downscaled framebuffer's surfaces would be the device's render
    // surfaces; the size is what this build keeps of them.
    int m_DownscaledWidth, m_DownscaledHeight;
    bool m_MultiDisplayEnabled;
};

// The windowed player's factory for InitScreenManager, over the platform
// given before (which outlives the screen manager). Null platform: none.
void SetScreenManagerShellPlatform(ShellPlatform* platform);
// "-popupwindow": the window has no decoration.
void SetScreenManagerPopUpWindow(bool popUp);
ScreenManager* CreateScreenManagerLinuxStandalone();
