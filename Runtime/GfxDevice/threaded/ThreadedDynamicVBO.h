#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

class GfxDeviceClient;
struct ThreadedVertexDeclaration;

// The payload records of the dynamic buffer's commands, each one item.
// The handle holds two pointers, so both take their natural 64-bit size.

// ReleaseChunk (10120); then the vertices (vertexCount * stride bytes) and,
// with indices, the 16-bit indices, each as a streamed block.
struct GfxCmdReleaseChunk
{
    DynamicVBOChunkHandle handle;
    uint32_t stride;
    int32_t primitive; // GfxPrimitiveType
    uint32_t vertexCount;
    uint32_t indexCount;
};
static_assert(sizeof(GfxCmdReleaseChunk) == 40, "ReleaseChunk record (32 with 4-byte pointers)");

// DrawChunk (10121); then drawCount DrawParams as one inline array. No
// draws: the whole chunk with its own counts.
struct GfxCmdDrawChunk
{
    uint32_t shaderChannels;
    uint32_t sourceChannels;
    ThreadedVertexDeclaration* declaration;
    DynamicVBOChunkHandle handle;
    uint32_t drawCount;
};
static_assert(sizeof(GfxCmdDrawChunk) == 48, "DrawChunk record (32 with 4-byte pointers)");
static_assert(sizeof(DynamicVBO::DrawParams) == 20, "DrawParams: five words");

// The dynamic buffer a client hands out (GfxDeviceClient::CreateDynamicVBO).
// Serializing, the caller writes into scratch memory of the client's
// thread; ReleaseChunk ships what was written through the command stream,
// where the render thread copies it into a chunk of the real device's
// dynamic buffer, and DrawChunk records the draws of that chunk. Not
// serializing, every operation goes to the real device's buffer at once.
// The client's m_Serialize decides at each call.
//
// A chunk released with no vertices, or with indices reserved of which
// none were written, is dropped; so are its draws. A draw without draw
// records draws the last released chunk whole.
//
// Thread contract: the thread that records through the client (the owner
// thread); the scratch memory is the caller's between GetChunk and
// ReleaseChunk only.
class ThreadedDynamicVBO : public DynamicVBO
{
public:
    explicit ThreadedDynamicVBO(GfxDeviceClient& client);
    ~ThreadedDynamicVBO() override;

    bool GetChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices, GfxPrimitiveType primitive,
                  DynamicVBOChunkHandle* handle) override;
    void ReleaseChunk(DynamicVBOChunkHandle& handle, uint32_t vertexCount, uint32_t indexCount) override;
    void DrawChunk(const DynamicVBOChunkHandle& handle, ShaderChannelMask shaderChannels,
                   ShaderChannelMask sourceChannels, VertexDeclaration* declaration, const DrawParams* params = nullptr,
                   int paramCount = 0) override;
    // Publishes and waits for the render thread to catch up (debugging).
    void DoLockstep();

    // An asynchronous command on a reserve client records from its job
    // thread.
    void SetOwnerThread(ThreadId thread) { m_OwnerThread = thread; }
    ThreadId GetOwnerThread() const { return m_OwnerThread; }

protected:
    // The scratch memory is the only room: no device buffers.
    void* AllocateVB(uint32_t bytes, DynamicVBOChunkHandle& handle) override;
    void* AllocateIB(uint32_t bytes, DynamicVBOChunkHandle& handle) override;
    void DrawChunkInternal(const DynamicVBOChunkHandle& handle, ShaderChannelMask shaderChannels,
                           ShaderChannelMask sourceChannels, VertexDeclaration* declaration, DrawBuffersRange* ranges,
                           int rangeCount, uint32_t stride) override;
    void ReleaseChunkInternal(const DynamicVBOChunkHandle& handle, uint32_t vertices, uint32_t indices) override;

private:
    void FreeScratch();

    GfxDeviceClient& m_Client;
    dynamic_array<uint8_t, 32> m_VertexScratch;  // kMemTempAlloc
    dynamic_array<uint16_t, 32> m_IndexScratch; // kMemTempAlloc
    uint32_t m_ChunkStride = 0;
    GfxPrimitiveType m_ChunkPrimitive = kPrimitiveTriangles;
    bool m_ChunkHasIndexRoom = false; // the last GetChunk reserved indices
    uint32_t m_ReleasedVertexCount = 0;
    uint32_t m_ReleasedIndexCount = 0;
    bool m_LastChunkValid = false;
    ThreadId m_OwnerThread;
};

// The device declaration a client declaration stands for, made by `device`
// from the client's channel layout (the device keeps it); null for null.
class GfxDevice;
VertexDeclaration* ResolveThreadedVertexDeclaration(GfxDevice& device, VertexDeclaration* clientDeclaration);
