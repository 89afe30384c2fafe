#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "Runtime/Containers/ConstantString.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/TransferMetaFlags.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

// What a transfer is doing, shared by all transfer kinds.
enum TransferInstructionFlags : uint32_t
{
    kNoTransferInstructionFlags = 0,
    // References are read from and written to a serialized file (instance
    // IDs become file-local identifiers).
    kReadWriteFromSerializedFile = 1u << 0,
    // The links between game objects and their components are skipped.
    kSkipGameObjectComponentLinks = 1u << 14,
    // Passed on to the preallocation of referenced objects.
    kThreadedSerialization = 1u << 23
};

// Meta flag of a node after which the stream is aligned to 4 bytes.
const uint32_t kAlignBytesFlag = 1u << 14;

// The type name of a value as type trees and tolerant readers see it.
template<class T, class = void>
struct SerializeTypeName
{
    static const char* Get() { return T::GetTypeString(); }
};
#define KAVEX_SERIALIZE_BASIC_TYPE(Type, Name)   \
    template<>                                   \
    struct SerializeTypeName<Type>               \
    {                                            \
        static const char* Get() { return Name; } \
    }
KAVEX_SERIALIZE_BASIC_TYPE(bool, "bool");
KAVEX_SERIALIZE_BASIC_TYPE(char, "char");
KAVEX_SERIALIZE_BASIC_TYPE(int8_t, "SInt8");
KAVEX_SERIALIZE_BASIC_TYPE(uint8_t, "UInt8");
KAVEX_SERIALIZE_BASIC_TYPE(int16_t, "SInt16");
KAVEX_SERIALIZE_BASIC_TYPE(uint16_t, "UInt16");
KAVEX_SERIALIZE_BASIC_TYPE(int32_t, "int");
KAVEX_SERIALIZE_BASIC_TYPE(uint32_t, "unsigned int");
KAVEX_SERIALIZE_BASIC_TYPE(long, "SInt64");
KAVEX_SERIALIZE_BASIC_TYPE(unsigned long, "UInt64");
KAVEX_SERIALIZE_BASIC_TYPE(long long, "SInt64");
KAVEX_SERIALIZE_BASIC_TYPE(unsigned long long, "UInt64");
KAVEX_SERIALIZE_BASIC_TYPE(float, "float");
KAVEX_SERIALIZE_BASIC_TYPE(double, "double");
KAVEX_SERIALIZE_BASIC_TYPE(core::string, "string");
#undef KAVEX_SERIALIZE_BASIC_TYPE
template<class T>
struct SerializeTypeName<T, std::enable_if_t<std::is_enum<T>::value>>
{
    static const char* Get() { return "int"; }
};
template<class A, class B>
struct SerializeTypeName<std::pair<A, B>>
{
    static const char* Get() { return "pair"; }
};

// A constant string travels as the string it holds.
template<>
struct SerializeTypeName<ConstantString>
{
    static const char* Get() { return "string"; }
};

// Numbers, booleans and enums travel as their bytes.
template<class T>
struct IsBasicTransferType
    : std::integral_constant<bool, std::is_arithmetic<T>::value || std::is_enum<T>::value>
{
};

template<class T>
struct IsSTLStyleArray : std::false_type
{
};
template<class T, class A>
struct IsSTLStyleArray<std::vector<T, A>> : std::true_type
{
};
template<class T>
struct IsSTLStyleArray<dynamic_array<T>> : std::true_type
{
};

// Empties a container that is being read and gives it count
// value-initialised elements.
template<class T, class A>
void ResizeTransferredContainer(std::vector<T, A>& data, size_t count)
{
    data.clear();
    data.resize(count);
}
template<class T>
void ResizeTransferredContainer(dynamic_array<T>& data, size_t count)
{
    data.clear();
    data.resize_initialized(count, T());
}

// State every transfer kind keeps: instruction flags, the version the
// current record declares, and the meta flags of the field being transferred.
class TransferBase
{
public:
    explicit TransferBase(uint32_t flags = kNoTransferInstructionFlags) : m_Flags(flags) {}

    uint32_t GetFlags() const { return m_Flags; }
    void SetFlags(uint32_t flags) { m_Flags = flags; }
    // References are converted to and from file-local identifiers.
    bool NeedsInstanceIDRemapping() const { return (m_Flags & kReadWriteFromSerializedFile) != 0; }

    // Data is always of the current version here: nothing older is stored.
    void SetVersion(int version) { m_Version = version; }
    int GetVersion() const { return m_Version; }
    bool IsVersionSmallerOrEqual(int) const { return false; }
    bool IsOldVersion(int) const { return false; }
    bool IsCurrentVersion() const { return true; }

    void AddMetaFlag(uint32_t flags) { m_MetaFlags |= flags; }
    void PushMetaFlag(uint32_t flags)
    {
        m_MetaFlagStack.push_back(m_MetaFlags);
        m_MetaFlags |= flags;
    }
    void PopMetaFlag()
    {
        m_MetaFlags = m_MetaFlagStack.back();
        m_MetaFlagStack.resize_uninitialized(m_MetaFlagStack.size() - 1);
    }
    uint32_t GetMetaFlags() const { return m_MetaFlags; }

    static constexpr bool IsRemapPPtrTransfer() { return false; }
    static constexpr bool IsTypeTreeTransfer() { return false; }
    static constexpr bool IsSafeBinaryRead() { return false; }

protected:
    uint32_t m_Flags;
    int m_Version = 1;
    uint32_t m_MetaFlags = 0;
    dynamic_array<uint32_t> m_MetaFlagStack{kMemSerialization};
};
