#pragma once

// What a file of native tests includes: suites, tests, fixtures, parametric
// tests, attributes and checks.

#include <exception>

#include <UnitTest++/CurrentTest.h>
#include <UnitTest++/ExecuteTest.h>
#include <UnitTest++/TestSuite.h>

#include "Runtime/Testing/Checks.h"
#include "Runtime/Testing/NativeTest.h"
#include "Runtime/Testing/NativeTestReporter.h"
#include "Runtime/Testing/ParametricTest.h"
#include "Runtime/Testing/TestAttributes.h"

// Outside any suite a test has no category; the runner replaces it with a
// test that fails and asks for a suite.
namespace UnitTestSuite
{
inline const char* GetSuiteCategory()
{
    return nullptr;
}
} // namespace UnitTestSuite

#define KAVEX_EXPAND(...) __VA_ARGS__

namespace Testing
{
// A suite is named by a type rather than by functions, so that one
// translation unit may open the same suite more than once (test files are
// compiled several to a unit): a typedef may be repeated, a function
// definition may not.
template<const char* Category, char... Name>
struct SuiteTag
{
    static constexpr char kName[sizeof...(Name) + 1] = {Name..., '\0'};
    static const char* GetSuiteName() { return kName; }
    static const char* GetSuiteCategory() { return Category; }
};

constexpr char SuiteNameChar(const char* name, unsigned length, unsigned i)
{
    return i < length ? name[i] : '\0';
}
} // namespace Testing

// The first 64 characters of a suite name, padded with zeros, as template
// arguments.
#define KAVEX_SUITE_CHAR(s, i) Testing::SuiteNameChar(s, sizeof(s) - 1, i)
#define KAVEX_SUITE_CHARS4(s, i) \
    KAVEX_SUITE_CHAR(s, i), KAVEX_SUITE_CHAR(s, i + 1), KAVEX_SUITE_CHAR(s, i + 2), KAVEX_SUITE_CHAR(s, i + 3)
#define KAVEX_SUITE_CHARS16(s, i) \
    KAVEX_SUITE_CHARS4(s, i), KAVEX_SUITE_CHARS4(s, i + 4), KAVEX_SUITE_CHARS4(s, i + 8), KAVEX_SUITE_CHARS4(s, i + 12)
#define KAVEX_SUITE_CHARS64(s) \
    KAVEX_SUITE_CHARS16(s, 0), KAVEX_SUITE_CHARS16(s, 16), KAVEX_SUITE_CHARS16(s, 32), KAVEX_SUITE_CHARS16(s, 48)

// Tests inside the suite find UnitTestSuite::GetSuiteName() and
// GetSuiteCategory() in the tag; outside every suite, in the namespace above.
#define KAVEX_TEST_SUITE(Name, Category)                                                                    \
    namespace Suite##Name##k##Category##TestCategory                                                        \
    {                                                                                                       \
        static_assert(sizeof(#Name) <= 65, "a suite name has at most 64 characters");                       \
        typedef Testing::SuiteTag<Testing::k##Category##TestCategory, KAVEX_SUITE_CHARS64(#Name)> UnitTestSuite; \
    }                                                                                                       \
    namespace Suite##Name##k##Category##TestCategory

#define UNIT_TEST_SUITE(Name) KAVEX_TEST_SUITE(Name, Unit)
#define INTEGRATION_TEST_SUITE(Name) KAVEX_TEST_SUITE(Name, Integration)
#define PERFORMANCE_TEST_SUITE(Name) KAVEX_TEST_SUITE(Name, Performance)
#define STRESS_TEST_SUITE(Name) KAVEX_TEST_SUITE(Name, Stress)
#define REGRESSION_TEST_SUITE(Name) KAVEX_TEST_SUITE(Name, Regression)

#define KAVEX_ATTRIBUTE_OVERRIDES(Attributes)                                \
    void CreateAttributes(UnitTest::TestAttributeList& list) const override  \
    {                                                                        \
        Testing::AppendAttributes(list, KAVEX_EXPAND Attributes);            \
    }                                                                        \
    void DestroyAttributes(UnitTest::TestAttributeList& list) const override \
    {                                                                        \
        Testing::DeleteAttributes(list);                                     \
    }

#define KAVEX_TEST_WITH_ADDER(Name, Extra, Adder)                                                                    \
    class Test##Name : public Testing::NativeTest                                                                    \
    {                                                                                                                \
    public:                                                                                                          \
        Test##Name()                                                                                                 \
            : Testing::NativeTest(#Name, UnitTestSuite::GetSuiteName(), UnitTestSuite::GetSuiteCategory(), __FILE__, \
                                  __LINE__)                                                                          \
        {                                                                                                            \
        }                                                                                                            \
        Extra private : void RunImpl() const override;                                                               \
    } test##Name##Instance;                                                                                          \
    Adder adder##Name(UnitTest::Test::GetTestList(), &test##Name##Instance);                                         \
    void Test##Name::RunImpl() const

#define KAVEX_TEST(Name, Extra) KAVEX_TEST_WITH_ADDER(Name, Extra, UnitTest::ListAdder)

#define TEST(Name) KAVEX_TEST(Name, )

// TEST_WITH_ATTRIBUTES(Name, (TestAttributes::KnownFailure(123, "why"), ...))
#define TEST_WITH_ATTRIBUTES(Name, Attributes) KAVEX_TEST(Name, KAVEX_ATTRIBUTE_OVERRIDES(Attributes))

#define KAVEX_TEST_FIXTURE(Fixture, Name, Extra)                                                                     \
    class Fixture##Name##Helper : public Fixture                                                                     \
    {                                                                                                                \
    public:                                                                                                          \
        explicit Fixture##Name##Helper(const UnitTest::TestDetails& details) : m_details(details) {}                 \
        void RunImpl();                                                                                              \
        const UnitTest::TestDetails& m_details;                                                                      \
        Fixture##Name##Helper& operator=(const Fixture##Name##Helper&) = delete;                                     \
    };                                                                                                               \
    class Test##Fixture##Name : public Testing::NativeTest                                                           \
    {                                                                                                                \
    public:                                                                                                          \
        Test##Fixture##Name()                                                                                        \
            : Testing::NativeTest(#Name, UnitTestSuite::GetSuiteName(), UnitTestSuite::GetSuiteCategory(), __FILE__, \
                                  __LINE__)                                                                          \
        {                                                                                                            \
        }                                                                                                            \
        Extra private : void RunImpl() const override                                                                \
        {                                                                                                            \
            bool constructed = false;                                                                                \
            try                                                                                                      \
            {                                                                                                        \
                Fixture##Name##Helper fixtureHelper(m_details);                                                      \
                constructed = true;                                                                                  \
                UnitTest::ExecuteTest(fixtureHelper, m_details, false);                                              \
            }                                                                                                        \
            catch (const std::exception& e)                                                                          \
            {                                                                                                        \
                Testing::ReportFixtureException(m_details, constructed, e.what());                                   \
            }                                                                                                        \
            catch (...)                                                                                              \
            {                                                                                                        \
                Testing::ReportFixtureException(m_details, constructed, nullptr);                                    \
            }                                                                                                        \
        }                                                                                                            \
    } test##Fixture##Name##Instance;                                                                                 \
    UnitTest::ListAdder adder##Fixture##Name(UnitTest::Test::GetTestList(), &test##Fixture##Name##Instance);         \
    void Fixture##Name##Helper::RunImpl()

#define TEST_FIXTURE(Fixture, Name) KAVEX_TEST_FIXTURE(Fixture, Name, )
#define TEST_FIXTURE_WITH_ATTRIBUTES(Fixture, Name, Attributes) \
    KAVEX_TEST_FIXTURE(Fixture, Name, KAVEX_ATTRIBUTE_OVERRIDES(Attributes))

namespace Testing
{
void ReportFixtureException(const UnitTest::TestDetails& details, bool constructed, const char* what);
}
