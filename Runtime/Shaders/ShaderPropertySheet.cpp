#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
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

ShaderPropertySheet::ShaderPropertySheet()
{
    std::fill(m_TypeBegin, m_TypeBegin + kPropertyTypeCount + 1, 0);
    RebuildLookup();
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
