#include "Runtime/GfxDevice/BuiltinShaderParams.h"

#include <string>

#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// The runtime builds the names at start-up; building again is a no-op, so
// the tests see the same lookups whether or not that ran.
struct BuiltinNamesFixture
{
    BuiltinNamesFixture() { InitializeBuiltinShaderParamNames(); }
};

enum BuiltinFamily
{
    kFamilyInstanceMatrix,
    kFamilyVector,
    kFamilyMatrix,
    kFamilyTexEnv
};

bool IsBuiltinOfFamily(BuiltinFamily family, const char* name, int* index)
{
    switch (family)
    {
        case kFamilyInstanceMatrix:
            return IsShaderInstanceMatrixParam(name, index);
        case kFamilyVector:
            return IsVectorBuiltinParam(name, index);
        case kFamilyMatrix:
            return IsMatrixBuiltinParam(name, index);
        case kFamilyTexEnv:
            return IsTexEnvBuiltinParam(name, index);
    }
    return false;
}

const char* BuiltinNameOfFamily(BuiltinFamily family, int index)
{
    switch (family)
    {
        case kFamilyInstanceMatrix:
            return GetShaderInstanceMatrixParamName(index);
        case kFamilyVector:
            return GetBuiltinVectorParamName(index);
        case kFamilyMatrix:
            return GetBuiltinMatrixParamName(index);
        case kFamilyTexEnv:
            return GetBuiltinTexEnvParamName(index);
    }
    return nullptr;
}

const int kBuiltinFamilySizes[] = {kShaderInstanceMatCount, kShaderVecCount, kShaderMatCount, kShaderTexEnvCount};

int FastPropertyOf(const char* text)
{
    Trexel::FastPropertyName name;
    name.Init(text);
    return name.index;
}
} // namespace

UNIT_TEST_SUITE(BuiltinShaderParams)
{
    // Names and synonyms resolve to their family's index; -1 stands for "not
    // a name of this family" (the out value must then stay untouched).
    PARAMETRIC_TEST_SOURCE(Lookup_OfAName_GivesItsIndexInTheFamily, (int, const char*, int))
    {
        testCase.WithValues(kFamilyVector, "kavex_LightColor0", 0);
        testCase.WithValues(kFamilyVector, "kavex_LightIndicesOffsetAndCount", 112);
        testCase.WithValues(kFamilyVector, "_Time", 73);
        testCase.WithValues(kFamilyVector, "glstate_light2_position", 10);
        testCase.WithValues(kFamilyVector, "glstate_light3_spotDirection", 19);
        testCase.WithValues(kFamilyVector, "glstate_light0_attenuation", 24);
        testCase.WithValues(kFamilyVector, "kavex_CameraWorldClipPlanes", 87);
        testCase.WithValues(kFamilyVector, "_ShadowOffsets", 47);
        testCase.WithValues(kFamilyVector, "kavex_MatrixV", -1);
        testCase.WithValues(kFamilyMatrix, "_World2Shadow", 6);
        testCase.WithValues(kFamilyMatrix, "kavex_WorldToShadow", 6);
        testCase.WithValues(kFamilyMatrix, "kavex_World2Shadow3", 9);
        testCase.WithValues(kFamilyMatrix, "_LightMatrix0", 15);
        testCase.WithValues(kFamilyMatrix, "kavex_MatrixV", 1);
        testCase.WithValues(kFamilyMatrix, "kavex_ProbeVolumeWorldToObject", 18);
        testCase.WithValues(kFamilyMatrix, "kavex_ObjectToWorld", -1);
        testCase.WithValues(kFamilyInstanceMatrix, "_Object2World", 0);
        testCase.WithValues(kFamilyInstanceMatrix, "_World2Object", 1);
        testCase.WithValues(kFamilyInstanceMatrix, "kavex_MatrixV", 2);
        testCase.WithValues(kFamilyInstanceMatrix, "kavex_MatrixVP", 5);
        testCase.WithValues(kFamilyInstanceMatrix, "kavex_CameraToWorld", -1);
        testCase.WithValues(kFamilyTexEnv, "white", 0);
        testCase.WithValues(kFamilyTexEnv, "grey", 4);
        testCase.WithValues(kFamilyTexEnv, "kavex_ProbeVolumeSH", 22);
        testCase.WithValues(kFamilyTexEnv, "_MainTex", -1);
        for (int family = kFamilyInstanceMatrix; family <= kFamilyTexEnv; ++family)
        {
            testCase.WithValues(family, "_Reflection", -1);
            testCase.WithValues(family, "", -1);
        }
        // A prefix or an extension of a name is not the name.
        testCase.WithValues(kFamilyVector, "kavex_LightColor00", -1);
        testCase.WithValues(kFamilyVector, "kavex_LightColo", -1);
    }
    PARAMETRIC_TEST(Lookup_OfAName_GivesItsIndexInTheFamily, (int family, const char* name, int expected))
    {
        InitializeBuiltinShaderParamNames();
        int index = 12345;
        const bool found = IsBuiltinOfFamily(static_cast<BuiltinFamily>(family), name, &index);
        CHECK_EQUAL(expected >= 0, found);
        CHECK_EQUAL(expected >= 0 ? expected : 12345, index);
        CHECK_EQUAL(found, IsBuiltinOfFamily(static_cast<BuiltinFamily>(family), name, nullptr));
    }

    // Every table name resolves to its own index, so the sorted lookups
    // lost nothing and a synonym never shadows a table name; outside the
    // table a name is "<noninit>".
    TEST_FIXTURE(BuiltinNamesFixture, EveryTableName_RoundTripsThroughItsLookup)
    {
        for (int family = kFamilyInstanceMatrix; family <= kFamilyTexEnv; ++family)
        {
            const BuiltinFamily f = static_cast<BuiltinFamily>(family);
            const int count = kBuiltinFamilySizes[family];
            for (int i = 0; i < count; ++i)
            {
                const char* name = BuiltinNameOfFamily(f, i);
                int index = -1;
                CHECK(IsBuiltinOfFamily(f, name, &index));
                CHECK_EQUAL(i, index);
            }
            CHECK_EQUAL("<noninit>", std::string(BuiltinNameOfFamily(f, count)));
            CHECK_EQUAL("<noninit>", std::string(BuiltinNameOfFamily(f, -1)));
        }
        CHECK_EQUAL("kavex_WorldToShadow0", std::string(GetBuiltinMatrixParamName(6)));
        CHECK_EQUAL("_Time", std::string(GetBuiltinVectorParamName(73)));
    }

    TEST_FIXTURE(BuiltinNamesFixture, ArraySizes_AreTheArrayLengthsAtFirstIndices)
    {
        for (int i = 0; i < kShaderVecCount; ++i)
        {
            int expected = 1;
            if (i == 0 || i == 8 || i == 16 || i == 24)
                expected = 8;
            else if (i == 47 || i == 55)
                expected = 4;
            else if (i == 87)
                expected = 6;
            CHECK_EQUAL(expected, GetBuiltinVectorParamArraySize(static_cast<BuiltinShaderVectorParam>(i)));
        }
        for (int i = 0; i < kShaderMatCount; ++i)
            CHECK_EQUAL(i == 6 ? 4 : 1, GetBuiltinMatrixParamArraySize(static_cast<BuiltinShaderMatrixParam>(i)));

        const char* const arrays[] = {
            "kavex_LightColor", "kavex_LightPosition",      "kavex_SpotDirection",         "kavex_LightAtten",
            "_ShadowOffsets",   "kavex_ShadowSplitSpheres", "kavex_CameraWorldClipPlanes", "kavex_WorldToShadow"};
        for (const char* name : arrays)
            CHECK(IsBuiltinArrayName(name));
        CHECK(!IsBuiltinArrayName("kavex_LightPosition0"));
        CHECK(!IsBuiltinArrayName("_World2Shadow"));
        CHECK(!IsBuiltinArrayName("kavex_LightmapST"));
    }

    TEST(Values_StartZeroWithLightPositionsOnX)
    {
        BuiltinShaderParamValues values;
        CHECK(!values.IsChanged());
        for (int i = 0; i < kShaderVecCount; ++i)
        {
            const Vector4f& v = values.GetVectorParam(static_cast<BuiltinShaderVectorParam>(i));
            const float x = (i >= kShaderVecLightPosition0 && i < kShaderVecLightPosition0 + 8) ? 1.0f : 0.0f;
            CHECK(v.x == x && v.y == 0.0f && v.z == 0.0f && v.w == 0.0f);
        }
        for (int i = 0; i < kShaderMatCount; ++i)
            for (int e = 0; e < 16; ++e)
                CHECK_EQUAL(0.0f, values.GetMatrixParam(static_cast<BuiltinShaderMatrixParam>(i)).m_Data[e]);
        for (int i = 0; i < kShaderTexEnvCount; ++i)
        {
            const Trexel::TexEnv& env = values.GetTexEnvParam(static_cast<BuiltinShaderTexEnvParam>(i));
            CHECK(!env.m_TextureID.IsValid());
            CHECK_EQUAL(0, env.m_TexDim);
            CHECK_EQUAL(1, env.m_ExpectedDim);
            CHECK_EQUAL(0, env.m_Usage);
            CHECK_EQUAL(-1, env.m_RedirectName.index);
        }
    }

    // Property names made from text: the family in the top bits, vectors
    // tried before matrices before texture environments; instance-only
    // matrices and other names are registered plainly (0 here). The text
    // back is the table name, so a synonym gives its table name.
    PARAMETRIC_TEST_SOURCE(FastPropertyName_OfABuiltinName_FlagsItsFamily, (const char*, uint32_t, const char*))
    {
        testCase.WithValues("_Time", 0x40000000u | 73u, "_Time");
        testCase.WithValues("glstate_light1_diffuse", 0x40000000u | 1u, "kavex_LightColor1");
        testCase.WithValues("kavex_LightColor", 0x40000000u, "kavex_LightColor0");
        testCase.WithValues("kavex_MatrixV", 0x80000000u | 1u, "kavex_MatrixV");
        testCase.WithValues("_World2Shadow2", 0x80000000u | 8u, "kavex_WorldToShadow2");
        testCase.WithValues("white", 0xC0000000u, "white");
        testCase.WithValues("kavex_ProbeVolumeSH", 0xC0000000u | 22u, "kavex_ProbeVolumeSH");
        testCase.WithValues("kavex_ObjectToWorld", 0u, "kavex_ObjectToWorld");
        testCase.WithValues("_BuiltinParamsTestProperty", 0u, "_BuiltinParamsTestProperty");
    }
    PARAMETRIC_TEST(FastPropertyName_OfABuiltinName_FlagsItsFamily,
                    (const char* text, uint32_t expected, const char* nameBack))
    {
        InitializeBuiltinShaderParamNames();
        Trexel::FastPropertyName name;
        name.Init(text);
        CHECK_EQUAL(expected != 0u, name.IsBuiltin());
        if (expected != 0u)
            CHECK_EQUAL(expected, static_cast<uint32_t>(name.index));
        else
            CHECK(name.index >= 0);
        CHECK_EQUAL(name.index, FastPropertyOf(text));
        CHECK_EQUAL(std::string(nameBack), std::string(name.GetName()));
    }

    TEST(FastPropertyName_EmptyAndNoninit_AreNotBuiltins)
    {
        CHECK_EQUAL(-1, FastPropertyOf("<noninit>"));
        const Trexel::FastPropertyName empty = {-1};
        CHECK(empty.IsEmpty());
        CHECK(!empty.IsBuiltin());
        CHECK(!empty.IsBuiltinTexEnv());
        CHECK_EQUAL("", std::string(empty.GetName()));
    }
}
