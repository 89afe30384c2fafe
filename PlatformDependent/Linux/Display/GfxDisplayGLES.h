#pragma once

#include <cstdint>

#include "PlatformDependent/Linux/Shell/ShellPlatform.h"
#include "Runtime/GfxDevice/opengles/GfxDisplayContextLayer.h"
#include "Runtime/GfxDevice/opengles/GfxDisplayGL.h"

class GfxDevice;
struct DisplayDevice;

// The window and GL context of one secondary display: a borderless window
// covering the display (title "Kavex Secondary Display"), made through the
// shell's back end of the display table (GetDisplayManagerLinuxSetup), and
// a context of the GL context layer drawing into it. The GL device's
// display manager owns one per display; it is activated once and lives
// until that manager cleans up. Main thread only.
class GfxDisplayGLES : public GfxDisplayGL
{
public:
    // Every field zero: no window, no context.
    GfxDisplayGLES();
    // Destroys the context (logging "GfxDisplayGLES: DestroyContext failed:
    // %s!" when the layer could not) and the window.
    ~GfxDisplayGLES() override;
    GfxDisplayGLES(const GfxDisplayGLES&) = delete;
    GfxDisplayGLES& operator=(const GfxDisplayGLES&) = delete;

    // Makes the window and context for the display at its rendering size.
    // False when a window exists already, when there is no back end or
    // context layer, or when the context or the window cannot be made; the
    // display is then left without either and the layer's selected display
    // as it was. On success the main context is current again.
    bool Activate(const DisplayDevice* device, unsigned index) override;
    // Makes the borderless window at (0, 0, width, height), moved to the
    // display's origin for an index other than 0; false when the back end
    // refuses it.
    bool InitializeWindow();
    // When the display has a window, makes its context current and the
    // viewport (0, 0, width, height); false without a window.
    bool Setup(GfxDevice& device) override;
    // False without a window; else makes the context current, shows it and
    // returns whether it could be made current.
    bool Present(GfxDevice& device) override;

    uint32_t GetIndex() const { return m_Index; }
    uint32_t GetWidth() const { return m_Width; }
    uint32_t GetHeight() const { return m_Height; }
    GfxDisplayContext GetContext() const { return m_Context; }
    ShellWindowId GetWindow() const { return m_Window; }
    uint32_t GetScreenNumber() const { return m_ScreenNumber; }

private:
    void DestroyContext();

    uint32_t m_Index;
    uint32_t m_Width;
    uint32_t m_Height;
    GfxDisplayContext m_Context;
    ShellWindowId m_Window;
    uint32_t m_ScreenNumber;
    int m_X; // the display's origin on the desktop
    int m_Y;
    ShellPlatform* m_Platform; // the back end that made the window
};
