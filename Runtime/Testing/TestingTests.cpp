#include <cstdio>
#include <set>
#include <string>
#include <unistd.h>

#include "Runtime/Testing/TestFilter.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/Word.h"

namespace
{
struct WithFreeOperator
{
};
std::ostream& operator<<(std::ostream& stream, const WithFreeOperator&)
{
    return stream << 1;
}

struct WithoutOperator
{
};

struct WithPointerOperator
{
};
std::ostream& operator<<(std::ostream& stream, const WithPointerOperator*)
{
    return stream << 1;
}

// A test that is never registered, for the filter and the attributes.
class LooseTest : public Testing::NativeTest
{
public:
    LooseTest(const char* suite, const char* name, const char* category = Testing::kUnitTestCategory)
        : Testing::NativeTest(name, suite, category, "Loose.cpp", 1)
    {
    }
};

class TestWithAttributes : public LooseTest
{
public:
    TestWithAttributes() : LooseTest("Suite", "WithAttributes") {}
    void CreateAttributes(UnitTest::TestAttributeList& list) const override
    {
        ++createCalls;
        Testing::AppendAttributes(list, TestAttributes::KnownFailure(1, "first"), TestAttributes::Ignored("ignored"),
                                  TestAttributes::KnownFailure(2, "second"));
    }
    mutable int createCalls = 0;
};

// A reporter that prints nothing, for the bookkeeping of the base.
class SilentReporter : public Testing::NativeTestReporter
{
public:
    void ReportSummary(int, int, int, float) override {}
    void ReportIgnoredTests(const std::vector<Testing::DisabledTestInfo>&) override {}
    void ReportTestNameOnTestStart(const UnitTest::TestDetails&) override {}
    void ReportTestStatusOnFinish(const UnitTest::TestDetails&, float) override
    {
        failuresAtFinish = static_cast<int>(m_Failures.size());
        unexpectedAtFinish = static_cast<int>(m_UnexpectedLogMessages.size());
        pendingAtFinish = static_cast<int>(m_ExpectedFailures.size());
    }
    int failuresAtFinish = 0;
    int unexpectedAtFinish = 0;
    int pendingAtFinish = 0;
};
} // namespace

UNIT_TEST_SUITE(Testing)
{
    TEST(CanStringify_WithFreeStreamingOperator_ReturnsTrue)
    {
        CHECK(UnitTest::detail::IsStreamable<WithFreeOperator>::value);
        CHECK_EQUAL("1", UnitTest::Stringify(WithFreeOperator()));
    }

    TEST(CanStringify_BuiltInType_ReturnsTrue)
    {
        CHECK(UnitTest::detail::IsStreamable<int>::value);
        CHECK_EQUAL("1", UnitTest::Stringify(1));
    }

    TEST(CanStringify_WithoutOperator_ReturnsFalseAndGivesTheDefaultText)
    {
        CHECK(!UnitTest::detail::IsStreamable<WithoutOperator>::value);
        CHECK_EQUAL("no operator", UnitTest::Stringify(WithoutOperator(), "no operator"));
        CHECK_EQUAL("", UnitTest::Stringify(WithoutOperator(), nullptr));
    }

    TEST(CanStringify_WithPointerOperator_WritesThePointedValue)
    {
        WithPointerOperator value;
        const WithPointerOperator* pointer = &value;
        CHECK_EQUAL("1", UnitTest::Stringify(pointer));
    }

    TEST(Stringify_NullText_WritesNothing)
    {
        const char* text = nullptr;
        CHECK_EQUAL("", UnitTest::Stringify(text));
        CHECK_EQUAL("abc", UnitTest::Stringify("abc"));
    }

    TEST(TestCaseToString_JoinsValueTextsWithCommas)
    {
        Testing::ParametricTestBaseTyped<int, int>::TestCase two{core::string(), {}, std::make_tuple(1, 2)};
        CHECK_EQUAL("1, 2", two.ToString());
        Testing::ParametricTestBaseTyped<int>::TestCase one{core::string(), {}, std::make_tuple(7)};
        CHECK_EQUAL("7", one.ToString());
        Testing::ParametricTestBaseTyped<int, WithoutOperator>::TestCase opaque{
            core::string(), {}, std::make_tuple(3, WithoutOperator())};
        CHECK_EQUAL("3, <cannot display value>", opaque.ToString());
    }

    TEST(Attributes_AreCreatedOnceAndFoundInDeclarationOrder)
    {
        TestWithAttributes test;
        const TestAttributes::BaseAttribute* attribute =
            TestAttributes::BaseAttribute::GetAttribute(TestAttributes::BaseAttribute::kKnownFailure, &test);
        CHECK_NOT_NULL(attribute);
        if (attribute != nullptr)
            CHECK_EQUAL(1, static_cast<const TestAttributes::KnownFailure*>(attribute)->caseNumber);
        CHECK(TestAttributes::BaseAttribute::HasAttribute(TestAttributes::BaseAttribute::kIgnored, &test));
        CHECK(!TestAttributes::BaseAttribute::HasAttribute(TestAttributes::BaseAttribute::kAllowLogMessages, &test));
        CHECK_EQUAL(&test.Attributes(), &test.Attributes());
        CHECK_EQUAL(1, test.createCalls);

        LooseTest plain("Suite", "Plain");
        CHECK_NULL(TestAttributes::BaseAttribute::GetAttribute(TestAttributes::BaseAttribute::kKnownFailure, &plain));
        CHECK_EQUAL(0u, plain.Attributes().size());
    }

    TEST(Filter_MatchesPatternsAndCategories)
    {
        struct Case
        {
            const char* suite;
            const char* test;
            const char* category;
            const char* pattern;        // null: no pattern
            const char* categoryPrefix; // null: every category
            bool expected;
        };
        const Case cases[] = {
            {"JobQueueFunctionalTests", "JobChaining", "Unit", "jobqueuefunctional.chain", nullptr, true},
            {"JobQueueFunctionalTests", "JobChaining", "Unit", "JOBQUEUE", nullptr, true},
            {"JobQueueFunctionalTests", "JobChaining", "Unit", "functional.job", nullptr, true},
            {"JobQueueFunctionalTests", "JobChaining", "Unit", ".chaining", nullptr, true},
            {"Other", "SomethingChaining", "Unit", ".chaining", nullptr, true},
            {"JobQueueFunctionalTests", "JobChaining", "Unit", "queue.other", nullptr, false},
            {"JobQueueFunctionalTests", "JobChaining", "Unit", "nothing", nullptr, false},
            {"JobQueueFunctionalTests", "JobChaining", "Unit", "", nullptr, true},
            {"JobQueueFunctionalTests", "JobChaining", "Unit", nullptr, nullptr, true},
            {"Suite", "Test", "Performance", nullptr, "perf", true},
            {"Suite", "Test", "Performance", nullptr, "unit", false},
            {"Suite", "Test", "Unit", nullptr, "performance", false},
            {"Suite", "Test", nullptr, nullptr, "unit", true},
            {"Suite", "Test", "", nullptr, "un", true},
        };
        for (const Case& c : cases)
        {
            LooseTest test(c.suite, c.test, c.category);
            std::vector<core::string> categories, names;
            if (c.categoryPrefix != nullptr)
                categories.push_back(c.categoryPrefix);
            if (c.pattern != nullptr)
                names.push_back(c.pattern);
            Testing::TestFilter filter(categories, names);
            CHECK_EQUAL(c.expected, filter.Filter(&test));
        }
    }

    TEST(Filter_RecordsDisabledTestsAndNeverRunsThem)
    {
        Testing::TestFilter filter({}, {});
        LooseTest byName("Suite", "DISABLED_Thing");
        LooseTest lowerCase("Suite", "disabled_Thing");
        LooseTest bySuite("DISABLED_Suite", "Thing");
        TestWithAttributes knownFailure;
        LooseTest withoutCategory("Suite", "NoCategory", nullptr);

        CHECK(!filter(&byName));
        CHECK(filter(&lowerCase));
        CHECK(!filter(&bySuite));
        CHECK(!filter(&knownFailure));
        CHECK(!filter(&withoutCategory));

        CHECK_EQUAL(3u, filter.disabledTests.size());
        if (filter.disabledTests.size() == 3)
        {
            CHECK_EQUAL(Testing::DisabledTestInfo::kDisabledByName, filter.disabledTests[0].kind);
            CHECK_EQUAL(Testing::DisabledTestInfo::kDisabledByName, filter.disabledTests[1].kind);
            CHECK_EQUAL(Testing::DisabledTestInfo::kKnownFailure, filter.disabledTests[2].kind);
            CHECK_EQUAL("first", filter.disabledTests[2].reason);
            CHECK_EQUAL(1, filter.disabledTests[2].caseNumber);
        }
    }

    TEST(Reporter_ConsumesEachAnnouncementOnce)
    {
        SilentReporter reporter;
        UnitTest::TestDetails details("Announcing", "Suite", "Loose.cpp", 1);
        reporter.ReportTestStart(details);
        reporter.ExpectFailure(Testing::kExpectFailureError, "abc");
        reporter.ExpectFailure(Testing::kExpectFailureError, "abc");
        reporter.ReportLogMessage(kLogTypeError, "xx abc xx");
        CHECK(reporter.IsExpectedFailure(Testing::kExpectFailureError, "abc"));
        CHECK(!reporter.IsExpectedFailure(Testing::kExpectFailureWarning, "abc"));
        reporter.ReportTestFinish(details, 0.0f);
        CHECK_EQUAL(1, reporter.pendingAtFinish);
        CHECK_EQUAL(0, reporter.unexpectedAtFinish);
        CHECK_EQUAL(1, reporter.GetFailedTestCount());
    }

    TEST(Reporter_RecordsEqualFailuresAndEntriesOnce)
    {
        SilentReporter reporter;
        UnitTest::TestDetails details("Repeating", "Suite", "Loose.cpp", 1);
        UnitTest::TestDetails check("Repeating", "Suite", "Loose.cpp", 7);
        reporter.ReportTestStart(details);
        reporter.ReportFailure(check, "same");
        reporter.ReportFailure(check, "same");
        reporter.ReportFailure(check, "other");
        reporter.ReportLogMessage(kLogTypeWarning, "warned");
        reporter.ReportLogMessage(kLogTypeWarning, "warned");
        reporter.ExpectFailure(Testing::kExpectFailureCheck, "expected check");
        reporter.ReportFailure(check, "an expected check failure");
        reporter.ReportTestFinish(details, 0.0f);
        CHECK_EQUAL(2, reporter.failuresAtFinish);
        CHECK_EQUAL(1, reporter.unexpectedAtFinish);
        CHECK_EQUAL(0, reporter.pendingAtFinish);
        CHECK_EQUAL(1, reporter.GetFailedTestCount());

        // The next test starts clean and may record the same texts again.
        UnitTest::TestDetails next("Next", "Suite", "Loose.cpp", 2);
        reporter.ReportTestStart(next);
        reporter.ReportTestFinish(next, 0.0f);
        CHECK_EQUAL(0, reporter.failuresAtFinish);
        CHECK_EQUAL(1, reporter.GetFailedTestCount());
    }

    TEST(SourceExcerpt_ShowsFiveLinesAroundTheFailure)
    {
        char path[] = "/tmp/kavex-excerpt-XXXXXX";
        int fd = mkstemp(path);
        CHECK(fd >= 0);
        std::string text;
        for (int i = 1; i <= 12; ++i)
            text += "line" + std::to_string(i) + "\n";
        text += "last";
        CHECK_EQUAL(static_cast<ssize_t>(text.size()), write(fd, text.data(), text.size()));
        close(fd);

        struct Case
        {
            int line;
            const char* excerpt;
        };
        const Case cases[] = {
            {1, "\t\t=>   1:line1\n\t\t     2:line2\n\t\t     3:line3\n\t\t     4:line4\n\t\t     5:line5\n"},
            {10, "\t\t     8:line8\n\t\t     9:line9\n\t\t=>  10:line10\n\t\t    11:line11\n\t\t    12:line12\n"},
            {13, "\t\t    11:line11\n\t\t    12:line12\n\t\t=>  13:last\n"},
        };
        for (const Case& c : cases)
        {
            Testing::NativeTestReporter::Failure failure{core::string(path), c.line, core::string("text")};
            CHECK_EQUAL(c.excerpt, Testing::ConsoleTestReporter::GetSourceCodeForFailure(failure));
        }
        unlink(path);

        Testing::NativeTestReporter::Failure missing{core::string("/nonexistent/file.cpp"), 3, core::string()};
        CHECK_EQUAL("", Testing::ConsoleTestReporter::GetSourceCodeForFailure(missing));
    }

    TEST(TestProperty_AsString)
    {
        CHECK_EQUAL("12", UnitTest::TestProperty::FromInt(12).AsString());
        CHECK_EQUAL("-5000000000", UnitTest::TestProperty::FromInt64(-5000000000LL).AsString());
        CHECK_EQUAL("0.333333", UnitTest::TestProperty::FromDouble(1.0 / 3.0).AsString());
        CHECK_EQUAL("1.5", UnitTest::TestProperty::FromFloat(1.5f).AsString());
        CHECK_EQUAL("text", UnitTest::TestProperty::FromText("text").AsString());
    }
}

// Older suite names that keep their "Tests" ending.
static const char* const kSuitesExemptFromNamingConvention[] = {
    "AllocationHeaderTests",
    "Array_PushBack_U32_16KB_PerformanceTests",
    "AtomicQueueStressTest",
    "AtomicSafetyHandleStressTests",
    "AtomicSafetyHandleTests",
    "BackgroundJobQueueTests",
    "BlockRangeJobTests_BalancedWorkLoad",
    "BlockRangeJobTests_CombineRanges",
    "BOMTests",
    "BucketAllocatorStressTests",
    "BucketAllocatorTests",
    "ConstantStringTests",
    "CoreMacrosTests",
    "ExtendedJobsTests",
    "FixedBitSetTests",
    "GfxCommandsTests",
    "GrowableBufferTests",
    "GrowingRingbufferTests",
    "JobQueueFunctionalStressTests",
    "JobQueueFunctionalTests",
    "JobQueueRandomStressTests",
    "JobQueueRandomTests",
    "JobQueueTests",
    "JobsTests",
    "LockPerformanceTests",
    "LogPerformanceTests",
    "LogSystemTests",
    "ReadWriteLockStressTests",
    "ReadWriteLockTests",
    "RingbufferValueArrayTests",
    "SimdIntTests",
    "SimdTests",
    "StackAllocatorTests",
    "StacktracePerformanceTests",
    "StacktraceTests",
    "StringBuilderPerformanceTests",
    "StringBuilderTests",
    "StringTests",
    "ThreadedStreamBufferStressTests",
    "ThreadedStreamBufferTests",
    "vec_math_tests",
    "vec_pix_tests",
    "vec_quat_tests",
    "vec_quat_tests_integration",
    "vec_transform_tests",
    "vec_trig_tests",
};

INTEGRATION_TEST_SUITE(Testing)
{
    struct ByteOrder
    {
        bool operator()(const core::string& a, const core::string& b) const { return StrCmp(a.c_str(), b.c_str()) < 0; }
    };

    PARAMETRIC_TEST_SOURCE(TestSuite_DoesNotHave_TestsPostfix, (core::string))
    {
        std::set<core::string, ByteOrder> suites;
        for (UnitTest::Test* test = UnitTest::Test::GetTestList().GetHead(); test != nullptr; test = test->m_nextTest)
            suites.insert(core::string(test->m_details.suiteName));
        for (Testing::ParametricTestBase* test = Testing::ParametricTestBase::GetFirstParametricTest(); test != nullptr;
             test = test->GetNext())
            suites.insert(core::string(test->GetSuiteName()));
        for (const char* exempt : kSuitesExemptFromNamingConvention)
            suites.erase(core::string(exempt));
        for (const core::string& suite : suites)
            testCase.WithValues(suite);
    }

    PARAMETRIC_TEST(TestSuite_DoesNotHave_TestsPostfix, (core::string suiteName))
    {
        CHECK(!EndsWith(suiteName.c_str(), "Tests"));
    }
}
