#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Threads/Mutex.h"

// A dynamic buffer that hands out chunks of host memory and records every
// request, release and draw; it can be told to refuse requests. Release may
// come from a worker thread, so the records are locked.
class RecordingChunkSource : public DynamicChunkSource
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
                  DynamicChunkHandle* handle) override
    {
        Mutex::AutoLock lock(m_Mutex);
        requests.push_back({stride, vertexCount, indexCount, primitive});
        *handle = DynamicChunkHandle();
        if (refuse)
            return false;
        Chunk chunk;
        chunk.vertices.assign(static_cast<size_t>(stride) * vertexCount, 0xCD);
        chunk.indices.assign(indexCount, 0xCDCD);
        chunks.push_back(std::move(chunk));
        handle->chunkId = static_cast<uint32_t>(chunks.size() - 1);
        handle->vertexData = vertexCount != 0 ? chunks.back().vertices.data() : nullptr;
        handle->indexData = indexCount != 0 ? chunks.back().indices.data() : nullptr;
        return true;
    }
    void ReleaseChunk(DynamicChunkHandle& handle, uint32_t vertexCount, uint32_t indexCount) override
    {
        Mutex::AutoLock lock(m_Mutex);
        Release release{handle.chunkId, vertexCount, indexCount, {}};
        if (handle.chunkId < chunks.size())
            release.vertexBytes = chunks[handle.chunkId].vertices;
        releases.push_back(std::move(release));
    }
    void DrawChunk(const DynamicChunkHandle& handle, ShaderChannelMask shaderChannels,
                   ShaderChannelMask sourceChannels, VertexDeclaration* declaration) override
    {
        Mutex::AutoLock lock(m_Mutex);
        draws.push_back({handle.chunkId, shaderChannels, sourceChannels, declaration});
    }

    const uint8_t* ChunkVertices(uint32_t chunkId) const { return chunks[chunkId].vertices.data(); }
    const uint16_t* ChunkIndices(uint32_t chunkId) const { return chunks[chunkId].indices.data(); }

    std::vector<Request> requests;
    std::vector<Release> releases;
    std::vector<Draw> draws;

private:
    struct Chunk
    {
        std::vector<uint8_t> vertices;
        std::vector<uint16_t> indices;
    };
    // Chunks are never freed during a test, so their pointers stay valid.
    std::vector<Chunk> chunks;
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
    bool hasChunks = true;
    RecordingChunkSource chunkSource;
    std::vector<MappedBuffer*> buffers;
    std::vector<EndedWrite> endedWrites;
    std::vector<std::string> events;
    VertexChannelsInfo lastDeclared;
    int commits = 0;

    bool IsPureThreaded() override { return pureThreaded; }
    bool ShouldJobsSyncAtEndOfFrame() override { return syncAtEndOfFrame; }
    void SwapDynamicVBOBuffers(uint32_t frame) override { swaps.push_back(frame); }
    bool IsShaderActive(ShaderType stage) const override { return stage == kShaderVertex && vertexShaderActive; }
    DynamicChunkSource* GetDynamicChunkSource() override { return hasChunks ? &chunkSource : nullptr; }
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
