#include "Runtime/GfxDevice/threaded/GfxDeviceRecorderTestFixture.h"

#include "Runtime/Testing/Testing.h"

using namespace GfxClientOpsTest;

UNIT_TEST_SUITE(GfxDeviceClientOps)
{
    // With the by-pointer flag the render thread reads the caller's memory
    // itself; without it, a copy.
    TEST_FIXTURE(OpsFixture, UploadByPointer_PassesTheCallersAddressElseACopy)
    {
        Create(kModeThreaded);
        const std::vector<uint8_t> pixels = Pattern(64, 5);
        client->UploadTexture2D(TextureID(60), kTexDim2D, pixels.data(), 64, 4, 4, 4, 1, kUploadTextureDataByPointer,
                                kTexUsageNone);
        Sync();
        CHECK(recorder->lastUploadData == pixels.data());
        client->UploadTexture2D(TextureID(60), kTexDim2D, pixels.data(), 64, 4, 4, 4, 1, 0, kTexUsageNone);
        Sync();
        CHECK(recorder->lastUploadData != nullptr && recorder->lastUploadData != pixels.data());
    }

    TEST_FIXTURE(OpsFixture, CreateSparseTexture_WaitsForTheRenderThreadsAnswer)
    {
        Create(kModeThreaded);
        recorder->sparseTile = {128, 64};
        SparseTextureTileSize tile;
        RunOpsBounded("CreateSparseTexture",
                   [&] { tile = client->CreateSparseTexture(TextureID(61), 1024, 512, 4, 3); });
        CHECK_EQUAL(128, tile.width);
        CHECK_EQUAL(64, tile.height);
        CHECK(client->GetCurrentContext().notReusable);
    }

    // Uploads, copies, sparse textures and program destruction make the
    // context they were recorded into not reusable; plain state does not.
    TEST(UploadsAndCopies_MakeTheContextNotReusable)
    {
        const std::vector<uint8_t> pixels = Pattern(16, 1);
        const std::vector<std::function<void(GfxDeviceClient&)>> marking = {
            [&](GfxDeviceClient& c)
            { c.UploadTexture2D(TextureID(1), kTexDim2D, pixels.data(), 16, 2, 2, 4, 1, 0, kTexUsageNone); },
            [&](GfxDeviceClient& c) { c.UploadTextureSubData2D(TextureID(1), pixels.data(), 16, 0, 0, 0, 2, 2, 4); },
            [&](GfxDeviceClient& c) { c.UploadTextureCube(TextureID(1), pixels.data(), 16, 4, 1, 4, 1, 0); },
            [&](GfxDeviceClient& c) { c.UploadTexture3D(TextureID(1), pixels.data(), 16, 1, 2, 2, 4, 1, 0); },
            [&](GfxDeviceClient& c) { c.UploadTexture2DArray(TextureID(1), pixels.data(), 8, 1, 2, 2, 4, 1, 0); },
            [&](GfxDeviceClient& c) { c.UploadTextureCubeArray(TextureID(1), pixels.data(), 2, 1, 1, 4, 1, 0); },
            [&](GfxDeviceClient& c) { c.UploadSparseTextureTile(TextureID(1), 0, 0, 0, nullptr, 0, 0); },
            [](GfxDeviceClient& c) { c.CopyTexture(TextureID(1), TextureID(2)); },
            [](GfxDeviceClient& c) { c.CopyTexture(TextureID(1), 0, 0, 1, TextureID(2), 0, 0, 1); },
            [](GfxDeviceClient& c) { c.CopyTexture(TextureID(1), 0, 0, 1, 0, 0, 1, 1, TextureID(2), 0, 0, 1, 0, 0); },
            [](GfxDeviceClient& c) { c.DestroySubProgram(nullptr); },
        };
        for (size_t i = 0; i < marking.size(); ++i)
        {
            OpsFixture fixture;
            fixture.Create(kModeThreaded);
            fixture.client->SetTextures(kShaderVertex, 0, nullptr);
            CHECK(!fixture.client->GetCurrentContext().notReusable);
            marking[i](*fixture.client);
            CHECK_EQUAL(Format("case %zu marked", i), Format("case %zu %s", i,
                                                             fixture.client->GetCurrentContext().notReusable
                                                                 ? "marked"
                                                                 : "not marked"));
        }
    }

    // On a threaded client the program comes from the render thread, which
    // the caller waits for; while the caller owns the real device it is
    // made at once on the caller's thread.
    TEST_FIXTURE(OpsFixture, CreateGpuProgram_WaitsForTheRenderThreadUnlessTheCallerOwnsTheDevice)
    {
        Create(kModeThreaded);
        GpuProgram* const made = reinterpret_cast<GpuProgram*>(uintptr_t(0x1000));
        recorder->programToCreate = made;
        const std::vector<uint8_t> bytes = Pattern(40, 9);
        dynamic_array<uint8_t> source(kMemTempAlloc);
        source.assign(bytes.data(), bytes.data() + bytes.size());
        CreateGpuProgramOutput output;
        GpuProgram* program = nullptr;
        RunOpsBounded("CreateGpuProgram", [&] { program = client->CreateGpuProgram(kShaderGpuProgramGLSLFirst, source,
                                                                                output); });
        CHECK(program == made);
        RunOpsBounded("Owned CreateGpuProgram",
                   [&]
                   {
                       client->AcquireThreadOwnership();
                       program = client->CreateGpuProgram(kShaderGpuProgramGLSLFirst, source, output);
                       client->ReleaseThreadOwnership();
                   });
        CHECK(program == made);
        const core::string sourceText = DataText(bytes.data(), bytes.size());
        std::vector<core::string> calls = Calls();
        CHECK_EQUAL(2u, calls.size());
        if (calls.size() == 2)
        {
            CHECK_EQUAL("CreateGpuProgram 2 " + sourceText + " render", calls[0]);
            // The helper thread that owned the device is not the main thread.
            CHECK_EQUAL("CreateGpuProgram 2 " + sourceText + " render", calls[1]);
        }
        recorder->programToCreate = nullptr;
    }

    // The whole buffer when both offset and size are 0; nothing recorded
    // for a write of 0 bytes; a write past the staging block is refused
    // before anything is copied.
    TEST_FIXTURE(OpsFixture, BufferWrite_StagesTheWholeBufferAndRecordsOnlyWhatWasWritten)
    {
        Create(kModeThreaded);
        GfxBufferDesc desc;
        desc.size = 200;
        GfxBuffer* buffer = client->CreateBuffer(desc, nullptr);
        ThreadedBuffer* threaded = static_cast<ThreadedBuffer*>(buffer);
        CHECK(client->BeginBufferWrite(buffer, 0, 0) != nullptr);
        CHECK_EQUAL(200u, threaded->stagingSize);
        client->EndBufferWrite(buffer, 0);
        CHECK(threaded->stagingData == nullptr);
        client->BeginBufferWrite(buffer, 0, 8);
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Illegal offset/size in BeginBufferWrite()");
        client->EndBufferWrite(buffer, 9);
        CHECK(threaded->stagingData == nullptr);
        client->DeleteBuffer(buffer);
        const std::vector<core::string> calls = Calls();
        CHECK_EQUAL(2u, calls.size());
        if (calls.size() == 2)
            CHECK_EQUAL("DeleteBuffer b1", calls[1]);
    }

    // The render thread refuses a write that does not fit the buffer, at
    // one byte past the end; exactly the end is accepted.
    TEST_FIXTURE(OpsFixture, EndBufferWrite_OnTheRenderThreadChecksTheRangeAgainstTheBuffer)
    {
        Create(kModeThreaded);
        GfxBufferDesc desc;
        desc.size = 16;
        GfxBuffer* buffer = client->CreateBuffer(desc, nullptr);
        const std::vector<uint8_t> bytes = Pattern(17, 2);
        for (uint32_t size : {16u, 17u})
        {
            WriteGfxCommand(*client->GetCommandQueue(), kGfxCmd_EndBufferWrite);
            WriteGfxPointer(*client->GetCommandQueue(), static_cast<ThreadedBuffer*>(buffer));
            WriteGfxItem<uint32_t>(*client->GetCommandQueue(), 0);
            WriteGfxItem<uint32_t>(*client->GetCommandQueue(), size);
            // The bytes as the client's bulk-data write sends them.
            ThreadedStreamBuffer& queue = *client->GetCommandQueue();
            if (size > queue.GetMaxNonStreamSize())
                WriteGfxStreamedBlock(queue, bytes.data(), size);
            else
                memcpy(queue.GetWriteDataPointer(size, 4), bytes.data(), size);
            client->SubmitCommands();
        }
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Illegal offset/size in BeginBufferWrite()");
        const std::vector<core::string> calls = Calls();
        CHECK_EQUAL(3u, calls.size());
        if (calls.size() == 3)
            CHECK_EQUAL("BeginBufferWrite b1 0 16", calls[1]);
        client->DeleteBuffer(buffer);
    }

    // Streams are converted in fixed arrays on both sides: a fifth stream
    // is refused rather than written past them.
    TEST(DrawWithTooManyStreams_IsRefusedInBothClientModes)
    {
        for (Mode mode : {kModeThreaded, kModeSingleThreaded})
        {
            OpsFixture fixture;
            fixture.Create(mode);
            VertexStreamSource streams[GfxDeviceClient::kMaxDrawStreams + 1] = {};
            DrawBuffersRange range;
            ExpectFailureTriggeredByTest(Testing::kExpectFailureError, GfxDeviceClient::kTooManyDrawStreamsMessage);
            fixture.client->DrawBuffers(nullptr, streams, GfxDeviceClient::kMaxDrawStreams + 1, &range, 1, nullptr, 0);
            ExpectFailureTriggeredByTest(Testing::kExpectFailureError, GfxDeviceClient::kTooManyDrawStreamsMessage);
            fixture.client->DrawBuffersIndirect(nullptr, streams, GfxDeviceClient::kMaxDrawStreams + 1, nullptr, 0,
                                                kPrimitiveTriangles, ComputeBufferID(1), 0);
            CHECK(fixture.Calls().empty());
        }
    }

    TEST_FIXTURE(OpsFixture, DeleteBuffer_OnASingleThreadedClientDeletesAtOnce)
    {
        Create(kModeSingleThreaded);
        GfxBufferDesc desc;
        desc.size = 4;
        GfxBuffer* buffer = client->CreateBuffer(desc, nullptr);
        CHECK_EQUAL(1, client->GetTotalBufferCount());
        client->DeleteBuffer(buffer);
        CHECK_EQUAL(0, client->GetTotalBufferCount());
        CHECK_EQUAL("DeleteBuffer b1", recorder->calls.back());
    }

    // A creation that fails on the device marks both surfaces, on the
    // render thread when threaded.
    TEST(FailedSurfaceCreation_IsMarkedOnClientAndRealSurface)
    {
        for (Mode mode : {kModeThreaded, kModeSingleThreaded})
        {
            OpsFixture fixture;
            fixture.Create(mode);
            RenderSurfaceBase* surface = fixture.client->CreateRenderColorSurface(
                TextureID(70), 8, 8, 1, 1, kTexDim2D, GfxDeviceRecorder::kFailingFormat, 0);
            fixture.Sync();
            CHECK(surface->flags & kSurfaceCreateNeverUsed);
            RenderSurfaceBase* real = ClientDeviceRenderSurface::GetRealSurface(surface);
            CHECK(real != nullptr && (real->flags & kSurfaceCreateNeverUsed));
            fixture.client->DestroyRenderSurface(surface);
        }
    }
}

namespace GfxClientOpsTest
{
// A threaded client over the recorder with two 256x256 colour surfaces and
// a depth surface, frame statistics on, and tiled-GPU warnings asked for.
struct TargetsFixture : OpsFixture
{
    bool savedTiled = GetGraphicsCaps().hasTiledGPU;
    RenderSurfaceBase* a = nullptr;
    RenderSurfaceBase* b = nullptr;
    RenderSurfaceBase* depth = nullptr;

    TargetsFixture()
    {
        Create(kModeThreaded);
        GetGraphicsCaps().hasTiledGPU = true;
        a = client->CreateRenderColorSurface(TextureID(80), 256, 256, 1, 1, kTexDim2D, 7, 0);
        b = client->CreateRenderColorSurface(TextureID(81), 256, 256, 1, 1, kTexDim2D, 7, 0);
        depth = client->CreateRenderDepthSurface(TextureID(80), 256, 256, 1, kTexDim2D,
                                                 kDepthFormatMin24bits_Stencil, 0);
        client->BeginFrameStats();
    }
    ~TargetsFixture()
    {
        client->EndFrameStats();
        client->DestroyRenderSurface(a);
        client->DestroyRenderSurface(b);
        client->DestroyRenderSurface(depth);
        GetGraphicsCaps().hasTiledGPU = savedTiled;
    }

    void Bind(RenderSurfaceBase* color, RenderSurfaceBase* depthSurface = nullptr)
    {
        GfxRenderTargetSetup setup;
        setup.color[0] = color;
        setup.colorCount = 1;
        setup.depth = depthSurface;
        client->SetRenderTargets(setup);
    }
    int32_t State(RenderSurfaceBase* surface) const
    {
        return static_cast<ClientDeviceRenderSurface*>(surface)->unresolveState;
    }
};
} // namespace GfxClientOpsTest

UNIT_TEST_SUITE(GfxDeviceClientTargets)
{
    TEST_FIXTURE(TargetsFixture, SetRenderTargets_KeepsTheCountAndClearsTheSlotsPastIt)
    {
        GfxRenderTargetSetup setup;
        setup.color[0] = a;
        setup.color[1] = b;
        setup.colorCount = 2;
        client->SetRenderTargets(setup);
        CHECK_EQUAL(2, client->GetActiveRenderTargetCount());
        CHECK(client->GetActiveRenderColorSurface(0) == a);
        CHECK(client->GetActiveRenderColorSurface(1) == b);
        for (int i = 2; i < kMaxSupportedRenderTargets; ++i)
            CHECK(client->GetActiveRenderColorSurface(i) == nullptr);
        CHECK_EQUAL(256, client->GetActiveRenderSurfaceWidth());
        CHECK(!client->IsRenderingToBackBuffer());
    }

    TEST_FIXTURE(TargetsFixture, MismatchedDepthSize_IsReportedAndStillSet)
    {
        RenderSurfaceBase* small =
            client->CreateRenderDepthSurface(TextureID(82), 128, 128, 1, kTexDim2D, kDepthFormatMin24bits_Stencil, 0);
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "Dimensions of color surface does not match dimensions of depth surface");
        Bind(a, small);
        CHECK(client->GetActiveRenderColorSurface(0) == a);
        CHECK(client->GetActiveRenderDepthSurface() == small);
        Bind(a);
        client->DestroyRenderSurface(small);
    }

    // The client's back buffer has no size of its own: the real one's.
    TEST_FIXTURE(TargetsFixture, BackBuffer_AnswersTheRealBackBuffersSize)
    {
        GfxRenderTargetSetup setup;
        setup.color[0] = client->GetBackBufferColorSurface();
        setup.colorCount = 1;
        setup.depth = client->GetBackBufferDepthSurface();
        client->SetRenderTargets(setup);
        CHECK(client->IsRenderingToBackBuffer());
        CHECK_EQUAL(640, client->GetActiveRenderSurfaceWidth());
        CHECK_EQUAL(480, client->GetActiveRenderSurfaceHeight());
    }

    TEST_FIXTURE(TargetsFixture, ClearOfDepthOnly_MarksOnlyTheDepthSurface)
    {
        Bind(a, depth);
        client->Clear(kGfxClearDepth, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
        CHECK_EQUAL(ClientDeviceRenderSurface::kUnresolveNothing, State(a));
        CHECK_EQUAL(ClientDeviceRenderSurface::kUnresolveCleared, State(depth));
        client->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
        CHECK_EQUAL(ClientDeviceRenderSurface::kUnresolveCleared, State(a));
    }

    TEST_FIXTURE(TargetsFixture, DiscardContentsOfNull_DoesNothing)
    {
        RenderSurfaceBase* none = nullptr;
        client->DiscardContents(none);
        const std::vector<core::string> calls = Calls();
        CHECK(calls.empty() || calls.back().find("DiscardContents") == core::string::npos);
    }

    // Cleared, drawn, switched away from, bound again and drawn: the old
    // contents are reloaded, which a tiled GPU is warned about once per
    // text; discarding or ignoring the reload first says nothing.
    PARAMETRIC_TEST_SOURCE(Reload_WarnsOnceUnlessDiscardedOrIgnored, (const char*, int, bool))
    {
        testCase.WithValues("reloaded", 0, true);
        testCase.WithValues("discarded", 1, false);
        testCase.WithValues("ignored", 2, false);
        testCase.WithValues("ignored on the current target", 3, false);
    }
    PARAMETRIC_TEST_FIXTURE(TargetsFixture, Reload_WarnsOnceUnlessDiscardedOrIgnored,
                            (const char* what, int prevention, bool warns))
    {
        (void)what;
        // A size of its own per case: the warning's text is logged once per
        // process.
        RenderSurfaceBase* target = client->CreateRenderColorSurface(TextureID(90 + prevention), 33 + prevention, 17,
                                                                     1, 1, kTexDim2D, 7, 0);
        if (warns)
            ExpectFailureTriggeredByTest(Testing::kExpectFailureWarning,
                                         Format("Tiled GPU perf. warning: RenderTexture color surface  (%dx17) was "
                                                "not cleared/discarded, doing <run with profiler for info>",
                                                33 + prevention)
                                             .c_str());
        // Twice: the second time the identical text is not logged again.
        for (int round = 0; round < 2; ++round)
        {
            Bind(target);
            client->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
            client->BeforeDrawCall();
            Bind(b);
            client->DiscardContents(b);
            client->BeforeDrawCall();
            Bind(target);
            CHECK_EQUAL(ClientDeviceRenderSurface::kUnresolveLeftWithContents, State(target));
            if (prevention == 1)
                client->DiscardContents(target);
            else if (prevention == 2)
                client->IgnoreNextUnresolveOnRS(target);
            else if (prevention == 3)
                client->IgnoreNextUnresolveOnCurrentRenderTarget();
            client->BeforeDrawCall();
            CHECK_EQUAL(ClientDeviceRenderSurface::kUnresolveRendered, State(target));
        }
        Bind(a);
        client->DestroyRenderSurface(target);
    }
}
