#pragma once

#include "Runtime/GfxDevice/GfxDevice.h"

// The device used when nothing is to be rendered: every operation is
// accepted and draws nothing; only what callers read back is kept (the
// render targets last set). Pixel read-backs succeed with zeroes, so a
// caller never encodes memory nobody wrote. Main thread, or the render
// thread behind a client.
class GfxDeviceNull : public GfxDevice
{
public:
    // Renderer 4 unless a least device stands in for another renderer.
    explicit GfxDeviceNull(GfxDeviceRenderer renderer = kGfxRendererNull);

    // A buffer that keeps only its description, listed in the registry.
    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc, const void* initialData) override;
    void UpdateBuffer(GfxBuffer* buffer, const void* data, size_t size) override
    {
        (void)buffer;
        (void)data;
        (void)size;
    }
    void SetUserBackfaceMode(bool enable) override { m_UserBackfaceMode = enable; }

    RectInt GetViewport() const override;
    void SetViewport(const RectInt& rect) override { (void)rect; }
    bool GetSRGBWrite() override { return false; }
    void SetSRGBWrite(bool enable) override { (void)enable; }
    void SetInvertProjectionMatrix(bool invert) override { (void)invert; }
    bool IsValidState() override { return true; }
    void PresentFrame(int pass) override { (void)pass; }
    void FinishRendering() override {}
    void DeleteTexture(TextureID texture) override { (void)texture; }
    PresentMode GetPresentMode() override { return kPresentBeforeUpdate; }

    // Zeroes the rgba rectangle (width * height * 4 bytes) and reports
    // success; nothing for an empty rectangle.
    bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba) override;
    // Zeroes the rectangle at (destX, destY) of image, clipped to it, and
    // reports success.
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                       int destY) override;

    // Records the set-up's colour surfaces (at most kMaxSupportedRenderTargets,
    // the other slots cleared) and its depth surface.
    void SetRenderTargetsImpl(const GfxRenderTargetSetup& setup) override;
    // The recorded colour surface i, or the default colour surface when
    // that slot is empty; the same for depth. The count is the set-up's.
    RenderSurfaceBase* GetActiveRenderColorSurface(int index) const override;
    RenderSurfaceBase* GetActiveRenderDepthSurface() const override;
    int GetActiveRenderTargetCount() const override { return m_ActiveColorSurfaceCount; }

    // The two back-buffer surfaces every null device starts with.
    static RenderSurfaceBase* GetDefaultColorSurface();
    static RenderSurfaceBase* GetDefaultDepthSurface();

private:
    RenderSurfaceBase* m_ActiveColorSurfaces[kMaxSupportedRenderTargets] = {};
    RenderSurfaceBase* m_ActiveDepthSurface = nullptr;
    int m_ActiveColorSurfaceCount = 1;
};

// Fills the graphics capabilities with the null device's (InitNull, which
// logs the device's lines), then makes the device (kMemGfxDevice) under
// the allocation root "NullGfxDevice". DestroyGfxDevice deletes it.
GfxDevice* CreateNullGfxDevice();
