#include "Runtime/GfxDevice/GpuProgram.h"

#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GpuProgramsGLES.h"
#include "Runtime/Testing/Testing.h"

namespace
{
const ShaderGpuProgramType kGpuProgListedGLSL[] = {static_cast<ShaderGpuProgramType>(3),
                                                   static_cast<ShaderGpuProgramType>(5)};

GpuProgramTarget GpuProgTarget(GfxDeviceRenderer renderer)
{
    GpuProgramTarget target;
    target.renderer = renderer;
    target.glslTypes = kGpuProgListedGLSL;
    target.glslTypeCount = 2;
    return target;
}

dynamic_array<uint8_t> GpuProgSource(size_t size)
{
    dynamic_array<uint8_t> source;
    source.resize_initialized(size, 0);
    return source;
}

// A device that records what the section appliers hand it.
struct GpuProgTextureRecord
{
    int32_t textureIndex;
    int32_t samplerIndex;
    uint32_t texture;
};
struct GpuProgSamplerRecord
{
    uint32_t sampler;
    int32_t bindPoint;
};
struct GpuProgRecordingDevice
{
    int textureCalls = 0;
    int samplerCalls = 0;
    int stage = -1;
    std::vector<GpuProgTextureRecord> textures;
    std::vector<GpuProgSamplerRecord> samplers;
    void SetTextures(int shaderStage, int count, const GpuProgTextureRecord* records)
    {
        ++textureCalls;
        stage = shaderStage;
        textures.assign(records, records + count);
    }
    void SetSamplers(int shaderStage, int count, const GpuProgSamplerRecord* records)
    {
        ++samplerCalls;
        stage = shaderStage;
        samplers.assign(records, records + count);
    }
};

// Writes down each upload as "kind position count first-value".
struct GpuProgRecordingApplier
{
    std::vector<std::string> calls;
    const dynamic_array<GpuProgramParameters::ValueParameter>* params = nullptr;
    void Record(const char* kind, const GpuProgramParameters::ValueParameter& param, const float* values, int count)
    {
        const int position = static_cast<int>(&param - params->data());
        calls.push_back(std::string(kind) + " " + std::to_string(position) + " " + std::to_string(count) + " " +
                        std::to_string(static_cast<int>(values[0])));
    }
    void ApplyFloat(const GpuProgramParameters::ValueParameter& p, const float* v, int n) { Record("float", p, v, n); }
    void ApplyVector(const GpuProgramParameters::ValueParameter& p, const float* v, int n)
    {
        Record("vector", p, v, n);
    }
    void ApplyMatrix(const GpuProgramParameters::ValueParameter& p, const float* v, int n)
    {
        Record("matrix", p, v, n);
    }
};

Trexel::FastPropertyName GpuProgName(const char* text)
{
    Trexel::FastPropertyName name;
    name.Init(text);
    return name;
}

// A main device and a real device behind it, both of the test's choosing;
// the devices installed before are put back.
struct GpuProgDevicesFixture
{
    GfxDevice* savedThread = GetThreadedGfxDevice();
    GfxDevice* savedMain = SetGfxDevice(nullptr);
    // With no main device the unchecked query answers the real record only.
    GfxDevice* savedReal = GetUncheckedRealGfxDevice();
    GfxDevice* main = nullptr;
    GfxDevice* real = nullptr;

    void Install(GfxDeviceRenderer mainRenderer, GfxDeviceRenderer realRenderer)
    {
        main = KAVEX_NEW(GfxDevice, kMemGfxDevice)(mainRenderer);
        real = KAVEX_NEW(GfxDevice, kMemGfxDevice)(realRenderer);
        SetGfxDevice(main);
        SetRealGfxDeviceNoAssert(real);
    }
    ~GpuProgDevicesFixture()
    {
        SetGfxDevice(savedMain);
        SetThreadedGfxDevice(savedThread);
        SetRealGfxDeviceNoAssert(savedReal);
        KAVEX_DELETE(main, kMemGfxDevice);
        KAVEX_DELETE(real, kMemGfxDevice);
    }
};
} // namespace

UNIT_TEST_SUITE(GpuProgram)
{
    // Renderer, type, whether the type is usable there.
    PARAMETRIC_TEST_SOURCE(CheckGpuProgramUsable_FollowsTypeFamilyAndRenderer, (int, int, int))
    {
        // The null device takes every type, even unknown ones.
        for (int type : {0, 1, 3, 4, 9, 22, 23, 24, 25, 26})
            testCase.WithValues(kGfxRendererNull, type, kGpuProgramUsable);
        // GLSL: only on the GL renderers, only when the capabilities list it.
        for (int renderer : {kGfxRendererOpenGLES20, kGfxRendererOpenGLES3x, kGfxRendererOpenGLCore})
        {
            testCase.WithValues(renderer, 3, kGpuProgramUsable);
            testCase.WithValues(renderer, 5, kGpuProgramUsable);
            testCase.WithValues(renderer, 2, kGpuProgramNotUsable);
            testCase.WithValues(renderer, 8, kGpuProgramNotUsable);
        }
        testCase.WithValues(kGfxRendererMetal, 3, kGpuProgramNotUsable);
        testCase.WithValues(kGfxRendererD3D11, 3, kGpuProgramNotUsable);
        // Metal: only on Metal.
        testCase.WithValues(kGfxRendererMetal, 23, kGpuProgramUsable);
        testCase.WithValues(kGfxRendererMetal, 24, kGpuProgramUsable);
        testCase.WithValues(kGfxRendererOpenGLCore, 23, kGpuProgramNotUsable);
        testCase.WithValues(kGfxRendererOpenGLCore, 24, kGpuProgramNotUsable);
        // Never made here, on any real renderer.
        for (int type : {1, 9, 15, 22, 25})
        {
            testCase.WithValues(kGfxRendererOpenGLCore, type, kGpuProgramNotUsable);
            testCase.WithValues(kGfxRendererMetal, type, kGpuProgramNotUsable);
        }
        // Unrecognised: usable, so that creation reports it.
        for (int type : {0, 26, 1000, -1})
            testCase.WithValues(kGfxRendererOpenGLCore, type, kGpuProgramUsable);
        testCase.WithValues(kGfxRendererNone, 3, kGpuProgramNotUsable);
    }
    PARAMETRIC_TEST(CheckGpuProgramUsable_FollowsTypeFamilyAndRenderer, (int renderer, int type, int expected))
    {
        CHECK_EQUAL(expected, CheckGpuProgramUsable(static_cast<ShaderGpuProgramType>(type),
                                                    GpuProgTarget(static_cast<GfxDeviceRenderer>(renderer))));
    }

    // Renderer, type, whether a program comes back. None of these logs.
    PARAMETRIC_TEST_SOURCE(CreateGpuProgram_MakesOnlyWhatTheRendererRuns, (int, int, bool))
    {
        testCase.WithValues(kGfxRendererOpenGLCore, 3, true);
        testCase.WithValues(kGfxRendererOpenGLES20, 5, true);
        testCase.WithValues(kGfxRendererOpenGLES3x, 3, true);
        testCase.WithValues(kGfxRendererOpenGLCore, 4, false); // not listed
        testCase.WithValues(kGfxRendererMetal, 3, false);
        testCase.WithValues(kGfxRendererMetal, 23, true);
        testCase.WithValues(kGfxRendererMetal, 24, true);
        testCase.WithValues(kGfxRendererOpenGLCore, 23, false);
        // The null device makes its own placeholders; this function does not.
        testCase.WithValues(kGfxRendererNull, 3, false);
        testCase.WithValues(kGfxRendererNull, 23, false);
        for (int type : {1, 9, 22, 25})
        {
            testCase.WithValues(kGfxRendererOpenGLCore, type, false);
            testCase.WithValues(kGfxRendererMetal, type, false);
        }
    }
    PARAMETRIC_TEST(CreateGpuProgram_MakesOnlyWhatTheRendererRuns, (int renderer, int type, bool made))
    {
        CreateGpuProgramOutput output;
        GpuProgram* program = CreateGpuProgram(static_cast<ShaderGpuProgramType>(type), GpuProgSource(16), output,
                                               GpuProgTarget(static_cast<GfxDeviceRenderer>(renderer)));
        CHECK_EQUAL(made, program != nullptr);
        // Nothing builds programs yet: what is made is kept but reports
        // itself not supported.
        if (program != nullptr)
            CHECK(!program->IsSupported());
        KAVEX_DELETE(program, kMemGfxDevice);
    }

    PARAMETRIC_TEST_SOURCE(CreateGpuProgram_UnrecognisedType_LogsAndMakesNothing, (int))
    {
        for (int type : {0, 26, 4096, -5})
            testCase.WithValues(type);
    }
    PARAMETRIC_TEST(CreateGpuProgram_UnrecognisedType_LogsAndMakesNothing, (int type))
    {
        CreateGpuProgramOutput output;
        ExpectFailureTriggeredByTest(Testing::kExpectFailureWarning, kGpuProgramUnrecognisedTypeMessage);
        CHECK(CreateGpuProgram(static_cast<ShaderGpuProgramType>(type), GpuProgSource(16), output,
                               GpuProgTarget(kGfxRendererOpenGLCore)) == nullptr);
        CHECK(output.GetCreatedParams() == nullptr);
    }

    TEST(CreateGpuProgram_TheImplementationsInitialiseTheirOwnWords)
    {
        CreateGpuProgramOutput output;
        const int32_t bindings[kShaderChannelCount] = {0, 1, -1, 2, 3, -1, -1, 4};
        memcpy(output.m_ChannelBindings, bindings, sizeof(bindings));

        GpuProgram* gl = CreateGpuProgram(static_cast<ShaderGpuProgramType>(3), GpuProgSource(16), output,
                                          GpuProgTarget(kGfxRendererOpenGLCore));
        GpuProgram* metal =
            CreateGpuProgram(kShaderGpuProgramMetalFirst, GpuProgSource(16), output, GpuProgTarget(kGfxRendererMetal));
        CHECK(gl != nullptr && metal != nullptr);
        if (gl != nullptr && metal != nullptr)
        {
            CHECK_EQUAL(6, gl->GetImplementationType());
            CHECK_EQUAL(1, gl->GetImplementationKind());
            CHECK_EQUAL(3, static_cast<GlslGpuProgramGLES*>(gl)->GetType());
            // The GL program takes its bindings from its own linking.
            for (int channel = 0; channel < kShaderChannelCount; ++channel)
                CHECK_EQUAL(-1, gl->GetChannelBindings()[channel]);
            CHECK_EQUAL(-1, metal->GetImplementationType());
            CHECK_EQUAL(2, metal->GetImplementationKind());
            CHECK_ARRAY_EQUAL(bindings, metal->GetChannelBindings(), kShaderChannelCount);
        }
        KAVEX_DELETE(gl, kMemGfxDevice);
        KAVEX_DELETE(metal, kMemGfxDevice);
    }

    // The Metal program's bytes begin with a 32-bit offset word; fewer
    // bytes are refused, not read.
    TEST(CreateGpuProgram_MetalSourceShorterThanItsOffsetWord_IsRefused)
    {
        for (size_t size : {0u, 1u, 3u})
        {
            CreateGpuProgramOutput output;
            CHECK(CreateGpuProgram(kShaderGpuProgramMetalFirst, GpuProgSource(size), output,
                                   GpuProgTarget(kGfxRendererMetal)) == nullptr);
        }
    }

    // Usability asks the calling thread's device (a client, on a threaded
    // player); creation the real device behind it.
    TEST_FIXTURE(GpuProgDevicesFixture, TheDeviceFreeForms_AskTheRightDevice)
    {
        Install(kGfxRendererNull, kGfxRendererMetal);
        CHECK_EQUAL(kGpuProgramUsable, CheckGpuProgramUsable(static_cast<ShaderGpuProgramType>(9)));
        CreateGpuProgramOutput output;
        GpuProgram* program = CreateGpuProgram(kShaderGpuProgramMetalLast, GpuProgSource(8), output);
        CHECK(program != nullptr);
        KAVEX_DELETE(program, kMemGfxDevice);

        KAVEX_DELETE(main, kMemGfxDevice);
        KAVEX_DELETE(real, kMemGfxDevice);
        Install(kGfxRendererMetal, kGfxRendererNull);
        CHECK_EQUAL(kGpuProgramNotUsable, CheckGpuProgramUsable(static_cast<ShaderGpuProgramType>(9)));
        CHECK(CreateGpuProgram(kShaderGpuProgramMetalLast, GpuProgSource(8), output) == nullptr);
    }

    TEST_FIXTURE(GpuProgDevicesFixture, TheDeviceFreeForms_WithoutADevice_MakeNothing)
    {
        CHECK_EQUAL(kGpuProgramNotUsable, CheckGpuProgramUsable(kShaderGpuProgramMetalFirst));
        CreateGpuProgramOutput output;
        CHECK(CreateGpuProgram(kShaderGpuProgramMetalFirst, GpuProgSource(8), output) == nullptr);
    }

    TEST(CreateGpuProgramOutput_StartsEmptyAndOwnsTheParametersItCreates)
    {
        CreateGpuProgramOutput output;
        CHECK(output.GetCreatedParams() == nullptr);
        CHECK_EQUAL(0xFFFFFFFFu, output.m_ChannelMask);
        CHECK(output.m_NamesSet == nullptr);
        CHECK(output.m_ShaderName == nullptr);
        CHECK(!output.m_CanCompile);
        for (int channel = 0; channel < kShaderChannelCount; ++channel)
            CHECK_EQUAL(-1, output.m_ChannelBindings[channel]);
        CHECK_EQUAL(0u, output.m_Parameters.GetValueParams().size());

        GpuProgramParameters* first = output.CreateParams();
        CHECK(first == output.GetCreatedParams());
        first->AddVectorParam("_GpuProgFirst", 0, 0, kShaderParamFloat, 4, -1, nullptr);
        // A second creation replaces the first (which is freed, not leaked)
        // with an empty list.
        GpuProgramParameters* second = output.CreateParams();
        CHECK(second == output.GetCreatedParams());
        CHECK_EQUAL(0u, second->GetValueParams().size());
        CHECK_EQUAL(0u, second->GetTextureParams().size());
    }

    TEST(GpuProgram_StartsSupportedWithEveryChannelUnbound)
    {
        GpuProgram program;
        CHECK(program.IsSupported());
        CHECK_EQUAL(-1, program.GetImplementationType());
        CHECK_EQUAL(1, program.GetImplementationKind());
        for (int channel = 0; channel < kShaderChannelCount; ++channel)
            CHECK_EQUAL(-1, program.GetChannelBindings()[channel]);
    }

    // A real prepared buffer, walked section by section as a device's
    // applier does: every value reaches the right upload with its count,
    // the texture and sampler records reach the device whole, and the walk
    // ends exactly at the end of the buffer.
    TEST(Appliers_WalkAPreparedBufferToItsEnd)
    {
        InitializeBuiltinShaderParamNames();
        GpuProgramParameters params;
        params.AddMatrixParam("_GpuProgMatrix", 0, 0, kShaderParamFloat, 4, 4, -1, nullptr);
        params.AddVectorParam("_GpuProgFloats", 1, 3, kShaderParamFloat, 1, -1, nullptr);
        params.AddVectorParam("_GpuProgVector", 2, 0, kShaderParamFloat, 4, -1, nullptr);
        params.AddTextureParam("_GpuProgTexA", 0, -1, kTexDim2D, nullptr);
        params.AddTextureParam("_GpuProgTexB", 5, 2, kTexDim2D, nullptr);
        params.AddBufferParam("_GpuProgBuffer", 7, nullptr);
        params.AddSamplerParam(0x1234u, 9);
        params.AddSamplerParam(0x5678u, -3);
        params.UpdatePrepareValuesMaximumBufferSize();

        ShaderPropertySheet local;
        ShaderPropertySheet global;
        const float floats[3] = {11.0f, 12.0f, 13.0f};
        local.SetArrayProperty(GpuProgName("_GpuProgFloats"), ShaderPropertySheet::kFloat, floats, 3);
        const float vector[4] = {21.0f, 22.0f, 23.0f, 24.0f};
        local.SetArrayProperty(GpuProgName("_GpuProgVector"), ShaderPropertySheet::kVector, vector, 1);
        float matrix[16] = {};
        matrix[0] = 31.0f;
        local.SetArrayProperty(GpuProgName("_GpuProgMatrix"), ShaderPropertySheet::kMatrix, matrix, 1);
        local.SetTexture(GpuProgName("_GpuProgTexA"), TextureID(41), kTexDim2D);
        local.SetTexture(GpuProgName("_GpuProgTexB"), TextureID(42), kTexDim2D);
        BuiltinShaderParamValues builtins;
        dynamic_array<uint8_t> buffer;
        params.PrepareValues(local, global, builtins, buffer, 0, nullptr, nullptr);

        GpuProgRecordingApplier applier;
        applier.params = &params.GetValueParams();
        const uint8_t* position = GpuProgram::ApplyValueParameters(applier, params.GetValueParams(), buffer.data());
        // Sorted: the float array, the vector, the matrix.
        const std::vector<std::string> expectedCalls = {"float 0 3 11", "vector 1 1 21", "matrix 2 1 31"};
        CHECK(expectedCalls == applier.calls);

        GpuProgRecordingDevice device;
        position = GpuProgram::ApplyTextureParameters(position, device, 1, &GpuProgRecordingDevice::SetTextures);
        CHECK_EQUAL(1, device.textureCalls);
        CHECK_EQUAL(1, device.stage);
        CHECK_EQUAL(2u, device.textures.size());
        if (device.textures.size() == 2)
        {
            CHECK_EQUAL(0, device.textures[0].textureIndex);
            CHECK_EQUAL(-1, device.textures[0].samplerIndex);
            CHECK_EQUAL(41u, device.textures[0].texture);
            CHECK_EQUAL(5, device.textures[1].textureIndex);
            CHECK_EQUAL(2, device.textures[1].samplerIndex);
            CHECK_EQUAL(42u, device.textures[1].texture);
        }
        // The buffer section: position and identifier pairs up to its end
        // word.
        uint32_t word = 0;
        do
        {
            memcpy(&word, position, 4);
            position += 4;
        } while (word != GpuProgramParameters::kPreparedBuffersEnd && position < buffer.end());

        position = GpuProgram::ApplySamplerParameters(position, device, 4, &GpuProgRecordingDevice::SetSamplers);
        CHECK_EQUAL(1, device.samplerCalls);
        CHECK_EQUAL(4, device.stage);
        CHECK_EQUAL(2u, device.samplers.size());
        if (device.samplers.size() == 2)
        {
            CHECK_EQUAL(0x1234u, device.samplers[0].sampler);
            CHECK_EQUAL(9, device.samplers[0].bindPoint);
            CHECK_EQUAL(0x5678u, device.samplers[1].sampler);
            CHECK_EQUAL(-3, device.samplers[1].bindPoint);
        }
        CHECK(position == buffer.end());
    }

    TEST(Appliers_EmptySections_SkipTheDeviceAndTheirCountWordOnly)
    {
        const uint32_t words[3] = {GpuProgramParameters::kPreparedRunEnd, 0u, 0u};
        const uint8_t* start = reinterpret_cast<const uint8_t*>(words);
        GpuProgRecordingApplier applier;
        dynamic_array<GpuProgramParameters::ValueParameter> none;
        CHECK(GpuProgram::ApplyValueParameters(applier, none, start) == start + 4);
        CHECK(applier.calls.empty());
        GpuProgRecordingDevice device;
        CHECK(GpuProgram::ApplyTextureParameters(start + 4, device, 0, &GpuProgRecordingDevice::SetTextures) ==
              start + 8);
        CHECK(GpuProgram::ApplySamplerParameters(start + 8, device, 0, &GpuProgRecordingDevice::SetSamplers) ==
              start + 12);
        CHECK_EQUAL(0, device.textureCalls);
        CHECK_EQUAL(0, device.samplerCalls);
    }
}
