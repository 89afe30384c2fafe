#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/GfxDevice/threaded/ClientDeviceRenderSurface.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedVertexDeclarationCache.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Misc/SystemInfo.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadNameTestHelper.h"
#include "Runtime/Threads/ThreadTestUtility.h"
#include "Runtime/Utilities/Format.h"

namespace GfxCommandsTest
{
// The null device that remembers what reached it, in order, as text, so
// that the three ways of reaching a device can be compared call for call.
// Written by whichever thread runs the device; read by the test only after
// a wait on the worker (or once the worker is gone).
class GfxDeviceFake : public GfxDeviceNull
{
public:
    std::map<TextureID, intptr_t> nativeTextures;
    size_t receivedDataBytes = 0;
    bool frameEnded = false;
    std::vector<core::string> calls;
    // What CaptureScreenshot writes into every byte.
    uint8_t screenshotByte = 0x5A;

    void InvalidateState() override { calls.push_back("InvalidateState"); }
    void SetUserBackfaceMode(bool enable) override { calls.push_back(Format("SetUserBackfaceMode %d", enable)); }
    void SetForceCullMode(int cullMode) override { calls.push_back(Format("SetForceCullMode %d", cullMode)); }
    void SetGlobalDepthBias(float bias, float slopeBias) override
    {
        calls.push_back(Format("SetGlobalDepthBias %g %g", bias, slopeBias));
    }
    void SetMaxBufferedFrames(int frames) override { calls.push_back(Format("SetMaxBufferedFrames %d", frames)); }
    void BeginFrame() override { calls.push_back("BeginFrame"); }
    void EndFrame() override
    {
        calls.push_back("EndFrame");
        frameEnded = true;
    }
    void ResetFrameStats() override { calls.push_back("ResetFrameStats"); }
    void BeginFrameStats() override { calls.push_back("BeginFrameStats"); }
    void EndFrameStats() override { calls.push_back("EndFrameStats"); }
    void SaveDrawStats() override { calls.push_back("SaveDrawStats"); }
    void RestoreDrawStats() override { calls.push_back("RestoreDrawStats"); }
    void SetSRGBWrite(bool enable) override { calls.push_back(Format("SetSRGBWrite %d", enable)); }
    void SetWorldMatrix(const Matrix4x4f& matrix) override { calls.push_back("SetWorldMatrix " + Text(matrix)); }
    void SetViewMatrix(const Matrix4x4f& matrix) override { calls.push_back("SetViewMatrix " + Text(matrix)); }
    void SetProjectionMatrix(const Matrix4x4f& matrix) override
    {
        calls.push_back("SetProjectionMatrix " + Text(matrix));
    }
    void UpdateViewProjectionMatrix() override { calls.push_back("UpdateViewProjectionMatrix"); }
    void SetInvertProjectionMatrix(bool invert) override
    {
        calls.push_back(Format("SetInvertProjectionMatrix %d", invert));
    }
    void SetBackfaceMode(bool backface) override { calls.push_back(Format("SetBackfaceMode %d", backface)); }
    void SetViewport(const RectInt& rect) override
    {
        calls.push_back(Format("SetViewport %d %d %d %d", rect.x, rect.y, rect.width, rect.height));
    }
    void PresentFrame(int pass) override { calls.push_back(Format("PresentFrame %d", pass)); }
    void FinishRendering() override { calls.push_back("FinishRendering"); }
    bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba) override
    {
        calls.push_back(Format("CaptureScreenshot %d %d %d %d", x, y, width, height));
        memset(rgba, screenshotByte, static_cast<size_t>(width) * height * 4);
        return true;
    }

    void RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, TextureDimension dimension) override
    {
        (void)dimension;
        nativeTextures[texture] = nativeTexture;
    }
    void UnregisterNativeTexture(TextureID texture) override { nativeTextures.erase(texture); }
    void PerformTestWithData(const void* data, size_t size) override
    {
        (void)data;
        receivedDataBytes += size;
    }
    void SetScissorRect(const RectInt& rect) override
    {
        calls.push_back(Format("SetScissorRect %d %d %d %d", rect.x, rect.y, rect.width, rect.height));
    }
    void DisableScissor() override { calls.push_back("DisableScissor"); }
    void SetWireframe(bool wireframe) override { calls.push_back(Format("SetWireframe %d", wireframe)); }
    void Flush() override
    {
        calls.push_back("Flush");
        // Bounded, so that a test that never lets go fails instead of hanging.
        if (holdInFlush != nullptr)
        {
            atomic_store_explicit(&heldInFlush, 1, Kavex::memory_order_release);
            holdInFlush->WaitForSignal(10000);
        }
    }
    // When set, Flush keeps the render thread until it is signalled, and
    // heldInFlush tells that it got there.
    Semaphore* holdInFlush = nullptr;
    volatile Kavex::atomic_word heldInFlush = 0;
    // A context has back-buffer surfaces of its own.
    void SetActiveContext(void* context) override
    {
        calls.push_back("SetActiveContext");
        m_BackBufferColor = static_cast<RenderSurfaceBase*>(context);
        m_BackBufferDepth = static_cast<RenderSurfaceBase*>(context) + 1;
    }
    GpuProgram* CreateGpuProgram(ShaderGpuProgramType type, const dynamic_array<uint8_t>& source,
                                 CreateGpuProgramOutput& output) override
    {
        (void)output;
        calls.push_back(Format("CreateGpuProgram %d %d", type, static_cast<int>(source.size())));
        return nullptr;
    }

    // State objects of its own, so that a selection shows whether it got
    // one of them or something else.
    const DeviceBlendState* CreateBlendState(const GfxBlendState& state) override
    {
        // One object per description, as every device keeps them.
        for (const DeviceBlendState& own : blendStates)
            if (memcmp(&own.sourceState, &state, sizeof(state)) == 0)
                return &own;
        calls.push_back(Format("CreateBlendState %d", state.renderTargets[0].writeMask));
        blendStates.push_back(DeviceBlendState{state});
        return &blendStates.back();
    }
    void SetBlendState(const DeviceBlendState* state) override
    {
        calls.push_back(Format("SetBlendState %s %d", Owns(blendStates, state) ? "own" : "foreign",
                               state != nullptr ? state->sourceState.renderTargets[0].writeMask : -1));
    }
    const DeviceDepthState* CreateDepthState(const GfxDepthState& state) override
    {
        calls.push_back(Format("CreateDepthState %d", state.depthFunc));
        depthStates.push_back(DeviceDepthState{state});
        return &depthStates.back();
    }
    void SetDepthState(const DeviceDepthState* state) override
    {
        calls.push_back(Format("SetDepthState %s", Owns(depthStates, state) ? "own" : "foreign"));
    }
    const DeviceStencilState* CreateStencilState(const GfxStencilState& state) override
    {
        calls.push_back(Format("CreateStencilState %d", state.readMask));
        stencilStates.push_back(DeviceStencilState{state});
        return &stencilStates.back();
    }
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override
    {
        calls.push_back(Format("SetStencilState %s %d", Owns(stencilStates, state) ? "own" : "foreign", stencilRef));
    }
    const DeviceRasterState* CreateRasterState(const GfxRasterState& state) override
    {
        calls.push_back(Format("CreateRasterState %d", state.cullMode));
        rasterStates.push_back(DeviceRasterState{state});
        return &rasterStates.back();
    }
    void SetRasterState(const DeviceRasterState* state) override
    {
        calls.push_back(Format("SetRasterState %s", Owns(rasterStates, state) ? "own" : "foreign"));
    }

    template<typename State>
    static bool Owns(const std::deque<State>& states, const State* state)
    {
        for (const State& own : states)
            if (&own == state)
                return true;
        return false;
    }
    std::deque<DeviceBlendState> blendStates;
    std::deque<DeviceDepthState> depthStates;
    std::deque<DeviceStencilState> stencilStates;
    std::deque<DeviceRasterState> rasterStates;

    static core::string Text(const Matrix4x4f& matrix)
    {
        core::string text;
        for (int i = 0; i < 16; ++i)
            text += Format(i == 0 ? "%g" : ",%g", matrix.GetPtr()[i]);
        return text;
    }
};

enum ClientMode
{
    kClientModeDirect,
    kClientModeThreaded,
    kClientModeSingleThreaded
};
const char* const kClientModeNames[] = {"direct", "threaded client", "single-threaded client"};

// The longest any one client operation of these tests may take; a wait that
// never returns ends the run here rather than hanging it.
const double kBoundSeconds = 30.0;

struct BoundedCall
{
    std::function<void()> call;
    volatile Kavex::atomic_word done = 0;

    static void* Entry(void* self)
    {
        BoundedCall* bounded = static_cast<BoundedCall*>(self);
        bounded->call();
        atomic_store_explicit(&bounded->done, 1, Kavex::memory_order_release);
        return nullptr;
    }
};

// Runs `call` (which may block on the render thread) on a thread of its
// own, and waits for it at most kBoundSeconds.
void RunBounded(const char* what, std::function<void()> call)
{
    BoundedCall bounded;
    bounded.call = std::move(call);
    Thread thread;
    thread.SetName("GfxTestCaller");
    CHECK(thread.Run(BoundedCall::Entry, &bounded));
    const bool returned =
        WaitUntil([&] { return atomic_load_explicit(&bounded.done, Kavex::memory_order_acquire) != 0; },
                  kBoundSeconds);
    if (!returned)
        FatalErrorString(Format("%s did not return within %g seconds", what, kBoundSeconds));
    thread.WaitForExit(false);
}

// Saves and clears the current and real devices and the threading mode,
// and makes the device the calls go to: the fake itself, or a client over
// it (threaded: its worker's render thread runs the fake).
struct ClientFixture
{
    GfxDevice* savedDevice = SetGfxDevice(nullptr);
    GfxDevice* savedRealDevice = GetUncheckedRealGfxDevice();
    GfxThreadingMode savedMode = GetGfxThreadingMode();
    GfxDeviceFake* fake = nullptr;
    GfxDeviceClient* client = nullptr;
    GfxDevice* device = nullptr;

    ClientFixture() { SetRealGfxDeviceNoAssert(nullptr); }
    ~ClientFixture()
    {
        Destroy();
        SetRealGfxDeviceNoAssert(savedRealDevice);
        SetGfxDevice(savedDevice);
        SetGfxThreadingMode(savedMode);
    }

    void Create(ClientMode mode, size_t ringSize = 32768)
    {
        fake = new (kMemGfxDevice, 16, "GfxDeviceFake", "GfxDeviceFake", __FILE__, __LINE__) GfxDeviceFake();
        if (mode == kClientModeDirect)
        {
            device = fake;
            return;
        }
        const bool threaded = mode == kClientModeThreaded;
        SetGfxThreadingMode(threaded ? kGfxThreadingModeThreaded : kGfxThreadingModeNonThreaded);
        client = new (kMemGfxDevice, 32, "GfxClientDevice", "GfxClientDevice", __FILE__, __LINE__)
            GfxDeviceClient(kMemGfxDevice, threaded, threaded ? kGfxCreateDeviceThreaded : kGfxCreateDeviceNone,
                            ringSize);
        GfxDeviceWorker* worker = client->GetGfxDeviceWorker();
        worker->StartupTests(fake, threaded, false);
        client->SetRealGfxDevice(fake);
        device = client;
    }

    // Deleting a client stops its worker, which deletes the fake.
    void Destroy()
    {
        if (client != nullptr)
        {
            GfxDeviceClient* dying = client;
            RunBounded("Destroying the client", [dying] { KAVEX_DELETE(dying, kMemGfxDevice); });
        }
        else if (fake != nullptr)
            KAVEX_DELETE(fake, kMemGfxDevice);
        client = nullptr;
        fake = nullptr;
        device = nullptr;
    }

    // Returns once the worker ran everything recorded so far.
    void Sync()
    {
        if (client != nullptr)
            RunBounded("FinishRendering", [this] { client->FinishRendering(); });
    }
    // The fake's calls without the FinishRendering that Sync adds.
    std::vector<core::string> CallsBeforeSync() const
    {
        std::vector<core::string> calls = fake->calls;
        if (client != nullptr && !calls.empty() && calls.back() == "FinishRendering")
            calls.pop_back();
        return calls;
    }
};

struct Fixture : ClientFixture
{
    Fixture() { Create(kClientModeThreaded); }
};

// Puts words no operation writes into the client's current queue.
void WriteRawWord(GfxDeviceClient& client, uint32_t word)
{
    WriteGfxItem(*client.GetCommandQueue(), word);
}

// A client whose bulk-data writer a test drives directly.
struct BufferDataClient : GfxDeviceClient
{
    BufferDataClient(size_t ringSize) : GfxDeviceClient(kMemGfxDevice, true, kGfxCreateDeviceThreaded, ringSize) {}
    using GfxDeviceClient::WriteBufferData;
};

Matrix4x4f MatrixCountingFrom(float first)
{
    Matrix4x4f matrix;
    for (int i = 0; i < 16; ++i)
        matrix.GetPtr()[i] = first + i;
    return matrix;
}

// Device calls and what the real device must receive for each, whichever
// way it is reached.
struct DeviceCall
{
    std::vector<const char*> received;
    std::function<void(GfxDevice&)> call;
};

std::vector<DeviceCall> MakeDeviceCallTable()
{
    const Matrix4x4f world = MatrixCountingFrom(1.0f);
    const Matrix4x4f view = MatrixCountingFrom(-8.0f);
    const Matrix4x4f projection = MatrixCountingFrom(0.5f);
    return {
        {{"SetViewport 1 2 30 40"}, [](GfxDevice& d) { d.SetViewport(RectInt(1, 2, 30, 40)); }},
        {{"SetSRGBWrite 1"}, [](GfxDevice& d) { d.SetSRGBWrite(true); }},
        {{"SetUserBackfaceMode 1"}, [](GfxDevice& d) { d.SetUserBackfaceMode(true); }},
        {{"SetForceCullMode 2"}, [](GfxDevice& d) { d.SetForceCullMode(2); }},
        {{"SetBackfaceMode 1"}, [](GfxDevice& d) { d.SetBackfaceMode(true); }},
        {{"SetGlobalDepthBias 1.5 -2.25"}, [](GfxDevice& d) { d.SetGlobalDepthBias(1.5f, -2.25f); }},
        {{"SetMaxBufferedFrames 3"}, [](GfxDevice& d) { d.SetMaxBufferedFrames(3); }},
        {{"SetInvertProjectionMatrix 1"}, [](GfxDevice& d) { d.SetInvertProjectionMatrix(true); }},
        {{"SetWorldMatrix 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16"},
         [world](GfxDevice& d) { d.SetWorldMatrix(world); }},
        {{"SetViewMatrix -8,-7,-6,-5,-4,-3,-2,-1,0,1,2,3,4,5,6,7"}, [view](GfxDevice& d) { d.SetViewMatrix(view); }},
        {{"SetProjectionMatrix 0.5,1.5,2.5,3.5,4.5,5.5,6.5,7.5,8.5,9.5,10.5,11.5,12.5,13.5,14.5,15.5"},
         [projection](GfxDevice& d) { d.SetProjectionMatrix(projection); }},
        {{"UpdateViewProjectionMatrix"}, [](GfxDevice& d) { d.UpdateViewProjectionMatrix(); }},
        {{"InvalidateState"}, [](GfxDevice& d) { d.InvalidateState(); }},
        {{"ResetFrameStats", "BeginFrameStats", "EndFrameStats", "SaveDrawStats", "RestoreDrawStats"},
         [](GfxDevice& d)
         {
             d.ResetFrameStats();
             d.BeginFrameStats();
             d.EndFrameStats();
             d.SaveDrawStats();
             d.RestoreDrawStats();
         }},
        {{"BeginFrame", "EndFrame", "PresentFrame -1"},
         [](GfxDevice& d)
         {
             d.BeginFrame();
             d.EndFrame();
             d.PresentFrame(-1);
         }},
        {{"PresentFrame 5"}, [](GfxDevice& d) { d.PresentFrame(5); }},
        {{"SetScissorRect 5 6 7 8", "DisableScissor"},
         [](GfxDevice& d)
         {
             d.SetScissorRect(RectInt(5, 6, 7, 8));
             d.DisableScissor();
         }},
        {{"SetWireframe 1"}, [](GfxDevice& d) { d.SetWireframe(true); }},
        {{"Flush"}, [](GfxDevice& d) { d.Flush(); }},
        // A description made twice is one object, made once on the device;
        // the selections pass the device's own object.
        {{"CreateBlendState 7", "SetBlendState own 7", "SetBlendState own 7"},
         [](GfxDevice& d)
         {
             GfxBlendState blend;
             blend.renderTargets[0].writeMask = 7;
             d.SetBlendState(d.CreateBlendState(blend));
             d.SetBlendState(d.CreateBlendState(blend));
         }},
        {{"CreateDepthState 3", "SetDepthState own"},
         [](GfxDevice& d)
         {
             GfxDepthState depth;
             depth.depthFunc = 3;
             d.SetDepthState(d.CreateDepthState(depth));
         }},
        {{"CreateStencilState 15", "SetStencilState own 4"},
         [](GfxDevice& d)
         {
             GfxStencilState stencil;
             stencil.readMask = 15;
             d.SetStencilState(d.CreateStencilState(stencil), 4);
         }},
        {{"CreateRasterState 0", "SetRasterState own"},
         [](GfxDevice& d)
         {
             GfxRasterState raster;
             raster.cullMode = 0;
             d.SetRasterState(d.CreateRasterState(raster));
         }},
    };
}
} // namespace GfxCommandsTest

using namespace GfxCommandsTest;

UNIT_TEST_SUITE(GfxDeviceClient)
{
    // The same device calls reach the real device, in the same order and
    // with the same values, whether they are made on it, forwarded by a
    // single-threaded client or run by the render thread.
    TEST(DeviceCalls_ArriveTheSameInEveryThreadingMode)
    {
        const std::vector<DeviceCall> table = MakeDeviceCallTable();
        for (ClientMode mode : {kClientModeDirect, kClientModeThreaded, kClientModeSingleThreaded})
        {
            ClientFixture fixture;
            fixture.Create(mode);
            std::vector<core::string> expected;
            for (const DeviceCall& row : table)
            {
                row.call(*fixture.device);
                for (const char* call : row.received)
                    expected.push_back(call);
            }
            fixture.Sync();
            const std::vector<core::string> received = fixture.CallsBeforeSync();
            CHECK_EQUAL(expected.size(), received.size());
            for (size_t i = 0; i < expected.size() && i < received.size(); ++i)
                if (expected[i] != received[i])
                {
                    CHECK_EQUAL(expected[i], received[i]);
                    printf_console("first difference at call %d in mode %s\n", static_cast<int>(i),
                                   kClientModeNames[mode]);
                    break;
                }
        }
    }

    // A read-back waits for the render thread: the caller's pixels are
    // written and the device's answer returned before the call returns.
    TEST(CaptureScreenshot_ReturnsTheDevicesPixelsAndAnswer)
    {
        for (ClientMode mode : {kClientModeThreaded, kClientModeSingleThreaded})
        {
            ClientFixture fixture;
            fixture.Create(mode);
            uint8_t pixels[2 * 3 * 4];
            memset(pixels, 0, sizeof(pixels));
            bool result = false;
            RunBounded("CaptureScreenshot",
                       [&] { result = fixture.device->CaptureScreenshot(4, 5, 2, 3, pixels); });
            CHECK(result);
            for (uint8_t byte : pixels)
                CHECK_EQUAL(fixture.fake->screenshotByte, byte);
            CHECK_EQUAL(1u, fixture.fake->calls.size());
            CHECK_EQUAL("CaptureScreenshot 4 5 2 3", fixture.fake->calls.back());
        }
    }

    // The getters answer the last value set at once, before the render
    // thread ran anything: none of them asks it.
    TEST_FIXTURE(Fixture, Getters_AnswerTheLastValuesSetWithoutTheRenderThread)
    {
        GfxDeviceClient& c = *client;
        CHECK(!c.IsScissorEnabled());
        c.SetViewport(RectInt(1, 2, 3, 4));
        c.SetScissorRect(RectInt(5, 6, 7, 8));
        c.SetWireframe(true);
        c.SetSRGBWrite(true);
        CHECK(c.GetViewport() == RectInt(1, 2, 3, 4));
        CHECK(c.GetScissorRect() == RectInt(5, 6, 7, 8));
        CHECK(c.IsScissorEnabled());
        CHECK(c.GetWireframe());
        CHECK(c.GetSRGBWrite());
        c.DisableScissor();
        CHECK(!c.IsScissorEnabled());
    }

    // Descriptions are compared byte by byte: one that differs only in a
    // padding byte is another object, and the same bytes give the same one.
    TEST_FIXTURE(Fixture, CreateBlendState_KeysByEveryByteOfTheDescription)
    {
        GfxBlendState blend;
        GfxBlendState padded = blend;
        padded.padding[1] = 1;
        const DeviceBlendState* first = client->CreateBlendState(blend);
        CHECK(client->CreateBlendState(blend) == first);
        CHECK(client->CreateBlendState(padded) != first);
        CHECK_EQUAL(2u, client->GetStateObjectCount());
    }

    // Setting the projection flip to the value it has already records
    // nothing; a change is sent once.
    TEST_FIXTURE(Fixture, SetInvertProjectionMatrix_SendsOnlyChanges)
    {
        GfxDeviceClient& c = *client;
        c.SetInvertProjectionMatrix(false);
        c.SetInvertProjectionMatrix(true);
        c.SetInvertProjectionMatrix(true);
        Sync();
        const std::vector<core::string> calls = CallsBeforeSync();
        CHECK_EQUAL(1u, calls.size());
        CHECK_EQUAL("SetInvertProjectionMatrix 1", calls.empty() ? core::string() : calls[0]);
    }

    // Two presents without a frame between them: only the first asks the
    // render thread to signal, and BeginFrame waits for that signal, so the
    // caller runs at most one present ahead.
    TEST_FIXTURE(Fixture, PresentFrame_KeepsTheCallerAtMostOnePresentAhead)
    {
        GfxDeviceClient& c = *client;
        c.PresentFrame(-1);
        CHECK(c.IsPresentPending());
        c.PresentFrame(-1);
        CHECK_EQUAL(2, c.GetPresentFrameID());
        RunBounded("BeginFrame", [&] { c.BeginFrame(); });
        CHECK(!c.IsPresentPending());
        Sync();
        CHECK(c.GetGfxDeviceWorker()->DidPresentFrame(2));
        CHECK(!c.GetGfxDeviceWorker()->DidPresentFrame(1));
    }

    // Time the main thread spends blocked on a full ring is the render
    // thread's: the client's frame time leaves it out. The render thread is
    // held in a Flush until the writer has blocked, and a little longer.
    TEST(FrameStats_LeaveOutTheTimeBlockedOnAFullRing)
    {
        ClientFixture fixture;
        fixture.Create(kClientModeThreaded, 0x1000);
        Semaphore hold;
        fixture.fake->holdInFlush = &hold;
        // Once the render thread is held, the writer soon blocks for good:
        // the rest of the frame does not fit. It is let go a while later.
        static volatile Kavex::atomic_word s_WriterWaiting;
        s_WriterWaiting = 0;
        ThreadedStreamBuffer& ring = *fixture.client->GetCommandQueue();
        ring.SetWriterWaitHook([](bool waiting)
                               { atomic_store_explicit(&s_WriterWaiting, waiting ? 1 : 0, Kavex::memory_order_release); });
        struct Releaser
        {
            GfxDeviceFake* fake;
            Semaphore* hold;
            static void* Entry(void* self)
            {
                Releaser* releaser = static_cast<Releaser*>(self);
                // Let go after the bound anyway: the test then fails on the
                // time blocked instead of hanging.
                (void)WaitUntil(
                    [&]
                    {
                        return atomic_load_explicit(&releaser->fake->heldInFlush, Kavex::memory_order_acquire) != 0 &&
                               atomic_load_explicit(&s_WriterWaiting, Kavex::memory_order_acquire) != 0;
                    },
                    10.0);
                Thread::Sleep(0.2);
                releaser->hold->Signal();
                return nullptr;
            }
        } releaser = {fixture.fake, &hold};
        Thread releaseThread;
        releaseThread.SetName("GfxTestRelease");
        CHECK(releaseThread.Run(Releaser::Entry, &releaser));

        GfxDeviceClient& c = *fixture.client;
        const double start = systeminfo::GetStartupClockTime();
        RunBounded("the frame",
                   [&]
                   {
                       c.BeginFrameStats();
                       c.Flush();
                       // Far more than the ring holds while the render
                       // thread is held.
                       for (int i = 0; i < 400; ++i)
                       {
                           c.SetWorldMatrix(MatrixCountingFrom(static_cast<float>(i)));
                           c.SubmitCommands();
                       }
                       c.EndFrameStats();
                   });
        const double elapsed = systeminfo::GetStartupClockTime() - start;
        releaseThread.WaitForExit(false);
        fixture.Sync();
        ring.SetWriterWaitHook(nullptr);
        fixture.fake->holdInFlush = nullptr;

        const double blocked = ring.GetWriterWaitTime();
        CHECK(blocked >= 0.1);
        const double frameTime = c.GetFrameStats().GetClientFrameTime();
        CHECK(frameTime >= 0.0);
        CHECK(frameTime <= elapsed - blocked + 0.001);
    }

    // A present, and the start of a counted frame, forget what the back
    // buffer held: its next reload is not reported.
    TEST_FIXTURE(Fixture, PresentAndBeginFrameStats_ForgetTheBackBuffersContents)
    {
        GfxDeviceClient& c = *client;
        const auto state = [&]
        { return static_cast<ClientDeviceRenderSurface*>(c.GetBackBufferColorSurface())->unresolveState; };
        GfxRenderTargetSetup back;
        back.color[0] = c.GetBackBufferColorSurface();
        back.depth = c.GetBackBufferDepthSurface();
        back.colorCount = 1;
        for (int step = 0; step < 2; ++step)
        {
            c.BeginFrameStats();
            c.SetRenderTargets(back);
            c.Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
            CHECK_EQUAL(ClientDeviceRenderSurface::kUnresolveCleared, state());
            if (step == 0)
                c.PresentFrame(-1);
            else
                c.BeginFrameStats();
            CHECK_EQUAL(ClientDeviceRenderSurface::kUnresolveNothing, state());
            c.EndFrameStats();
            RunBounded("BeginFrame", [&] { c.BeginFrame(); });
            c.EndFrame();
        }
        Sync();
    }

    // A context switch waits for the render thread and leaves the client's
    // back-buffer records pointing at the new context's surfaces.
    TEST(SetActiveContext_RepointsTheBackBufferAtTheNewContext)
    {
        for (ClientMode mode : {kClientModeThreaded, kClientModeSingleThreaded})
        {
            ClientFixture fixture;
            fixture.Create(mode);
            RenderSurfaceBase contextSurfaces[2];
            RunBounded("SetActiveContext", [&] { fixture.client->SetActiveContext(contextSurfaces); });
            CHECK_EQUAL(1u, fixture.fake->calls.size());
            const ClientDeviceRenderSurface* color =
                static_cast<const ClientDeviceRenderSurface*>(fixture.client->GetBackBufferColorSurface());
            const ClientDeviceRenderSurface* depth =
                static_cast<const ClientDeviceRenderSurface*>(fixture.client->GetBackBufferDepthSurface());
            CHECK(color->internalHandle == &contextSurfaces[0]);
            CHECK(depth->internalHandle == &contextSurfaces[1]);
        }
    }

    // EndFrame outside a frame reaches nothing.
    TEST_FIXTURE(Fixture, EndFrame_WithoutBeginFrame_RecordsNothing)
    {
        client->EndFrame();
        Sync();
        CHECK(CallsBeforeSync().empty());
        CHECK(!fake->frameEnded);
    }

    // Fences count from 1, and a fence not yet issued is refused rather
    // than waited for; a single-threaded client issues none.
    TEST(CPUFences_CountFromOneAndRefuseTheUnissued)
    {
        {
            ClientFixture fixture;
            fixture.Create(kClientModeThreaded);
            GfxDeviceClient& client = *fixture.client;
            CHECK_EQUAL(1u, client.GetNextCPUFence());
            const uint32_t first = client.InsertCPUFence();
            CHECK_EQUAL(1u, first);
            CHECK_EQUAL(2u, client.GetNextCPUFence());
            RunBounded("WaitOnCPUFence", [&] { client.WaitOnCPUFence(first); });
            CHECK(static_cast<int32_t>(client.GetGfxDeviceWorker()->GetPassedCPUFence() - first) >= 0);

            ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "CPU fence is invalid or very old!");
            RunBounded("WaitOnCPUFence of the next fence", [&] { client.WaitOnCPUFence(client.GetNextCPUFence()); });
        }
        {
            ClientFixture fixture;
            fixture.Create(kClientModeSingleThreaded);
            CHECK_EQUAL(0u, fixture.client->GetNextCPUFence());
            CHECK_EQUAL(0u, fixture.client->InsertCPUFence());
            fixture.client->WaitOnCPUFence(7);
        }
    }

    // Nested ownership hands the real device over once: the calls in
    // between reach it directly on the caller's thread, and the render
    // thread has it back after the last release.
    TEST_FIXTURE(Fixture, ThreadOwnership_NestsAndForwardsInBetween)
    {
        GfxDeviceClient& c = *client;
        GfxDeviceWorker& worker = *c.GetGfxDeviceWorker();
        RunBounded("AcquireThreadOwnership", [&] {
            c.AcquireThreadOwnership();
            c.AcquireThreadOwnership();
        });
        CHECK(!c.IsSerializing());
        CHECK(!worker.OwnsDevice());
        c.SetViewport(RectInt(9, 9, 9, 9));
        CHECK_EQUAL(1u, fake->calls.size());
        RunBounded("ReleaseThreadOwnership", [&] { c.ReleaseThreadOwnership(); });
        CHECK(!c.IsSerializing());
        RunBounded("ReleaseThreadOwnership", [&] { c.ReleaseThreadOwnership(); });
        CHECK(c.IsSerializing());
        CHECK(worker.OwnsDevice());
    }

    // Destroying a threaded client sends the quit command, waits for the
    // worker to leave its loop and joins the render thread, which is gone
    // afterwards.
    TEST(Destruction_StopsAndJoinsTheRenderThread)
    {
        const char* const name = "KavexGfxDeviceWorker";
        const int before = CountThreadsOfThisProcessNamed(name);
        ClientFixture fixture;
        fixture.Create(kClientModeThreaded);
        CHECK_EQUAL(before + 1, WaitForThreadsOfThisProcessNamed(name, before + 1));
        fixture.Destroy();
        CHECK_EQUAL(before, WaitForThreadsOfThisProcessNamed(name, before));
    }

    // Clients share one vertex-declaration cache; it outlives the first
    // client while a second one exists.
    TEST(VertexDeclarationCache_IsSharedAndOutlivesTheFirstClient)
    {
        ClientFixture first;
        first.Create(kClientModeSingleThreaded);
        ThreadedVertexDeclarationCache* cache = GfxDeviceClient::GetVertexDeclarationCache();
        CHECK(cache != nullptr);
        GfxDeviceClient* second = KAVEX_NEW(GfxDeviceClient, kMemGfxDevice)(
            kMemGfxDevice, false, kGfxCreateDeviceNoWorker, 0);
        CHECK(GfxDeviceClient::GetVertexDeclarationCache() == cache);
        first.Destroy();
        CHECK(GfxDeviceClient::GetVertexDeclarationCache() == cache);
        KAVEX_DELETE(second, kMemGfxDevice);
        CHECK(GfxDeviceClient::GetVertexDeclarationCache() == nullptr);
    }
}

UNIT_TEST_SUITE(GfxDeviceClientCreation)
{
    // What each creation flag gives, and what a renderer that cannot be made
    // leaves behind.
    TEST(CreateClientGfxDevice_ByFlags)
    {
        ClientFixture fixture; // saves and restores the devices and the mode
        {
            GfxDevice* device = CreateClientGfxDevice(kGfxRendererNull, kGfxCreateDeviceDirect);
            CHECK(device != nullptr && dynamic_cast<GfxDeviceClient*>(device) == nullptr);
            CHECK_EQUAL((int)kGfxThreadingModeDirect, (int)GetGfxThreadingMode());
            KAVEX_DELETE(device, kMemGfxDevice);
        }
        {
            GfxDeviceClient* client =
                dynamic_cast<GfxDeviceClient*>(CreateClientGfxDevice(kGfxRendererOpenGLCore, kGfxCreateDeviceNoWorker));
            CHECK(client != nullptr && client->GetGfxDeviceWorker() == nullptr && client->GetRealGfxDevice() == nullptr);
            if (client != nullptr)
            {
                CHECK_EQUAL((int)kGfxRendererNull, (int)client->GetRenderer());
                CHECK_EQUAL(1, client->GetMaxBufferedFrames());
                CHECK_EQUAL((int)kGfxThreadingModeNonThreaded, (int)GetGfxThreadingMode());
                KAVEX_DELETE(client, kMemGfxDevice);
            }
        }
        {
            const int before = CountThreadsOfThisProcessNamed("KavexGfxDeviceWorker");
            GfxDeviceClient* client =
                dynamic_cast<GfxDeviceClient*>(CreateClientGfxDevice(kGfxRendererNull, kGfxCreateDeviceThreaded));
            CHECK(client != nullptr && client->IsThreaded());
            if (client != nullptr)
            {
                CHECK_EQUAL((int)kGfxThreadingModeThreaded, (int)GetGfxThreadingMode());
                CHECK(GetUncheckedRealGfxDevice() == client->GetRealGfxDevice());
                CHECK_EQUAL(before + 1, WaitForThreadsOfThisProcessNamed("KavexGfxDeviceWorker", before + 1));
                RunBounded("Destroying the client", [client] { KAVEX_DELETE(client, kMemGfxDevice); });
                CHECK(GetUncheckedRealGfxDevice() == nullptr);
            }
        }
        {
            // A worker without a render thread of its own: creation does not
            // wait for a thread that does not exist.
            GfxDevice* device = nullptr;
            RunBounded("Creating a client without a render thread", [&] {
                device = CreateClientGfxDevice(
                    kGfxRendererNull,
                    static_cast<GfxCreateDeviceFlags>(kGfxCreateDeviceThreaded | kGfxCreateDeviceNoRenderThread));
            });
            GfxDeviceClient* client = dynamic_cast<GfxDeviceClient*>(device);
            CHECK(client != nullptr && client->GetGfxDeviceWorker() != nullptr &&
                  !client->GetGfxDeviceWorker()->IsThreaded());
            KAVEX_DELETE(device, kMemGfxDevice);
        }
        // Direct3D 11 is made on no platform of this player.
        CHECK(CreateClientGfxDevice(kGfxRendererD3D11, kGfxCreateDeviceThreaded) == nullptr);
        CHECK_EQUAL((int)kGfxThreadingModeDirect, (int)GetGfxThreadingMode());
    }
}

UNIT_TEST_SUITE(GfxDeviceWorker)
{
    // Requests from other threads are served in the order they were queued,
    // each one signalled once its program is stored.
    TEST(CreateGpuProgramQueue_ServesRequestsInQueueOrder)
    {
        GfxDeviceFake fake;
        CreateGpuProgramQueue queue;
        queue.Init(4);
        CreateGpuProgramOutput output;
        dynamic_array<uint8_t> source;
        std::vector<CreateGpuProgramQueue::Command*> commands;
        GpuProgram* results[3];
        for (int i = 0; i < 3; ++i)
        {
            source.resize_initialized(i + 1, 0);
            results[i] = reinterpret_cast<GpuProgram*>(&results[i]); // overwritten when served
            commands.push_back(KAVEX_NEW(CreateGpuProgramQueue::Command, kMemDefault)(
                static_cast<ShaderGpuProgramType>(kShaderGpuProgramGLSLFirst + i), source, &output, &results[i]));
            queue.Enqueue(commands.back());
        }
        for (CreateGpuProgramQueue::Command* command : commands)
            CHECK(!command->semaphore.WaitForSignal(0u));
        queue.DequeueAll(&fake);
        CHECK(queue.IsEmpty());
        const char* const expected[] = {"CreateGpuProgram 2 1", "CreateGpuProgram 3 2", "CreateGpuProgram 4 3"};
        CHECK_EQUAL(3u, fake.calls.size());
        for (size_t i = 0; i < 3 && i < fake.calls.size(); ++i)
            CHECK_EQUAL(expected[i], fake.calls[i]);
        for (int i = 0; i < 3; ++i)
        {
            CHECK(commands[i]->semaphore.WaitForSignal(0u));
            CHECK(results[i] == nullptr);
            KAVEX_DELETE(commands[i], kMemDefault);
        }
    }

    // Reading a stream on the calling thread: an id that is no command
    // stops the stream. The valid command after it is never run, and the
    // worker reports the id with the command before it.
    TEST(UnknownCommand_StopsTheStreamWithoutReadingOn)
    {
        ThreadedStreamBuffer recording(ThreadedStreamBuffer::kModeGrowable, 0, kMemDefault);
        WriteGfxCommand(recording, kGfxCmd_SetViewport);
        WriteGfxItem(recording, RectInt(1, 1, 1, 1));
        WriteGfxItem<int32_t>(recording, 10021);
        WriteGfxCommand(recording, kGfxCmd_SetViewport);
        WriteGfxItem(recording, RectInt(2, 2, 2, 2));
        ThreadedStreamBuffer view;
        view.CreateReadOnly(recording.GetBuffer(), recording.GetCurrentSize());

        ClientFixture fixture; // saves and restores the real device
        GfxDeviceFake* fake = KAVEX_NEW(GfxDeviceFake, kMemGfxDevice)();
        GfxDeviceWorker* worker =
            CreateGfxDeviceWorker(GfxDeviceClient::kWorkerCallDepthCapacity, &view);
        worker->StartupTests(fake, false, false);
        CHECK(worker->RunCommand(view));
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "Gfx command not handled: 10021 (Last command: 10027)");
        CHECK(!worker->RunCommand(view));
        CHECK(worker->IsStreamStopped());
        CHECK_EQUAL(1u, fake->calls.size());
        CHECK_EQUAL("SetViewport 1 1 1 1", fake->calls.empty() ? core::string() : fake->calls[0]);
        // The worker destroys its device.
        KAVEX_DELETE(worker, kMemGfxThread);
    }

    // Bulk data crosses the ring whatever its size: copied inline, streamed
    // in chunks (also when larger than the whole ring) or by address, and
    // the reader finds the same bytes in the same order.
    TEST(BufferData_CrossesTheRingInlineStreamedOrByPointer)
    {
        const size_t kRingSize = 32768;
        struct Case
        {
            uint32_t size;
            bool byPointer;
        };
        const Case cases[] = {{0, false}, {4, false}, {101, false}, {kRingSize / 2, false},
                              {kRingSize / 2 + 4, false}, {3 * kRingSize + 12, false}, {4096, true}};
        std::vector<std::vector<uint8_t>> blocks;
        for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
        {
            std::vector<uint8_t> block(cases[i].size);
            for (size_t b = 0; b < block.size(); ++b)
                block[b] = static_cast<uint8_t>(b * 7 + i);
            blocks.push_back(block);
        }

        ClientFixture fixture; // saves and restores the devices
        BufferDataClient* client = KAVEX_NEW(BufferDataClient, kMemGfxDevice)(kRingSize);
        // No render thread: the test's thread reads the ring itself.
        GfxDeviceWorker& worker = *client->GetGfxDeviceWorker();
        worker.StartupTests(KAVEX_NEW(GfxDeviceFake, kMemGfxDevice)(), false, false);
        ThreadedStreamBuffer& ring = *client->GetCommandQueue();

        BoundedCall writer;
        writer.call = [&]
        {
            for (size_t i = 0; i < blocks.size(); ++i)
            {
                WriteGfxItem<uint32_t>(ring, static_cast<uint32_t>(i));
                client->WriteBufferData(blocks[i].data(), cases[i].size, cases[i].byPointer);
            }
        };
        Thread thread;
        CHECK(thread.Run(BoundedCall::Entry, &writer));
        for (size_t i = 0; i < blocks.size(); ++i)
        {
            CHECK_EQUAL(i, ReadGfxItem<uint32_t>(ring));
            const void* data = worker.ReadBufferData(ring, cases[i].size, cases[i].byPointer);
            if (cases[i].byPointer)
                CHECK(data == blocks[i].data());
            CHECK(cases[i].size == 0 || memcmp(data, blocks[i].data(), cases[i].size) == 0);
            worker.ReadBufferDataComplete();
            ring.ReadReleaseData();
        }
        thread.WaitForExit(false);
        CHECK(atomic_load_explicit(&writer.done, Kavex::memory_order_acquire) != 0);
        // No render thread to quit: the client deletes the worker and its
        // device directly.
        KAVEX_DELETE(client, kMemGfxDevice);
    }

    // The fence counter wraps past its largest value to 1, never 0, and
    // waits compare by signed difference, so a fence from before the wrap
    // has passed.
    TEST(CPUFence_WrapsToOneAndComparesBySignedDifference)
    {
        struct FenceWorker : GfxDeviceWorker
        {
            explicit FenceWorker(ThreadedStreamBuffer* stream) : GfxDeviceWorker(4, stream) {}
            void SetPassedFence(uint32_t fence) { m_CPUFence = fence; }
        };
        ThreadedStreamBuffer recording(ThreadedStreamBuffer::kModeGrowable, 0, kMemDefault);
        WriteGfxCommand(recording, kGfxCmd_InsertCPUFence);
        WriteGfxCommand(recording, kGfxCmd_InsertCPUFence);
        ThreadedStreamBuffer view;
        view.CreateReadOnly(recording.GetBuffer(), recording.GetCurrentSize());

        FenceWorker worker(&view);
        worker.SetPassedFence(0xFFFFFFFFu);
        worker.WaitOnCPUFence(0xFFFFFFF0u);
        CHECK(worker.RunCommand(view));
        CHECK_EQUAL(1u, worker.GetPassedCPUFence());
        CHECK(worker.RunCommand(view));
        CHECK_EQUAL(2u, worker.GetPassedCPUFence());
        // Both behind the counter by the signed difference: no wait.
        worker.WaitOnCPUFence(0xFFFFFFFFu);
        worker.WaitOnCPUFence(2u);
    }
}

UNIT_TEST_SUITE(GfxCommandsTests)
{
    TEST_FIXTURE(Fixture, RegisterNativeTexture_ClientIsRoutingCommandToDevice)
    {
        GfxDeviceClient& c = *client;
        c.RegisterNativeTexture(TextureID(321), 123, kTexDim2D);
        RunBounded("Waiting for the fence", [&] { c.WaitOnCPUFence(c.InsertCPUFence()); });
        CHECK_EQUAL(1u, fake->nativeTextures.size());
        CHECK_EQUAL(123, fake->nativeTextures[TextureID(321)]);
    }

    TEST_FIXTURE(Fixture, UnregisterNativeTexture_ClientIsRoutingCommandToDevice)
    {
        GfxDeviceClient& c = *client;
        c.RegisterNativeTexture(TextureID(321), 123, kTexDim2D);
        RunBounded("Waiting for the fence", [&] { c.WaitOnCPUFence(c.InsertCPUFence()); });
        c.UnregisterNativeTexture(TextureID(321));
        RunBounded("Waiting for the fence", [&] { c.WaitOnCPUFence(c.InsertCPUFence()); });
        CHECK(fake->nativeTextures.empty());
    }

    // Twice the ring's size in commands: the writer waits for room the
    // render thread hands back, and nothing is lost on the way.
    TEST_FIXTURE(Fixture, OverflowingRingBufferDoesNotDeadlock)
    {
        GfxDeviceClient& c = *client;
        RunBounded("Writing twice the ring", [&] {
            uint8_t payload[128];
            for (int i = 0; i < 512; ++i)
            {
                memset(payload, i & 0xFF, sizeof(payload));
                c.PerformTestWithData(payload, sizeof(payload));
            }
            c.WaitOnCPUFence(c.InsertCPUFence());
        });
        CHECK_EQUAL(65536u, fake->receivedDataBytes);
    }

    // Fewer commands than the render thread batches its releases over can
    // fill a small ring: it gives the space back whenever it has read all
    // there is, so that the writer waiting for space is not left waiting.
    TEST(SmallCommandsFillingTheRingBeforeABatchedRelease_DoNotDeadlock)
    {
        ClientFixture fixture;
        fixture.Create(kClientModeThreaded, 0x1000);
        GfxDeviceClient& c = *fixture.client;
        const int count = 400; // 68 bytes each, about seven rings
        RunBounded("Writing small commands through a small ring",
                   [&]
                   {
                       for (int i = 0; i < count; ++i)
                       {
                           c.SetWorldMatrix(MatrixCountingFrom(static_cast<float>(i)));
                           c.SubmitCommands();
                       }
                   });
        fixture.Sync();
        const std::vector<core::string> calls = fixture.CallsBeforeSync();
        CHECK_EQUAL(static_cast<size_t>(count), calls.size());
        if (calls.size() == static_cast<size_t>(count))
            CHECK_EQUAL("SetWorldMatrix " + GfxDeviceFake::Text(MatrixCountingFrom(count - 1.0f)), calls.back());
    }

    // Bytes that are no commands, on the threaded path: the device turns
    // invalid, every wait of the client returns, writing on never blocks on
    // a ring nobody reads, and the client still shuts down.
    TEST_FIXTURE(Fixture, UnknownCommand_StopsTheRenderThreadsStreamAndMarksTheDeviceInvalid)
    {
        GfxDeviceClient& c = *client;
        c.SetViewport(RectInt(3, 3, 3, 3));
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Gfx command not handled: 10172");
        WriteRawWord(c, 10172);
        // What would read as a command, had the worker gone on.
        WriteRawWord(c, kGfxCmd_SetViewport);
        for (int i = 0; i < 4; ++i)
            WriteRawWord(c, 7);
        c.SubmitCommands();
        RunBounded("FinishRendering after the fault", [&] { c.FinishRendering(); });
        CHECK(c.GetGfxDeviceWorker()->IsStreamStopped());
        CHECK(!c.IsValidState());
        CHECK(!c.HandleInvalidState());
        // Four times the ring, all discarded.
        RunBounded("Writing after the fault", [&] {
            uint8_t block[128] = {};
            for (int i = 0; i < 1024; ++i)
                c.PerformTestWithData(block, sizeof(block));
            c.WaitOnCPUFence(c.InsertCPUFence());
        });
        CHECK_EQUAL(1u, fake->calls.size());
        CHECK_EQUAL("SetViewport 3 3 3 3", fake->calls.empty() ? core::string() : fake->calls[0]);
    }
}
