#include "Runtime/GfxDevice/opengles/GraphicsContextGL.h"

#include "Runtime/GfxDevice/AutoGfxDeviceAcquireThreadOwnership.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Logging/LogOutput.h"

namespace
{
GraphicsContextHandle s_MainGraphicsContext;
GraphicsContextGL* s_MasterGraphicsContext = nullptr;
GLPreBlitCallback s_GLPreBlitCallback = nullptr;
GLContextPlatform* s_GLContextPlatform = nullptr;

bool MakeCurrentOnPlatform(const GraphicsContextGL* context)
{
    return s_GLContextPlatform != nullptr && s_GLContextPlatform->MakeCurrent(context);
}

void FlushCurrentOnPlatform()
{
    if (s_GLContextPlatform != nullptr)
        s_GLContextPlatform->FlushCurrent();
}
} // namespace

GLContextPlatform* SetGLContextPlatform(GLContextPlatform* platform)
{
    GLContextPlatform* previous = s_GLContextPlatform;
    s_GLContextPlatform = platform;
    return previous;
}

GLContextPlatform* GetGLContextPlatform()
{
    return s_GLContextPlatform;
}

GraphicsContextHandle GetMainGraphicsContext()
{
    return s_MainGraphicsContext;
}

void SetMainGraphicsContext(GraphicsContextHandle handle)
{
    s_MainGraphicsContext = handle;
}

GraphicsContextHandle GetMasterGraphicsContext()
{
    if (s_MasterGraphicsContext == nullptr && s_GLContextPlatform != nullptr)
        s_GLContextPlatform->MakeMasterContext(GetRequestedDeviceLevel());
    return GraphicsContextHandle(s_MasterGraphicsContext);
}

void AssignMasterGraphicsContextGL(GraphicsContextGL* context)
{
    s_MasterGraphicsContext = context;
}

bool IsMasterGraphicsContextValid()
{
    return s_MasterGraphicsContext != nullptr && s_MasterGraphicsContext->context != nullptr;
}

void CleanupMasterContext()
{
    if (s_MasterGraphicsContext == nullptr)
        return;
    if (s_MainGraphicsContext.object == s_MasterGraphicsContext)
        s_MainGraphicsContext = GraphicsContextHandle();
    GraphicsContextGL* master = s_MasterGraphicsContext;
    s_MasterGraphicsContext = nullptr;
    if (s_GLContextPlatform != nullptr)
        s_GLContextPlatform->CleanupMasterContext(master);
}

bool ActivateGraphicsContextGL(const GraphicsContextGL& context, int flags)
{
    if ((flags & kGLActivateNoFlush) == 0)
        FlushCurrentOnPlatform();
    return MakeCurrentOnPlatform(&context);
}

bool ActivateGraphicsContext(GraphicsContextHandle handle, bool skipDeviceNotify, int flags)
{
    // No OpenGL device exists in this build to be told of the change.
    (void)skipDeviceNotify;
    GraphicsContextGL* context = GetGraphicsContextGL(handle);
    if (context == nullptr)
        return false;
    return ActivateGraphicsContextGL(*context, flags);
}

void DestroyMainContextGL()
{
    GraphicsContextGL* main = GetGraphicsContextGL(s_MainGraphicsContext);
    if (main == nullptr || main == s_MasterGraphicsContext)
        return;
    FlushCurrentOnPlatform();
    const GraphicsContextHandle master = GetMasterGraphicsContext();
    if (master.IsValid())
        ActivateGraphicsContextGL(*GetGraphicsContextGL(master), kGLActivateNoFlush);
    else
        MakeCurrentOnPlatform(nullptr);
    if (s_GLContextPlatform != nullptr)
        s_GLContextPlatform->DestroyContext(main, true);
    s_MainGraphicsContext = master;
}

GfxDeviceLevelGL GetRequestedDeviceLevel()
{
    return g_ForcedGLLevel != kGfxLevelNone ? g_ForcedGLLevel : g_RequestedGLLevel;
}

GLPreBlitCallback SetGLPreBlitCallback(GLPreBlitCallback callback)
{
    const GLPreBlitCallback previous = s_GLPreBlitCallback;
    s_GLPreBlitCallback = callback;
    return previous;
}

void PresentContextGL(GraphicsContextHandle handle)
{
    GraphicsContextGL* context = GetGraphicsContextGL(handle);
    if (context == nullptr)
        return;
    AutoGfxDeviceAcquireThreadOwnership ownership;
    if (s_GLPreBlitCallback != nullptr)
        s_GLPreBlitCallback();
    if (s_GLContextPlatform != nullptr)
        s_GLContextPlatform->SwapBuffers(*context);
}
