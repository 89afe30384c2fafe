#include "Runtime/GfxDevice/GfxDeviceStats.h"

#include "Runtime/Misc/SystemInfo.h"

int GetPrimitiveCount(int count, int primitiveType)
{
    switch (primitiveType)
    {
        case kPrimitiveTriangles:
            return count / 3;
        case kPrimitiveTriangleStrip:
            return count - 2;
        case kPrimitiveQuads:
            return count / 4 * 2;
        case kPrimitiveLines:
            return count / 2;
        case kPrimitiveLineStrip:
            return count - 1;
        case kPrimitivePoints:
            return count;
        default:
            return 0;
    }
}

GfxDeviceStats::GfxDeviceStats()
{
    // Called here, so the base's version runs; a derived record's own runs
    // once it is constructed.
    SetScreenParams(64, 64, 4, 4, 4);
}

void GfxDeviceStats::SetScreenParams(int width, int height, int colorBytes, int depthBytes, int extraBytes)
{
    m_ScreenWidth = width;
    m_ScreenHeight = height;
    const int counts[3] = {depthBytes, colorBytes, extraBytes};
    for (int i = 0; i < 3; ++i)
        if (counts[i] >= 0)
            m_BytesPerPixel[i] = counts[i];
    const int64_t perPixel = int64_t(m_BytesPerPixel[0]) + m_BytesPerPixel[1] + m_BytesPerPixel[2];
    m_ScreenBytes = int64_t(m_ScreenWidth) * m_ScreenHeight * perPixel;
}

void GfxDeviceStats::ResetFrame()
{
    m_State.Reset();
    m_Draw.Reset();
    m_Client.Reset();
    for (uint32_t& counter : m_Extra)
        counter = 0;
    m_ClientFrameTime = 0.0f;
    m_RenderFrameTime = 0.0f;
}

void GfxDeviceStats::ResetClientStats()
{
    m_Client.Reset();
    m_ClientFrameTime = 0.0f;
}

void GfxDeviceStats::BeginFrameStats()
{
    m_Enabled = true;
    m_FrameStartTime = systeminfo::GetStartupClockTime();
}

void GfxDeviceStats::EndClientFrameStats()
{
    m_Enabled = false;
    m_ClientFrameTime += static_cast<float>(systeminfo::GetStartupClockTime() - m_FrameStartTime);
}

void GfxDeviceStats::SubtractClientFrameTime(float seconds)
{
    m_ClientFrameTime = m_ClientFrameTime > seconds ? m_ClientFrameTime - seconds : 0.0f;
}

void GfxDeviceStats::EndRenderFrameStats()
{
    m_Enabled = false;
    m_RenderFrameTime += static_cast<float>(systeminfo::GetStartupClockTime() - m_FrameStartTime);
}

void GfxDeviceStats::AddDrawCall()
{
    if (m_Enabled)
        ++m_Draw.calls;
}

void GfxDeviceStats::AddDrawRange(int primitiveType, int count, int vertexCount, int instanceCount)
{
    if (!m_Enabled)
        return;
    const uint32_t primitives = static_cast<uint32_t>(GetPrimitiveCount(count, primitiveType)) * instanceCount;
    ++m_Draw.batches;
    m_Draw.primitives += primitives;
    m_Draw.drawnPrimitives += primitives;
    m_Draw.vertices += static_cast<uint32_t>(vertexCount) * instanceCount;
}

void GfxDeviceStats::AddBatch(BatchStats DrawStats::*kind, int objects, int primitives, int vertices)
{
    if (!m_Enabled)
        return;
    BatchStats& batch = m_Draw.*kind;
    ++batch.batches;
    batch.objects += objects;
    batch.primitives += primitives;
    batch.vertices += vertices;
}

void GfxDeviceStats::AddUploadVB(uint32_t bytes)
{
    if (!m_Enabled)
        return;
    m_State.vertexUploadBytes += bytes;
    ++m_State.vertexUploads;
}

void GfxDeviceStats::AddUploadIB(uint32_t bytes)
{
    if (!m_Enabled)
        return;
    m_State.indexUploadBytes += bytes;
    ++m_State.indexUploads;
}

void GfxDeviceStats::AddRenderTargetChange()
{
    if (m_Enabled)
        ++m_State.renderTargetChanges;
}

void GfxDeviceStats::AddUsedTexture(TextureID texture)
{
    if (m_Enabled)
        m_Draw.usedTextures.insert(texture);
}

void GfxDeviceStats::AccumulateUsedTextureUsage()
{
    m_Draw.usedTextureCount += static_cast<uint32_t>(m_Draw.usedTextures.size());
    // The memory each texture takes comes from the memory profiler, which
    // relates no memory to texture ids yet.
    m_Draw.usedTextures.clear();
}

void GfxDeviceStats::CopyAllDrawStats(const GfxDeviceStats& other)
{
    if (&other == this)
        return;
    m_State = other.m_State;
    m_Draw = other.m_Draw;
    for (int i = 0; i < kExtraCounterCount; ++i)
        m_Extra[i] = other.m_Extra[i];
    m_RenderFrameTime = other.m_RenderFrameTime;
}

void GfxDeviceStats::CopyClientStats(const GfxDeviceStats& other)
{
    m_Client = other.m_Client;
    m_ClientFrameTime = other.m_ClientFrameTime;
}
