#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Logging/Assertions.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Format.h"

namespace
{
const uint32_t kSheetElementSizes[ShaderPropertySheet::kPropertyTypeCount] = {4, 16, 64, sizeof(Trexel::TexEnv), 4};

const size_t kMinLookupSize = 8;

const float kSheetDefaultFloat = 0.0f;
const Vector4f kSheetDefaultVector(0.0f, 0.0f, 0.0f, 0.0f);
} // namespace

uint32_t ShaderPropertySheet::GetElementSize(PropertyType type)
{
    return kSheetElementSizes[type];
}

ShaderPropertySheet::ShaderPropertySheet() : ShaderPropertySheet(kMemShader) {}

ShaderPropertySheet::ShaderPropertySheet(MemLabelId label) :
    m_Label(label), m_Names(label), m_Descriptors(label), m_Lookup(label), m_Values(label)
{
    std::fill(m_TypeBegin, m_TypeBegin + kPropertyTypeCount + 1, 0);
    RebuildLookup();
}

ShaderPropertySheet::ShaderPropertySheet(const ShaderPropertySheet& other) :
    m_Label(other.m_Label),
    m_Names(other.m_Names, other.m_Label),
    m_Descriptors(other.m_Descriptors, other.m_Label),
    m_Lookup(other.m_Lookup, other.m_Label),
    m_Values(other.m_Values, other.m_Label)
{
    std::copy(other.m_TypeBegin, other.m_TypeBegin + kPropertyTypeCount + 1, m_TypeBegin);
}

ShaderPropertySheet& ShaderPropertySheet::operator=(const ShaderPropertySheet& other)
{
    if (this == &other)
        return *this;
    m_Names = other.m_Names;
    m_Descriptors = other.m_Descriptors;
    m_Lookup = other.m_Lookup;
    m_Values = other.m_Values;
    std::copy(other.m_TypeBegin, other.m_TypeBegin + kPropertyTypeCount + 1, m_TypeBegin);
    return *this;
}

void ShaderPropertySheet::Release() const
{
    if (!Kavex::atomic_release(&m_RefCount))
        return;
    const MemLabelId label = m_Label;
    KAVEX_DELETE(const_cast<ShaderPropertySheet*>(this), label);
}

namespace
{
// Words before the names in the serialized form: the property count, the
// range starts of the five types and their end, the value-buffer size.
const uint32_t kSerializedHeaderWords = 1 + ShaderPropertySheet::kPropertyTypeCount + 1 + 1;

void PutWord(uint8_t*& out, uint32_t word)
{
    std::memcpy(out, &word, 4);
    out += 4;
}

uint32_t GetWord(const uint8_t*& in)
{
    uint32_t word;
    std::memcpy(&word, in, 4);
    in += 4;
    return word;
}
} // namespace

uint32_t ShaderPropertySheet::GetSerializeSize() const
{
    const uint32_t valueBytes = (static_cast<uint32_t>(m_Values.size()) + 3u) & ~3u;
    return 4u * kSerializedHeaderWords + 8u * static_cast<uint32_t>(m_Names.size()) + valueBytes;
}

void ShaderPropertySheet::SerializeTo(uint8_t* destination) const
{
    Assert(destination != nullptr);
    uint8_t* out = destination;
    PutWord(out, static_cast<uint32_t>(m_Names.size()));
    for (int type = 0; type <= kPropertyTypeCount; ++type)
        PutWord(out, static_cast<uint32_t>(m_TypeBegin[type]));
    PutWord(out, static_cast<uint32_t>(m_Values.size()));
    if (!m_Names.empty())
    {
        std::memcpy(out, m_Names.data(), 4 * m_Names.size());
        out += 4 * m_Names.size();
        std::memcpy(out, m_Descriptors.data(), 4 * m_Descriptors.size());
        out += 4 * m_Descriptors.size();
    }
    if (!m_Values.empty())
        std::memcpy(out, m_Values.data(), m_Values.size());
    // The padding to the word is zero, so equal sheets give equal bytes.
    const size_t padding = GetSerializeSize() - static_cast<size_t>(out + m_Values.size() - destination);
    std::memset(out + m_Values.size(), 0, padding);
}

bool ShaderPropertySheet::SerializeFromExternal(const uint8_t* data, size_t size)
{
    Clear();
    if (data == nullptr || size < 4u * kSerializedHeaderWords)
        return false;
    const uint8_t* in = data;
    const uint32_t count = GetWord(in);
    int typeBegin[kPropertyTypeCount + 1];
    for (int type = 0; type <= kPropertyTypeCount; ++type)
        typeBegin[type] = static_cast<int>(GetWord(in));
    const uint32_t valueSize = GetWord(in);
    bool valid = typeBegin[0] == 0 && static_cast<uint32_t>(typeBegin[kPropertyTypeCount]) == count &&
                 valueSize <= kMaxValueBufferSize && count <= kMaxValueBufferSize / 4 &&
                 size >= 4u * kSerializedHeaderWords + 8u * static_cast<size_t>(count) + valueSize;
    for (int type = 0; valid && type < kPropertyTypeCount; ++type)
        valid = typeBegin[type] >= 0 && typeBegin[type] <= typeBegin[type + 1];
    if (!valid)
        return false;
    m_Names.resize_uninitialized(count);
    m_Descriptors.resize_uninitialized(count);
    if (count != 0)
    {
        std::memcpy(m_Names.data(), in, 4u * count);
        in += 4u * count;
        std::memcpy(m_Descriptors.data(), in, 4u * count);
        in += 4u * count;
    }
    for (int type = 0; valid && type < kPropertyTypeCount; ++type)
        for (int property = typeBegin[type]; valid && property < typeBegin[type + 1]; ++property)
        {
            const uint32_t descriptor = m_Descriptors[property];
            const uint32_t elements = static_cast<uint32_t>(GetArraySize(descriptor));
            valid = elements >= 1 && GetValueOffset(descriptor) + elements * kSheetElementSizes[type] <= valueSize;
        }
    if (!valid)
    {
        Clear();
        return false;
    }
    m_Values.resize_uninitialized(valueSize);
    if (valueSize != 0)
        std::memcpy(m_Values.data(), in, valueSize);
    std::copy(typeBegin, typeBegin + kPropertyTypeCount + 1, m_TypeBegin);
    RebuildLookup();
    return true;
}

void ShaderPropertySheet::Clear()
{
    m_Names.clear();
    m_Descriptors.clear();
    m_Values.clear();
    std::fill(m_TypeBegin, m_TypeBegin + kPropertyTypeCount + 1, 0);
    RebuildLookup();
}

void ShaderPropertySheet::RebuildLookup()
{
    size_t size = kMinLookupSize;
    while (size < 2 * m_Names.size() + 1)
        size *= 2;
    m_Lookup.resize_uninitialized(size);
    std::fill(m_Lookup.begin(), m_Lookup.end(), 0u);
    const uint32_t mask = static_cast<uint32_t>(size) - 1;
    for (int type = 0; type < kPropertyTypeCount; ++type)
        for (int property = m_TypeBegin[type]; property < m_TypeBegin[type + 1]; ++property)
        {
            uint32_t slot = LookupHash(GetName(property), static_cast<PropertyType>(type)) & mask;
            while (m_Lookup[slot] != 0)
                slot = (slot + 1) & mask;
            m_Lookup[slot] = static_cast<uint32_t>(property) + 1;
        }
}

int ShaderPropertySheet::AddProperty(Trexel::FastPropertyName name, PropertyType type, int arraySize)
{
    const size_t offset = m_Values.size();
    const size_t bytes = static_cast<size_t>(arraySize) * kSheetElementSizes[type];
    if (offset + bytes > kMaxValueBufferSize)
    {
        ErrorString(Format("Property (%s) does not fit the property sheet's %u bytes of values.", name.GetName(),
                           static_cast<unsigned>(kMaxValueBufferSize)));
        return -1;
    }
    m_Values.resize_initialized(offset + bytes, 0, kResizeDouble);

    const int32_t* first = m_Names.data() + m_TypeBegin[type];
    const int32_t* last = m_Names.data() + m_TypeBegin[type + 1];
    const int position = static_cast<int>(std::lower_bound(first, last, name.index) - m_Names.data());
    m_Names.insert(m_Names.begin() + position, name.index);
    m_Descriptors.insert(m_Descriptors.begin() + position,
                         static_cast<uint32_t>(offset) | (static_cast<uint32_t>(arraySize) << kArraySizeShift));
    for (int t = type + 1; t <= kPropertyTypeCount; ++t)
        ++m_TypeBegin[t];
    RebuildLookup();
    return position;
}

int ShaderPropertySheet::FindOrAddProperty(Trexel::FastPropertyName name, PropertyType type)
{
    const int found = FindProperty(name, type);
    return found >= 0 ? found : AddProperty(name, type, 1);
}

void ShaderPropertySheet::SetFloat(Trexel::FastPropertyName name, float value, uint32_t flags)
{
    const int property = FindOrAddProperty(name, kFloat);
    if (property < 0)
        return;
    if (flags & kSetGamma)
        m_Descriptors[property] |= kGammaMark;
    std::memcpy(GetWritableValuePtr(property), &value, sizeof(value));
}

void ShaderPropertySheet::SetVector(Trexel::FastPropertyName name, const Vector4f& value, uint32_t flags)
{
    const int property = FindOrAddProperty(name, kVector);
    if (property < 0)
        return;
    if (flags & kSetGamma)
        m_Descriptors[property] |= kGammaMark;
    std::memcpy(GetWritableValuePtr(property), &value, sizeof(value));
}

void ShaderPropertySheet::SetMatrix(Trexel::FastPropertyName name, const Matrix4x4f& value)
{
    const int property = FindOrAddProperty(name, kMatrix);
    if (property >= 0)
        std::memcpy(GetWritableValuePtr(property), value.m_Data, sizeof(value.m_Data));
}

void ShaderPropertySheet::SetTexture(Trexel::FastPropertyName name, TextureID texture, int dimension)
{
    const int property = FindOrAddProperty(name, kTexEnv);
    if (property < 0)
        return;
    Trexel::TexEnv env;
    env.m_TextureID = texture;
    env.m_TexDim = dimension;
    std::memcpy(GetWritableValuePtr(property), &env, sizeof(env));
}

void ShaderPropertySheet::SetComputeBuffer(Trexel::FastPropertyName name, uint32_t computeBufferID, uint32_t)
{
    const int property = FindOrAddProperty(name, kComputeBuffer);
    if (property >= 0)
        std::memcpy(GetWritableValuePtr(property), &computeBufferID, sizeof(computeBufferID));
}

int ShaderPropertySheet::SetArrayProperty(Trexel::FastPropertyName name, PropertyType type, const void* values,
                                          int count)
{
    if (count <= 0)
        return -1;
    if (count > static_cast<int>(kMaxArraySize))
    {
        WarningString(Format("Property (%s) exceeds maximum allowed array size (%d). Cap to (%d).", name.GetName(),
                             count, static_cast<int>(kMaxArraySize)));
        count = static_cast<int>(kMaxArraySize);
    }
    int property = FindProperty(name, type);
    if (property < 0)
    {
        property = AddProperty(name, type, count);
        if (property < 0)
            return -1;
    }
    else
    {
        const int size = GetArraySize(m_Descriptors[property]);
        if (size < count)
        {
            WarningString(Format("Property (%s) exceeds previous array size (%d vs %d). Cap to previous size.",
                                 name.GetName(), count, size));
            count = size;
        }
    }
    const size_t bytes = static_cast<size_t>(count) * kSheetElementSizes[type];
    if (values != nullptr)
        std::memcpy(GetWritableValuePtr(property), values, bytes);
    else
        std::memset(GetWritableValuePtr(property), 0, bytes);
    return property;
}

namespace Trexel
{
namespace shaderprops
{
namespace
{
PropertyLocation DefaultLocation(const void* value, FastPropertyName name)
{
    return PropertyLocation{value, -1, 1, name.IsEmpty() ? kSourceEmptyName : kSourceNotFound};
}
} // namespace

PropertyLocation GetFloat(const ShaderPropertySheet& local, const ShaderPropertySheet& global, FastPropertyName name,
                          const BuiltinShaderParamValues& builtins)
{
    if (name.IsBuiltinVector())
        return PropertyLocation{&builtins.GetVectorParam(static_cast<BuiltinShaderVectorParam>(name.BuiltinIndex())).x,
                                name.BuiltinIndex(), 1, kSourceBuiltin};
    PropertyLocation location;
    if (!name.IsBuiltin() && !name.IsEmpty() &&
        FindSheetValue(local, global, name, ShaderPropertySheet::kFloat, location))
        return location;
    return DefaultLocation(&kSheetDefaultFloat, name);
}

PropertyLocation GetVector(const ShaderPropertySheet& local, const ShaderPropertySheet& global, FastPropertyName name,
                           const BuiltinShaderParamValues& builtins)
{
    if (name.IsBuiltinVector())
    {
        const BuiltinShaderVectorParam param = static_cast<BuiltinShaderVectorParam>(name.BuiltinIndex());
        return PropertyLocation{&builtins.GetVectorParam(param), name.BuiltinIndex(),
                                GetBuiltinVectorParamArraySize(param), kSourceBuiltin};
    }
    PropertyLocation location;
    if (!name.IsBuiltin() && !name.IsEmpty() &&
        FindSheetValue(local, global, name, ShaderPropertySheet::kVector, location))
        return location;
    return DefaultLocation(&kSheetDefaultVector, name);
}

PropertyLocation GetMatrix(const ShaderPropertySheet& local, const ShaderPropertySheet& global, FastPropertyName name,
                           const BuiltinShaderParamValues& builtins)
{
    if (name.IsBuiltinMatrix())
    {
        const BuiltinShaderMatrixParam param = static_cast<BuiltinShaderMatrixParam>(name.BuiltinIndex());
        return PropertyLocation{&builtins.GetMatrixParam(param), name.BuiltinIndex(),
                                GetBuiltinMatrixParamArraySize(param), kSourceBuiltin};
    }
    PropertyLocation location;
    if (!name.IsBuiltin() && !name.IsEmpty() &&
        FindSheetValue(local, global, name, ShaderPropertySheet::kMatrix, location))
        return location;
    return DefaultLocation(&Matrix4x4f::identity, name);
}

TexEnvLocation GetTexEnv(const ShaderPropertySheet& local, const ShaderPropertySheet& global, FastPropertyName name,
                         int dimension, const BuiltinShaderParamValues& builtins)
{
    if (name.IsBuiltinTexEnv())
        return TexEnvLocation{builtins.GetTexEnvParam(static_cast<BuiltinShaderTexEnvParam>(name.BuiltinIndex())),
                              name.BuiltinIndex(), kSourceBuiltin};
    if (!name.IsBuiltin() && !name.IsEmpty())
    {
        const ShaderPropertySheet* sheets[2] = {&local, &global};
        for (int s = 0; s < 2; ++s)
        {
            const int property = sheets[s]->FindProperty(name, ShaderPropertySheet::kTexEnv);
            if (property < 0)
                continue;
            TexEnv env;
            std::memcpy(&env, sheets[s]->GetValuePtr(property), sizeof(env));
            if (!env.m_TextureID.IsValid() || (dimension != TexEnv::kDimensionAny && dimension != env.m_TexDim))
                continue;
            const int offset =
                static_cast<int>(ShaderPropertySheet::GetValueOffset(sheets[s]->GetDescriptor(property)));
            return TexEnvLocation{env, offset, s == 0 ? kSourceLocalSheet : kSourceGlobalSheet};
        }
    }
    return TexEnvLocation{builtintex::GetDefaultTexEnv(dimension), -1,
                          name.IsEmpty() ? kSourceEmptyName : kSourceNotFound};
}

ComputeBufferLocation GetComputeBuffer(const ShaderPropertySheet& local, const ShaderPropertySheet& global,
                                       FastPropertyName name)
{
    PropertyLocation location;
    if (!name.IsEmpty() && FindSheetValue(local, global, name, ShaderPropertySheet::kComputeBuffer, location))
    {
        uint32_t id;
        std::memcpy(&id, location.data, sizeof(id));
        return ComputeBufferLocation{id, location.sourceIndex, location.source};
    }
    return ComputeBufferLocation{0, -1, name.IsEmpty() ? kSourceEmptyName : kSourceNotFound};
}
} // namespace shaderprops
} // namespace Trexel
