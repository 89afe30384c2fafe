#include "Runtime/GfxDevice/DrawImmediate.h"

#include <cstddef>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Logging/LogAssert.h"

const char* const DrawImmediate::kNoShaderMessage = "GL.End requires material.SetPass before!";

namespace
{
// Primitives made of `vertices` vertices; quads are counted as quads.
uint32_t ImmediatePrimitiveCount(GfxPrimitiveType primitive, uint32_t vertices)
{
    switch (primitive)
    {
    case kPrimitiveTriangles:
        return vertices / 3;
    case kPrimitiveTriangleStrip:
        return vertices > 2 ? vertices - 2 : 0;
    case kPrimitiveQuads:
        return vertices / 4;
    case kPrimitiveLines:
        return vertices / 2;
    case kPrimitiveLineStrip:
        return vertices > 1 ? vertices - 1 : 0;
    case kPrimitivePoints:
        return vertices;
    }
    return 0;
}

void SetChannel(VertexChannelsInfo& info, ShaderChannel channel, size_t offset, uint8_t dimension)
{
    ChannelInfo& c = info.GetChannel(channel);
    c.stream = 0;
    c.offset = static_cast<uint8_t>(offset);
    c.format = kVertexFormatFloat;
    c.dimension = dimension;
}
} // namespace

DrawImmediate::ImmediateVert DrawImmediate::DefaultVertex()
{
    ImmediateVert v;
    std::memset(&v, 0, sizeof(v));
    for (float& c : v.color)
        c = 1.0f;
    return v;
}

DrawImmediate::DrawImmediate(GfxDevice& device)
    : m_Device(device), m_Channels(0), m_WritePosition(nullptr), m_Current(DefaultVertex()),
      m_Saved(DefaultVertex()), m_Primitive(kPrimitiveTriangles), m_VertexCount(0), m_Flags(kDrawFlagsNone)
{
    Create();
}

void DrawImmediate::Create()
{
    m_VertexFormat = VertexChannelsInfo();
    SetChannel(m_VertexFormat, kShaderChannelVertex, offsetof(ImmediateVert, position), 3);
    SetChannel(m_VertexFormat, kShaderChannelNormal, offsetof(ImmediateVert, normal), 3);
    SetChannel(m_VertexFormat, kShaderChannelColor, offsetof(ImmediateVert, color), 4);
    for (int unit = 0; unit < kTexCoordUnits; ++unit)
        SetChannel(m_VertexFormat, static_cast<ShaderChannel>(kShaderChannelTexCoord0 + unit),
                   offsetof(ImmediateVert, texCoords) + unit * sizeof(m_Current.texCoords[0]), 3);
}

bool DrawImmediate::OpenChunk()
{
    DynamicVBO* source = m_Device.GetDynamicVBO();
    m_Handle = DynamicVBOChunkHandle();
    m_WritePosition = nullptr;
    m_VertexCount = 0;
    if (source == nullptr || !source->GetChunk(kVertexStride, kChunkVertices, 0, m_Primitive, &m_Handle) ||
        m_Handle.vertexData == nullptr)
    {
        m_Handle = DynamicVBOChunkHandle();
        return false;
    }
    m_WritePosition = static_cast<uint8_t*>(m_Handle.vertexData);
    return true;
}

void DrawImmediate::Begin(GfxPrimitiveType primitive, ShaderChannelMask channels, uint32_t flags)
{
    if (IsChunkOpen())
        return;
    m_Channels = channels == static_cast<ShaderChannelMask>(-1) ? kAllChannels : channels;
    m_Primitive = primitive;
    m_Flags = flags;
    OpenChunk();
    Invalidate();
}

bool DrawImmediate::BeginBuffer()
{
    return OpenChunk();
}

void DrawImmediate::Normal(float x, float y, float z)
{
    m_Current.normal[0] = x;
    m_Current.normal[1] = y;
    m_Current.normal[2] = z;
}

void DrawImmediate::Color(float r, float g, float b, float a)
{
    m_Current.color[0] = r;
    m_Current.color[1] = g;
    m_Current.color[2] = b;
    m_Current.color[3] = a;
}

void DrawImmediate::TexCoord(int unit, float x, float y, float z)
{
    if (unit < 0 || unit >= kTexCoordUnits)
        return;
    m_Current.texCoords[unit][0] = x;
    m_Current.texCoords[unit][1] = y;
    m_Current.texCoords[unit][2] = z;
}

void DrawImmediate::TexCoordAll(float x, float y, float z)
{
    for (int unit = 0; unit < kTexCoordUnits; ++unit)
        TexCoord(unit, x, y, z);
}

void DrawImmediate::Invalidate()
{
    m_Current = DefaultVertex();
}

void DrawImmediate::Vertex(float x, float y, float z)
{
    if (!IsChunkOpen())
        return;
    m_Current.position[0] = x;
    m_Current.position[1] = y;
    m_Current.position[2] = z;
    std::memcpy(m_WritePosition, &m_Current, kVertexStride);
    m_WritePosition += kVertexStride;
    ++m_VertexCount;
    if (m_VertexCount == kChunkVertices - 1 && m_Primitive == kPrimitiveTriangleStrip)
        m_Saved = m_Current;
    if (m_VertexCount < kChunkVertices)
        return;

    FlushBuffer();
    if (!OpenChunk())
        return;
    if (m_Primitive == kPrimitiveTriangleStrip)
    {
        // The strip goes on from its last edge.
        std::memcpy(m_WritePosition, &m_Saved, kVertexStride);
        std::memcpy(m_WritePosition + kVertexStride, &m_Current, kVertexStride);
        m_WritePosition += 2 * kVertexStride;
        m_VertexCount = 2;
    }
}

void DrawImmediate::ResetChunk()
{
    m_Handle = DynamicVBOChunkHandle();
    m_WritePosition = nullptr;
    m_VertexCount = 0;
}

void DrawImmediate::FlushBuffer()
{
    if (!IsChunkOpen())
        return;
    DynamicVBO* source = m_Device.GetDynamicVBO();
    const uint32_t primitives = ImmediatePrimitiveCount(m_Primitive, m_VertexCount);
    bool shaderReady = true;
    if ((m_Flags & kDrawSkipShaderCheck) == 0 && !m_Device.IsShaderActive(kShaderVertex))
    {
        ErrorString(kNoShaderMessage);
        shaderReady = false;
    }
    // The declaration of the layout's channels that the shader reads.
    VertexChannelsInfo declared = m_VertexFormat;
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
        if ((m_Channels & (1u << channel)) == 0)
            declared.GetChannel(channel) = ChannelInfo();
    VertexDeclaration* declaration = m_Device.GetVertexDeclaration(declared);

    if (source != nullptr)
    {
        source->ReleaseChunk(m_Handle, m_VertexCount, 0);
        if (primitives > 0 && shaderReady)
            source->DrawChunk(m_Handle, m_Channels, kAllChannels, declaration);
    }
    ResetChunk();
}

// ---------------------------------------------------------------------------
// The device's drawer

void GfxDevice::DrawImmediateDeleter::operator()(DrawImmediate* drawer) const
{
    KAVEX_DELETE(drawer, kMemGfxDevice);
}

DrawImmediate& GfxDevice::GetDrawImmediate()
{
    if (m_DrawImmediate == nullptr)
        m_DrawImmediate.reset(KAVEX_NEW(DrawImmediate, kMemGfxDevice)(*this));
    return *m_DrawImmediate;
}

void GfxDevice::ImmediateVertex(float x, float y, float z)
{
    GetDrawImmediate().Vertex(x, y, z);
}

void GfxDevice::ImmediateNormal(float x, float y, float z)
{
    GetDrawImmediate().Normal(x, y, z);
}

void GfxDevice::ImmediateColor(float r, float g, float b, float a)
{
    GetDrawImmediate().Color(r, g, b, a);
}

void GfxDevice::ImmediateTexCoordAll(float x, float y, float z)
{
    GetDrawImmediate().TexCoordAll(x, y, z);
}

void GfxDevice::ImmediateTexCoord(int unit, float x, float y, float z)
{
    GetDrawImmediate().TexCoord(unit, x, y, z);
}

void GfxDevice::ImmediateBegin(GfxPrimitiveType primitive, ShaderChannelMask channels)
{
    GetDrawImmediate().Begin(primitive, channels);
}

void GfxDevice::ImmediateEnd()
{
    GetDrawImmediate().End();
}
