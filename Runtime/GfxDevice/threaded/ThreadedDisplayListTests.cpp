#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"

#include <utility>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedClientTestFixture.h"
#include "Runtime/Testing/Testing.h"

namespace
{
typedef std::pair<float, float> DepthBias;

// A null device that keeps every depth bias it was given, in order; read
// by the test only after the worker replied.
class DisplayListFakeDevice : public GfxDeviceNull
{
public:
    void SetGlobalDepthBias(float bias, float slopeBias) override
    {
        GfxDeviceNull::SetGlobalDepthBias(bias, slopeBias);
        biases.push_back(DepthBias(bias, slopeBias));
    }
    std::vector<DepthBias> biases;
};

Trexel::FastPropertyName ListPropertyName(const char* text)
{
    Trexel::FastPropertyName name;
    name.Init(text);
    return name;
}

// A client in front of the fake device, and the sheet of each replay.
struct DisplayListClientFixture : ThreadedClientTestFixture<DisplayListFakeDevice>
{
    ShaderPropertySheet props;

    // What a client override of SetGlobalDepthBias records, with both
    // values taken from the sheet at each replay: the float patch points
    // of "_ListBias" and "_ListSlope".
    void RecordPatchedDepthBias()
    {
        ThreadedStreamBuffer& queue = *client->GetCommandQueue();
        WriteGfxCommand(queue, kGfxCmd_SetGlobalDepthBias);
        const uint32_t offset = queue.GetCurrentSize();
        WriteGfxItem<float>(queue, -1.0f);
        WriteGfxItem<float>(queue, -1.0f);
        GfxPatchInfo& patches = client->GetCurrentContext().patchInfo;
        const char* names[] = {"_ListBias", "_ListSlope"};
        for (int i = 0; i < 2; ++i)
        {
            GfxPatch patch = {};
            patch.targetOffset = offset + 4u * static_cast<uint32_t>(i);
            patch.name = ListPropertyName(names[i]);
            patch.sourceIndex = -1;
            patch.elementCount = 1;
            patches.patches[GfxPatchInfo::kPatchFloat].push_back(patch);
            patches.patchCounts[GfxPatchInfo::kPatchFloat] += 1;
        }
    }
    void RecordFixedDepthBias(float bias)
    {
        ThreadedStreamBuffer& queue = *client->GetCommandQueue();
        WriteGfxCommand(queue, kGfxCmd_SetGlobalDepthBias);
        WriteGfxItem<float>(queue, bias);
        WriteGfxItem<float>(queue, bias);
    }
    void SetProps(float bias, float slope)
    {
        props.SetFloat(ListPropertyName("_ListBias"), bias);
        props.SetFloat(ListPropertyName("_ListSlope"), slope);
    }
};
} // namespace

UNIT_TEST_SUITE(ThreadedDisplayList)
{
    PARAMETRIC_TEST_SOURCE(RecordedOnce_EachReplayBringsItsOwnValues, (bool))
    {
        EmitThreadedClientModes(testCase);
    }
    PARAMETRIC_TEST_FIXTURE(DisplayListClientFixture, RecordedOnce_EachReplayBringsItsOwnValues, (bool threaded))
    {
        Start(threaded);
        CHECK(client->BeginRecording());
        CHECK(client->IsSerializing());
        RecordFixedDepthBias(0.5f);
        RecordPatchedDepthBias();
        client->GetCurrentContext().stencilRefWhenSkipped = 7; // as SetStencilRefWhenStencilWasSkipped records

        SetProps(1.0f, 2.0f);
        GfxDisplayList* list = nullptr;
        CHECK(client->EndRecording(&list, props));
        CHECK(list != nullptr);
        CHECK_EQUAL(threaded, client->IsSerializing());
        if (list == nullptr)
            return;
        client->SetStencilRefWhenStencilWasSkipped(3);
        SetProps(3.0f, 4.0f);
        list->Call(props);
        // The list holds its stencil reference, whatever was set before.
        CHECK_EQUAL(7, client->GetStencilRefWhenStencilWasSkipped());
        SetProps(5.0f, 6.0f);
        list->Call(props);
        Finish();

        const std::vector<DepthBias> expected = {DepthBias(0.5f, 0.5f), DepthBias(1.0f, 2.0f),
                                                 DepthBias(0.5f, 0.5f), DepthBias(3.0f, 4.0f),
                                                 DepthBias(0.5f, 0.5f), DepthBias(5.0f, 6.0f)};
        CHECK(expected == device->biases);
        CHECK_EQUAL(1, list->GetRefCount());
        list->Release();
    }

    PARAMETRIC_TEST_SOURCE(RecordingThatMustNotRepeat_RunsOnceAndIsNotHandedOut, (bool))
    {
        EmitThreadedClientModes(testCase);
    }
    PARAMETRIC_TEST_FIXTURE(DisplayListClientFixture, RecordingThatMustNotRepeat_RunsOnceAndIsNotHandedOut,
                            (bool threaded))
    {
        Start(threaded);
        client->BeginRecording();
        RecordFixedDepthBias(0.25f);
        // As a texture upload or a destroyed program marks it.
        client->GetCurrentContext().notReusable = true;
        GfxDisplayList* list = reinterpret_cast<GfxDisplayList*>(&props);
        CHECK(!client->EndRecording(&list, props));
        CHECK(list == nullptr);
        Finish();
        CHECK(std::vector<DepthBias>{DepthBias(0.25f, 0.25f)} == device->biases);

        // The next recording starts clean.
        client->BeginRecording();
        RecordFixedDepthBias(0.75f);
        CHECK(client->EndRecording(&list, props));
        CHECK(list != nullptr);
        if (list != nullptr)
            list->Release();
    }

    PARAMETRIC_TEST_SOURCE(ListCalledInsideAnother_LivesThroughEveryReplayOfIt, (bool))
    {
        EmitThreadedClientModes(testCase);
    }
    PARAMETRIC_TEST_FIXTURE(DisplayListClientFixture, ListCalledInsideAnother_LivesThroughEveryReplayOfIt,
                            (bool threaded))
    {
        Start(threaded);
        GfxDisplayList* inner = nullptr;
        client->BeginRecording();
        RecordPatchedDepthBias();
        SetProps(1.0f, 1.0f);
        client->EndRecording(&inner, props);

        GfxDisplayList* outer = nullptr;
        client->BeginRecording();
        RecordFixedDepthBias(9.0f);
        SetProps(2.0f, 2.0f);
        inner->Call(props); // recorded as a call, with these values
        CHECK(client->EndRecording(&outer, props));
        // The owner lets go of the inner list: the outer one keeps it.
        inner->Release();
        if (outer == nullptr)
            return;
        SetProps(3.0f, 3.0f);
        outer->Call(props);
        outer->Call(props);
        Finish();

        // Inside the outer list the inner call carries the values it was
        // recorded with.
        const std::vector<DepthBias> expected = {DepthBias(1.0f, 1.0f), DepthBias(9.0f, 9.0f), DepthBias(2.0f, 2.0f),
                                                 DepthBias(9.0f, 9.0f), DepthBias(2.0f, 2.0f), DepthBias(9.0f, 9.0f),
                                                 DepthBias(2.0f, 2.0f)};
        CHECK(expected == device->biases);
        CHECK_EQUAL(1, inner->GetRefCount());
        outer->Release();
    }

    TEST_FIXTURE(DisplayListClientFixture, RecordingsDoNotNest)
    {
        Start(false);
        CHECK(client->BeginRecording());
        CHECK(!client->BeginRecording());
        GfxDisplayList* list = nullptr;
        CHECK(client->EndRecording(&list, props));
        if (list != nullptr)
            list->Release();
        CHECK(!client->IsSerializing());
        CHECK(!client->EndRecording(&list, props));
        CHECK(list == nullptr);
    }
}
