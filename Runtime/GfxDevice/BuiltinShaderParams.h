#pragma once

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/TexEnv.h"

// The shader parameters whose values the engine provides itself (lights,
// camera, time, fog, shadows, ambient, probes, the standard matrices): each
// has a fixed name and an index in one of four families, and the device
// keeps the current value of every vector, matrix and texture environment
// in one BuiltinShaderParamValues record.
//
// A Trexel::FastPropertyName initialised from a built-in name carries the
// family in its top two bits (FastPropertyName.h); the vector family is
// tried first, then matrices, then texture environments, so a name that is
// both an instance matrix and a built-in matrix is the built-in matrix.
//
// Thread contract: the name lookups are built by
// InitializeBuiltinShaderParamNames (at runtime start-up, before names are
// initialised from text) and freed by CleanupBuiltinShaderParamNames; in
// between they never change and are read from any thread without locks.
// Every lookup below needs them built.

enum BuiltinShaderVectorParam
{
    kShaderVecLightColor0 = 0,
    kShaderVecLightPosition0 = 8,
    kShaderVecSpotDirection0 = 16,
    kShaderVecLightAtten0 = 24,
    kShaderVecVertexLightParams = 32,
    kShaderVecShadowOffsets0 = 47,
    kShaderVecShadowSplitSpheres0 = 55,
    kShaderVecTime = 73,
    kShaderVecCameraWorldClipPlanes0 = 87,
    kShaderVecLightIndicesOffsetAndCount = 112,
    kShaderVecCount = 113
};

enum BuiltinShaderMatrixParam
{
    kShaderMatProj = 0,
    kShaderMatView = 1,
    kShaderMatInvView = 2,
    kShaderMatViewProj = 3,
    kShaderMatWorldToShadow = 6,
    kShaderMatProbeVolumeWorldToObject = 18,
    kShaderMatCount = 19
};

enum BuiltinShaderTexEnvParam
{
    kShaderTexEnvWhite = 0,
    kShaderTexEnvProbeVolumeSH = 22,
    kShaderTexEnvCount = 23
};

// The matrices a device sets per draw; every program keeps one slot each
// (GpuProgramParameters).
enum ShaderInstanceMatrixParam
{
    kShaderInstanceMatM = 0, // object to world
    kShaderInstanceMatInvM,  // world to object
    kShaderInstanceMatV,
    kShaderInstanceMatInvV,
    kShaderInstanceMatP,
    kShaderInstanceMatVP,
    kShaderInstanceMatCount
};

// Builds the four name lookups; nothing when they exist. Installs them into
// Trexel::FastPropertyName.
void InitializeBuiltinShaderParamNames();
// Removes them from Trexel::FastPropertyName and frees them.
void CleanupBuiltinShaderParamNames();

// True when `name` is a table name, synonym (or, for vectors and matrices,
// array base name) of the family; then its index goes to `index` unless
// that is null. False leaves `index` untouched.
bool IsShaderInstanceMatrixParam(const char* name, int* index);
bool IsVectorBuiltinParam(const char* name, int* index);
bool IsMatrixBuiltinParam(const char* name, int* index);
bool IsTexEnvBuiltinParam(const char* name, int* index);

// The table name of an index (never a synonym); "<noninit>" outside the
// family (negative indices included).
const char* GetShaderInstanceMatrixParamName(int index);
const char* GetBuiltinVectorParamName(int index);
const char* GetBuiltinMatrixParamName(int index);
const char* GetBuiltinTexEnvParamName(int index);

// True exactly for the base names of the built-in arrays.
bool IsBuiltinArrayName(const char* name);

// Elements available at an index: an array's length at its first index, 1
// elsewhere. `param` must be a valid index of the family.
int GetBuiltinVectorParamArraySize(BuiltinShaderVectorParam param);
int GetBuiltinMatrixParamArraySize(BuiltinShaderMatrixParam param);

// The current values of all built-in parameters; one lives in every device.
// Single-threaded like the device that holds it.
class BuiltinShaderParamValues
{
public:
    // Zero vectors and matrices, light positions (1, 0, 0, 0), empty
    // texture environments; not changed.
    BuiltinShaderParamValues();

    const Vector4f& GetVectorParam(BuiltinShaderVectorParam param) const { return m_VectorParamValues[param]; }
    const Matrix4x4f& GetMatrixParam(BuiltinShaderMatrixParam param) const { return m_MatrixParamValues[param]; }
    const Trexel::TexEnv& GetTexEnvParam(BuiltinShaderTexEnvParam param) const { return m_TexEnvParamValues[param]; }
    Vector4f& GetWritableVectorParam(BuiltinShaderVectorParam param) { return m_VectorParamValues[param]; }
    Matrix4x4f& GetWritableMatrixParam(BuiltinShaderMatrixParam param) { return m_MatrixParamValues[param]; }
    Trexel::TexEnv& GetWritableTexEnvParam(BuiltinShaderTexEnvParam param) { return m_TexEnvParamValues[param]; }

    // The first element of each family's table, in index order.
    const Vector4f* GetVectorParamValues() const { return m_VectorParamValues; }
    const Matrix4x4f* GetMatrixParamValues() const { return m_MatrixParamValues; }
    const Trexel::TexEnv* GetTexEnvParamValues() const { return m_TexEnvParamValues; }

    // Set by the code that rewrites values; cleared by whoever consumed them.
    bool IsChanged() const { return m_IsChanged; }
    void SetChanged(bool changed) { m_IsChanged = changed; }

private:
    bool m_IsChanged;
    Vector4f m_VectorParamValues[kShaderVecCount];
    Matrix4x4f m_MatrixParamValues[kShaderMatCount];
    Trexel::TexEnv m_TexEnvParamValues[kShaderTexEnvCount];
};
