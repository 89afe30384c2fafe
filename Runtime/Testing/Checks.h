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

namespace UnitTest
{
template<typename Expected, typename Actual>
bool CheckEqual(TestResults& results, const Expected& expected, const Actual& actual, const TestDetails& details)
{
    if (expected == actual)
        return true;
    MemoryOutStream stream;
    stream << "Expected " << Stringify(expected) << " but was " << Stringify(actual);
    Testing::ReportCheckFailure(results, details, stream.GetText());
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
    MemoryOutStream stream;
    stream << "Expected not equal to " << Stringify(expected) << " but was " << Stringify(actual);
    Testing::ReportCheckFailure(results, details, stream.GetText());
    return false;
}

template<typename Expected, typename Actual, typename Tolerance>
bool CheckClose(TestResults& results, const Expected& expected, const Actual& actual, const Tolerance& tolerance,
                const TestDetails& details)
{
    // Ordered comparisons, so that a NaN on either side fails.
    if (actual >= expected - tolerance && actual <= expected + tolerance)
        return true;
    MemoryOutStream stream;
    stream << "Expected " << Stringify(expected) << " +/- " << Stringify(tolerance) << " but was " << Stringify(actual);
    Testing::ReportCheckFailure(results, details, stream.GetText());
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
    MemoryOutStream stream;
    stream << "Expected [ ";
    for (int i = 0; i < count; ++i)
        stream << Stringify(expected[i]) << " ";
    stream << "] but was [ ";
    for (int i = 0; i < count; ++i)
        stream << Stringify(actual[i]) << " ";
    stream << "]";
    Testing::ReportCheckFailure(results, details, stream.GetText());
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
    MemoryOutStream stream;
    stream << "Expected [ ";
    for (int i = 0; i < count; ++i)
        stream << Stringify(expected[i]) << " ";
    stream << "] +/- " << Stringify(tolerance) << " but was [ ";
    for (int i = 0; i < count; ++i)
        stream << Stringify(actual[i]) << " ";
    stream << "]";
    Testing::ReportCheckFailure(results, details, stream.GetText());
    return false;
}
} // namespace UnitTest

#pragma GCC diagnostic pop

// The details of a check point at the check's own file and line while
// keeping the running test's identity.
#define KAVEX_CHECK_DETAILS()                                                                                      \
    UnitTest::TestDetails(UnitTest::CurrentTest::Details()->testName, UnitTest::CurrentTest::Details()->suiteName, \
                          __FILE__, __LINE__)

#define CHECK(value)                                                                                       \
    do                                                                                                     \
    {                                                                                                      \
        if (!(value))                                                                                      \
            Testing::ReportCheckFailure(*UnitTest::CurrentTest::Results(), KAVEX_CHECK_DETAILS(), #value); \
    } while (0)

#define CHECK_MSG(value, message)                                                                           \
    do                                                                                                      \
    {                                                                                                       \
        if (!(value))                                                                                       \
            Testing::ReportCheckFailure(*UnitTest::CurrentTest::Results(), KAVEX_CHECK_DETAILS(), message); \
    } while (0)

#define CHECK_EQUAL(expected, actual) \
    UnitTest::CheckEqual(*UnitTest::CurrentTest::Results(), (expected), (actual), KAVEX_CHECK_DETAILS())

#define CHECK_NOT_EQUAL(unexpected, actual) \
    UnitTest::CheckNotEqual(*UnitTest::CurrentTest::Results(), (unexpected), (actual), KAVEX_CHECK_DETAILS())

#define CHECK_CLOSE(expected, actual, tolerance) \
    UnitTest::CheckClose(*UnitTest::CurrentTest::Results(), (expected), (actual), (tolerance), KAVEX_CHECK_DETAILS())

#define CHECK_ARRAY_EQUAL(expected, actual, count) \
    UnitTest::CheckArrayEqual(*UnitTest::CurrentTest::Results(), (expected), (actual), (count), KAVEX_CHECK_DETAILS())

#define CHECK_ARRAY_CLOSE(expected, actual, count, tolerance)                                                \
    UnitTest::CheckArrayClose(*UnitTest::CurrentTest::Results(), (expected), (actual), (count), (tolerance), \
                              KAVEX_CHECK_DETAILS())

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
