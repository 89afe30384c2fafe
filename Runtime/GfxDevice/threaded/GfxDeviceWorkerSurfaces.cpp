#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/threaded/ClientDeviceRenderSurface.h"
#include "Runtime/GfxDevice/threaded/GfxThreadedProfilerMarkers.h"
#include "Runtime/Math/Color.h"

// The render thread's side of render surfaces and targets: every client
// surface in a payload is resolved to the real surface the render thread
// made for it before the device sees it.

namespace
{
RenderSurfaceBase* WorkerRealOf(ClientDeviceRenderSurface* surface)
{
    return ClientDeviceRenderSurface::GetRealSurface(surface);
}

// The creation fields of the client's copy go to the real surface.
void WorkerCopyDescriptionToReal(ClientDeviceRenderSurface* client)
{
    if (client != nullptr && client->internalHandle != nullptr)
        *client->internalHandle = static_cast<const RenderSurfaceBase&>(*client);
}

// A failed creation is reported in both surfaces' flags.
void WorkerMarkCreationFailed(ClientDeviceRenderSurface* client)
{
    client->flags |= kSurfaceCreateNeverUsed;
    if (client->internalHandle != nullptr)
        client->internalHandle->flags |= kSurfaceCreateNeverUsed;
}
} // namespace

bool GfxDeviceWorker::RunSurfaceCommand(GfxCommand command)
{
    ThreadedStreamBuffer& stream = GetCommandStream();
    GfxThreadableDevice& device = *m_Device;
    switch (command)
    {
        case kGfxCmd_AllocRenderSurface:
        {
            ClientDeviceRenderSurface* surface = ReadGfxPointer<ClientDeviceRenderSurface*>(stream);
            const bool color = ReadGfxBool(stream);
            surface->internalHandle = device.AllocRenderSurface(color);
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_DeallocRenderSurface:
        {
            ClientDeviceRenderSurface* surface = ReadGfxPointer<ClientDeviceRenderSurface*>(stream);
            if (surface->internalHandle != nullptr)
                device.DeallocRenderSurface(surface->internalHandle);
            KAVEX_DELETE(surface, kMemGfxThread);
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_CopyRenderSurfaceDesc:
        {
            ClientDeviceRenderSurface* dst = ReadGfxPointer<ClientDeviceRenderSurface*>(stream);
            ClientDeviceRenderSurface* src = ReadGfxPointer<ClientDeviceRenderSurface*>(stream);
            if (WorkerRealOf(dst) != nullptr && WorkerRealOf(src) != nullptr)
                device.CopyRenderSurfaceDesc(*WorkerRealOf(dst), *WorkerRealOf(src));
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_CreateColorRenderSurfacePlatform:
        case kGfxCmd_CreateDepthRenderSurfacePlatform:
        {
            ClientDeviceRenderSurface* surface = ReadGfxPointer<ClientDeviceRenderSurface*>(stream);
            const int32_t format = ReadGfxItem<int32_t>(stream);
            WorkerCopyDescriptionToReal(surface);
            bool created = false;
            if (surface->internalHandle != nullptr)
                created = command == kGfxCmd_CreateColorRenderSurfacePlatform
                              ? device.CreateColorRenderSurfacePlatform(surface->internalHandle, format)
                              : device.CreateDepthRenderSurfacePlatform(surface->internalHandle,
                                                                        static_cast<DepthBufferFormat>(format));
            if (!created)
                WorkerMarkCreationFailed(surface);
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_AliasRenderSurfacePlatform:
        {
            ClientDeviceRenderSurface* surface = ReadGfxPointer<ClientDeviceRenderSurface*>(stream);
            const TextureID previous = ReadGfxItem<TextureID>(stream);
            WorkerCopyDescriptionToReal(surface);
            if (WorkerRealOf(surface) != nullptr)
                device.AliasRenderSurfacePlatform(WorkerRealOf(surface), previous);
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_DestroyRenderSurfacePlatform:
        {
            ClientDeviceRenderSurface* surface = ReadGfxPointer<ClientDeviceRenderSurface*>(stream);
            if (WorkerRealOf(surface) != nullptr)
                device.DestroyRenderSurfacePlatform(WorkerRealOf(surface));
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_SwitchColorRenderSurfaceOutOfFastMemoryPlatform:
        case kGfxCmd_SwitchDepthRenderSurfaceOutOfFastMemoryPlatform:
        {
            ClientDeviceRenderSurface* surface = ReadGfxPointer<ClientDeviceRenderSurface*>(stream);
            const bool copyContents = ReadGfxBool(stream);
            if (WorkerRealOf(surface) != nullptr)
            {
                if (command == kGfxCmd_SwitchColorRenderSurfaceOutOfFastMemoryPlatform)
                    device.SwitchColorRenderSurfaceOutOfFastMemoryPlatform(WorkerRealOf(surface), copyContents);
                else
                    device.SwitchDepthRenderSurfaceOutOfFastMemoryPlatform(WorkerRealOf(surface), copyContents);
            }
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_SwitchColorRenderSurfaceIntoFastMemoryPlatform:
        {
            ClientDeviceRenderSurface* surface = ReadGfxPointer<ClientDeviceRenderSurface*>(stream);
            const SurfaceUsage usage = static_cast<SurfaceUsage>(ReadGfxItem<int32_t>(stream));
            const uint32_t flags = ReadGfxItem<uint32_t>(stream);
            const bool copyContents = ReadGfxBool(stream);
            const float residency = ReadGfxItem<float>(stream);
            if (WorkerRealOf(surface) != nullptr)
                device.SwitchColorRenderSurfaceIntoFastMemoryPlatform(WorkerRealOf(surface), usage, flags, copyContents,
                                                                      residency);
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_SwitchDepthRenderSurfaceIntoFastMemoryPlatform:
        {
            ClientDeviceRenderSurface* surface = ReadGfxPointer<ClientDeviceRenderSurface*>(stream);
            const bool sampleable = ReadGfxBool(stream);
            const SurfaceUsage usage = static_cast<SurfaceUsage>(ReadGfxItem<int32_t>(stream));
            const uint32_t flags = ReadGfxItem<uint32_t>(stream);
            const bool copyContents = ReadGfxBool(stream);
            const float residency = ReadGfxItem<float>(stream);
            if (WorkerRealOf(surface) != nullptr)
                device.SwitchDepthRenderSurfaceIntoFastMemoryPlatform(WorkerRealOf(surface), sampleable, usage, flags,
                                                                      copyContents, residency);
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_DiscardContents:
        {
            RenderSurfaceBase* real = WorkerRealOf(ReadGfxPointer<ClientDeviceRenderSurface*>(stream));
            if (real != nullptr)
                device.DiscardContents(real);
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_SetSurfaceFlags:
        {
            ClientDeviceRenderSurface* surface = ReadGfxPointer<ClientDeviceRenderSurface*>(stream);
            const uint32_t flags = ReadGfxItem<uint32_t>(stream);
            if (WorkerRealOf(surface) != nullptr)
                device.SetSurfaceFlags(WorkerRealOf(surface), flags);
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_SetRenderTargets:
        {
            PROFILER_AUTO(gGfxSetRenderTarget);
            GfxRenderTargetSetup setup = ReadGfxItem<GfxRenderTargetSetup>(stream);
            const int count = setup.colorCount < 0 ? 0
                              : setup.colorCount > kMaxSupportedRenderTargets ? kMaxSupportedRenderTargets
                                                                               : setup.colorCount;
            for (int i = 0; i < count; ++i)
            {
                RenderSurfaceBase* real = WorkerRealOf(static_cast<ClientDeviceRenderSurface*>(setup.color[i]));
                setup.color[i] = real != nullptr ? real : device.GetBackBufferColorSurface();
            }
            // Past the count nothing is bound; no client pointer is passed on.
            for (int i = count; i < kMaxSupportedRenderTargets; ++i)
                setup.color[i] = nullptr;
            RenderSurfaceBase* depth = WorkerRealOf(static_cast<ClientDeviceRenderSurface*>(setup.depth));
            setup.depth = depth != nullptr ? depth : device.GetBackBufferDepthSurface();
            device.SetRenderTargets(setup);
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_Clear:
        {
            const GfxCmdClear r = ReadGfxItem<GfxCmdClear>(stream);
            device.Clear(r.clearFlags, ColorRGBAf(r.color[0], r.color[1], r.color[2], r.color[3]), r.depth,
                         r.stencil);
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_RenderTargetBarrier:
            device.RenderTargetBarrier();
            return true;
        case kGfxCmd_ResolveColorSurface:
        {
            ClientDeviceRenderSurface* src = ReadGfxPointer<ClientDeviceRenderSurface*>(stream);
            ClientDeviceRenderSurface* dst = ReadGfxPointer<ClientDeviceRenderSurface*>(stream);
            device.ResolveColorSurface(WorkerRealOf(src), WorkerRealOf(dst));
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_ResolveDepthIntoTexture:
        {
            ClientDeviceRenderSurface* color = ReadGfxPointer<ClientDeviceRenderSurface*>(stream);
            ClientDeviceRenderSurface* depth = ReadGfxPointer<ClientDeviceRenderSurface*>(stream);
            device.ResolveDepthIntoTexture(WorkerRealOf(color), WorkerRealOf(depth));
            stream.ReadReleaseData();
            return true;
        }
        default:
            return false;
    }
}
