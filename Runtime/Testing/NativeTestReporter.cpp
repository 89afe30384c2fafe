#include "Runtime/Testing/NativeTestReporter.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include <UnitTest++/CurrentTest.h>
#include <UnitTest++/Test.h>
#include <UnitTest++/TestList.h>

#include <cmath>

#include "Runtime/Baselib/BuildInfo.h"
#include "Runtime/JSONSerialize/JSONWrite.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Misc/SystemInfo.h"
#include "Runtime/Testing/NativeTest.h"
#include "Runtime/Utilities/Format.h"

namespace UnitTest
{
TestProperty TestProperty::FromInt(int value)
{
    TestProperty p;
    p.kind = kInt;
    p.intValue = value;
    return p;
}

TestProperty TestProperty::FromInt64(int64_t value)
{
    TestProperty p;
    p.kind = kInt64;
    p.int64Value = value;
    return p;
}

TestProperty TestProperty::FromFloat(float value)
{
    TestProperty p;
    p.kind = kFloat;
    p.floatValue = value;
    return p;
}

TestProperty TestProperty::FromDouble(double value)
{
    TestProperty p;
    p.kind = kDouble;
    p.doubleValue = value;
    return p;
}

TestProperty TestProperty::FromText(const char* value)
{
    TestProperty p;
    p.kind = kText;
    p.text = value != nullptr ? value : "";
    return p;
}

std::string TestProperty::AsString() const
{
    char buffer[64];
    switch (kind)
    {
        case kInt:
            snprintf(buffer, sizeof(buffer), "%d", intValue);
            return buffer;
        case kInt64:
            snprintf(buffer, sizeof(buffer), "%" PRId64, int64Value);
            return buffer;
        case kFloat:
            snprintf(buffer, sizeof(buffer), "%g", static_cast<double>(floatValue));
            return buffer;
        case kDouble:
            snprintf(buffer, sizeof(buffer), "%g", doubleValue);
            return buffer;
        case kText:
        default:
            return text;
    }
}
} // namespace UnitTest

namespace Testing
{
NativeTestReporter* g_TestReporter = nullptr;

ObjectLeakCheckHooks& GetObjectLeakCheckHooks()
{
    static ObjectLeakCheckHooks hooks;
    return hooks;
}

const char* ExpectFailureTypeToString(ExpectFailureType type)
{
    switch (type)
    {
        case kExpectFailureError:
            return "Error";
        case kExpectFailureWarning:
            return "Warning";
        case kExpectFailureLog:
            return "Log";
        case kExpectFailureCheck:
            return "CHECK failure";
        default:
            return "<unknown>";
    }
}

extern bool g_IsRunningNativeTests;

bool IsExpectedFailure(ExpectFailureType type, const char* text)
{
    if (!g_IsRunningNativeTests || g_TestReporter == nullptr)
        return false;
    return g_TestReporter->IsExpectedFailure(type, text);
}

core::string GetTestName(const UnitTest::TestDetails& details)
{
    core::string name(details.suiteName != nullptr ? details.suiteName : "");
    name += ".";
    name += details.testName != nullptr ? details.testName : "";
    return name;
}

void ReportTestProperty(const char* name, const UnitTest::TestProperty& property)
{
    if (g_TestReporter != nullptr && UnitTest::CurrentTest::Details() != nullptr)
        g_TestReporter->ReportTestProperty(*UnitTest::CurrentTest::Details(), name, property);
}

static bool Matches(const NativeTestReporter::LogMessage& expectation, ExpectFailureType type, const char* text)
{
    return expectation.first == type &&
           (expectation.second.empty() || (text != nullptr && strstr(text, expectation.second.c_str()) != nullptr));
}

NativeTestReporter::NativeTestReporter()
    : m_IntraTestHandler(nullptr), m_InTest(false), m_SummaryOnly(false), m_SuiteColumnWidth(100), m_StatusColumn(256),
      m_SuppressLogOutput(false), m_CurrentTestFailed(false), m_CurrentTest(nullptr), m_ObjectCountAtStart(0)
{
}

NativeTestReporter::~NativeTestReporter() {}

void NativeTestReporter::MarkCurrentTestFailed()
{
    if (m_CurrentTestFailed)
        return;
    m_CurrentTestFailed = true;
    m_FailedTests.push_back(m_CurrentDetails);
}

void NativeTestReporter::ReportTestStart(const UnitTest::TestDetails& details)
{
    if (!m_SummaryOnly)
        ReportTestNameOnTestStart(details);
    m_CurrentTest = FindUnitTest(details);
    m_CurrentDetails = TestDetailsRecord(details, GetTestCategory(m_CurrentTest));
    m_InTest = true;
    m_CurrentTestFailed = false;
    m_SuppressLogOutput = true;

    ObjectLeakCheckHooks& hooks = GetObjectLeakCheckHooks();
    m_ObjectCountAtStart = hooks.countLiveObjects != nullptr ? hooks.countLiveObjects() : 0;
    m_InstanceIDsAtStart.clear();
    if (hooks.getLiveInstanceIDs != nullptr)
        hooks.getLiveInstanceIDs(m_InstanceIDsAtStart);
}

void NativeTestReporter::ReportFailure(const UnitTest::TestDetails& details, const char* failure)
{
    const char* text = failure != nullptr ? failure : "";
    if (RemoveExpectedFailureIfMatch(kExpectFailureCheck, text))
        return;
    Failure f;
    f.file = details.filename != nullptr ? details.filename : "";
    f.line = details.lineNumber;
    f.text = text;
    if (std::find(m_Failures.begin(), m_Failures.end(), f) != m_Failures.end())
        return;
    m_Failures.push_back(f);
    MarkCurrentTestFailed();
}

void NativeTestReporter::ReportLogMessage(LogType type, const char* text)
{
    const ExpectFailureType expectType = static_cast<ExpectFailureType>(type);
    if (RemoveExpectedFailureIfMatch(expectType, text))
        return;
    LogMessage entry(expectType, core::string(text != nullptr ? text : ""));
    if (std::find(m_UnexpectedLogMessages.begin(), m_UnexpectedLogMessages.end(), entry) !=
        m_UnexpectedLogMessages.end())
        return;
    if (type == kLogTypeLog &&
        TestAttributes::BaseAttribute::HasAttribute(TestAttributes::BaseAttribute::kAllowLogMessages, m_CurrentTest))
        return;
    m_UnexpectedLogMessages.push_back(entry);
    MarkCurrentTestFailed();
}

void NativeTestReporter::ReportTestProperty(const UnitTest::TestDetails&, const char* name,
                                            const UnitTest::TestProperty& property)
{
    m_Properties[name != nullptr ? name : ""] = property;
}

void NativeTestReporter::ReportTestFinish(const UnitTest::TestDetails& details, float secondsElapsed)
{
    m_InTest = false;
    if (!m_ExpectedFailures.empty())
        MarkCurrentTestFailed();

    ObjectLeakCheckHooks& hooks = GetObjectLeakCheckHooks();
    if (hooks.countLiveObjects != nullptr && hooks.getLiveInstanceIDs != nullptr &&
        hooks.countLiveObjects() > m_ObjectCountAtStart)
    {
        std::sort(m_InstanceIDsAtStart.begin(), m_InstanceIDsAtStart.end());
        std::vector<int> now;
        hooks.getLiveInstanceIDs(now);
        std::sort(now.begin(), now.end());
        UnitTest::TestDetails current(m_CurrentDetails.testName, m_CurrentDetails.suiteName, m_CurrentDetails.filename,
                                      m_CurrentDetails.lineNumber);
        for (int id : now)
        {
            if (std::binary_search(m_InstanceIDsAtStart.begin(), m_InstanceIDsAtStart.end(), id))
                continue;
            core::string description = hooks.describeObject != nullptr ? hooks.describeObject(id) : core::string();
            char text[1024];
            snprintf(text, sizeof(text),
                     "Object leak detected: object ID %i of class %s was created during the test and not destroyed", id,
                     description.c_str());
            ReportFailure(current, text);
        }
    }

    if (!m_SummaryOnly)
        ReportTestStatusOnFinish(details, secondsElapsed);

    m_Properties.clear();
    m_Failures.clear();
    m_UnexpectedLogMessages.clear();
    m_ExpectedFailures.clear();
    m_CurrentDetails = TestDetailsRecord();

    if (m_IntraTestHandler != nullptr)
        m_IntraTestHandler(details, secondsElapsed);
}

void NativeTestReporter::ExpectFailure(ExpectFailureType type, const char* text)
{
    m_ExpectedFailures.push_back(LogMessage(type, core::string(text != nullptr ? text : "")));
}

bool NativeTestReporter::IsExpectedFailure(ExpectFailureType type, const char* text) const
{
    for (const LogMessage& expectation : m_ExpectedFailures)
        if (Matches(expectation, type, text))
            return true;
    return false;
}

bool NativeTestReporter::RemoveExpectedFailureIfMatch(ExpectFailureType type, const char* text)
{
    for (std::vector<LogMessage>::iterator it = m_ExpectedFailures.begin(); it != m_ExpectedFailures.end(); ++it)
    {
        if (Matches(*it, type, text))
        {
            m_ExpectedFailures.erase(it);
            return true;
        }
    }
    return false;
}

UnitTest::Test* NativeTestReporter::FindUnitTest(const UnitTest::TestDetails& details)
{
    for (UnitTest::Test* test = UnitTest::Test::GetTestList().GetHead(); test != nullptr; test = test->m_nextTest)
        if (test->m_details.filename == details.filename && test->m_details.lineNumber == details.lineNumber)
            return test;
    return nullptr;
}

// Console reporter

void ConsoleTestReporter::ReportTestNameOnTestStart(const UnitTest::TestDetails& details)
{
    char line[1025];
    memset(line, ' ', 1024);
    line[1024] = '\0';
    const char* suite = details.suiteName != nullptr ? details.suiteName : "";
    int written = snprintf(line, sizeof(line), "[%s]", suite);
    if (written >= 0 && written < 1024)
        line[written] = ' '; // keep the padding after the bracket
    const int width = std::min(std::max(m_SuiteColumnWidth, 0), 1024);
    line[width] = '\0';
    const char* name = details.testName != nullptr ? details.testName : "";
    printf_console("%s%s", line, name);

    int pad = m_StatusColumn - m_SuiteColumnWidth - static_cast<int>(strlen(name));
    if (pad > 0)
    {
        pad = std::min(pad, 1024);
        char spaces[1025];
        memset(spaces, ' ', pad);
        spaces[pad] = '\0';
        printf_console("%s", spaces);
    }
}

static bool ReadWholeFile(const char* path, std::string& contents)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::ostringstream stream;
    stream << file.rdbuf();
    contents = stream.str();
    return true;
}

core::string ConsoleTestReporter::GetSourceCodeForFailure(const Failure& failure)
{
    std::string contents;
    bool read = ReadWholeFile(failure.file.c_str(), contents);
#ifdef KAVEX_SOURCE_ROOT
    // Source paths are recorded relative to the source tree.
    if (!read && !failure.file.empty() && failure.file.at(0) != '/')
        read = ReadWholeFile((KAVEX_SOURCE_ROOT "/" + failure.file).c_str(), contents);
#endif
    if (!read)
        return core::string();

    const int first = failure.line < 3 ? 1 : failure.line - 2;
    core::string excerpt;
    int lineNumber = 1;
    size_t pos = 0;
    while (pos < contents.size() && lineNumber < first + 5)
    {
        size_t end = contents.find('\n', pos);
        size_t next = end == std::string::npos ? contents.size() : end + 1;
        if (lineNumber >= first)
        {
            char prefix[32];
            snprintf(prefix, sizeof(prefix), "\t\t%s%4i:", lineNumber == failure.line ? "=>" : "  ", lineNumber);
            excerpt += prefix;
            excerpt.append(contents.c_str() + pos, next - pos);
            if (end == std::string::npos)
                excerpt += '\n';
        }
        pos = next;
        ++lineNumber;
    }
    return excerpt;
}

void ConsoleTestReporter::ReportTestStatusOnFinish(const UnitTest::TestDetails&, float secondsElapsed)
{
    if (m_CurrentTestFailed)
    {
        printf_console("FAIL!!!!\n");
    }
    else
    {
        core::string status("PASS(");
        status += std::to_string(static_cast<long long>(secondsElapsed * 1000.0f)).c_str();
        status += "ms";
        for (const auto& property : m_Properties)
        {
            status += ", ";
            status += property.first.c_str();
            status += ": ";
            status += property.second.AsString().c_str();
        }
        status += ")\n";
        printf_console("%s", status.c_str());
    }

    for (const Failure& failure : m_Failures)
    {
        core::string excerpt = GetSourceCodeForFailure(failure);
        if (failure.text.empty() || excerpt.find(failure.text) != core::string::npos)
            printf_console("\tCHECK FAILURE: (%s:%i)\n", failure.file.c_str(), failure.line);
        else
            printf_console("\tCHECK FAILURE: %s (%s:%i)\n", failure.text.c_str(), failure.file.c_str(), failure.line);
        printf_console("%s", excerpt.c_str());
    }
    for (const LogMessage& entry : m_UnexpectedLogMessages)
        printf_console("\tUNEXPECTED %s: %s\n", ExpectFailureTypeToString(entry.first), entry.second.c_str());
    for (const LogMessage& entry : m_ExpectedFailures)
        printf_console("\tEXPECTED %s: %s\n", ExpectFailureTypeToString(entry.first), entry.second.c_str());
}

void ConsoleTestReporter::ReportSummary(int totalTestCount, int, int, float secondsElapsed)
{
    printf_console("Ran %i tests with %i failures in %.2f seconds\n", totalTestCount, GetFailedTestCount(),
                   static_cast<double>(secondsElapsed));
    for (const TestDetailsRecord& failed : m_FailedTests)
        printf_console("\tFAILED: %s [%s]\n", failed.testName, failed.suiteName);
}

void ConsoleTestReporter::ReportIgnoredTests(const std::vector<DisabledTestInfo>& tests)
{
    if (tests.empty())
        return;
    printf_console("\n%zu %s IGNORED!\n", tests.size(), tests.size() == 1 ? "test was" : "tests were");
    for (const DisabledTestInfo& info : tests)
    {
        core::string line("[");
        line += info.details.suiteName;
        line += "] ";
        line += info.details.testName;
        line += ": ";
        if (info.reason.empty() && info.caseNumber == 0)
            line += "No reason given";
        else
        {
            if (!info.reason.empty())
            {
                line += info.reason;
                line += " ";
            }
            if (info.caseNumber != 0)
            {
                line += "(case ";
                line += std::to_string(info.caseNumber).c_str();
                line += ")";
            }
        }
        line += "\n";
        printf_console("%s", line.c_str());
    }
}
// Automation reporter. Its documents go through the JSON writer, so that
// texts with quotes, backslashes or line breaks stay valid JSON.

static void WriteJsonMember(JSONWrite& writer, const char* key, const char* value)
{
    core::string text(value != nullptr ? value : "");
    writer.Transfer(text, key);
}

void AutomationTestReporter::ReportTestNameOnTestStart(const UnitTest::TestDetails& details)
{
    const core::string text = "Starting Test:" + GetTestName(details);
    DebugStringToFile(text.c_str(), 0, __FILE__, __LINE__, kLogFlagLog);
}

core::string AutomationTestReporter::GetPerformanceDocument(const UnitTest::TestDetails& details,
                                                            unsigned milliseconds) const
{
    JSONWrite writer;
    char number[32];
    WriteJsonMember(writer, "type", "performance-data");
    WriteJsonMember(writer, "test-area", details.suiteName);
    WriteJsonMember(writer, "test-version", "1");

    writer.BeginMetaGroup("system-info");
    WriteJsonMember(writer, "os", systeminfo::GetOperatingSystem().c_str());
    WriteJsonMember(writer, "device", systeminfo::GetDeviceModel().c_str());
    WriteJsonMember(writer, "model", systeminfo::GetDeviceName().c_str());
    writer.EndMetaGroup();

    writer.BeginMetaGroup("editor-info");
    WriteJsonMember(writer, "version", GetKavexBuildFullVersion());
    snprintf(number, sizeof(number), "%u", GetKavexBuildNumericRevision());
    WriteJsonMember(writer, "revision", number);
    WriteJsonMember(writer, "branch", GetKavexBuildBranchName());
    snprintf(number, sizeof(number), "%u", static_cast<unsigned>(GetKavexBuildTimeSinceEpoch()));
    WriteJsonMember(writer, "date", number);
    writer.EndMetaGroup();

    writer.BeginMetaGroup("sample-groups");
    writer.StartSequence(static_cast<int>(m_Properties.size()) + 1);
    writer.BeginMetaGroup("");
    WriteJsonMember(writer, "name", "TotalTime");
    std::vector<unsigned> total(1, milliseconds);
    writer.Transfer(total, "samples");
    writer.EndMetaGroup();
    for (const auto& property : m_Properties)
    {
        writer.BeginMetaGroup("");
        WriteJsonMember(writer, "name", property.first.c_str());
        writer.BeginMetaGroup("samples");
        writer.StartSequence(1);
        const UnitTest::TestProperty& value = property.second;
        const bool finite = (value.kind != UnitTest::TestProperty::kFloat || std::isfinite(value.floatValue)) &&
                            (value.kind != UnitTest::TestProperty::kDouble || std::isfinite(value.doubleValue));
        const std::string text = value.AsString();
        // Numbers stand bare, as formatted; texts and the numbers JSON
        // cannot hold (infinities, NaN) are quoted.
        if (value.kind != UnitTest::TestProperty::kText && finite)
            writer.TransferNumberText(text.c_str(), "");
        else
            WriteJsonMember(writer, "", text.c_str());
        writer.EndMetaGroup();
        writer.EndMetaGroup();
    }
    writer.EndMetaGroup();

    core::string document;
    writer.OutputToString(document);
    return document;
}

void AutomationTestReporter::ReportTestStatusOnFinish(const UnitTest::TestDetails& details, float secondsElapsed)
{
    core::string message;
    for (const Failure& failure : m_Failures)
    {
        const core::string entry =
            Format("CHECK FAILURE: %s\n\t(%s:%i)\n", failure.text.c_str(), failure.file.c_str(), failure.line);
        DebugStringToFile(entry.c_str(), 0, failure.file.c_str(), failure.line, kLogFlagLog);
        message += entry;
    }
    for (const LogMessage& entry : m_UnexpectedLogMessages)
    {
        const core::string line =
            Format("UNEXPECTED %s: %s\n", ExpectFailureTypeToString(entry.first), entry.second.c_str());
        DebugStringToFile(line.c_str(), 0, __FILE__, __LINE__, kLogFlagLog);
        message += line;
    }
    for (const LogMessage& entry : m_ExpectedFailures)
    {
        const core::string line =
            Format("EXPECTED %s: %s\n", ExpectFailureTypeToString(entry.first), entry.second.c_str());
        DebugStringToFile(line.c_str(), 0, __FILE__, __LINE__, kLogFlagLog);
        message += line;
    }

    const unsigned milliseconds = static_cast<unsigned>(secondsElapsed * 1000.0f);
    if (!m_CurrentTestFailed && m_ReportPerformanceData)
        message = GetPerformanceDocument(details, milliseconds);

    JSONWrite writer;
    int state = m_CurrentTestFailed ? 2 : 1;
    writer.Transfer(state, "state");
    WriteJsonMember(writer, "name", GetTestName(details).c_str());
    writer.Transfer(message, "message");
    std::vector<int> results;
    writer.Transfer(results, "results");
    int time = static_cast<int>(milliseconds);
    writer.Transfer(time, "time");

    core::string document;
    writer.OutputToString(document);
    core::string result("Test Result:");
    result += document;
    DebugStringToFile(result.c_str(), 0, __FILE__, __LINE__, kLogFlagLog);
}
} // namespace Testing

void ExpectFailureTriggeredByTest(Testing::ExpectFailureType type, const char* text)
{
    if (Testing::g_TestReporter != nullptr)
        Testing::g_TestReporter->ExpectFailure(type, text);
}

void EnableFullLogOutputForCurrentTest()
{
    if (Testing::g_TestReporter != nullptr)
        Testing::g_TestReporter->EnableFullLogOutput();
}
