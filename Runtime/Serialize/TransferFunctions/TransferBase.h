#pragma once

#include <cstdint>
#include <map>
#include <type_traits>
#include <utility>
#include <vector>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/ConstantString.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/TransferMetaFlags.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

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

// Containers stored as a count followed by their elements: std::vector,
// dynamic_array, and any other array-like type with value_type, size(),
// data(), begin()/end() and resize(count) (a fixed word array that clamps
// what it takes). Strings are not arrays here: they have their own rule.
template<class T, class = void>
struct HasFixedArrayInterface : std::false_type
{
};
template<class T>
struct HasFixedArrayInterface<T, std::void_t<typename T::value_type, decltype(std::declval<T&>().size()),
                                             decltype(std::declval<T&>().data()),
                                             decltype(std::declval<T&>().begin()), decltype(std::declval<T&>().end()),
                                             decltype(std::declval<T&>().resize(size_t()))>>
    : std::integral_constant<bool, !std::is_same<T, core::string>::value>
{
};
template<class T>
struct IsSTLStyleArray : HasFixedArrayInterface<T>
{
};
template<class T, class A>
struct IsSTLStyleArray<std::vector<T, A>> : std::true_type
{
};
template<class T, size_t kAlign>
struct IsSTLStyleArray<dynamic_array<T, kAlign>> : std::true_type
{
};

// Maps stored as a pair count followed by key and value of every pair.
template<class T>
struct IsSTLStyleMap : std::false_type
{
};
template<class K, class V, class C, class A>
struct IsSTLStyleMap<std::map<K, V, C, A>> : std::true_type
{
};

// Empties a container that is being read and gives it count
// value-initialised elements (a fixed array may take fewer).
template<class T, class A>
void ResizeTransferredContainer(std::vector<T, A>& data, size_t count)
{
    data.clear();
    data.resize(count);
}
template<class T, size_t kAlign>
void ResizeTransferredContainer(dynamic_array<T, kAlign>& data, size_t count)
{
    data.clear();
    data.resize_initialized(count, T());
}
template<class Container>
void ResizeTransferredContainer(Container& data, size_t count)
{
    data.resize(count);
}

// The build target a writer writes for; the player always passes -2, 0, 0
// and nothing reads the values.
struct BuildTargetSelection
{
    int32_t platform = -2;
    int32_t subTarget = 0;
    int32_t extendedPlatform = 0;
    static BuildTargetSelection NoTarget() { return BuildTargetSelection(); }
};
// What an editor's build would pass to a writer; the player keeps nothing.
struct BuildUsageTag
{
};
struct GlobalBuildData
{
};

// State every transfer kind keeps: the instruction flags of the run, the
// caller's context pointer, the label that containers receiving storage
// while being read take, the version the current record declares, and the
// meta flags of the field being transferred.
class TransferBase
{
public:
    explicit TransferBase(uint32_t flags = kTransferNone) : m_Flags(flags) {}

    uint32_t GetFlags() const { return m_Flags; }
    void SetFlags(uint32_t flags) { m_Flags = flags; }
    // The caller's context; null after construction and Init.
    void* GetUserData() const { return m_UserData; }
    void SetUserData(void* userData) { m_UserData = userData; }
    // Containers without storage take this label before they are resized
    // by a read.
    MemLabelId GetMemoryLabel() const { return m_MemLabel; }
    void SetMemoryLabel(MemLabelId label) { m_MemLabel = label; }
    // References are converted to and from file-local identifiers.
    bool NeedsInstanceIDRemapping() const { return (m_Flags & kTransferFromSerializedFile) != 0; }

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
    void* m_UserData = nullptr;
    MemLabelId m_MemLabel = kMemDefault;
    int m_Version = 1;
    uint32_t m_MetaFlags = 0;
    dynamic_array<uint32_t> m_MetaFlagStack{kMemSerialization};
};
