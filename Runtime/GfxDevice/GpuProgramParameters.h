#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxPatchInfo.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

// The names that the programs of a shader use, sorted, without duplicates.
// Filled from the threads that compile programs: insert takes a write spin
// lock; read the names only once compiling is over.
class PropertyNamesSet
{
public:
    void insert(int nameIndex);
    const std::vector<int>& GetNames() const { return m_Names; }

private:
    ReadWriteSpinLock m_Lock;
    std::vector<int> m_Names;
};

// The value type a program declares; carried to the device unchanged.
enum ShaderParamType : int32_t
{
    kShaderParamFloat = 0,
    kShaderParamInt = 1,
    kShaderParamBool = 2,
    kShaderParamUInt = 5
};

// The parameter list of one compiled GPU program: the material and
// built-in values, textures, buffers and samplers it reads, and where the
// device puts them.
//
// Life: a program loader fills it once (the Add calls, none of which checks
// for duplicates), then calls UpdatePrepareValuesMaximumBufferSize, which
// sorts the value parameters; from then on it is only read, from any
// thread, and PrepareValues is const.
//
// The prepared parameter buffer that PrepareValues appends, all words
// 32-bit little-endian:
//   1. the global value parameters: per parameter a header word (low 16
//      bits its position in the sorted array, high 16 bits the element
//      count N), then N elements of 4 (float), 16 (vector) or 64 (matrix)
//      bytes; then kPreparedRunEnd;
//   2. per constant buffer the same run, or kPreparedRunEnd alone for a
//      buffer the values are not prepared for;
//   3. the texture count, then per texture three words: texture index,
//      sampler index, texture identifier;
//   4. per buffer parameter its position and its compute-buffer
//      identifier, then kPreparedBuffersEnd;
//   5. the sampler count and two words per sampler.
// A reader takes a header's low half as signed and stops a run at -1; the
// header's parameter says the element size (matrix flag, else one column a
// float, else a vector).
class GpuProgramParameters
{
public:
    enum : uint32_t
    {
        kPreparedRunEnd = 0x0000FFFFu,
        kPreparedBuffersEnd = 0xFFFFFFFFu
    };

    enum ValueParameterFlags : uint8_t
    {
        kValueParamMatrix = 1 << 0,
        // The loader rebuilt the matrix from column vectors; the device reads it.
        kValueParamColumnVectorLayout = 1 << 1
    };

    struct ValueParameter
    {
        Trexel::FastPropertyName name;
        int32_t index;     // the device's location: uniform location or byte offset in its buffer
        int32_t arraySize; // 0: a single value; N: an array of N
        ShaderParamType type;
        uint8_t rowCount;
        uint8_t colCount;
        uint8_t flags; // ValueParameterFlags
    };

    struct TextureParameter
    {
        Trexel::FastPropertyName name;
        int32_t index;        // texture unit or binding
        int32_t samplerIndex; // -1: no separate sampler
        int32_t dimension;    // TextureDimension; TexEnv::kDimensionAny matches any
    };

    struct UAVParameter
    {
        Trexel::FastPropertyName name;
        int32_t index;
        int32_t declaredIndex;
    };

    struct BufferParameter
    {
        Trexel::FastPropertyName name;
        int32_t index; // the GL loader sets bit 31 for a buffer found among samplers
        int32_t word1; // the GL loader's atomic counter words; -1 when not set
        int32_t word2;
    };

    struct SamplerParameter
    {
        uint32_t sampler;
        int32_t bindPoint;
    };

    enum ConstantBufferKind : int32_t
    {
        kConstantBufferPrepared = 0,   // values prepared from the property sheets
        kConstantBufferInstancing = 1, // filled by instanced drawing
        kConstantBufferDevice = 2      // filled by the device itself
    };

    struct ConstantBuffer
    {
        Trexel::FastPropertyName name;
        dynamic_array<ValueParameter> valueParams;
        int32_t size = 0;       // bytes, a multiple of 16
        int32_t bindIndex = -1; // -1 until a binding of the same name is found
        int32_t kind = kConstantBufferPrepared;
        uint32_t floatCount = 0, vectorCount = 0, matrixCount = 0; // set by UpdatePrepareValuesMaximumBufferSize
        uint32_t deviceWord = 0;
    };

    // The slot of one instance matrix (ShaderInstanceMatrixParam).
    struct BuiltinMatrixParamIndex
    {
        int32_t index = -1; // -1: the program does not use the matrix
        int16_t rowCount = 0;
        int16_t colCount = 0;
        // The containing buffer's size << 16 | its name; 0 outside buffers.
        uint32_t cbKey = 0;
        bool isColumnVectorLayout = false;
    };

    struct ImageParameter
    {
        Trexel::FastPropertyName name;
        int32_t imageUnit;
    };

    struct AtomicCounterBuffer
    {
        int32_t binding;
    };

    GpuProgramParameters() = default;

    // Filling. constantBufferIndex >= 0 puts a value parameter into that
    // constant buffer (SetConstantBufferCount first; an index past the
    // buffers is refused with an error), below 0 into the global list; an
    // array size outside 0 to 65535 is refused with an error. A names set,
    // when given, receives every name that is not a built-in.
    void AddVectorParam(const char* name, int index, int arraySize, ShaderParamType type, int dimension,
                        int constantBufferIndex, PropertyNamesSet* namesSet);
    void AddMatrixParam(const char* name, int index, int arraySize, ShaderParamType type, int rowCount, int colCount,
                        int constantBufferIndex, PropertyNamesSet* namesSet);
    // An instance matrix (or synonym) fills its slot; object-to-world and
    // world-to-object go nowhere else, every other matrix is also appended.
    void AddMatrixParamWithFlags(const char* name, int index, int arraySize, ShaderParamType type, int rowCount,
                                 int colCount, int constantBufferIndex, uint8_t flags, PropertyNamesSet* namesSet);
    void RegisterBuiltinMatrixParam(ShaderInstanceMatrixParam slot, int index, int rowCount, int colCount,
                                    int constantBufferIndex, uint8_t flags);
    void AddTextureParam(const char* name, int index, int samplerIndex, int dimension, PropertyNamesSet* namesSet);
    void AddTextureParam(const TextureParameter& texture);
    void AddUAVParam(const char* name, int index, int declaredIndex, PropertyNamesSet* namesSet);
    void AddBufferParam(const char* name, int index, PropertyNamesSet* namesSet, int word1 = -1, int word2 = -1);
    void AddSamplerParam(uint32_t sampler, int bindPoint);
    // Resizes the constant buffers; new ones are empty with name -1.
    void SetConstantBufferCount(int count);
    std::vector<ConstantBuffer>& GetConstantBuffers() { return m_ConstantBuffers; }
    // After the last addition: sorts the value parameters (rows, columns,
    // matrices last), sets the group counts and the maximum prepared size.
    void UpdatePrepareValuesMaximumBufferSize();

    // Queries.
    const dynamic_array<ValueParameter>& GetValueParams() const { return m_ValueParams; }
    const std::vector<TextureParameter>& GetTextureParams() const { return m_TextureParams; }
    const std::vector<UAVParameter>& GetUAVParams() const { return m_UAVParams; }
    const dynamic_array<BufferParameter>& GetBufferParams() const { return m_BufferParams; }
    const dynamic_array<SamplerParameter>& GetSamplerParams() const { return m_Samplers; }
    const std::vector<ConstantBuffer>& GetConstantBuffers() const { return m_ConstantBuffers; }
    const BuiltinMatrixParamIndex& GetBuiltinParam(ShaderInstanceMatrixParam slot) const
    {
        return m_BuiltinParams[slot];
    }
    uint32_t GetFloatParamCount() const { return m_FloatParamCount; }
    uint32_t GetVectorParamCount() const { return m_VectorParamCount; }
    uint32_t GetMatrixParamCount() const { return m_MatrixParamCount; }
    // The most bytes PrepareValues appends.
    uint32_t GetPrepareValuesMaximumBufferSize() const { return m_MaxPreparedSize; }
    // The first texture parameter of that name and dimension (dimension 1
    // is no wildcard here), or null.
    const TextureParameter* FindTextureParam(Trexel::FastPropertyName name, int dimension) const;

    // Appends the prepared parameter buffer to `buffer`, reserving the
    // maximum size first (one allocation at most); nothing (and an
    // assertion) before UpdatePrepareValuesMaximumBufferSize ran, and the
    // parameters must not change after it. Names are looked up
    // among the built-ins, then in the local, then the global sheet; a name
    // found nowhere takes the default value (0, zero vector, identity, the
    // default texture of its dimension). With a patch list, every value
    // taken from the global sheet, the built-ins or the defaults is recorded
    // as a patch at `baseOffset` plus its position, and `missingTexture`
    // (when given) says whether a texture fell back to a default; without a
    // patch list it is set to false.
    void PrepareValues(const ShaderPropertySheet& localSheet, const ShaderPropertySheet& globalSheet,
                       const BuiltinShaderParamValues& builtins, dynamic_array<uint8_t>& buffer, uint32_t baseOffset,
                       GfxPatchInfo* patchInfo, bool* missingTexture) const;
    // Appends a prepared buffer holding only what `sheet` supplies (no
    // zero fill, no patches, no samplers), to apply over values set before.
    void PrepareOverridingValues(const ShaderPropertySheet& sheet, dynamic_array<uint8_t>& buffer) const;

private:
    void AddValueParameter(const ValueParameter& param, const char* name, int constantBufferIndex,
                           PropertyNamesSet* namesSet);

    uint32_t m_FloatParamCount = 0;
    uint32_t m_VectorParamCount = 0;
    uint32_t m_MatrixParamCount = 0;
    uint32_t m_MaxPreparedSize = 0;
    dynamic_array<ValueParameter> m_ValueParams;
    std::vector<TextureParameter> m_TextureParams;
    std::vector<UAVParameter> m_UAVParams;
    dynamic_array<BufferParameter> m_BufferParams;
    dynamic_array<SamplerParameter> m_Samplers;
    std::vector<ConstantBuffer> m_ConstantBuffers;
    dynamic_array<ImageParameter> m_ImageParams;
    std::vector<AtomicCounterBuffer> m_AtomicCounterBuffers;
    BuiltinMatrixParamIndex m_BuiltinParams[kShaderInstanceMatCount];
};
