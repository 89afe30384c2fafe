#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/threaded/ClientDeviceRenderSurface.h"
#include "Runtime/GfxDevice/threaded/ThreadedBuffer.h"
#include "Runtime/GfxDevice/threaded/ThreadedClientTestFixture.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/Format.h"

namespace
{
// The device behind the client: remembers every call that reached it, in
// order, as text. Written by the thread that runs the device; read by the
// test after Finish.
class ComputeRecordingDevice : public ThreadedClientTestDevice
{
public:
    std::vector<core::string> calls;
    // What GetComputeBufferData writes into every byte.
    uint8_t bufferByte = 0x3C;
    int nextProgram = 100;

    void SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size, size_t offset) override
    {
        calls.push_back(Format("SetComputeBufferData %u size %u offset %u: %s", buffer.m_ID, unsigned(size),
                               unsigned(offset), Bytes(data, size).c_str()));
    }
    void GetComputeBufferData(ComputeBufferID buffer, void* dest, size_t size, size_t offset) override
    {
        memset(dest, bufferByte, size);
        calls.push_back(Format("GetComputeBufferData %u size %u offset %u", buffer.m_ID, unsigned(size), unsigned(offset)));
    }
    void SetComputeBufferCounterValue(ComputeBufferID buffer, uint32_t value) override
    {
        calls.push_back(Format("SetComputeBufferCounterValue %u %u", buffer.m_ID, value));
    }
    void CopyComputeBufferCount(ComputeBufferID src, ComputeBufferID dst, uint32_t dstOffset) override
    {
        calls.push_back(Format("CopyComputeBufferCount %u %u %u", src.m_ID, dst.m_ID, dstOffset));
    }
    void SetRandomWriteTargetTexture(int index, TextureID texture) override
    {
        calls.push_back(Format("SetRandomWriteTargetTexture %d %u", index, unsigned(texture.m_ID)));
    }
    void SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer) override
    {
        calls.push_back(Format("SetRandomWriteTargetBuffer %d %u", index, buffer.m_ID));
    }
    void ClearRandomWriteTargets() override { calls.push_back("ClearRandomWriteTargets"); }
    ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t codeSize) override
    {
        calls.push_back(Format("CreateComputeProgram %d: %s", nextProgram, Bytes(code, codeSize).c_str()));
        ComputeProgramHandle handle;
        handle.object = reinterpret_cast<void*>(intptr_t(nextProgram++));
        return handle;
    }
    void DestroyComputeProgram(ComputeProgramHandle& program) override
    {
        calls.push_back(Format("DestroyComputeProgram %d", Program(program)));
        program.object = nullptr;
    }
    void SetComputeProgram(ComputeProgramHandle program) override
    {
        calls.push_back(Format("SetComputeProgram %d", Program(program)));
    }
    void DispatchComputeProgram(ComputeProgramHandle program, unsigned x, unsigned y, unsigned z) override
    {
        calls.push_back(Format("DispatchComputeProgram %d %u %u %u", Program(program), x, y, z));
    }
    void DispatchComputeProgram(ComputeProgramHandle program, ComputeBufferID args, uint32_t offset) override
    {
        calls.push_back(Format("DispatchComputeProgramIndirect %d %u %u", Program(program), args.m_ID, offset));
    }
    void DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount) override
    {
        calls.push_back(Format("DrawNullGeometry %d %d %d", int(topology), vertexCount, instanceCount));
    }
    void DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID args, uint32_t offset) override
    {
        calls.push_back(Format("DrawNullGeometryIndirect %d %u %u", int(topology), args.m_ID, offset));
    }
    void InsertCustomMarker(int eventId) override { calls.push_back(Format("InsertCustomMarker %d", eventId)); }
    void InsertCustomMarkerCallback(void (*callback)(int), int eventId) override
    {
        calls.push_back(Format("InsertCustomMarkerCallback %d", eventId));
        callback(eventId);
    }
    void InsertCustomMarkerCallbackAndData(void (*callback)(int, void*), int eventId, void* data, int size) override
    {
        // The twelve bytes the tests send, as they are when the device runs.
        calls.push_back(Format("InsertCustomMarkerCallbackAndData %d size %d: %s", eventId, size,
                               Bytes(data, 12).c_str()));
        callback(eventId, data);
    }
    void InsertCustomBlitCallbackAndData(void (*callback)(int, void*), KavexRenderingExtCustomBlitParams& params) override
    {
        calls.push_back("InsertCustomBlitCallbackAndData: " + Bytes(&params, 20));
        callback(6, &params);
    }
    std::vector<GfxBuffer*> indexBuffers;
    void DrawIndexedNullGeometry(GfxPrimitiveType topology, GfxBuffer* indexBuffer, int indexCount, int instanceCount,
                                 int baseVertex) override
    {
        indexBuffers.push_back(indexBuffer);
        calls.push_back(Format("DrawIndexedNullGeometry %d %d %d %d", int(topology), indexCount, instanceCount,
                               baseVertex));
    }
    void DrawIndexedNullGeometryIndirect(GfxPrimitiveType topology, GfxBuffer* indexBuffer, ComputeBufferID args,
                                         uint32_t offset) override
    {
        indexBuffers.push_back(indexBuffer);
        calls.push_back(Format("DrawIndexedNullGeometryIndirect %d %u %u", int(topology), args.m_ID, offset));
    }
    void SetBufferName(GfxBuffer* buffer, const char* name) override
    {
        indexBuffers.push_back(buffer);
        calls.push_back(Format("SetBufferName %s", name));
    }
    RenderSurfaceBase* namedSurface = nullptr;
    RenderSurfaceBase* backColor = nullptr;
    RenderSurfaceBase* backDepth = nullptr;
    void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name) override
    {
        namedSurface = surface;
        calls.push_back(Format("SetRenderSurfaceName %s", name));
    }
    void SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth) override
    {
        backColor = color;
        backDepth = depth;
        calls.push_back("SetBackBufferColorDepthSurface");
    }
    void SetStereoTarget(int eye) override { calls.push_back(Format("SetStereoTarget %d", eye)); }
    void SetSinglePassStereo(SinglePassStereo mode) override
    {
        calls.push_back(Format("SetSinglePassStereo %d", int(mode)));
    }
    bool SendVRDeviceEvent(uint32_t event, uint32_t value) override
    {
        calls.push_back(Format("SendVRDeviceEvent %u %u", event, value));
        return true;
    }
    void SetDisplayTarget(int displayIndex) override { calls.push_back(Format("SetDisplayTarget %d", displayIndex)); }
    void SetTextureName(TextureID texture, const char* name) override
    {
        calls.push_back(Format("SetTextureName %u %s", unsigned(texture.m_ID), name));
    }
    void SetGpuProgramName(GpuProgram* program, const char* name) override
    {
        calls.push_back(Format("SetGpuProgramName %p %s", static_cast<void*>(program), name));
    }
    void PerformTestWithData(const void* data, size_t size) override
    {
        calls.push_back(Format("PerformTestWithData %s", Bytes(data, size).c_str()));
    }

    void CreateComputeConstantBuffers(unsigned count, const uint32_t* sizes, ConstantBufferHandle* out) override
    {
        core::string text = "CreateComputeConstantBuffers";
        for (unsigned i = 0; i < count; ++i)
        {
            text += Format(" %u", sizes[i]);
            out[i].object = reinterpret_cast<void*>(intptr_t(nextConstantBuffer++));
        }
        calls.push_back(text);
    }
    void DestroyComputeConstantBuffers(unsigned count, ConstantBufferHandle* buffers) override
    {
        calls.push_back("DestroyComputeConstantBuffers" + Handles(count, buffers));
    }
    void UpdateComputeConstantBuffers(unsigned count, ConstantBufferHandle* buffers, uint32_t dirtyMask,
                                      size_t dataSize, const uint8_t* data, const uint32_t* sizes,
                                      const uint32_t* offsets, const int* bindPoints) override
    {
        core::string text = Format("UpdateComputeConstantBuffers mask %u", dirtyMask) + Handles(count, buffers);
        for (unsigned i = 0; i < count; ++i)
            text += Format(" (%u %u %d)", sizes[i], offsets[i], bindPoints[i]);
        calls.push_back(text + ": " + Bytes(data, dataSize));
    }
    void UpdateComputeResources(unsigned textureCount, const TextureID* textures, const TextureDimension* textureDims,
                                const int* textureBindPoints, unsigned samplerCount, const uint32_t* samplers,
                                unsigned inBufferCount, const ComputeBufferID* inBuffers,
                                const int* inBufferBindPoints, const ComputeBufferCounter* inBufferCounters,
                                unsigned outputCount, const ComputeBufferID* outBuffers,
                                const TextureID* outTextures, const TextureDimension* outTextureDims,
                                const uint32_t* outBindPoints, const ComputeBufferCounter* outBufferCounters) override
    {
        core::string text = "UpdateComputeResources";
        for (unsigned i = 0; i < textureCount; ++i)
            text += Format(" t(%u %d %d)", textures[i].m_ID, int(textureDims[i]), textureBindPoints[i]);
        for (unsigned i = 0; i < samplerCount; ++i)
            text += Format(" s(%u)", samplers[i]);
        for (unsigned i = 0; i < inBufferCount; ++i)
            text += Format(" b(%u %d %d %d)", inBuffers[i].m_ID, inBufferBindPoints[i], inBufferCounters[i].bindIndex,
                           inBufferCounters[i].offset);
        for (unsigned i = 0; i < outputCount; ++i)
            text += Format(" o(%u %u %d %u %d %d)", outBuffers[i].m_ID, outTextures[i].m_ID, int(outTextureDims[i]),
                           outBindPoints[i], outBufferCounters[i].bindIndex, outBufferCounters[i].offset);
        calls.push_back(text);
    }
    void ProfileControl(GfxProfileControl control, uint32_t param) override
    {
        calls.push_back(Format("ProfileControl %d %u", int(control), param));
    }
    void AsyncResourceUpload(int timeSliceMs, int bufferSize, TextureID texture) override
    {
        calls.push_back(Format("AsyncResourceUpload %d %d %u", timeSliceMs, bufferSize, texture.m_ID));
    }
    void SyncAsyncResourceUpload(TextureID texture, AsyncFence fence, int bufferSize) override
    {
        uint32_t words[2];
        memcpy(words, &fence, sizeof(words));
        calls.push_back(Format("SyncAsyncResourceUpload %u %u %u %d", texture.m_ID, words[0], words[1], bufferSize));
    }
    int nextConstantBuffer = 200;
    static core::string Handles(unsigned count, const ConstantBufferHandle* buffers)
    {
        core::string text;
        for (unsigned i = 0; i < count; ++i)
            text += Format(" %d", int(reinterpret_cast<intptr_t>(buffers[i].object)));
        return text;
    }

    static int Program(ComputeProgramHandle program) { return int(reinterpret_cast<intptr_t>(program.object)); }
    static core::string Bytes(const void* data, size_t size)
    {
        core::string text;
        for (size_t i = 0; i < size; ++i)
            text += Format("%02x", static_cast<const uint8_t*>(data)[i]);
        return text;
    }
};

typedef ThreadedClientTestFixture<ComputeRecordingDevice> ComputeClientFixture;

volatile int g_CallbackEvents;
void CountingMarkerCallback(int eventId)
{
    g_CallbackEvents += eventId;
}
void CountingDataCallback(int eventId, void*)
{
    g_CallbackEvents += eventId;
}

TextureID Texture(uint32_t id)
{
    return TextureID(id);
}

struct ComputeCall
{
    const char* received;
    std::function<void(GfxDeviceClient&)> call;
};

std::vector<ComputeCall> MakeComputeCallTable()
{
    return {
        {"SetComputeBufferData 7 size 5 offset 16: 0102030405",
         [](GfxDeviceClient& c) {
             const uint8_t data[] = {1, 2, 3, 4, 5};
             c.SetComputeBufferData(ComputeBufferID(7), data, sizeof(data), 16);
         }},
        {"SetComputeBufferCounterValue 7 42", [](GfxDeviceClient& c) { c.SetComputeBufferCounterValue(ComputeBufferID(7), 42); }},
        {"CopyComputeBufferCount 7 8 12", [](GfxDeviceClient& c) { c.CopyComputeBufferCount(ComputeBufferID(7), ComputeBufferID(8), 12); }},
        {"SetRandomWriteTargetTexture 1 33", [](GfxDeviceClient& c) { c.SetRandomWriteTargetTexture(1, Texture(33)); }},
        {"SetRandomWriteTargetBuffer 2 9", [](GfxDeviceClient& c) { c.SetRandomWriteTargetBuffer(2, ComputeBufferID(9)); }},
        {"ClearRandomWriteTargets", [](GfxDeviceClient& c) { c.ClearRandomWriteTargets(); }},
        {"DrawNullGeometry 2 36 3", [](GfxDeviceClient& c) { c.DrawNullGeometry(GfxPrimitiveType(2), 36, 3); }},
        {"DrawNullGeometryIndirect 1 7 20",
         [](GfxDeviceClient& c) { c.DrawNullGeometryIndirect(GfxPrimitiveType(1), ComputeBufferID(7), 20); }},
        {"InsertCustomMarker 77", [](GfxDeviceClient& c) { c.InsertCustomMarker(77); }},
        {"SetStereoTarget 1", [](GfxDeviceClient& c) { c.SetStereoTarget(1); }},
        {"SendVRDeviceEvent 5 6", [](GfxDeviceClient& c) { c.SendVRDeviceEvent(5u, 6u); }},
        {"SetDisplayTarget 2", [](GfxDeviceClient& c) { c.SetDisplayTarget(2); }},
        {"SetTextureName 12 Albedo", [](GfxDeviceClient& c) { c.SetTextureName(Texture(12), "Albedo"); }},
        {"SetGpuProgramName 0x10 Lit",
         [](GfxDeviceClient& c) { c.SetGpuProgramName(reinterpret_cast<GpuProgram*>(0x10), "Lit"); }},
        {"PerformTestWithData 0a0b0c",
         [](GfxDeviceClient& c) {
             const uint8_t data[] = {10, 11, 12};
             c.PerformTestWithData(data, sizeof(data));
         }},
        {"UpdateComputeResources t(4 2 1) s(9) b(5 2 0 16) o(6 7 3 4 1 8)",
         [](GfxDeviceClient& c) {
             const TextureID textures[] = {Texture(4)};
             const TextureDimension dims[] = {TextureDimension(2)};
             const int units[] = {1};
             const uint32_t samplers[] = {9};
             const ComputeBufferID buffers[] = {ComputeBufferID(5)};
             const int bufferUnits[] = {2};
             ComputeBufferCounter counters[1];
             counters[0].bindIndex = 0;
             counters[0].offset = 16;
             const ComputeBufferID outBuffers[] = {ComputeBufferID(6)};
             const TextureID outTextures[] = {Texture(7)};
             const TextureDimension outDims[] = {TextureDimension(3)};
             const uint32_t outUnits[] = {4};
             ComputeBufferCounter outCounters[1];
             outCounters[0].bindIndex = 1;
             outCounters[0].offset = 8;
             c.UpdateComputeResources(1, textures, dims, units, 1, samplers, 1, buffers, bufferUnits, counters, 1,
                                      outBuffers, outTextures, outDims, outUnits, outCounters);
         }},
        {"ProfileControl 2 1", [](GfxDeviceClient& c) { c.ProfileControl(GfxDevice::GfxProfileControl(2), 1); }},
        {"AsyncResourceUpload 2 4096 15", [](GfxDeviceClient& c) { c.AsyncResourceUpload(2, 4096, Texture(15)); }},
        {"SyncAsyncResourceUpload 15 7 8 1024",
         [](GfxDeviceClient& c) {
             AsyncFence fence;
             const uint32_t words[2] = {7, 8};
             memcpy(&fence, words, sizeof(fence));
             c.SyncAsyncResourceUpload(Texture(15), fence, 1024);
         }},
    };
}
} // namespace

UNIT_TEST_SUITE(GfxDeviceClientCompute)
{
    PARAMETRIC_TEST_SOURCE(EveryCall_ReachesTheDeviceWithItsValues, (bool))
    {
        EmitThreadedClientModes(testCase);
    }
    PARAMETRIC_TEST_FIXTURE(ComputeClientFixture, EveryCall_ReachesTheDeviceWithItsValues, (bool threaded))
    {
        Start(threaded);
        std::vector<core::string> expected;
        for (const ComputeCall& entry : MakeComputeCallTable())
        {
            entry.call(*client);
            expected.push_back(entry.received);
        }
        Finish();
        CHECK_EQUAL(expected.size(), device->calls.size());
        for (size_t i = 0; i < expected.size() && i < device->calls.size(); ++i)
            CHECK_EQUAL(expected[i], device->calls[i]);
    }

    PARAMETRIC_TEST_SOURCE(ComputeProgram_IsMadeUsedAndDestroyedThroughItsHandle, (bool))
    {
        EmitThreadedClientModes(testCase);
    }
    PARAMETRIC_TEST_FIXTURE(ComputeClientFixture, ComputeProgram_IsMadeUsedAndDestroyedThroughItsHandle,
                            (bool threaded))
    {
        Start(threaded);
        const uint8_t code[] = {0xC0, 0xDE};
        ComputeProgramHandle program = client->CreateComputeProgram(code, sizeof(code));
        CHECK(program.IsValid());
        client->SetComputeProgram(program);
        client->DispatchComputeProgram(program, 4u, 2u, 1u);
        client->DispatchComputeProgram(program, ComputeBufferID(3), 8u);
        client->DestroyComputeProgram(program);
        CHECK(!program.IsValid());

        // A null handle: nothing reaches the device.
        ComputeProgramHandle none;
        client->SetComputeProgram(none);
        client->DispatchComputeProgram(none, 1u, 1u, 1u);
        client->DispatchComputeProgram(none, ComputeBufferID(3), 0u);
        client->DestroyComputeProgram(none);
        Finish();

        const std::vector<core::string> expected = {"CreateComputeProgram 100: c0de", "SetComputeProgram 100",
                                                    "DispatchComputeProgram 100 4 2 1",
                                                    "DispatchComputeProgramIndirect 100 3 8",
                                                    "DestroyComputeProgram 100"};
        CHECK(expected == device->calls);
    }

    PARAMETRIC_TEST_SOURCE(GetComputeBufferData_ReturnsWithTheDevicesBytes, (bool))
    {
        EmitThreadedClientModes(testCase);
    }
    PARAMETRIC_TEST_FIXTURE(ComputeClientFixture, GetComputeBufferData_ReturnsWithTheDevicesBytes, (bool threaded))
    {
        Start(threaded);
        uint8_t dest[24] = {};
        client->GetComputeBufferData(ComputeBufferID(5), dest, sizeof(dest), 8);
        // No Finish: the call itself waits for the render thread.
        for (uint8_t byte : dest)
            CHECK_EQUAL(0x3C, int(byte));
        Finish();
        CHECK(std::vector<core::string>{"GetComputeBufferData 5 size 24 offset 8"} == device->calls);
    }

    PARAMETRIC_TEST_SOURCE(MarkerCallbackData_IsCopiedWithASizeAndSentByPointerWithout, (bool))
    {
        EmitThreadedClientModes(testCase);
    }
    PARAMETRIC_TEST_FIXTURE(ComputeClientFixture, MarkerCallbackData_IsCopiedWithASizeAndSentByPointerWithout,
                            (bool threaded))
    {
        Start(threaded);
        g_CallbackEvents = 0;
        uint8_t copied[12];
        memset(copied, 0x11, sizeof(copied));
        client->InsertCustomMarkerCallbackAndData(CountingDataCallback, 3, copied, sizeof(copied));
        // The caller may reuse its buffer at once.
        memset(copied, 0x99, sizeof(copied));

        uint8_t shared[12];
        memset(shared, 0x22, sizeof(shared));
        client->InsertCustomMarkerCallbackAndData(CountingDataCallback, 4, shared, 0);
        client->InsertCustomMarkerCallback(CountingMarkerCallback, 5);
        uint32_t blit[5] = {1, 2, 3, 4, 5};
        client->InsertCustomBlitCallbackAndData(CountingDataCallback,
                                                *reinterpret_cast<KavexRenderingExtCustomBlitParams*>(blit));
        blit[0] = 9; // copied with the command
        Finish();

        const std::vector<core::string> expected = {
            "InsertCustomMarkerCallbackAndData 3 size 0: 111111111111111111111111",
            "InsertCustomMarkerCallbackAndData 4 size 0: 222222222222222222222222", "InsertCustomMarkerCallback 5",
            "InsertCustomBlitCallbackAndData: 0100000002000000030000000400000005000000"};
        CHECK(expected == device->calls);
        CHECK_EQUAL(3 + 4 + 5 + 6, int(g_CallbackEvents));
    }

    PARAMETRIC_TEST_SOURCE(CallbackOutsideEveryLoadedObject_IsLoggedAndDropped, (bool))
    {
        EmitThreadedClientModes(testCase);
    }
    PARAMETRIC_TEST_FIXTURE(ComputeClientFixture, CallbackOutsideEveryLoadedObject_IsLoggedAndDropped,
                            (bool threaded))
    {
        Start(threaded);
        // What a script could pass: the address of data on the heap.
        void* heap = KAVEX_MALLOC_ALIGNED(kMemTempAlloc, 64, 16);
        memset(heap, 0xC3, 64); // would trap if run
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "lies in no loaded shared object");
        client->InsertCustomMarkerCallback(reinterpret_cast<void (*)(int)>(heap), 1);
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "lies in no loaded shared object");
        client->InsertCustomMarkerCallbackAndData(reinterpret_cast<void (*)(int, void*)>(heap), 2, nullptr, 0);
        client->InsertCustomMarker(9);
        Finish();
        KAVEX_FREE(kMemTempAlloc, heap);
        CHECK(std::vector<core::string>{"InsertCustomMarker 9"} == device->calls);
    }

    TEST(PluginCallbackAddress_MustLieInALoadedObject)
    {
        int onStack = 0;
        void* heap = KAVEX_MALLOC(kMemTempAlloc, 16);
        struct Case
        {
            const char* what;
            const void* address;
            bool runs;
        };
        const Case cases[] = {
            {"a function of the player", reinterpret_cast<const void*>(&CountingMarkerCallback), true},
            {"a function of libc", reinterpret_cast<const void*>(&abs), true},
            {"heap memory", heap, false},
            {"stack memory", &onStack, false},
            {"null", nullptr, false},
        };
        for (const Case& c : cases)
        {
            CHECK_EQUAL(c.runs, GfxDeviceClient::IsPluginCallbackAddress(c.address));
            if (c.runs != GfxDeviceClient::IsPluginCallbackAddress(c.address))
                printf_console("plugin callback address case: %s\n", c.what);
        }
        KAVEX_FREE(kMemTempAlloc, heap);
    }

    PARAMETRIC_TEST_SOURCE(SinglePassStereo_RecordsOnlyChanges, (bool))
    {
        EmitThreadedClientModes(testCase);
    }
    PARAMETRIC_TEST_FIXTURE(ComputeClientFixture, SinglePassStereo_RecordsOnlyChanges, (bool threaded))
    {
        Start(threaded);
        client->SetSinglePassStereo(kSinglePassStereoNone);
        client->SetSinglePassStereo(SinglePassStereo(1));
        client->SetSinglePassStereo(SinglePassStereo(1));
        client->SetSinglePassStereo(kSinglePassStereoNone);
        Finish();
        CHECK(std::vector<core::string>({"SetSinglePassStereo 1", "SetSinglePassStereo 0"}) == device->calls);
    }

    PARAMETRIC_TEST_SOURCE(RandomWriteTargets_AreTrackedOnTheClient, (bool))
    {
        EmitThreadedClientModes(testCase);
    }
    PARAMETRIC_TEST_FIXTURE(ComputeClientFixture, RandomWriteTargets_AreTrackedOnTheClient, (bool threaded))
    {
        Start(threaded);
        // A device that has random-write targets at all.
        const int savedMaxRandomWrite = GetGraphicsCaps().maxRandomWrite;
        GetGraphicsCaps().maxRandomWrite = 8;
        CHECK(!client->HasActiveRandomWriteTarget());
        client->SetRandomWriteTargetBuffer(0, ComputeBufferID(4));
        CHECK(client->HasActiveRandomWriteTarget());
        client->ClearRandomWriteTargets();
        CHECK(!client->HasActiveRandomWriteTarget());
        client->SetRandomWriteTargetTexture(0, Texture(2));
        CHECK(client->HasActiveRandomWriteTarget());
        GetGraphicsCaps().maxRandomWrite = savedMaxRandomWrite;
        Finish();
    }

    TEST_FIXTURE(ComputeClientFixture, RecordedComputeData_MakesTheRecordingNotReusable)
    {
        Start(true);
        CHECK(client->BeginRecording());
        const uint8_t data[] = {1};
        client->SetComputeBufferData(ComputeBufferID(1), data, sizeof(data), 0);
        GfxDisplayList* list = nullptr;
        ShaderPropertySheet props;
        CHECK(!client->EndRecording(&list, props));
        CHECK(list == nullptr);
        Finish();
        CHECK(std::vector<core::string>{"SetComputeBufferData 1 size 1 offset 0: 01"} == device->calls);
    }
    PARAMETRIC_TEST_SOURCE(ConstantBuffers_AreMadeUpdatedAndDestroyedThroughTheirNodes, (bool))
    {
        EmitThreadedClientModes(testCase);
    }
    PARAMETRIC_TEST_FIXTURE(ComputeClientFixture, ConstantBuffers_AreMadeUpdatedAndDestroyedThroughTheirNodes,
                            (bool threaded))
    {
        Start(threaded);
        const uint32_t sizes[] = {16, 32};
        ConstantBufferHandle buffers[2];
        client->CreateComputeConstantBuffers(2, sizes, buffers);
        CHECK(buffers[0].IsValid() && buffers[1].IsValid());
        const uint8_t data[] = {1, 2, 3, 4};
        const uint32_t offsets[] = {0, 2};
        const uint32_t updateSizes[] = {2, 2};
        const int bindPoints[] = {5, 6};
        client->UpdateComputeConstantBuffers(2, buffers, 3, sizeof(data), data, updateSizes, offsets, bindPoints);
        client->UpdateComputeConstantBuffers(0, buffers, 3, 0, data, updateSizes, offsets, bindPoints);
        client->DestroyComputeConstantBuffers(2, buffers);
        CHECK(!buffers[0].IsValid() && !buffers[1].IsValid());

        // More than a call can hold is refused whole.
        uint32_t manySizes[17] = {};
        ConstantBufferHandle many[17];
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "17 compute constant buffers in one call");
        client->CreateComputeConstantBuffers(17, manySizes, many);
        CHECK(!many[0].IsValid());
        Finish();

        const std::vector<core::string> expected = {
            "CreateComputeConstantBuffers 16 32", "UpdateComputeConstantBuffers mask 3 200 201 (2 0 5) (2 2 6): 01020304",
            "DestroyComputeConstantBuffers 200 201"};
        CHECK(expected == device->calls);
    }
    TEST_FIXTURE(ComputeClientFixture, RenderSurfaceWrapper_StandsForTheWrappedSurface)
    {
        Start(true);
        RenderSurfaceBase* wrapper = client->CreateRenderSurfaceWrapper();
        CHECK(wrapper != nullptr);
        if (wrapper == nullptr)
            return;
        CHECK_EQUAL(1, wrapper->samples);
        CHECK_EQUAL(int(kTexDim2D), int(wrapper->dim));
        CHECK(static_cast<ClientDeviceRenderSurface*>(wrapper)->internalHandle == nullptr);

        RenderSurfaceBase surface;
        surface.width = 640;
        surface.height = 480;
        surface.samples = 4;
        client->UpdateRenderSurfaceWrapper(wrapper, &surface, DepthBufferFormat(0));
        CHECK_EQUAL(640, wrapper->width);
        CHECK_EQUAL(480, wrapper->height);
        CHECK_EQUAL(4, wrapper->samples);
        CHECK(static_cast<ClientDeviceRenderSurface*>(wrapper)->internalHandle == &surface);

        client->CleanupRenderSurfaceWrapper(wrapper);
        CHECK(wrapper == nullptr);
        client->CleanupRenderSurfaceWrapper(wrapper);
    }
    PARAMETRIC_TEST_SOURCE(BackBufferSurfaces_ReachTheDeviceAsItsOwnAndAreCopiedIntoTheClient, (bool))
    {
        EmitThreadedClientModes(testCase);
    }
    PARAMETRIC_TEST_FIXTURE(ComputeClientFixture, BackBufferSurfaces_ReachTheDeviceAsItsOwnAndAreCopiedIntoTheClient,
                            (bool threaded))
    {
        Start(threaded);
        RenderSurfaceBase realColor, realDepth;
        ClientDeviceRenderSurface color, depth;
        color.internalHandle = &realColor;
        color.width = 800;
        depth.internalHandle = &realDepth;
        depth.width = 801;
        client->SetBackBufferColorDepthSurface(&color, &depth);
        client->SetRenderSurfaceName(&color, "Main");
        CHECK_EQUAL(800, client->GetBackBufferColorSurface()->width);
        CHECK_EQUAL(801, client->GetBackBufferDepthSurface()->width);
        CHECK(static_cast<ClientDeviceRenderSurface*>(client->GetBackBufferColorSurface())->internalHandle ==
              &realColor);
        CHECK(client->GetBackBufferColorSurface() != &color); // the client keeps its own records
        Finish();
        CHECK(device->backColor == &realColor);
        CHECK(device->backDepth == &realDepth);
        CHECK(device->namedSurface == &realColor);
        CHECK(std::vector<core::string>({"SetBackBufferColorDepthSurface", "SetRenderSurfaceName Main"}) ==
              device->calls);
    }
    PARAMETRIC_TEST_SOURCE(IndexedNullGeometryAndBufferNames_ReachTheDeviceWithItsOwnBuffer, (bool))
    {
        EmitThreadedClientModes(testCase);
    }
    PARAMETRIC_TEST_FIXTURE(ComputeClientFixture, IndexedNullGeometryAndBufferNames_ReachTheDeviceWithItsOwnBuffer,
                            (bool threaded))
    {
        Start(threaded);
        GfxBufferDesc desc;
        ThreadedBuffer real(desc), clientBuffer(desc);
        clientBuffer.realBuffer = &real;
        client->DrawIndexedNullGeometry(GfxPrimitiveType(0), &clientBuffer, 12, 2, 3);
        client->DrawIndexedNullGeometryIndirect(GfxPrimitiveType(0), &clientBuffer, ComputeBufferID(4), 16);
        client->SetBufferName(&clientBuffer, "Indices");
        Finish();
        const std::vector<core::string> expected = {"DrawIndexedNullGeometry 0 12 2 3",
                                                    "DrawIndexedNullGeometryIndirect 0 4 16", "SetBufferName Indices"};
        CHECK(expected == device->calls);
        CHECK(std::vector<GfxBuffer*>(3, &real) == device->indexBuffers);
    }

    // A client made without a worker has no real device: every call is
    // dropped instead of reaching through a null device.
    TEST(ClientWithoutAWorker_DropsEveryCall)
    {
        GfxDeviceClient* client = KAVEX_NEW(GfxDeviceClient, kMemGfxDevice)(
            kMemGfxDevice, false, kGfxCreateDeviceNoWorker, 0x8000);
        for (const ComputeCall& entry : MakeComputeCallTable())
            entry.call(*client);
        KAVEX_DELETE(client, kMemGfxDevice);
    }
}
