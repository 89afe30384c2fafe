#include "PlatformDependent/Linux/RenderSurfaceFunctions.h"

#include "PlatformDependent/Linux/MetalSurfaceHelper.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/AutoGfxDeviceAcquireThreadOwnership.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalDisplaySurface.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/NumberConversion.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
MTLDeviceRef g_MetalDevice;
bool g_MetalDeviceLookedUp = false;
const MetalFramework* g_MetalBundle = nullptr;
bool g_MetalBundleLookedUp = false;
MTLCommandQueueRef g_MetalCommandQueue;
bool hasMTLTextureDescriptorUsage = false;

const char* PowerName(bool lowPower)
{
    return lowPower ? "low" : "high";
}

uint32_t ColorFormatOf(const KavexDisplaySurfaceMTL& s)
{
    return s.srgb ? kDisplaySurfaceColorFormatSRGB : kDisplaySurfaceColorFormat;
}

void SetUsage(MTLTextureDescriptor& descriptor, uint32_t usage)
{
    if (hasMTLTextureDescriptorUsage)
        descriptor.usage = usage;
}

MTLTextureRef NewTexture(KavexDisplaySurfaceMTL* s, const MTLTextureDescriptor& descriptor, const char* label)
{
    if (s->device == nullptr)
        return nullptr;
    MTLTextureRef texture = s->device->NewTextureWithDescriptor(descriptor);
    if (texture != nullptr && label != nullptr)
        texture->SetLabel(label);
    return texture;
}

void ReleasePlatformReferences(KavexDisplaySurfaceMTL* s)
{
    for (void*& reference : s->platformReferences)
        reference = nullptr; // nothing on this platform holds one
}

RenderSurfaceMetal* NativeOf(RenderSurfaceBase* surface)
{
    return static_cast<RenderSurfaceMetal*>(KavexNativeRenderBufferFromHandle(surface));
}

KavexDisplaySurfaceMTL* CurrentDisplaySurface()
{
    MetalSurfaceHelper* holder = GetCurrentMetalSurface();
    return holder != nullptr ? holder->surface : nullptr;
}
} // namespace

RenderSurfaceDesc GetSystemSurfaceDesc(const KavexDisplaySurfaceMTL& s)
{
    RenderSurfaceDesc desc;
    desc.width = static_cast<int>(s.systemW);
    desc.height = static_cast<int>(s.systemH);
    desc.depth = 1;
    desc.samples = 1;
    desc.backBuffer = 1;
    return desc;
}

RenderSurfaceDesc GetTargetSurfaceDesc(const KavexDisplaySurfaceMTL& s)
{
    RenderSurfaceDesc desc;
    desc.width = static_cast<int>(s.targetW);
    desc.height = static_cast<int>(s.targetH);
    desc.depth = 1;
    desc.samples = s.msaaSamples;
    desc.backBuffer = 1;
    return desc;
}

uint32_t GetSupportedSampleCount(const MTLDevice& device, int requested)
{
    const uint32_t count = requested > 0 ? static_cast<uint32_t>(requested) : 1;
    if (device.RespondsToSupportsTextureSampleCount())
        return device.SupportsTextureSampleCount(count) ? count : 4;
    return count == 1 || count == 4 ? count : 4;
}

void CreateSystemRenderingSurfaceMTL(KavexDisplaySurfaceMTL* s)
{
    s->drawableTexture = nullptr;
    const uint32_t format = ColorFormatOf(*s);
    if (CAMetalLayer* layer = s->layer)
    {
        layer->SetPresentsWithTransaction(false);
        layer->SetDrawsAsynchronously(true);
        layer->SetBackgroundColor(0.0f, 0.0f, 0.0f, 1.0f);
        layer->SetDevice(s->device);
        layer->SetPixelFormat(static_cast<MTLPixelFormat>(format));
        layer->SetFramebufferOnly(false);
    }
    s->systemPixelFormat = format;
    s->systemColorTexture = NewTexture(
        s,
        MTLTextureDescriptor::Texture2DDescriptor(static_cast<MTLPixelFormat>(format), s->targetW, s->targetH, false),
        nullptr);
}

void DestroySystemRenderingSurfaceMTL(KavexDisplaySurfaceMTL* s)
{
    s->drawableTexture = nullptr;
}

void CreateRenderingSurfaceMTL(KavexDisplaySurfaceMTL* s)
{
    s->targetColorTexture = nullptr;
    s->targetAAColorTexture = nullptr;
    ReleasePlatformReferences(s);
    const MTLPixelFormat format = static_cast<MTLPixelFormat>(ColorFormatOf(*s));
    if (s->targetW != s->systemW || s->targetH != s->systemH || s->forceTargetTexture != 0)
    {
        MTLTextureDescriptor descriptor;
        descriptor.textureType = MTLTextureType2D;
        descriptor.width = s->targetW;
        descriptor.height = s->targetH;
        descriptor.depth = 1;
        descriptor.pixelFormat = format;
        descriptor.arrayLength = 1;
        descriptor.mipmapLevelCount = 1;
        descriptor.resourceOptions = MTLResourceStorageModeManaged;
        SetUsage(descriptor, MTLTextureUsageShaderRead | MTLTextureUsageShaderWrite | MTLTextureUsageRenderTarget);
        s->targetColorTexture = NewTexture(s, descriptor, "targetColorRT");
    }
    if (s->msaaSamples >= 2 && s->device != nullptr)
    {
        MTLTextureDescriptor descriptor;
        descriptor.textureType = MTLTextureType2DMultisample;
        descriptor.width = s->targetW;
        descriptor.height = s->targetH;
        descriptor.depth = 1;
        descriptor.pixelFormat = format;
        descriptor.arrayLength = 1;
        descriptor.mipmapLevelCount = 1;
        descriptor.sampleCount = GetSupportedSampleCount(*s->device, s->msaaSamples);
        descriptor.resourceOptions = MTLResourceStorageModePrivate;
        SetUsage(descriptor, MTLTextureUsageRenderTarget);
        s->targetAAColorTexture = NewTexture(s, descriptor, "targetAAColorRT");
    }
}

void DestroyRenderingSurfaceMTL(KavexDisplaySurfaceMTL* s)
{
    s->targetColorTexture = nullptr;
    s->targetAAColorTexture = nullptr;
    ReleasePlatformReferences(s);
}

void CreateSharedDepthbufferMTL(KavexDisplaySurfaceMTL* s)
{
    MTLTextureDescriptor descriptor = MTLTextureDescriptor::Texture2DDescriptor(
        static_cast<MTLPixelFormat>(kDisplaySurfaceDepthFormat), s->targetW, s->targetH, false);
    descriptor.resourceOptions = MTLResourceStorageModePrivate;
    SetUsage(descriptor, MTLTextureUsageRenderTarget);
    if (s->msaaSamples > 1 && s->device != nullptr)
    {
        descriptor.textureType = MTLTextureType2DMultisample;
        descriptor.sampleCount = GetSupportedSampleCount(*s->device, s->msaaSamples);
    }
    s->depthTexture = s->stencilTexture = NewTexture(s, descriptor, nullptr);
}

void DestroySharedDepthbufferMTL(KavexDisplaySurfaceMTL* s)
{
    s->depthTexture = nullptr;
    s->stencilTexture = nullptr;
}

void CreateKavexRenderBuffersMTL(KavexDisplaySurfaceMTL* s)
{
    const RenderSurfaceDesc systemDesc = GetSystemSurfaceDesc(*s);
    const RenderSurfaceDesc targetDesc = GetTargetSurfaceDesc(*s);
    if (s->targetAAColorTexture != nullptr)
        s->colorBuffer = KavexCreateExternalColorSurfaceMTL(s->colorBuffer, s->targetAAColorTexture,
                                                            s->targetColorTexture, targetDesc, nullptr);
    else if (s->targetColorTexture != nullptr)
        s->colorBuffer =
            KavexCreateExternalColorSurfaceMTL(s->colorBuffer, s->targetColorTexture, nullptr, targetDesc, nullptr);
    else
        s->colorBuffer = KavexCreateDummySurface(s->colorBuffer, true, systemDesc);
    s->depthBuffer = KavexCreateExternalDepthSurfaceMTL(s->depthBuffer, s->depthTexture, s->stencilTexture, targetDesc);
    s->systemColorBuffer = KavexCreateDummySurface(s->systemColorBuffer, true, systemDesc);
    s->systemDepthBuffer = KavexCreateDummySurface(s->systemDepthBuffer, false, systemDesc);
}

void DestroyKavexRenderBuffersMTL(KavexDisplaySurfaceMTL* s)
{
    RenderSurfaceBase** buffers[] = {&s->colorBuffer, &s->depthBuffer, &s->systemColorBuffer, &s->systemDepthBuffer};
    for (RenderSurfaceBase** buffer : buffers)
    {
        if (*buffer == nullptr)
            continue;
        KavexDestroyExternalSurface(*buffer);
        // The records are ours: free them too, or every destroyed surface
        // would leave four behind.
        if (GfxDevice* device = GetUncheckedRealGfxDevice())
        {
            if (device->GetBackBufferColorSurface() == *buffer || device->GetBackBufferDepthSurface() == *buffer)
                device->SetBackBufferColorDepthSurface(nullptr, nullptr);
            device->DeallocRenderSurface(*buffer);
        }
        else
            KAVEX_DELETE(*buffer, kMemGfxDevice); // as the Metal surface functions made it
        *buffer = nullptr;
    }
}

void StartFrameRenderingMTL(KavexDisplaySurfaceMTL* s)
{
    if (s == nullptr)
        return;
    s->drawable = nullptr;
    s->drawableTexture = s->systemColorTexture;
    if (s->drawableTexture == nullptr)
    {
        KavexDisableRenderBuffers(s->colorBuffer, s->depthBuffer);
        return;
    }
    const RenderSurfaceDesc systemDesc = GetSystemSurfaceDesc(*s);
    s->systemColorBuffer =
        KavexCreateExternalColorSurfaceMTL(s->systemColorBuffer, s->drawableTexture, nullptr, systemDesc, s);
    if (s->targetColorTexture == nullptr)
    {
        // The engine renders at the drawable's size, into the drawable.
        const RenderSurfaceDesc targetDesc = GetTargetSurfaceDesc(*s);
        if (s->targetAAColorTexture != nullptr)
            s->colorBuffer = KavexCreateExternalColorSurfaceMTL(s->colorBuffer, s->targetAAColorTexture,
                                                                s->drawableTexture, targetDesc, s);
        else
            s->colorBuffer =
                KavexCreateExternalColorSurfaceMTL(s->colorBuffer, s->drawableTexture, nullptr, targetDesc, s);
    }
}

void EndFrameRenderingMTL(KavexDisplaySurfaceMTL* s)
{
    if (s == nullptr)
        return;
    s->drawableTexture = nullptr;
    s->drawable = nullptr;
}

MTLTextureRef AcquireDrawableMTL(KavexDisplaySurfaceMTL* s)
{
    if (s == nullptr)
        return nullptr;
    s->drawable = s->layer != nullptr ? s->layer->NextDrawable() : nullptr;
    if (s->drawable == nullptr)
        return nullptr;
    s->drawableTexture = s->drawable->GetTexture();
    return s->drawableTexture;
}

void PreparePresentMTL(KavexDisplaySurfaceMTL* s)
{
    if (s != nullptr && s->targetColorTexture != nullptr)
        KavexBlitToBackbuffer(s->colorBuffer, s->systemColorBuffer, s->systemDepthBuffer);
}

void PresentMTL(KavexDisplaySurfaceMTL* s)
{
    if (s == nullptr || s->drawable == nullptr)
        return;
    if (MTLCommandBuffer* buffer = KavexCurrentMTLCommandBuffer())
        buffer->PresentDrawable(s->drawable);
}

int KavexSelectedRenderingAPI()
{
    return 4;
}

bool KavexIsCaptureScreenshotRequested()
{
    // The screenshot module's interface has no queue to ask yet.
    return false;
}

void KavexCaptureScreenshot() {}

bool KavexDisableDepthAndStencilBuffers()
{
    return GetDisableDepthAndStencilBuffers();
}

int KavexGetDesiredMSAASampleCount()
{
    return 0;
}

bool KavexGetSRGBRequested()
{
    return GetActiveColorSpace() == kLinearColorSpace;
}

void* KavexNativeRenderBufferFromHandle(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return nullptr;
    GfxDevice* device = GetUncheckedRealGfxDevice();
    return device != nullptr ? device->GetNativeRenderSurfacePointer(surface) : surface;
}

RenderSurfaceBase* KavexCreateExternalSurfaceMTL(RenderSurfaceBase* surface, bool isColor, const MTLTextureRef& texture,
                                                 const RenderSurfaceDesc& desc)
{
    const TextureID id = metal::TextureIDFromSurface(NativeOf(surface), texture);
    const uint32_t format = texture != nullptr ? texture->GetPixelFormat() : MTLPixelFormatInvalid;
    surface = metal::CreateUpdateRenderSurface(surface, isColor, kTexDim2D, id, format, kSurfaceCreateFlagNone, desc);
    NativeOf(surface)->texture = texture;
    return surface;
}

RenderSurfaceBase* KavexCreateExternalColorSurfaceMTL(RenderSurfaceBase* surface, const MTLTextureRef& texture,
                                                      const MTLTextureRef& resolveTexture,
                                                      const RenderSurfaceDesc& desc,
                                                      KavexDisplaySurfaceMTL* displaySurface)
{
    surface = KavexCreateExternalSurfaceMTL(surface, true, texture, desc);
    RenderSurfaceMetal* native = NativeOf(surface);
    native->secondaryTexture = resolveTexture;
    native->displaySurface = displaySurface;
    return surface;
}

RenderSurfaceBase* KavexCreateExternalDepthSurfaceMTL(RenderSurfaceBase* surface, const MTLTextureRef& depthTexture,
                                                      const MTLTextureRef& stencilTexture,
                                                      const RenderSurfaceDesc& desc)
{
    surface = KavexCreateExternalSurfaceMTL(surface, false, depthTexture, desc);
    NativeOf(surface)->secondaryTexture = stencilTexture;
    return surface;
}

RenderSurfaceBase* KavexCreateDummySurface(RenderSurfaceBase* surface, bool isColor, const RenderSurfaceDesc& desc)
{
    return metal::CreateDummySurface(isColor, desc, surface);
}

void KavexDestroyExternalSurface(RenderSurfaceBase* surface)
{
    if (surface != nullptr)
        metal::DestroyRenderSurface(NativeOf(surface));
}

void KavexDisableRenderBuffers(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    // Cameras with target textures belong to the render scene, which this
    // build does not have: no camera can render into these surfaces.
    (void)color, (void)depth;
}

void KavexSetRenderTarget(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    GfxRenderTargetSetup setup;
    setup.color[0] = color;
    setup.depth = depth;
    setup.colorCount = color != nullptr ? 1 : 0;
    setup.cubemapFace = -1;
    metal::SetRenderTarget(setup);
}

void KavexBlitToBackbuffer(RenderSurfaceBase* color, RenderSurfaceBase* systemColor, RenderSurfaceBase* systemDepth)
{
    GfxDeviceMetal* device = GetRealGfxDeviceMetal();
    RenderSurfaceMetal* colorRecord = NativeOf(color);
    RenderSurfaceMetal* systemColorRecord = NativeOf(systemColor);
    if (device == nullptr || colorRecord == nullptr || systemColorRecord == nullptr)
        return;
    AutoGfxDeviceAcquireThreadOwnership ownership;
    const MTLTextureRef source =
        colorRecord->secondaryTexture != nullptr ? colorRecord->secondaryTexture : colorRecord->texture;

    // The screen's blit texture stands for whatever is copied this frame.
    const TextureID blitTexture = device->GetScreenBlitTexture();
    Metal_UpdateNativeTexture(blitTexture, source);

    GfxRenderTargetSetup setup;
    setup.color[0] = systemColor;
    setup.depth = systemDepth;
    setup.colorCount = 1;
    setup.cubemapFace = -1;
    setup.colorLoadAction[0] = kRenderBufferDontCare;
    setup.depthLoadAction = kRenderBufferDontCare;
    device->SetRenderTargets(setup);

    // The destination: the drawable, taken now when the system surface
    // still stands for one.
    MTLTextureRef destination;
    if (systemColorRecord->displaySurface != nullptr)
        destination = AcquireDrawableMTL(systemColorRecord->displaySurface);
    else
        destination = systemColorRecord->texture;
    systemColorRecord->displaySurface = nullptr;

    static metal::BlitFramebufferDrawQuad s_BlitQuad;
    metal::InitializeBlitFramebuffer(s_BlitQuad, destination);
    metal::BlitFramebuffer(s_BlitQuad, *device, blitTexture);
    s_BlitQuad.destination = nullptr; // hold no drawable past the frame
}

RenderSurfaceBase* KavexBackbufferColor()
{
    KavexDisplaySurfaceMTL* s = CurrentDisplaySurface();
    return s != nullptr ? s->colorBuffer : nullptr;
}

RenderSurfaceBase* KavexBackbufferDepth()
{
    KavexDisplaySurfaceMTL* s = CurrentDisplaySurface();
    return s != nullptr ? s->depthBuffer : nullptr;
}

void KavexStartFrameRendering()
{
    StartFrameRenderingMTL(CurrentDisplaySurface());
}

void KavexEndFrame()
{
    EndFrameRenderingMTL(CurrentDisplaySurface());
}

void KavexPresentContextCallback()
{
    KavexDisplaySurfaceMTL* s = CurrentDisplaySurface();
    PreparePresentMTL(s);
    PresentMTL(s);
}

void KavexPrepareScreenshot()
{
    if (KavexDisplaySurfaceMTL* s = CurrentDisplaySurface())
        KavexSetRenderTarget(s->colorBuffer, s->depthBuffer);
}

void KavexDestroySurface()
{
    MetalSurfaceHelper* holder = GetCurrentMetalSurface();
    if (holder != nullptr && holder->surface != nullptr)
        DestroyMetalSurface(holder);
}

const void* KavexGetMetalBundle()
{
    if (!g_MetalBundleLookedUp)
    {
        g_MetalBundle = OpenMetalFramework();
        g_MetalBundleLookedUp = true;
    }
    return g_MetalBundle;
}

MTLDeviceRef KavexGetMetalDevice()
{
    if (!g_MetalDeviceLookedUp)
    {
        g_MetalDevice = GetMetalDevice();
        g_MetalDeviceLookedUp = true;
    }
    return g_MetalDevice;
}

MTLCommandQueueRef KavexGetMetalCommandQueue()
{
    if (KavexDisplaySurfaceMTL* s = CurrentDisplaySurface())
        return s->commandQueue;
    if (g_MetalCommandQueue == nullptr && g_MetalDevice != nullptr)
        g_MetalCommandQueue = g_MetalDevice->NewCommandQueue();
    return g_MetalCommandQueue;
}

MTLDeviceRef GetMetalDevice()
{
    const MetalFramework* framework = OpenMetalFramework();
    if (framework == nullptr || framework->copyAllDevices == nullptr)
        return nullptr;
    const std::vector<MTLDeviceRef> devices = framework->copyAllDevices();
    const int count = static_cast<int>(devices.size());
    printf_console("Metal devices available: %d\n", count);
    if (count == 0)
        return nullptr;
    for (int i = 0; i < count; ++i)
        printf_console("%d: %s (%s power)\n", i, devices[i]->GetName().c_str(), PowerName(devices[i]->IsLowPower()));

    if (HasARGV("force-device-index"))
    {
        const core::string value = GetFirstValueForARGV("force-device-index");
        const int index = StringToInt(value.c_str());
        if (index >= 0 && index < count)
        {
            printf_console("Forcing device at index %d: %s\n", index, devices[index]->GetName().c_str());
            return devices[index];
        }
    }
    const bool lowPower = HasARGV("force-low-power-device");
    for (const MTLDeviceRef& device : devices)
    {
        if (device->IsLowPower() == lowPower)
        {
            printf_console("Forcing %s power device: %s\n", PowerName(lowPower), device->GetName().c_str());
            return device;
        }
    }
    printf_console("Using default device: %s\n", devices[0]->GetName().c_str());
    return devices[0];
}

void InitRenderingMTL()
{
    hasMTLTextureDescriptorUsage = MTLTextureDescriptorHasUsageProperty();
}

bool GetMTLTextureDescriptorsTakeUsage()
{
    return hasMTLTextureDescriptorUsage;
}

void ResetRenderingMTL()
{
    g_MetalDevice = nullptr;
    g_MetalDeviceLookedUp = false;
    g_MetalBundle = nullptr;
    g_MetalBundleLookedUp = false;
    g_MetalCommandQueue = nullptr;
    hasMTLTextureDescriptorUsage = false;
    SetCurrentMetalSurface(nullptr);
}

namespace
{
// The Metal device's view of the display surface, over the functions above.
class MetalDisplaySurfaceLinux : public MetalDisplaySurface
{
public:
    void StartFrameRendering() override { KavexStartFrameRendering(); }
    void EndFrame() override { KavexEndFrame(); }
    void PresentContext() override { KavexPresentContextCallback(); }
    void DestroySurface() override { KavexDestroySurface(); }
    RenderSurfaceBase* BackbufferColor() override { return KavexBackbufferColor(); }
    RenderSurfaceBase* BackbufferDepth() override { return KavexBackbufferDepth(); }
    MTLTextureRef AcquireDrawable(KavexDisplaySurfaceMTL* surface) override { return AcquireDrawableMTL(surface); }
    MTLCommandQueueRef CommandQueue() override { return KavexGetMetalCommandQueue(); }
};

MetalDisplaySurfaceLinux s_MetalDisplaySurface;

void InstallMetalDisplaySurface(void*)
{
    SetMetalDisplaySurface(&s_MetalDisplaySurface);
}

void RemoveMetalDisplaySurface(void*)
{
    if (GetMetalDisplaySurface() == &s_MetalDisplaySurface)
        SetMetalDisplaySurface(nullptr);
}

RegisterRuntimeInitializeAndCleanup s_MetalDisplaySurfaceCallbacks(InstallMetalDisplaySurface,
                                                                   RemoveMetalDisplaySurface);
} // namespace
