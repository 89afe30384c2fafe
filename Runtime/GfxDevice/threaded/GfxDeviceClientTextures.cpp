#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include "Runtime/GfxDevice/threaded/ClientDeviceRenderSurface.h"
#include "Runtime/GfxDevice/threaded/GfxClientOpsPayloads.h"
#include "Runtime/Logging/Assertions.h"

// The client's texture uploads and copies. Textures are named by their
// identifiers, so nothing needs wrapping; what is decided here is how the
// pixels cross (by address, streamed, or inline while recording) and that a
// recording holding an upload or a copy is never replayed. Uploads and
// copies record whenever the client is threaded, even while the calling
// thread owns the real device, so they stay in order with the ring.

namespace
{
uint32_t ClientUploadByteCount(size_t bytes)
{
    // Sizes travel as 32-bit fields; a texture of 4 GiB cannot be uploaded.
    Assert(bytes <= UINT32_MAX);
    return static_cast<uint32_t>(bytes);
}

bool IsUploadByPointer(uint32_t uploadFlags)
{
    return (uploadFlags & kUploadTextureDataByPointer) != 0;
}
} // namespace

bool GfxDeviceClient::RecordsTextureWork() const
{
    return m_Threaded || m_Serialize;
}

void GfxDeviceClient::UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* data, int dataSize,
                                      int width, int height, int32_t format, int mipCount, uint32_t uploadFlags,
                                      TextureUsageMode usageMode)
{
    if (!RecordsTextureWork())
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->UploadTexture2D(texture, dimension, data, dataSize, width, height, format, mipCount,
                                          uploadFlags, usageMode);
        return;
    }
    m_CurrentContext->notReusable = true;
    GfxCmdUploadTexture2D record;
    record.texture = texture;
    record.dimension = dimension;
    record.dataSize = ClientUploadByteCount(static_cast<size_t>(dataSize));
    record.width = width;
    record.height = height;
    record.format = format;
    record.mipCount = mipCount;
    record.uploadFlags = uploadFlags;
    record.usageMode = usageMode;
    WriteCommand(kGfxCmd_UploadTexture2D);
    WriteItem(record);
    WriteBufferData(data, record.dataSize, IsUploadByPointer(uploadFlags));
}

void GfxDeviceClient::UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int mipLevel, int x,
                                             int y, int width, int height, int32_t format)
{
    if (!RecordsTextureWork())
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->UploadTextureSubData2D(texture, data, dataSize, mipLevel, x, y, width, height, format);
        return;
    }
    m_CurrentContext->notReusable = true;
    GfxCmdUploadTextureSubData2D record;
    record.texture = texture;
    record.dataSize = ClientUploadByteCount(static_cast<size_t>(dataSize));
    record.mipLevel = mipLevel;
    record.x = x;
    record.y = y;
    record.width = width;
    record.height = height;
    record.format = format;
    WriteCommand(kGfxCmd_UploadTextureSubData2D);
    WriteItem(record);
    // Sub-rectangles come from scratch memory of the caller: never kept.
    WriteBufferData(data, record.dataSize, false);
}

void GfxDeviceClient::UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize,
                                        int size, int32_t format, int mipCount, uint32_t uploadFlags)
{
    if (!RecordsTextureWork())
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->UploadTextureCube(texture, data, dataSize, faceDataSize, size, format, mipCount,
                                            uploadFlags);
        return;
    }
    m_CurrentContext->notReusable = true;
    GfxCmdUploadTextureCube record;
    record.texture = texture;
    record.dataSize = ClientUploadByteCount(static_cast<size_t>(dataSize));
    record.faceDataSize = faceDataSize;
    record.size = size;
    record.format = format;
    record.mipCount = mipCount;
    record.uploadFlags = uploadFlags;
    WriteCommand(kGfxCmd_UploadTextureCube);
    WriteItem(record);
    WriteBufferData(data, record.dataSize, IsUploadByPointer(uploadFlags));
}

void GfxDeviceClient::UploadTexture3D(TextureID texture, const uint8_t* data, int dataSize, int width, int height,
                                      int depth, int32_t format, int mipCount, uint32_t uploadFlags)
{
    if (!RecordsTextureWork())
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->UploadTexture3D(texture, data, dataSize, width, height, depth, format, mipCount,
                                          uploadFlags);
        return;
    }
    m_CurrentContext->notReusable = true;
    GfxCmdUploadTexture3D record;
    record.texture = texture;
    record.dataSize = ClientUploadByteCount(static_cast<size_t>(dataSize));
    record.width = width;
    record.height = height;
    record.depth = depth;
    record.format = format;
    record.mipCount = mipCount;
    record.uploadFlags = uploadFlags;
    WriteCommand(kGfxCmd_UploadTexture3D);
    WriteItem(record);
    WriteBufferData(data, record.dataSize, IsUploadByPointer(uploadFlags));
}

void GfxDeviceClient::UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t elementSize, int width,
                                           int height, int sliceCount, int32_t format, int mipCount,
                                           uint32_t uploadFlags)
{
    if (!RecordsTextureWork())
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->UploadTexture2DArray(texture, data, elementSize, width, height, sliceCount, format,
                                               mipCount, uploadFlags);
        return;
    }
    Assert(sliceCount >= 0);
    m_CurrentContext->notReusable = true;
    GfxCmdUploadTexture2DArray record;
    record.texture = texture;
    record.elementSize = ClientUploadByteCount(elementSize);
    record.width = width;
    record.height = height;
    record.sliceCount = sliceCount;
    record.format = format;
    record.mipCount = mipCount;
    record.uploadFlags = uploadFlags;
    WriteCommand(kGfxCmd_UploadTexture2DArray);
    WriteItem(record);
    WriteBufferData(data, ClientUploadByteCount(elementSize * static_cast<size_t>(sliceCount)),
                    IsUploadByPointer(uploadFlags));
}

void GfxDeviceClient::UploadTextureCubeArray(TextureID texture, const uint8_t* data, size_t faceDataSize, int size,
                                             int cubeCount, int32_t format, int mipCount, uint32_t uploadFlags)
{
    if (!RecordsTextureWork())
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->UploadTextureCubeArray(texture, data, faceDataSize, size, cubeCount, format, mipCount,
                                                 uploadFlags);
        return;
    }
    Assert(cubeCount >= 0);
    m_CurrentContext->notReusable = true;
    GfxCmdUploadTextureCubeArray record;
    record.texture = texture;
    record.faceDataSize = ClientUploadByteCount(faceDataSize);
    record.size = size;
    record.cubeCount = cubeCount;
    record.format = format;
    record.mipCount = mipCount;
    record.uploadFlags = uploadFlags;
    WriteCommand(kGfxCmd_UploadTextureCubeArray);
    WriteItem(record);
    WriteBufferData(data, ClientUploadByteCount(faceDataSize * static_cast<size_t>(cubeCount) * 6),
                    IsUploadByPointer(uploadFlags));
}

void GfxDeviceClient::DeleteTexture(TextureID texture)
{
    // Render jobs may still sample the texture.
    GfxDeviceWaitForAllRenderJobsToComplete();
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->DeleteTexture(texture);
        return;
    }
    WriteCommand(kGfxCmd_DeleteTexture);
    WriteItem(texture);
}

void GfxDeviceClient::GenerateRenderSurfaceMips(RenderSurfaceBase* surface)
{
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->GenerateRenderSurfaceMips(ClientDeviceRenderSurface::GetRealSurface(surface));
        return;
    }
    WriteCommand(kGfxCmd_GenerateRenderSurfaceMips);
    WritePointer(static_cast<ClientDeviceRenderSurface*>(surface));
}

SparseTextureTileSize GfxDeviceClient::CreateSparseTexture(TextureID texture, int width, int height, int32_t format,
                                                           int mipCount)
{
    m_CurrentContext->notReusable = true;
    // A recording runs later, when the caller's result slot is long gone:
    // the creation goes to the live queue (threaded) or to the device at
    // once (single-threaded), as GPU programs do.
    const bool recording = IsRecording();
    if (!m_Serialize || (recording && !m_Threaded))
    {
        if (m_RealDevice == nullptr)
            return SparseTextureTileSize();
        return m_RealDevice->CreateSparseTexture(texture, width, height, format, mipCount);
    }
    SparseTextureTileSize result; // (1, 1) until the render thread answers
    ThreadedStreamBuffer* const current = m_CommandQueue;
    if (recording)
        m_CommandQueue = m_DisplayListStack[0].commandQueue;
    GfxCmdCreateSparseTexture record;
    record.texture = texture;
    record.width = width;
    record.height = height;
    record.format = format;
    record.mipCount = mipCount;
    record.result = &result;
    WriteCommand(kGfxCmd_CreateSparseTexture);
    WriteItem(record);
    Publish();
    m_CommandQueue = current;
    WaitForSignal();
    return result;
}

void GfxDeviceClient::UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mipLevel,
                                              const uint8_t* data, int dataSize, int dataPitch)
{
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->UploadSparseTextureTile(texture, tileX, tileY, mipLevel, data, dataSize, dataPitch);
        return;
    }
    m_CurrentContext->notReusable = true;
    GfxCmdUploadSparseTextureTile record;
    record.texture = texture;
    record.tileX = tileX;
    record.tileY = tileY;
    record.mipLevel = mipLevel;
    record.dataSize = data != nullptr && dataSize > 0 ? static_cast<uint32_t>(dataSize) : 0;
    record.dataPitch = dataPitch;
    WriteCommand(kGfxCmd_UploadSparseTextureTile);
    WriteItem(record);
    if (record.dataSize != 0)
        WriteBufferData(data, record.dataSize, false);
}

void GfxDeviceClient::CopyTexture(TextureID src, TextureID dst)
{
    if (!RecordsTextureWork())
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->CopyTexture(src, dst);
        return;
    }
    m_CurrentContext->notReusable = true;
    WriteCommand(kGfxCmd_CopyTexture);
    WriteItem(src);
    WriteItem(dst);
}

void GfxDeviceClient::CopyTexture(TextureID src, int srcElement, int srcMip, int srcMipCount, TextureID dst,
                                  int dstElement, int dstMip, int dstMipCount)
{
    if (!RecordsTextureWork())
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->CopyTexture(src, srcElement, srcMip, srcMipCount, dst, dstElement, dstMip, dstMipCount);
        return;
    }
    m_CurrentContext->notReusable = true;
    const GfxCmdCopyTextureElementMip record = {src,        srcElement, srcMip, srcMipCount,
                                                dst,        dstElement, dstMip, dstMipCount};
    WriteCommand(kGfxCmd_CopyTextureElementMip);
    WriteItem(record);
}

void GfxDeviceClient::CopyTexture(TextureID src, int srcElement, int srcMip, int srcMipCount, int srcX, int srcY,
                                  int srcWidth, int srcHeight, TextureID dst, int dstElement, int dstMip,
                                  int dstMipCount, int dstX, int dstY)
{
    if (!RecordsTextureWork())
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->CopyTexture(src, srcElement, srcMip, srcMipCount, srcX, srcY, srcWidth, srcHeight, dst,
                                      dstElement, dstMip, dstMipCount, dstX, dstY);
        return;
    }
    m_CurrentContext->notReusable = true;
    const GfxCmdCopyTextureRegion record = {src,       srcElement, srcMip,     srcMipCount, srcX,
                                            srcY,      srcWidth,   srcHeight,  dst,         dstElement,
                                            dstMip,    dstMipCount, dstX,      dstY};
    WriteCommand(kGfxCmd_CopyTextureRegion);
    WriteItem(record);
}
