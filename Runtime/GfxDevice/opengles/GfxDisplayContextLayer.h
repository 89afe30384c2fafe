#pragma once

#include <cstdint>
#include <string>

// What a secondary display needs of the shell's GL contexts: the selected
// display that new contexts are made for, a context per display window that
// shares objects with the master context, and making contexts current and
// presenting them. The platform's GL context layer implements it and installs
// itself; tests install a recording one. Main thread only.

// A context of the layer; null is none.
typedef void* GfxDisplayContext;

class GfxDisplayContextLayer
{
public:
    virtual ~GfxDisplayContextLayer() {}

    // The display new contexts are made for (a screen number of the display
    // table; 0 is the primary display).
    virtual uint32_t GetSelectedDisplay() const = 0;
    virtual void SetDisplayID(uint32_t display) = 0;
    // A double-buffered context with 32-bit colour, 24-bit depth and 8-bit
    // stencil, sharing objects with the master context, not left current.
    // Null on failure; the layer reports why.
    virtual GfxDisplayContext MakeNewContext(int width, int height) = 0;
    // Makes the context draw into the window (the back end's native window
    // id), at the window's size.
    virtual bool AttachContextToWindow(GfxDisplayContext context, uint64_t nativeWindow) = 0;
    // Makes the context current; false when it could not.
    virtual bool ActivateContext(GfxDisplayContext context) = 0;
    // Shows the current context's back buffer in its window.
    virtual bool FlushContext(GfxDisplayContext context) = 0;
    // Destroys the context; false with the reason in `error` when the layer
    // could not.
    virtual bool DestroyContext(GfxDisplayContext context, std::string& error) = 0;
    // Makes the main window's context current again.
    virtual void ActivateMainContext() = 0;
};

// The installed layer, the one over the shell's GL contexts when none is
// (GetGLDisplayContextLayer). Set returns the layer installed before (null:
// none); the caller keeps ownership of what it installs.
GfxDisplayContextLayer* SetGfxDisplayContextLayer(GfxDisplayContextLayer* layer);
GfxDisplayContextLayer* GetGfxDisplayContextLayer();
