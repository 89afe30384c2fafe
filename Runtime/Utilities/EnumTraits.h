#pragma once

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/Word.h"

// Reflection of enumerations: entry count, names, values and annotations,
// text conversion and validity checks.
//
// A reflectable enumeration is declared from one list of entries, each in
// parentheses: the enumerator with an optional initializer, then an optional
// annotation string.
//
//   KAVEX_REFLECTABLE_ENUM(Color, (Red = 1, "A red color"), (Green), (Blue = 10));
//   KAVEX_REFLECTABLE_FLAGS_ENUM(Access, (Nothing = 0), (Read = 1), (Write = 2));
//
// This declares a small value type Color that holds a Color::ActualEnumType
// (with the constants Color::Red and so on) and supplies the seven trait
// functions. A flags enumeration also gets the bitwise operators; it declares
// its empty entry first. Any other type can take part by supplying the same
// static functions itself: Count, GetNames, GetValues, GetAnnotations,
// IsFlags, ToInt and FromIntUnchecked.

namespace EnumTraits
{
struct ReflectionInfo
{
    uint32_t count;
    const char* const* names;
    const int* values;
    const char* const* annotations;
    bool isFlags;

    // The name of the first entry with the value, or null.
    const char* GetNameForValue(int value) const
    {
        for (uint32_t i = 0; i < count; ++i)
            if (values[i] == value)
                return names[i];
        return nullptr;
    }
};

template<typename T>
size_t Count()
{
    return T::Count();
}
template<typename T>
const char* const* GetNames()
{
    return T::GetNames();
}
template<typename T>
const int* GetValues()
{
    return T::GetValues();
}
template<typename T>
const char* const* GetAnnotations()
{
    return T::GetAnnotations();
}
template<typename T>
bool IsFlags()
{
    return T::IsFlags();
}
template<typename T>
int ToInt(T value)
{
    return T::ToInt(value);
}
template<typename T>
T FromIntUnchecked(int value)
{
    return T::FromIntUnchecked(value);
}

template<typename T>
const ReflectionInfo& GetReflectionInfo()
{
    static const ReflectionInfo info = {static_cast<uint32_t>(Count<T>()), GetNames<T>(), GetValues<T>(),
                                        GetAnnotations<T>(), IsFlags<T>()};
    return info;
}

namespace detail
{
// Index of the entry named by the length bytes at text, or -1.
template<typename T>
int FindName(const char* text, size_t length, bool ignoreCase)
{
    const char* const* names = GetNames<T>();
    for (size_t i = 0; i < Count<T>(); ++i)
    {
        const char* name = names[i];
        const bool equal = ignoreCase ? StrNICmp(name, text, length) == 0 : strncmp(name, text, length) == 0;
        if (equal && name[length] == '\0')
            return static_cast<int>(i);
    }
    return -1;
}

inline bool IsSpace(char c)
{
    return isspace(static_cast<unsigned char>(c)) != 0;
}

// Parses "Name, Name, ..." into value. firstParsed tells whether value was
// assigned, so that a failure after the first item keeps the items read.
template<typename T>
bool ParseFlagList(const char* text, bool ignoreCase, int& value, bool& firstParsed)
{
    const char* comma = strchr(text, ',');
    if (comma == nullptr)
    {
        const int index = FindName<T>(text, strlen(text), ignoreCase);
        if (index < 0)
            return false;
        value = GetValues<T>()[index];
        firstParsed = true;
        return true;
    }
    const char* end = comma;
    while (end > text && IsSpace(end[-1]))
        --end;
    if (end == text)
        return false;
    const int index = FindName<T>(text, static_cast<size_t>(end - text), ignoreCase);
    if (index < 0)
        return false;
    value = GetValues<T>()[index];
    firstParsed = true;

    const char* rest = comma + 1;
    while (IsSpace(*rest))
        ++rest;
    if (*rest == '\0')
        return true;
    int restValue = 0;
    bool restParsed = false;
    if (!ParseFlagList<T>(rest, ignoreCase, restValue, restParsed))
        return false;
    value |= restValue;
    return true;
}

// Holds the names cut from the declared entries' text ("Red = 1" gives
// "Red"), made once on first use.
template<size_t kCount>
struct NameTable
{
    explicit NameTable(const char* const* entries)
    {
        for (size_t i = 0; i < kCount; ++i)
        {
            const char* entry = entries[i];
            while (IsSpace(*entry))
                ++entry;
            size_t length = 0;
            while (entry[length] != '\0' && entry[length] != '=' && !IsSpace(entry[length]))
                ++length;
            text[i].assign(entry, length);
            names[i] = text[i].c_str();
        }
    }
    core::string text[kCount];
    const char* names[kCount];
};

// Reads an enumerator's value from "(Capture)Name = initializer": the cast
// takes the value, the assignment is ignored.
struct Capture
{
    int value;
    Capture(int v) : value(v) {}
    Capture& operator=(int) { return *this; }
};
} // namespace detail

template<typename T>
bool IsValidName(const char* name, bool ignoreCase = true)
{
    return detail::FindName<T>(name, strlen(name), ignoreCase) >= 0;
}

// For flags, any value whose bits all belong to declared values is valid.
template<typename T>
bool IsValidValue(T value)
{
    const int v = ToInt(value);
    const int* values = GetValues<T>();
    if (IsFlags<T>())
    {
        unsigned declared = 0;
        for (size_t i = 0; i < Count<T>(); ++i)
            declared |= static_cast<unsigned>(values[i]);
        return (static_cast<unsigned>(v) & ~declared) == 0;
    }
    for (size_t i = 0; i < Count<T>(); ++i)
        if (values[i] == v)
            return true;
    return false;
}

// A plain value gives the name of its first entry (empty when none has it).
// A flags value gives the exact entry's name, or the names of the entries
// that cover its bits, joined by ", " in declaration order.
template<typename T>
core::string ToString(T value)
{
    const int v = ToInt(value);
    const int* values = GetValues<T>();
    const char* const* names = GetNames<T>();
    const size_t count = Count<T>();
    if (!IsFlags<T>())
    {
        const char* name = GetReflectionInfo<T>().GetNameForValue(v);
        return name != nullptr ? core::string(name) : core::string();
    }
    core::string result;
    unsigned remaining = static_cast<unsigned>(v);
    for (size_t i = count; i-- > 0;)
    {
        if (values[i] == v)
            return core::string(names[i]);
        const unsigned bits = static_cast<unsigned>(values[i]);
        if (i > 0 && (remaining & bits) == bits)
        {
            result = result.empty() ? core::string(names[i]) : core::string(names[i]) + ", " + result;
            remaining &= ~bits;
        }
    }
    return result;
}

// Parses a name, or for flags a comma-separated list of names; on failure
// out keeps its value (or, for a list, the items read before the failure).
template<typename T>
bool TryFromString(const char* text, bool ignoreCase, T& out)
{
    if (IsFlags<T>() && strchr(text, ',') != nullptr)
    {
        int value = 0;
        bool assigned = false;
        const bool ok = detail::ParseFlagList<T>(text, ignoreCase, value, assigned);
        if (assigned)
            out = FromIntUnchecked<T>(value);
        return ok;
    }
    const char* const* names = GetNames<T>();
    for (size_t i = 0; i < Count<T>(); ++i)
    {
        if ((ignoreCase ? StrICmp(names[i], text) : StrCmp(names[i], text)) == 0)
        {
            out = FromIntUnchecked<T>(GetValues<T>()[i]);
            return true;
        }
    }
    return false;
}

// The parsed value, or the value with integer 0 when nothing matches.
template<typename T>
T FromString(const char* text, bool ignoreCase = true)
{
    T value = FromIntUnchecked<T>(0);
    TryFromString(text, ignoreCase, value);
    return value;
}
} // namespace EnumTraits

#define KAVEX_ENUM_EXPAND(x) x
#define KAVEX_ENUM_CONCAT(a, b) KAVEX_ENUM_CONCAT_(a, b)
#define KAVEX_ENUM_CONCAT_(a, b) a##b
#define KAVEX_ENUM_STRINGIFY(x) KAVEX_ENUM_STRINGIFY_(x)
#define KAVEX_ENUM_STRINGIFY_(x) #x
#define KAVEX_ENUM_NARGS(...) KAVEX_ENUM_EXPAND(KAVEX_ENUM_NARGS_(__VA_ARGS__, 64, 63, 62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47, 46, 45, 44, 43, 42, 41, 40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1))
#define KAVEX_ENUM_NARGS_(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, _17, _18, _19, _20, _21, _22, _23, _24, _25, _26, _27, _28, _29, _30, _31, _32, _33, _34, _35, _36, _37, _38, _39, _40, _41, _42, _43, _44, _45, _46, _47, _48, _49, _50, _51, _52, _53, _54, _55, _56, _57, _58, _59, _60, _61, _62, _63, _64, N, ...) N
#define KAVEX_ENUM_MAP(M, ...) KAVEX_ENUM_EXPAND(KAVEX_ENUM_CONCAT(KAVEX_ENUM_MAP_, KAVEX_ENUM_NARGS(__VA_ARGS__))(M, __VA_ARGS__))
#define KAVEX_ENUM_MAP_1(M, e) M(e)
#define KAVEX_ENUM_MAP_2(M, e, ...) M(e) KAVEX_ENUM_EXPAND(KAVEX_ENUM_MAP_1(M, __VA_ARGS__))
#define KAVEX_ENUM_MAP_3(M, e, ...) M(e) KAVEX_ENUM_EXPAND(KAVEX_ENUM_MAP_2(M, __VA_ARGS__))
#define KAVEX_ENUM_MAP_4(M, e, ...) M(e) KAVEX_ENUM_EXPAND(KAVEX_ENUM_MAP_3(M, __VA_ARGS__))
#define KAVEX_ENUM_MAP_5(M, e, ...) M(e) KAVEX_ENUM_EXPAND(KAVEX_ENUM_MAP_4(M, __VA_ARGS__))
#define KAVEX_ENUM_MAP_6(M, e, ...) M(e) KAVEX_ENUM_EXPAND(KAVEX_ENUM_MAP_5(M, __VA_ARGS__))
#define KAVEX_ENUM_MAP_7(M, e, ...) M(e) KAVEX_ENUM_EXPAND(KAVEX_ENUM_MAP_6(M, __VA_ARGS__))
#define KAVEX_ENUM_MAP_8(M, e, ...) M(e) KAVEX_ENUM_EXPAND(KAVEX_ENUM_MAP_7(M, __VA_ARGS__))
#define KAVEX_ENUM_MAP_9(M, e, ...) M(e) KAVEX_ENUM_EXPAND(KAVEX_ENUM_MAP_8(M, __VA_ARGS__))
#define KAVEX_ENUM_MAP_10(M, e, ...) M(e) KAVEX_ENUM_EXPAND(KAVEX_ENUM_MAP_9(M, __VA_ARGS__))
#define KAVEX_ENUM_MAP_11(M, e, ...) M(e) KAVEX_ENUM_EXPAND(KAVEX_ENUM_MAP_10(M, __VA_ARGS__))
#define KAVEX_ENUM_MAP_12(M, e, ...) M(e) KAVEX_ENUM_EXPAND(KAVEX_ENUM_MAP_11(M, __VA_ARGS__))
#define KAVEX_ENUM_MAP_13(M, e, ...) M(e) KAVEX_ENUM_EXPAND(KAVEX_ENUM_MAP_12(M, __VA_ARGS__))
#define KAVEX_ENUM_MAP_14(M, e, ...) M(e) KAVEX_ENUM_EXPAND(KAVEX_ENUM_MAP_13(M, __VA_ARGS__))
#define KAVEX_ENUM_MAP_15(M, e, ...) M(e) KAVEX_ENUM_EXPAND(KAVEX_ENUM_MAP_14(M, __VA_ARGS__))
#define KAVEX_ENUM_MAP_16(M, e, ...) M(e) KAVEX_ENUM_EXPAND(KAVEX_ENUM_MAP_15(M, __VA_ARGS__))
#define KAVEX_ENUM_MAP_17(M, e, ...) M(e) KAVEX_ENUM_EXPAND(KAVEX_ENUM_MAP_16(M, __VA_ARGS__))
#define KAVEX_ENUM_MAP_18(M, e, ...) M(e) KAVEX_ENUM_EXPAND(KAVEX_ENUM_MAP_17(M, __VA_ARGS__))
#define KAVEX_ENUM_MAP_19(M, e, ...) M(e) KAVEX_ENUM_EXPAND(KAVEX_ENUM_MAP_18(M, __VA_ARGS__))
#define KAVEX_ENUM_MAP_20(M, e, ...) M(e) KAVEX_ENUM_EXPAND(KAVEX_ENUM_MAP_19(M, __VA_ARGS__))
#define KAVEX_ENUM_MAP_21(M, e, ...) M(e) KAVEX_ENUM_EXPAND(KAVEX_ENUM_MAP_20(M, __VA_ARGS__))
#define KAVEX_ENUM_MAP_22(M, e, ...) M(e) KAVEX_ENUM_EXPAND(KAVEX_ENUM_MAP_21(M, __VA_ARGS__))
#define KAVEX_ENUM_MAP_23(M, e, ...) M(e) KAVEX_ENUM_EXPAND(KAVEX_ENUM_MAP_22(M, __VA_ARGS__))
#define KAVEX_ENUM_MAP_24(M, e, ...) M(e) KAVEX_ENUM_EXPAND(KAVEX_ENUM_MAP_23(M, __VA_ARGS__))
#define KAVEX_ENUM_MAP_25(M, e, ...) M(e) KAVEX_ENUM_EXPAND(KAVEX_ENUM_MAP_24(M, __VA_ARGS__))
#define KAVEX_ENUM_MAP_26(M, e, ...) M(e) KAVEX_ENUM_EXPAND(KAVEX_ENUM_MAP_25(M, __VA_ARGS__))
#define KAVEX_ENUM_MAP_27(M, e, ...) M(e) KAVEX_ENUM_EXPAND(KAVEX_ENUM_MAP_26(M, __VA_ARGS__))
#define KAVEX_ENUM_MAP_28(M, e, ...) M(e) KAVEX_ENUM_EXPAND(KAVEX_ENUM_MAP_27(M, __VA_ARGS__))
#define KAVEX_ENUM_MAP_29(M, e, ...) M(e) KAVEX_ENUM_EXPAND(KAVEX_ENUM_MAP_28(M, __VA_ARGS__))
#define KAVEX_ENUM_MAP_30(M, e, ...) M(e) KAVEX_ENUM_EXPAND(KAVEX_ENUM_MAP_29(M, __VA_ARGS__))
#define KAVEX_ENUM_MAP_31(M, e, ...) M(e) KAVEX_ENUM_EXPAND(KAVEX_ENUM_MAP_30(M, __VA_ARGS__))
#define KAVEX_ENUM_MAP_32(M, e, ...) M(e) KAVEX_ENUM_EXPAND(KAVEX_ENUM_MAP_31(M, __VA_ARGS__))
#define KAVEX_ENUM_MAP_33(M, e, ...) M(e) KAVEX_ENUM_EXPAND(KAVEX_ENUM_MAP_32(M, __VA_ARGS__))
#define KAVEX_ENUM_MAP_34(M, e, ...) M(e) KAVEX_ENUM_EXPAND(KAVEX_ENUM_MAP_33(M, __VA_ARGS__))
#define KAVEX_ENUM_MAP_35(M, e, ...) M(e) KAVEX_ENUM_EXPAND(KAVEX_ENUM_MAP_34(M, __VA_ARGS__))
#define KAVEX_ENUM_MAP_36(M, e, ...) M(e) KAVEX_ENUM_EXPAND(KAVEX_ENUM_MAP_35(M, __VA_ARGS__))
#define KAVEX_ENUM_MAP_37(M, e, ...) M(e) KAVEX_ENUM_EXPAND(KAVEX_ENUM_MAP_36(M, __VA_ARGS__))
#define KAVEX_ENUM_MAP_38(M, e, ...) M(e) KAVEX_ENUM_EXPAND(KAVEX_ENUM_MAP_37(M, __VA_ARGS__))
#define KAVEX_ENUM_MAP_39(M, e, ...) M(e) KAVEX_ENUM_EXPAND(KAVEX_ENUM_MAP_38(M, __VA_ARGS__))
#define KAVEX_ENUM_MAP_40(M, e, ...) M(e) KAVEX_ENUM_EXPAND(KAVEX_ENUM_MAP_39(M, __VA_ARGS__))
#define KAVEX_ENUM_MAP_41(M, e, ...) M(e) KAVEX_ENUM_EXPAND(KAVEX_ENUM_MAP_40(M, __VA_ARGS__))
#define KAVEX_ENUM_MAP_42(M, e, ...) M(e) KAVEX_ENUM_EXPAND(KAVEX_ENUM_MAP_41(M, __VA_ARGS__))
#define KAVEX_ENUM_MAP_43(M, e, ...) M(e) KAVEX_ENUM_EXPAND(KAVEX_ENUM_MAP_42(M, __VA_ARGS__))
#define KAVEX_ENUM_MAP_44(M, e, ...) M(e) KAVEX_ENUM_EXPAND(KAVEX_ENUM_MAP_43(M, __VA_ARGS__))
#define KAVEX_ENUM_MAP_45(M, e, ...) M(e) KAVEX_ENUM_EXPAND(KAVEX_ENUM_MAP_44(M, __VA_ARGS__))
#define KAVEX_ENUM_MAP_46(M, e, ...) M(e) KAVEX_ENUM_EXPAND(KAVEX_ENUM_MAP_45(M, __VA_ARGS__))
#define KAVEX_ENUM_MAP_47(M, e, ...) M(e) KAVEX_ENUM_EXPAND(KAVEX_ENUM_MAP_46(M, __VA_ARGS__))
#define KAVEX_ENUM_MAP_48(M, e, ...) M(e) KAVEX_ENUM_EXPAND(KAVEX_ENUM_MAP_47(M, __VA_ARGS__))
#define KAVEX_ENUM_MAP_49(M, e, ...) M(e) KAVEX_ENUM_EXPAND(KAVEX_ENUM_MAP_48(M, __VA_ARGS__))
#define KAVEX_ENUM_MAP_50(M, e, ...) M(e) KAVEX_ENUM_EXPAND(KAVEX_ENUM_MAP_49(M, __VA_ARGS__))
#define KAVEX_ENUM_MAP_51(M, e, ...) M(e) KAVEX_ENUM_EXPAND(KAVEX_ENUM_MAP_50(M, __VA_ARGS__))
#define KAVEX_ENUM_MAP_52(M, e, ...) M(e) KAVEX_ENUM_EXPAND(KAVEX_ENUM_MAP_51(M, __VA_ARGS__))
#define KAVEX_ENUM_MAP_53(M, e, ...) M(e) KAVEX_ENUM_EXPAND(KAVEX_ENUM_MAP_52(M, __VA_ARGS__))
#define KAVEX_ENUM_MAP_54(M, e, ...) M(e) KAVEX_ENUM_EXPAND(KAVEX_ENUM_MAP_53(M, __VA_ARGS__))
#define KAVEX_ENUM_MAP_55(M, e, ...) M(e) KAVEX_ENUM_EXPAND(KAVEX_ENUM_MAP_54(M, __VA_ARGS__))
#define KAVEX_ENUM_MAP_56(M, e, ...) M(e) KAVEX_ENUM_EXPAND(KAVEX_ENUM_MAP_55(M, __VA_ARGS__))
#define KAVEX_ENUM_MAP_57(M, e, ...) M(e) KAVEX_ENUM_EXPAND(KAVEX_ENUM_MAP_56(M, __VA_ARGS__))
#define KAVEX_ENUM_MAP_58(M, e, ...) M(e) KAVEX_ENUM_EXPAND(KAVEX_ENUM_MAP_57(M, __VA_ARGS__))
#define KAVEX_ENUM_MAP_59(M, e, ...) M(e) KAVEX_ENUM_EXPAND(KAVEX_ENUM_MAP_58(M, __VA_ARGS__))
#define KAVEX_ENUM_MAP_60(M, e, ...) M(e) KAVEX_ENUM_EXPAND(KAVEX_ENUM_MAP_59(M, __VA_ARGS__))
#define KAVEX_ENUM_MAP_61(M, e, ...) M(e) KAVEX_ENUM_EXPAND(KAVEX_ENUM_MAP_60(M, __VA_ARGS__))
#define KAVEX_ENUM_MAP_62(M, e, ...) M(e) KAVEX_ENUM_EXPAND(KAVEX_ENUM_MAP_61(M, __VA_ARGS__))
#define KAVEX_ENUM_MAP_63(M, e, ...) M(e) KAVEX_ENUM_EXPAND(KAVEX_ENUM_MAP_62(M, __VA_ARGS__))
#define KAVEX_ENUM_MAP_64(M, e, ...) M(e) KAVEX_ENUM_EXPAND(KAVEX_ENUM_MAP_63(M, __VA_ARGS__))

// Parts of one entry "(Enumerator [= initializer][, annotation])".
#define KAVEX_ENUM_ENTRY_FIRST(...) KAVEX_ENUM_EXPAND(KAVEX_ENUM_ENTRY_FIRST_(__VA_ARGS__, ~))
#define KAVEX_ENUM_ENTRY_FIRST_(e, ...) e
#define KAVEX_ENUM_ENTRY_SECOND(...) KAVEX_ENUM_EXPAND(KAVEX_ENUM_ENTRY_SECOND_(__VA_ARGS__, nullptr, ~))
#define KAVEX_ENUM_ENTRY_SECOND_(e, a, ...) a
#define KAVEX_ENUM_ENUMERATOR(entry) KAVEX_ENUM_ENTRY_FIRST entry,
#define KAVEX_ENUM_NAME_TEXT(entry) KAVEX_ENUM_STRINGIFY(KAVEX_ENUM_ENTRY_FIRST entry),
#define KAVEX_ENUM_VALUE(entry) ((::EnumTraits::detail::Capture)KAVEX_ENUM_ENTRY_FIRST entry).value,
#define KAVEX_ENUM_ANNOTATION(entry) KAVEX_ENUM_ENTRY_SECOND entry,

#define KAVEX_ENUM_DECLARE(Name, kIsFlags, FLAG_OPERATORS, ...)                                                        \
    struct Name                                                                                                        \
    {                                                                                                                  \
        enum ActualEnumType : int                                                                                      \
        {                                                                                                              \
            KAVEX_ENUM_MAP(KAVEX_ENUM_ENUMERATOR, __VA_ARGS__)                                                         \
        };                                                                                                             \
        static constexpr size_t kCount = KAVEX_ENUM_NARGS(__VA_ARGS__);                                                \
                                                                                                                       \
        Name() : value() {}                                                                                            \
        constexpr Name(ActualEnumType v) : value(v) {}                                                                 \
        constexpr operator ActualEnumType() const { return value; }                                                    \
                                                                                                                       \
        static size_t Count() { return kCount; }                                                                       \
        static const char* const* GetNames()                                                                           \
        {                                                                                                              \
            static const char* const entries[] = {KAVEX_ENUM_MAP(KAVEX_ENUM_NAME_TEXT, __VA_ARGS__)};                   \
            static const ::EnumTraits::detail::NameTable<kCount> table(entries);                                       \
            return table.names;                                                                                        \
        }                                                                                                              \
        static const int* GetValues()                                                                                  \
        {                                                                                                              \
            static const int values[] = {KAVEX_ENUM_MAP(KAVEX_ENUM_VALUE, __VA_ARGS__)};                                \
            return values;                                                                                             \
        }                                                                                                              \
        static const char* const* GetAnnotations()                                                                     \
        {                                                                                                              \
            static const char* const annotations[] = {KAVEX_ENUM_MAP(KAVEX_ENUM_ANNOTATION, __VA_ARGS__)};              \
            return annotations;                                                                                        \
        }                                                                                                              \
        static bool IsFlags() { return kIsFlags; }                                                                     \
        static int ToInt(Name v) { return static_cast<int>(v.value); }                                                 \
        static Name FromIntUnchecked(int v) { return Name(static_cast<ActualEnumType>(v)); }                           \
        FLAG_OPERATORS(Name)                                                                                           \
                                                                                                                       \
        ActualEnumType value;                                                                                          \
    }

#define KAVEX_ENUM_NO_OPERATORS(Name)
#define KAVEX_ENUM_FLAG_OPERATORS(Name)                                                                                \
    friend constexpr ActualEnumType operator|(ActualEnumType a, ActualEnumType b)                                      \
    {                                                                                                                  \
        return static_cast<ActualEnumType>(static_cast<int>(a) | static_cast<int>(b));                                 \
    }                                                                                                                  \
    friend constexpr ActualEnumType operator&(ActualEnumType a, ActualEnumType b)                                      \
    {                                                                                                                  \
        return static_cast<ActualEnumType>(static_cast<int>(a) & static_cast<int>(b));                                 \
    }                                                                                                                  \
    friend constexpr ActualEnumType operator^(ActualEnumType a, ActualEnumType b)                                      \
    {                                                                                                                  \
        return static_cast<ActualEnumType>(static_cast<int>(a) ^ static_cast<int>(b));                                 \
    }                                                                                                                  \
    friend ActualEnumType& operator|=(ActualEnumType& a, ActualEnumType b) { return a = a | b; }                       \
    friend ActualEnumType& operator&=(ActualEnumType& a, ActualEnumType b) { return a = a & b; }                       \
    friend ActualEnumType& operator^=(ActualEnumType& a, ActualEnumType b) { return a = a ^ b; }                       \
    friend Name& operator|=(Name& a, ActualEnumType b) { return a = a.value | b; }                                    \
    friend Name& operator&=(Name& a, ActualEnumType b) { return a = a.value & b; }                                    \
    friend Name& operator^=(Name& a, ActualEnumType b) { return a = a.value ^ b; }

// A reflectable enumeration of up to 64 entries.
#define KAVEX_REFLECTABLE_ENUM(Name, ...) KAVEX_ENUM_DECLARE(Name, false, KAVEX_ENUM_NO_OPERATORS, __VA_ARGS__)
// The same for a set of flags, with the bitwise operators.
#define KAVEX_REFLECTABLE_FLAGS_ENUM(Name, ...) KAVEX_ENUM_DECLARE(Name, true, KAVEX_ENUM_FLAG_OPERATORS, __VA_ARGS__)
