#pragma once

#include <cstdint>
#include <memory>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// The Metal device's record of a render surface and the surface operations
// the shell's render surfaces are written against. The Metal objects are
// the platform's Metal layer's; this header only names them. Every function
// here works on the real device, which must be a GfxDeviceMetal.

class MTLTexture;
struct KavexDisplaySurfaceMTL;
class GfxDeviceMetal;

struct RenderSurfaceMetal : RenderSurfaceBase
{
    std::shared_ptr<MTLTexture> texture;
    // The resolve texture of a colour surface, the stencil texture of a
    // depth surface.
    std::shared_ptr<MTLTexture> secondaryTexture;
    // The display surface whose drawable this surface stands for: the
    // drawable is acquired when the surface is first rendered to. Null for
    // a surface over a texture of its own.
    KavexDisplaySurfaceMTL* displaySurface = nullptr;
};

namespace metal
{
// A surface record without a texture: the description's size, one sample,
// 2D, the colour flag, the back-buffer mark, made for no GPU object. A
// given record is reused (its texture deleted first, as DestroyRenderSurface
// does); without one a new record is made.
RenderSurfaceBase* CreateDummySurface(bool isColor, const RenderSurfaceDesc& desc, RenderSurfaceBase* reuse = nullptr);
// Fills `surface` (a new record when null) as a surface over the texture
// the id names: the id, the description's size and samples, the dimension,
// colour flag, back-buffer mark and flags. Returns the record. The pixel
// format is the texture's; the record keeps no copy.
RenderSurfaceBase* CreateUpdateRenderSurface(RenderSurfaceBase* surface, bool isColor, TextureDimension dim,
                                             TextureID textureID, uint32_t pixelFormat, uint32_t flags,
                                             const RenderSurfaceDesc& desc);
// Deletes the record's engine texture on the real device (when it has an
// id) and drops both its textures; the record itself stays. Never null.
void DestroyRenderSurface(RenderSurfaceMetal* surface);
// Makes the surfaces the current render targets of the Metal device (a
// colour target that stands for a drawable takes the drawable then).
void SetRenderTarget(const GfxRenderTargetSetup& setup);
// Begins a frame: counts it, takes the command queue (KavexGetMetal-
// CommandQueue), makes the frame's command buffer when there is none, and
// makes the two surfaces the back buffer and the current render targets.
void StartFrame(RenderSurfaceBase* color, RenderSurfaceBase* depth);
// The record's id when it has one, else a new id from the device when a
// texture is given (invalid otherwise); the texture is registered under it.
TextureID TextureIDFromSurface(RenderSurfaceMetal* surface, const std::shared_ptr<MTLTexture>& texture);

// A full-screen copy: its destination.
struct BlitFramebufferDrawQuad
{
    std::shared_ptr<MTLTexture> destination;
};
void InitializeBlitFramebuffer(BlitFramebufferDrawQuad& quad, const std::shared_ptr<MTLTexture>& destination);
// Draws the texture the id names over the whole destination, in the frame's
// command buffer; nothing without a destination, a source or a buffer.
void BlitFramebuffer(BlitFramebufferDrawQuad& quad, GfxDeviceMetal& device, TextureID source);
} // namespace metal

// Makes the engine texture `id` refer to the given Metal texture.
void Metal_UpdateNativeTexture(TextureID id, const std::shared_ptr<MTLTexture>& texture);
