#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/threaded/GfxDisplayList.h"
#include "Runtime/GfxDevice/threaded/ThreadedClientTestFixture.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/SubProgram.h"
#include "Runtime/Testing/Testing.h"

namespace
{
typedef std::vector<uint8_t> Bytes;

Bytes SerializeSheet(const ShaderPropertySheet& sheet)
{
    Bytes bytes(sheet.GetSerializeSize());
    sheet.SerializeTo(bytes.data());
    return bytes;
}

// One binding of a pass as the device saw it: each stage's program,
// parameters and prepared block (copied whole).
struct BoundPass
{
    GpuProgram* programs[kShaderTypeCount] = {};
    const GpuProgramParameters* parameters[kShaderTypeCount] = {};
    Bytes blocks[kShaderTypeCount];
    bool threadable = false;
};

// A null device that keeps what it was bound and handed; read by the test
// only after the worker replied.
class ShaderFakeDevice : public ThreadedClientTestDevice
{
public:
    ShaderFakeDevice() { m_ThreadableShaderPath = true; }
    void UseThreadablePath(bool threadable) { m_ThreadableShaderPath = threadable; }

    void SetShadersThreadable(GpuProgram* const* programs, const GpuProgramParameters* const* parameters,
                              const uint8_t* const* preparedValues) override
    {
        BoundPass pass;
        pass.threadable = true;
        for (int stage = 0; stage < kShaderTypeCount; ++stage)
        {
            pass.programs[stage] = programs[stage];
            pass.parameters[stage] = parameters[stage];
            if (programs[stage] == nullptr)
                continue;
            const uint8_t* block = preparedValues[stage];
            pass.blocks[stage].assign(block, block + parameters[stage]->GetPrepareValuesMaximumBufferSize());
        }
        transformBitsAtBind = GetTransformChangedBits();
        passes.push_back(pass);
    }
    void SetShadersMainThread(const Trexel::SubPrograms& programs, const ShaderPropertySheet*,
                              const ShaderPropertySheet*) override
    {
        BoundPass pass;
        for (int stage = 0; stage < kShaderTypeCount; ++stage)
            if (programs.programs[stage] != nullptr)
                pass.programs[stage] = programs.programs[stage]->GetGpuProgram();
        passes.push_back(pass);
    }
    void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) override
    {
        copied.push_back(SerializeSheet(properties));
    }
    void SetShaderPropertiesShared(const ShaderPropertySheet& properties) override
    {
        shared.push_back(SerializeSheet(properties));
        sharedSheets.push_back(&properties);
    }

    std::vector<BoundPass> passes;
    std::vector<Bytes> copied;
    std::vector<Bytes> shared;
    std::vector<const ShaderPropertySheet*> sharedSheets;
    uint32_t transformBitsAtBind = 0;
};

Trexel::FastPropertyName ShaderTestName(const char* text)
{
    Trexel::FastPropertyName name;
    name.Init(text);
    return name;
}

// A pass of a vertex and a fragment stage (slots 0 and 1) whose values come
// from both sheets, the built-ins and a texture.
struct TestPass
{
    GpuProgram vertexProgram, fragmentProgram;
    Trexel::SubProgram vertex, fragment;
    Trexel::SubPrograms programs;

    TestPass()
    {
        InitializeBuiltinShaderParamNames();
        GpuProgramParameters& v = vertex.GetParameters();
        v.AddVectorParam("_PassTint", 0, 0, kShaderParamFloat, 4, -1, nullptr);
        v.AddVectorParam("_Time", 1, 0, kShaderParamFloat, 4, -1, nullptr);
        v.AddMatrixParam("_PassMatrix", 2, 0, kShaderParamFloat, 4, 4, -1, nullptr);
        v.UpdatePrepareValuesMaximumBufferSize();
        GpuProgramParameters& f = fragment.GetParameters();
        f.AddVectorParam("_PassScale", 0, 0, kShaderParamFloat, 1, -1, nullptr);
        f.AddTextureParam("_PassTexture", 3, 1, kTexDim2D, nullptr);
        f.UpdatePrepareValuesMaximumBufferSize();
        vertex.SetGpuProgram(&vertexProgram, 0);
        fragment.SetGpuProgram(&fragmentProgram, 1);
        programs.programs[0] = &vertex;
        programs.programs[1] = &fragment;
    }
    // The block a stage's device gets: the prepared values, zeros up to
    // the parameters' bound.
    static Bytes Expected(const Trexel::SubProgram& stage, const ShaderPropertySheet& local,
                          const ShaderPropertySheet& global, const BuiltinShaderParamValues& builtins)
    {
        dynamic_array<uint8_t> buffer;
        stage.GetParameters().PrepareValues(local, global, builtins, buffer, 0, nullptr, nullptr);
        Bytes bytes(buffer.begin(), buffer.end());
        bytes.resize(stage.GetParameters().GetPrepareValuesMaximumBufferSize(), 0);
        return bytes;
    }
    static void FillLocal(ShaderPropertySheet& local, float value)
    {
        local.SetVector(ShaderTestName("_PassTint"), Vector4f(value, 2, 3, 4));
        local.SetFloat(ShaderTestName("_PassScale"), value * 10);
    }
    static void FillGlobal(ShaderPropertySheet& global)
    {
        Matrix4x4f matrix;
        for (int i = 0; i < 16; ++i)
            matrix.m_Data[i] = float(i) + 0.5f;
        global.SetMatrix(ShaderTestName("_PassMatrix"), matrix);
        global.SetTexture(ShaderTestName("_PassTexture"), TextureID(321), kTexDim2D);
    }
};

// A real device that takes the threadable path itself: what it was bound.
class ThreadableBindDevice : public GfxThreadableDevice
{
public:
    ThreadableBindDevice() : GfxThreadableDevice(kGfxRendererNull) {}
    void SetShadersThreadable(GpuProgram* const* programs, const GpuProgramParameters* const* parameters,
                              const uint8_t* const* preparedValues) override
    {
        for (int stage = 0; stage < kShaderTypeCount; ++stage)
        {
            bound.programs[stage] = programs[stage];
            bound.parameters[stage] = parameters[stage];
            if (programs[stage] != nullptr)
                bound.blocks[stage].assign(preparedValues[stage],
                                           preparedValues[stage] + parameters[stage]->GetPrepareValuesMaximumBufferSize());
        }
    }
    BoundPass bound;
};

struct ShaderClientFixture : ThreadedClientTestFixture<ShaderFakeDevice>
{
    TestPass pass;
    ShaderPropertySheet local, global;
};
} // namespace

UNIT_TEST_SUITE(GfxDeviceClientShaders)
{
    // Each bind brings the values its sheets and the built-ins had at the
    // call, prepared as PrepareValues makes them, to the stages it set.
    PARAMETRIC_TEST_SOURCE(BoundPass_ArrivesWithTheValuesOfEachCall, (bool))
    {
        EmitThreadedClientModes(testCase);
    }
    PARAMETRIC_TEST_FIXTURE(ShaderClientFixture, BoundPass_ArrivesWithTheValuesOfEachCall, (bool threaded))
    {
        Start(threaded);
        TestPass::FillGlobal(global);
        BuiltinShaderParamValues& builtins = client->GetBuiltinParamValues();
        std::vector<Bytes> expected;
        for (int call = 0; call < 3; ++call)
        {
            TestPass::FillLocal(local, float(call));
            builtins.GetWritableVectorParam(kShaderVecTime) = Vector4f(float(call), 0, 0, 1);
            client->SetShadersMainThread(pass.programs, &local, &global);
            expected.push_back(TestPass::Expected(pass.vertex, local, global, builtins));
            expected.push_back(TestPass::Expected(pass.fragment, local, global, builtins));
        }
        // Without sheets, nothing but built-ins and defaults.
        client->SetShadersMainThread(pass.programs, nullptr, nullptr);
        const ShaderPropertySheet empty;
        expected.push_back(TestPass::Expected(pass.vertex, empty, empty, builtins));
        expected.push_back(TestPass::Expected(pass.fragment, empty, empty, builtins));
        Finish();

        CHECK_EQUAL(4u, device->passes.size());
        for (size_t call = 0; call < device->passes.size() && 2 * call + 1 < expected.size(); ++call)
        {
            const BoundPass& bound = device->passes[call];
            CHECK(bound.threadable);
            CHECK(bound.programs[0] == &pass.vertexProgram);
            CHECK(bound.programs[1] == &pass.fragmentProgram);
            CHECK(bound.parameters[1] == &pass.fragment.GetParameters());
            for (int stage = 2; stage < kShaderTypeCount; ++stage)
                CHECK(bound.programs[stage] == nullptr && bound.parameters[stage] == nullptr);
            CHECK(bound.blocks[0] == expected[2 * call]);
            CHECK(bound.blocks[1] == expected[2 * call + 1]);
        }
        // The worker cleared them before the client's own next look.
        CHECK_EQUAL(0u, device->GetTransformChangedBits());
    }

    TEST_FIXTURE(ShaderClientFixture, DeviceWithoutThreadablePath_IsHandedThePassItself)
    {
        Start(false);
        device->UseThreadablePath(false);
        client->SetShadersMainThread(pass.programs, &local, &global);
        CHECK_EQUAL(1u, device->passes.size());
        if (!device->passes.empty())
        {
            CHECK(!device->passes[0].threadable);
            CHECK(device->passes[0].programs[1] == &pass.fragmentProgram);
        }
    }

    // Flag i is set by a program serving stage i in slot i; a program that
    // serves vertex and fragment sets flags 1 and 2; an empty slot, a
    // sub-program without a program or a stage in another slot sets none.
    TEST_FIXTURE(ShaderClientFixture, ActiveShaders_FollowTheStagesTheProgramsServe)
    {
        Start(false);
        struct Case
        {
            const char* what;
            int slot;
            int kind;        // -1: a sub-program without a program
            bool active[kShaderTypeCount];
        };
        const Case cases[] = {
            {"vertex in its slot", 0, 0, {true, false, false, false, false, false}},
            {"stage 5 in its slot", 5, 5, {false, false, false, false, false, true}},
            {"vertex and fragment", 1, Trexel::kGpuProgramStageVertexAndFragment, {false, true, true, false, false, false}},
            {"stage in another slot", 2, 0, {false, false, false, false, false, false}},
            {"no program", 1, -1, {false, false, false, false, false, false}},
        };
        GpuProgram program;
        for (const Case& c : cases)
        {
            Trexel::SubProgram subProgram;
            subProgram.GetParameters().UpdatePrepareValuesMaximumBufferSize();
            if (c.kind >= 0)
                subProgram.SetGpuProgram(&program, c.kind);
            Trexel::SubPrograms programs;
            programs.programs[c.slot] = &subProgram;
            // A pass before that set every flag: each bind starts clear.
            client->GetCurrentContext().shadersActive[3] = true;
            client->SetShadersMainThread(programs, nullptr, nullptr);
            for (int stage = 0; stage < kShaderTypeCount; ++stage)
                CHECK_MSG(client->IsShaderActive(static_cast<ShaderType>(stage)) == c.active[stage], c.what);
        }
        CHECK(client->GetCurrentContext().hasShaderState);
    }

    // A copied sheet arrives as it was at the call, whatever the caller does
    // with it afterwards; a shared one arrives as the sheet itself, which
    // lives until the render thread is done with it although its creator let
    // go at once. Empty sheets send nothing.
    PARAMETRIC_TEST_SOURCE(PropertySheets_ArriveCopiedOrShared, (bool))
    {
        EmitThreadedClientModes(testCase);
    }
    PARAMETRIC_TEST_FIXTURE(ShaderClientFixture, PropertySheets_ArriveCopiedOrShared, (bool threaded))
    {
        Start(threaded);
        const ShaderPropertySheet empty;
        client->SetShaderPropertiesCopied(empty);
        client->SetShaderPropertiesShared(empty);

        TestPass::FillLocal(local, 1);
        TestPass::FillGlobal(local);
        const Bytes first = SerializeSheet(local);
        client->SetShaderPropertiesCopied(local);
        TestPass::FillLocal(local, 2);
        const Bytes second = SerializeSheet(local);
        client->SetShaderPropertiesCopied(local);

        ShaderPropertySheet* shared = KAVEX_NEW(ShaderPropertySheet, kMemShader)(kMemShader);
        TestPass::FillGlobal(*shared);
        const Bytes sharedBytes = SerializeSheet(*shared);
        client->SetShaderPropertiesShared(*shared);
        shared->Release(); // the creator's reference

        client->SetShaderPropertiesShared(global); // empty: nothing
        TestPass::FillGlobal(global);
        client->SetShaderPropertiesShared(global);
        Finish();

        CHECK_EQUAL(2u, device->copied.size());
        CHECK(device->copied.size() == 2 && device->copied[0] == first && device->copied[1] == second);
        CHECK_EQUAL(2u, device->shared.size());
        CHECK(device->shared.size() == 2 && device->shared[0] == sharedBytes);
        CHECK(device->sharedSheets.size() == 2 && device->sharedSheets[1] == &global);
        // The client's reference on the caller's sheet was dropped again.
        CHECK_EQUAL(1, global.GetRefCount());
    }

    // While recording, the copied blocks and the prepared parameter blocks
    // are kept by their queue offsets; what can run only once (a shared
    // sheet, whose reference each run drops, or a texture that fell back to
    // a default) makes the recording not reusable.
    PARAMETRIC_TEST_SOURCE(Recording_KeepsOffsetsAndRefusesWhatRunsOnce, (const char*, bool))
    {
        testCase.WithName("copied sheet and full pass, threaded").WithValues("reusable", true);
        testCase.WithName("copied sheet and full pass, single-threaded").WithValues("reusable", false);
        testCase.WithName("shared sheet").WithValues("shared", true);
        testCase.WithName("missing texture").WithValues("missing texture", false);
    }
    PARAMETRIC_TEST_FIXTURE(ShaderClientFixture, Recording_KeepsOffsetsAndRefusesWhatRunsOnce,
                            (const char* what, bool threaded))
    {
        Start(threaded);
        const bool reusable = strcmp(what, "reusable") == 0;
        TestPass::FillLocal(local, 1);
        if (strcmp(what, "missing texture") != 0)
            TestPass::FillGlobal(global);
        CHECK(client->BeginRecording());
        if (strcmp(what, "shared") == 0)
            client->SetShaderPropertiesShared(local);
        else
            client->SetShaderPropertiesCopied(local);
        client->SetShadersMainThread(pass.programs, &local, &global);
        const DisplayListContext& context = client->GetCurrentContext();
        const bool sharedSheet = strcmp(what, "shared") == 0;
        CHECK_EQUAL(sharedSheet ? 0u : 1u, context.copiedPropertyBlockOffsets.size());
        CHECK_EQUAL(sharedSheet ? 1u : 0u, context.sharedPropertyBlockOffsets.size());
        CHECK(context.stageParameterOffsets[0] != 0 && context.stageParameterOffsets[1] > context.stageParameterOffsets[0]);
        CHECK(context.stageParameters[1] == &pass.fragment.GetParameters());
        GfxDisplayList* list = nullptr;
        CHECK_EQUAL(reusable, client->EndRecording(&list, global));
        CHECK_EQUAL(reusable, list != nullptr);
        if (list != nullptr)
        {
            list->Call(global);
            list->Release();
        }
        // Outside recording no offsets are kept.
        client->SetShadersMainThread(pass.programs, &local, &global);
        CHECK_EQUAL(0u, client->GetCurrentContext().stageParameterOffsets[0]);
        Finish();
        // The run at the end of the recording, each replay, the last bind.
        CHECK_EQUAL(reusable ? 3u : 2u, device->passes.size());
        CHECK_EQUAL(1, local.GetRefCount());
    }

    // A real device bound directly prepares the values from its own
    // built-ins, as the client does for it.
    TEST(RealDevice_BindsAPassWithValuesPreparedFromItsBuiltins)
    {
        TestPass pass;
        ShaderPropertySheet local, global;
        TestPass::FillLocal(local, 3);
        TestPass::FillGlobal(global);
        ThreadableBindDevice device;
        device.GetBuiltinParamValues().GetWritableVectorParam(kShaderVecTime) = Vector4f(7, 8, 9, 1);
        device.SetShadersMainThread(pass.programs, &local, &global);
        CHECK(device.bound.programs[1] == &pass.fragmentProgram);
        CHECK(device.bound.blocks[0] == TestPass::Expected(pass.vertex, local, global, device.GetBuiltinParamValues()));
        CHECK(device.bound.blocks[1] == TestPass::Expected(pass.fragment, local, global, device.GetBuiltinParamValues()));
        CHECK(device.bound.programs[2] == nullptr && device.bound.blocks[2].empty());
    }
}
