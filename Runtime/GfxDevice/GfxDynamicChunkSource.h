#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/Graphics/Mesh/VertexData.h"

class VertexDeclaration;

// A chunk of the device's per-frame dynamic buffer as its users hold it:
// where to write vertices and 16-bit indices, and which chunk of which
// frame it is (chunkId kNoChunk: none). Copied freely.
struct DynamicChunkHandle
{
    static const uint32_t kNoChunk = 0xFFFFFFFFu;

    void* vertexData = nullptr;
    void* indexData = nullptr;
    uint32_t chunkId = kNoChunk;
    uint32_t frameIndex = 0; // the buffer's own word; users only reset it

    bool HasChunk() const { return chunkId != kNoChunk; }
};

// What the immediate drawer and the geometry jobs ask of the dynamic
// buffer: request a chunk, commit what was written, draw it. The device's
// dynamic buffer serves them; tests hand in their own source to see the
// traffic. Called on the thread that owns the device, except ReleaseChunk
// of a pure-threaded device's geometry jobs, which runs on a worker.
class DynamicChunkSource
{
public:
    virtual ~DynamicChunkSource() {}
    // Room for vertexCount vertices of `stride` bytes and indexCount
    // indices; false (both pointers null) when none could be had.
    virtual bool GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, GfxPrimitiveType primitive,
                          DynamicChunkHandle* handle) = 0;
    // Commits the counts actually written; the chunk may then be drawn.
    virtual void ReleaseChunk(DynamicChunkHandle& handle, uint32_t vertexCount, uint32_t indexCount) = 0;
    // Draws the whole released chunk once.
    virtual void DrawChunk(const DynamicChunkHandle& handle, ShaderChannelMask shaderChannels,
                           ShaderChannelMask sourceChannels, VertexDeclaration* declaration) = 0;
    // Whether the handle names a chunk of the buffer's current frame.
    virtual bool IsHandleValid(const DynamicChunkHandle& handle) const { return handle.HasChunk(); }
};
