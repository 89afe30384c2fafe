#pragma once

// What the string test files share: texts widened to the character type
// under test, and two ways of writing a test once for several string types.
//
// STRING_TEST(Name) { ... } is a body over TChar, run by the tests
// Name_string and Name_wstring.
//
// STRING_CASE(Name) { ... } is a body over the string type S, run on
// std::string (where it has a standard run: it shows the expectations are
// the standard string's), core::string and core::wstring, registered as
// Name_stdstring, Name_string and Name_wstring. Checks of labels, external
// characters and capacity figures only run on the engine strings. A file
// lists its cases in order in STRING_CASES(ALL, ENGINE), ALL for the cases
// with a standard run and ENGINE for the others, and registers them inside
// its suite with REGISTER_STRING_CASES(STRING_CASES).

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// A narrow literal widened to the character type under test, kept alive
// for the C-string arguments; bytes are widened as unsigned values.
template<typename TChar>
class Text
{
public:
    Text(const char* s) : Text(s, strlen(s)) {}
    Text(const char* s, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            m_Chars.push_back(static_cast<TChar>(static_cast<unsigned char>(s[i])));
        m_Chars.push_back(0);
    }
    const TChar* c_str() const { return m_Chars.data(); }
    operator const TChar*() const { return m_Chars.data(); }
    size_t size() const { return m_Chars.size() - 1; }

private:
    std::vector<TChar> m_Chars;
};

template<typename TChar>
core::basic_string<TChar> Str(const char* s)
{
    return core::basic_string<TChar>(Text<TChar>(s).c_str());
}

template<typename TChar>
core::basic_string<TChar> Str(const char* s, const MemLabelId& label)
{
    return core::basic_string<TChar>(Text<TChar>(s).c_str(), label);
}

// The text as narrow characters, for readable checks.
template<typename TChar>
core::string Narrow(const core::basic_string<TChar>& s)
{
    core::string result;
    for (size_t i = 0; i < s.size(); ++i)
        result.push_back(static_cast<char>(s.c_str()[i]));
    return result;
}

inline core::string Narrow(const std::string& s)
{
    return core::string(s.c_str(), s.size());
}

template<typename TChar>
size_t InternalCapacity()
{
    return core::basic_string<TChar>::get_internal_capacity();
}

const char* const kLongText = "very long string which does not fit internal buffer";              // 51 characters
const char* const kOtherLongText = "another very long string which does not fit internal buffer"; // 59 characters

template<typename S>
struct StringKind
{
    static constexpr bool kEngine = true;
};
template<>
struct StringKind<std::string>
{
    static constexpr bool kEngine = false;
};

template<typename S>
S Make(const char* s)
{
    const Text<typename S::value_type> t(s);
    return S(t.c_str());
}
template<typename S>
S Make(const char* s, size_t n)
{
    const Text<typename S::value_type> t(s, n);
    return S(t.c_str(), n);
}
template<typename S>
Text<typename S::value_type> Lit(const char* s)
{
    return Text<typename S::value_type>(s);
}
// The engine strings take the label; the standard string has none.
template<typename S>
S MakeWithLabel(const char* s, const MemLabelId& label)
{
    const Text<typename S::value_type> t(s);
    if constexpr (StringKind<S>::kEngine)
        return S(t.c_str(), label);
    else
        return S(t.c_str());
}
inline int AllocationsUnder(const MemLabelId& label)
{
    return GetMemoryManager().GetAllocCount(label);
}

// One run of a case, registered under the case's own line.
template<void (*Body)()>
class StringCaseTest : public Testing::NativeTest
{
public:
    StringCaseTest(const char* name, const char* suiteName, const char* category, const char* file, int line)
        : Testing::NativeTest(name, suiteName, category, file, line)
    {
    }

private:
    void RunImpl() const override { Body(); }
};
} // namespace

#define STRING_TEST(Name)        \
    template<typename TChar>     \
    static void Name##Checks();  \
    TEST(Name##_string)          \
    {                            \
        Name##Checks<char>();    \
    }                            \
    TEST(Name##_wstring)         \
    {                            \
        Name##Checks<wchar_t>(); \
    }                            \
    template<typename TChar>     \
    static void Name##Checks()

#define STRING_CASE(Name)                   \
    static const int Name##Line = __LINE__; \
    template<typename S>                    \
    static void Name##Case()

#define REGISTER_STRING_CASE(Name, Type, Suffix)                                                                \
    StringCaseTest<&Name##Case<Type>> test##Name##Suffix##Instance(                                             \
        #Name #Suffix, UnitTestSuite::GetSuiteName(), UnitTestSuite::GetSuiteCategory(), __FILE__, Name##Line); \
    UnitTest::ListAdder adder##Name##Suffix(UnitTest::Test::GetTestList(), &test##Name##Suffix##Instance);
#define REGISTER_STDSTRING_CASE(Name) REGISTER_STRING_CASE(Name, std::string, _stdstring)
#define REGISTER_STRING_CASE_OF_STRING(Name) REGISTER_STRING_CASE(Name, core::string, _string)
#define REGISTER_STRING_CASE_OF_WSTRING(Name) REGISTER_STRING_CASE(Name, core::wstring, _wstring)
#define SKIP_STRING_CASE(Name)

// Every standard run, then every core::string run, then every
// core::wstring run.
#define REGISTER_STRING_CASES(CASES)                                      \
    CASES(REGISTER_STDSTRING_CASE, SKIP_STRING_CASE)                      \
    CASES(REGISTER_STRING_CASE_OF_STRING, REGISTER_STRING_CASE_OF_STRING) \
    CASES(REGISTER_STRING_CASE_OF_WSTRING, REGISTER_STRING_CASE_OF_WSTRING)
