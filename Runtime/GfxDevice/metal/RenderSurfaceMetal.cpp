#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"

#include "PlatformDependent/Linux/Metal/MetalLayer.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalDisplaySurface.h"
#include "Runtime/Logging/Assertions.h"

namespace
{
void ResetSurfaceRecord(RenderSurfaceMetal& record, bool isColor, const RenderSurfaceDesc& desc)
{
    record.textureID = TextureID();
    record.texture = nullptr;
    record.secondaryTexture = nullptr;
    record.displaySurface = nullptr;
    record.width = desc.width;
    record.height = desc.height;
    record.samples = 1;
    record.dim = kTexDim2D;
    record.colorSurface = isColor;
    record.backBuffer = desc.backBuffer != 0;
    record.flags = kSurfaceCreateNeverUsed;
}
} // namespace

namespace metal
{
RenderSurfaceBase* CreateDummySurface(bool isColor, const RenderSurfaceDesc& desc, RenderSurfaceBase* reuse)
{
    RenderSurfaceMetal* record = static_cast<RenderSurfaceMetal*>(reuse);
    if (record != nullptr)
        DestroyRenderSurface(record);
    else
        record = KAVEX_NEW(RenderSurfaceMetal, kMemGfxDevice)();
    ResetSurfaceRecord(*record, isColor, desc);
    return record;
}

RenderSurfaceBase* CreateUpdateRenderSurface(RenderSurfaceBase* surface, bool isColor, TextureDimension dim,
                                             TextureID textureID, uint32_t pixelFormat, uint32_t flags,
                                             const RenderSurfaceDesc& desc)
{
    (void)pixelFormat; // the texture carries it
    RenderSurfaceMetal* record =
        surface != nullptr ? static_cast<RenderSurfaceMetal*>(surface) : KAVEX_NEW(RenderSurfaceMetal, kMemGfxDevice)();
    record->textureID = textureID;
    record->width = desc.width;
    record->height = desc.height;
    record->samples = desc.samples > 0 ? desc.samples : 1;
    record->dim = dim;
    record->colorSurface = isColor;
    record->backBuffer = desc.backBuffer != 0;
    record->flags = flags;
    return record;
}

void DestroyRenderSurface(RenderSurfaceMetal* surface)
{
    Assert(surface != nullptr);
    if (surface->textureID.IsValid())
        if (GfxDevice* device = GetUncheckedRealGfxDevice())
            device->DeleteTexture(surface->textureID);
    surface->textureID = TextureID();
    surface->texture = nullptr;
    surface->secondaryTexture = nullptr;
}

void SetRenderTarget(const GfxRenderTargetSetup& setup)
{
    if (GfxDeviceMetal* device = GetRealGfxDeviceMetal())
        device->SetRenderTargets(setup);
}

void StartFrame(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    GfxDeviceMetal* device = GetRealGfxDeviceMetal();
    if (device == nullptr)
        return;
    device->CountFrame();
    if (device->GetCurrentCommandBuffer() == nullptr)
        if (MTLCommandQueueRef queue =
                GetMetalDisplaySurface() != nullptr ? GetMetalDisplaySurface()->CommandQueue() : nullptr)
            device->SetCurrentCommandBuffer(queue->CommandBuffer());
    device->SetBackBufferColorDepthSurface(color, depth);
    GfxRenderTargetSetup setup;
    setup.color[0] = color;
    setup.colorCount = color != nullptr ? 1 : 0;
    setup.depth = depth;
    SetRenderTarget(setup);
}

TextureID TextureIDFromSurface(RenderSurfaceMetal* surface, const std::shared_ptr<MTLTexture>& texture)
{
    GfxDeviceMetal* device = GetRealGfxDeviceMetal();
    TextureID id;
    if (surface != nullptr && surface->textureID.IsValid())
        id = surface->textureID;
    else if (texture != nullptr && device != nullptr)
        id = device->CreateTextureID();
    if (id.IsValid() && texture != nullptr && device != nullptr)
        device->RegisterNativeTexture(id, texture);
    return id;
}

void InitializeBlitFramebuffer(BlitFramebufferDrawQuad& quad, const std::shared_ptr<MTLTexture>& destination)
{
    quad.destination = destination;
}

void BlitFramebuffer(BlitFramebufferDrawQuad& quad, GfxDeviceMetal& device, TextureID source)
{
    const std::shared_ptr<MTLTexture> sourceTexture = device.GetNativeTexture(source);
    const std::shared_ptr<MTLCommandBuffer>& buffer = device.GetCurrentCommandBuffer();
    if (quad.destination == nullptr || sourceTexture == nullptr || buffer == nullptr)
        return;
    buffer->EncodeBlit(sourceTexture, quad.destination);
}
} // namespace metal

void Metal_UpdateNativeTexture(TextureID id, const std::shared_ptr<MTLTexture>& texture)
{
    if (GfxDeviceMetal* device = GetRealGfxDeviceMetal())
        device->RegisterNativeTexture(id, texture);
}
