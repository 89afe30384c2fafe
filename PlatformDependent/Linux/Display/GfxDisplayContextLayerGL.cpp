#include "PlatformDependent/Linux/Display/GfxDisplayContextLayerGL.h"

#include "PlatformDependent/Linux/GLContextLinux.h"

namespace
{
GraphicsContextHandle HandleOf(GfxDisplayContext context)
{
    return GraphicsContextHandle(context);
}

// The secondary displays' contexts as the GL context layer makes them: 3.2
// core, double buffered, 32-bit colour, 24-bit depth with 8-bit stencil,
// sharing with the master context.
class GLDisplayContextLayer : public GfxDisplayContextLayer
{
public:
    uint32_t GetSelectedDisplay() const override { return GetSelectedDisplayID(); }
    void SetDisplayID(uint32_t display) override { ::SetDisplayID(display); }
    GfxDisplayContext MakeNewContext(int width, int height) override
    {
        const GraphicsContextHandle handle =
            ::MakeNewContext(GetRequestedDeviceLevel(), width, height, 0, true, kDepthFormatMin24bits_Stencil);
        return handle.object;
    }
    bool AttachContextToWindow(GfxDisplayContext context, uint64_t nativeWindow) override
    {
        GraphicsContextGL* record = GetGraphicsContextGL(HandleOf(context));
        return record != nullptr && nativeWindow != 0 && AttachGLContextToWindow(*record, nativeWindow);
    }
    bool ActivateContext(GfxDisplayContext context) override
    {
        return ActivateGraphicsContext(HandleOf(context), false, 0);
    }
    bool FlushContext(GfxDisplayContext context) override
    {
        GraphicsContextGL* record = GetGraphicsContextGL(HandleOf(context));
        if (record == nullptr)
            return false;
        SwapGLContextBuffers(*record);
        return true;
    }
    bool DestroyContext(GfxDisplayContext context, std::string& error) override
    {
        GraphicsContextGL* record = GetGraphicsContextGL(HandleOf(context));
        if (record == nullptr)
        {
            error = "no context";
            return false;
        }
        DestroyGLContext(record, true);
        return true;
    }
    void ActivateMainContext() override
    {
        GraphicsContextHandle main = GetMainGraphicsContext();
        // Before the first resolution switch there is no main context; the
        // master one stands in, when it exists (never made from here).
        if (!main.IsValid() && IsMasterGraphicsContextValid())
            main = GetMasterGraphicsContext();
        if (main.IsValid())
            ActivateGraphicsContext(main, false, 0);
    }
};
} // namespace

GfxDisplayContextLayer& GetGLDisplayContextLayer()
{
    static GLDisplayContextLayer layer;
    return layer;
}
