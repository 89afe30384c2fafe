#include "Runtime/GfxDevice/BuiltinShaderParams.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Logging/Assertions.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

namespace
{
const char kBuiltinNoninit[] = "<noninit>";

const char* const s_InstanceMatrixParamNames[kShaderInstanceMatCount] = {
    "kavex_ObjectToWorld", "kavex_WorldToObject",       "kavex_MatrixV",
    "kavex_MatrixInvV",    "glstate_matrix_projection", "kavex_MatrixVP"};

const char* const s_VectorParamNames[kShaderVecCount] = {"kavex_LightColor0",
                                                         "kavex_LightColor1",
                                                         "kavex_LightColor2",
                                                         "kavex_LightColor3",
                                                         "kavex_LightColor4",
                                                         "kavex_LightColor5",
                                                         "kavex_LightColor6",
                                                         "kavex_LightColor7",
                                                         "kavex_LightPosition0",
                                                         "kavex_LightPosition1",
                                                         "kavex_LightPosition2",
                                                         "kavex_LightPosition3",
                                                         "kavex_LightPosition4",
                                                         "kavex_LightPosition5",
                                                         "kavex_LightPosition6",
                                                         "kavex_LightPosition7",
                                                         "kavex_SpotDirection0",
                                                         "kavex_SpotDirection1",
                                                         "kavex_SpotDirection2",
                                                         "kavex_SpotDirection3",
                                                         "kavex_SpotDirection4",
                                                         "kavex_SpotDirection5",
                                                         "kavex_SpotDirection6",
                                                         "kavex_SpotDirection7",
                                                         "kavex_LightAtten0",
                                                         "kavex_LightAtten1",
                                                         "kavex_LightAtten2",
                                                         "kavex_LightAtten3",
                                                         "kavex_LightAtten4",
                                                         "kavex_LightAtten5",
                                                         "kavex_LightAtten6",
                                                         "kavex_LightAtten7",
                                                         "kavex_VertexLightParams",
                                                         "glstate_lightmodel_ambient",
                                                         "_WorldSpaceLightPos0",
                                                         "_LightColor0",
                                                         "_WorldSpaceCameraPos",
                                                         "kavex_WorldTransformParams",
                                                         "_ProjectionParams",
                                                         "_ScreenParams",
                                                         "_ZBufferParams",
                                                         "kavex_OrthoParams",
                                                         "_LightPositionRange",
                                                         "kavex_Ambient",
                                                         "kavex_LightmapFade",
                                                         "kavex_OcclusionMaskSelector",
                                                         "kavex_ProbesOcclusion",
                                                         "_ShadowOffsets0",
                                                         "_ShadowOffsets1",
                                                         "_ShadowOffsets2",
                                                         "_ShadowOffsets3",
                                                         "_LightShadowData",
                                                         "kavex_LightShadowBias",
                                                         "_LightSplitsNear",
                                                         "_LightSplitsFar",
                                                         "kavex_ShadowSplitSpheres0",
                                                         "kavex_ShadowSplitSpheres1",
                                                         "kavex_ShadowSplitSpheres2",
                                                         "kavex_ShadowSplitSpheres3",
                                                         "kavex_ShadowSplitSqRadii",
                                                         "kavex_ShadowCascadeScales",
                                                         "kavex_ShadowFadeCenterAndType",
                                                         "kavex_ShadowColor",
                                                         "kavex_LODFade",
                                                         "kavex_LightmapST",
                                                         "kavex_DynamicLightmapST",
                                                         "kavex_SHAr",
                                                         "kavex_SHAg",
                                                         "kavex_SHAb",
                                                         "kavex_SHBr",
                                                         "kavex_SHBg",
                                                         "kavex_SHBb",
                                                         "kavex_SHC",
                                                         "_Time",
                                                         "_SinTime",
                                                         "_CosTime",
                                                         "_PiTime",
                                                         "kavex_DeltaTime",
                                                         "kavex_4LightPosX0",
                                                         "kavex_4LightPosY0",
                                                         "kavex_4LightPosZ0",
                                                         "kavex_4LightAtten0",
                                                         "kavex_FogStart",
                                                         "kavex_FogEnd",
                                                         "kavex_FogDensity",
                                                         "kavex_FogColor",
                                                         "kavex_FogParams",
                                                         "kavex_CameraWorldClipPlanes0",
                                                         "kavex_CameraWorldClipPlanes1",
                                                         "kavex_CameraWorldClipPlanes2",
                                                         "kavex_CameraWorldClipPlanes3",
                                                         "kavex_CameraWorldClipPlanes4",
                                                         "kavex_CameraWorldClipPlanes5",
                                                         "kavex_AmbientSky",
                                                         "kavex_AmbientEquator",
                                                         "kavex_AmbientGround",
                                                         "kavex_IndirectSpecColor",
                                                         "kavex_SpecCube0_HDR",
                                                         "kavex_SpecCube0_BoxMax",
                                                         "kavex_SpecCube0_BoxMin",
                                                         "kavex_SpecCube0_ProbePosition",
                                                         "kavex_SpecCube1_HDR",
                                                         "kavex_SpecCube1_BoxMax",
                                                         "kavex_SpecCube1_BoxMin",
                                                         "kavex_SpecCube1_ProbePosition",
                                                         "kavex_BillboardNormal",
                                                         "kavex_BillboardTangent",
                                                         "kavex_BillboardCameraParams",
                                                         "kavex_ProbeVolumeMin",
                                                         "kavex_ProbeVolumeSizeInv",
                                                         "kavex_ProbeVolumeParams",
                                                         "kavex_StereoEyeIndex",
                                                         "kavex_LightIndicesOffsetAndCount"};

const char* const s_MatrixParamNames[kShaderMatCount] = {"glstate_matrix_projection",
                                                         "kavex_MatrixV",
                                                         "kavex_MatrixInvV",
                                                         "kavex_MatrixVP",
                                                         "kavex_WorldToCamera",
                                                         "kavex_CameraToWorld",
                                                         "kavex_WorldToShadow0",
                                                         "kavex_WorldToShadow1",
                                                         "kavex_WorldToShadow2",
                                                         "kavex_WorldToShadow3",
                                                         "kavex_LightmapMatrix",
                                                         "kavex_Projector",
                                                         "kavex_ProjectorDistance",
                                                         "kavex_ProjectorClip",
                                                         "kavex_GUIClipTextureMatrix",
                                                         "kavex_WorldToLight",
                                                         "kavex_CameraProjection",
                                                         "kavex_CameraInvProjection",
                                                         "kavex_ProbeVolumeWorldToObject"};

const char* const s_TexEnvParamNames[kShaderTexEnvCount] = {"white",
                                                            "black",
                                                            "red",
                                                            "gray",
                                                            "grey",
                                                            "grayscaleRamp",
                                                            "greyscaleRamp",
                                                            "bump",
                                                            "blackCube",
                                                            "lightmap",
                                                            "kavex_Lightmap",
                                                            "kavex_LightmapInd",
                                                            "kavex_ShadowMask",
                                                            "kavex_DynamicLightmap",
                                                            "kavex_DynamicDirectionality",
                                                            "kavex_DynamicNormal",
                                                            "_DitherMaskLOD",
                                                            "_DitherMaskLOD2D",
                                                            "kavex_RandomRotation16",
                                                            "kavex_NHxRoughness",
                                                            "kavex_SpecCube0",
                                                            "kavex_SpecCube1",
                                                            "kavex_ProbeVolumeSH"};

// Older names kept for shaders that still use them.
struct BuiltinNameIndex
{
    const char* name;
    int index;
};

const BuiltinNameIndex s_InstanceMatrixSynonymMapping[] = {{"_Object2World", 0}, {"_World2Object", 1}};

const BuiltinNameIndex s_VectorSynonymMapping[] = {
    {"glstate_light0_diffuse", 0},        {"glstate_light1_diffuse", 1},        {"glstate_light2_diffuse", 2},
    {"glstate_light3_diffuse", 3},        {"glstate_light0_position", 8},       {"glstate_light1_position", 9},
    {"glstate_light2_position", 10},      {"glstate_light3_position", 11},      {"glstate_light0_attenuation", 24},
    {"glstate_light1_attenuation", 25},   {"glstate_light2_attenuation", 26},   {"glstate_light3_attenuation", 27},
    {"glstate_light0_spotDirection", 16}, {"glstate_light1_spotDirection", 17}, {"glstate_light2_spotDirection", 18},
    {"glstate_light3_spotDirection", 19}};

const BuiltinNameIndex s_MatrixSynonymMapping[] = {
    {"_World2Shadow", 6},          {"_World2Shadow0", 6},      {"_World2Shadow1", 7},      {"_World2Shadow2", 8},
    {"_World2Shadow3", 9},         {"kavex_World2Shadow", 6},  {"kavex_World2Shadow0", 6}, {"kavex_World2Shadow1", 7},
    {"kavex_World2Shadow2", 8},    {"kavex_World2Shadow3", 9}, {"_WorldToCamera", 4},      {"_CameraToWorld", 5},
    {"_GUIClipTextureMatrix", 14}, {"_LightMatrix0", 15},      {"_Projector", 11},         {"_ProjectorDistance", 12},
    {"_ProjectorClip", 13}};

// A built-in array: its base name resolves to its first index, which
// carries the element count.
struct BuiltinArrayParamIndex
{
    const char* name;
    int count;
    int firstIndex;
};

const BuiltinArrayParamIndex s_BuiltinVecArrays[] = {{"kavex_LightColor", 8, 0},
                                                     {"kavex_LightPosition", 8, 8},
                                                     {"kavex_SpotDirection", 8, 16},
                                                     {"kavex_LightAtten", 8, 24},
                                                     {"_ShadowOffsets", 4, 47},
                                                     {"kavex_ShadowSplitSpheres", 4, 55},
                                                     {"kavex_CameraWorldClipPlanes", 6, 87}};

const BuiltinArrayParamIndex s_BuiltinMatArrays[] = {{"kavex_WorldToShadow", 4, 6}};

static_assert(sizeof(s_VectorSynonymMapping) / sizeof(s_VectorSynonymMapping[0]) == 16, "vector synonyms");
static_assert(sizeof(s_MatrixSynonymMapping) / sizeof(s_MatrixSynonymMapping[0]) == 17, "matrix synonyms");

// One family's names sorted by strcmp, with the array size of every index
// (vectors and matrices only). The strings are the static tables'.
struct ParamNameLookup
{
    dynamic_array<BuiltinNameIndex> names;
    dynamic_array<uint16_t> arraySizes;

    void AddTable(const char* const* table, int count, bool withArraySizes)
    {
        for (int i = 0; i < count; ++i)
            names.push_back(BuiltinNameIndex{table[i], i});
        if (withArraySizes)
            arraySizes.resize_initialized(count, 1);
    }
    template<size_t N>
    void AddSynonyms(const BuiltinNameIndex (&synonyms)[N])
    {
        for (size_t i = 0; i < N; ++i)
            names.push_back(synonyms[i]);
    }
    template<size_t N>
    void AddArrays(const BuiltinArrayParamIndex (&arrays)[N])
    {
        for (size_t i = 0; i < N; ++i)
        {
            names.push_back(BuiltinNameIndex{arrays[i].name, arrays[i].firstIndex});
            arraySizes[arrays[i].firstIndex] = static_cast<uint16_t>(arrays[i].count);
        }
    }
    void Sort()
    {
        std::sort(names.begin(), names.end(),
                  [](const BuiltinNameIndex& a, const BuiltinNameIndex& b) { return std::strcmp(a.name, b.name) < 0; });
    }
    bool Find(const char* name, int* index) const
    {
        const BuiltinNameIndex* found = std::lower_bound(names.begin(), names.end(), name,
                                                         [](const BuiltinNameIndex& entry, const char* key)
                                                         { return std::strcmp(entry.name, key) < 0; });
        if (found == names.end() || std::strcmp(found->name, name) != 0)
            return false;
        if (index != nullptr)
            *index = found->index;
        return true;
    }
};

struct ParamNameLookups
{
    ParamNameLookup instanceMatrices;
    ParamNameLookup vectors;
    ParamNameLookup matrices;
    ParamNameLookup texEnvs;
};

ParamNameLookups* s_NameLookups = nullptr;

bool FindBuiltinPropertyName(const char* name, int* flaggedIndex)
{
    int index = -1;
    if (IsVectorBuiltinParam(name, &index))
        *flaggedIndex = static_cast<int>(static_cast<uint32_t>(index) | Trexel::kFastPropertyBuiltinVector);
    else if (IsMatrixBuiltinParam(name, &index))
        *flaggedIndex = static_cast<int>(static_cast<uint32_t>(index) | Trexel::kFastPropertyBuiltinMatrix);
    else if (IsTexEnvBuiltinParam(name, &index))
        *flaggedIndex = static_cast<int>(static_cast<uint32_t>(index) | Trexel::kFastPropertyBuiltinTexEnv);
    else
        return false;
    return true;
}

const char* BuiltinPropertyNameOf(int flaggedIndex)
{
    const Trexel::FastPropertyName name = {flaggedIndex};
    const char* text = kBuiltinNoninit;
    if (name.IsBuiltinVector())
        text = GetBuiltinVectorParamName(name.BuiltinIndex());
    else if (name.IsBuiltinMatrix())
        text = GetBuiltinMatrixParamName(name.BuiltinIndex());
    else if (name.IsBuiltinTexEnv())
        text = GetBuiltinTexEnvParamName(name.BuiltinIndex());
    return text == kBuiltinNoninit ? nullptr : text;
}

const Trexel::FastPropertyBuiltinNames s_BuiltinPropertyNames = {FindBuiltinPropertyName, BuiltinPropertyNameOf};

const char* TableNameOrNoninit(const char* const* table, int count, int index)
{
    return static_cast<unsigned>(index) < static_cast<unsigned>(count) ? table[index] : kBuiltinNoninit;
}

void InitializeBuiltinShaderParamNamesCallback(void*)
{
    InitializeBuiltinShaderParamNames();
}

void CleanupBuiltinShaderParamNamesCallback(void*)
{
    CleanupBuiltinShaderParamNames();
}

// The shader runtime's start-up builds the names before any property name
// is initialised from shader text; early, so other initialisers may name
// built-ins.
RegisterRuntimeInitializeAndCleanup s_BuiltinShaderParamNamesCallbacks(InitializeBuiltinShaderParamNamesCallback,
                                                                       CleanupBuiltinShaderParamNamesCallback, -100);
} // namespace

void InitializeBuiltinShaderParamNames()
{
    if (s_NameLookups != nullptr)
        return;
    ParamNameLookups* lookups = new ParamNameLookups();

    lookups->instanceMatrices.AddTable(s_InstanceMatrixParamNames, kShaderInstanceMatCount, false);
    lookups->instanceMatrices.AddSynonyms(s_InstanceMatrixSynonymMapping);
    lookups->instanceMatrices.Sort();

    lookups->vectors.AddTable(s_VectorParamNames, kShaderVecCount, true);
    lookups->vectors.AddSynonyms(s_VectorSynonymMapping);
    lookups->vectors.AddArrays(s_BuiltinVecArrays);
    lookups->vectors.Sort();

    lookups->matrices.AddTable(s_MatrixParamNames, kShaderMatCount, true);
    lookups->matrices.AddSynonyms(s_MatrixSynonymMapping);
    lookups->matrices.AddArrays(s_BuiltinMatArrays);
    lookups->matrices.Sort();

    lookups->texEnvs.AddTable(s_TexEnvParamNames, kShaderTexEnvCount, false);
    lookups->texEnvs.Sort();

    s_NameLookups = lookups;
    Trexel::SetFastPropertyBuiltinNames(&s_BuiltinPropertyNames);
}

void CleanupBuiltinShaderParamNames()
{
    Trexel::SetFastPropertyBuiltinNames(nullptr);
    delete s_NameLookups;
    s_NameLookups = nullptr;
}

bool IsShaderInstanceMatrixParam(const char* name, int* index)
{
    Assert(s_NameLookups != nullptr);
    return s_NameLookups->instanceMatrices.Find(name, index);
}

bool IsVectorBuiltinParam(const char* name, int* index)
{
    Assert(s_NameLookups != nullptr);
    return s_NameLookups->vectors.Find(name, index);
}

bool IsMatrixBuiltinParam(const char* name, int* index)
{
    Assert(s_NameLookups != nullptr);
    return s_NameLookups->matrices.Find(name, index);
}

bool IsTexEnvBuiltinParam(const char* name, int* index)
{
    Assert(s_NameLookups != nullptr);
    return s_NameLookups->texEnvs.Find(name, index);
}

const char* GetShaderInstanceMatrixParamName(int index)
{
    return TableNameOrNoninit(s_InstanceMatrixParamNames, kShaderInstanceMatCount, index);
}

const char* GetBuiltinVectorParamName(int index)
{
    return TableNameOrNoninit(s_VectorParamNames, kShaderVecCount, index);
}

const char* GetBuiltinMatrixParamName(int index)
{
    return TableNameOrNoninit(s_MatrixParamNames, kShaderMatCount, index);
}

const char* GetBuiltinTexEnvParamName(int index)
{
    return TableNameOrNoninit(s_TexEnvParamNames, kShaderTexEnvCount, index);
}

bool IsBuiltinArrayName(const char* name)
{
    for (const BuiltinArrayParamIndex& array : s_BuiltinVecArrays)
        if (std::strcmp(array.name, name) == 0)
            return true;
    for (const BuiltinArrayParamIndex& array : s_BuiltinMatArrays)
        if (std::strcmp(array.name, name) == 0)
            return true;
    return false;
}

int GetBuiltinVectorParamArraySize(BuiltinShaderVectorParam param)
{
    Assert(s_NameLookups != nullptr && static_cast<unsigned>(param) < kShaderVecCount);
    return s_NameLookups->vectors.arraySizes[param];
}

int GetBuiltinMatrixParamArraySize(BuiltinShaderMatrixParam param)
{
    Assert(s_NameLookups != nullptr && static_cast<unsigned>(param) < kShaderMatCount);
    return s_NameLookups->matrices.arraySizes[param];
}

BuiltinShaderParamValues::BuiltinShaderParamValues() : m_IsChanged(false)
{
    for (Vector4f& value : m_VectorParamValues)
        value.Set(0.0f, 0.0f, 0.0f, 0.0f);
    for (int i = kShaderVecLightPosition0; i < kShaderVecLightPosition0 + 8; ++i)
        m_VectorParamValues[i].Set(1.0f, 0.0f, 0.0f, 0.0f);
    for (Matrix4x4f& value : m_MatrixParamValues)
        std::fill(value.m_Data, value.m_Data + 16, 0.0f);
}
