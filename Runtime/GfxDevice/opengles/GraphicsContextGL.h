#pragma once

#include <cstdint>

// The OpenGL device's side of its contexts: which context presents the main
// window, the master context that every other context shares objects with,
// and making a context current. The platform's GL context layer creates and
// destroys the contexts themselves (on Linux over EGL); this header stays
// free of its types, so a context is a record of opaque pointers here.
// Main thread only (or the thread that holds the real device).

// DepthBufferFormat, shared with the device's surfaces.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// GfxDeviceLevelGL, the OpenGL feature level the device asks for; the GL
// context layer makes 3.2 core contexts whatever the level.
#include "Runtime/GfxDevice/GfxDeviceRenderer.h"

// A context as the GL context layer made it. The first field is the
// platform's context object (an EGLContext); the others are zero until the
// context is drawn into a window.
struct GraphicsContextGL
{
    void* context = nullptr; // EGLContext; null: no context
    void* surface = nullptr; // EGLSurface of the window drawn into; null: none (surfaceless)
    uint64_t window = 0;     // the native window of `surface`, 0 when none
    int swapInterval = 0;    // applied to `surface` whenever one is attached
    int colorBits = 0, depthBits = 0, stencilBits = 0;
    bool doubleBuffer = false;
};

// A typed handle to an object the graphics layer hands out by address.
template<typename Tag, typename T>
struct ObjectHandle
{
    T object = nullptr;

    ObjectHandle() {}
    explicit ObjectHandle(T o) : object(o) {}
    bool IsValid() const { return object != nullptr; }
    bool operator==(const ObjectHandle& other) const { return object == other.object; }
    bool operator!=(const ObjectHandle& other) const { return object != other.object; }
};
struct GraphicsContext_Tag
{
};
// Points to a GraphicsContextGL.
typedef ObjectHandle<GraphicsContext_Tag, void*> GraphicsContextHandle;

inline GraphicsContextGL* GetGraphicsContextGL(GraphicsContextHandle handle)
{
    return static_cast<GraphicsContextGL*>(handle.object);
}

// Flags of ActivateGraphicsContext / ActivateGraphicsContextGL.
enum
{
    kGLActivateNoFlush = 1 << 2 // do not submit the previous context's pending work first
};

// The context that presents the main window; invalid until a resolution
// switch made one.
GraphicsContextHandle GetMainGraphicsContext();
void SetMainGraphicsContext(GraphicsContextHandle handle);

// The master context, made (MakeMasterGLContext) on first use; invalid when
// that failed. The record stays the master's until CleanupMasterContext.
GraphicsContextHandle GetMasterGraphicsContext();
void AssignMasterGraphicsContextGL(GraphicsContextGL* context);
bool IsMasterGraphicsContextValid();
// Releases the master context (CleanupMasterContextLinux) and forgets it;
// the main context is forgotten too when it was the master.
void CleanupMasterContext();

// Submits the current context's pending work (unless kGLActivateNoFlush)
// and makes the handle's context current; the boolean form's `skipDeviceNotify`
// is kept for the device that would be told its context changed (none in
// this build). ActivateGraphicsContextGL does the first two steps only.
// False when the context could not be made current (printed to the console).
bool ActivateGraphicsContext(GraphicsContextHandle handle, bool skipDeviceNotify, int flags);
bool ActivateGraphicsContextGL(const GraphicsContextGL& context, int flags);

// When the main context is not the master: submits pending work, makes the
// master current, destroys the old main context and makes the master the
// main one.
void DestroyMainContextGL();

// The GL feature level the device asks for.
GfxDeviceLevelGL GetRequestedDeviceLevel();

// Presents the main window's context: the screen's pre-blit hook (a
// downscaled full screen stretches its frame there), then the swap.
void PresentContextGL(GraphicsContextHandle handle);
typedef void (*GLPreBlitCallback)();
// The screen manager installs its PreBlit here; returns the previous one.
GLPreBlitCallback SetGLPreBlitCallback(GLPreBlitCallback callback);

// What the above needs of the platform's GL contexts. The platform's GL
// context layer implements it and installs itself once
// (SetGLContextPlatform), so the device never names the platform; without
// one no master context is made and no context is ever current. Main
// thread only.
class GLContextPlatform
{
public:
    virtual ~GLContextPlatform() {}
    // Makes the master context at `level` and assigns it
    // (AssignMasterGraphicsContextGL); it stays invalid on failure.
    virtual void MakeMasterContext(GfxDeviceLevelGL level) = 0;
    // Releases the master context's objects (its record stays).
    virtual void CleanupMasterContext(GraphicsContextGL* context) = 0;
    // Makes the context (and its window surface, when it has one) current
    // on this thread; null makes none current. False on failure.
    virtual bool MakeCurrent(const GraphicsContextGL* context) = 0;
    // Hands the current context's commands to the GPU, waiting for nothing.
    virtual void FlushCurrent() = 0;
    // Destroys the context, its window surface and, when `freeRecord`, the
    // record.
    virtual void DestroyContext(GraphicsContextGL* context, bool freeRecord) = 0;
    // Shows the back buffer of the context's window surface (nothing
    // without one).
    virtual void SwapBuffers(const GraphicsContextGL& context) = 0;
};

// Installs the platform's layer and returns the one installed before (null:
// none). The caller keeps ownership.
GLContextPlatform* SetGLContextPlatform(GLContextPlatform* platform);
GLContextPlatform* GetGLContextPlatform();
