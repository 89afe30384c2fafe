#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

#include "PlatformDependent/Linux/Metal/MetalLayer.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/metal/MetalDisplaySurface.h"

namespace
{
MetalDisplaySurface* s_DisplaySurface = nullptr;
}

MetalDisplaySurface* SetMetalDisplaySurface(MetalDisplaySurface* surface)
{
    MetalDisplaySurface* previous = s_DisplaySurface;
    s_DisplaySurface = surface;
    return previous;
}

MetalDisplaySurface* GetMetalDisplaySurface()
{
    return s_DisplaySurface;
}

GfxDeviceMetal::GfxDeviceMetal(const std::shared_ptr<MTLDevice>& device)
    : GfxThreadableDevice(kGfxRendererMetal), m_Device(device)
{
    m_ThreadableShaderPath = true;
    m_DefaultDepthFormat = kDepthFormatMin24bits_Stencil;
    AnnounceGfxDeviceToPlugins(m_Device.get(), kGfxRendererMetal, 0);
}

GfxDeviceMetal::~GfxDeviceMetal()
{
    // The surface's records give their textures back to this device, so it
    // must still be the real device while they go.
    GfxDevice* previous = nullptr;
    const bool installed = GetUncheckedRealGfxDevice() == this;
    if (!installed)
        previous = SetGfxDevice(this);
    if (s_DisplaySurface != nullptr)
        s_DisplaySurface->DestroySurface();
    if (!installed)
        SetGfxDevice(previous);
    AnnounceGfxDeviceToPlugins(nullptr, kGfxRendererMetal, 1);
}

void GfxDeviceMetal::BeginFrame()
{
    if (s_DisplaySurface != nullptr)
    {
        s_DisplaySurface->StartFrameRendering();
        metal::StartFrame(s_DisplaySurface->BackbufferColor(), s_DisplaySurface->BackbufferDepth());
    }
    else
        metal::StartFrame(nullptr, nullptr);
    GfxDevice::BeginFrame();
}

void GfxDeviceMetal::PresentFrame(int pass)
{
    (void)pass;
    if (s_DisplaySurface != nullptr)
        s_DisplaySurface->PresentContext();
    if (m_CommandBuffer != nullptr)
        m_CommandBuffer->Commit();
    m_LastCommandBuffer = m_CommandBuffer;
    m_CommandBuffer = nullptr;
    if (s_DisplaySurface != nullptr)
        s_DisplaySurface->EndFrame();
}

void GfxDeviceMetal::SetRenderTargetsImpl(const GfxRenderTargetSetup& setup)
{
    // The framebuffer set-up: a colour target standing for a drawable takes
    // the drawable now, so what follows renders into it.
    for (int i = 0; i < setup.colorCount && i < kMaxSupportedRenderTargets; ++i)
    {
        RenderSurfaceMetal* color = static_cast<RenderSurfaceMetal*>(setup.color[i]);
        if (color == nullptr || color->displaySurface == nullptr)
            continue;
        // Without a drawable the surface keeps standing for one, so nothing
        // is drawn into its placeholder texture and shown instead.
        MTLTextureRef drawableTexture =
            s_DisplaySurface != nullptr ? s_DisplaySurface->AcquireDrawable(color->displaySurface) : nullptr;
        if (drawableTexture != nullptr)
        {
            color->displaySurface = nullptr;
            color->texture = drawableTexture;
            RegisterNativeTexture(color->textureID, drawableTexture);
        }
    }
    m_RenderTargets = setup;
}

TextureID GfxDeviceMetal::GetScreenBlitTexture()
{
    if (!m_ScreenBlitTexture.IsValid())
        m_ScreenBlitTexture = CreateTextureID();
    return m_ScreenBlitTexture;
}

void GfxDeviceMetal::DeleteTexture(TextureID texture)
{
    m_Textures.erase(texture);
}

void GfxDeviceMetal::DestroyRenderSurface(RenderSurfaceBase*& surface)
{
    if (surface == nullptr)
        return;
    RenderSurfaceMetal* metalSurface = static_cast<RenderSurfaceMetal*>(surface);
    const bool isBackBuffer = surface == m_BackBufferColor || surface == m_BackBufferDepth || surface->backBuffer;
    if (!isBackBuffer)
    {
        metal::DestroyRenderSurface(metalSurface);
        KAVEX_DELETE(metalSurface, kMemGfxDevice);
    }
    surface = nullptr;
}

TextureID GfxDeviceMetal::CreateTextureID()
{
    return TextureID(m_NextTextureID++);
}

void GfxDeviceMetal::RegisterNativeTexture(TextureID id, const std::shared_ptr<MTLTexture>& texture)
{
    if (!id.IsValid())
        return;
    if (texture == nullptr)
        m_Textures.erase(id);
    else
        m_Textures[id] = texture;
}

std::shared_ptr<MTLTexture> GfxDeviceMetal::GetNativeTexture(TextureID id) const
{
    const auto found = m_Textures.find(id);
    return found != m_Textures.end() ? found->second : nullptr;
}

GfxDeviceMetal* GetRealGfxDeviceMetal()
{
    GfxDevice* device = GetUncheckedRealGfxDevice();
    if (device == nullptr || device->GetRenderer() != kGfxRendererMetal)
        return nullptr;
    return static_cast<GfxDeviceMetal*>(device);
}

MTLCommandBuffer* KavexCurrentMTLCommandBuffer()
{
    GfxDeviceMetal* device = GetRealGfxDeviceMetal();
    return device != nullptr ? device->GetCurrentCommandBuffer().get() : nullptr;
}

GfxDevice* CreateMetalGfxDevice()
{
    const MetalFramework* framework = OpenMetalFramework();
    if (framework == nullptr || framework->copyAllDevices == nullptr)
        return nullptr;
    const std::vector<MTLDeviceRef> devices = framework->copyAllDevices();
    if (devices.empty() || devices[0] == nullptr)
        return nullptr;
    return KAVEX_NEW(GfxDeviceMetal, kMemGfxDevice)(devices[0]);
}
