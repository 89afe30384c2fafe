#pragma once

#include <ostream>
#include <string>
#include <type_traits>
#include <utility>

#include <UnitTest++/MemoryOutStream.h>

namespace UnitTest
{
namespace detail
{
// Whether a value of T can be written to an output stream: a free operator
// for the type, the stream's own insertion for built-in types, or an
// operator declared for a pointer type.
template<typename T, typename = void>
struct IsStreamable : std::false_type
{
};

template<typename T>
struct IsStreamable<T, decltype(void(std::declval<std::ostream&>() << std::declval<const T&>()))> : std::true_type
{
};

template<bool CanWrite, typename T>
struct Stringifier
{
    static std::string Stringify(const T&, const char* defaultText)
    {
        return defaultText != nullptr ? defaultText : "";
    }
};

template<typename T>
struct Stringifier<true, T>
{
    static std::string Stringify(const T& value, const char*)
    {
        MemoryOutStream stream;
        stream << value;
        return stream.GetText();
    }
};

template<>
struct Stringifier<true, const char*>
{
    static std::string Stringify(const char* value, const char*) { return value != nullptr ? value : ""; }
};

template<>
struct Stringifier<true, char*>
{
    static std::string Stringify(char* value, const char*) { return value != nullptr ? value : ""; }
};
} // namespace detail

template<typename T>
std::string Stringify(const T& value, const char* defaultText = "<cannot display value>")
{
    typedef typename std::decay<const T>::type Decayed;
    return detail::Stringifier<detail::IsStreamable<Decayed>::value, Decayed>::Stringify(value, defaultText);
}
} // namespace UnitTest
