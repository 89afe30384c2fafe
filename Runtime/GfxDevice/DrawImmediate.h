#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/VertexData.h"

class GfxDevice;

// Immediate drawing: vertices emitted one at a time, in the style of the
// script API's GL class (begin, normal, colour, texture coordinates,
// vertex, end), written straight into a chunk of the device's dynamic
// buffer and drawn when the chunk is full or the primitive ends.
//
// Lifecycle: idle (no chunk) -> Begin opens a chunk -> vertices are
// appended; every kChunkVertices vertices the chunk is drawn and a new one
// opened -> End draws the last chunk -> idle. When a chunk cannot be had
// the drawer stays idle and further vertices are dropped.
//
// A triangle strip continues across chunks: the new chunk starts with the
// last two vertices of the full one. The other primitives split on their
// own boundaries, since kChunkVertices is a multiple of 2, 3 and 4.
//
// One drawer per device, used on the thread that owns the device.
class DrawImmediate
{
public:
    // The vertex written to the buffer: one interleaved stream of floats.
    struct ImmediateVert
    {
        float position[3];
        float normal[3];
        float color[4];
        float texCoords[4][3];
    };

    enum DrawFlags : uint32_t
    {
        kDrawFlagsNone = 0,
        kDrawSkipShaderCheck = 1u << 0 // draw even without a vertex program
    };

    static constexpr uint32_t kVertexStride = sizeof(ImmediateVert);
    static constexpr uint32_t kChunkVertices = 768;
    static const int kTexCoordUnits = 4;
    // Every channel of ImmediateVert: position to texture coordinate 3.
    static constexpr ShaderChannelMask kAllChannels = 0x7F;
    static const char* const kNoShaderMessage;

    explicit DrawImmediate(GfxDevice& device);
    ~DrawImmediate() {}
    DrawImmediate(const DrawImmediate&) = delete;
    DrawImmediate& operator=(const DrawImmediate&) = delete;

    // Rebuilds the vertex layout (after the device lost its resources).
    void Create();

    // Opens a chunk for the primitive; ignored while one is open.
    // channels: the channels the shader reads; -1 (all bits) is every
    // channel of the vertex. Resets the current vertex.
    void Begin(GfxPrimitiveType primitive, ShaderChannelMask channels, uint32_t flags = kDrawFlagsNone);
    // Opens a new chunk for the stored primitive; whether a chunk is open.
    bool BeginBuffer();
    void Normal(float x, float y, float z);
    void Color(float r, float g, float b, float a);
    // Units other than 0 to 3 are ignored.
    void TexCoord(int unit, float x, float y, float z);
    void TexCoordAll(float x, float y, float z);
    // Completes the current vertex with the position and appends it;
    // nothing without an open chunk.
    void Vertex(float x, float y, float z);
    // Draws the open chunk, if any.
    void End() { FlushBuffer(); }
    // Resets the current vertex to its default.
    void Invalidate();
    // Releases and draws the open chunk (nothing without one); without a
    // vertex program (and without kDrawSkipShaderCheck) logs
    // kNoShaderMessage and discards the vertices instead.
    void FlushBuffer();

    bool IsChunkOpen() const { return m_WritePosition != nullptr; }
    uint32_t GetVertexCount() const { return m_VertexCount; }
    const ImmediateVert& GetCurrentVertex() const { return m_Current; }
    // The layout of ImmediateVert: channels 0 to 6 in stream 0.
    const VertexChannelsInfo& GetVertexFormat() const { return m_VertexFormat; }

    static ImmediateVert DefaultVertex();

private:
    bool OpenChunk();
    void ResetChunk();

    GfxDevice& m_Device;
    ShaderChannelMask m_Channels;
    VertexChannelsInfo m_VertexFormat;
    uint8_t* m_WritePosition; // null while no chunk is open
    DynamicVBOChunkHandle m_Handle;
    ImmediateVert m_Current;
    ImmediateVert m_Saved; // the second-to-last strip vertex of a full chunk
    GfxPrimitiveType m_Primitive;
    uint32_t m_VertexCount;
    uint32_t m_Flags;
};
static_assert(sizeof(DrawImmediate::ImmediateVert) == 88, "an immediate vertex is 22 floats");
