#pragma once

#include <type_traits>

#include "Runtime/Utilities/NonCopyable.h"

// Compile-time questions about a type, for templates that choose code paths
// by them. Each compiles for every type, void and function types included.

namespace type_utilities_detail
{
template<typename MemberPointer>
struct MemberClass
{
    typedef void type;
};
template<typename R, typename C, typename... A>
struct MemberClass<R (C::*)(A...)>
{
    typedef C type;
};
template<typename R, typename C, typename... A>
struct MemberClass<R (C::*)(A...) const>
{
    typedef C type;
};

// An operator== that is named by T but declared in a base class has a
// member pointer of the base's type, so only T's own operator counts.
template<typename T, typename = void>
struct SingleOwnEquals : std::false_type
{
};
template<typename T>
struct SingleOwnEquals<T, std::void_t<decltype(&T::operator==)>>
    : std::is_same<typename MemberClass<decltype(&T::operator==)>::type, T>
{
};

// With several overloads the address is ambiguous; look for the usual form.
template<typename T, typename = void>
struct ConstRefOwnEquals : std::false_type
{
};
template<typename T>
struct ConstRefOwnEquals<T, std::void_t<decltype(static_cast<bool (T::*)(const T&) const>(&T::operator==))>>
    : std::true_type
{
};
} // namespace type_utilities_detail

template<typename T>
struct EqualsOperatorExists
{
    static const bool result = type_utilities_detail::SingleOwnEquals<T>::value ||
                               type_utilities_detail::ConstRefOwnEquals<T>::value;
};

template<typename T>
struct IsAbstract
{
    static const bool value = std::is_abstract<T>::value;
};

// Copyable unless void, abstract or derived from NonCopyable; access to the
// copy constructor is not looked at.
template<typename T>
struct IsCopyConstructible
{
    static const bool value =
        !std::is_void<T>::value && !std::is_abstract<T>::value && !std::is_base_of<NonCopyable, T>::value;
};

// True for the same type and for direct and indirect base classes.
template<typename Base, typename Derived>
struct IsBaseTypeOf
{
    static const bool value = std::is_same<Base, Derived>::value || std::is_base_of<Base, Derived>::value;
};

template<typename T>
struct is_class
{
    static const bool value = std::is_class<T>::value;
};

template<typename T>
struct is_empty
{
    static const bool value = std::is_class<T>::value && std::is_empty<T>::value;
};
