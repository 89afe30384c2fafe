#include "Runtime/GfxDevice/threaded/ThreadedDisplayListPatches.h"

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

namespace
{
Trexel::FastPropertyName PatchName(const char* text)
{
    Trexel::FastPropertyName name;
    name.Init(text);
    return name;
}

Matrix4x4f MatrixOf(float base)
{
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m.m_Data[i] = base + static_cast<float>(i);
    return m;
}

// Where the prepared parameters sit inside the recorded commands: behind a
// few command words, as a program's parameter block does.
const uint32_t kParamsOffset = 12;
const uint32_t kCommandWord = 0xC0DEC0DEu;

// A program whose parameters come from the global sheet and the built-ins,
// a "recording" of its prepared parameters framed by command words, and
// the global sheet's values of each replay.
struct PatchRecordingFixture
{
    GpuProgramParameters params;
    ShaderPropertySheet local;
    BuiltinShaderParamValues builtins;
    DisplayListPatchableData list;

    PatchRecordingFixture()
    {
        InitializeBuiltinShaderParamNames();
        params.AddVectorParam("_ListFloat", 0, 0, kShaderParamFloat, 1, -1, nullptr);
        params.AddVectorParam("_ListVectors", 1, 3, kShaderParamFloat, 4, -1, nullptr);
        params.AddVectorParam("_Time", 2, 0, kShaderParamFloat, 4, -1, nullptr);
        params.AddMatrixParam("_ListMatrix", 3, 0, kShaderParamFloat, 4, 4, -1, nullptr);
        params.AddTextureParam("_ListTexture", 5, 2, kTexDim2D, nullptr);
        params.AddBufferParam("_ListBuffer", 6, nullptr);
        params.UpdatePrepareValuesMaximumBufferSize();
    }

    // The same properties, added in the same order, with values from `base`.
    void FillGlobal(ShaderPropertySheet& global, float base) const
    {
        global.SetFloat(PatchName("_ListFloat"), base);
        const Vector4f vectors[3] = {Vector4f(base, 1, 2, 3), Vector4f(4, base, 6, 7), Vector4f(8, 9, base, 11)};
        global.SetArrayProperty(PatchName("_ListVectors"), ShaderPropertySheet::kVector, vectors, 3);
        global.SetMatrix(PatchName("_ListMatrix"), MatrixOf(base));
        global.SetTexture(PatchName("_ListTexture"), TextureID(static_cast<uint32_t>(base) + 100), kTexDim2D);
        global.SetComputeBuffer(PatchName("_ListBuffer"), static_cast<uint32_t>(base) + 200);
    }

    // The bytes of a recording: command words, the prepared parameters
    // at kParamsOffset, a command word.
    dynamic_array<uint8_t> Record(const ShaderPropertySheet& global, GfxPatchInfo* patches)
    {
        dynamic_array<uint8_t> bytes;
        for (uint32_t i = 0; i < kParamsOffset / 4; ++i)
            bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&kCommandWord),
                         reinterpret_cast<const uint8_t*>(&kCommandWord) + 4);
        params.PrepareValues(local, global, builtins, bytes, 0, patches, nullptr);
        if (patches != nullptr)
            for (dynamic_array<GfxPatch>& kind : patches->patches)
                for (GfxPatch& patch : kind)
                    patch.targetOffset += kParamsOffset;
        bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&kCommandWord),
                     reinterpret_cast<const uint8_t*>(&kCommandWord) + 4);
        return bytes;
    }

    // Patches the list through the stream, as a threaded replay does:
    // the values written behind the call, then read back on the other side.
    size_t PatchThroughStream(const ShaderPropertySheet& props)
    {
        ThreadedStreamBuffer recording(ThreadedStreamBuffer::kModeGrowable, 0, kMemDefault);
        list.WriteParameters(recording, props, builtins);
        const size_t written = recording.GetCurrentSize();
        ThreadedStreamBuffer view;
        view.CreateReadOnly(recording.GetBuffer(), recording.GetCurrentSize());
        list.Patch(view);
        return written;
    }

    bool ListHolds(const dynamic_array<uint8_t>& expected) const
    {
        return expected.size() == list.GetDataSize() &&
               memcmp(expected.data(), list.GetData(), expected.size()) == 0;
    }
};

// One patch point looked up by name in `sheet`, the parameter taking
// `elements` elements.
GfxPatch NamedPatch(const char* name, int elements)
{
    GfxPatch patch = {};
    patch.name = PatchName(name);
    patch.sourceIndex = -1;
    patch.elementCount = static_cast<uint16_t>(elements);
    return patch;
}
} // namespace

UNIT_TEST_SUITE(ThreadedDisplayListPatches)
{
    TEST_FIXTURE(PatchRecordingFixture, ReplaysWithNewValues_PatchTheRecordedBytesAsAFreshPreparation)
    {
        ShaderPropertySheet recorded, first, second;
        FillGlobal(recorded, 1.0f);
        FillGlobal(first, 2.0f);
        FillGlobal(second, 3.0f);
        GfxPatchInfo patches;
        builtins.GetWritableVectorParam(kShaderVecTime) = Vector4f(1, 1, 1, 1);
        const dynamic_array<uint8_t> bytes = Record(recorded, &patches);
        list.Assign(bytes.data(), bytes.size(), patches);
        CHECK_EQUAL(1u, patches.patches[GfxPatchInfo::kPatchFloat].size());
        CHECK_EQUAL(2u, patches.patches[GfxPatchInfo::kPatchVector].size()); // _ListVectors, _Time
        CHECK_EQUAL(4u, patches.patchCounts[GfxPatchInfo::kPatchVector]);
        CHECK_EQUAL(1u, patches.patches[GfxPatchInfo::kPatchTexture].size());
        CHECK_EQUAL(1u, patches.patches[GfxPatchInfo::kPatchBuffer].size());

        // Each replay, threaded or not, holds what a preparation with that
        // replay's values would have recorded; the command words stay.
        builtins.GetWritableVectorParam(kShaderVecTime) = Vector4f(2, 2, 2, 2);
        const size_t written = PatchThroughStream(first);
        CHECK_EQUAL(list.GetParametersSize(), written);
        CHECK_EQUAL(4u + 4u * 16u + 64u + 12u + 4u, written);
        CHECK(ListHolds(Record(first, nullptr)));

        builtins.GetWritableVectorParam(kShaderVecTime) = Vector4f(3, 3, 3, 3);
        list.PatchImmediate(second, builtins);
        CHECK(ListHolds(Record(second, nullptr)));

        builtins.GetWritableVectorParam(kShaderVecTime) = Vector4f(2, 2, 2, 2);
        PatchThroughStream(first);
        CHECK(ListHolds(Record(first, nullptr)));
    }

    TEST_FIXTURE(PatchRecordingFixture, ListWithoutPatchPoints_WritesNothingBehindItsCall)
    {
        const uint32_t words[] = {kCommandWord, kCommandWord};
        list.Assign(words, sizeof(words), GfxPatchInfo());
        ShaderPropertySheet props;
        CHECK(!list.HasPatches());
        CHECK_EQUAL(0u, PatchThroughStream(props));
        CHECK_EQUAL(sizeof(words), list.GetDataSize());
        CHECK(memcmp(words, list.GetData(), sizeof(words)) == 0);
    }

    TEST(PatchValue_MissingFromTheSheet_TakesItsDefault)
    {
        InitializeBuiltinShaderParamNames();
        BuiltinShaderParamValues builtins;
        ShaderPropertySheet props;
        const Vector4f two[2] = {Vector4f(1, 2, 3, 4), Vector4f(5, 6, 7, 8)};
        props.SetArrayProperty(PatchName("_ShortVectors"), ShaderPropertySheet::kVector, two, 2);
        props.SetMatrix(PatchName("_OneMatrix"), MatrixOf(5.0f));

        // A vector array of 4 with 2 present: those 2, then zeros.
        Vector4f vectors[4];
        memset(vectors, 0xFF, sizeof(vectors));
        DisplayListPatchableData::ComputePatchValue(GfxPatchInfo::kPatchVector, NamedPatch("_ShortVectors", 4),
                                                    vectors, props, builtins);
        CHECK(memcmp(two, vectors, sizeof(two)) == 0);
        CHECK(Vector4f(0, 0, 0, 0) == vectors[2]);
        CHECK(Vector4f(0, 0, 0, 0) == vectors[3]);

        // An absent vector: zero.
        memset(vectors, 0xFF, sizeof(vectors));
        DisplayListPatchableData::ComputePatchValue(GfxPatchInfo::kPatchVector, NamedPatch("_AbsentVector", 1),
                                                    vectors, props, builtins);
        CHECK(Vector4f(0, 0, 0, 0) == vectors[0]);

        // Matrices: the present one, then identities; an absent one is the
        // identity.
        Matrix4x4f matrices[2];
        memset(matrices, 0xFF, sizeof(matrices));
        DisplayListPatchableData::ComputePatchValue(GfxPatchInfo::kPatchMatrix, NamedPatch("_OneMatrix", 2), matrices,
                                                    props, builtins);
        CHECK(memcmp(&matrices[0], MatrixOf(5.0f).m_Data, 64) == 0);
        CHECK(memcmp(&matrices[1], Matrix4x4f::identity.m_Data, 64) == 0);
        memset(matrices, 0xFF, sizeof(matrices));
        DisplayListPatchableData::ComputePatchValue(GfxPatchInfo::kPatchMatrix, NamedPatch("_AbsentMatrix", 1),
                                                    matrices, props, builtins);
        CHECK(memcmp(&matrices[0], Matrix4x4f::identity.m_Data, 64) == 0);

        // An absent float, buffer and texture: zeros (the texture's three
        // words too).
        float value = -1.0f;
        DisplayListPatchableData::ComputePatchValue(GfxPatchInfo::kPatchFloat, NamedPatch("_AbsentFloat", 1), &value,
                                                    props, builtins);
        CHECK_EQUAL(0.0f, value);
        uint32_t words[3] = {7, 7, 7};
        DisplayListPatchableData::ComputePatchValue(GfxPatchInfo::kPatchBuffer, NamedPatch("_AbsentBuffer", 1), words,
                                                    props, builtins);
        CHECK_EQUAL(0u, words[0]);
        CHECK_EQUAL(7u, words[1]);
        GfxPatch texture = NamedPatch("_AbsentTexture", 1);
        texture.textureBinding = 3;
        texture.samplerIndex = 4;
        DisplayListPatchableData::ComputePatchValue(GfxPatchInfo::kPatchTexture, texture, words, props, builtins);
        CHECK(words[0] == 0 && words[1] == 0 && words[2] == 0);
    }

    TEST(PatchValue_BuiltinTexture_BindsTheDevicesCurrentTexture)
    {
        InitializeBuiltinShaderParamNames();
        BuiltinShaderParamValues builtins;
        ShaderPropertySheet props;
        builtins.GetWritableTexEnvParam(kShaderTexEnvWhite).m_TextureID = TextureID(77);
        GfxPatch patch = {};
        patch.name.index = static_cast<int>(kShaderTexEnvWhite | Trexel::kFastPropertyBuiltinTexEnv);
        patch.sourceIndex = kShaderTexEnvWhite;
        patch.textureBinding = 2;
        patch.samplerIndex = -1;
        patch.elementCount = 1;
        int32_t words[3] = {};
        DisplayListPatchableData::ComputePatchValue(GfxPatchInfo::kPatchTexture, patch, words, props, builtins);
        CHECK_EQUAL(2, words[0]);
        CHECK_EQUAL(-1, words[1]);
        CHECK_EQUAL(77, words[2]);
    }
}
