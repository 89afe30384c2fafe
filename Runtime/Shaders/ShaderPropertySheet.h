#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

class BuiltinShaderParamValues;

// A typed table of shader property values: floats, vectors, matrices,
// texture environments and compute buffers. One array of names and one of
// descriptors hold the properties as a range per type (in PropertyType
// order), each range sorted by name; the values live in one byte buffer.
// A descriptor holds the value's byte offset in its low 20 bits, the array
// size (1 to 1023) in bits 20 to 29 and the gamma-space mark in bit 30.
//
// This is the least form the device needs to prepare program parameters;
// the shader subsystem completes it (colour-space conversion, hashes,
// serialization). Not thread-safe: one writer, or readers only; the
// reference count alone is atomic.
class ShaderPropertySheet
{
public:
    enum PropertyType
    {
        kFloat = 0,
        kVector = 1,
        kMatrix = 2,
        kTexEnv = 3,
        kComputeBuffer = 4,
        kPropertyTypeCount = 5
    };

    enum : uint32_t
    {
        kValueOffsetMask = 0xFFFFFu,
        kArraySizeShift = 20,
        kArraySizeMask = 0x3FFu,
        kGammaMark = 1u << 30,
        kMaxArraySize = 1023,
        // Offsets fit 20 bits: a property that would end past this is refused.
        kMaxValueBufferSize = kValueOffsetMask + 1
    };

    enum
    {
        kSetGamma = 1 // flags of SetFloat and SetVector
    };

    // Bytes of one element of a type: 4, 16, 64, 20 and 4.
    static uint32_t GetElementSize(PropertyType type);
    static uint32_t GetValueOffset(uint32_t descriptor) { return descriptor & kValueOffsetMask; }
    static int GetArraySize(uint32_t descriptor)
    {
        return static_cast<int>((descriptor >> kArraySizeShift) & kArraySizeMask);
    }

    ShaderPropertySheet();
    // A sheet whose storage, and the sheet itself when it was allocated
    // with KAVEX_NEW under the same label, belong to `label`.
    explicit ShaderPropertySheet(MemLabelId label);
    // A copy holds the same properties and a reference count of its own (1).
    ShaderPropertySheet(const ShaderPropertySheet& other);
    ShaderPropertySheet& operator=(const ShaderPropertySheet& other);

    // References of a shared sheet: 1 after construction. A sheet handed to
    // a device shared carries one more reference until the render thread is
    // done with it; the release that drops the count to 0 deletes the sheet
    // under its label, so only a sheet made with KAVEX_NEW may drop its
    // creator's reference. Atomic: any thread.
    void AddRef() const { Kavex::atomic_retain(&m_RefCount); }
    void Release() const;
    int GetRefCount() const { return atomic_load_explicit(&m_RefCount, Kavex::memory_order_acquire); }
    const MemLabelId& GetMemoryLabel() const { return m_Label; }

    // The flat serialized form: the property count, the six range starts
    // and the value-buffer size (32-bit words), then the names, the
    // descriptors and the value bytes. GetSerializeSize is a multiple of 4
    // and exactly what SerializeTo writes.
    uint32_t GetSerializeSize() const;
    void SerializeTo(uint8_t* destination) const;
    // Replaces this sheet's properties with those serialized in [data,
    // data + size). False (and the sheet empty) when the bytes are not a
    // sheet's serialized form: truncated, ranges out of order or values
    // outside the buffer.
    bool SerializeFromExternal(const uint8_t* data, size_t size);

    // Properties of all types; 0 for an empty sheet.
    int GetPropertyCount() const { return static_cast<int>(m_Names.size()); }
    // The range [begin, end) of a type's properties.
    int GetTypeBegin(PropertyType type) const { return m_TypeBegin[type]; }
    int GetTypeEnd(PropertyType type) const { return m_TypeBegin[type + 1]; }
    Trexel::FastPropertyName GetName(int property) const { return Trexel::FastPropertyName{m_Names[property]}; }
    uint32_t GetDescriptor(int property) const { return m_Descriptors[property]; }
    const uint8_t* GetValueBuffer() const { return m_Values.data(); }
    size_t GetValueBufferSize() const { return m_Values.size(); }
    const void* GetValuePtr(int property) const { return m_Values.data() + GetValueOffset(m_Descriptors[property]); }

    // The property of `type` named `name`, or -1. Inline, since preparing
    // a draw's parameters looks up one or two sheets per value: a probe of
    // the open-addressed table over (name, type), not a search of the
    // sorted range.
    int FindProperty(Trexel::FastPropertyName name, PropertyType type) const
    {
        const uint32_t* table = m_Lookup.data();
        const uint32_t mask = static_cast<uint32_t>(m_Lookup.size()) - 1;
        const int begin = m_TypeBegin[type], end = m_TypeBegin[type + 1];
        for (uint32_t slot = LookupHash(name, type) & mask;; slot = (slot + 1) & mask)
        {
            const uint32_t entry = table[slot];
            if (entry == 0)
                return -1;
            const int property = static_cast<int>(entry - 1);
            if (m_Names[property] == name.index && property >= begin && property < end)
                return property;
        }
    }

    // Add the property with array size 1 when absent, then store the value.
    // The gamma mark is set with kSetGamma (no conversion in this form).
    void SetFloat(Trexel::FastPropertyName name, float value, uint32_t flags = 0);
    void SetVector(Trexel::FastPropertyName name, const Vector4f& value, uint32_t flags = 0);
    void SetMatrix(Trexel::FastPropertyName name, const Matrix4x4f& value);
    // A texture environment holding `texture` of `dimension`.
    void SetTexture(Trexel::FastPropertyName name, TextureID texture, int dimension);
    void SetComputeBuffer(Trexel::FastPropertyName name, uint32_t computeBufferID, uint32_t flags = 0);

    // count 0 does nothing and returns -1. A count above 1023 warns and
    // continues with 1023; an absent property is added with the count as its
    // array size; a present one smaller than the count warns and keeps its
    // size. Copies count elements from `values` (zeros when null) over the
    // start of the property; the rest keeps its values. Returns the
    // property's index, -1 when the value buffer is full (logged).
    int SetArrayProperty(Trexel::FastPropertyName name, PropertyType type, const void* values, int count);

    void Clear();

private:
    // Index of the new property, -1 when its values would not fit.
    int AddProperty(Trexel::FastPropertyName name, PropertyType type, int arraySize);
    int FindOrAddProperty(Trexel::FastPropertyName name, PropertyType type);
    static uint32_t LookupHash(Trexel::FastPropertyName name, PropertyType type)
    {
        // Fibonacci hashing: the top bits of the product spread consecutive
        // name indices, which registration hands out.
        return (static_cast<uint32_t>(name.index) * 5u + static_cast<uint32_t>(type)) * 2654435769u >> 16;
    }
    // Refills the lookup table after properties moved.
    void RebuildLookup();
    void* GetWritableValuePtr(int property) { return m_Values.data() + GetValueOffset(m_Descriptors[property]); }

    MemLabelId m_Label;
    mutable volatile Kavex::atomic_word m_RefCount = 1;
    dynamic_array<int32_t> m_Names;
    dynamic_array<uint32_t> m_Descriptors;
    int m_TypeBegin[kPropertyTypeCount + 1];
    // Open addressing with linear probing: property index + 1 per used
    // slot, 0 free; a power of two, at least twice the properties, so a
    // probe ends at a free slot. Rebuilt when a property is added (rare
    // against the lookups of every draw).
    dynamic_array<uint32_t> m_Lookup;
    dynamic_array<uint8_t> m_Values;
};

namespace Trexel
{
namespace shaderprops
{
// Where a looked-up value comes from.
enum PropertySource
{
    kSourceLocalSheet = 0,
    kSourceGlobalSheet = 1,
    kSourceBuiltin = 2,
    kSourceEmptyName = 3,
    kSourceNotFound = 4 // one element of the default value
};

// A value found for a property name: `count` elements at `data`.
// `sourceIndex` is the byte offset in the sheet's value buffer for a sheet
// source, the built-in index for a built-in, -1 otherwise.
struct PropertyLocation
{
    const void* data;
    int sourceIndex;
    int count;
    PropertySource source;
};

// The value of a plain name (neither built-in nor empty) in the local, then
// the global sheet; false when neither holds it. What the lookups below do
// for such names, inline for the per-draw path.
inline bool FindSheetValue(const ShaderPropertySheet& local, const ShaderPropertySheet& global, FastPropertyName name,
                           ShaderPropertySheet::PropertyType type, PropertyLocation& location)
{
    const ShaderPropertySheet* sheet = &local;
    int property = local.FindProperty(name, type);
    PropertySource source = kSourceLocalSheet;
    if (property < 0)
    {
        sheet = &global;
        property = global.FindProperty(name, type);
        source = kSourceGlobalSheet;
        if (property < 0)
            return false;
    }
    const uint32_t descriptor = sheet->GetDescriptor(property);
    location.data = sheet->GetValuePtr(property);
    location.sourceIndex = static_cast<int>(ShaderPropertySheet::GetValueOffset(descriptor));
    location.count = ShaderPropertySheet::GetArraySize(descriptor);
    location.source = source;
    return true;
}

// The value of `name` among the built-ins (names flagged as built-in: a
// vector built-in also serves a float, with one element), else the local
// then the global sheet. Not found: one element of 0, the zero vector or
// the identity matrix.
PropertyLocation GetFloat(const ShaderPropertySheet& local, const ShaderPropertySheet& global, FastPropertyName name,
                          const BuiltinShaderParamValues& builtins);
PropertyLocation GetVector(const ShaderPropertySheet& local, const ShaderPropertySheet& global, FastPropertyName name,
                           const BuiltinShaderParamValues& builtins);
PropertyLocation GetMatrix(const ShaderPropertySheet& local, const ShaderPropertySheet& global, FastPropertyName name,
                           const BuiltinShaderParamValues& builtins);

// A texture environment found for a texture parameter; the environment is
// copied (the default environment of the dimension when none is found).
struct TexEnvLocation
{
    TexEnv env;
    int sourceIndex;
    PropertySource source;
};

// A sheet's texture matches when its texture is set and `dimension` is
// TexEnv::kDimensionAny or the texture's dimension.
TexEnvLocation GetTexEnv(const ShaderPropertySheet& local, const ShaderPropertySheet& global, FastPropertyName name,
                         int dimension, const BuiltinShaderParamValues& builtins);

struct ComputeBufferLocation
{
    uint32_t computeBufferID; // 0 when not found
    int sourceIndex;
    PropertySource source;
};

ComputeBufferLocation GetComputeBuffer(const ShaderPropertySheet& local, const ShaderPropertySheet& global,
                                       FastPropertyName name);
} // namespace shaderprops
} // namespace Trexel
