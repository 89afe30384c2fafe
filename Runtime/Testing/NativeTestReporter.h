#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <UnitTest++/TestDetails.h>
#include <UnitTest++/TestReporter.h>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/LogTypes.h"

namespace UnitTest
{
class Test;

// A value a test reports about itself (timings, counts), shown beside its
// status.
class TestProperty
{
public:
    enum Kind
    {
        kInt = 0,
        kInt64 = 1,
        kFloat = 2,
        kDouble = 3,
        kText = 4
    };

    TestProperty() : kind(kInt), intValue(0) {}
    static TestProperty FromInt(int value);
    static TestProperty FromInt64(int64_t value);
    static TestProperty FromFloat(float value);
    static TestProperty FromDouble(double value);
    static TestProperty FromText(const char* value);

    std::string AsString() const;

    Kind kind;
    union
    {
        int intValue;
        int64_t int64Value;
        float floatValue;
        double doubleValue;
    };
    std::string text;
};
} // namespace UnitTest

namespace Testing
{
enum ExpectFailureType
{
    kExpectFailureError = 0,
    kExpectFailureAssert = 1,
    kExpectFailureWarning = 2,
    kExpectFailureLog = 3,
    kExpectFailureException = 4,
    kExpectFailureCheck = 6
};

const char* ExpectFailureTypeToString(ExpectFailureType type);
bool IsExpectedFailure(ExpectFailureType type, const char* text);

// The identity of a test, copyable (the framework's details are not
// assignable).
struct TestDetailsRecord
{
    const char* suiteName = nullptr;
    const char* testName = nullptr;
    const char* filename = nullptr;
    const char* category = nullptr;
    int lineNumber = -1;

    TestDetailsRecord() {}
    explicit TestDetailsRecord(const UnitTest::TestDetails& details, const char* category = nullptr)
        : suiteName(details.suiteName), testName(details.testName), filename(details.filename), category(category),
          lineNumber(details.lineNumber)
    {
    }
};

struct DisabledTestInfo
{
    enum Kind
    {
        kDisabledByName = 0,
        kKnownFailure = 1,
        kIgnored = 2
    };

    TestDetailsRecord details;
    int kind = kDisabledByName;
    core::string reason;
    int caseNumber = 0;
};

// Objects of the object model, as far as the leak check needs them. Null
// functions mean there are no objects yet.
struct ObjectLeakCheckHooks
{
    int (*countLiveObjects)() = nullptr;
    void (*getLiveInstanceIDs)(std::vector<int>& ids) = nullptr;
    core::string (*describeObject)(int instanceID) = nullptr; // "class - name"
};
ObjectLeakCheckHooks& GetObjectLeakCheckHooks();

core::string GetTestName(const UnitTest::TestDetails& details);

// Base of the reporters: keeps the state of the running test, fails it for
// unannounced log entries, missing announced failures and leaked objects.
class NativeTestReporter : public UnitTest::TestReporter
{
public:
    struct Failure
    {
        core::string file;
        int line;
        core::string text;
        bool operator==(const Failure& other) const
        {
            return line == other.line && file == other.file && text == other.text;
        }
    };
    typedef std::pair<ExpectFailureType, core::string> LogMessage;
    typedef void (*IntraTestHandler)(const UnitTest::TestDetails& details, float seconds);

    NativeTestReporter();
    ~NativeTestReporter() override;

    void ReportTestStart(const UnitTest::TestDetails& details) override;
    void ReportFailure(const UnitTest::TestDetails& details, const char* failure) override;
    void ReportTestFinish(const UnitTest::TestDetails& details, float secondsElapsed) override;
    virtual void ReportTestProperty(const UnitTest::TestDetails& details, const char* name,
                                    const UnitTest::TestProperty& property);
    void ReportSummary(int totalTestCount, int failedTestCount, int failureCount, float secondsElapsed) override = 0;
    virtual void ReportIgnoredTests(const std::vector<DisabledTestInfo>& tests) = 0;
    virtual void ReportTestNameOnTestStart(const UnitTest::TestDetails& details) = 0;
    virtual void ReportTestStatusOnFinish(const UnitTest::TestDetails& details, float secondsElapsed) = 0;

    void ExpectFailure(ExpectFailureType type, const char* text);
    bool IsExpectedFailure(ExpectFailureType type, const char* text) const;
    bool RemoveExpectedFailureIfMatch(ExpectFailureType type, const char* text);
    void ReportLogMessage(LogType type, const char* text);
    static UnitTest::Test* FindUnitTest(const UnitTest::TestDetails& details);
    void BeginRecordingCodeCoverage() {}
    void EndRecordingCodeCoverage() {}

    void SetIntraTestHandler(IntraTestHandler handler) { m_IntraTestHandler = handler; }
    void SetSummaryOnly(bool value) { m_SummaryOnly = value; }
    void SetSuiteColumnWidth(int width) { m_SuiteColumnWidth = width; }
    void SetStatusColumn(int column) { m_StatusColumn = column; }
    void EnableFullLogOutput() { m_SuppressLogOutput = false; }

    bool IsInTest() const { return m_InTest; }
    bool IsSuppressingLogOutput() const { return m_SuppressLogOutput; }
    bool CurrentTestFailed() const { return m_CurrentTestFailed; }
    int GetFailedTestCount() const { return static_cast<int>(m_FailedTests.size()); }
    const std::vector<TestDetailsRecord>& GetFailedTests() const { return m_FailedTests; }

protected:
    void MarkCurrentTestFailed();

    IntraTestHandler m_IntraTestHandler;
    bool m_InTest;
    bool m_SummaryOnly;
    int m_SuiteColumnWidth;
    int m_StatusColumn;
    bool m_SuppressLogOutput;
    std::vector<TestDetailsRecord> m_FailedTests;
    bool m_CurrentTestFailed;
    TestDetailsRecord m_CurrentDetails;
    std::map<std::string, UnitTest::TestProperty> m_Properties;
    std::vector<Failure> m_Failures;
    UnitTest::Test* m_CurrentTest;
    std::vector<LogMessage> m_UnexpectedLogMessages;
    std::vector<LogMessage> m_ExpectedFailures;
    int m_ObjectCountAtStart;
    std::vector<int> m_InstanceIDsAtStart;
};

// Aligned lines for people reading the console.
class ConsoleTestReporter : public NativeTestReporter
{
public:
    void ReportSummary(int totalTestCount, int failedTestCount, int failureCount, float secondsElapsed) override;
    void ReportIgnoredTests(const std::vector<DisabledTestInfo>& tests) override;
    void ReportTestNameOnTestStart(const UnitTest::TestDetails& details) override;
    void ReportTestStatusOnFinish(const UnitTest::TestDetails& details, float secondsElapsed) override;

    // Up to five lines around the failure's line, marked with "=>".
    static core::string GetSourceCodeForFailure(const Failure& failure);
};

// One log entry per test start and a JSON result per finished test, for
// automated test systems.
class AutomationTestReporter : public NativeTestReporter
{
public:
    explicit AutomationTestReporter(bool reportPerformanceData) : m_ReportPerformanceData(reportPerformanceData) {}

    void ReportSummary(int, int, int, float) override {}
    void ReportIgnoredTests(const std::vector<DisabledTestInfo>&) override {}
    void ReportTestNameOnTestStart(const UnitTest::TestDetails& details) override;
    void ReportTestStatusOnFinish(const UnitTest::TestDetails& details, float secondsElapsed) override;

    // The JSON document of the running test's timing and properties.
    core::string GetPerformanceDocument(const UnitTest::TestDetails& details, unsigned milliseconds) const;

private:
    bool m_ReportPerformanceData;
};

extern NativeTestReporter* g_TestReporter;
} // namespace Testing

// Announces that the running test will raise a failure or log entry of the
// type whose message contains the text (empty: any message).
void ExpectFailureTriggeredByTest(Testing::ExpectFailureType type, const char* text);
void EnableFullLogOutputForCurrentTest();

namespace Testing
{
// Reports a property of the running test to the reporter.
void ReportTestProperty(const char* name, const UnitTest::TestProperty& property);
} // namespace Testing
