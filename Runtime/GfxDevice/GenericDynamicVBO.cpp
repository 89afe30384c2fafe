#include "Runtime/GfxDevice/GenericDynamicVBO.h"

#include <algorithm>

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Logging/Assertions.h"

namespace
{
const size_t kReservedChunks = 64;
const size_t kReservedBuffers = 8;

// The chunk records of every generic buffer: main-thread frames alternate
// between the first two, render-thread chunks use the third.
dynamic_array<GenericDynamicVBOChunk>* ChunkArrays()
{
    static dynamic_array<GenericDynamicVBOChunk> arrays[3] = {dynamic_array<GenericDynamicVBOChunk>(kMemDynamicArray),
                                                              dynamic_array<GenericDynamicVBOChunk>(kMemDynamicArray),
                                                              dynamic_array<GenericDynamicVBOChunk>(kMemDynamicArray)};
    return arrays;
}
const size_t kRenderThreadChunkArray = 2;

dynamic_array<GenericDynamicVBOChunk>& ChunkArrayOf(const DynamicVBOChunkHandle& handle)
{
    if ((handle.frameIndex & DynamicVBOChunkHandle::kRenderThreadFrameBit) != 0)
        return ChunkArrays()[kRenderThreadChunkArray];
    return ChunkArrays()[handle.frameIndex & 1];
}

uint32_t NextPowerOfTwo(uint32_t value)
{
    uint32_t power = 1;
    while (power < value && power != 0x80000000u)
        power <<= 1;
    return power < value ? value : power;
}

uint32_t RoundUp(uint32_t value, uint32_t multiple)
{
    return multiple == 0 ? value : (value + multiple - 1) / multiple * multiple;
}
} // namespace

GenericDynamicVBO::GenericDynamicVBO(GfxDevice& device, BufferMode mode, uint32_t minVertexBufferSize,
                                     uint32_t minIndexBufferSize, bool deviceDrawsQuads)
    : DynamicVBO(deviceDrawsQuads), m_Device(device), m_BufferMode(mode), m_VertexBuffers(kMemDefault),
      m_IndexBuffers(kMemDefault), m_MinVertexBufferSize(minVertexBufferSize), m_MinIndexBufferSize(minIndexBufferSize)
{
    m_VertexBuffers.reserve(kReservedBuffers);
    m_IndexBuffers.reserve(kReservedBuffers);
    for (size_t i = 0; i < 3; ++i)
    {
        dynamic_array<GenericDynamicVBOChunk>& chunks = ChunkArrays()[i];
        if (chunks.capacity() == 0)
            chunks.set_memory_label(kMemRenderer);
        chunks.reserve(kReservedChunks);
    }
}

GenericDynamicVBO::~GenericDynamicVBO()
{
    for (GfxBuffer* buffer : m_VertexBuffers)
        m_Device.DeleteBuffer(buffer);
    for (GfxBuffer* buffer : m_IndexBuffers)
        m_Device.DeleteBuffer(buffer);
    m_VertexBuffers.clear();
    m_IndexBuffers.clear();
    // Records of this buffer's chunks name its buffers: none may outlive it.
    for (size_t i = 0; i < 3; ++i)
        ChunkArrays()[i].resize_uninitialized(0);
}

DynamicVBOChunk* GenericDynamicVBO::HandleToChunk(const DynamicVBOChunkHandle& handle, bool grow)
{
    if (handle.chunkId == DynamicVBOChunkHandle::kInvalidChunkId)
        return nullptr;
    dynamic_array<GenericDynamicVBOChunk>& chunks = ChunkArrayOf(handle);
    if (handle.chunkId >= chunks.size())
    {
        // A handle not from this frame's GetChunk has no record.
        if (!grow)
            return nullptr;
        chunks.resize_initialized(handle.chunkId + size_t(1), GenericDynamicVBOChunk(), kResizeDoubling);
    }
    return &chunks[handle.chunkId];
}

void GenericDynamicVBO::SwapBuffers(uint32_t finishedFrame)
{
    DynamicVBO::SwapBuffers(finishedFrame);
    ChunkArrays()[finishedFrame & 1].resize_uninitialized(0);
    ChunkArrays()[kRenderThreadChunkArray].resize_uninitialized(0);
    // Streamed chunks start again at the front of the first buffer. Chunks of
    // their own buffers take the next buffer, so they start again before the
    // first: the chunk at each position meets the buffer it had last frame.
    const int32_t restart = m_BufferMode == kGfxBufferModeDynamic ? -1 : 0;
    if (m_CurrentVertexBuffer != -1)
        m_CurrentVertexBuffer = restart;
    if (m_CurrentIndexBuffer != -1)
        m_CurrentIndexBuffer = restart;
    m_VertexByteOffset = 0;
    m_IndexByteOffset = 0;
}

bool GenericDynamicVBO::EnsureBuffer(size_t index, uint32_t size, uint32_t target, dynamic_array<GfxBuffer*>& buffers)
{
    Assert(index <= buffers.size());
    GfxBuffer* existing = index < buffers.size() ? buffers[index] : nullptr;
    const uint32_t allocationSize = m_BufferMode == kGfxBufferModeDynamic ? size : NextPowerOfTwo(size);
    const bool replace =
        existing != nullptr &&
        (m_BufferMode == kGfxBufferModeDynamic ? existing->GetBufferSize() != size : existing->GetBufferSize() < size);
    if (existing == nullptr || replace)
    {
        GfxBufferDesc desc;
        desc.size = allocationSize;
        desc.target = target;
        desc.usage = m_BufferMode;
        // The device's own buffers stay out of its totals.
        desc.internal = 1;
        if (replace)
            m_Device.DeleteBuffer(existing);
        existing = m_Device.CreateBuffer(desc, nullptr);
        if (index < buffers.size())
            buffers[index] = existing;
        else
            buffers.push_back(existing);
    }
    return existing != nullptr && existing->GetBufferSize() >= size;
}

GfxBuffer* GenericDynamicVBO::PlaceChunk(uint32_t bytes, uint32_t alignment, uint32_t minSize, uint32_t target,
                                         dynamic_array<GfxBuffer*>& buffers, int32_t& current, uint32_t& offset)
{
    int32_t index = current;
    if (m_BufferMode == kGfxBufferModeStream)
    {
        if (index == -1)
            index = 0;
        else
        {
            offset = RoundUp(offset, alignment);
            GfxBuffer* buffer = buffers[static_cast<size_t>(index)];
            if (buffer == nullptr || uint64_t(offset) + bytes >= buffer->GetBufferSize())
            {
                ++index;
                offset = 0;
            }
        }
    }
    else
    {
        ++index;
        offset = 0;
    }
    current = index;
    if (!EnsureBuffer(static_cast<size_t>(index), std::max(minSize, bytes), target, buffers))
        return nullptr;
    return buffers[static_cast<size_t>(index)];
}

void* GenericDynamicVBO::AllocateVB(uint32_t bytes, DynamicVBOChunkHandle& handle)
{
    GenericDynamicVBOChunk* chunk = static_cast<GenericDynamicVBOChunk*>(HandleToChunk(handle, false));
    Assert(chunk != nullptr);
    GfxBuffer* buffer = PlaceChunk(bytes, chunk->stride, m_MinVertexBufferSize, kGfxBufferTargetVertex, m_VertexBuffers,
                                   m_CurrentVertexBuffer, m_VertexByteOffset);
    chunk->vertexBuffer = buffer;
    if (buffer == nullptr)
        return nullptr;
    return m_Device.BeginBufferWrite(buffer, m_VertexByteOffset, bytes);
}

void* GenericDynamicVBO::AllocateIB(uint32_t bytes, DynamicVBOChunkHandle& handle)
{
    GenericDynamicVBOChunk* chunk = static_cast<GenericDynamicVBOChunk*>(HandleToChunk(handle, false));
    Assert(chunk != nullptr);
    GfxBuffer* buffer = PlaceChunk(bytes, chunk->stride, m_MinIndexBufferSize, kGfxBufferTargetIndex, m_IndexBuffers,
                                   m_CurrentIndexBuffer, m_IndexByteOffset);
    chunk->indexBuffer = buffer;
    if (buffer == nullptr)
        return nullptr;
    return m_Device.BeginBufferWrite(buffer, m_IndexByteOffset, bytes);
}

void GenericDynamicVBO::ReleaseChunkInternal(const DynamicVBOChunkHandle& handle, uint32_t vertices, uint32_t indices)
{
    GenericDynamicVBOChunk* chunk = static_cast<GenericDynamicVBOChunk*>(HandleToChunk(handle, false));
    if (chunk == nullptr)
        return;
    const uint32_t vertexBytes = chunk->stride * vertices;
    const uint32_t indexBytes = 2 * indices;
    chunk->vertexByteOffset = m_VertexByteOffset;
    m_VertexByteOffset += vertexBytes;
    chunk->indexByteOffset = m_IndexByteOffset;
    m_IndexByteOffset += indexBytes;
    if (chunk->vertexBuffer != nullptr)
        m_Device.EndBufferWrite(chunk->vertexBuffer, vertexBytes);
    if (chunk->indexBuffer != nullptr)
        m_Device.EndBufferWrite(chunk->indexBuffer, indexBytes);
}

void GenericDynamicVBO::DrawChunkInternal(const DynamicVBOChunkHandle& handle, ShaderChannelMask shaderChannels,
                                          ShaderChannelMask sourceChannels, VertexDeclaration* declaration,
                                          DrawBuffersRange* ranges, int rangeCount, uint32_t stride)
{
    (void)sourceChannels;
    const GenericDynamicVBOChunk* chunk = static_cast<const GenericDynamicVBOChunk*>(HandleToChunk(handle, false));
    if (chunk == nullptr || stride == 0)
        return;
    for (int i = 0; i < rangeCount; ++i)
    {
        DrawBuffersRange& range = ranges[i];
        if (chunk->indexBuffer != nullptr)
        {
            range.firstIndexByte += chunk->indexByteOffset;
            range.baseVertex = (range.baseVertex + chunk->vertexByteOffset + stride - 1) / stride;
        }
        else
            range.firstVertex = (range.firstVertex + chunk->vertexByteOffset + stride - 1) / stride;
    }
    VertexStreamSource stream;
    stream.buffer = chunk->vertexBuffer;
    stream.stride = stride;
    m_Device.DrawBuffers(chunk->indexBuffer, &stream, 1, ranges, rangeCount, declaration, shaderChannels);
}
