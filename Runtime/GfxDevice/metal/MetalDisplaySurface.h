#pragma once

#include <memory>

class MTLCommandQueue;
class MTLTexture;
struct RenderSurfaceBase;
struct KavexDisplaySurfaceMTL;

// What the Metal device asks of the platform's display surface: the frame's
// start and end on it, its back buffer, the drawable a colour target stands
// for, the present, and the command queue. The platform implements it and
// installs it once (SetMetalDisplaySurface), so the device never names the
// platform; without one the device starts frames on no back buffer and
// presents nothing. Main thread only.
class MetalDisplaySurface
{
public:
    virtual ~MetalDisplaySurface() {}
    virtual void StartFrameRendering() = 0;
    virtual void EndFrame() = 0;
    // The blit into the drawable and its present.
    virtual void PresentContext() = 0;
    // Gives the surface's records and textures back to the device.
    virtual void DestroySurface() = 0;
    // The current back buffer; null without one.
    virtual RenderSurfaceBase* BackbufferColor() = 0;
    virtual RenderSurfaceBase* BackbufferDepth() = 0;
    // The texture of the drawable `surface` stands for this frame; null when
    // there is none.
    virtual std::shared_ptr<MTLTexture> AcquireDrawable(KavexDisplaySurfaceMTL* surface) = 0;
    // The shared command queue; null without a Metal device.
    virtual std::shared_ptr<MTLCommandQueue> CommandQueue() = 0;
};

// Installs the platform's surface and returns the one installed before
// (null: none). The caller keeps ownership.
MetalDisplaySurface* SetMetalDisplaySurface(MetalDisplaySurface* surface);
MetalDisplaySurface* GetMetalDisplaySurface();
