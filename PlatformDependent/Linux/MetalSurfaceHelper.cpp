#include "PlatformDependent/Linux/MetalSurfaceHelper.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/AutoGfxDeviceAcquireThreadOwnership.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/Logging/LogOutput.h"

namespace
{
MetalSurfaceHelper* g_CurrentMetalSurface = nullptr;

// The drawable's size: the layer's, or the requested one while the layer
// reads exactly zero (before the view first laid it out).
CGSize DrawableSizeFor(const MetalSurfaceHelper& holder, int requestedWidth, int requestedHeight)
{
    CGSize size;
    if (holder.layer != nullptr)
        size = holder.layer->GetDrawableSize();
    if (size.width == 0.0 && size.height == 0.0)
    {
        size.width = requestedWidth;
        size.height = requestedHeight;
    }
    return size;
}
} // namespace

MetalSurfaceHelper::~MetalSurfaceHelper()
{
    if (g_CurrentMetalSurface == this)
        g_CurrentMetalSurface = nullptr;
    DestroyMetalSurface(this);
    size = CGSize();
}

void SetCurrentMetalSurface(MetalSurfaceHelper* holder)
{
    g_CurrentMetalSurface = holder;
}

MetalSurfaceHelper* GetCurrentMetalSurface()
{
    return g_CurrentMetalSurface;
}

void DestroyMetalSurface(MetalSurfaceHelper* holder)
{
    if (holder == nullptr || holder->surface == nullptr)
        return;
    KavexDisplaySurfaceMTL* s = holder->surface;
    DestroySystemRenderingSurfaceMTL(s);
    DestroyRenderingSurfaceMTL(s);
    DestroySharedDepthbufferMTL(s);
    DestroyKavexRenderBuffersMTL(s);
    s->layer = nullptr;
    s->device = nullptr;
    KAVEX_DELETE(s, kMemGfxDevice);
    holder->surface = nullptr;
}

void RecreateSurface(MetalSurfaceHelper* holder, const MetalSurfaceParams& params)
{
    if (holder->surface == nullptr)
    {
        KavexDisplaySurfaceMTL* created = KAVEX_NEW(KavexDisplaySurfaceMTL, kMemGfxDevice)();
        created->device = KavexGetMetalDevice();
        created->layer = holder->layer;
        created->commandQueue = created->device != nullptr ? created->device->NewCommandQueue() : nullptr;
        holder->surface = created;
    }
    KavexDisplaySurfaceMTL* s = holder->surface;

    const CGSize drawable = DrawableSizeFor(*holder, params.width, params.height);
    const uint32_t drawableW = drawable.width > 0.0 ? static_cast<uint32_t>(drawable.width) : 0;
    const uint32_t drawableH = drawable.height > 0.0 ? static_cast<uint32_t>(drawable.height) : 0;
    const bool sizeChanged = drawableW != s->systemW || drawableH != s->systemH;
    const bool targetChanged = (params.width > 0 && static_cast<uint32_t>(params.width) != s->targetW) ||
                               (params.height > 0 && static_cast<uint32_t>(params.height) != s->targetH) ||
                               (params.width <= 0 && s->targetW != s->systemW) ||
                               (params.height <= 0 && s->targetH != s->systemH);
    if (targetChanged)
        printf_console("Metal RecreateSurface[%p]: surface size %ux%u\n", static_cast<void*>(s), drawableW, drawableH);

    const bool msaaChanged = s->msaaSamples != params.msaaSamples;
    const bool srgbChanged = s->srgb != params.srgb;
    const bool forceTargetChanged = s->forceTargetTexture != params.forceTargetTexture;
    const bool depthSettingChanged = s->disableDepthAndStencil != params.disableDepthAndStencil;
    s->disableDepthAndStencil = params.disableDepthAndStencil;
    s->systemW = drawableW;
    s->systemH = drawableH;
    s->targetW = params.width > 0 ? static_cast<uint32_t>(params.width) : s->systemW;
    s->targetH = params.height > 0 ? static_cast<uint32_t>(params.height) : s->systemH;
    s->msaaSamples = params.msaaSamples;
    s->srgb = params.srgb;
    s->forceTargetTexture = params.forceTargetTexture;

    const bool rebuildSystem = sizeChanged || srgbChanged || s->drawableTexture == nullptr;
    if (rebuildSystem)
        CreateSystemRenderingSurfaceMTL(s);
    const bool rebuildTarget = sizeChanged || targetChanged || msaaChanged || srgbChanged || forceTargetChanged;
    if (rebuildTarget)
        CreateRenderingSurfaceMTL(s);
    if (sizeChanged || targetChanged || msaaChanged || depthSettingChanged)
        CreateSharedDepthbufferMTL(s);
    if (rebuildSystem || rebuildTarget)
        CreateKavexRenderBuffersMTL(s);
}

void RecreateSurface(MetalSurfaceHelper* holder)
{
    MetalSurfaceParams params;
    params.msaaSamples = KavexGetDesiredMSAASampleCount();
    params.width = static_cast<int>(holder->size.width);
    params.height = static_cast<int>(holder->size.height);
    params.srgb = KavexGetSRGBRequested() ? 1 : 0;
    params.disableDepthAndStencil = KavexDisableDepthAndStencilBuffers() ? 1 : 0;
    params.forceTargetTexture = 0;
    RecreateSurface(holder, params);

    KavexDisplaySurfaceMTL* s = holder->surface;
    StartFrameRenderingMTL(s);
    GfxDevice* device = GetUncheckedRealGfxDevice();
    if (device == nullptr)
        return;
    device->SetBackBufferColorDepthSurface(s->colorBuffer, s->depthBuffer);
    AutoGfxDeviceAcquireThreadOwnership ownership;
    GfxRenderTargetSetup setup;
    setup.color[0] = s->colorBuffer;
    setup.depth = s->depthBuffer;
    setup.colorCount = 1;
    setup.mipLevel = 0;
    setup.cubemapFace = -1;
    device->SetRenderTargets(setup);
    metal::StartFrame(s->colorBuffer, s->depthBuffer);
}

void RecreateSurfaceIfNeeded(MetalSurfaceHelper* holder)
{
    if (holder == nullptr)
        return;
    const KavexDisplaySurfaceMTL* s = holder->surface;
    if (s != nullptr)
    {
        const CGSize drawable = holder->layer != nullptr ? holder->layer->GetDrawableSize() : CGSize();
        const bool same = s->disableDepthAndStencil == (KavexDisableDepthAndStencilBuffers() ? 1 : 0) &&
                          s->msaaSamples == KavexGetDesiredMSAASampleCount() &&
                          s->srgb == (KavexGetSRGBRequested() ? 1 : 0) &&
                          static_cast<float>(drawable.width) == static_cast<float>(s->systemW) &&
                          static_cast<float>(drawable.height) == static_cast<float>(s->systemH) &&
                          static_cast<float>(holder->size.width) == static_cast<float>(s->targetW) &&
                          static_cast<float>(holder->size.height) == static_cast<float>(s->targetH);
        if (same)
            return;
    }
    RecreateSurface(holder);
}

void RecreateSurfaceIfNeeded()
{
    RecreateSurfaceIfNeeded(g_CurrentMetalSurface);
}
