#pragma once

#include <cstdint>
#include <tuple>
#include <utility>

#include "Runtime/BaseClasses/Type.h"
#include "Runtime/Logging/Assertions.h"

// A reference to a value of any type that has a record: the value's type
// and its address (not owned). Default-constructed, it holds nothing.
struct ConstVariantRef
{
    const Kavex::Type* type = nullptr;
    const void* value = nullptr;

    ConstVariantRef() = default;
    template<class T>
    explicit ConstVariantRef(const T& v) : type(TypeOf<T>()), value(&v)
    {
    }

    bool HasValue() const { return type != nullptr; }
    const Kavex::Type* GetType() const { return type; }
    // T must be the referenced value's type.
    template<class T>
    const T& Get() const
    {
        Assert(type == TypeOf<T>());
        return *static_cast<const T*>(value);
    }
};

// The same with a writable value.
struct VariantRef
{
    const Kavex::Type* type = nullptr;
    void* value = nullptr;

    VariantRef() = default;
    template<class T>
    explicit VariantRef(T& v) : type(TypeOf<T>()), value(&v)
    {
    }

    bool HasValue() const { return type != nullptr; }
    const Kavex::Type* GetType() const { return type; }
    template<class T>
    T& Get() const
    {
        Assert(type == TypeOf<T>());
        return *static_cast<T*>(value);
    }
    operator ConstVariantRef() const
    {
        ConstVariantRef ref;
        ref.type = type;
        ref.value = value;
        return ref;
    }
};

namespace Kavex
{
// Position in one type's attribute list.
class TypeAttributesIterator
{
public:
    TypeAttributesIterator(const Type* type, uint32_t index) : m_Type(type), m_Index(index) {}

    const ConstVariantRef* GetCurrent() const { return &m_Type->GetAttribute(m_Index); }
    const ConstVariantRef& operator*() const { return *GetCurrent(); }
    const ConstVariantRef* operator->() const { return GetCurrent(); }
    TypeAttributesIterator& operator++()
    {
        ++m_Index;
        return *this;
    }
    bool operator==(const TypeAttributesIterator& other) const
    {
        return m_Type == other.m_Type && m_Index == other.m_Index;
    }
    bool operator!=(const TypeAttributesIterator& other) const { return !(*this == other); }

private:
    const Type* m_Type;
    uint32_t m_Index;
};

// The attribute list of one type as a range.
class TypeAttributes
{
public:
    TypeAttributes() : m_Type(nullptr), m_Count(0) {}
    TypeAttributes(const Type* type, uint32_t count) : m_Type(type), m_Count(count) {}

    TypeAttributesIterator begin() const { return TypeAttributesIterator(m_Type, 0); }
    TypeAttributesIterator end() const { return TypeAttributesIterator(m_Type, m_Count); }
    uint32_t size() const { return m_Count; }

private:
    const Type* m_Type;
    uint32_t m_Count;
};

inline void Type::GetAttributes(TypeAttributes& out) const
{
    out = TypeAttributes(this, m_Internal.attributeCount);
}

inline const ConstVariantRef& Type::GetAttribute(uint32_t index) const
{
    Assert(index < m_Internal.attributeCount);
    return m_Internal.attributes[index];
}

template<class A>
const A* Type::FindAttribute() const
{
    const Type* wanted = TypeOf<A>();
    for (uint32_t i = 0; i < m_Internal.attributeCount; ++i)
        if (m_Internal.attributes[i].type == wanted)
            return static_cast<const A*>(m_Internal.attributes[i].value);
    return nullptr;
}

// The numbered types (runtime type index order) whose first attribute of
// class A has a value, with that value.
template<class A>
class AllAttributesRange
{
public:
    struct Entry
    {
        const Type* type;
        const A* attribute;
    };

    class iterator
    {
    public:
        explicit iterator(uint32_t index) : m_Index(index) { Settle(); }
        Entry operator*() const
        {
            const Type* type = Type::FindTypeByRuntimeTypeIndex(m_Index);
            return Entry{type, type->template FindAttribute<A>()};
        }
        iterator& operator++()
        {
            ++m_Index;
            Settle();
            return *this;
        }
        bool operator==(const iterator& other) const { return m_Index == other.m_Index; }
        bool operator!=(const iterator& other) const { return m_Index != other.m_Index; }

    private:
        // Moves on to the next type that carries A, or to the end.
        void Settle()
        {
            const uint32_t count = RTTI::ms_runtimeTypes.count;
            while (m_Index < count && RTTI::ms_runtimeTypes.Types[m_Index] != nullptr &&
                   Type::FromRTTI(RTTI::ms_runtimeTypes.Types[m_Index])->template FindAttribute<A>() == nullptr)
                ++m_Index;
            if (m_Index > count)
                m_Index = count;
        }
        uint32_t m_Index;
    };

    iterator begin() const { return iterator(0); }
    iterator end() const { return iterator(RTTI::ms_runtimeTypes.count); }
};
} // namespace Kavex

template<class A>
Kavex::AllAttributesRange<A> GetAllAttributes()
{
    return Kavex::AllAttributesRange<A>();
}

// Gives class T its own attribute list, in declaration order. At namespace
// scope in the class's source file, after the attribute classes:
//   KAVEX_REGISTER_ATTRIBUTES(Mesh, (HasNoReferencesAttribute()));
// Each argument is an expression for one attribute object.
#define KAVEX_REGISTER_ATTRIBUTES(ClassName, ...)                                                       \
    template<>                                                                                          \
    const ConstVariantRef* RegisterAttributes<ClassName>(unsigned long& count)                          \
    {                                                                                                   \
        static const auto s_Attributes = std::make_tuple(__VA_ARGS__);                                  \
        static ConstVariantRef s_List[std::tuple_size<decltype(s_Attributes)>::value];                  \
        KavexAttributeDetail::Fill(s_List, s_Attributes,                                                \
                                   std::make_index_sequence<std::tuple_size<decltype(s_Attributes)>::value>()); \
        count = std::tuple_size<decltype(s_Attributes)>::value;                                         \
        return s_List;                                                                                  \
    }

namespace KavexAttributeDetail
{
template<class Tuple, size_t... I>
void Fill(ConstVariantRef* list, const Tuple& attributes, std::index_sequence<I...>)
{
    ((list[I] = ConstVariantRef(std::get<I>(attributes))), ...);
}
} // namespace KavexAttributeDetail
