#include "Runtime/GfxDevice/GfxDevice.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Logging/Assertions.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/AtomicOps.h"

namespace
{
const int kCustomBlitEventId = 6;
GfxDevicePluginHooks s_GfxPluginHooks = {nullptr, nullptr, nullptr};
// The last identifiers handed out; the first texture is 11.
volatile Kavex::atomic_word s_TextureIDGenerator = 10;
volatile Kavex::atomic_word s_ComputeBufferIDGenerator = 0;
} // namespace

TextureID GfxDevice::CreateTextureID()
{
    return TextureID(static_cast<uint32_t>(Kavex::AtomicIncrement(&s_TextureIDGenerator)));
}

ComputeBufferID GfxDevice::CreateComputeBufferID()
{
    return ComputeBufferID(static_cast<uint32_t>(Kavex::AtomicIncrement(&s_ComputeBufferIDGenerator)));
}

void GfxDevice::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, TextureDimension dimension)
{
    (void)dimension;
    TextureIdMap::UpdateTexture(texture, nativeTexture);
}

void GfxDevice::UnregisterNativeTexture(TextureID texture)
{
    TextureIdMap::RemoveTexture(texture);
}

void GfxDevice::SetRenderTargets(const GfxRenderTargetSetup& setup)
{
    const int colorCount =
        setup.colorCount < kMaxSupportedRenderTargets ? setup.colorCount : kMaxSupportedRenderTargets;
    for (int i = 0; i < colorCount; ++i)
        if (setup.color[i] != nullptr && !setup.color[i]->colorSurface)
        {
            ErrorString("SetRenderTargets: Cannot set a depth surface as a color render target");
            return;
        }
    if (setup.depth != nullptr && setup.depth->colorSurface)
    {
        ErrorString("SetRenderTargets: Cannot set a color surface as a depth render target");
        return;
    }
    m_ActiveCubemapFace = setup.cubemapFace;
    m_ActiveMipLevel = setup.mipLevel;
    m_ActiveDepthSlice = setup.depthSlice;
    SetRenderTargetsImpl(setup);
}

void GfxDevice::SaveDrawStats()
{
    m_SavedStats.CopyAllDrawStats(m_Stats);
    m_SavedStats.CopyClientStats(m_Stats);
}

void GfxDevice::RestoreDrawStats()
{
    m_Stats.CopyAllDrawStats(m_SavedStats);
    m_Stats.CopyClientStats(m_SavedStats);
}

void GfxDevice::DestroyRenderSurface(RenderSurfaceBase*& surface)
{
    if (surface == nullptr)
        return;
    if (surface != m_BackBufferColor && surface != m_BackBufferDepth && !surface->backBuffer)
    {
        // The frame's asynchronous jobs may still draw into it.
        EndAsyncJobFrame();
        DestroyRenderSurfacePlatform(surface);
        DeallocRenderSurface(surface);
    }
    surface = nullptr;
}

void GfxDevice::DeallocRenderSurface(RenderSurfaceBase* surface)
{
    if (surface != nullptr)
        KAVEX_DELETE(surface, kMemGfxDevice);
}

RenderSurfaceBase* GfxDevice::AllocRenderSurface(bool colorSurface)
{
    RenderSurfaceBase* surface = KAVEX_NEW(RenderSurfaceBase, kMemGfxDevice)();
    surface->samples = 1;
    surface->colorSurface = colorSurface;
    return surface;
}

size_t GfxDevice::RenderSurfaceStructMemorySize(bool colorSurface) const
{
    (void)colorSurface;
    return sizeof(RenderSurfaceBase);
}

void GfxDevice::CopyRenderSurfaceDesc(RenderSurfaceBase& dst, const RenderSurfaceBase& src)
{
    dst = src;
}

RenderSurfaceBase* GfxDevice::CloneRenderSurface(const RenderSurfaceBase& src)
{
    RenderSurfaceBase* clone = AllocRenderSurface(src.colorSurface);
    CopyRenderSurfaceDesc(*clone, src);
    return clone;
}

RenderSurfaceBase* GfxDevice::AliasRenderSurface(TextureID texture, const RenderSurfaceBase& src)
{
    RenderSurfaceBase* alias = CloneRenderSurface(src);
    const TextureID previous = alias->textureID;
    alias->textureID = texture;
    AliasRenderSurfacePlatform(alias, previous);
    return alias;
}

namespace
{
void DescribeNewSurface(RenderSurfaceBase& surface, TextureID texture, int width, int height, int samples, int depth,
                        TextureDimension dim, uint32_t createFlags)
{
    surface.textureID = texture;
    surface.width = width;
    surface.height = height;
    surface.depth = depth;
    surface.samples = samples;
    surface.flags = createFlags;
    surface.dim = dim;
    surface.backBuffer = false;
    if ((createFlags & kSurfaceCreateMemoryless) != 0 && GetGraphicsCaps().hasMemorylessRenderTargets)
    {
        surface.loadAction = kRenderBufferDontCare;
        surface.storeAction = kRenderBufferDontCareStore;
    }
}
} // namespace

RenderSurfaceBase* GfxDevice::CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int depth,
                                                       TextureDimension dim, int32_t format, uint32_t createFlags)
{
    RenderSurfaceBase* surface = AllocRenderSurface(true);
    DescribeNewSurface(*surface, texture, width, height, samples, depth, dim, createFlags);
    if (!CreateColorRenderSurfacePlatform(surface, format))
        surface->flags |= kSurfaceCreateNeverUsed;
    return surface;
}

RenderSurfaceBase* GfxDevice::CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                       TextureDimension dim, DepthBufferFormat depthFormat,
                                                       uint32_t createFlags)
{
    RenderSurfaceBase* surface = AllocRenderSurface(false);
    DescribeNewSurface(*surface, texture, width, height, samples, 0, dim, createFlags);
    if (!CreateDepthRenderSurfacePlatform(surface, depthFormat))
        surface->flags |= kSurfaceCreateNeverUsed;
    return surface;
}

bool GfxDevice::IsRenderTargetConfigValid(int width, int height, int32_t format, DepthBufferFormat depthFormat) const
{
    (void)format;
    (void)depthFormat;
    const int largest = GetGraphicsCaps().maxRenderTextureSize;
    return width <= largest && height <= largest;
}

RenderSurfaceBase* GfxDevice::CreateRenderSurfaceWrapper()
{
    return KAVEX_NEW(RenderSurfaceBase, kMemGfxDevice)();
}

void GfxDevice::UpdateRenderSurfaceWrapper(RenderSurfaceBase* wrapper, const RenderSurfaceBase* surface,
                                           DepthBufferFormat depthFormat)
{
    (void)depthFormat; // the null device keeps no depth buffer to describe
    Assert(wrapper != nullptr);
    if (wrapper == nullptr || surface == nullptr)
        return;
    wrapper->textureID = surface->textureID;
    wrapper->width = surface->width;
    wrapper->height = surface->height;
    wrapper->samples = surface->samples;
    wrapper->depth = surface->depth;
    wrapper->flags = surface->flags;
    wrapper->loadAction = surface->loadAction;
    wrapper->storeAction = surface->storeAction;
    wrapper->dim = surface->dim;
    wrapper->colorSurface = surface->colorSurface;
    wrapper->backBuffer = surface->backBuffer;
}

void GfxDevice::CleanupRenderSurfaceWrapper(RenderSurfaceBase*& wrapper)
{
    if (wrapper != nullptr)
        KAVEX_DELETE(wrapper, kMemGfxDevice);
    wrapper = nullptr;
}

bool GfxDevice::CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba)
{
    (void)x;
    (void)y;
    (void)width;
    (void)height;
    (void)rgba;
    return false;
}

bool GfxDevice::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX, int destY)
{
    (void)image;
    (void)left;
    (void)bottom;
    (void)width;
    (void)height;
    (void)destX;
    (void)destY;
    return false;
}

void GfxDevice::InsertCustomMarker(int eventId)
{
    if (s_GfxPluginHooks.renderMarker != nullptr)
        s_GfxPluginHooks.renderMarker(eventId);
}

void GfxDevice::InsertCustomMarkerCallback(void (*callback)(int eventId), int eventId)
{
    if (callback == nullptr)
        return;
    BeforePluginRender();
    callback(eventId);
    AfterPluginRender();
}

void GfxDevice::InsertCustomMarkerCallbackAndData(void (*callback)(int eventId, void* data), int eventId, void* data,
                                                  int size)
{
    (void)size;
    if (callback == nullptr)
        return;
    BeforePluginRender();
    callback(eventId, data);
    AfterPluginRender();
}

void GfxDevice::InsertCustomBlitCallbackAndData(void (*callback)(int eventId, void* data),
                                                KavexRenderingExtCustomBlitParams& params)
{
    // Event 6 is the blit event plugins know.
    InsertCustomMarkerCallbackAndData(callback, kCustomBlitEventId, &params, 0);
}

int GfxDevice::GetActiveRenderTargets(RenderSurfaceBase* (&colors)[kMaxSupportedRenderTargets],
                                      RenderSurfaceBase*& depth) const
{
    int count = GetActiveRenderTargetCount();
    count = count < 0 ? 0 : (count > kMaxSupportedRenderTargets ? kMaxSupportedRenderTargets : count);
    for (int i = 0; i < kMaxSupportedRenderTargets; ++i)
        colors[i] = i < count ? GetActiveRenderColorSurface(i) : nullptr;
    depth = GetActiveRenderDepthSurface();
    return count;
}

int GfxDevice::GetActiveRenderSurfaceWidth() const
{
    const RenderSurfaceBase* surface = GetActiveRenderColorSurface(0);
    return surface != nullptr ? surface->width : 0;
}

int GfxDevice::GetActiveRenderSurfaceHeight() const
{
    const RenderSurfaceBase* surface = GetActiveRenderColorSurface(0);
    return surface != nullptr ? surface->height : 0;
}

bool GfxDevice::IsRenderingToBackBuffer() const
{
    const RenderSurfaceBase* surface = GetActiveRenderColorSurface(0);
    return surface != nullptr && surface->backBuffer;
}

void GfxDevice::AddBatchStats(GfxBatchStatsType type, int primitives, int vertices, int objects, uint64_t time)
{
    // The statistics keep no batching time of their own yet.
    (void)time;
    switch (type)
    {
        case kGfxBatchStatsDynamic:
            m_Stats.AddBatch(&GfxDeviceStats::DrawStats::dynamicBatches, objects, primitives, vertices);
            break;
        case kGfxBatchStatsStatic:
            m_Stats.AddBatch(&GfxDeviceStats::DrawStats::staticBatches, objects, primitives, vertices);
            break;
        case kGfxBatchStatsInstanced:
            m_Stats.AddBatch(&GfxDeviceStats::DrawStats::instancedBatches, objects, primitives, vertices);
            break;
    }
}

bool GfxDevice::SendVRDeviceEvent(uint32_t event, uint32_t value)
{
    // This player has no VR device to hand the event to.
    (void)event;
    (void)value;
    return false;
}

bool GfxDevice::SendVRDeviceEvent(uint32_t event, float value)
{
    uint32_t bits;
    memcpy(&bits, &value, sizeof(bits));
    return SendVRDeviceEvent(event, bits);
}


const GfxDevicePluginHooks& GetGfxDevicePluginHooks()
{
    return s_GfxPluginHooks;
}

GfxDevicePluginHooks SetGfxDevicePluginHooks(const GfxDevicePluginHooks& hooks)
{
    const GfxDevicePluginHooks previous = s_GfxPluginHooks;
    s_GfxPluginHooks = hooks;
    return previous;
}

void AnnounceGfxDeviceToPlugins(void* nativeDevice, GfxDeviceRenderer renderer, int event)
{
    if (s_GfxPluginHooks.setGraphicsDevice != nullptr)
        s_GfxPluginHooks.setGraphicsDevice(nativeDevice, renderer, static_cast<KavexGfxDeviceEventType>(event));
}

namespace
{
DisableDepthAndStencilBuffersQuery s_DisableDepthAndStencilBuffersQuery = nullptr;
}

DisableDepthAndStencilBuffersQuery SetDisableDepthAndStencilBuffersQuery(DisableDepthAndStencilBuffersQuery query)
{
    const DisableDepthAndStencilBuffersQuery previous = s_DisableDepthAndStencilBuffersQuery;
    s_DisableDepthAndStencilBuffersQuery = query;
    return previous;
}

bool GetDisableDepthAndStencilBuffers()
{
    return s_DisableDepthAndStencilBuffersQuery != nullptr && s_DisableDepthAndStencilBuffersQuery();
}
