#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include <set>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/GfxDevice/threaded/ClientDeviceRenderSurface.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/Format.h"

// The client's render surfaces and render targets. Client surfaces are
// handed out at once; the real surfaces behind them are made and freed by
// the real device in command order. The active targets are kept here, so
// every render-target query is answered without the render thread.

namespace
{
// Client surfaces are freed by the render thread when threaded, so they
// live in graphics-thread memory.
const size_t kClientSurfaceAlignment = 16;

ClientDeviceRenderSurface* AsClientSurface(RenderSurfaceBase* surface)
{
    return static_cast<ClientDeviceRenderSurface*>(surface);
}

RenderSurfaceBase* ClientRealOf(RenderSurfaceBase* surface)
{
    return ClientDeviceRenderSurface::GetRealSurface(surface);
}

// The creation fields the real surface takes from the client's copy: the
// common description, not the real device's own part.
void ClientCopyDescriptionToReal(const RenderSurfaceBase* client)
{
    RenderSurfaceBase* real = ClientRealOf(const_cast<RenderSurfaceBase*>(client));
    if (real != nullptr)
        *real = *client;
}

const char kDimensionMismatchMessage[] = "Dimensions of color surface does not match dimensions of depth surface";
const char kNoProfilerPath[] = "<run with profiler for info>";

// The repeating warning is written once per distinct text; clients of job
// threads may draw at the same time.
bool FirstTimeLogged(const core::string& text)
{
    static Mutex s_Mutex;
    static std::set<core::string> s_Logged;
    Mutex::AutoLock lock(s_Mutex);
    return s_Logged.insert(text).second;
}

// The names of the calling thread's active profiler samples at depths 3, 2
// and 1. The profiler keeps no per-thread sample stack in this build.
core::string ActiveProfilerPath()
{
    return core::string(kNoProfilerPath);
}

void SetClientUnresolveState(RenderSurfaceBase* surface, int32_t state)
{
    if (surface != nullptr)
        AsClientSurface(surface)->unresolveState = state;
}
} // namespace

bool GfxDeviceClient::IsTrackingUnresolves() const
{
    return m_Stats.IsEnabled();
}

RenderSurfaceBase* GfxDeviceClient::AllocRenderSurface(bool colorSurface)
{
    ClientDeviceRenderSurface* surface =
        KAVEX_NEW_ALIGNED(ClientDeviceRenderSurface, kMemGfxThread, kClientSurfaceAlignment)();
    surface->samples = 1;
    surface->dim = kTexDim2D;
    surface->colorSurface = colorSurface;
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            surface->internalHandle = m_RealDevice->AllocRenderSurface(colorSurface);
        return surface;
    }
    WriteCommand(kGfxCmd_AllocRenderSurface);
    WritePointer(surface);
    WriteBool(colorSurface);
    return surface;
}

void GfxDeviceClient::DestroyRenderSurface(RenderSurfaceBase*& surface)
{
    if (surface == nullptr)
        return;
    if (surface != m_BackBufferColor && surface != m_BackBufferDepth && !surface->backBuffer)
    {
        EndAsyncJobFrame();
        DestroyRenderSurfacePlatform(surface);
        DeallocRenderSurface(surface);
    }
    surface = nullptr;
}

void GfxDeviceClient::DeallocRenderSurface(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr && ClientRealOf(surface) != nullptr)
            m_RealDevice->DeallocRenderSurface(ClientRealOf(surface));
        KAVEX_DELETE(AsClientSurface(surface), kMemGfxThread);
        return;
    }
    // The render thread frees both, after every earlier command used them.
    WriteCommand(kGfxCmd_DeallocRenderSurface);
    WritePointer(AsClientSurface(surface));
}

size_t GfxDeviceClient::RenderSurfaceStructMemorySize(bool colorSurface) const
{
    (void)colorSurface;
    return sizeof(ClientDeviceRenderSurface);
}

void GfxDeviceClient::CopyRenderSurfaceDesc(RenderSurfaceBase& dst, const RenderSurfaceBase& src)
{
    ClientDeviceRenderSurface& clientDst = static_cast<ClientDeviceRenderSurface&>(dst);
    const ClientDeviceRenderSurface& clientSrc = static_cast<const ClientDeviceRenderSurface&>(src);
    static_cast<RenderSurfaceBase&>(clientDst) = clientSrc;
    clientDst.depthFormat = clientSrc.depthFormat;
    clientDst.unresolveState = clientSrc.unresolveState;
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr && clientDst.internalHandle != nullptr && clientSrc.internalHandle != nullptr)
            m_RealDevice->CopyRenderSurfaceDesc(*clientDst.internalHandle, *clientSrc.internalHandle);
        return;
    }
    WriteCommand(kGfxCmd_CopyRenderSurfaceDesc);
    WritePointer(&clientDst);
    WritePointer(const_cast<ClientDeviceRenderSurface*>(&clientSrc));
}

bool GfxDeviceClient::CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, int32_t format)
{
    if (!m_Serialize)
    {
        if (m_RealDevice == nullptr || ClientRealOf(surface) == nullptr)
            return true;
        ClientCopyDescriptionToReal(surface);
        const bool created = m_RealDevice->CreateColorRenderSurfacePlatform(ClientRealOf(surface), format);
        if (!created)
            ClientRealOf(surface)->flags |= kSurfaceCreateNeverUsed;
        return created;
    }
    // A failure is marked in both surfaces' flags by the render thread.
    WriteCommand(kGfxCmd_CreateColorRenderSurfacePlatform);
    WritePointer(AsClientSurface(surface));
    WriteItem<int32_t>(format);
    return true;
}

bool GfxDeviceClient::CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, DepthBufferFormat format)
{
    if (!m_Serialize)
    {
        if (m_RealDevice == nullptr || ClientRealOf(surface) == nullptr)
            return true;
        ClientCopyDescriptionToReal(surface);
        const bool created = m_RealDevice->CreateDepthRenderSurfacePlatform(ClientRealOf(surface), format);
        if (!created)
            ClientRealOf(surface)->flags |= kSurfaceCreateNeverUsed;
        return created;
    }
    WriteCommand(kGfxCmd_CreateDepthRenderSurfacePlatform);
    WritePointer(AsClientSurface(surface));
    WriteItem<int32_t>(format);
    return true;
}

void GfxDeviceClient::AliasRenderSurfacePlatform(RenderSurfaceBase* surface, TextureID previous)
{
    if (!m_Serialize)
    {
        if (m_RealDevice == nullptr || ClientRealOf(surface) == nullptr)
            return;
        ClientCopyDescriptionToReal(surface);
        m_RealDevice->AliasRenderSurfacePlatform(ClientRealOf(surface), previous);
        return;
    }
    WriteCommand(kGfxCmd_AliasRenderSurfacePlatform);
    WritePointer(AsClientSurface(surface));
    WriteItem(previous);
}

void GfxDeviceClient::DestroyRenderSurfacePlatform(RenderSurfaceBase* surface)
{
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr && ClientRealOf(surface) != nullptr)
            m_RealDevice->DestroyRenderSurfacePlatform(ClientRealOf(surface));
        return;
    }
    WriteCommand(kGfxCmd_DestroyRenderSurfacePlatform);
    WritePointer(AsClientSurface(surface));
}

void GfxDeviceClient::SwitchColorRenderSurfaceOutOfFastMemoryPlatform(RenderSurfaceBase* surface, bool copyContents)
{
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr && ClientRealOf(surface) != nullptr)
            m_RealDevice->SwitchColorRenderSurfaceOutOfFastMemoryPlatform(ClientRealOf(surface), copyContents);
        return;
    }
    WriteCommand(kGfxCmd_SwitchColorRenderSurfaceOutOfFastMemoryPlatform);
    WritePointer(AsClientSurface(surface));
    WriteBool(copyContents);
}

void GfxDeviceClient::SwitchDepthRenderSurfaceOutOfFastMemoryPlatform(RenderSurfaceBase* surface, bool copyContents)
{
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr && ClientRealOf(surface) != nullptr)
            m_RealDevice->SwitchDepthRenderSurfaceOutOfFastMemoryPlatform(ClientRealOf(surface), copyContents);
        return;
    }
    WriteCommand(kGfxCmd_SwitchDepthRenderSurfaceOutOfFastMemoryPlatform);
    WritePointer(AsClientSurface(surface));
    WriteBool(copyContents);
}

void GfxDeviceClient::SwitchColorRenderSurfaceIntoFastMemoryPlatform(RenderSurfaceBase* surface, SurfaceUsage usage,
                                                                     uint32_t flags, bool copyContents,
                                                                     float residency)
{
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr && ClientRealOf(surface) != nullptr)
            m_RealDevice->SwitchColorRenderSurfaceIntoFastMemoryPlatform(ClientRealOf(surface), usage, flags,
                                                                          copyContents, residency);
        return;
    }
    WriteCommand(kGfxCmd_SwitchColorRenderSurfaceIntoFastMemoryPlatform);
    WritePointer(AsClientSurface(surface));
    WriteItem<int32_t>(usage);
    WriteItem<uint32_t>(flags);
    WriteBool(copyContents);
    WriteItem(residency);
}

void GfxDeviceClient::SwitchDepthRenderSurfaceIntoFastMemoryPlatform(RenderSurfaceBase* surface, bool sampleable,
                                                                     SurfaceUsage usage, uint32_t flags,
                                                                     bool copyContents, float residency)
{
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr && ClientRealOf(surface) != nullptr)
            m_RealDevice->SwitchDepthRenderSurfaceIntoFastMemoryPlatform(ClientRealOf(surface), sampleable, usage, flags,
                                                                          copyContents, residency);
        return;
    }
    WriteCommand(kGfxCmd_SwitchDepthRenderSurfaceIntoFastMemoryPlatform);
    WritePointer(AsClientSurface(surface));
    WriteBool(sampleable);
    WriteItem<int32_t>(usage);
    WriteItem<uint32_t>(flags);
    WriteBool(copyContents);
    WriteItem(residency);
}

void GfxDeviceClient::DiscardContents(RenderSurfaceBase*& surface)
{
    if (surface == nullptr)
        return;
    ClientDeviceRenderSurface* client = AsClientSurface(surface);
    client->unresolveState = ClientDeviceRenderSurface::kUnresolveNothing;
    client->loadAction = kRenderBufferDontCare;
    if (!m_Serialize)
    {
        RenderSurfaceBase* real = client->internalHandle;
        if (m_RealDevice != nullptr && real != nullptr)
            m_RealDevice->DiscardContents(real);
        return;
    }
    WriteCommand(kGfxCmd_DiscardContents);
    WritePointer(client);
}

void GfxDeviceClient::SetSurfaceFlags(RenderSurfaceBase* surface, uint32_t flags)
{
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr && ClientRealOf(surface) != nullptr)
            m_RealDevice->SetSurfaceFlags(ClientRealOf(surface), flags);
        return;
    }
    WriteCommand(kGfxCmd_SetSurfaceFlags);
    WritePointer(AsClientSurface(surface));
    WriteItem(flags);
}

void GfxDeviceClient::CheckActiveTargetDimensions() const
{
    const RenderSurfaceBase* color = m_ActiveRenderColorSurfaces[0];
    const RenderSurfaceBase* depth = m_ActiveRenderDepthSurface;
    if (color == nullptr || color->backBuffer || depth == nullptr)
        return;
    if (color->width != depth->width || color->height != depth->height)
        ErrorString(kDimensionMismatchMessage);
}

void GfxDeviceClient::BeforeRenderTargetChange(int count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth)
{
    if (!IsTrackingUnresolves())
        return;
    for (int i = 0; i < kMaxSupportedRenderTargets; ++i)
    {
        RenderSurfaceBase* active = m_ActiveRenderColorSurfaces[i];
        if (active == nullptr)
            continue;
        const bool kept = i < count && colors[i] != nullptr && colors[i]->textureID == active->textureID;
        if (!kept && AsClientSurface(active)->unresolveState != ClientDeviceRenderSurface::kUnresolveNothing)
            AsClientSurface(active)->unresolveState = ClientDeviceRenderSurface::kUnresolveLeftWithContents;
    }
    RenderSurfaceBase* activeDepth = m_ActiveRenderDepthSurface;
    if (activeDepth != nullptr && activeDepth != depth &&
        AsClientSurface(activeDepth)->unresolveState != ClientDeviceRenderSurface::kUnresolveNothing)
        AsClientSurface(activeDepth)->unresolveState = ClientDeviceRenderSurface::kUnresolveLeftWithContents;
}

void GfxDeviceClient::AfterRenderTargetChange()
{
    CheckActiveTargetDimensions();
}

void GfxDeviceClient::SetRenderTargetsImpl(const GfxRenderTargetSetup& setup)
{
    const int count = setup.colorCount < 0 ? 0
                      : setup.colorCount > kMaxSupportedRenderTargets ? kMaxSupportedRenderTargets
                                                                       : setup.colorCount;
    BeforeRenderTargetChange(count, setup.color, setup.depth);
    for (int i = 0; i < kMaxSupportedRenderTargets; ++i)
        m_ActiveRenderColorSurfaces[i] = i < count ? setup.color[i] : nullptr;
    m_ActiveRenderDepthSurface = setup.depth;
    m_ActiveRenderTargetCount = count;
    CheckActiveTargetDimensions();

    if (m_Serialize)
    {
        WriteCommand(kGfxCmd_SetRenderTargets);
        WriteItem(setup);
        Publish();
        return;
    }
    if (m_RealDevice == nullptr)
        return;
    GfxRenderTargetSetup real = setup;
    for (int i = 0; i < kMaxSupportedRenderTargets; ++i)
    {
        if (i >= count)
        {
            real.color[i] = nullptr;
            continue;
        }
        RenderSurfaceBase* surface = ClientRealOf(setup.color[i]);
        real.color[i] = surface != nullptr ? surface : m_RealDevice->GetBackBufferColorSurface();
    }
    RenderSurfaceBase* depth = ClientRealOf(setup.depth);
    real.depth = depth != nullptr ? depth : m_RealDevice->GetBackBufferDepthSurface();
    m_RealDevice->SetRenderTargets(real);
}

void GfxDeviceClient::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil)
{
    if (IsTrackingUnresolves())
    {
        if ((clearFlags & kGfxClearColor) != 0)
            for (RenderSurfaceBase* surface : m_ActiveRenderColorSurfaces)
                SetClientUnresolveState(surface, ClientDeviceRenderSurface::kUnresolveCleared);
        if ((clearFlags & (kGfxClearDepth | kGfxClearStencil)) != 0)
            SetClientUnresolveState(m_ActiveRenderDepthSurface, ClientDeviceRenderSurface::kUnresolveCleared);
    }
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->Clear(clearFlags, color, depth, stencil);
        return;
    }
    const GfxCmdClear record = {clearFlags, {color.r, color.g, color.b, color.a}, depth, stencil};
    WriteCommand(kGfxCmd_Clear);
    WriteItem(record);
    Publish();
}

void GfxDeviceClient::RenderTargetBarrier()
{
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->RenderTargetBarrier();
        return;
    }
    WriteCommand(kGfxCmd_RenderTargetBarrier);
}

void GfxDeviceClient::ResolveColorSurface(RenderSurfaceBase* src, RenderSurfaceBase* dst)
{
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->ResolveColorSurface(ClientRealOf(src), ClientRealOf(dst));
        return;
    }
    WriteCommand(kGfxCmd_ResolveColorSurface);
    WritePointer(AsClientSurface(src));
    WritePointer(AsClientSurface(dst));
}

void GfxDeviceClient::ResolveDepthIntoTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->ResolveDepthIntoTexture(ClientRealOf(color), ClientRealOf(depth));
        return;
    }
    WriteCommand(kGfxCmd_ResolveDepthIntoTexture);
    WritePointer(AsClientSurface(color));
    WritePointer(AsClientSurface(depth));
}

void GfxDeviceClient::IgnoreNextUnresolveOnCurrentRenderTarget()
{
    for (RenderSurfaceBase* surface : m_ActiveRenderColorSurfaces)
        SetClientUnresolveState(surface, ClientDeviceRenderSurface::kUnresolveNothing);
    SetClientUnresolveState(m_ActiveRenderDepthSurface, ClientDeviceRenderSurface::kUnresolveNothing);
}

void GfxDeviceClient::IgnoreNextUnresolveOnRS(RenderSurfaceBase* surface)
{
    SetClientUnresolveState(surface, ClientDeviceRenderSurface::kUnresolveNothing);
}

void GfxDeviceClient::ForgetBackBufferUnresolves()
{
    // A presented (or newly counted) frame starts the back buffer afresh.
    SetClientUnresolveState(m_BackBufferColor, ClientDeviceRenderSurface::kUnresolveNothing);
    SetClientUnresolveState(m_BackBufferDepth, ClientDeviceRenderSurface::kUnresolveNothing);
}

void GfxDeviceClient::BeforeDrawCall()
{
    if (!IsTrackingUnresolves())
        return;
    ClientDeviceRenderSurface* reloadedColor = nullptr;
    ClientDeviceRenderSurface* reloadedDepth = nullptr;
    for (RenderSurfaceBase* surface : m_ActiveRenderColorSurfaces)
    {
        if (surface == nullptr)
            continue;
        ClientDeviceRenderSurface* client = AsClientSurface(surface);
        if (client->unresolveState == ClientDeviceRenderSurface::kUnresolveLeftWithContents)
            reloadedColor = client;
        client->unresolveState = ClientDeviceRenderSurface::kUnresolveRendered;
    }
    if (m_ActiveRenderDepthSurface != nullptr)
    {
        ClientDeviceRenderSurface* client = AsClientSurface(m_ActiveRenderDepthSurface);
        if (client->depthFormat != kDepthFormatNone &&
            client->unresolveState == ClientDeviceRenderSurface::kUnresolveLeftWithContents)
            reloadedDepth = client;
        client->unresolveState = ClientDeviceRenderSurface::kUnresolveRendered;
    }
    if (!GetGraphicsCaps().hasTiledGPU || (reloadedColor == nullptr && reloadedDepth == nullptr))
        return;
    const core::string path = ActiveProfilerPath();
    core::string text;
    if (reloadedColor != nullptr)
        text = Format("Tiled GPU perf. warning: RenderTexture %s (%dx%d) was not cleared/discarded, doing %s",
                      reloadedDepth == nullptr ? "color surface " : "", reloadedColor->width, reloadedColor->height,
                      path.c_str());
    else
        text = Format("Tiled GPU perf. warning: RenderTexture depth surface (%dx%d) was not cleared/discarded, "
                      "doing %s",
                      reloadedDepth->width, reloadedDepth->height, path.c_str());
    if (FirstTimeLogged(text))
        DebugStringToFile(text.c_str(), 0, __FILE__, __LINE__, kLogFlagScriptingWarning);
}

RenderSurfaceBase* GfxDeviceClient::GetActiveRenderColorSurface(int index) const
{
    Assert(index >= 0 && index < kMaxSupportedRenderTargets);
    if (index < 0 || index >= kMaxSupportedRenderTargets)
        return nullptr;
    return m_ActiveRenderColorSurfaces[index];
}

int GfxDeviceClient::GetActiveRenderSurfaceWidth() const
{
    const RenderSurfaceBase* color = m_ActiveRenderColorSurfaces[0];
    if (color == nullptr)
        return 0;
    if (color->width != 0)
        return color->width;
    const RenderSurfaceBase* real = ClientRealOf(const_cast<RenderSurfaceBase*>(color));
    return real != nullptr ? real->width : 0;
}

int GfxDeviceClient::GetActiveRenderSurfaceHeight() const
{
    const RenderSurfaceBase* color = m_ActiveRenderColorSurfaces[0];
    if (color == nullptr)
        return 0;
    if (color->height != 0)
        return color->height;
    const RenderSurfaceBase* real = ClientRealOf(const_cast<RenderSurfaceBase*>(color));
    return real != nullptr ? real->height : 0;
}

bool GfxDeviceClient::IsRenderingToBackBuffer() const
{
    return m_ActiveRenderColorSurfaces[0] != nullptr && m_ActiveRenderColorSurfaces[0]->backBuffer;
}

bool GfxDeviceClient::HasActiveRandomWriteTarget() const
{
    return GetGraphicsCaps().maxRandomWrite > 0 && m_RandomWriteTargetActive;
}

bool GfxDeviceClient::IsRenderTargetConfigValid(int width, int height, int32_t format,
                                                DepthBufferFormat depthFormat) const
{
    if (m_RealDevice == nullptr)
        return GfxDevice::IsRenderTargetConfigValid(width, height, format, depthFormat);
    return m_RealDevice->IsRenderTargetConfigValid(width, height, format, depthFormat);
}
