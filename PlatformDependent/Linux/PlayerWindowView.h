#pragma once

#include "PlatformDependent/Linux/Shell/ShellPlatform.h"
#include "Runtime/GfxDevice/opengles/GraphicsContextGL.h"

// The player window's drawing target: the GL context that draws into the
// window (an EGL window surface over the X window). The contexts belong to
// the GL layer; the view only attaches and detaches them. Input reaches the
// application delegate straight from the shell's event pump, so the view
// routes none. Lives as long as its window; main thread only.
class PlayerWindowView
{
public:
    PlayerWindowView(ShellPlatform& platform, ShellWindowId window);
    // Detaches the context from the window (the window goes next).
    ~PlayerWindowView();
    PlayerWindowView(const PlayerWindowView&) = delete;
    PlayerWindowView& operator=(const PlayerWindowView&) = delete;

    // Detaches the previous context (which must still exist) from the
    // window, then makes `context`
    // draw into it. False when the window cannot take it (no X window, no
    // matching config); the context then stays without a window.
    bool SetContext(GraphicsContextHandle context);
    GraphicsContextHandle GetContext() const { return m_OpenGLContext; }
    ShellWindowId GetWindow() const { return m_Window; }

private:
    ShellPlatform& m_Platform;
    ShellWindowId m_Window;
    GraphicsContextHandle m_OpenGLContext;
};
