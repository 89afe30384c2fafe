#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/opengles/GraphicsContextGL.h"

// The player's OpenGL contexts over EGL from Mesa. Every context is a
// desktop OpenGL 3.2 core context on one EGL display of the process:
//   - windowed, the X11 platform display of the shell's X connection
//     (SetGLNativeDisplay), so that contexts can draw into its windows;
//   - batch mode, or before any X connection was handed over, the Mesa
//     surfaceless platform (no display server at all).
// The master context shares its objects with every other context and is
// made current without a surface (EGL_KHR_surfaceless_context). A context
// draws into a window once AttachGLContextToWindow made it a window surface
// there. Main thread only; the functions that touch EGL take the graphics
// device's thread ownership when the calling thread lacks it.
//
// The pixel attributes are an EGL config attribute list: the renderable
// type (desktop GL; the 3.2 core profile is a context attribute), colour
// per channel, depth, stencil, and the config caveat. EGL has no display
// mask: every screen of an X connection draws with the same renderer, so
// the selected display is kept for the callers that ask for it but adds no
// attribute. A single- or double-buffered surface is chosen when the
// context is attached to a window.

// The layer's side of GLContextPlatform, which it installs for the device
// at start-up; callers on the platform's side use them directly.
// The master context at `level`, assigned with AssignMasterGraphicsContextGL.
void MakeMasterGLContext(GfxDeviceLevelGL level);
void CleanupMasterContextLinux(GraphicsContextGL* context);
// Makes the context (and its window surface, when it has one) current on
// this thread; null makes none current. False on failure.
bool MakeGLContextCurrent(const GraphicsContextGL* context);
// Waits for nothing: hands the current context's commands to the GPU.
void FlushCurrentGLContext();
// Destroys the context, its window surface and, when `freeRecord`, the record.
void DestroyGLContext(GraphicsContextGL* context, bool freeRecord);
// Shows the back buffer of the context's window surface (nothing without one).
void SwapGLContextBuffers(const GraphicsContextGL& context);

// Room for the longest list GeneratePixelAttributes writes, EGL_NONE included.
const int kGLPixelAttributeCapacity = 18;

// Fills `attributes` (room for kGLPixelAttributeCapacity ints) with a list
// ending in EGL_NONE and returns its length, the terminator included:
// renderable type OpenGL; any surface type (the window's is asked for when
// the context is attached to one); red, green and blue of colorBits / 3 each (8 from
// 24 bits on); depth and stencil when not 0; the caveat EGL_DONT_CARE with
// "force-gl-ref" (software renderers welcome), else EGL_NONE (no slow
// fallback). The level is not used.
int GeneratePixelAttributes(int colorBits, int depthBits, int stencilBits, int* attributes, GfxDeviceLevelGL level,
                            bool doubleBuffer, bool displayMask);

// With a valid handle, the context's swap interval becomes
// min(interval, the device's largest vSync count); applied to its window
// surface now and whenever it is attached to one.
void SetSyncToVBL(GraphicsContextHandle handle, int interval);

// The display (shell display index; 0 = primary) that contexts are made
// for: recorded, as EGL offers no per-display renderer choice.
void SetDisplayID(uint32_t display);
uint32_t GetSelectedDisplayID();

// A context sharing with the master context (made first when there is
// none). lowBitDepth asks for 16-bit colour and depth; otherwise 32-bit
// colour with the depth format's depth and stencil. Left with swap interval
// 0 and not current. The record's context is null on failure (logged).
GraphicsContextGL MakeNewContextGL(GfxDeviceLevelGL level, int width, int height, int displayMask, bool doubleBuffer,
                                   bool lowBitDepth, DepthBufferFormat depthFormat);
// The same in a record of its own; an invalid handle on failure. Destroy
// it with DestroyGLContext(record, true) (DestroyMainContextGL does for the
// main context).
GraphicsContextHandle MakeNewContext(GfxDeviceLevelGL level, int width, int height, int displayMask, bool doubleBuffer,
                                     DepthBufferFormat depthFormat);
// With the context current for a moment: swap interval 0; the previous
// context is current again afterwards.
void SetupDefaultContextState(GraphicsContextGL& context, bool unused);

// "force-gl-ref": ask Mesa for its software renderer and accept configs
// with a caveat. Takes effect for the next EGL display.
void SetGLForceReferenceRenderer(bool force);

// Batch mode draws without a display server: the surfaceless platform.
// Takes effect for the next EGL display (after CleanupMasterContext).
void SetGraphicsBatchMode(bool batchMode);
// The X connection (an X11 `Display*`) whose windows contexts draw into;
// null for none. Takes effect for the next EGL display, like the above.
void SetGLNativeDisplay(void* xDisplay);
// The EGL display in use ("x11" or "surfaceless"), null before the first
// context and after the master's clean-up.
const char* GetGLPlatformName();

// Makes `context` draw into the X window (a window surface with a config
// of the window's visual), replacing a window surface it had on another
// window; already drawing there, it keeps its surface. False when the
// surface cannot be made (no X display, a foreign visual, another context
// drawing into the window): the context then draws into no window. The
// window must outlive the attachment.
bool AttachGLContextToWindow(GraphicsContextGL& context, uint64_t window);
// Destroys the context's window surface, if any; it is current nowhere
// with that surface afterwards.
void DetachGLContextFromWindow(GraphicsContextGL& context);

// The current EGL context (null when none), for callers that check what
// is current.
void* GetCurrentGLContextObject();

namespace ContextGLES
{
// Nothing to create: contexts come from the functions above.
inline bool Create(int)
{
    return true;
}
} // namespace ContextGLES
