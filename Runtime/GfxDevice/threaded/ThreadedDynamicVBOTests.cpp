#include "Runtime/GfxDevice/threaded/ThreadedDynamicVBO.h"

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/GfxDevice/threaded/GfxDisplayList.h"
#include "Runtime/GfxDevice/threaded/ThreadedClientTestFixture.h"
#include "Runtime/GfxDevice/threaded/ThreadedVertexDeclarationCache.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// What the device's buffer was given: each chunk's request and bytes, and
// each draw. Written on the render thread, read after the worker replied.
class FakeDeviceDynamicVBO : public DynamicVBO
{
public:
    struct Chunk
    {
        uint32_t stride, vertexCount, indexCount;
        GfxPrimitiveType primitive;
        uint32_t chunkId;
        std::vector<uint8_t> vertices;
        std::vector<uint16_t> indices;
        bool released = false;
        uint32_t releasedChunkId = 0;
    };
    struct Draw
    {
        uint32_t chunkId;
        ShaderChannelMask shaderChannels, sourceChannels;
        VertexDeclaration* declaration;
        std::vector<DrawParams> params;
        int paramCount;
    };

    bool GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, GfxPrimitiveType primitive,
                  DynamicVBOChunkHandle* handle) override
    {
        Chunk chunk = {stride, vertexCount, indexCount, primitive, handle->chunkId, {}, {}};
        chunk.vertices.resize(static_cast<size_t>(stride) * vertexCount);
        chunk.indices.resize(indexCount);
        chunks.push_back(chunk);
        handle->vertexData = chunks.back().vertices.data();
        handle->indexData = indexCount > 0 ? chunks.back().indices.data() : nullptr;
        return true;
    }
    void ReleaseChunk(DynamicVBOChunkHandle& handle, uint32_t vertices, uint32_t indices) override
    {
        Chunk& chunk = chunks.back();
        chunk.releasedChunkId = handle.chunkId;
        chunk.vertices.resize(static_cast<size_t>(chunk.stride) * vertices);
        chunk.indices.resize(indices);
        chunk.released = true;
    }
    void DrawChunk(const DynamicVBOChunkHandle& handle, ShaderChannelMask shaderChannels,
                   ShaderChannelMask sourceChannels, VertexDeclaration* declaration, const DrawParams* params,
                   int paramCount) override
    {
        Draw draw = {handle.chunkId, shaderChannels, sourceChannels, declaration, {}, paramCount};
        if (params != nullptr)
            draw.params.assign(params, params + paramCount);
        draws.push_back(draw);
    }

    std::vector<Chunk> chunks; // reserved so that the data pointers stay put
    std::vector<Draw> draws;

protected:
    void* AllocateVB(uint32_t, DynamicVBOChunkHandle&) override { return nullptr; }
    void* AllocateIB(uint32_t, DynamicVBOChunkHandle&) override { return nullptr; }
    void DrawChunkInternal(const DynamicVBOChunkHandle&, ShaderChannelMask, ShaderChannelMask, VertexDeclaration*,
                           DrawBuffersRange*, int, uint32_t) override
    {
    }
    void ReleaseChunkInternal(const DynamicVBOChunkHandle&, uint32_t, uint32_t) override {}
};

class DynamicVBOFakeDevice : public ThreadedClientTestDevice
{
public:
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& channels) override
    {
        (void)channels;
        return &declaration;
    }
    FakeDeviceDynamicVBO& Buffer() { return *static_cast<FakeDeviceDynamicVBO*>(GetDynamicVBO()); }
    VertexDeclaration declaration;

protected:
    DynamicVBO* CreateDynamicVBO() override
    {
        FakeDeviceDynamicVBO* vbo = KAVEX_NEW(FakeDeviceDynamicVBO, kMemGfxDevice)();
        vbo->chunks.reserve(16);
        return vbo;
    }
};

struct DynamicVBOClientFixture : ThreadedClientTestFixture<DynamicVBOFakeDevice>
{
    ThreadedVertexDeclaration clientDeclaration{VertexChannelsInfo()};
    const ShaderChannelMask kChannels = 0x5;

    DynamicVBO& ClientBuffer() { return *client->GetDynamicVBO(); }
    // Fills a chunk's room with a pattern that tells every byte apart.
    static void Fill(DynamicVBOChunkHandle& handle, uint32_t vertexBytes, uint32_t indices)
    {
        uint8_t* vertices = static_cast<uint8_t*>(handle.vertexData);
        for (uint32_t i = 0; i < vertexBytes; ++i)
            vertices[i] = static_cast<uint8_t>(i * 7 + i / 251);
        uint16_t* index = static_cast<uint16_t*>(handle.indexData);
        for (uint32_t i = 0; i < indices; ++i)
            index[i] = static_cast<uint16_t>(i * 3 + 1);
    }
    FakeDeviceDynamicVBO& DeviceBuffer()
    {
        Finish();
        return device->Buffer();
    }
};
} // namespace

UNIT_TEST_SUITE(ThreadedDynamicVBO)
{
    PARAMETRIC_TEST_SOURCE(ReleasedChunk_ArrivesInTheDevicesBufferAndIsDrawn, (bool, uint32_t, uint32_t, uint32_t))
    {
        // threaded, stride, vertices, indices
        testCase.WithName("threaded, small").WithValues(true, 12u, 4u, 6u);
        testCase.WithName("threaded, larger than the ring").WithValues(true, 36u, 3000u, 20000u);
        testCase.WithName("threaded, no indices").WithValues(true, 16u, 3u, 0u);
        testCase.WithName("single-threaded").WithValues(false, 12u, 4u, 6u);
    }
    PARAMETRIC_TEST_FIXTURE(DynamicVBOClientFixture, ReleasedChunk_ArrivesInTheDevicesBufferAndIsDrawn,
                            (bool threaded, uint32_t stride, uint32_t vertices, uint32_t indices))
    {
        Start(threaded);
        DynamicVBOChunkHandle handle;
        CHECK(ClientBuffer().GetChunk(stride, vertices, indices, kPrimitiveTriangles, &handle));
        if (handle.vertexData == nullptr)
            return;
        Fill(handle, stride * vertices, indices);
        std::vector<uint8_t> expectedVertices(static_cast<uint8_t*>(handle.vertexData),
                                              static_cast<uint8_t*>(handle.vertexData) + stride * vertices);
        std::vector<uint16_t> expectedIndices;
        if (indices > 0)
            expectedIndices.assign(static_cast<uint16_t*>(handle.indexData),
                                   static_cast<uint16_t*>(handle.indexData) + indices);
        ClientBuffer().ReleaseChunk(handle, vertices, indices);
        ClientBuffer().DrawChunk(handle, kChannels, kChannels, &clientDeclaration, nullptr, 0);

        FakeDeviceDynamicVBO& buffer = DeviceBuffer();
        CHECK_EQUAL(1u, buffer.chunks.size());
        CHECK_EQUAL(1u, buffer.draws.size());
        if (buffer.chunks.size() != 1 || buffer.draws.size() != 1)
            return;
        const FakeDeviceDynamicVBO::Chunk& chunk = buffer.chunks[0];
        CHECK_EQUAL(stride, chunk.stride);
        CHECK_EQUAL(vertices, chunk.vertexCount);
        CHECK_EQUAL(indices, chunk.indexCount);
        CHECK(chunk.released);
        CHECK_EQUAL(chunk.chunkId, chunk.releasedChunkId);
        CHECK(expectedVertices == chunk.vertices);
        CHECK(expectedIndices == chunk.indices);
        const FakeDeviceDynamicVBO::Draw& draw = buffer.draws[0];
        CHECK_EQUAL(handle.chunkId, draw.chunkId);
        CHECK_EQUAL(kChannels, draw.shaderChannels);
        // The device draws with its own declaration, never the client's.
        CHECK(draw.declaration == &device->declaration);
        CHECK_EQUAL(0, draw.paramCount);
    }

    TEST_FIXTURE(DynamicVBOClientFixture, Draws_CarryTheCallersRecordsOrTheWholeReleasedChunk)
    {
        Start(true);
        DynamicVBOChunkHandle handle;
        ClientBuffer().GetChunk(8, 12, 18, kPrimitiveTriangles, &handle);
        Fill(handle, 8 * 12, 18);
        ClientBuffer().ReleaseChunk(handle, 12, 18);
        const DynamicVBO::DrawParams draws[2] = {{8, 0, 6, 0, 9}, {8, 48, 6, 18, 9}};
        ClientBuffer().DrawChunk(handle, kChannels, kChannels, &clientDeclaration, draws, 2);
        ClientBuffer().DrawChunk(handle, kChannels, kChannels, &clientDeclaration, nullptr, 0);

        FakeDeviceDynamicVBO& buffer = DeviceBuffer();
        CHECK_EQUAL(2u, buffer.draws.size());
        if (buffer.draws.size() != 2)
            return;
        CHECK_EQUAL(2, buffer.draws[0].paramCount);
        CHECK(buffer.draws[0].params.size() == 2 && memcmp(draws, buffer.draws[0].params.data(), sizeof(draws)) == 0);
        // The default draw goes as no records: the device draws the chunk
        // with its own counts.
        CHECK_EQUAL(0, buffer.draws[1].paramCount);
        CHECK(buffer.draws[1].params.empty());
    }

    PARAMETRIC_TEST_SOURCE(ChunkWithNothingToDraw_IsDroppedWithItsDraws, (uint32_t, uint32_t, uint32_t))
    {
        // indices reserved, vertices released, indices released
        testCase.WithName("no vertices").WithValues(0u, 0u, 0u);
        testCase.WithName("no vertices, indices").WithValues(6u, 0u, 6u);
        testCase.WithName("indices reserved, none written").WithValues(6u, 4u, 0u);
    }
    PARAMETRIC_TEST_FIXTURE(DynamicVBOClientFixture, ChunkWithNothingToDraw_IsDroppedWithItsDraws,
                            (uint32_t reservedIndices, uint32_t vertices, uint32_t indices))
    {
        Start(true);
        DynamicVBOChunkHandle handle;
        ClientBuffer().GetChunk(12, 4, reservedIndices, kPrimitiveTriangles, &handle);
        Fill(handle, vertices * 12, indices);
        ClientBuffer().ReleaseChunk(handle, vertices, indices);
        ClientBuffer().DrawChunk(handle, kChannels, kChannels, &clientDeclaration, nullptr, 0);
        FakeDeviceDynamicVBO& buffer = DeviceBuffer();
        CHECK(buffer.chunks.empty());
        if (vertices == 0)
            CHECK(buffer.draws.empty());

        // The scratch memory went with the release; the next chunk is fresh.
        DynamicVBOChunkHandle next;
        CHECK(ClientBuffer().GetChunk(12, 2, 0, kPrimitiveTriangles, &next));
        CHECK(next.vertexData != nullptr);
        CHECK(next.indexData == nullptr);
        ClientBuffer().ReleaseChunk(next, 2, 0);
        CHECK_EQUAL(1u, DeviceBuffer().chunks.size());
    }

    PARAMETRIC_TEST_SOURCE(ChunkReleasedInARecording_ArrivesAtEveryReplay, (bool))
    {
        EmitThreadedClientModes(testCase);
    }
    PARAMETRIC_TEST_FIXTURE(DynamicVBOClientFixture, ChunkReleasedInARecording_ArrivesAtEveryReplay, (bool threaded))
    {
        Start(threaded);
        ShaderPropertySheet props;
        client->BeginRecording();
        DynamicVBOChunkHandle handle;
        ClientBuffer().GetChunk(4, 5000, 0, kPrimitiveTriangles, &handle);
        Fill(handle, 4 * 5000, 0);
        const std::vector<uint8_t> expected(static_cast<uint8_t*>(handle.vertexData),
                                            static_cast<uint8_t*>(handle.vertexData) + 4 * 5000);
        ClientBuffer().ReleaseChunk(handle, 5000, 0);
        ClientBuffer().DrawChunk(handle, kChannels, kChannels, &clientDeclaration, nullptr, 0);
        GfxDisplayList* list = nullptr;
        CHECK(client->EndRecording(&list, props));
        if (list == nullptr)
            return;
        list->Call(props);
        list->Release();

        FakeDeviceDynamicVBO& buffer = DeviceBuffer();
        CHECK_EQUAL(2u, buffer.chunks.size());
        CHECK_EQUAL(2u, buffer.draws.size());
        for (const FakeDeviceDynamicVBO::Chunk& chunk : buffer.chunks)
            CHECK(expected == chunk.vertices);
    }
}
