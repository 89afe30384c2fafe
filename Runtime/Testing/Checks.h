#pragma once

#include <cmath>
#include <cstring>

#include <UnitTest++/CurrentTest.h>
#include <UnitTest++/MemoryOutStream.h>
#include <UnitTest++/TestDetails.h>
#include <UnitTest++/TestResults.h>

#include "Runtime/Testing/Stringifier.h"

// Check functions: each reports at most one failure on the results and
// returns whether the check passed. Values are written with the value
// stringifier, so types without a stream operator still give a message.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-compare"

namespace Testing
{
// Breaks into an attached debugger; called when a check fails.
void BreakIfDebuggerPresent();
void ReportCheckFailure(UnitTest::TestResults& results, const UnitTest::TestDetails& details, const char* text);
} // namespace Testing

// Every check is written at thousands of call sites: the comparison is
// inlined there, the message is formatted by a function of its own that is
// never inlined, so a test file costs the compiler one formatter per pair of
// types instead of one stream per check.
#define KAVEX_CHECK_FAILURE_PATH __attribute__((noinline, cold))

namespace UnitTest
{
namespace CheckFailure
{
template<typename Expected, typename Actual>
KAVEX_CHECK_FAILURE_PATH void NotEqual(TestResults& results, const Expected& expected, const Actual& actual,
                                       const TestDetails& details)
{
    MemoryOutStream stream;
    stream << "Expected " << Stringify(expected) << " but was " << Stringify(actual);
    Testing::ReportCheckFailure(results, details, stream.GetText());
}

template<typename Expected, typename Actual>
KAVEX_CHECK_FAILURE_PATH void Equal(TestResults& results, const Expected& expected, const Actual& actual,
                                    const TestDetails& details)
{
    MemoryOutStream stream;
    stream << "Expected not equal to " << Stringify(expected) << " but was " << Stringify(actual);
    Testing::ReportCheckFailure(results, details, stream.GetText());
}

template<typename Expected, typename Actual, typename Tolerance>
KAVEX_CHECK_FAILURE_PATH void NotClose(TestResults& results, const Expected& expected, const Actual& actual,
                                       const Tolerance& tolerance, const TestDetails& details)
{
    MemoryOutStream stream;
    stream << "Expected " << Stringify(expected) << " +/- " << Stringify(tolerance) << " but was " << Stringify(actual);
    Testing::ReportCheckFailure(results, details, stream.GetText());
}

template<typename Expected, typename Actual>
KAVEX_CHECK_FAILURE_PATH void ArrayNotEqual(TestResults& results, const Expected& expected, const Actual& actual,
                                            int count, const TestDetails& details)
{
    MemoryOutStream stream;
    stream << "Expected [ ";
    for (int i = 0; i < count; ++i)
        stream << Stringify(expected[i]) << " ";
    stream << "] but was [ ";
    for (int i = 0; i < count; ++i)
        stream << Stringify(actual[i]) << " ";
    stream << "]";
    Testing::ReportCheckFailure(results, details, stream.GetText());
}

template<typename Expected, typename Actual, typename Tolerance>
KAVEX_CHECK_FAILURE_PATH void ArrayNotClose(TestResults& results, const Expected& expected, const Actual& actual,
                                            int count, const Tolerance& tolerance, const TestDetails& details)
{
    MemoryOutStream stream;
    stream << "Expected [ ";
    for (int i = 0; i < count; ++i)
        stream << Stringify(expected[i]) << " ";
    stream << "] +/- " << Stringify(tolerance) << " but was [ ";
    for (int i = 0; i < count; ++i)
        stream << Stringify(actual[i]) << " ";
    stream << "]";
    Testing::ReportCheckFailure(results, details, stream.GetText());
}
} // namespace CheckFailure

template<typename Expected, typename Actual>
bool CheckEqual(TestResults& results, const Expected& expected, const Actual& actual, const TestDetails& details)
{
    if (expected == actual)
        return true;
    CheckFailure::NotEqual(results, expected, actual, details);
    return false;
}

bool CheckEqual(TestResults& results, const char* expected, const char* actual, const TestDetails& details);
bool CheckEqual(TestResults& results, char* expected, char* actual, const TestDetails& details);
bool CheckEqual(TestResults& results, const char* expected, char* actual, const TestDetails& details);
bool CheckEqual(TestResults& results, char* expected, const char* actual, const TestDetails& details);

template<typename Expected, typename Actual>
bool CheckNotEqual(TestResults& results, const Expected& expected, const Actual& actual, const TestDetails& details)
{
    if (!(expected == actual))
        return true;
    CheckFailure::Equal(results, expected, actual, details);
    return false;
}

template<typename Expected, typename Actual, typename Tolerance>
bool CheckClose(TestResults& results, const Expected& expected, const Actual& actual, const Tolerance& tolerance,
                const TestDetails& details)
{
    // Ordered comparisons, so that a NaN on either side fails.
    if (actual >= expected - tolerance && actual <= expected + tolerance)
        return true;
    CheckFailure::NotClose(results, expected, actual, tolerance, details);
    return false;
}

template<typename Expected, typename Actual>
bool CheckArrayEqual(TestResults& results, const Expected& expected, const Actual& actual, int count,
                     const TestDetails& details)
{
    bool equal = true;
    for (int i = 0; i < count; ++i)
        equal &= (expected[i] == actual[i]);
    if (equal)
        return true;
    CheckFailure::ArrayNotEqual(results, expected, actual, count, details);
    return false;
}

template<typename Expected, typename Actual, typename Tolerance>
bool CheckArrayClose(TestResults& results, const Expected& expected, const Actual& actual, int count,
                     const Tolerance& tolerance, const TestDetails& details)
{
    bool close = true;
    for (int i = 0; i < count; ++i)
        close &= (actual[i] >= expected[i] - tolerance && actual[i] <= expected[i] + tolerance);
    if (close)
        return true;
    CheckFailure::ArrayNotClose(results, expected, actual, count, tolerance, details);
    return false;
}
} // namespace UnitTest

#pragma GCC diagnostic pop

namespace Testing
{
// The details of a check point at the check's own file and line while
// keeping the running test's identity.
UnitTest::TestDetails CheckDetails(const char* file, int line);
void ReportCheckFailureAt(const char* file, int line, const char* text);

// What the check macros call. A call site passes its file and line as plain
// values; the details are built here, once per pair of types rather than once
// per check, which keeps the sanitizers from giving every check of a test its
// own instrumented stack slot.
template<typename Expected, typename Actual>
__attribute__((noinline)) bool CheckEqualAt(const Expected& expected, const Actual& actual, const char* file, int line)
{
    return UnitTest::CheckEqual(*UnitTest::CurrentTest::Results(), expected, actual, CheckDetails(file, line));
}

template<typename Expected, typename Actual>
__attribute__((noinline)) bool CheckNotEqualAt(const Expected& expected, const Actual& actual, const char* file,
                                               int line)
{
    return UnitTest::CheckNotEqual(*UnitTest::CurrentTest::Results(), expected, actual, CheckDetails(file, line));
}

template<typename Expected, typename Actual, typename Tolerance>
__attribute__((noinline)) bool CheckCloseAt(const Expected& expected, const Actual& actual, const Tolerance& tolerance,
                                            const char* file, int line)
{
    return UnitTest::CheckClose(*UnitTest::CurrentTest::Results(), expected, actual, tolerance,
                                CheckDetails(file, line));
}

template<typename Expected, typename Actual>
__attribute__((noinline)) bool CheckArrayEqualAt(const Expected& expected, const Actual& actual, int count,
                                                 const char* file, int line)
{
    return UnitTest::CheckArrayEqual(*UnitTest::CurrentTest::Results(), expected, actual, count,
                                     CheckDetails(file, line));
}

template<typename Expected, typename Actual, typename Tolerance>
__attribute__((noinline)) bool CheckArrayCloseAt(const Expected& expected, const Actual& actual, int count,
                                                 const Tolerance& tolerance, const char* file, int line)
{
    return UnitTest::CheckArrayClose(*UnitTest::CurrentTest::Results(), expected, actual, count, tolerance,
                                     CheckDetails(file, line));
}
} // namespace Testing

#define KAVEX_CHECK_DETAILS() Testing::CheckDetails(__FILE__, __LINE__)

#define CHECK(value)                                                 \
    do                                                               \
    {                                                                \
        if (!(value))                                                \
            Testing::ReportCheckFailureAt(__FILE__, __LINE__, #value); \
    } while (0)

#define CHECK_MSG(value, message)                                     \
    do                                                                \
    {                                                                 \
        if (!(value))                                                 \
            Testing::ReportCheckFailureAt(__FILE__, __LINE__, message); \
    } while (0)

#define CHECK_EQUAL(expected, actual) Testing::CheckEqualAt((expected), (actual), __FILE__, __LINE__)

#define CHECK_NOT_EQUAL(unexpected, actual) Testing::CheckNotEqualAt((unexpected), (actual), __FILE__, __LINE__)

#define CHECK_CLOSE(expected, actual, tolerance) \
    Testing::CheckCloseAt((expected), (actual), (tolerance), __FILE__, __LINE__)

#define CHECK_ARRAY_EQUAL(expected, actual, count) \
    Testing::CheckArrayEqualAt((expected), (actual), (count), __FILE__, __LINE__)

#define CHECK_ARRAY_CLOSE(expected, actual, count, tolerance) \
    Testing::CheckArrayCloseAt((expected), (actual), (count), (tolerance), __FILE__, __LINE__)

#define CHECK_NULL(value) CHECK_MSG((value) == nullptr, "Expected null: " #value)
#define CHECK_NOT_NULL(value) CHECK_MSG((value) != nullptr, "Expected not null: " #value)

#define CHECK_THROW(expression, ExpectedException)                                      \
    do                                                                                  \
    {                                                                                   \
        bool caught = false;                                                            \
        try                                                                             \
        {                                                                               \
            expression;                                                                 \
        }                                                                               \
        catch (const ExpectedException&)                                                \
        {                                                                               \
            caught = true;                                                              \
        }                                                                               \
        catch (...)                                                                     \
        {                                                                               \
        }                                                                               \
        CHECK_MSG(caught, "Expected exception: \"" #ExpectedException "\" not thrown"); \
    } while (0)
