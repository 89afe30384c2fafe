#include "PlatformDependent/Linux/GLContextLinux.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Runtime/GfxDevice/AutoGfxDeviceAcquireThreadOwnership.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#ifndef EGL_NO_CONFIG_KHR
#define EGL_NO_CONFIG_KHR ((EGLConfig)0)
#endif

namespace
{
// The one EGL display of the process and what it was opened for.
EGLDisplay s_GLDisplay = EGL_NO_DISPLAY;
const char* s_GLPlatformName = nullptr;
bool s_GLNoConfigContexts = false; // EGL_KHR_no_config_context: contexts fit any window config
bool s_GLBatchMode = false;
void* s_GLNativeDisplay = nullptr;     // X11 Display*
Display* s_GLOpenedXDisplay = nullptr; // the connection s_GLDisplay was opened on
uint32_t s_GLSelectedDisplay = 0;
bool s_GLForceReferenceRenderer = false;


const char* GLEGLErrorString(EGLint error)
{
    switch (error)
    {
        case EGL_SUCCESS:
            return "EGL_SUCCESS";
        case EGL_NOT_INITIALIZED:
            return "EGL_NOT_INITIALIZED";
        case EGL_BAD_ACCESS:
            return "EGL_BAD_ACCESS";
        case EGL_BAD_ALLOC:
            return "EGL_BAD_ALLOC";
        case EGL_BAD_ATTRIBUTE:
            return "EGL_BAD_ATTRIBUTE";
        case EGL_BAD_CONFIG:
            return "EGL_BAD_CONFIG";
        case EGL_BAD_CONTEXT:
            return "EGL_BAD_CONTEXT";
        case EGL_BAD_CURRENT_SURFACE:
            return "EGL_BAD_CURRENT_SURFACE";
        case EGL_BAD_DISPLAY:
            return "EGL_BAD_DISPLAY";
        case EGL_BAD_MATCH:
            return "EGL_BAD_MATCH";
        case EGL_BAD_NATIVE_PIXMAP:
            return "EGL_BAD_NATIVE_PIXMAP";
        case EGL_BAD_NATIVE_WINDOW:
            return "EGL_BAD_NATIVE_WINDOW";
        case EGL_BAD_PARAMETER:
            return "EGL_BAD_PARAMETER";
        case EGL_BAD_SURFACE:
            return "EGL_BAD_SURFACE";
        case EGL_CONTEXT_LOST:
            return "EGL_CONTEXT_LOST";
        default:
            return "unknown EGL error";
    }
}

void GLPrintEGLError()
{
    printf_console("%s\n", GLEGLErrorString(eglGetError()));
}

bool GLHasExtension(const char* extensions, const char* name)
{
    if (extensions == nullptr)
        return false;
    const size_t length = strlen(name);
    for (const char* at = strstr(extensions, name); at != nullptr; at = strstr(at + 1, name))
        if ((at == extensions || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0'))
            return true;
    return false;
}

// The EGL display, opened on first use for the X connection when one was
// handed over (and not in batch mode), else on the surfaceless platform.
EGLDisplay GLAcquireDisplay()
{
    if (s_GLDisplay != EGL_NO_DISPLAY)
        return s_GLDisplay;
    // Mesa's own switch to its software rasteriser; read when the display
    // is initialised.
    if (s_GLForceReferenceRenderer)
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    const bool x11 = !s_GLBatchMode && s_GLNativeDisplay != nullptr;
    // The surfaceless display stays initialised for the process and keeps
    // Mesa's driver loaded with it: terminating an X11 display would
    // otherwise unload the driver, which never frees what it set up.
    static bool surfacelessAnchored = false;
    if (x11 && !surfacelessAnchored)
    {
        EGLDisplay anchor = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        surfacelessAnchored = anchor != EGL_NO_DISPLAY && eglInitialize(anchor, nullptr, nullptr);
    }
    EGLDisplay display = x11 ? eglGetPlatformDisplay(EGL_PLATFORM_X11_KHR, s_GLNativeDisplay, nullptr)
                             : eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr))
    {
        printf_console("EGL: could not open the %s display: %s\n", x11 ? "X11" : "surfaceless",
                       GLEGLErrorString(eglGetError()));
        return EGL_NO_DISPLAY;
    }
    if (!eglBindAPI(EGL_OPENGL_API))
    {
        printf_console("EGL: desktop OpenGL is not available: %s\n", GLEGLErrorString(eglGetError()));
        eglTerminate(display);
        return EGL_NO_DISPLAY;
    }
    s_GLNoConfigContexts = GLHasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_no_config_context");
    s_GLDisplay = display;
    s_GLOpenedXDisplay = x11 ? static_cast<Display*>(s_GLNativeDisplay) : nullptr;
    s_GLPlatformName = x11 ? "x11" : "surfaceless";
    return display;
}

bool GLChooseConfig(EGLDisplay display, const int* attributes, EGLConfig& config)
{
    EGLint count = 0;
    return eglChooseConfig(display, attributes, &config, 1, &count) && count > 0;
}

EGLContext GLCreateContext(EGLDisplay display, EGLConfig config, EGLContext share)
{
    const EGLint contextAttributes[] = {
        EGL_CONTEXT_MAJOR_VERSION,           3,       EGL_CONTEXT_MINOR_VERSION, 2, EGL_CONTEXT_OPENGL_PROFILE_MASK,
        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    return eglCreateContext(display, s_GLNoConfigContexts ? EGL_NO_CONFIG_KHR : config, share, contextAttributes);
}

// What is current now, to be made current again.
struct GLCurrentState
{
    GLCurrentState()
        : display(eglGetCurrentDisplay()), draw(eglGetCurrentSurface(EGL_DRAW)), read(eglGetCurrentSurface(EGL_READ)),
          context(eglGetCurrentContext())
    {
    }
    void Restore() const
    {
        if (context == EGL_NO_CONTEXT)
            eglMakeCurrent(s_GLDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        else
            eglMakeCurrent(display, draw, read, context);
    }
    EGLDisplay display;
    EGLSurface draw, read;
    EGLContext context;
};

// Applies the record's swap interval to its window surface.
void GLApplySwapInterval(const GraphicsContextGL& context)
{
    if (context.surface == nullptr || context.context == nullptr)
        return;
    const GLCurrentState previous;
    if (eglMakeCurrent(s_GLDisplay, context.surface, context.surface, context.context))
        eglSwapInterval(s_GLDisplay, context.swapInterval);
    previous.Restore();
}

int GLChannelBits(int colorBits)
{
    return colorBits >= 24 ? 8 : colorBits / 3;
}
} // namespace

void SetGLForceReferenceRenderer(bool force)
{
    s_GLForceReferenceRenderer = force;
}

int GeneratePixelAttributes(int colorBits, int depthBits, int stencilBits, int* attributes, GfxDeviceLevelGL level,
                            bool doubleBuffer, bool displayMask)
{
    (void)level;
    // A single- or double-buffered surface is a property of the window
    // surface, chosen at AttachGLContextToWindow; the selected display
    // adds nothing (see the header).
    (void)doubleBuffer;
    (void)displayMask;
    AutoGfxDeviceAcquireThreadOwnership ownership;
    int n = 0;
    attributes[n++] = EGL_RENDERABLE_TYPE;
    attributes[n++] = EGL_OPENGL_BIT;
    // Any surface: a context is made before its window and may draw into
    // none (the surfaceless platform has pbuffer configs only).
    attributes[n++] = EGL_SURFACE_TYPE;
    attributes[n++] = 0;
    const int channel = GLChannelBits(colorBits);
    attributes[n++] = EGL_RED_SIZE;
    attributes[n++] = channel;
    attributes[n++] = EGL_GREEN_SIZE;
    attributes[n++] = channel;
    attributes[n++] = EGL_BLUE_SIZE;
    attributes[n++] = channel;
    if (depthBits != 0)
    {
        attributes[n++] = EGL_DEPTH_SIZE;
        attributes[n++] = depthBits;
    }
    if (stencilBits != 0)
    {
        attributes[n++] = EGL_STENCIL_SIZE;
        attributes[n++] = stencilBits;
    }
    attributes[n++] = EGL_CONFIG_CAVEAT;
    attributes[n++] = s_GLForceReferenceRenderer ? EGL_DONT_CARE : EGL_NONE;
    attributes[n++] = EGL_NONE;
    return n;
}

void SetSyncToVBL(GraphicsContextHandle handle, int interval)
{
    GraphicsContextGL* context = GetGraphicsContextGL(handle);
    if (context == nullptr)
        return;
    AutoGfxDeviceAcquireThreadOwnership ownership;
    context->swapInterval = std::min(interval, GetGraphicsCaps().maxVSyncCount);
    GLApplySwapInterval(*context);
}

void SetDisplayID(uint32_t display)
{
    s_GLSelectedDisplay = display;
}

uint32_t GetSelectedDisplayID()
{
    return s_GLSelectedDisplay;
}

GraphicsContextGL MakeNewContextGL(GfxDeviceLevelGL level, int width, int height, int displayMask, bool doubleBuffer,
                                   bool lowBitDepth, DepthBufferFormat depthFormat)
{
    (void)width;
    (void)height;
    AutoGfxDeviceAcquireThreadOwnership ownership;
    GraphicsContextGL result;
    int colorBits = 32, depthBits = 0, stencilBits = 0;
    if (lowBitDepth)
        colorBits = 16, depthBits = 16;
    else if (depthFormat == kDepthFormatMin16bits_NoStencil)
        depthBits = 16;
    else if (depthFormat != kDepthFormatNone)
        depthBits = 24, stencilBits = 8;

    const GraphicsContextHandle master = GetMasterGraphicsContext();
    EGLDisplay display = GLAcquireDisplay();
    int attributes[kGLPixelAttributeCapacity];
    GeneratePixelAttributes(colorBits, depthBits, stencilBits, attributes, level, doubleBuffer, displayMask != 0);
    EGLConfig config = nullptr;
    if (display == EGL_NO_DISPLAY || !GLChooseConfig(display, attributes, config))
    {
        ErrorString("Unable to create OpenGL context format.");
        GLPrintEGLError();
        return result;
    }
    const GraphicsContextGL* masterContext = GetGraphicsContextGL(master);
    EGLContext context =
        GLCreateContext(display, config, masterContext != nullptr ? masterContext->context : EGL_NO_CONTEXT);
    if (context == EGL_NO_CONTEXT)
    {
        ErrorString("Unable to create OpenGL context.");
        GLPrintEGLError();
        return result;
    }
    result.context = context;
    result.colorBits = colorBits;
    result.depthBits = depthBits;
    result.stencilBits = stencilBits;
    result.doubleBuffer = doubleBuffer;
    SetupDefaultContextState(result, false);
    return result;
}

GraphicsContextHandle MakeNewContext(GfxDeviceLevelGL level, int width, int height, int displayMask, bool doubleBuffer,
                                     DepthBufferFormat depthFormat)
{
    GraphicsContextGL* record = new GraphicsContextGL();
    *record = MakeNewContextGL(level, width, height, displayMask, doubleBuffer, false, depthFormat);
    if (record->context == nullptr)
    {
        delete record;
        return GraphicsContextHandle();
    }
    return GraphicsContextHandle(record);
}

void SetupDefaultContextState(GraphicsContextGL& context, bool unused)
{
    (void)unused;
    if (context.context == nullptr || s_GLDisplay == EGL_NO_DISPLAY)
        return;
    const GLCurrentState previous;
    ActivateGraphicsContextGL(context, kGLActivateNoFlush);
    context.swapInterval = 0;
    if (context.surface != nullptr)
        eglSwapInterval(s_GLDisplay, 0);
    previous.Restore();
}

void MakeMasterGLContext(GfxDeviceLevelGL level)
{
    (void)level;
    AutoGfxDeviceAcquireThreadOwnership ownership;
    EGLDisplay display = GLAcquireDisplay();
    int attributes[kGLPixelAttributeCapacity];
    GeneratePixelAttributes(8, 24, 0, attributes, level, true, false);
    EGLConfig config = nullptr;
    if (display == EGL_NO_DISPLAY || !GLChooseConfig(display, attributes, config))
    {
        ErrorString("Unable to create OpenGL context format.");
        GLPrintEGLError();
        return;
    }
    // EGL configs are the display's own: there is no pixel format to destroy.
    EGLContext context = GLCreateContext(display, config, EGL_NO_CONTEXT);
    if (context == EGL_NO_CONTEXT)
    {
        ErrorString("Unable to create OpenGL context.");
        GLPrintEGLError();
        return;
    }
    GraphicsContextGL* record = new GraphicsContextGL();
    record->context = context;
    record->colorBits = 8;
    record->depthBits = 24;
    record->doubleBuffer = true;
    AssignMasterGraphicsContextGL(record);
}

void CleanupMasterContextLinux(GraphicsContextGL* context)
{
    if (context == nullptr)
        return;
    FlushCurrentGLContext();
    if (s_GLDisplay != EGL_NO_DISPLAY)
    {
        eglMakeCurrent(s_GLDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (context->surface != nullptr)
            eglDestroySurface(s_GLDisplay, context->surface);
        if (context->context != nullptr && !eglDestroyContext(s_GLDisplay, context->context))
            printf_console("eglDestroyContext failed: %s!\n", GLEGLErrorString(eglGetError()));
        // The master goes last: with it the display is let go, so that the
        // next contexts open one for the platform then in effect. An X11
        // display is terminated, before its X connection closes; the
        // surfaceless one stays initialised for the process (Mesa's driver
        // keeps state that only unloading it would drop, and terminating
        // the last display unloads it), and is found again next time.
        if (s_GLOpenedXDisplay != nullptr)
            eglTerminate(s_GLDisplay);
        eglReleaseThread();
    }
    s_GLDisplay = EGL_NO_DISPLAY;
    s_GLOpenedXDisplay = nullptr;
    s_GLPlatformName = nullptr;
    delete context;
}

void SetGraphicsBatchMode(bool batchMode)
{
    s_GLBatchMode = batchMode;
}

void SetGLNativeDisplay(void* xDisplay)
{
    s_GLNativeDisplay = xDisplay;
}

const char* GetGLPlatformName()
{
    return s_GLPlatformName;
}

bool MakeGLContextCurrent(const GraphicsContextGL* context)
{
    if (s_GLDisplay == EGL_NO_DISPLAY)
        return context == nullptr;
    const bool made = context == nullptr
                          ? eglMakeCurrent(s_GLDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT)
                          : eglMakeCurrent(s_GLDisplay, context->surface, context->surface, context->context);
    if (!made)
        printf_console("GLContext: eglMakeCurrent() failed: %s\n", GLEGLErrorString(eglGetError()));
    return made;
}

void FlushCurrentGLContext()
{
    if (eglGetCurrentContext() == EGL_NO_CONTEXT)
        return;
    // Through EGL, so that the player links no GL library of its own.
    typedef void (*GLFlushFunction)();
    static GLFlushFunction flush = reinterpret_cast<GLFlushFunction>(eglGetProcAddress("glFlush"));
    if (flush != nullptr)
        flush();
}

void DestroyGLContext(GraphicsContextGL* context, bool freeRecord)
{
    if (context == nullptr)
        return;
    if (s_GLDisplay != EGL_NO_DISPLAY)
    {
        if (context->context != nullptr && eglGetCurrentContext() == context->context)
            eglMakeCurrent(s_GLDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (context->surface != nullptr)
            eglDestroySurface(s_GLDisplay, context->surface);
        if (context->context != nullptr)
            eglDestroyContext(s_GLDisplay, context->context);
    }
    context->context = nullptr;
    context->surface = nullptr;
    context->window = 0;
    if (freeRecord)
        delete context;
}

void SwapGLContextBuffers(const GraphicsContextGL& context)
{
    if (s_GLDisplay != EGL_NO_DISPLAY && context.surface != nullptr)
        eglSwapBuffers(s_GLDisplay, context.surface);
}

bool AttachGLContextToWindow(GraphicsContextGL& context, uint64_t window)
{
    AutoGfxDeviceAcquireThreadOwnership ownership;
    if (context.context == nullptr || window == 0 || s_GLDisplay == EGL_NO_DISPLAY || s_GLOpenedXDisplay == nullptr)
        return false;
    XWindowAttributes windowAttributes;
    if (XGetWindowAttributes(s_GLOpenedXDisplay, static_cast<Window>(window), &windowAttributes) == 0)
        return false;
    const VisualID visual = XVisualIDFromVisual(windowAttributes.visual);

    int attributes[kGLPixelAttributeCapacity];
    GeneratePixelAttributes(context.colorBits, context.depthBits, context.stencilBits, attributes, kGfxLevelCore32,
                            context.doubleBuffer, false);
    for (int i = 0; attributes[i] != EGL_NONE; i += 2)
        if (attributes[i] == EGL_SURFACE_TYPE)
            attributes[i + 1] = EGL_WINDOW_BIT;
    EGLConfig configs[64];
    EGLint count = 0;
    if (!eglChooseConfig(s_GLDisplay, attributes, configs, 64, &count))
        count = 0;
    EGLConfig chosen = nullptr;
    for (EGLint i = 0; i < count && chosen == nullptr; ++i)
    {
        EGLint configVisual = 0;
        if (eglGetConfigAttrib(s_GLDisplay, configs[i], EGL_NATIVE_VISUAL_ID, &configVisual) &&
            static_cast<VisualID>(configVisual) == visual)
            chosen = configs[i];
    }
    if (chosen == nullptr)
    {
        printf_console("EGL: no config matches the window's visual 0x%lx\n", static_cast<unsigned long>(visual));
        return false;
    }
    // One EGL surface a window: the old one goes before the new one comes.
    if (context.surface != nullptr && context.window == window)
    {
        GLApplySwapInterval(context);
        return true;
    }
    DetachGLContextFromWindow(context);
    const EGLint surfaceAttributes[] = {EGL_RENDER_BUFFER, context.doubleBuffer ? EGL_BACK_BUFFER : EGL_SINGLE_BUFFER,
                                        EGL_NONE};
    EGLNativeWindowType nativeWindow = static_cast<EGLNativeWindowType>(window);
    EGLSurface surface = eglCreateWindowSurface(s_GLDisplay, chosen, nativeWindow, surfaceAttributes);
    if (surface == EGL_NO_SURFACE)
    {
        printf_console("EGL: could not make the window surface: %s\n", GLEGLErrorString(eglGetError()));
        return false;
    }
    context.surface = surface;
    context.window = window;
    GLApplySwapInterval(context);
    return true;
}

void DetachGLContextFromWindow(GraphicsContextGL& context)
{
    if (context.surface == nullptr)
        return;
    if (s_GLDisplay != EGL_NO_DISPLAY)
    {
        if (eglGetCurrentSurface(EGL_DRAW) == context.surface)
        {
            // Current elsewhere keeps the context usable without the window.
            eglMakeCurrent(s_GLDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, eglGetCurrentContext());
        }
        eglDestroySurface(s_GLDisplay, context.surface);
    }
    context.surface = nullptr;
    context.window = 0;
}

void* GetCurrentGLContextObject()
{
    return eglGetCurrentContext();
}

namespace
{
// The device's view of the contexts above.
class GLContextPlatformLinux : public GLContextPlatform
{
public:
    void MakeMasterContext(GfxDeviceLevelGL level) override { MakeMasterGLContext(level); }
    void CleanupMasterContext(GraphicsContextGL* context) override { CleanupMasterContextLinux(context); }
    bool MakeCurrent(const GraphicsContextGL* context) override { return MakeGLContextCurrent(context); }
    void FlushCurrent() override { FlushCurrentGLContext(); }
    void DestroyContext(GraphicsContextGL* context, bool freeRecord) override { DestroyGLContext(context, freeRecord); }
    void SwapBuffers(const GraphicsContextGL& context) override { SwapGLContextBuffers(context); }
};

GLContextPlatformLinux s_GLContextPlatform;

void InstallGLContextPlatform(void*)
{
    SetGLContextPlatform(&s_GLContextPlatform);
}

void RemoveGLContextPlatform(void*)
{
    if (GetGLContextPlatform() == &s_GLContextPlatform)
        SetGLContextPlatform(nullptr);
}

RegisterRuntimeInitializeAndCleanup s_GLContextPlatformCallbacks(InstallGLContextPlatform, RemoveGLContextPlatform);
} // namespace
