#include "Runtime/GfxDevice/GpuProgramParameters.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/ThreadTestUtility.h"

namespace
{
Trexel::FastPropertyName ProgramParamName(const char* text)
{
    Trexel::FastPropertyName name;
    name.Init(text);
    return name;
}

const uint32_t kEndOfRun = GpuProgramParameters::kPreparedRunEnd;
const uint32_t kEndOfBuffers = GpuProgramParameters::kPreparedBuffersEnd;

// A program's parameters, the two sheets and the built-in values it is
// prepared from, and the prepared buffer read back as words.
struct ProgramParamsFixture
{
    GpuProgramParameters params;
    ShaderPropertySheet local;
    ShaderPropertySheet global;
    BuiltinShaderParamValues builtins;
    dynamic_array<uint8_t> buffer;
    GfxPatchInfo patches;

    ProgramParamsFixture() { InitializeBuiltinShaderParamNames(); }

    void Prepare(uint32_t baseOffset = 0, bool withPatches = true, bool* missingTexture = nullptr)
    {
        buffer.clear();
        patches.Reset();
        params.PrepareValues(local, global, builtins, buffer, baseOffset, withPatches ? &patches : nullptr,
                             missingTexture);
    }
    void PrepareOverriding(const ShaderPropertySheet& sheet)
    {
        buffer.clear();
        params.PrepareOverridingValues(sheet, buffer);
    }
    size_t WordCount() const { return buffer.size() / 4; }
    uint32_t Word(size_t i) const
    {
        uint32_t word = 0;
        if (i * 4 + 4 <= buffer.size())
            std::memcpy(&word, buffer.data() + i * 4, 4);
        return word;
    }
    float Float(size_t i) const
    {
        const uint32_t word = Word(i);
        float value;
        std::memcpy(&value, &word, 4);
        return value;
    }
    std::vector<uint32_t> Words() const
    {
        std::vector<uint32_t> words;
        for (size_t i = 0; i < WordCount(); ++i)
            words.push_back(Word(i));
        return words;
    }
};

std::vector<uint32_t> EmptyProgramTail()
{
    return std::vector<uint32_t>{0u, kEndOfBuffers, 0u};
}

Vector4f VectorOf(float base)
{
    return Vector4f(base, base + 1, base + 2, base + 3);
}

enum ValueKind
{
    kValueFloat,
    kValueVector,
    kValueMatrix
};

enum ValueSource
{
    kInNoSheet,
    kInLocal,
    kInGlobal,
    kInBuiltins
};

// Puts `count` elements into a sheet under `name`; element e's first float
// is 10 * (e + 1) + base.
void FillSheet(ShaderPropertySheet& sheet, Trexel::FastPropertyName name, ValueKind kind, int count, float base)
{
    std::vector<float> values(static_cast<size_t>(count) * 16, 0.0f);
    const int stride = kind == kValueFloat ? 1 : kind == kValueVector ? 4 : 16;
    for (int e = 0; e < count; ++e)
        for (int c = 0; c < stride; ++c)
            values[e * stride + c] = 10.0f * (e + 1) + base + c;
    const ShaderPropertySheet::PropertyType type = kind == kValueFloat    ? ShaderPropertySheet::kFloat
                                                   : kind == kValueVector ? ShaderPropertySheet::kVector
                                                                          : ShaderPropertySheet::kMatrix;
    sheet.SetArrayProperty(name, type, values.data(), count);
}
} // namespace

UNIT_TEST_SUITE(GpuProgramParameters)
{
    TEST_FIXTURE(ProgramParamsFixture, NoParameters_PrepareToFourWords)
    {
        params.UpdatePrepareValuesMaximumBufferSize();
        CHECK_EQUAL(16u, params.GetPrepareValuesMaximumBufferSize());
        Prepare();
        const std::vector<uint32_t> expected = {kEndOfRun, 0u, kEndOfBuffers, 0u};
        CHECK(expected == Words());
        CHECK(patches.IsEmpty());
    }

    // Added as float, matrix, vec4, vec2: sorted float, vec2, vec4, matrix,
    // and each header carries the sorted position.
    TEST_FIXTURE(ProgramParamsFixture, ValueParameters_AreSortedIntoFloatVectorMatrixGroups)
    {
        params.AddVectorParam("_SortF", 0, 0, kShaderParamFloat, 1, -1, nullptr);
        params.AddMatrixParam("_SortM", 1, 0, kShaderParamFloat, 4, 4, -1, nullptr);
        params.AddVectorParam("_SortV4", 2, 0, kShaderParamFloat, 4, -1, nullptr);
        params.AddVectorParam("_SortV2", 3, 0, kShaderParamFloat, 2, -1, nullptr);
        params.UpdatePrepareValuesMaximumBufferSize();

        const dynamic_array<GpuProgramParameters::ValueParameter>& values = params.GetValueParams();
        CHECK_EQUAL(4u, values.size());
        CHECK_EQUAL(0, values[0].index);
        CHECK_EQUAL(3, values[1].index);
        CHECK_EQUAL(2, values[2].index);
        CHECK_EQUAL(1, values[3].index);
        CHECK_EQUAL(1u, params.GetFloatParamCount());
        CHECK_EQUAL(2u, params.GetVectorParamCount());
        CHECK_EQUAL(1u, params.GetMatrixParamCount());
        CHECK_EQUAL(8u + 20u + 20u + 68u + 4u + 12u, params.GetPrepareValuesMaximumBufferSize());

        Prepare();
        CHECK_EQUAL(params.GetPrepareValuesMaximumBufferSize(), buffer.size());
        CHECK_EQUAL(0x00010000u, Word(0));
        CHECK_EQUAL(0x00010001u, Word(2));
        CHECK_EQUAL(0x00010002u, Word(7));
        CHECK_EQUAL(0x00010003u, Word(12));
        CHECK_EQUAL(kEndOfRun, Word(29));
        // Defaults: 0, zero vectors, the identity.
        CHECK_EQUAL(0.0f, Float(1));
        CHECK_EQUAL(1.0f, Float(13));
        CHECK_EQUAL(0.0f, Float(14));
        CHECK_EQUAL(1.0f, Float(18));
    }

    // One value parameter of each kind and source: the header's count, the
    // values copied, the zero fill, and whether (and how) it is patched.
    PARAMETRIC_TEST_SOURCE(ValueParameter_PreparesFromItsSource, (int, int, int, int))
    {
        // kind, array size, source, elements the source holds
        testCase.WithName("float held with 3, taken once").WithValues(kValueFloat, 0, kInGlobal, 3);
        testCase.WithName("local float").WithValues(kValueFloat, 0, kInLocal, 1);
        testCase.WithName("float nowhere").WithValues(kValueFloat, 0, kInNoSheet, 0);
        testCase.WithName("vector array of 4 holding 2, local").WithValues(kValueVector, 4, kInLocal, 2);
        testCase.WithName("vector array of 4 holding 2, global").WithValues(kValueVector, 4, kInGlobal, 2);
        testCase.WithName("vector array of 2 holding 5").WithValues(kValueVector, 2, kInGlobal, 5);
        testCase.WithName("vector nowhere").WithValues(kValueVector, 0, kInNoSheet, 0);
        testCase.WithName("matrix nowhere").WithValues(kValueMatrix, 0, kInNoSheet, 0);
        testCase.WithName("matrix array global").WithValues(kValueMatrix, 3, kInGlobal, 3);
        testCase.WithName("built-in vector").WithValues(kValueVector, 0, kInBuiltins, 1);
        testCase.WithName("built-in vector array").WithValues(kValueVector, 8, kInBuiltins, 8);
        testCase.WithName("built-in matrix array").WithValues(kValueMatrix, 4, kInBuiltins, 4);
    }
    PARAMETRIC_TEST(ValueParameter_PreparesFromItsSource, (int kindValue, int arraySize, int sourceValue, int held))
    {
        ProgramParamsFixture f;
        const ValueKind kind = static_cast<ValueKind>(kindValue);
        const ValueSource source = static_cast<ValueSource>(sourceValue);
        const char* text = "_PreparedValue";
        if (source == kInBuiltins)
            text = kind == kValueMatrix ? "kavex_WorldToShadow" : held > 1 ? "kavex_LightPosition" : "_Time";
        const Trexel::FastPropertyName name = ProgramParamName(text);
        if (kind == kValueMatrix)
            f.params.AddMatrixParam(text, 7, arraySize, kShaderParamFloat, 4, 4, -1, nullptr);
        else
            f.params.AddVectorParam(text, 7, arraySize, kShaderParamFloat, kind == kValueFloat ? 1 : 4, -1, nullptr);
        f.params.UpdatePrepareValuesMaximumBufferSize();

        const int stride = kind == kValueFloat ? 1 : kind == kValueVector ? 4 : 16;
        if (source == kInLocal)
            FillSheet(f.local, name, kind, held, 0.5f);
        if (source == kInGlobal)
            FillSheet(f.global, name, kind, held, 0.25f);
        // A decoy of the same name in the global sheet never wins over the local one.
        if (source == kInLocal)
            FillSheet(f.global, name, kind, held, 100.0f);
        if (source == kInBuiltins)
        {
            for (int e = 0; e < held; ++e)
            {
                float* target =
                    kind == kValueMatrix
                        ? f.builtins
                              .GetWritableMatrixParam(static_cast<BuiltinShaderMatrixParam>(name.BuiltinIndex() + e))
                              .m_Data
                        : &f.builtins
                               .GetWritableVectorParam(static_cast<BuiltinShaderVectorParam>(name.BuiltinIndex() + e))
                               .x;
                for (int c = 0; c < stride; ++c)
                    target[c] = 10.0f * (e + 1) + 0.75f + c;
            }
        }
        f.Prepare(1000);

        const int count = arraySize > 0 ? arraySize : 1;
        const int copied = source == kInNoSheet ? 0 : std::min(count, held);
        const float base = source == kInLocal ? 0.5f : source == kInGlobal ? 0.25f : 0.75f;
        CHECK_EQUAL(static_cast<uint32_t>(count) << 16, f.Word(0));
        for (int e = 0; e < count; ++e)
            for (int c = 0; c < stride; ++c)
            {
                float expected = 0.0f;
                if (e < copied)
                    expected = 10.0f * (e + 1) + base + c;
                else if (source == kInNoSheet && kind == kValueMatrix && e == 0)
                    expected = (c % 5 == 0) ? 1.0f : 0.0f;
                CHECK_EQUAL(expected, f.Float(1 + e * stride + c));
            }
        CHECK_EQUAL(kEndOfRun, f.Word(1 + count * stride));
        const std::vector<uint32_t> words = f.Words();
        CHECK(EmptyProgramTail() ==
              std::vector<uint32_t>(words.begin() + std::min(words.size(), size_t(2 + count * stride)), words.end()));

        const GfxPatchInfo::PatchKind patchKind = kind == kValueFloat    ? GfxPatchInfo::kPatchFloat
                                                  : kind == kValueVector ? GfxPatchInfo::kPatchVector
                                                                         : GfxPatchInfo::kPatchMatrix;
        if (source == kInLocal)
        {
            CHECK(f.patches.IsEmpty());
            return;
        }
        CHECK_EQUAL(1u, f.patches.patches[patchKind].size());
        CHECK_EQUAL(static_cast<uint32_t>(count), f.patches.patchCounts[patchKind]);
        if (f.patches.patches[patchKind].size() != 1)
            return;
        const GfxPatch& patch = f.patches.patches[patchKind][0];
        CHECK_EQUAL(1004u, patch.targetOffset);
        CHECK_EQUAL(name.index, patch.name.index);
        CHECK_EQUAL(source == kInNoSheet ? 1 : held, static_cast<int>(patch.availableCount));
        CHECK_EQUAL(count, static_cast<int>(patch.elementCount));
        CHECK_EQUAL(0, patch.textureBinding);
        CHECK_EQUAL(0, patch.samplerIndex);
        if (source == kInNoSheet)
            CHECK_EQUAL(-1, patch.sourceIndex);
        if (source == kInBuiltins)
            CHECK_EQUAL(name.BuiltinIndex(), patch.sourceIndex);
    }

    // The patches recorded against one global sheet and set of built-ins,
    // applied after those values changed, give the buffer a fresh
    // preparation gives: offsets, sources and counts all line up.
    TEST_FIXTURE(ProgramParamsFixture, PatchesAppliedAfterValuesChange_GiveAFreshPreparation)
    {
        params.SetConstantBufferCount(1);
        params.GetConstantBuffers()[0].name = ProgramParamName("_PatchCB");
        params.GetConstantBuffers()[0].size = 96;
        params.AddVectorParam("_PatchFloat", 0, 0, kShaderParamFloat, 1, -1, nullptr);
        params.AddVectorParam("_PatchVectors", 1, 3, kShaderParamFloat, 4, -1, nullptr);
        params.AddVectorParam("_PatchMissing", 2, 0, kShaderParamFloat, 4, -1, nullptr);
        params.AddVectorParam("_Time", 3, 0, kShaderParamFloat, 4, -1, nullptr);
        params.AddMatrixParam("kavex_MatrixV", 4, 0, kShaderParamFloat, 4, 4, -1, nullptr);
        params.AddMatrixParam("_PatchMatrix", 0, 0, kShaderParamFloat, 4, 4, 0, nullptr);
        params.AddVectorParam("_PatchLocal", 64, 0, kShaderParamFloat, 4, 0, nullptr);
        params.UpdatePrepareValuesMaximumBufferSize();

        global.SetFloat(ProgramParamName("_PatchFloat"), 1.5f);
        FillSheet(global, ProgramParamName("_PatchVectors"), kValueVector, 2, 3.0f);
        FillSheet(global, ProgramParamName("_PatchMatrix"), kValueMatrix, 1, 4.0f);
        local.SetVector(ProgramParamName("_PatchLocal"), VectorOf(9.0f));
        builtins.GetWritableVectorParam(kShaderVecTime) = VectorOf(5.0f);
        builtins.GetWritableMatrixParam(kShaderMatView).m_Data[3] = 6.0f;
        const uint32_t base = 40;
        Prepare(base);
        const dynamic_array<uint8_t> recorded = buffer;
        const GfxPatchInfo recordedPatches = patches;
        CHECK_EQUAL(1u, recordedPatches.patches[GfxPatchInfo::kPatchFloat].size());
        CHECK_EQUAL(3u, recordedPatches.patches[GfxPatchInfo::kPatchVector].size());
        CHECK_EQUAL(2u, recordedPatches.patches[GfxPatchInfo::kPatchMatrix].size());

        // Same layout, new values: the recorded offsets stay valid.
        global.SetFloat(ProgramParamName("_PatchFloat"), -1.5f);
        FillSheet(global, ProgramParamName("_PatchVectors"), kValueVector, 2, -3.0f);
        FillSheet(global, ProgramParamName("_PatchMatrix"), kValueMatrix, 1, -4.0f);
        builtins.GetWritableVectorParam(kShaderVecTime) = VectorOf(-5.0f);
        builtins.GetWritableMatrixParam(kShaderMatView).m_Data[3] = -6.0f;
        Prepare(base);

        dynamic_array<uint8_t> patched = recorded;
        const ShaderPropertySheet::PropertyType types[] = {ShaderPropertySheet::kFloat, ShaderPropertySheet::kVector,
                                                           ShaderPropertySheet::kMatrix};
        const unsigned sizes[] = {4, 16, 64};
        for (int kind = GfxPatchInfo::kPatchFloat; kind <= GfxPatchInfo::kPatchMatrix; ++kind)
            for (const GfxPatch& patch : recordedPatches.patches[kind])
            {
                uint8_t* dest = patched.data() + (patch.targetOffset - base);
                const std::pair<int, int> done =
                    PatchPropertyImpl(patch, dest, types[kind], sizes[kind], builtins, global);
                // What the source lacks stays as it was prepared (zeros or
                // the default) in this test; a display list fills it.
                CHECK(done.first <= done.second);
                CHECK_EQUAL(static_cast<int>(patch.elementCount), done.second);
            }
        CHECK_EQUAL(buffer.size(), patched.size());
        CHECK(std::memcmp(buffer.data(), patched.data(), buffer.size()) == 0);
    }

    TEST_FIXTURE(ProgramParamsFixture, OverridingValues_WriteOnlyWhatTheSheetHolds)
    {
        params.AddVectorParam("_OverrideArray", 0, 4, kShaderParamFloat, 4, -1, nullptr);
        params.AddVectorParam("_OverrideAbsent", 1, 0, kShaderParamFloat, 4, -1, nullptr);
        params.AddTextureParam("_OverrideTex", 3, -1, kTexDim2D, nullptr);
        params.AddTextureParam("_OverrideCube", 4, 2, kTexDimCUBE, nullptr);
        params.AddBufferParam("_OverrideBuffer", 5, nullptr);
        params.AddSamplerParam(7, 1);
        params.UpdatePrepareValuesMaximumBufferSize();

        ShaderPropertySheet sheet;
        FillSheet(sheet, ProgramParamName("_OverrideArray"), kValueVector, 2, 0.0f);
        sheet.SetTexture(ProgramParamName("_OverrideTex"), TextureID(77), kTexDim2D);
        sheet.SetTexture(ProgramParamName("_OverrideCube"), TextureID(78), kTexDim2D); // wrong dimension
        sheet.SetComputeBuffer(ProgramParamName("_OverrideBuffer"), 55);
        PrepareOverriding(sheet);

        std::vector<uint32_t> expected = {0x00020000u};
        for (int e = 0; e < 2; ++e)
            for (int c = 0; c < 4; ++c)
            {
                const float value = 10.0f * (e + 1) + c;
                uint32_t word;
                std::memcpy(&word, &value, 4);
                expected.push_back(word);
            }
        const std::vector<uint32_t> tail = {kEndOfRun, 1u, 3u, 0xFFFFFFFFu, 77u, 0u, 55u, kEndOfBuffers, 0u};
        expected.insert(expected.end(), tail.begin(), tail.end());
        CHECK(expected == Words());

        // The full path fills the same array to its four elements.
        global = sheet;
        Prepare();
        CHECK_EQUAL(0x00040000u, Word(0));
    }

    // Kind 1 (instancing) buffers are skipped when preparing from sheets
    // but written when overriding; kind 2 (device) buffers are always
    // skipped; kind 0 always written.
    PARAMETRIC_TEST_SOURCE(ConstantBuffer_OfAKind_IsPreparedOnlyWhereItsValuesComeFromSheets, (int, bool, bool))
    {
        testCase.WithValues(GpuProgramParameters::kConstantBufferPrepared, true, true);
        testCase.WithValues(GpuProgramParameters::kConstantBufferInstancing, false, true);
        testCase.WithValues(GpuProgramParameters::kConstantBufferDevice, false, false);
    }
    PARAMETRIC_TEST(ConstantBuffer_OfAKind_IsPreparedOnlyWhereItsValuesComeFromSheets,
                    (int kind, bool fullWrites, bool overridingWrites))
    {
        ProgramParamsFixture f;
        f.params.SetConstantBufferCount(1);
        f.params.GetConstantBuffers()[0].kind = kind;
        f.params.AddVectorParam("_KindValue", 16, 0, kShaderParamFloat, 1, 0, nullptr);
        f.params.UpdatePrepareValuesMaximumBufferSize();
        CHECK_EQUAL(kind == 0 ? 16u + 4u + 8u : 16u + 4u, f.params.GetPrepareValuesMaximumBufferSize());
        f.global.SetFloat(ProgramParamName("_KindValue"), 2.0f);

        f.Prepare();
        CHECK_EQUAL(kEndOfRun, f.Word(0));
        CHECK_EQUAL(fullWrites ? 0x00010000u : kEndOfRun, f.Word(1));
        CHECK_EQUAL(fullWrites ? 2.0f : 0.0f, fullWrites ? f.Float(2) : 0.0f);
        CHECK_EQUAL(fullWrites ? 7u : 5u, f.WordCount());

        f.PrepareOverriding(f.global);
        CHECK_EQUAL(overridingWrites ? 0x00010000u : kEndOfRun, f.Word(1));
        CHECK_EQUAL(overridingWrites ? 7u : 5u, f.WordCount());
    }

    TEST_FIXTURE(ProgramParamsFixture, Textures_TakeTheirSourceAndReportDefaults)
    {
        params.AddTextureParam("_TexLocal", 0, -1, kTexDim2D, nullptr);
        params.AddTextureParam("_TexGlobal", 1, 3, Trexel::TexEnv::kDimensionAny, nullptr);
        params.AddTextureParam("white", 2, -1, kTexDim2D, nullptr);
        params.AddTextureParam("_TexWrongDimension", 4, -1, kTexDim3D, nullptr);
        params.UpdatePrepareValuesMaximumBufferSize();
        local.SetTexture(ProgramParamName("_TexLocal"), TextureID(21), kTexDim2D);
        global.SetTexture(ProgramParamName("_TexGlobal"), TextureID(22), kTexDimCUBE);
        global.SetTexture(ProgramParamName("_TexWrongDimension"), TextureID(23), kTexDim2D);
        builtins.GetWritableTexEnvParam(kShaderTexEnvWhite).m_TextureID = TextureID(24);

        bool missing = false;
        Prepare(100, true, &missing);
        CHECK(missing);
        const uint32_t defaultFor3D = Trexel::builtintex::GetDefaultTexture(kTexDim3D).m_ID;
        const std::vector<uint32_t> expected = {
            kEndOfRun, 4u, 0u,          0xFFFFFFFFu,  21u,           1u, 3u, 22u, 2u, 0xFFFFFFFFu,
            24u,       4u, 0xFFFFFFFFu, defaultFor3D, kEndOfBuffers, 0u};
        CHECK(expected == Words());
        const dynamic_array<GfxPatch>& textures = patches.patches[GfxPatchInfo::kPatchTexture];
        CHECK_EQUAL(2u, textures.size());
        CHECK_EQUAL(2u, patches.patchCounts[GfxPatchInfo::kPatchTexture]);
        if (textures.size() == 2)
        {
            CHECK_EQUAL(100u + 20u, textures[0].targetOffset);
            CHECK_EQUAL(ProgramParamName("_TexGlobal").index, textures[0].name.index);
            CHECK_EQUAL(1, textures[0].textureBinding);
            CHECK_EQUAL(3, textures[0].samplerIndex);
            CHECK_EQUAL(100u + 32u, textures[1].targetOffset);
            CHECK_EQUAL(static_cast<int>(0xC0000000u), textures[1].name.index);
            CHECK_EQUAL(0, textures[1].sourceIndex);
        }

        // Without a patch list nothing is missing.
        missing = true;
        Prepare(0, false, &missing);
        CHECK(!missing);
        CHECK(expected == Words());
    }

    TEST_FIXTURE(ProgramParamsFixture, FindTextureParam_MatchesNameAndExactDimension)
    {
        params.AddTextureParam("_FindTex", 0, -1, kTexDim2D, nullptr);
        params.AddTextureParam("_FindTex", 1, -1, kTexDim3D, nullptr);
        CHECK(params.FindTextureParam(ProgramParamName("_FindTex"), Trexel::TexEnv::kDimensionAny) == nullptr);
        const GpuProgramParameters::TextureParameter* found =
            params.FindTextureParam(ProgramParamName("_FindTex"), kTexDim3D);
        CHECK(found != nullptr && found->index == 1);
        CHECK(params.FindTextureParam(ProgramParamName("_FindTexOther"), kTexDim2D) == nullptr);
    }

    TEST_FIXTURE(ProgramParamsFixture, Buffers_AreWrittenWithTheirPositionAndPatchedFromGlobals)
    {
        params.AddBufferParam("_BufLocal", 0, nullptr);
        params.AddBufferParam("_BufGlobal", 1, nullptr);
        params.AddBufferParam("_BufNowhere", 2, nullptr);
        params.UpdatePrepareValuesMaximumBufferSize();
        CHECK_EQUAL(16u + 3u * 20u, params.GetPrepareValuesMaximumBufferSize());
        local.SetComputeBuffer(ProgramParamName("_BufLocal"), 31);
        global.SetComputeBuffer(ProgramParamName("_BufGlobal"), 32);
        Prepare(8);
        const std::vector<uint32_t> expected = {kEndOfRun, 0u, 0u, 31u, 1u, 32u, 2u, 0u, kEndOfBuffers, 0u};
        CHECK(expected == Words());
        const dynamic_array<GfxPatch>& buffers = patches.patches[GfxPatchInfo::kPatchBuffer];
        CHECK_EQUAL(2u, buffers.size());
        if (buffers.size() == 2)
        {
            CHECK_EQUAL(8u + 5u * 4u, buffers[0].targetOffset);
            CHECK_EQUAL(8u + 7u * 4u, buffers[1].targetOffset);
            CHECK_EQUAL(-1, buffers[1].sourceIndex);
        }
    }

    // Instance matrices 0 and 1 only fill their slot; 2 to 5 fill it and are
    // value parameters too; the names set takes the non-built-in names.
    TEST_FIXTURE(ProgramParamsFixture, InstanceMatrices_FillTheirSlots)
    {
        PropertyNamesSet names;
        params.SetConstantBufferCount(1);
        params.GetConstantBuffers()[0].name = ProgramParamName("_SlotCB");
        params.GetConstantBuffers()[0].size = 128;
        params.AddMatrixParam("_Object2World", 5, 0, kShaderParamFloat, 4, 4, -1, &names);
        params.AddMatrixParamWithFlags(
            "kavex_WorldToObject", 6, 0, kShaderParamFloat, 3, 4, 0,
            GpuProgramParameters::kValueParamMatrix | GpuProgramParameters::kValueParamColumnVectorLayout, &names);
        params.AddMatrixParam("kavex_MatrixVP", 7, 0, kShaderParamFloat, 4, 4, -1, &names);
        params.AddMatrixParam("_SlotOther", 8, 0, kShaderParamFloat, 4, 4, -1, &names);
        params.AddVectorParam("_SlotOther", 9, 0, kShaderParamFloat, 4, -1, &names);

        const GpuProgramParameters::BuiltinMatrixParamIndex& m = params.GetBuiltinParam(kShaderInstanceMatM);
        CHECK_EQUAL(5, m.index);
        CHECK_EQUAL(0u, m.cbKey);
        const GpuProgramParameters::BuiltinMatrixParamIndex& invM = params.GetBuiltinParam(kShaderInstanceMatInvM);
        CHECK_EQUAL(6, invM.index);
        CHECK_EQUAL(3, invM.rowCount);
        CHECK_EQUAL((128u << 16) | static_cast<uint32_t>(ProgramParamName("_SlotCB").index), invM.cbKey);
        CHECK(invM.isColumnVectorLayout);
        CHECK_EQUAL(7, params.GetBuiltinParam(kShaderInstanceMatVP).index);
        CHECK_EQUAL(-1, params.GetBuiltinParam(kShaderInstanceMatV).index);

        CHECK_EQUAL(3u, params.GetValueParams().size());
        CHECK(params.GetConstantBuffers()[0].valueParams.empty());
        // _Object2World and kavex_WorldToObject went only to their slots.
        CHECK_EQUAL(1u, names.GetNames().size());
        CHECK_EQUAL(ProgramParamName("_SlotOther").index, names.GetNames().empty() ? -2 : names.GetNames()[0]);
    }

    // What a loader hands in from a serialized program: a constant buffer
    // it does not have, an array size the prepared buffer cannot count.
    TEST_FIXTURE(ProgramParamsFixture, UnpreparableValueParameters_AreRefused)
    {
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "names constant buffer 2 of 1");
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "has array size 65536, outside 0 to 65535");
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "has array size -2, outside 0 to 65535");
        params.SetConstantBufferCount(1);
        params.AddVectorParam("_MissingCB", 0, 0, kShaderParamFloat, 4, 2, nullptr);
        params.AddVectorParam("_HugeArray", 0, 65536, kShaderParamFloat, 4, -1, nullptr);
        params.AddMatrixParam("_NegativeArray", 0, -2, kShaderParamFloat, 4, 4, -1, nullptr);
        params.UpdatePrepareValuesMaximumBufferSize();
        CHECK(params.GetConstantBuffers()[0].valueParams.empty());
        CHECK(params.GetValueParams().empty());
        CHECK_EQUAL(20u, params.GetPrepareValuesMaximumBufferSize());
    }

    // Programs of one shader compile on several threads into one set.
    TEST(PropertyNamesSet_InsertsFromThreads_KeepSortedUniqueNames)
    {
        PropertyNamesSet names;
        const unsigned kThreads = 4;
        RunOnThreads(kThreads,
                     [&](unsigned thread)
                     {
                         for (int i = 0; i < 200; ++i)
                             names.insert((i * 37 + static_cast<int>(thread) * 50) % 400);
                     });
        const std::vector<int>& sorted = names.GetNames();
        std::vector<int> expected;
        for (unsigned thread = 0; thread < kThreads; ++thread)
            for (int i = 0; i < 200; ++i)
                expected.push_back((i * 37 + static_cast<int>(thread) * 50) % 400);
        std::sort(expected.begin(), expected.end());
        expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
        CHECK(expected == sorted);
    }

    // One patch point against a sheet: at its recorded offset, by name, or
    // absent; built-ins from their table, bounded by its end only.
    TEST_FIXTURE(ProgramParamsFixture, PatchPropertyImpl_CopiesFromItsSource)
    {
        FillSheet(global, ProgramParamName("_PatchPoint"), kValueVector, 2, 0.0f);
        const int property = global.FindProperty(ProgramParamName("_PatchPoint"), ShaderPropertySheet::kVector);
        const int offset = static_cast<int>(ShaderPropertySheet::GetValueOffset(global.GetDescriptor(property)));
        Vector4f dest[8] = {};
        GfxPatch patch = {0, ProgramParamName("_PatchPoint"), offset, 0, 0, 2, 3};

        std::pair<int, int> done = PatchPropertyImpl(patch, dest, ShaderPropertySheet::kVector, 16, builtins, global);
        CHECK(done == std::make_pair(2, 3));
        CHECK_EQUAL(20.0f, dest[1].x);

        patch.sourceIndex = -1;
        patch.elementCount = 1;
        done = PatchPropertyImpl(patch, dest, ShaderPropertySheet::kVector, 16, builtins, global);
        CHECK(done == std::make_pair(1, 1));

        patch.name = ProgramParamName("_PatchPointAbsent");
        done = PatchPropertyImpl(patch, dest, ShaderPropertySheet::kVector, 16, builtins, global);
        CHECK(done == std::make_pair(0, 1));

        // A recorded offset past the sheet's values copies nothing.
        patch.name = ProgramParamName("_PatchPoint");
        patch.sourceIndex = 1 << 19;
        done = PatchPropertyImpl(patch, dest, ShaderPropertySheet::kVector, 16, builtins, global);
        CHECK(done == std::make_pair(0, 1));

        // Built-ins: all n elements from the table, past the array's size.
        builtins.GetWritableVectorParam(static_cast<BuiltinShaderVectorParam>(kShaderVecTime + 2)).y = 7.0f;
        patch = GfxPatch{0, ProgramParamName("_Time"), kShaderVecTime, 0, 0, 1, 3};
        done = PatchPropertyImpl(patch, dest, ShaderPropertySheet::kVector, 16, builtins, global);
        CHECK(done == std::make_pair(3, 3));
        CHECK_EQUAL(7.0f, dest[2].y);
        patch = GfxPatch{0, ProgramParamName("kavex_LightIndicesOffsetAndCount"), 0, 0, 0, 1, 4};
        done = PatchPropertyImpl(patch, dest, ShaderPropertySheet::kVector, 16, builtins, global);
        CHECK(done == std::make_pair(1, 4));
        builtins.GetWritableTexEnvParam(kShaderTexEnvProbeVolumeSH).m_TextureID = TextureID(99);
        Trexel::TexEnv env;
        patch = GfxPatch{0, ProgramParamName("kavex_ProbeVolumeSH"), 0, 0, 0, 1, 1};
        done = PatchPropertyImpl(patch, &env, ShaderPropertySheet::kTexEnv, sizeof(env), builtins, global);
        CHECK(done == std::make_pair(1, 1));
        CHECK_EQUAL(99u, env.m_TextureID.m_ID);
    }
}
