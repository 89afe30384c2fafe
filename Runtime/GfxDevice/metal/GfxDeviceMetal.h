#pragma once

#include <map>
#include <memory>

#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"

class MTLDevice;
class MTLCommandBuffer;

// The Metal graphics device in its least form: the renderer value 16, the
// native device handed to plugins, its engine textures (ids to Metal
// textures), the back buffer and current render targets, and the frame's
// command buffer. Frames begin with the shell's frame start (the display
// surface's back buffer) and end with its present; it draws nothing of its
// own. It refuses display activation: with Metal only display 0 renders.
// The player does not create it (it renders through OpenGL); tests install
// it with SetGfxDevice. Main thread only.
class GfxDeviceMetal : public GfxThreadableDevice
{
public:
    // Announces itself to plugins (its Metal device, renderer 16, event 0).
    explicit GfxDeviceMetal(const std::shared_ptr<MTLDevice>& device);
    // Destroys the platform's display surface (MetalDisplaySurface), then
    // announces the shut-down to plugins (null, 16, event 1).
    ~GfxDeviceMetal() override;

    void* GetNativeGfxDevice() override { return m_Device.get(); }
    const std::shared_ptr<MTLDevice>& GetMTLDevice() const { return m_Device; }

    // Starts the frame on the shell's surface: its frame start, then a
    // Metal frame on its back buffer.
    void BeginFrame() override;
    // Presents through the shell (blit and present of the drawable),
    // commits the frame's command buffer and ends the shell's frame.
    void PresentFrame(int pass) override;

    // A colour target that stands for a drawable takes it now.
    void SetRenderTargetsImpl(const GfxRenderTargetSetup& setup) override;
    const GfxRenderTargetSetup& GetCurrentRenderTargets() const { return m_RenderTargets; }
    void DeleteTexture(TextureID texture) override;
    void DestroyRenderSurface(RenderSurfaceBase*& surface) override;

    // Engine textures.
    TextureID CreateTextureID();
    using GfxThreadableDevice::RegisterNativeTexture;
    void RegisterNativeTexture(TextureID id, const std::shared_ptr<MTLTexture>& texture);
    // Null for an unknown id.
    std::shared_ptr<MTLTexture> GetNativeTexture(TextureID id) const;
    size_t GetTextureCount() const { return m_Textures.size(); }
    // The id the screen's blit texture takes: whatever texture is copied to
    // the drawable at present is registered under it.
    TextureID GetScreenBlitTexture();

    // The frame's command buffer; null outside a frame.
    const std::shared_ptr<MTLCommandBuffer>& GetCurrentCommandBuffer() const { return m_CommandBuffer; }
    void SetCurrentCommandBuffer(const std::shared_ptr<MTLCommandBuffer>& buffer) { m_CommandBuffer = buffer; }
    // The last committed frame's command buffer.
    const std::shared_ptr<MTLCommandBuffer>& GetLastCommandBuffer() const { return m_LastCommandBuffer; }
    uint64_t GetFrameCount() const { return m_FrameCount; }
    void CountFrame() { ++m_FrameCount; }

private:
    std::shared_ptr<MTLDevice> m_Device;
    std::map<TextureID, std::shared_ptr<MTLTexture>> m_Textures;
    uint32_t m_NextTextureID = 1;
    TextureID m_ScreenBlitTexture;
    GfxRenderTargetSetup m_RenderTargets;
    std::shared_ptr<MTLCommandBuffer> m_CommandBuffer;
    std::shared_ptr<MTLCommandBuffer> m_LastCommandBuffer;
    uint64_t m_FrameCount = 0;
};

// The real device as the Metal device; null when the real device is
// another one or there is none.
GfxDeviceMetal* GetRealGfxDeviceMetal();
// The frame's command buffer of the Metal device; null outside a frame or
// without a Metal device.
MTLCommandBuffer* KavexCurrentMTLCommandBuffer();

// The Metal device over the first device our Metal layer lists (kMemGfxDevice);
// null while the layer has no framework or lists no device.
GfxDevice* CreateMetalGfxDevice();
