#include "Runtime/GfxDevice/DynamicVBO.h"

#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GenericDynamicVBO.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"

namespace
{
const uint16_t kUntouchedIndex = 0xBEEF;
const unsigned kVBOThreadTimeoutMs = 10000;

// A buffer with memory behind it, so chunks can be written and read back.
class MemoryBuffer : public GfxBuffer
{
public:
    explicit MemoryBuffer(const GfxBufferDesc& desc) : GfxBuffer(desc), bytes(desc.size) {}
    std::vector<uint8_t> bytes;
};

// What one DrawBuffers call asked for, with the indices its ranges read.
struct RecordedDraw
{
    GfxBuffer* indexBuffer;
    GfxBuffer* vertexBuffer;
    uint32_t stride;
    std::vector<DrawBuffersRange> ranges;
    std::vector<uint16_t> indices; // of range 0
};

// The null device over memory buffers: records the buffers it makes, the
// writes it maps and the draws it gets.
class MemoryDevice : public GfxDeviceNull
{
public:
    std::vector<size_t> createdSizes;
    std::vector<size_t> writeOffsets;
    std::vector<RecordedDraw> draws;
    bool refuseIndexWrites = false;

    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc, const void* initialData) override
    {
        (void)initialData;
        createdSizes.push_back(desc.size);
        GfxBuffer* buffer = KAVEX_NEW(MemoryBuffer, kMemGfxDevice)(desc);
        OnCreateBuffer(buffer);
        return buffer;
    }
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override
    {
        MemoryBuffer* memory = static_cast<MemoryBuffer*>(buffer);
        if (refuseIndexWrites && (buffer->GetDesc().target & kGfxBufferTargetIndex) != 0)
            return nullptr;
        CHECK(offset + size <= memory->bytes.size());
        writeOffsets.push_back(offset);
        return memory->bytes.data() + offset;
    }
    void DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                     const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration,
                     ShaderChannelMask channels) override
    {
        (void)declaration;
        (void)channels;
        CHECK_EQUAL(1, streamCount);
        RecordedDraw draw = {indexBuffer,
                             streams[0].buffer,
                             streams[0].stride,
                             std::vector<DrawBuffersRange>(ranges, ranges + rangeCount),
                             {}};
        if (indexBuffer != nullptr && rangeCount > 0)
        {
            const uint8_t* bytes = static_cast<MemoryBuffer*>(indexBuffer)->bytes.data() + ranges[0].firstIndexByte;
            draw.indices.resize(ranges[0].indexCount);
            std::memcpy(draw.indices.data(), bytes, ranges[0].indexCount * sizeof(uint16_t));
        }
        draws.push_back(draw);
    }
};

// A memory device and a generic buffer over it, at the start of a main
// thread frame (chunk ids from 0).
struct DynamicVBOFixture
{
    MemoryDevice device;
    explicit DynamicVBOFixture() { DynamicVBO::NextFrame(); }

    // A chunk of `vertices` vertices of `stride` bytes, each byte written
    // with the vertex's number, released as written.
    static DynamicVBOChunkHandle WriteChunk(DynamicVBO& vbo, uint32_t stride, uint32_t vertices, uint32_t written,
                                            GfxPrimitiveType primitive = kPrimitiveTriangles)
    {
        DynamicVBOChunkHandle handle;
        CHECK(vbo.GetChunk(stride, vertices, 0, primitive, &handle));
        for (uint32_t v = 0; v < written && handle.vertexData != nullptr; ++v)
            std::memset(static_cast<uint8_t*>(handle.vertexData) + v * stride, static_cast<int>(v), stride);
        vbo.ReleaseChunk(handle, written, 0);
        return handle;
    }
};

const uint32_t kVBOMiB = 1048576;
} // namespace

UNIT_TEST_SUITE(DynamicVBO)
{
    TEST(TranslateQuadIndexBufferToTriangleList_WritesTwoTrianglesPerWholeQuadOnly)
    {
        const uint16_t source[8] = {10, 20, 30, 40, 50, 60, 70, 80};
        const struct
        {
            size_t count;
            bool withSource;
            std::vector<uint16_t> expected;
        } cases[] = {
            {4, false, {0, 1, 2, 0, 2, 3}},
            {4, true, {10, 20, 30, 10, 30, 40}},
            {5, false, {0, 1, 2, 0, 2, 3}},
            {6, false, {0, 1, 2, 0, 2, 3}},
            {7, false, {0, 1, 2, 0, 2, 3}},
            {8, true, {10, 20, 30, 10, 30, 40, 50, 60, 70, 50, 70, 80}},
            {3, true, {}},
        };
        for (const auto& c : cases)
        {
            uint16_t destination[16];
            for (uint16_t& index : destination)
                index = kUntouchedIndex;
            TranslateQuadIndexBufferToTriangleList(destination, c.withSource ? source : nullptr, c.count);
            for (size_t i = 0; i < 16; ++i)
                CHECK_EQUAL(i < c.expected.size() ? c.expected[i] : kUntouchedIndex, destination[i]);
        }
        // Fewer than four indices touch neither buffer.
        TranslateQuadIndexBufferToTriangleList(nullptr, nullptr, 0);
        TranslateQuadIndexBufferToTriangleList(nullptr, nullptr, 3);
    }

    TEST_FIXTURE(DynamicVBOFixture, ChunkIds_CountInRequestOrderAndStartAgainEachFrame)
    {
        GenericDynamicVBO vbo(device, GenericDynamicVBO::kGfxBufferModeStream, 0, 0);
        DynamicVBOChunkHandle handles[3];
        for (uint32_t i = 0; i < 3; ++i)
        {
            CHECK(vbo.GetChunk(4, 1, 0, kPrimitiveTriangles, &handles[i]));
            vbo.ReleaseChunk(handles[i], 1, 0);
            CHECK_EQUAL(i, handles[i].chunkId);
            CHECK(vbo.IsHandleValid(handles[i]));
        }
        // A handle of this frame keeps its id.
        CHECK(vbo.GetChunk(4, 1, 0, kPrimitiveTriangles, &handles[1]));
        vbo.ReleaseChunk(handles[1], 1, 0);
        CHECK_EQUAL(1u, handles[1].chunkId);

        const uint32_t finished = DynamicVBO::NextFrame();
        vbo.SwapBuffers(finished);
        CHECK(!vbo.IsHandleValid(handles[2]));
        CHECK(vbo.GetChunk(4, 1, 0, kPrimitiveTriangles, &handles[2]));
        vbo.ReleaseChunk(handles[2], 1, 0);
        CHECK_EQUAL(0u, handles[2].chunkId);
        CHECK_EQUAL(finished + 1, handles[2].frameIndex);
        CHECK(!vbo.IsHandleValid(DynamicVBOChunkHandle()));
    }

    TEST_FIXTURE(DynamicVBOFixture, RenderThreadBuffer_CountsItsOwnFramesEndedBySwapBuffers)
    {
        struct Maker
        {
            MemoryDevice* device;
            GenericDynamicVBO* vbo = nullptr;
            Semaphore made;
            static void* Entry(void* argument)
            {
                Maker* maker = static_cast<Maker*>(argument);
                maker->vbo = KAVEX_NEW(GenericDynamicVBO, kMemGfxDevice)(*maker->device,
                                                                         GenericDynamicVBO::kGfxBufferModeStream, 0, 0);
                maker->made.Signal();
                return nullptr;
            }
        } maker;
        maker.device = &device;
        Thread thread;
        CHECK(thread.Run(Maker::Entry, &maker));
        CHECK(maker.made.WaitForSignal(kVBOThreadTimeoutMs));
        thread.WaitForExit(false);
        GenericDynamicVBO* vbo = maker.vbo;
        CHECK(vbo->IsRenderThreadBuffer());

        // The buffer's thread (here: this one, after the hand-over) swaps.
        vbo->SwapBuffers(41);
        DynamicVBOChunkHandle handle;
        CHECK(vbo->GetChunk(4, 2, 0, kPrimitiveTriangles, &handle));
        vbo->ReleaseChunk(handle, 2, 0);
        CHECK_EQUAL(0u, handle.chunkId);
        CHECK_EQUAL(42u | DynamicVBOChunkHandle::kRenderThreadFrameBit, handle.frameIndex);
        // The main thread's frames do not end it.
        DynamicVBO::NextFrame();
        CHECK(vbo->IsHandleValid(handle));
        vbo->DrawChunk(handle, 0, 0, nullptr);
        CHECK_EQUAL(size_t(1), device.draws.size());
        vbo->SwapBuffers(42);
        CHECK(!vbo->IsHandleValid(handle));
        KAVEX_DELETE(vbo, kMemGfxDevice);
    }

    TEST_FIXTURE(DynamicVBOFixture, QuadChunk_IsDrawnAsAnIndexedTriangleList)
    {
        GenericDynamicVBO vbo(device, GenericDynamicVBO::kGfxBufferModeStream, 0, 0);
        // Implicit quads: 8 vertices, no indices.
        DynamicVBOChunkHandle implicit = WriteChunk(vbo, 12, 8, 8, kPrimitiveQuads);
        vbo.DrawChunk(implicit, 0, 0, nullptr);
        // Quads of the caller's indices.
        DynamicVBOChunkHandle indexed;
        CHECK(vbo.GetChunk(12, 4, 4, kPrimitiveQuads, &indexed));
        const uint16_t quad[4] = {3, 2, 1, 0};
        std::memcpy(indexed.indexData, quad, sizeof(quad));
        vbo.ReleaseChunk(indexed, 4, 4);
        vbo.DrawChunk(indexed, 0, 0, nullptr);

        CHECK_EQUAL(size_t(2), device.draws.size());
        const std::vector<uint16_t> implicitIndices = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
        CHECK(implicitIndices == device.draws[0].indices);
        CHECK_EQUAL(int32_t(kPrimitiveTriangles), device.draws[0].ranges[0].topology);
        const std::vector<uint16_t> indexedIndices = {3, 2, 1, 3, 1, 0};
        CHECK(indexedIndices == device.draws[1].indices);
    }

    TEST_FIXTURE(DynamicVBOFixture, QuadChunk_WithoutAWholeQuadIsNotDrawn)
    {
        const struct
        {
            uint32_t written;
            int32_t primitiveAfterRelease;
        } cases[] = {
            {3, kPrimitiveTriangles}, // no whole quad: triangles without indices
            {0, kPrimitiveQuads},     // nothing written: left as it was
        };
        for (const auto& c : cases)
        {
            GenericDynamicVBO vbo(device, GenericDynamicVBO::kGfxBufferModeStream, 0, 0);
            DynamicVBOChunkHandle handle = WriteChunk(vbo, 12, 4, c.written, kPrimitiveQuads);
            CHECK_EQUAL(c.primitiveAfterRelease, vbo.HandleToChunk(handle, false)->primitive);
            vbo.DrawChunk(handle, 0, 0, nullptr);
            CHECK(device.draws.empty());
        }
    }

    TEST_FIXTURE(DynamicVBOFixture, StreamMode_AppendsChunksIntoPowerOfTwoBuffers)
    {
        GenericDynamicVBO vbo(device, GenericDynamicVBO::kGfxBufferModeStream, kVBOMiB, 65536);
        WriteChunk(vbo, 4, 1024, 1024); // 4096 bytes into a new 1 MiB buffer
        // Would end exactly at the buffer's end: takes the next buffer.
        WriteChunk(vbo, 4, (kVBOMiB - 4096) / 4, 1);
        // 1.5 MiB fits no buffer yet: a buffer of 2 MiB.
        WriteChunk(vbo, 4, 3 * kVBOMiB / 8, 1);
        const std::vector<size_t> sizes = {kVBOMiB, kVBOMiB, 2 * kVBOMiB};
        CHECK(sizes == device.createdSizes);
        const std::vector<size_t> offsets = {0, 0, 0};
        CHECK(offsets == device.writeOffsets);
        CHECK_EQUAL(size_t(3), vbo.GetVertexBufferCount());
        // The dynamic buffer's own buffers stay out of the device's totals.
        CHECK_EQUAL(0, device.GetTotalBufferCount());
    }

    TEST_FIXTURE(DynamicVBOFixture, StreamMode_ChunksStartOnTheirStrideAfterWhatWasWritten)
    {
        GenericDynamicVBO vbo(device, GenericDynamicVBO::kGfxBufferModeStream, 0, 0);
        WriteChunk(vbo, 12, 100, 3); // reserved 100, wrote 3: 36 bytes
        DynamicVBOChunkHandle second;
        CHECK(vbo.GetChunk(16, 2, 3, kPrimitiveTriangles, &second));
        const uint16_t indices[3] = {0, 1, 1};
        std::memcpy(second.indexData, indices, sizeof(indices));
        vbo.ReleaseChunk(second, 2, 3);
        CHECK_EQUAL(size_t(48), device.writeOffsets[1]);
        DynamicVBOChunkHandle third = WriteChunk(vbo, 16, 1, 1);

        vbo.DrawChunk(second, 0, 0, nullptr);
        vbo.DrawChunk(third, 0, 0, nullptr);
        // Two draws of the second chunk: the index offset is the chunk's
        // own plus the parameter's.
        const DynamicVBO::DrawParams params[2] = {{16, 0, 2, 0, 3}, {16, 16, 1, 2, 1}};
        vbo.DrawChunk(second, 0, 0, nullptr, params, 2);

        CHECK_EQUAL(size_t(3), device.draws.size());
        const DrawBuffersRange& indexedRange = device.draws[0].ranges[0];
        CHECK_EQUAL(3u, indexedRange.baseVertex);
        CHECK_EQUAL(3u, indexedRange.indexCount);
        CHECK_EQUAL(0u, indexedRange.firstIndexByte);
        // After 48 + 32 bytes: vertex 5.
        CHECK_EQUAL(5u, device.draws[1].ranges[0].firstVertex);
        CHECK(device.draws[1].indexBuffer == nullptr);
        CHECK_EQUAL(16u, device.draws[1].stride);
        CHECK_EQUAL(size_t(2), device.draws[2].ranges.size());
        CHECK_EQUAL(2u, device.draws[2].ranges[1].firstIndexByte);
        CHECK_EQUAL(4u, device.draws[2].ranges[1].baseVertex);
    }

    TEST_FIXTURE(DynamicVBOFixture, DynamicMode_GivesEachChunkItsOwnBufferReusedNextFrame)
    {
        GenericDynamicVBO vbo(device, GenericDynamicVBO::kGfxBufferModeDynamic, 0, 0);
        for (int frame = 0; frame < 2; ++frame)
        {
            WriteChunk(vbo, 12, 10, 10);
            WriteChunk(vbo, 12, 20, 20);
            vbo.SwapBuffers(DynamicVBO::NextFrame());
        }
        // Each chunk at offset 0 of a buffer of exactly its size, and the
        // same buffers again in the second frame.
        const std::vector<size_t> sizes = {120, 240};
        CHECK(sizes == device.createdSizes);
        const std::vector<size_t> offsets = {0, 0, 0, 0};
        CHECK(offsets == device.writeOffsets);
        // A different size at a position replaces that position's buffer.
        WriteChunk(vbo, 12, 11, 11);
        CHECK_EQUAL(size_t(132), device.createdSizes.back());
        CHECK_EQUAL(size_t(2), vbo.GetVertexBufferCount());
    }

    TEST_FIXTURE(DynamicVBOFixture, GetChunk_ThatGetsNoRoomFailsWithNullPointersAndMovesNothing)
    {
        // The null device maps no memory.
        GfxDeviceNull nullDevice;
        GenericDynamicVBO vbo(nullDevice, GenericDynamicVBO::kGfxBufferModeStream, 0, 0);
        DynamicVBOChunkHandle handle;
        CHECK(!vbo.GetChunk(12, 4, 6, kPrimitiveTriangles, &handle));
        CHECK(handle.vertexData == nullptr && handle.indexData == nullptr);
        vbo.DrawChunk(handle, 0, 0, nullptr);

        // Vertex room obtained, index room refused: the vertex reservation is
        // given back, so the next chunk starts where the failed one did.
        GenericDynamicVBO memoryVbo(device, GenericDynamicVBO::kGfxBufferModeStream, 1024, 1024);
        WriteChunk(memoryVbo, 4, 2, 2);
        device.refuseIndexWrites = true;
        DynamicVBOChunkHandle refused;
        CHECK(!memoryVbo.GetChunk(4, 16, 6, kPrimitiveTriangles, &refused));
        CHECK(refused.vertexData == nullptr && refused.indexData == nullptr);
        WriteChunk(memoryVbo, 4, 1, 1);
        const std::vector<size_t> offsets = {0, 8, 8};
        CHECK(offsets == device.writeOffsets);
    }
}
