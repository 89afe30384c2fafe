#pragma once

#include "Runtime/GfxDevice/DynamicVBO.h"

class GfxBuffer;
class GfxDevice;

// A chunk of a GenericDynamicVBO: where its vertices and indices went.
struct GenericDynamicVBOChunk : DynamicVBOChunk
{
    GfxBuffer* vertexBuffer = nullptr;
    GfxBuffer* indexBuffer = nullptr;
    uint32_t vertexByteOffset = 0; // fixed at release
    uint32_t indexByteOffset = 0;
};

// The dynamic buffer over a device's ordinary buffers (the OpenGL and null
// devices). Mode kGfxBufferModeDynamic (1): every chunk in a buffer of its
// own of exactly its size, reused by the chunk at the same position in the
// next frames while the size stays. Mode kGfxBufferModeStream (2): chunks
// appended into shared buffers of power-of-two sizes (at least the
// minimum), each mapped over its own range only.
//
// Chunk records live in arrays shared by every generic buffer: two for the
// main thread's frames (frame & 1), one for the render thread's, emptied by
// the swap that ends their frame. One thread (the device's) uses a buffer.
class GenericDynamicVBO : public DynamicVBO
{
public:
    enum BufferMode : uint32_t
    {
        kGfxBufferModeDynamic = 1,
        kGfxBufferModeStream = 2
    };

    GenericDynamicVBO(GfxDevice& device, BufferMode mode, uint32_t minVertexBufferSize, uint32_t minIndexBufferSize,
                      bool deviceDrawsQuads = false);
    // Deletes every buffer through the device.
    ~GenericDynamicVBO() override;

    void SwapBuffers(uint32_t finishedFrame) override;
    DynamicVBOChunk* HandleToChunk(const DynamicVBOChunkHandle& handle, bool grow) override;

    size_t GetVertexBufferCount() const { return m_VertexBuffers.size(); }
    size_t GetIndexBufferCount() const { return m_IndexBuffers.size(); }
    GfxBuffer* GetVertexBuffer(size_t index) const { return m_VertexBuffers[index]; }
    GfxBuffer* GetIndexBuffer(size_t index) const { return m_IndexBuffers[index]; }

protected:
    void* AllocateVB(uint32_t bytes, DynamicVBOChunkHandle& handle) override;
    void* AllocateIB(uint32_t bytes, DynamicVBOChunkHandle& handle) override;
    void DrawChunkInternal(const DynamicVBOChunkHandle& handle, ShaderChannelMask shaderChannels,
                           ShaderChannelMask sourceChannels, VertexDeclaration* declaration, DrawBuffersRange* ranges,
                           int rangeCount, uint32_t stride) override;
    void ReleaseChunkInternal(const DynamicVBOChunkHandle& handle, uint32_t vertices, uint32_t indices) override;

private:
    // Picks the buffer of the next bytes for the record (advancing current
    // and offset) and makes sure it holds size bytes; null when the device
    // gave none big enough.
    GfxBuffer* PlaceChunk(uint32_t bytes, uint32_t alignment, uint32_t minSize, uint32_t target,
                          dynamic_array<GfxBuffer*>& buffers, int32_t& current, uint32_t& offset);
    // Makes buffers[index] a buffer of (at least) size bytes; whether it is.
    bool EnsureBuffer(size_t index, uint32_t size, uint32_t target, dynamic_array<GfxBuffer*>& buffers);

    GfxDevice& m_Device;
    BufferMode m_BufferMode;
    dynamic_array<GfxBuffer*> m_VertexBuffers;
    dynamic_array<GfxBuffer*> m_IndexBuffers;
    uint32_t m_VertexByteOffset = 0;
    uint32_t m_IndexByteOffset = 0;
    int32_t m_CurrentVertexBuffer = -1;
    int32_t m_CurrentIndexBuffer = -1;
    uint32_t m_MinVertexBufferSize;
    uint32_t m_MinIndexBufferSize;
};
