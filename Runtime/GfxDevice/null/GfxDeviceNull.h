#pragma once

#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"

// The program the null device makes for every blob: applying it does
// nothing.
class NullGpuProgram : public GpuProgram
{
};

// The device used when nothing is to be rendered: every operation is
// accepted and draws nothing; only what callers read back is kept (the
// render targets last set). Factories hand out placeholders: one shared
// state object per kind, a program that does nothing, buffers that keep
// their description, a dynamic buffer over those buffers. Pixel read-backs
// succeed with zeroes, so a caller never encodes memory nobody wrote. Main
// thread, or the render thread behind a client.
class GfxDeviceNull : public GfxThreadableDevice
{
public:
    // Renderer 4 unless a least device stands in for another renderer.
    explicit GfxDeviceNull(GfxDeviceRenderer renderer = kGfxRendererNull);
    // Deletes the dynamic buffer while this device can still delete the
    // buffers it holds.
    ~GfxDeviceNull() override;

    // The one state object of each kind, made from the default description
    // whatever the description asked.
    const DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    const DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    const DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    const DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    static const DeviceBlendState& GetNullBlendState();
    static const DeviceDepthState& GetNullDepthState();
    static const DeviceStencilState& GetNullStencilState();
    static const DeviceRasterState& GetNullRasterState();
    void SetForceCullMode(int cullMode) override { (void)cullMode; }
    void SetWireframe(bool wireframe) override { (void)wireframe; }
    // Binds nothing, so prepares nothing.
    void SetShadersMainThread(const Trexel::SubPrograms&, const ShaderPropertySheet*,
                              const ShaderPropertySheet*) override
    {
    }
    bool GetWireframe() const override { return false; }

    // The scissor is never enabled; its rectangle reads as the viewport's.
    void SetScissorRect(const RectInt& rect) override { (void)rect; }
    void DisableScissor() override {}
    bool IsScissorEnabled() const override { return false; }
    RectInt GetScissorRect() const override;

    // A NullGpuProgram (kMemGfxDevice) for any type and blob; the output's
    // channel mask is left as it was.
    GpuProgram* CreateGpuProgram(ShaderGpuProgramType type, const dynamic_array<uint8_t>& source,
                                 CreateGpuProgramOutput& output) override;
    bool IsShaderActive(ShaderType stage) const override
    {
        (void)stage;
        return false;
    }

    // A buffer that keeps only its description, listed in the registry.
    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc, const void* initialData) override;
    void UpdateBuffer(GfxBuffer* buffer, const void* data, size_t size) override
    {
        (void)buffer;
        (void)data;
        (void)size;
    }
    // Buffers keep no memory to write into: null, so a dynamic-buffer
    // request fails and its caller skips the geometry.
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override
    {
        (void)buffer;
        (void)offset;
        (void)size;
        return nullptr;
    }
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override
    {
        (void)buffer;
        (void)bytesWritten;
    }
    void SetUserBackfaceMode(bool enable) override { m_UserBackfaceMode = enable; }

    // No timer queries: none is made, and the frame bracket does nothing.
    GfxTimerQuery* CreateTimerQuery() override { return nullptr; }
    void DeleteTimerQuery(GfxTimerQuery* query) override { (void)query; }
    void BeginTimerQueries() override {}
    void EndTimerQueries() override {}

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

protected:
    // A GenericDynamicVBO over this device, one buffer per chunk.
    DynamicVBO* CreateDynamicVBO() override;

private:
    RenderSurfaceBase* m_ActiveColorSurfaces[kMaxSupportedRenderTargets] = {};
    RenderSurfaceBase* m_ActiveDepthSurface = nullptr;
    int m_ActiveColorSurfaceCount = 1;
};

// Fills the graphics capabilities with the null device's (InitNull, which
// logs the device's lines), then makes the device (kMemGfxDevice) under
// the allocation root "NullGfxDevice". DestroyGfxDevice deletes it.
GfxDevice* CreateNullGfxDevice();
