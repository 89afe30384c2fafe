#include "Runtime/GfxDevice/DynamicVBO.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Logging/Assertions.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/Thread.h"

volatile Kavex::atomic_word DynamicVBO::s_FrameIndex = 0;
volatile Kavex::atomic_word DynamicVBO::s_CurrentChunkId = 0;
volatile Kavex::atomic_word DynamicVBO::s_RenderThreadFrameIndex = 0;
volatile Kavex::atomic_word DynamicVBO::s_CurrentRenderThreadChunkId = 0;

namespace
{
const uint32_t kFrameMask = 0x7FFFFFFFu;
// Ranges DrawChunk builds on the stack; more go to a temporary allocation.
const int kStackDrawRanges = 62;
} // namespace

void TranslateQuadIndexBufferToTriangleList(uint16_t* destination, const uint16_t* source, size_t count)
{
    const size_t quads = count / 4;
    for (size_t quad = 0; quad < quads; ++quad)
    {
        const size_t first = quad * 4;
        uint16_t a, b, c, d;
        if (source != nullptr)
        {
            a = source[first];
            b = source[first + 1];
            c = source[first + 2];
            d = source[first + 3];
        }
        else
        {
            a = static_cast<uint16_t>(first);
            b = static_cast<uint16_t>(first + 1);
            c = static_cast<uint16_t>(first + 2);
            d = static_cast<uint16_t>(first + 3);
        }
        uint16_t* out = destination + quad * 6;
        out[0] = a;
        out[1] = b;
        out[2] = c;
        out[3] = a;
        out[4] = c;
        out[5] = d;
    }
}

DynamicVBO::DynamicVBO(bool deviceDrawsQuads)
    : m_QuadIndices(kMemTempAlloc), m_RenderThread(!Thread::CurrentThreadIsMainThread()),
      m_DeviceDrawsQuads(deviceDrawsQuads)
{
}

DynamicVBO::~DynamicVBO()
{
    m_QuadIndices.clear();
}

uint32_t DynamicVBO::GetFrameIndex()
{
    return static_cast<uint32_t>(Kavex::atomic_load_explicit(&s_FrameIndex, Kavex::memory_order_relaxed));
}

uint32_t DynamicVBO::GetRenderThreadFrameIndex()
{
    return static_cast<uint32_t>(Kavex::atomic_load_explicit(&s_RenderThreadFrameIndex, Kavex::memory_order_relaxed));
}

uint32_t DynamicVBO::NextFrame()
{
    Kavex::atomic_store_explicit(&s_CurrentChunkId, 0, Kavex::memory_order_relaxed);
    return static_cast<uint32_t>(Kavex::AtomicIncrement(&s_FrameIndex) - 1);
}

void DynamicVBO::SwapBuffers(uint32_t finishedFrame)
{
    Kavex::atomic_store_explicit(&s_CurrentRenderThreadChunkId, 0, Kavex::memory_order_relaxed);
    Kavex::atomic_store_explicit(&s_RenderThreadFrameIndex, static_cast<Kavex::atomic_word>(finishedFrame + 1),
                                 Kavex::memory_order_relaxed);
}

DynamicVBOChunkHandle DynamicVBO::AllocateHandle()
{
    DynamicVBOChunkHandle handle;
    if (m_RenderThread)
    {
        handle.chunkId = static_cast<uint32_t>(Kavex::AtomicIncrement(&s_CurrentRenderThreadChunkId) - 1);
        handle.frameIndex = GetRenderThreadFrameIndex() | DynamicVBOChunkHandle::kRenderThreadFrameBit;
    }
    else
    {
        handle.chunkId = static_cast<uint32_t>(Kavex::AtomicIncrement(&s_CurrentChunkId) - 1);
        handle.frameIndex = GetFrameIndex() & kFrameMask;
    }
    return handle;
}

bool DynamicVBO::IsHandleValid(const DynamicVBOChunkHandle& handle) const
{
    if (handle.chunkId == DynamicVBOChunkHandle::kInvalidChunkId)
        return false;
    const uint32_t current = m_RenderThread ? GetRenderThreadFrameIndex() : GetFrameIndex();
    return (handle.frameIndex & kFrameMask) == (current & kFrameMask);
}

void DynamicVBO::WaitForGeometryJobs()
{
    // Jobs may still be writing into chunks handed out before they were
    // scheduled: no chunk is handed out or drawn until they are done.
    if (GfxDevice* device = GetUncheckedRealGfxDevice())
        device->PutDynamicVBOGeometryJobFence();
}

bool DynamicVBO::GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, GfxPrimitiveType primitive,
                          DynamicVBOChunkHandle* handle)
{
    Assert(handle != nullptr);
    WaitForGeometryJobs();
    if (!IsHandleValid(*handle))
        *handle = AllocateHandle();
    handle->vertexData = nullptr;
    handle->indexData = nullptr;

    DynamicVBOChunk* chunk = HandleToChunk(*handle, true);
    if (chunk == nullptr)
        return false;
    chunk->stride = stride;
    chunk->primitive = primitive;
    chunk->indexed = indexCount != 0;
    chunk->vertexCount = vertexCount;
    chunk->indexCount = indexCount;

    const uint32_t vertexBytes = vertexCount * stride;
    uint32_t indexBytes = indexCount * 2;
    bool ok = true;
    if (EmulatesQuads(*chunk))
    {
        // The caller writes its quad indices here; the device's index room
        // is taken at release, for the translated triangles.
        if (m_QuadIndices.capacity() < indexCount || !m_QuadIndices.owns_data())
        {
            dynamic_array<uint16_t> grown(kMemTempAlloc);
            grown.reserve(indexCount);
            m_QuadIndices.swap(grown);
        }
        m_QuadIndices.resize_uninitialized(indexCount);
        handle->indexData = m_QuadIndices.data();
        ok = indexCount == 0 || m_QuadIndices.data() != nullptr;
        indexBytes = 0;
    }
    if (vertexBytes != 0 && ok)
    {
        handle->vertexData = AllocateVB(vertexBytes, *handle);
        ok = handle->vertexData != nullptr;
    }
    if (indexBytes != 0 && ok)
    {
        handle->indexData = AllocateIB(indexBytes, *handle);
        ok = handle->indexData != nullptr;
    }
    if (!ok)
    {
        ReleaseChunkInternal(*handle, 0, 0);
        handle->vertexData = nullptr;
        handle->indexData = nullptr;
    }
    return ok;
}

void DynamicVBO::ReleaseChunk(DynamicVBOChunkHandle& handle, uint32_t actualVertices, uint32_t actualIndices)
{
    DynamicVBOChunk* chunk = HandleToChunk(handle, false);
    if (chunk == nullptr)
        return;
    Assert(actualVertices <= chunk->vertexCount && actualIndices <= chunk->indexCount);
    chunk->vertexCount = actualVertices;
    chunk->indexCount = actualIndices;
    if (EmulatesQuads(*chunk))
    {
        FillQuadIndexBuffer(handle, *chunk);
        m_QuadIndices.clear();
    }
    ReleaseChunkInternal(handle, chunk->vertexCount, chunk->indexCount);
}

void DynamicVBO::FillQuadIndexBuffer(DynamicVBOChunkHandle& handle, DynamicVBOChunk& chunk)
{
    const uint32_t count = chunk.indexed ? chunk.indexCount : chunk.vertexCount;
    if (count == 0)
        return;
    const uint32_t quads = count / 4;
    const uint32_t bytes = quads * 12;
    uint16_t* destination = nullptr;
    if (bytes != 0)
        destination = static_cast<uint16_t*>(AllocateIB(bytes, handle));
    handle.indexData = destination;
    const uint16_t* source = chunk.indexed && !m_QuadIndices.empty() ? m_QuadIndices.data() : nullptr;
    chunk.indexed = true;
    chunk.primitive = kPrimitiveTriangles;
    if (destination == nullptr)
    {
        // No room for the triangles (or no whole quad): the chunk keeps no
        // indices, so it is not drawn.
        chunk.indexCount = 0;
        return;
    }
    TranslateQuadIndexBufferToTriangleList(destination, source, count);
    chunk.indexCount = quads * 6;
}

void DynamicVBO::DrawChunk(const DynamicVBOChunkHandle& handle, ShaderChannelMask shaderChannels,
                           ShaderChannelMask sourceChannels, VertexDeclaration* declaration, const DrawParams* params,
                           int paramCount)
{
    WaitForGeometryJobs();
    const DynamicVBOChunk* chunk = HandleToChunk(handle, false);
    if (chunk == nullptr || (chunk->indexed && chunk->indexCount == 0) || chunk->vertexCount == 0)
        return;
    DrawParams whole;
    if (params == nullptr || paramCount <= 0)
    {
        whole = {chunk->stride, 0, chunk->vertexCount, 0, chunk->indexCount};
        params = &whole;
        paramCount = 1;
    }
    DrawBuffersRange stackRanges[kStackDrawRanges];
    DrawBuffersRange* ranges = stackRanges;
    if (paramCount > kStackDrawRanges)
        ranges = static_cast<DrawBuffersRange*>(
            KAVEX_MALLOC(kMemTempAlloc, sizeof(DrawBuffersRange) * static_cast<size_t>(paramCount)));
    for (int i = 0; i < paramCount; ++i)
    {
        DrawBuffersRange range;
        range.topology = chunk->primitive;
        range.vertexCount = params[i].vertexCount;
        if (chunk->indexed)
        {
            range.firstIndexByte = params[i].indexOffset;
            range.indexCount = params[i].indexCount;
            range.baseVertex = params[i].vertexOffset;
        }
        else
            range.firstVertex = params[i].vertexOffset;
        ranges[i] = range;
    }
    DrawChunkInternal(handle, shaderChannels, sourceChannels, declaration, ranges, paramCount, params[0].stride);
    if (ranges != stackRanges)
        KAVEX_FREE(kMemTempAlloc, ranges);
}
