#pragma once

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Threads/Mutex.h"

// A dynamic buffer that hands out chunks of host memory and records every
// request, release and draw; it can be told to refuse requests. Release may
// come from a worker thread, so the records are locked.
class RecordingChunkSource : public DynamicVBO
{
public:
    struct Request
    {
        uint32_t stride, vertexCount, indexCount;
        GfxPrimitiveType primitive;
    };
    struct Release
    {
        uint32_t chunkId, vertexCount, indexCount;
        std::vector<uint8_t> vertexBytes; // what the chunk held when released
    };
    struct Draw
    {
        uint32_t chunkId;
        ShaderChannelMask shaderChannels, sourceChannels;
        VertexDeclaration* declaration;
    };

    bool refuse = false;

    bool GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, GfxPrimitiveType primitive,
                  DynamicVBOChunkHandle* handle) override
    {
        Mutex::AutoLock lock(m_Mutex);
        requests.push_back({stride, vertexCount, indexCount, primitive});
        *handle = DynamicVBOChunkHandle();
        if (refuse)
            return false;
        *handle = AllocateHandle();
        Chunk chunk;
        chunk.vertices.assign(static_cast<size_t>(stride) * vertexCount, 0xCD);
        chunk.indices.assign(indexCount, 0xCDCD);
        chunkIds.push_back(handle->chunkId);
        chunks.push_back(std::move(chunk));
        handle->vertexData = vertexCount != 0 ? chunks.back().vertices.data() : nullptr;
        handle->indexData = indexCount != 0 ? chunks.back().indices.data() : nullptr;
        return true;
    }
    void ReleaseChunk(DynamicVBOChunkHandle& handle, uint32_t vertexCount, uint32_t indexCount) override
    {
        Mutex::AutoLock lock(m_Mutex);
        Release release{handle.chunkId, vertexCount, indexCount, {}};
        if (const Chunk* chunk = Find(handle.chunkId))
            release.vertexBytes = chunk->vertices;
        releases.push_back(std::move(release));
    }
    void DrawChunk(const DynamicVBOChunkHandle& handle, ShaderChannelMask shaderChannels,
                   ShaderChannelMask sourceChannels, VertexDeclaration* declaration, const DrawParams* params,
                   int paramCount) override
    {
        (void)params;
        (void)paramCount;
        Mutex::AutoLock lock(m_Mutex);
        draws.push_back({handle.chunkId, shaderChannels, sourceChannels, declaration});
    }

    const uint16_t* ChunkIndices(uint32_t chunkId) const { return Find(chunkId)->indices.data(); }

    std::vector<Request> requests;
    std::vector<Release> releases;
    std::vector<Draw> draws;

protected:
    // The chunks are host memory of their own; nothing reaches a device.
    void* AllocateVB(uint32_t, DynamicVBOChunkHandle&) override { return nullptr; }
    void* AllocateIB(uint32_t, DynamicVBOChunkHandle&) override { return nullptr; }
    void DrawChunkInternal(const DynamicVBOChunkHandle&, ShaderChannelMask, ShaderChannelMask, VertexDeclaration*,
                           DrawBuffersRange*, int, uint32_t) override
    {
    }
    void ReleaseChunkInternal(const DynamicVBOChunkHandle&, uint32_t, uint32_t) override {}

private:
    struct Chunk
    {
        std::vector<uint8_t> vertices;
        std::vector<uint16_t> indices;
    };
    const Chunk* Find(uint32_t chunkId) const
    {
        for (size_t i = 0; i < chunkIds.size(); ++i)
            if (chunkIds[i] == chunkId)
                return &chunks[i];
        return nullptr;
    }
    // Chunks are never freed during a test; a deque keeps their memory in
    // place as more are added.
    std::deque<Chunk> chunks;
    std::vector<uint32_t> chunkIds;
    Mutex m_Mutex;
};

// A device that maps buffers onto host memory (a buffer can be told to fail
// its mapping), records the ends of the writes with what the buffer then
// held, and serves chunks from a RecordingChunkSource.
class GeometryJobsTestDevice : public GfxDevice
{
public:
    struct MappedBuffer
    {
        GfxBuffer buffer{GfxBufferDesc()};
        std::vector<uint8_t> memory;
        bool failMapping = false;
        explicit MappedBuffer(size_t size) : memory(size, 0) {}
    };
    struct EndedWrite
    {
        GfxBuffer* buffer;
        size_t bytes;
        std::vector<uint8_t> contents;
    };

    GeometryJobsTestDevice() : GfxDevice(kGfxRendererNull) {}

    bool pureThreaded = false;
    bool syncAtEndOfFrame = true;
    std::vector<uint32_t> swaps;
    bool vertexShaderActive = true;
    // Read when the dynamic buffer is first asked for.
    bool hasChunks = true;
    std::vector<MappedBuffer*> buffers;
    std::vector<EndedWrite> endedWrites;
    std::vector<std::string> events;
    VertexChannelsInfo lastDeclared;
    int commits = 0;

    bool IsPureThreaded() override { return pureThreaded; }
    bool ShouldJobsSyncAtEndOfFrame() override { return syncAtEndOfFrame; }
    void SwapDynamicVBOBuffers(uint32_t frame) override { swaps.push_back(frame); }
    bool IsShaderActive(ShaderType stage) const override { return stage == kShaderVertex && vertexShaderActive; }
    DynamicVBO* CreateDynamicVBO() override
    {
        return hasChunks ? KAVEX_NEW(RecordingChunkSource, kMemGfxDevice)() : nullptr;
    }
    // The dynamic buffer, made on first use.
    RecordingChunkSource& Chunks() { return *static_cast<RecordingChunkSource*>(GetDynamicVBO()); }
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override
    {
        MappedBuffer* mapped = Find(buffer);
        if (mapped == nullptr || mapped->failMapping || offset + size > mapped->memory.size())
            return nullptr;
        return mapped->memory.data() + offset;
    }
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override
    {
        MappedBuffer* mapped = Find(buffer);
        endedWrites.push_back({buffer, bytesWritten, mapped != nullptr ? mapped->memory : std::vector<uint8_t>()});
    }
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& channels) override
    {
        lastDeclared = channels;
        return reinterpret_cast<VertexDeclaration*>(this);
    }
    void CommitVertexDecls() override { ++commits; }
    void BeginProfileEvent(ProfilerInformation*) override { events.push_back("begin"); }
    void EndProfileEvent(ProfilerInformation*) override { events.push_back("end"); }

    MappedBuffer* Find(GfxBuffer* buffer)
    {
        for (MappedBuffer* mapped : buffers)
            if (&mapped->buffer == buffer)
                return mapped;
        return nullptr;
    }

    GeometryJobTasks& Tasks() { return m_GeometryJobs; }
};
