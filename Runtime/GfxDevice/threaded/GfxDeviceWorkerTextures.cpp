#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include <cstring>

#include "Runtime/GfxDevice/threaded/ClientDeviceRenderSurface.h"
#include "Runtime/GfxDevice/threaded/GfxClientOpsPayloads.h"
#include "Runtime/GfxDevice/threaded/GfxThreadedProfilerMarkers.h"

// The render thread's side of texture uploads and copies.

namespace
{
bool IsWorkerUploadByPointer(uint32_t uploadFlags)
{
    return (uploadFlags & kUploadTextureDataByPointer) != 0;
}
} // namespace

bool GfxDeviceWorker::RunTextureCommand(GfxCommand command)
{
    ThreadedStreamBuffer& stream = GetCommandStream();
    GfxThreadableDevice& device = *m_Device;
    switch (command)
    {
        case kGfxCmd_UploadTexture2D:
        {
            PROFILER_AUTO(gGfxUploadTexture);
            const GfxCmdUploadTexture2D r = ReadGfxItem<GfxCmdUploadTexture2D>(stream);
            const void* data = ReadBufferData(stream, r.dataSize, IsWorkerUploadByPointer(r.uploadFlags));
            device.UploadTexture2D(r.texture, static_cast<TextureDimension>(r.dimension),
                                   static_cast<const uint8_t*>(data), static_cast<int>(r.dataSize), r.width, r.height,
                                   r.format, r.mipCount, r.uploadFlags, static_cast<TextureUsageMode>(r.usageMode));
            ReadBufferDataComplete();
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_UploadTextureSubData2D:
        {
            PROFILER_AUTO(gGfxUploadTexture);
            const GfxCmdUploadTextureSubData2D r = ReadGfxItem<GfxCmdUploadTextureSubData2D>(stream);
            const void* data = ReadBufferData(stream, r.dataSize, false);
            device.UploadTextureSubData2D(r.texture, static_cast<const uint8_t*>(data), static_cast<int>(r.dataSize),
                                          r.mipLevel, r.x, r.y, r.width, r.height, r.format);
            ReadBufferDataComplete();
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_UploadTextureCube:
        {
            PROFILER_AUTO(gGfxUploadTexture);
            const GfxCmdUploadTextureCube r = ReadGfxItem<GfxCmdUploadTextureCube>(stream);
            const void* data = ReadBufferData(stream, r.dataSize, IsWorkerUploadByPointer(r.uploadFlags));
            device.UploadTextureCube(r.texture, static_cast<const uint8_t*>(data), static_cast<int>(r.dataSize),
                                     r.faceDataSize, r.size, r.format, r.mipCount, r.uploadFlags);
            ReadBufferDataComplete();
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_UploadTexture3D:
        {
            PROFILER_AUTO(gGfxUploadTexture);
            const GfxCmdUploadTexture3D r = ReadGfxItem<GfxCmdUploadTexture3D>(stream);
            const void* data = ReadBufferData(stream, r.dataSize, IsWorkerUploadByPointer(r.uploadFlags));
            device.UploadTexture3D(r.texture, static_cast<const uint8_t*>(data), static_cast<int>(r.dataSize),
                                   r.width, r.height, r.depth, r.format, r.mipCount, r.uploadFlags);
            ReadBufferDataComplete();
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_UploadTexture2DArray:
        {
            PROFILER_AUTO(gGfxUploadTexture);
            const GfxCmdUploadTexture2DArray r = ReadGfxItem<GfxCmdUploadTexture2DArray>(stream);
            const uint32_t size = r.elementSize * static_cast<uint32_t>(r.sliceCount);
            const void* data = ReadBufferData(stream, size, IsWorkerUploadByPointer(r.uploadFlags));
            device.UploadTexture2DArray(r.texture, static_cast<const uint8_t*>(data), r.elementSize, r.width,
                                        r.height, r.sliceCount, r.format, r.mipCount, r.uploadFlags);
            ReadBufferDataComplete();
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_UploadTextureCubeArray:
        {
            PROFILER_AUTO(gGfxUploadTexture);
            const GfxCmdUploadTextureCubeArray r = ReadGfxItem<GfxCmdUploadTextureCubeArray>(stream);
            const uint32_t size = r.faceDataSize * static_cast<uint32_t>(r.cubeCount) * 6u;
            const void* data = ReadBufferData(stream, size, IsWorkerUploadByPointer(r.uploadFlags));
            device.UploadTextureCubeArray(r.texture, static_cast<const uint8_t*>(data), r.faceDataSize, r.size,
                                          r.cubeCount, r.format, r.mipCount, r.uploadFlags);
            ReadBufferDataComplete();
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_DeleteTexture:
            device.DeleteTexture(ReadGfxItem<TextureID>(stream));
            stream.ReadReleaseData();
            return true;
        case kGfxCmd_GenerateRenderSurfaceMips:
        {
            ClientDeviceRenderSurface* surface = ReadGfxPointer<ClientDeviceRenderSurface*>(stream);
            device.GenerateRenderSurfaceMips(ClientDeviceRenderSurface::GetRealSurface(surface));
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_CreateSparseTexture:
        {
            const GfxCmdCreateSparseTexture r = ReadGfxItem<GfxCmdCreateSparseTexture>(stream);
            const SparseTextureTileSize tile = device.CreateSparseTexture(r.texture, r.width, r.height, r.format,
                                                                          r.mipCount);
            // The result is complete before the waiting client wakes.
            memcpy(r.result, &tile, sizeof(tile));
            Signal();
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_UploadSparseTextureTile:
        {
            const GfxCmdUploadSparseTextureTile r = ReadGfxItem<GfxCmdUploadSparseTextureTile>(stream);
            const void* data = r.dataSize != 0 ? ReadBufferData(stream, r.dataSize, false) : nullptr;
            device.UploadSparseTextureTile(r.texture, r.tileX, r.tileY, r.mipLevel, static_cast<const uint8_t*>(data),
                                           static_cast<int>(r.dataSize), r.dataPitch);
            ReadBufferDataComplete();
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_CopyTexture:
        {
            const TextureID src = ReadGfxItem<TextureID>(stream);
            const TextureID dst = ReadGfxItem<TextureID>(stream);
            device.CopyTexture(src, dst);
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_CopyTextureElementMip:
        {
            const GfxCmdCopyTextureElementMip r = ReadGfxItem<GfxCmdCopyTextureElementMip>(stream);
            device.CopyTexture(r.src, r.srcElement, r.srcMip, r.srcMipCount, r.dst, r.dstElement, r.dstMip,
                               r.dstMipCount);
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_CopyTextureRegion:
        {
            const GfxCmdCopyTextureRegion r = ReadGfxItem<GfxCmdCopyTextureRegion>(stream);
            device.CopyTexture(r.src, r.srcElement, r.srcMip, r.srcMipCount, r.srcX, r.srcY, r.srcWidth, r.srcHeight,
                               r.dst, r.dstElement, r.dstMip, r.dstMipCount, r.dstX, r.dstY);
            stream.ReadReleaseData();
            return true;
        }
        default:
            return false;
    }
}
