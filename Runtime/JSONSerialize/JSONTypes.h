#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <type_traits>
#include <utility>
#include <vector>

#include <rapidjson/document.h>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/JSONSerialize/JSONAllocator.h"
#include "Runtime/Serialize/TransferMetaFlags.h"
#include "Runtime/Utilities/DateTime.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

// What the JSON writer and reader share: the document model, the flag bits
// that change single-value forms, and the traits that pick a value's form.

// The document and its nodes. Every node lives in temporary-allocation
// memory (JSONAllocator) and frees what it owns when destroyed.
typedef rapidjson::GenericValue<rapidjson::UTF8<>, JSONAllocator> JSONValue;
typedef rapidjson::GenericDocument<rapidjson::UTF8<>, JSONAllocator, JSONAllocator> JSONDocument;

enum : uint32_t
{
    // An unsigned char holds a boolean and is exchanged as true or false.
    kByteAsBooleanMetaFlag = 0x100,
    // 64-bit integers are exchanged as 16 hexadecimal digits, least
    // significant byte first.
    kInt64AsHexMetaFlag = 0x1000000,
    // A field carrying this meta flag is left out of runs whose instruction
    // flags hold kJSONSkipInstructionFlag.
    kJSONSkipMetaFlag = 0x80000,
    kJSONSkipInstructionFlag = 0x2,
};

// The deepest nesting of arrays and objects a parsed text may have. Deeper
// texts are refused before the parser runs, so neither parsing, printing nor
// freeing a document ever recurses further than this.
constexpr int kJSONMaxNestingDepth = 512;

namespace json_detail
{
template<class T, class = void>
struct HasTypeString : std::false_type
{
};
template<class T>
struct HasTypeString<T, std::void_t<decltype(T::GetTypeString())>> : std::true_type
{
};

// Array-like containers: value_type, size, data, begin/end and resize
// (std::vector<bool>'s data() is an inaccessible member, so it is not one).
// The member test is a plain true/false pair and the string exclusion sits
// outside it: a partial specialisation whose base depends on T makes clang 14
// report the inaccessible data() of one type as a hard error when the
// specialisation is later matched against another.
template<class T, class = void>
struct HasArrayMembers : std::false_type
{
};
template<class T>
struct HasArrayMembers<T,
                       std::void_t<typename T::value_type, decltype(std::declval<T&>().size()),
                                   decltype(std::declval<T&>().data()), decltype(std::declval<T&>().begin()),
                                   decltype(std::declval<T&>().end()), decltype(std::declval<T&>().resize(size_t()))>>
    : std::true_type
{
};
template<class T>
struct IsArrayLike : std::integral_constant<bool, HasArrayMembers<T>::value && !std::is_base_of<core::string, T>::value>
{
};

template<class T>
struct IsStdVector : std::false_type
{
};
template<class T, class A>
struct IsStdVector<std::vector<T, A>> : std::true_type
{
};
template<class T>
struct IsDynamicArray : std::false_type
{
};
template<class T, size_t kAlign>
struct IsDynamicArray<dynamic_array<T, kAlign>> : std::true_type
{
};
template<class T>
struct IsStdMap : std::false_type
{
};
template<class K, class V, class C, class A>
struct IsStdMap<std::map<K, V, C, A>> : std::true_type
{
};
template<class T>
struct IsStdSet : std::false_type
{
};
template<class K, class C, class A>
struct IsStdSet<std::set<K, C, A>> : std::true_type
{
};
template<class T>
struct IsPair : std::false_type
{
};
template<class A, class B>
struct IsPair<std::pair<A, B>> : std::true_type
{
};
} // namespace json_detail

// Numbers, booleans and enums: one JSON scalar each.
template<class T>
struct IsJSONScalar : std::integral_constant<bool, std::is_arithmetic<T>::value || std::is_enum<T>::value>
{
};

// The type name the reader sets while it reads a field of type T; the key
// under which the field's members' former names are looked up.
template<class T, class = void>
struct JSONTypeName
{
    static const char* Get()
    {
        if constexpr (json_detail::HasTypeString<T>::value)
            return T::GetTypeString();
        else if constexpr (json_detail::IsStdMap<T>::value)
            return "map";
        else if constexpr (json_detail::IsStdSet<T>::value)
            return "set";
        else if constexpr (json_detail::IsPair<T>::value)
            return "pair";
        else if constexpr (json_detail::IsArrayLike<T>::value || json_detail::IsDynamicArray<T>::value ||
                           json_detail::IsStdVector<T>::value)
            return "vector";
        else if constexpr (std::is_enum<T>::value)
            return "int";
        else
            return "";
    }
};
#define KAVEX_JSON_TYPE_NAME(Type, Name)          \
    template<>                                    \
    struct JSONTypeName<Type>                     \
    {                                             \
        static const char* Get() { return Name; } \
    }
KAVEX_JSON_TYPE_NAME(bool, "bool");
KAVEX_JSON_TYPE_NAME(char, "char");
KAVEX_JSON_TYPE_NAME(signed char, "SInt8");
KAVEX_JSON_TYPE_NAME(unsigned char, "UInt8");
KAVEX_JSON_TYPE_NAME(short, "SInt16");
KAVEX_JSON_TYPE_NAME(unsigned short, "UInt16");
KAVEX_JSON_TYPE_NAME(int, "int");
KAVEX_JSON_TYPE_NAME(unsigned int, "unsigned int");
KAVEX_JSON_TYPE_NAME(long, "SInt64");
KAVEX_JSON_TYPE_NAME(unsigned long, "UInt64");
KAVEX_JSON_TYPE_NAME(long long, "SInt64");
KAVEX_JSON_TYPE_NAME(unsigned long long, "UInt64");
KAVEX_JSON_TYPE_NAME(float, "float");
KAVEX_JSON_TYPE_NAME(double, "double");
KAVEX_JSON_TYPE_NAME(core::string, "string");
KAVEX_JSON_TYPE_NAME(DateTime, "DateTime");
#undef KAVEX_JSON_TYPE_NAME

// A type whose JSON form is not its Transfer template's specialises this
// with `static void Write(JSONWrite&, T&)` and `static void Read(JSONRead&,
// T&)`, which fill or read the current node (the field's own node). The
// header holding the specialisation must be included wherever such a field
// is transferred (the forms that name objects live with the object model).
template<class T, class = void>
struct JSONForm
{
    static constexpr bool kDefined = false;
};

// The text of a map key in the object form of maps (strings as themselves,
// ints as decimal text); other key types specialise it with
// `static core::string ToText(const K&)` and `static K FromText(const char*)`.
template<class K, class = void>
struct JSONMapKeyText
{
    static constexpr bool kDefined = false;
};
template<>
struct JSONMapKeyText<core::string>
{
    static constexpr bool kDefined = true;
    static core::string ToText(const core::string& key) { return key; }
    static core::string FromText(const char* text) { return core::string(text); }
};
template<>
struct JSONMapKeyText<int>
{
    static constexpr bool kDefined = true;
    static core::string ToText(const int& key);
    static int FromText(const char* text);
};

// Resizes a standard vector to count elements with a capacity of exactly
// count (kept when it already is): the kept elements keep their values, new
// ones are value-initialised and, for trivially copyable types, zeroed.
template<class T, class A>
void resize_trimmed(std::vector<T, A>& data, size_t count)
{
    const size_t oldSize = data.size();
    if (data.capacity() != count)
    {
        std::vector<T, A> trimmed;
        trimmed.reserve(count);
        const size_t kept = oldSize < count ? oldSize : count;
        for (size_t i = 0; i < kept; ++i)
            trimmed.push_back(data[i]);
        trimmed.resize(count);
        data.swap(trimmed);
    }
    else
        data.resize(count);
    if constexpr (std::is_trivially_copyable<T>::value && !std::is_same<T, bool>::value)
    {
        if (count > oldSize)
            memset(static_cast<void*>(data.data() + oldSize), 0, (count - oldSize) * sizeof(T));
    }
}

// Frees everything value holds, without recursion (however deep it is) and
// without visiting the numbers of an array one by one; value is null after.
void ReleaseJSONValue(JSONValue& value);

// The messages of the parse error codes (0 to 17), in words; a code beyond
// them gives "Unknown error.".
const char* GetJSONParseErrorMessage(int code);
