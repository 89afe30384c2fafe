#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Threads/AtomicOps.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

class VertexDeclaration;

// A chunk of the dynamic buffer as its caller holds it. A default handle
// has no chunk.
struct DynamicVBOChunkHandle
{
    static const uint32_t kInvalidChunkId = 0xFFFFFFFFu;
    // Bit 31 of frameIndex: the chunk belongs to a render-thread buffer.
    static const uint32_t kRenderThreadFrameBit = 0x80000000u;

    void* vertexData = nullptr; // where the caller writes the vertices
    void* indexData = nullptr;  // where the caller writes the 16-bit indices
    uint32_t chunkId = kInvalidChunkId;
    uint32_t frameIndex = 0; // low 31 bits: the frame of the chunk
};

// The fields of a chunk record the base reads and writes; an
// implementation's records begin with them.
struct DynamicVBOChunk
{
    bool indexed = false;
    uint32_t stride = 0;      // bytes per vertex
    uint32_t vertexCount = 0; // requested, then written
    uint32_t indexCount = 0;  // requested, then written
    int32_t primitive = -1;   // GfxPrimitiveType; -1 in a fresh record
};

// The device's per-frame dynamic vertex and index buffer: geometry made
// anew every frame goes into chunks of it, discarded at the end of the
// frame.
//
// Protocol: GetChunk with the room needed (false: skip the geometry); write
// at most that much through the handle's pointers; ReleaseChunk with what
// was written, before the next chunk is asked of the same buffer (write
// positions advance only at release, so two open chunks would overlap);
// then DrawChunk any number of times in the same frame. A handle kept from
// an earlier frame is given a new chunk by GetChunk; one of the current
// frame keeps its id (and abandons its earlier reservation).
//
// Frames: the main thread ends each frame with NextFrame, which restarts
// the chunk ids; the buffer's own thread ends it with SwapBuffers, which
// brings the render-thread counters to the same frame. Chunk ids are
// handed out with atomic adds; everything else belongs to the buffer's
// thread (the device's).
//
// Quads: a device that cannot draw them gets quad chunks as indexed
// triangle lists, translated at release.
class DynamicVBO
{
public:
    // One draw of a chunk: vertexOffset (bytes) and indexOffset (bytes) are
    // added to the chunk's own offsets.
    struct DrawParams
    {
        uint32_t stride;
        uint32_t vertexOffset;
        uint32_t vertexCount;
        uint32_t indexOffset;
        uint32_t indexCount;
    };

    // deviceDrawsQuads: the device draws kPrimitiveQuads itself. The
    // buffer counts render-thread frames when made off the main thread.
    explicit DynamicVBO(bool deviceDrawsQuads = false);
    virtual ~DynamicVBO();
    DynamicVBO(const DynamicVBO&) = delete;
    DynamicVBO& operator=(const DynamicVBO&) = delete;

    // Reserves room for vertexCount vertices of stride bytes and indexCount
    // 16-bit indices and fills the handle's pointers; false (both pointers
    // null, nothing reserved) when the room could not be had.
    virtual bool GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, GfxPrimitiveType primitive,
                          DynamicVBOChunkHandle* handle);
    // Commits the counts written (at most those reserved).
    virtual void ReleaseChunk(DynamicVBOChunkHandle& handle, uint32_t actualVertices, uint32_t actualIndices);
    // Draws the chunk once per params entry, or once whole without params.
    // Nothing for a chunk without vertices, or indexed without indices.
    virtual void DrawChunk(const DynamicVBOChunkHandle& handle, ShaderChannelMask shaderChannels,
                           ShaderChannelMask sourceChannels, VertexDeclaration* declaration,
                           const DrawParams* params = nullptr, int paramCount = 0);
    // Ends finishedFrame on the buffer's thread.
    virtual void SwapBuffers(uint32_t finishedFrame);
    // The record of the handle's chunk, grown into existence with grow;
    // null where the buffer keeps none.
    virtual DynamicVBOChunk* HandleToChunk(const DynamicVBOChunkHandle& handle, bool grow)
    {
        (void)handle;
        (void)grow;
        return nullptr;
    }

    // Ends the main thread's frame: chunk ids start again at 0. Returns the
    // frame just finished. Main thread, once per frame.
    static uint32_t NextFrame();
    // A new chunk id of the current frame of this buffer's thread.
    DynamicVBOChunkHandle AllocateHandle();
    // Whether the handle has a chunk of the current frame of this buffer's
    // thread.
    bool IsHandleValid(const DynamicVBOChunkHandle& handle) const;
    bool IsRenderThreadBuffer() const { return m_RenderThread; }
    bool DeviceDrawsQuads() const { return m_DeviceDrawsQuads; }

    static uint32_t GetFrameIndex();
    static uint32_t GetRenderThreadFrameIndex();

protected:
    // Room for the handle's chunk: the write pointer, or null.
    virtual void* AllocateVB(uint32_t bytes, DynamicVBOChunkHandle& handle) = 0;
    virtual void* AllocateIB(uint32_t bytes, DynamicVBOChunkHandle& handle) = 0;
    // Draws ranges made by DrawChunk (offsets relative to the chunk).
    virtual void DrawChunkInternal(const DynamicVBOChunkHandle& handle, ShaderChannelMask shaderChannels,
                                   ShaderChannelMask sourceChannels, VertexDeclaration* declaration,
                                   DrawBuffersRange* ranges, int rangeCount, uint32_t stride) = 0;
    // Fixes the chunk's place and ends its writes.
    virtual void ReleaseChunkInternal(const DynamicVBOChunkHandle& handle, uint32_t vertices, uint32_t indices) = 0;

    static volatile Kavex::atomic_word s_FrameIndex;
    static volatile Kavex::atomic_word s_CurrentChunkId;
    static volatile Kavex::atomic_word s_RenderThreadFrameIndex;
    static volatile Kavex::atomic_word s_CurrentRenderThreadChunkId;

private:
    static void WaitForGeometryJobs();
    // Writes the quad chunk's triangle indices into index room of the
    // buffer and makes it an indexed triangle chunk.
    void FillQuadIndexBuffer(DynamicVBOChunkHandle& handle, DynamicVBOChunk& chunk);
    bool EmulatesQuads(const DynamicVBOChunk& chunk) const
    {
        return chunk.primitive == kPrimitiveQuads && !m_DeviceDrawsQuads;
    }

    // The caller's quad indices until release (kMemTempAlloc).
    dynamic_array<uint16_t> m_QuadIndices;
    bool m_RenderThread;
    bool m_DeviceDrawsQuads;
};

// Writes 6 * (count / 4) triangle indices to destination: each quad a, b,
// c, d of source (or of the implicit 0, 1, 2, ... when source is null)
// becomes a, b, c and a, c, d. A trailing partial quad is dropped; nothing
// else is written, so with a count below 4 both may be null.
void TranslateQuadIndexBufferToTriangleList(uint16_t* destination, const uint16_t* source, size_t count);
