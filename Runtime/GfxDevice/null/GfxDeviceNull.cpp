#include "Runtime/GfxDevice/null/GfxDeviceNull.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GenericDynamicVBO.h"
#include "Runtime/Graphics/ImageReference.h"
#include "Runtime/Graphics/TextureFormat.h"

namespace
{
// The back buffer of every null device: records callers compare and pass
// back, never drawn to.
RenderSurfaceBase& NullDefaultSurface(bool color)
{
    static RenderSurfaceBase surfaces[2];
    RenderSurfaceBase& surface = surfaces[color ? 0 : 1];
    surface.dim = kTexDim2D;
    surface.colorSurface = color;
    surface.backBuffer = true;
    return surface;
}
} // namespace

RenderSurfaceBase* GfxDeviceNull::GetDefaultColorSurface()
{
    return &NullDefaultSurface(true);
}

RenderSurfaceBase* GfxDeviceNull::GetDefaultDepthSurface()
{
    return &NullDefaultSurface(false);
}

GfxDeviceNull::GfxDeviceNull(GfxDeviceRenderer renderer) : GfxThreadableDevice(renderer)
{
    InvalidateState();
    SetBackBufferColorDepthSurface(GetDefaultColorSurface(), GetDefaultDepthSurface());
}

GfxDeviceNull::~GfxDeviceNull()
{
    // Its buffers go through this device's DeleteBuffer while it still is
    // one.
    DeleteDynamicVBO();
}

// The records' default descriptions, but for depth, which compares with
// less.
const DeviceBlendState& GfxDeviceNull::GetNullBlendState()
{
    static const DeviceBlendState state = {GfxBlendState()};
    return state;
}

const DeviceDepthState& GfxDeviceNull::GetNullDepthState()
{
    static const DeviceDepthState state = []
    {
        DeviceDepthState made = {GfxDepthState()};
        made.sourceState.depthWrite = true;
        made.sourceState.depthFunc = kFuncLess;
        return made;
    }();
    return state;
}

const DeviceStencilState& GfxDeviceNull::GetNullStencilState()
{
    static const DeviceStencilState state = {GfxStencilState()};
    return state;
}

const DeviceRasterState& GfxDeviceNull::GetNullRasterState()
{
    static const DeviceRasterState state = {GfxRasterState()};
    return state;
}

const DeviceBlendState* GfxDeviceNull::CreateBlendState(const GfxBlendState& state)
{
    (void)state;
    return &GetNullBlendState();
}

const DeviceDepthState* GfxDeviceNull::CreateDepthState(const GfxDepthState& state)
{
    (void)state;
    return &GetNullDepthState();
}

const DeviceStencilState* GfxDeviceNull::CreateStencilState(const GfxStencilState& state)
{
    (void)state;
    return &GetNullStencilState();
}

const DeviceRasterState* GfxDeviceNull::CreateRasterState(const GfxRasterState& state)
{
    (void)state;
    return &GetNullRasterState();
}

GpuProgram* GfxDeviceNull::CreateGpuProgram(ShaderGpuProgramType type, const dynamic_array<uint8_t>& source,
                                            CreateGpuProgramOutput& output)
{
    (void)type;
    (void)source;
    (void)output;
    return KAVEX_NEW(NullGpuProgram, kMemGfxDevice)();
}

GfxBuffer* GfxDeviceNull::CreateBuffer(const GfxBufferDesc& desc, const void* initialData)
{
    (void)initialData;
    GfxBuffer* buffer = KAVEX_NEW(GfxBuffer, kMemGfxDevice)(desc);
    OnCreateBuffer(buffer);
    return buffer;
}

DynamicVBO* GfxDeviceNull::CreateDynamicVBO()
{
    return KAVEX_NEW(GenericDynamicVBO, kMemGfxDevice)(*this, GenericDynamicVBO::kGfxBufferModeDynamic, 0, 0);
}

RectInt GfxDeviceNull::GetViewport() const
{
    return RectInt(0, 0, 1, 1);
}

RectInt GfxDeviceNull::GetScissorRect() const
{
    return RectInt(0, 0, 1, 1);
}

bool GfxDeviceNull::CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba)
{
    (void)x;
    (void)y;
    if (rgba != nullptr && width > 0 && height > 0)
        std::memset(rgba, 0, static_cast<size_t>(width) * static_cast<size_t>(height) * 4u);
    return true;
}

bool GfxDeviceNull::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                                  int destY)
{
    (void)left;
    (void)bottom;
    if (image.GetImageData() == nullptr || image.GetWidth() <= 0 || image.GetHeight() <= 0)
        return true;
    // A format without a pixel size (compressed, unknown) is taken as
    // rows of tightly packed pixels.
    int bytesPerPixel = GetBytesFromTextureFormat(image.GetFormat());
    if (bytesPerPixel == 0)
        bytesPerPixel = image.GetRowBytes() / image.GetWidth();
    const int x0 = std::max(destX, 0);
    const int y0 = std::max(destY, 0);
    const int x1 = static_cast<int>(std::min<int64_t>(int64_t(destX) + width, image.GetWidth()));
    const int y1 = static_cast<int>(std::min<int64_t>(int64_t(destY) + height, image.GetHeight()));
    for (int row = y0; row < y1 && x0 < x1; ++row)
        std::memset(image.GetRowPtr(row) + static_cast<size_t>(x0) * bytesPerPixel, 0,
                    static_cast<size_t>(x1 - x0) * bytesPerPixel);
    return true;
}

void GfxDeviceNull::SetRenderTargetsImpl(const GfxRenderTargetSetup& setup)
{
    m_ActiveColorSurfaceCount = setup.colorCount;
    const int copied = std::clamp(setup.colorCount, 0, kMaxSupportedRenderTargets);
    for (int i = 0; i < kMaxSupportedRenderTargets; ++i)
        m_ActiveColorSurfaces[i] = i < copied ? setup.color[i] : nullptr;
    m_ActiveDepthSurface = setup.depth;
}

RenderSurfaceBase* GfxDeviceNull::GetActiveRenderColorSurface(int index) const
{
    if (index < 0 || index >= kMaxSupportedRenderTargets || m_ActiveColorSurfaces[index] == nullptr)
        return GetDefaultColorSurface();
    return m_ActiveColorSurfaces[index];
}

RenderSurfaceBase* GfxDeviceNull::GetActiveRenderDepthSurface() const
{
    return m_ActiveDepthSurface != nullptr ? m_ActiveDepthSurface : GetDefaultDepthSurface();
}

GfxDevice* CreateNullGfxDevice()
{
    GetGraphicsCaps().InitNull();
    return KAVEX_NEW_AS_ROOT(GfxDeviceNull, kMemGfxDevice, "NullGfxDevice", "")();
}
