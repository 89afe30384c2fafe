#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"

#include <utility>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedClientTestFixture.h"
#include "Runtime/Shaders/SubProgram.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/Format.h"

namespace
{
typedef std::pair<float, float> DepthBias;

// A null device that keeps every depth bias it was given, in order; read
// by the test only after the worker replied.
class DisplayListFakeDevice : public ThreadedClientTestDevice
{
public:
    void SetGlobalDepthBias(float bias, float slopeBias) override
    {
        GfxDeviceNull::SetGlobalDepthBias(bias, slopeBias);
        biases.push_back(DepthBias(bias, slopeBias));
    }
    void PerformTestWithData(const void* data, size_t size) override
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        blocks.push_back(std::vector<uint8_t>(bytes, bytes + size));
    }
    // The fragment stage's block, whole.
    void SetShadersThreadable(GpuProgram* const* programs, const GpuProgramParameters* const* parameters,
                              const uint8_t* const* preparedValues) override
    {
        if (programs[1] == nullptr)
            return;
        const uint8_t* bytes = preparedValues[1];
        blocks.push_back(std::vector<uint8_t>(bytes, bytes + parameters[1]->GetPrepareValuesMaximumBufferSize()));
    }
    std::vector<DepthBias> biases;
    std::vector<std::vector<uint8_t>> blocks;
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
// A program whose values come from the global sheet, the built-ins and the
// defaults, and the global sheet filled in one layout with values of `base`.
struct PreparedProgram
{
    GpuProgramParameters params;
    ShaderPropertySheet local;

    PreparedProgram()
    {
        InitializeBuiltinShaderParamNames();
        params.AddVectorParam("_ListFloat", 0, 0, kShaderParamFloat, 1, -1, nullptr);
        params.AddVectorParam("_ListVectors", 1, 2, kShaderParamFloat, 4, -1, nullptr);
        params.AddVectorParam("_Time", 2, 0, kShaderParamFloat, 4, -1, nullptr);
        params.AddMatrixParam("_ListMatrix", 3, 0, kShaderParamFloat, 4, 4, -1, nullptr);
        params.AddTextureParam("_ListTexture", 5, 1, kTexDim2D, nullptr);
        params.AddBufferParam("_ListBuffer", 6, nullptr);
        params.UpdatePrepareValuesMaximumBufferSize();
    }
    static void Fill(ShaderPropertySheet& global, float base)
    {
        global.SetFloat(ListPropertyName("_ListFloat"), base);
        const Vector4f vectors[2] = {Vector4f(base, 1, 2, 3), Vector4f(4, base, 6, 7)};
        global.SetArrayProperty(ListPropertyName("_ListVectors"), ShaderPropertySheet::kVector, vectors, 2);
        Matrix4x4f matrix;
        for (int i = 0; i < 16; ++i)
            matrix.m_Data[i] = base * 16 + static_cast<float>(i);
        global.SetMatrix(ListPropertyName("_ListMatrix"), matrix);
        global.SetTexture(ListPropertyName("_ListTexture"), TextureID(static_cast<uint32_t>(base) + 100), kTexDim2D);
        global.SetComputeBuffer(ListPropertyName("_ListBuffer"), static_cast<uint32_t>(base) + 200);
    }
    std::vector<uint8_t> Prepare(const ShaderPropertySheet& global, const BuiltinShaderParamValues& builtins,
                                 uint32_t baseOffset, GfxPatchInfo* patches) const
    {
        dynamic_array<uint8_t> buffer;
        params.PrepareValues(local, global, builtins, buffer, baseOffset, patches, nullptr);
        return std::vector<uint8_t>(buffer.begin(), buffer.end());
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

    // The values are recorded by hand behind a test command, or by the
    // client's own bind of a pass (whose blocks reach the device zero-filled
    // up to the parameters' bound).
    PARAMETRIC_TEST_SOURCE(PreparedParameters_ArriveAsEachReplaysSheetAndBuiltinsMakeThem, (bool, bool))
    {
        testCase.WithName("threaded").WithValues(true, false);
        testCase.WithName("single-threaded").WithValues(false, false);
        testCase.WithName("bound pass, threaded").WithValues(true, true);
        testCase.WithName("bound pass, single-threaded").WithValues(false, true);
    }
    PARAMETRIC_TEST_FIXTURE(DisplayListClientFixture, PreparedParameters_ArriveAsEachReplaysSheetAndBuiltinsMakeThem,
                            (bool threaded, bool boundPass))
    {
        Start(threaded);
        PreparedProgram program;
        ShaderPropertySheet sheets[3];
        for (int i = 0; i < 3; ++i)
            PreparedProgram::Fill(sheets[i], static_cast<float>(i + 1));
        BuiltinShaderParamValues& builtins = client->GetBuiltinParamValues();
        const size_t blockSize = boundPass ? program.params.GetPrepareValuesMaximumBufferSize() : 0;
        auto padded = [blockSize](std::vector<uint8_t> bytes) {
            if (bytes.size() < blockSize)
                bytes.resize(blockSize, 0);
            return bytes;
        };

        // Recorded once, the values in place where the command carries them.
        builtins.GetWritableVectorParam(kShaderVecTime) = Vector4f(1, 1, 1, 1);
        client->BeginRecording();
        std::vector<uint8_t> recorded;
        GpuProgram gpuProgram;
        Trexel::SubProgram fragment;
        Trexel::SubPrograms pass;
        if (boundPass)
        {
            // A second copy of the parameters, as a sub-program owns them.
            fragment.GetParameters() = program.params;
            fragment.SetGpuProgram(&gpuProgram, 1);
            pass.programs[1] = &fragment;
            recorded = padded(program.Prepare(sheets[0], builtins, 0, nullptr));
            client->SetShadersMainThread(pass, &program.local, &sheets[0]);
        }
        else
        {
            ThreadedStreamBuffer& queue = *client->GetCommandQueue();
            WriteGfxCommand(queue, kGfxCmd_PerformTestWithData);
            const uint32_t valuesOffset = queue.GetCurrentSize() + 4; // behind the size
            recorded = program.Prepare(sheets[0], builtins, valuesOffset, &client->GetCurrentContext().patchInfo);
            WriteGfxInlineBlob(queue, recorded.data(), static_cast<uint32_t>(recorded.size()));
        }
        GfxDisplayList* list = nullptr;
        CHECK(client->EndRecording(&list, sheets[0]));
        if (list == nullptr)
            return;

        std::vector<std::vector<uint8_t>> expected = {recorded};
        for (int i = 1; i < 3; ++i)
        {
            builtins.GetWritableVectorParam(kShaderVecTime) = Vector4f(float(i), 0, 0, 1);
            expected.push_back(padded(program.Prepare(sheets[i], builtins, 0, nullptr)));
            list->Call(sheets[i]);
        }
        list->Release();
        Finish();
        CHECK_EQUAL(3u, device->blocks.size());
        CHECK(expected == device->blocks);
    }

    TEST_FIXTURE(DisplayListClientFixture, RecordingWhileThisThreadOwnsTheDevice_EndsForwardingAgain)
    {
        Start(true);
        client->AcquireThreadOwnership();
        CHECK(!client->IsSerializing());
        client->BeginRecording();
        RecordFixedDepthBias(0.5f);
        GfxDisplayList* list = nullptr;
        CHECK(client->EndRecording(&list, props));
        // The list ran here, on the device this thread owns.
        CHECK(!client->IsSerializing());
        CHECK(std::vector<DepthBias>{DepthBias(0.5f, 0.5f)} == device->biases);
        client->ReleaseThreadOwnership();
        CHECK(client->IsSerializing());
        if (list != nullptr)
            list->Release();
    }

    TEST_FIXTURE(DisplayListClientFixture, ListsNestedDeeperThanTheWorkerHolds_DropTheInnermostCall)
    {
        Start(false);
        const int capacity = client->GetGfxDeviceWorker()->GetCallDepthCapacity();
        // Each list sets its own bias, then calls the one before it; ending a
        // recording runs it, so the last one runs capacity + 1 lists deep.
        std::vector<GfxDisplayList*> lists;
        for (int i = 0; i <= capacity; ++i)
        {
            client->BeginRecording();
            RecordFixedDepthBias(static_cast<float>(i));
            if (!lists.empty())
                lists.back()->Call(props);
            if (i == capacity)
            {
                device->biases.clear();
                ExpectFailureTriggeredByTest(
                    Testing::kExpectFailureError,
                    Format("Display lists called more than %d deep: the innermost call is dropped", capacity)
                        .c_str());
            }
            GfxDisplayList* list = nullptr;
            client->EndRecording(&list, props);
            CHECK(list != nullptr);
            if (list == nullptr)
                break;
            lists.push_back(list);
        }
        // The outermost list and the capacity - 1 below it ran; list 0 not.
        std::vector<DepthBias> expected;
        for (int i = capacity; i >= 1; --i)
            expected.push_back(DepthBias(static_cast<float>(i), static_cast<float>(i)));
        CHECK(expected == device->biases);
        for (GfxDisplayList* list : lists)
            list->Release();
        CHECK_EQUAL(0, client->GetGfxDeviceWorker()->GetCallDepth());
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
