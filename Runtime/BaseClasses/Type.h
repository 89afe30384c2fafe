#pragma once

#include <cstdint>
#include <iosfwd>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/ObjectCreationMode.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

class Object;
struct ConstVariantRef;

namespace Kavex
{
class Type;
class TypeAttributes;
} // namespace Kavex

// The record of one class: what the registry knows about it. Records are
// plain, statically initialised and never copied after registration, so
// the identity of a type is the address of its record.
//
// Runtime type indices number the registered classes depth first (a class,
// then each child's whole subtree with siblings in name order), so a class
// and all its descendants are one range [typeIndex, typeIndex +
// descendantCount) and the derivation test is one subtraction and one
// unsigned comparison.
struct RTTI
{
    typedef Object* FactoryFunction(MemLabelId label, ObjectCreationMode mode);

    // typeIndex of every type the index build has not numbered (stripped
    // types and deserialization stubs stay so for ever).
    static constexpr uint32_t DefaultTypeIndex = 0x80000000u;
    // Slots of the runtime type array: no build numbers more types.
    static constexpr uint32_t kMaxRuntimeTypeCount = 1024;

    struct DerivedFromInfo
    {
        uint32_t typeIndex;
        uint32_t descendantCount; // the type itself included; 0 while unnumbered
    };

    const RTTI* base;         // direct base class; null for a root
    FactoryFunction* factory; // null for stripped types, non-object types and stubs
    const char* className;    // static text, never null
    const char* classNamespace;
    int32_t persistentTypeID; // -1: none
    int32_t size;             // bytes of one instance; -1 when unknown
    DerivedFromInfo derivedFromInfo;
    bool isAbstract;
    bool isSealed;
    bool isEditorOnly;
    bool isStripped;
    const ConstVariantRef* attributes; // static list, not owned
    uint32_t attributeCount;

    // Slot i holds the type whose runtime type index is i; slots below count
    // are all set after the index build.
    struct RuntimeTypeArray
    {
        uint32_t count;
        RTTI* Types[kMaxRuntimeTypeCount];
    };
    // The engine's array, filled by the global registry's index build.
    static RuntimeTypeArray ms_runtimeTypes;

    // type is base or below it. A stripped type or a stub derives from
    // nothing, not even itself.
    static bool IsDerivedFrom(const RTTI* type, const RTTI* base)
    {
        return type->derivedFromInfo.typeIndex - base->derivedFromInfo.typeIndex <
               base->derivedFromInfo.descendantCount;
    }
};

// The content of a record no registration has filled.
#define KAVEX_UNREGISTERED_RTTI                                                                              \
    {                                                                                                        \
        nullptr, nullptr, "[UNREGISTERED]", "", -1, -1, {RTTI::DefaultTypeIndex, 0}, false, false, false, false, \
            nullptr, 0                                                                                       \
    }

// The one record of class T. Constant-initialised, so it exists before any
// static constructor runs, and T may be an incomplete class.
template<class T>
struct TypeInfoContainer
{
    static RTTI rtti;
};
template<class T>
RTTI TypeInfoContainer<T>::rtti = KAVEX_UNREGISTERED_RTTI;

namespace Kavex
{
// The public handle of a type record: the record is its only member, so a
// Type* and the RTTI* of one type are the same address.
class Type
{
public:
    enum CaseSensitivityOptions
    {
        kCaseSensitive = 0,
        kCaseInsensitive = 1
    };
    enum TypeFilterOptions
    {
        kBothAbstractAndNonAbstract = 0,
        kOnlyNonAbstract = 1
    };

    // Lookups in the global registry. Null when nothing matches; stripped
    // types are never found by name.
    static const Type* FindTypeByName(const char* name, CaseSensitivityOptions options = kCaseSensitive);
    static const Type* FindTypeByPersistentTypeID(int persistentTypeID);
    // The record standing for an ID this build has no class for; one per
    // ID for the life of the process, named "[UNREGISTERED]".
    static const Type* GetDeserializationStubForPersistentTypeID(int persistentTypeID);
    // The numbered type of a runtime type index; null past the last one.
    static const Type* FindTypeByRuntimeTypeIndex(uint32_t index)
    {
        return index < RTTI::ms_runtimeTypes.count ? FromRTTI(RTTI::ms_runtimeTypes.Types[index]) : nullptr;
    }

    // Appends this type and every type below it in runtime type index order.
    void FindAllDerivedClasses(dynamic_array<const Type*>& result,
                               TypeFilterOptions options = kBothAbstractAndNonAbstract) const;

    const char* GetName() const { return m_Internal.className; }
    const char* GetNamespace() const { return m_Internal.classNamespace; }
    int GetPersistentTypeID() const { return m_Internal.persistentTypeID; }
    int GetSize() const { return m_Internal.size; }
    const Type* GetBaseClass() const { return FromRTTI(m_Internal.base); }
    RTTI::FactoryFunction* GetFactory() const { return m_Internal.factory; }
    uint32_t GetRuntimeTypeIndex() const { return m_Internal.derivedFromInfo.typeIndex; }
    uint32_t GetDescendantCount() const { return m_Internal.derivedFromInfo.descendantCount; }
    bool IsAbstract() const { return m_Internal.isAbstract; }
    bool IsSealed() const { return m_Internal.isSealed; }
    bool IsEditorOnly() const { return m_Internal.isEditorOnly; }
    bool IsStripped() const { return m_Internal.isStripped; }
    bool IsDerivedFrom(const Type* base) const { return RTTI::IsDerivedFrom(&m_Internal, &base->m_Internal); }
    template<class T>
    bool IsDerivedFrom() const;

    // Attributes (static list of the class, in declaration order).
    void GetAttributes(TypeAttributes& out) const;
    uint32_t GetAttributeCount() const { return m_Internal.attributeCount; }
    // index must be below GetAttributeCount().
    const ConstVariantRef& GetAttribute(uint32_t index) const;
    // The first attribute of class A, or null; only the first entry of A counts.
    template<class A>
    const A* FindAttribute() const;

    const RTTI* GetRTTI() const { return &m_Internal; }
    static const Type* FromRTTI(const RTTI* rtti) { return reinterpret_cast<const Type*>(rtti); }

    Type() = delete;
    Type(const Type&) = delete;
    Type& operator=(const Type&) = delete;

private:
    RTTI m_Internal;
};
static_assert(sizeof(Type) == sizeof(RTTI), "a type handle is exactly its record");

// "<null type>" for null; "Namespace::Name", or "Name" without a namespace.
std::ostream& operator<<(std::ostream& stream, const Type* type);
} // namespace Kavex

// The type record of class T (registered or not).
template<class T>
inline const Kavex::Type* TypeOf()
{
    return Kavex::Type::FromRTTI(&TypeInfoContainer<T>::rtti);
}

template<class T>
inline bool Kavex::Type::IsDerivedFrom() const
{
    return IsDerivedFrom(TypeOf<T>());
}
