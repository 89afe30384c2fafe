#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/DrawImmediate.h"
#include "Runtime/GfxDevice/GeometryJobsTestFixture.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Testing/Testing.h"

namespace
{
typedef DrawImmediate::ImmediateVert ImmediateVert;
JobFence g_NullDeviceJobs;

// The immediate drawer of a recording device whose dynamic buffer hands
// out chunks of host memory.
struct DrawImmediateFixture
{
    GeometryJobsTestDevice device;
    DrawImmediate& drawer = device.GetDrawImmediate();

    // Emits `count` vertices whose x is their index.
    void Emit(GfxPrimitiveType primitive, int count, uint32_t flags = DrawImmediate::kDrawFlagsNone)
    {
        drawer.Begin(primitive, static_cast<ShaderChannelMask>(-1), flags);
        for (int i = 0; i < count; ++i)
            drawer.Vertex(static_cast<float>(i), 0.0f, 0.0f);
        drawer.End();
    }
    ImmediateVert VertexOf(const RecordingChunkSource::Release& release, uint32_t index) const
    {
        ImmediateVert v;
        std::memcpy(&v, release.vertexBytes.data() + index * sizeof(ImmediateVert), sizeof(v));
        return v;
    }
    // "768+,1-": a chunk released with 768 vertices and drawn, then one
    // with 1 vertex that was not drawn.
    std::string ChunkSummary()
    {
        std::string out;
        for (const RecordingChunkSource::Release& release : device.Chunks().releases)
        {
            bool drawn = false;
            for (const RecordingChunkSource::Draw& draw : device.Chunks().draws)
                drawn = drawn || draw.chunkId == release.chunkId;
            if (!out.empty())
                out += ",";
            out += std::to_string(release.vertexCount) + (drawn ? "+" : "-");
        }
        return out;
    }
};

PARAMETRIC_TEST_SOURCE(Emit_SplitsIntoChunksOf768, (int, int, const char*))
{
    // A list splits on its own primitive boundaries; a leftover that makes
    // no primitive is released undrawn.
    testCase.WithValues(kPrimitiveTriangles, 0, "0-");
    testCase.WithValues(kPrimitiveTriangles, 2, "2-");
    testCase.WithValues(kPrimitiveTriangles, 767, "767+");
    testCase.WithValues(kPrimitiveTriangles, 768, "768+,0-");
    testCase.WithValues(kPrimitiveTriangles, 769, "768+,1-");
    testCase.WithValues(kPrimitiveQuads, 770, "768+,2-");
    testCase.WithValues(kPrimitiveLines, 1537, "768+,768+,1-");
    testCase.WithValues(kPrimitivePoints, 1, "1+");
    testCase.WithValues(kPrimitiveLineStrip, 1, "1-");
    // Only a triangle strip goes on: a line strip starts afresh.
    testCase.WithValues(kPrimitiveLineStrip, 769, "768+,1-");
    // A strip goes on in the next chunk from its last two vertices.
    testCase.WithValues(kPrimitiveTriangleStrip, 768, "768+,2-");
    testCase.WithValues(kPrimitiveTriangleStrip, 769, "768+,3+");
    testCase.WithValues(kPrimitiveTriangleStrip, 1000, "768+,234+");
    testCase.WithValues(kPrimitiveTriangleStrip, 1534, "768+,768+,2-");
}
} // namespace

UNIT_TEST_SUITE(DrawImmediate)
{
    PARAMETRIC_TEST_FIXTURE(DrawImmediateFixture, Emit_SplitsIntoChunksOf768,
                            (int primitive, int count, const char* chunks))
    {
        Emit(static_cast<GfxPrimitiveType>(primitive), count);
        CHECK_EQUAL(chunks, ChunkSummary());
        for (const RecordingChunkSource::Request& request : device.Chunks().requests)
        {
            CHECK_EQUAL(88u, request.stride);
            CHECK_EQUAL(768u, request.vertexCount);
            CHECK_EQUAL(0u, request.indexCount);
            CHECK_EQUAL(primitive, static_cast<int>(request.primitive));
        }
        CHECK(!drawer.IsChunkOpen());
    }

    // The second chunk of a 1000-vertex strip starts with the 767th and
    // 768th vertices, then goes on with the 769th.
    TEST_FIXTURE(DrawImmediateFixture, Strip_NextChunkRepeatsTheLastTwoVertices)
    {
        Emit(kPrimitiveTriangleStrip, 1000);
        CHECK_EQUAL(2u, device.Chunks().releases.size());
        if (device.Chunks().releases.size() != 2)
            return;
        const RecordingChunkSource::Release& second = device.Chunks().releases[1];
        CHECK_EQUAL(766.0f, VertexOf(second, 0).position[0]);
        CHECK_EQUAL(767.0f, VertexOf(second, 1).position[0]);
        CHECK_EQUAL(768.0f, VertexOf(second, 2).position[0]);
        CHECK_EQUAL(999.0f, VertexOf(second, 233).position[0]);
    }

    // Each vertex carries the attributes set before it, from the default
    // (zeros, white); a texture unit outside 0 to 3 changes nothing.
    TEST_FIXTURE(DrawImmediateFixture, Vertex_CarriesTheCurrentAttributes)
    {
        drawer.Begin(kPrimitivePoints, static_cast<ShaderChannelMask>(-1));
        drawer.Vertex(1.0f, 2.0f, 3.0f);
        drawer.Normal(0.0f, 1.0f, 0.0f);
        drawer.Color(0.25f, 0.5f, 0.75f, 1.0f);
        drawer.TexCoordAll(7.0f, 8.0f, 9.0f);
        drawer.TexCoord(2, 4.0f, 5.0f, 6.0f);
        drawer.TexCoord(4, -1.0f, -1.0f, -1.0f);
        drawer.TexCoord(-1, -1.0f, -1.0f, -1.0f);
        drawer.Vertex(4.0f, 5.0f, 6.0f);
        drawer.End();
        CHECK_EQUAL(1u, device.Chunks().releases.size());
        if (device.Chunks().releases.empty())
            return;
        const RecordingChunkSource::Release& release = device.Chunks().releases[0];
        ImmediateVert expectedFirst = DrawImmediate::DefaultVertex();
        expectedFirst.position[0] = 1.0f;
        expectedFirst.position[1] = 2.0f;
        expectedFirst.position[2] = 3.0f;
        const ImmediateVert first = VertexOf(release, 0);
        CHECK(std::memcmp(&expectedFirst, &first, sizeof(ImmediateVert)) == 0);
        const float expectedSecond[22] = {4, 5, 6, 0, 1, 0, 0.25f, 0.5f, 0.75f, 1, 7, 8, 9, 7, 8, 9, 4, 5, 6, 7, 8, 9};
        const ImmediateVert second = VertexOf(release, 1);
        CHECK_ARRAY_EQUAL(expectedSecond, reinterpret_cast<const float*>(&second), 22);
    }

    // Begin while a primitive is open is ignored: the primitive, channels
    // and chunk stay.
    TEST_FIXTURE(DrawImmediateFixture, Begin_WhileOpen_KeepsTheOpenPrimitive)
    {
        drawer.Begin(kPrimitiveLines, 0x3);
        drawer.Vertex(0, 0, 0);
        drawer.Begin(kPrimitivePoints, 0x1);
        drawer.Vertex(1, 0, 0);
        drawer.End();
        CHECK_EQUAL(1u, device.Chunks().requests.size());
        CHECK_EQUAL("2+", ChunkSummary());
        if (!device.Chunks().draws.empty())
            CHECK_EQUAL(0x3u, device.Chunks().draws[0].shaderChannels);
    }

    // Without a vertex program the chunk is released undrawn with the
    // message; the skip flag draws anyway. The draw names the channels
    // asked for and a declaration of only those channels.
    TEST_FIXTURE(DrawImmediateFixture, End_WithoutAVertexProgram_LogsAndDrawsNothingUnlessTold)
    {
        device.vertexShaderActive = false;
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, DrawImmediate::kNoShaderMessage);
        Emit(kPrimitiveTriangles, 3);
        CHECK_EQUAL("3-", ChunkSummary());

        device.Chunks().releases.clear();
        drawer.Begin(kPrimitiveTriangles, 0x5, DrawImmediate::kDrawSkipShaderCheck);
        for (int i = 0; i < 3; ++i)
            drawer.Vertex(0, 0, 0);
        drawer.End();
        CHECK_EQUAL(1u, device.Chunks().draws.size());
        if (device.Chunks().draws.empty())
            return;
        const RecordingChunkSource::Draw& draw = device.Chunks().draws[0];
        CHECK_EQUAL(0x5u, draw.shaderChannels);
        CHECK_EQUAL(DrawImmediate::kAllChannels, draw.sourceChannels);
        CHECK(draw.declaration == reinterpret_cast<VertexDeclaration*>(&device));
        CHECK_EQUAL(3, device.lastDeclared.GetChannel(kShaderChannelVertex).dimension);
        CHECK_EQUAL(0, device.lastDeclared.GetChannel(kShaderChannelNormal).dimension);
        CHECK_EQUAL(4, device.lastDeclared.GetChannel(kShaderChannelColor).dimension);
        CHECK_EQUAL(24, device.lastDeclared.GetChannel(kShaderChannelColor).offset);
        CHECK_EQUAL(0, device.lastDeclared.GetChannel(kShaderChannelTexCoord0).dimension);
    }

    // The layout: channels 0 to 6 of stream 0 at 0, 12, 24, 40, 52, 64, 76,
    // floats of 3, 3, 4, 3, 3, 3, 3; no tangent.
    TEST_FIXTURE(DrawImmediateFixture, VertexFormat_IsTheInterleavedImmediateVertex)
    {
        const int offsets[] = {0, 12, 24, 40, 52, 64, 76, 0};
        const int dimensions[] = {3, 3, 4, 3, 3, 3, 3, 0};
        for (int channel = 0; channel < kShaderChannelCount; ++channel)
        {
            const ChannelInfo& info = drawer.GetVertexFormat().GetChannel(channel);
            CHECK_EQUAL(0, info.stream);
            CHECK_EQUAL(offsets[channel], info.offset);
            CHECK_EQUAL(dimensions[channel], info.dimension);
            CHECK_EQUAL(static_cast<int>(kVertexFormatFloat), info.format);
        }
    }

    // A refused chunk leaves the drawer idle: vertices are dropped and End
    // releases nothing; so does a device without a dynamic buffer. A strip
    // whose next chunk is refused stops there.
    TEST_FIXTURE(DrawImmediateFixture, RefusedChunk_DropsTheVertices)
    {
        device.Chunks().refuse = true;
        Emit(kPrimitiveTriangles, 6);
        CHECK(device.Chunks().releases.empty());
        GeometryJobsTestDevice bare;
        bare.hasChunks = false;
        bare.ImmediateBegin(kPrimitiveTriangles, static_cast<ShaderChannelMask>(-1));
        for (int i = 0; i < 3; ++i)
            bare.ImmediateVertex(0, 0, 0);
        CHECK(!bare.GetDrawImmediate().IsChunkOpen());
        bare.ImmediateEnd();
        CHECK(bare.GetDynamicVBO() == nullptr);

        device.Chunks().refuse = false;
        drawer.Begin(kPrimitiveTriangleStrip, static_cast<ShaderChannelMask>(-1));
        for (int i = 0; i < 767; ++i)
            drawer.Vertex(0, 0, 0);
        device.Chunks().refuse = true;
        for (int i = 0; i < 10; ++i)
            drawer.Vertex(0, 0, 0);
        drawer.End();
        CHECK_EQUAL("768+", ChunkSummary());
        CHECK(!drawer.IsChunkOpen());
    }

    // The device's immediate operations reach its drawer.
    TEST_FIXTURE(DrawImmediateFixture, DeviceImmediateOperations_DriveTheDrawer)
    {
        device.ImmediateBegin(kPrimitiveLines, static_cast<ShaderChannelMask>(-1));
        device.ImmediateColor(0.5f, 0.5f, 0.5f, 0.5f);
        device.ImmediateNormal(0, 0, 1);
        device.ImmediateTexCoord(1, 1, 2, 3);
        device.ImmediateTexCoordAll(4, 5, 6);
        device.ImmediateVertex(1, 1, 1);
        device.ImmediateVertex(2, 2, 2);
        CHECK_EQUAL(2u, drawer.GetVertexCount());
        device.ImmediateEnd();
        CHECK_EQUAL("2+", ChunkSummary());
        if (device.Chunks().draws.size() == 1)
            CHECK_EQUAL(DrawImmediate::kAllChannels, device.Chunks().draws[0].shaderChannels);
        if (!device.Chunks().releases.empty())
        {
            const ImmediateVert v = VertexOf(device.Chunks().releases[0], 1);
            CHECK_EQUAL(0.5f, v.color[3]);
            CHECK_EQUAL(1.0f, v.normal[2]);
            CHECK_EQUAL(5.0f, v.texCoords[1][1]);
        }
    }

    // On the null device the dynamic buffer has no memory to give: the
    // drawer stays idle and drops the vertices without a message, and
    // dynamic-buffer geometry jobs still run, with null pointers.
    TEST(NullDevice_DropsImmediateVerticesAndRunsGeometryJobsWithoutMemory)
    {
        GfxDeviceNull device;
        device.ImmediateBegin(kPrimitiveTriangles, static_cast<ShaderChannelMask>(-1));
        CHECK(!device.GetDrawImmediate().IsChunkOpen());
        for (int i = 0; i < 800; ++i)
            device.ImmediateVertex(0, 0, 0);
        device.ImmediateEnd();
        CHECK_EQUAL(0u, device.GetDrawImmediate().GetVertexCount());

        struct Data : DynamicVBOGeometryJobData
        {
            DynamicVBOGeometryJobRange range{nullptr, nullptr, 4, 6, 12};
            bool sawNull = false;
        } data;
        data.ranges = &data.range;
        DynamicVBOChunkHandle handle;
        device.ScheduleDynamicVBOGeometryJobsInternal(
            [](DynamicVBOGeometryJobData* base, unsigned) {
                Data* d = static_cast<Data*>(base);
                d->sawNull = d->range.vertexData == nullptr && d->range.indexData == nullptr;
            },
            nullptr, [](const JobFence& fence) { g_NullDeviceJobs = fence; }, &data, 1, kPrimitiveTriangles, &handle);
        // Without a chunk nothing else waits for the jobs.
        SyncFence(g_NullDeviceJobs);
        CHECK(data.sawNull);
        CHECK(handle.vertexData == nullptr);
        CHECK(handle.indexData == nullptr);
    }
}
