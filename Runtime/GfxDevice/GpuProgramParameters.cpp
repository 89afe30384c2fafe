#include "Runtime/GfxDevice/GpuProgramParameters.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Format.h"

namespace
{
typedef GpuProgramParameters::ValueParameter PreparedValueParameter;

enum PreparedValueGroup
{
    kPreparedGroupFloat = 0,
    kPreparedGroupVector,
    kPreparedGroupMatrix
};

const uint32_t kPreparedGroupElementSizes[] = {sizeof(float), sizeof(Vector4f), sizeof(Matrix4x4f)};
const ShaderPropertySheet::PropertyType kPreparedGroupTypes[] = {
    ShaderPropertySheet::kFloat, ShaderPropertySheet::kVector, ShaderPropertySheet::kMatrix};
const GfxPatchInfo::PatchKind kPreparedGroupPatchKinds[] = {GfxPatchInfo::kPatchFloat, GfxPatchInfo::kPatchVector,
                                                            GfxPatchInfo::kPatchMatrix};
const uint32_t kPreparedTextureRecordSize = 12;
const int kMaxPreparedArraySize = 0xFFFF;
const uint32_t kPreparedSamplerRecordSize = 8;
// Per buffer parameter, what the size bound reserves (more than the two
// words written, kept so that callers' reservations stay as they were).
const uint32_t kPreparedBufferReserve = 20;

// Rows, then columns, then non-matrices before matrices.
struct ValueParameterArraySorter
{
    bool operator()(const PreparedValueParameter& a, const PreparedValueParameter& b) const
    {
        if (a.rowCount != b.rowCount)
            return a.rowCount < b.rowCount;
        if (a.colCount != b.colCount)
            return a.colCount < b.colCount;
        return (a.flags & GpuProgramParameters::kValueParamMatrix) <
               (b.flags & GpuProgramParameters::kValueParamMatrix);
    }
};

// Sorts `params` and counts the three groups.
void SortValueParameters(dynamic_array<PreparedValueParameter>& params, uint32_t& floatCount, uint32_t& vectorCount,
                         uint32_t& matrixCount)
{
    std::sort(params.begin(), params.end(), ValueParameterArraySorter());
    size_t i = 0;
    while (i < params.size() && params[i].colCount == 1)
        ++i;
    floatCount = static_cast<uint32_t>(i);
    while (i < params.size() && (params[i].flags & GpuProgramParameters::kValueParamMatrix) == 0)
        ++i;
    vectorCount = static_cast<uint32_t>(i) - floatCount;
    matrixCount = static_cast<uint32_t>(params.size() - i);
}

PreparedValueGroup GroupOf(size_t position, uint32_t floatCount, uint32_t vectorCount)
{
    if (position < floatCount)
        return kPreparedGroupFloat;
    return position < floatCount + vectorCount ? kPreparedGroupVector : kPreparedGroupMatrix;
}

uint32_t ElementCountOf(const PreparedValueParameter& param)
{
    return param.arraySize > 0 ? static_cast<uint32_t>(param.arraySize) : 1u;
}

// Bytes of one run of value parameters with its terminator.
uint32_t PreparedRunSize(const dynamic_array<PreparedValueParameter>& params, uint32_t floatCount, uint32_t vectorCount)
{
    uint32_t size = 4;
    for (size_t i = 0; i < params.size(); ++i)
        size += 4 + ElementCountOf(params[i]) * kPreparedGroupElementSizes[GroupOf(i, floatCount, vectorCount)];
    return size;
}

// Writes into room reserved before; positions count from the start of the
// prepared buffer.
struct PreparedBufferWriter
{
    uint8_t* start;
    uint8_t* cursor;

    uint32_t Position() const { return static_cast<uint32_t>(cursor - start); }
    void Word(uint32_t word)
    {
        std::memcpy(cursor, &word, sizeof(word));
        cursor += sizeof(word);
    }
    void Bytes(const void* data, size_t size)
    {
        std::memcpy(cursor, data, size);
        cursor += size;
    }
    void Zeros(size_t size)
    {
        std::memset(cursor, 0, size);
        cursor += size;
    }
};

// A growing writer for the overriding path, which reserves nothing first.
struct GrowingBufferWriter
{
    dynamic_array<uint8_t>& buffer;

    void Bytes(const void* data, size_t size)
    {
        const size_t at = buffer.size();
        buffer.resize_uninitialized(at + size, kResizeDouble);
        std::memcpy(buffer.data() + at, data, size);
    }
    void Word(uint32_t word) { Bytes(&word, sizeof(word)); }
    void SetWord(size_t at, uint32_t word) { std::memcpy(buffer.data() + at, &word, sizeof(word)); }
};

bool IsPatchedSource(Trexel::shaderprops::PropertySource source)
{
    return source == Trexel::shaderprops::kSourceGlobalSheet || source == Trexel::shaderprops::kSourceBuiltin ||
           source == Trexel::shaderprops::kSourceNotFound;
}

// The lookups the three groups use when a name is built-in, empty or in
// neither sheet (the sheets themselves are searched inline).
Trexel::shaderprops::PropertyLocation LookUpValueSlow(PreparedValueGroup group, const ShaderPropertySheet& local,
                                                      const ShaderPropertySheet& global, Trexel::FastPropertyName name,
                                                      const BuiltinShaderParamValues& builtins)
{
    switch (group)
    {
        case kPreparedGroupFloat:
            return Trexel::shaderprops::GetFloat(local, global, name, builtins);
        case kPreparedGroupVector:
            return Trexel::shaderprops::GetVector(local, global, name, builtins);
        default:
            return Trexel::shaderprops::GetMatrix(local, global, name, builtins);
    }
}

// One group of a run. The element size is a constant, so that each value
// is copied by a few moves rather than a call; the write position stays in
// a register (a byte store may alias any memory, so a position kept in the
// writer would be stored and reloaded around every value).
template<PreparedValueGroup kGroup>
uint8_t* PrepareValueGroup(const dynamic_array<PreparedValueParameter>& params, size_t first, size_t last,
                           const ShaderPropertySheet& local, const ShaderPropertySheet& global,
                           const BuiltinShaderParamValues& builtins, const uint8_t* start, uint8_t* out,
                           uint32_t baseOffset, GfxPatchInfo* patchInfo)
{
    const uint32_t kElementSize = kGroup == kPreparedGroupFloat    ? sizeof(float)
                                  : kGroup == kPreparedGroupVector ? sizeof(Vector4f)
                                                                   : sizeof(Matrix4x4f);
    const ShaderPropertySheet::PropertyType kType = kPreparedGroupTypes[kGroup];
    const PreparedValueParameter* paramData = params.data();
    for (size_t i = first; i < last; ++i)
    {
        const PreparedValueParameter param = paramData[i];
        Trexel::shaderprops::PropertyLocation location;
        if (param.name.IsBuiltin() || param.name.IsEmpty() ||
            !Trexel::shaderprops::FindSheetValue(local, global, param.name, kType, location))
            location = LookUpValueSlow(kGroup, local, global, param.name, builtins);
        const uint32_t count = ElementCountOf(param);
        const uint32_t copied = std::min(count, static_cast<uint32_t>(location.count));
        if (patchInfo != nullptr && IsPatchedSource(location.source))
        {
            const GfxPatchInfo::PatchKind kind = kPreparedGroupPatchKinds[kGroup];
            const GfxPatch patch = {baseOffset + static_cast<uint32_t>(out - start) + 4,
                                    param.name,
                                    location.sourceIndex,
                                    0,
                                    0,
                                    static_cast<uint16_t>(location.count),
                                    static_cast<uint16_t>(count)};
            patchInfo->patches[kind].push_back(patch);
            patchInfo->patchCounts[kind] += count;
        }
        const uint32_t header = (count << 16) | static_cast<uint32_t>(i);
        std::memcpy(out, &header, sizeof(header));
        out += sizeof(header);
        const uint8_t* source = static_cast<const uint8_t*>(location.data);
        if (copied == 1)
            std::memcpy(out, source, kElementSize);
        else
            std::memcpy(out, source, static_cast<size_t>(copied) * kElementSize);
        out += static_cast<size_t>(copied) * kElementSize;
        if (copied < count)
        {
            std::memset(out, 0, static_cast<size_t>(count - copied) * kElementSize);
            out += static_cast<size_t>(count - copied) * kElementSize;
        }
    }
    return out;
}

void PrepareValueParameters(const dynamic_array<PreparedValueParameter>& params, uint32_t floatCount,
                            uint32_t vectorCount, const ShaderPropertySheet& local, const ShaderPropertySheet& global,
                            const BuiltinShaderParamValues& builtins, PreparedBufferWriter& writer, uint32_t baseOffset,
                            GfxPatchInfo* patchInfo)
{
    const size_t vectorsStart = floatCount, matricesStart = floatCount + vectorCount;
    uint8_t* out = writer.cursor;
    out = PrepareValueGroup<kPreparedGroupFloat>(params, 0, vectorsStart, local, global, builtins, writer.start, out,
                                                 baseOffset, patchInfo);
    out = PrepareValueGroup<kPreparedGroupVector>(params, vectorsStart, matricesStart, local, global, builtins,
                                                  writer.start, out, baseOffset, patchInfo);
    out = PrepareValueGroup<kPreparedGroupMatrix>(params, matricesStart, params.size(), local, global, builtins,
                                                  writer.start, out, baseOffset, patchInfo);
    writer.cursor = out;
    writer.Word(GpuProgramParameters::kPreparedRunEnd);
}

void PrepareOverridingValueParameters(const dynamic_array<PreparedValueParameter>& params, uint32_t floatCount,
                                      uint32_t vectorCount, const ShaderPropertySheet& sheet,
                                      GrowingBufferWriter& writer)
{
    for (size_t i = 0; i < params.size(); ++i)
    {
        const PreparedValueParameter& param = params[i];
        const PreparedValueGroup group = GroupOf(i, floatCount, vectorCount);
        const int property = sheet.FindProperty(param.name, kPreparedGroupTypes[group]);
        if (property < 0)
            continue;
        const uint32_t available =
            static_cast<uint32_t>(ShaderPropertySheet::GetArraySize(sheet.GetDescriptor(property)));
        const uint32_t count = std::min(available, ElementCountOf(param));
        writer.Word((count << 16) | static_cast<uint32_t>(i));
        writer.Bytes(sheet.GetValuePtr(property), static_cast<size_t>(count) * kPreparedGroupElementSizes[group]);
    }
    writer.Word(GpuProgramParameters::kPreparedRunEnd);
}

Trexel::FastPropertyName PropertyNameOfText(const char* text)
{
    Trexel::FastPropertyName name;
    name.Init(text);
    return name;
}

// A prepared header holds the element count in 16 bits and a patch point
// in its 16-bit counts: a program's (serialized) array size past that is
// refused.
bool IsPreparableArraySize(const char* name, int arraySize)
{
    if (arraySize >= 0 && arraySize <= kMaxPreparedArraySize)
        return true;
    ErrorString(
        Format("Shader parameter %s has array size %d, outside 0 to %d.", name, arraySize, kMaxPreparedArraySize));
    return false;
}

void InsertIntoNamesSet(PropertyNamesSet* namesSet, Trexel::FastPropertyName name)
{
    if (namesSet != nullptr && !name.IsBuiltin())
        namesSet->insert(name.index);
}
} // namespace

void PropertyNamesSet::insert(int nameIndex)
{
    AutoWriteLockT<ReadWriteSpinLock> lock(m_Lock);
    std::vector<int>::iterator found = std::lower_bound(m_Names.begin(), m_Names.end(), nameIndex);
    if (found == m_Names.end() || *found != nameIndex)
        m_Names.insert(found, nameIndex);
}

// A value parameter goes to its constant buffer, or to the loose values
// when it names none; a constant buffer the program lacks refuses it.
void GpuProgramParameters::AddValueParameter(const ValueParameter& param, const char* name, int constantBufferIndex,
                                             PropertyNamesSet* namesSet)
{
    if (constantBufferIndex >= 0)
    {
        if (static_cast<size_t>(constantBufferIndex) >= m_ConstantBuffers.size())
        {
            ErrorString(Format("Shader parameter %s names constant buffer %d of %d.", name, constantBufferIndex,
                               static_cast<int>(m_ConstantBuffers.size())));
            return;
        }
        m_ConstantBuffers[constantBufferIndex].valueParams.push_back(param);
    }
    else
        m_ValueParams.push_back(param);
    InsertIntoNamesSet(namesSet, param.name);
}

void GpuProgramParameters::AddVectorParam(const char* name, int index, int arraySize, ShaderParamType type,
                                          int dimension, int constantBufferIndex, PropertyNamesSet* namesSet)
{
    if (!IsPreparableArraySize(name, arraySize))
        return;
    const Trexel::FastPropertyName property = PropertyNameOfText(name);
    const ValueParameter param = {property, index, arraySize, type, 1, static_cast<uint8_t>(dimension), 0};
    AddValueParameter(param, name, constantBufferIndex, namesSet);
}

void GpuProgramParameters::AddMatrixParam(const char* name, int index, int arraySize, ShaderParamType type,
                                          int rowCount, int colCount, int constantBufferIndex,
                                          PropertyNamesSet* namesSet)
{
    AddMatrixParamWithFlags(name, index, arraySize, type, rowCount, colCount, constantBufferIndex, kValueParamMatrix,
                            namesSet);
}

void GpuProgramParameters::AddMatrixParamWithFlags(const char* name, int index, int arraySize, ShaderParamType type,
                                                   int rowCount, int colCount, int constantBufferIndex, uint8_t flags,
                                                   PropertyNamesSet* namesSet)
{
    int slot = -1;
    if (IsShaderInstanceMatrixParam(name, &slot))
    {
        RegisterBuiltinMatrixParam(static_cast<ShaderInstanceMatrixParam>(slot), index, rowCount, colCount,
                                   constantBufferIndex, flags);
        if (slot == kShaderInstanceMatM || slot == kShaderInstanceMatInvM)
            return;
    }
    if (!IsPreparableArraySize(name, arraySize))
        return;
    const Trexel::FastPropertyName property = PropertyNameOfText(name);
    const ValueParameter param = {
        property, index, arraySize, type, static_cast<uint8_t>(rowCount), static_cast<uint8_t>(colCount), flags};
    AddValueParameter(param, name, constantBufferIndex, namesSet);
}

void GpuProgramParameters::RegisterBuiltinMatrixParam(ShaderInstanceMatrixParam slot, int index, int rowCount,
                                                      int colCount, int constantBufferIndex, uint8_t flags)
{
    Assert(static_cast<unsigned>(slot) < kShaderInstanceMatCount);
    BuiltinMatrixParamIndex& builtin = m_BuiltinParams[slot];
    builtin.index = index;
    builtin.rowCount = static_cast<int16_t>(rowCount);
    builtin.colCount = static_cast<int16_t>(colCount);
    if (constantBufferIndex >= 0 && static_cast<size_t>(constantBufferIndex) < m_ConstantBuffers.size())
    {
        const ConstantBuffer& cb = m_ConstantBuffers[constantBufferIndex];
        builtin.cbKey = (static_cast<uint32_t>(cb.size) << 16) | static_cast<uint32_t>(cb.name.index);
    }
    builtin.isColumnVectorLayout = (flags & kValueParamColumnVectorLayout) != 0;
}

void GpuProgramParameters::AddTextureParam(const char* name, int index, int samplerIndex, int dimension,
                                           PropertyNamesSet* namesSet)
{
    const Trexel::FastPropertyName property = PropertyNameOfText(name);
    m_TextureParams.push_back(TextureParameter{property, index, samplerIndex, dimension});
    InsertIntoNamesSet(namesSet, property);
}

void GpuProgramParameters::AddTextureParam(const TextureParameter& texture)
{
    m_TextureParams.push_back(texture);
}

void GpuProgramParameters::AddUAVParam(const char* name, int index, int declaredIndex, PropertyNamesSet* namesSet)
{
    const Trexel::FastPropertyName property = PropertyNameOfText(name);
    m_UAVParams.push_back(UAVParameter{property, index, declaredIndex});
    InsertIntoNamesSet(namesSet, property);
}

void GpuProgramParameters::AddBufferParam(const char* name, int index, PropertyNamesSet* namesSet, int word1, int word2)
{
    const Trexel::FastPropertyName property = PropertyNameOfText(name);
    m_BufferParams.push_back(BufferParameter{property, index, word1, word2});
    InsertIntoNamesSet(namesSet, property);
}

void GpuProgramParameters::AddSamplerParam(uint32_t sampler, int bindPoint)
{
    m_Samplers.push_back(SamplerParameter{sampler, bindPoint});
}

void GpuProgramParameters::SetConstantBufferCount(int count)
{
    m_ConstantBuffers.resize(count > 0 ? static_cast<size_t>(count) : 0u);
}

void GpuProgramParameters::UpdatePrepareValuesMaximumBufferSize()
{
    SortValueParameters(m_ValueParams, m_FloatParamCount, m_VectorParamCount, m_MatrixParamCount);
    uint32_t size = PreparedRunSize(m_ValueParams, m_FloatParamCount, m_VectorParamCount);
    for (ConstantBuffer& cb : m_ConstantBuffers)
    {
        SortValueParameters(cb.valueParams, cb.floatCount, cb.vectorCount, cb.matrixCount);
        size += cb.kind != kConstantBufferPrepared ? 4 : PreparedRunSize(cb.valueParams, cb.floatCount, cb.vectorCount);
    }
    size += kPreparedBufferReserve * static_cast<uint32_t>(m_BufferParams.size());
    size += kPreparedTextureRecordSize * static_cast<uint32_t>(m_TextureParams.size());
    size += kPreparedSamplerRecordSize * static_cast<uint32_t>(m_Samplers.size());
    size += 12;
    m_MaxPreparedSize = size;
}

const GpuProgramParameters::TextureParameter* GpuProgramParameters::FindTextureParam(Trexel::FastPropertyName name,
                                                                                     int dimension) const
{
    for (const TextureParameter& texture : m_TextureParams)
        if (texture.name == name && texture.dimension == dimension)
            return &texture;
    return nullptr;
}

void GpuProgramParameters::PrepareValues(const ShaderPropertySheet& localSheet, const ShaderPropertySheet& globalSheet,
                                         const BuiltinShaderParamValues& builtins, dynamic_array<uint8_t>& buffer,
                                         uint32_t baseOffset, GfxPatchInfo* patchInfo, bool* missingTexture) const
{
    // The size bound is what keeps the writes inside the room reserved.
    AssertMsg(m_MaxPreparedSize != 0, "GpuProgramParameters prepared before UpdatePrepareValuesMaximumBufferSize");
    if (m_MaxPreparedSize == 0)
        return;
    const size_t startSize = buffer.size();
    buffer.resize_uninitialized(startSize + m_MaxPreparedSize);
    PreparedBufferWriter writer = {buffer.data() + startSize, buffer.data() + startSize};

    PrepareValueParameters(m_ValueParams, m_FloatParamCount, m_VectorParamCount, localSheet, globalSheet, builtins,
                           writer, baseOffset, patchInfo);
    for (const ConstantBuffer& cb : m_ConstantBuffers)
    {
        if (cb.kind != kConstantBufferPrepared)
            writer.Word(kPreparedRunEnd);
        else
            PrepareValueParameters(cb.valueParams, cb.floatCount, cb.vectorCount, localSheet, globalSheet, builtins,
                                   writer, baseOffset, patchInfo);
    }

    bool missing = false;
    writer.Word(static_cast<uint32_t>(m_TextureParams.size()));
    for (const TextureParameter& texture : m_TextureParams)
    {
        const Trexel::shaderprops::TexEnvLocation location =
            Trexel::shaderprops::GetTexEnv(localSheet, globalSheet, texture.name, texture.dimension, builtins);
        if (patchInfo != nullptr)
        {
            if (location.source == Trexel::shaderprops::kSourceGlobalSheet ||
                location.source == Trexel::shaderprops::kSourceBuiltin)
            {
                Trexel::FastPropertyName name = texture.name;
                if (location.source == Trexel::shaderprops::kSourceBuiltin)
                    name.index = static_cast<int>(static_cast<uint32_t>(location.sourceIndex) |
                                                  Trexel::kFastPropertyBuiltinTexEnv);
                const GfxPatch patch = {baseOffset + writer.Position(),
                                        name,
                                        location.sourceIndex,
                                        texture.index,
                                        static_cast<int16_t>(texture.samplerIndex),
                                        1,
                                        1};
                patchInfo->patches[GfxPatchInfo::kPatchTexture].push_back(patch);
                patchInfo->patchCounts[GfxPatchInfo::kPatchTexture] += 1;
            }
            else if (location.source == Trexel::shaderprops::kSourceNotFound)
                missing = true;
        }
        writer.Word(static_cast<uint32_t>(texture.index));
        writer.Word(static_cast<uint32_t>(texture.samplerIndex));
        writer.Word(location.env.GetPreparedTextureID().m_ID);
    }
    if (missingTexture != nullptr)
        *missingTexture = missing;

    for (size_t j = 0; j < m_BufferParams.size(); ++j)
    {
        const BufferParameter& param = m_BufferParams[j];
        const Trexel::shaderprops::ComputeBufferLocation location =
            Trexel::shaderprops::GetComputeBuffer(localSheet, globalSheet, param.name);
        if (patchInfo != nullptr && IsPatchedSource(location.source))
        {
            const GfxPatch patch = {baseOffset + writer.Position() + 4, param.name, location.sourceIndex, 0, 0, 1, 1};
            patchInfo->patches[GfxPatchInfo::kPatchBuffer].push_back(patch);
            patchInfo->patchCounts[GfxPatchInfo::kPatchBuffer] += 1;
        }
        writer.Word(static_cast<uint32_t>(j));
        writer.Word(location.computeBufferID);
    }
    writer.Word(kPreparedBuffersEnd);

    writer.Word(static_cast<uint32_t>(m_Samplers.size()));
    for (const SamplerParameter& sampler : m_Samplers)
    {
        writer.Word(sampler.sampler);
        writer.Word(static_cast<uint32_t>(sampler.bindPoint));
    }
    Assert(writer.Position() <= m_MaxPreparedSize);
    buffer.resize_uninitialized(startSize + writer.Position());
}

void GpuProgramParameters::PrepareOverridingValues(const ShaderPropertySheet& sheet,
                                                   dynamic_array<uint8_t>& buffer) const
{
    GrowingBufferWriter writer = {buffer};
    PrepareOverridingValueParameters(m_ValueParams, m_FloatParamCount, m_VectorParamCount, sheet, writer);
    for (const ConstantBuffer& cb : m_ConstantBuffers)
    {
        if (cb.kind == kConstantBufferDevice)
            writer.Word(kPreparedRunEnd);
        else
            PrepareOverridingValueParameters(cb.valueParams, cb.floatCount, cb.vectorCount, sheet, writer);
    }

    const size_t countAt = buffer.size();
    writer.Word(0);
    uint32_t written = 0;
    for (const TextureParameter& texture : m_TextureParams)
    {
        const int property = sheet.FindProperty(texture.name, ShaderPropertySheet::kTexEnv);
        if (property < 0)
            continue;
        Trexel::TexEnv env;
        std::memcpy(&env, sheet.GetValuePtr(property), sizeof(env));
        if (!env.m_TextureID.IsValid() ||
            (texture.dimension != Trexel::TexEnv::kDimensionAny && texture.dimension != env.m_TexDim))
            continue;
        writer.Word(static_cast<uint32_t>(texture.index));
        writer.Word(static_cast<uint32_t>(texture.samplerIndex));
        writer.Word(env.GetPreparedTextureID().m_ID);
        ++written;
    }
    writer.SetWord(countAt, written);

    for (size_t j = 0; j < m_BufferParams.size(); ++j)
    {
        const int property = sheet.FindProperty(m_BufferParams[j].name, ShaderPropertySheet::kComputeBuffer);
        if (property < 0)
            continue;
        uint32_t id;
        std::memcpy(&id, sheet.GetValuePtr(property), sizeof(id));
        writer.Word(static_cast<uint32_t>(j));
        writer.Word(id);
    }
    writer.Word(kPreparedBuffersEnd);
    writer.Word(0);
}
