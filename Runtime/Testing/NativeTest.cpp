#include "Runtime/Testing/NativeTest.h"

#include <csignal>

#include <UnitTest++/CurrentTest.h>
#include <UnitTest++/MemoryOutStream.h>
#include <UnitTest++/TestResults.h>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Testing/Checks.h"
#include "Runtime/Testing/ParametricTest.h"

namespace Testing
{
const char kUnitTestCategory[] = "Unit";
const char kIntegrationTestCategory[] = "Integration";
const char kPerformanceTestCategory[] = "Performance";
const char kStressTestCategory[] = "Stress";
const char kRegressionTestCategory[] = "Regression";

const char* gAllTestCategories[kTestCategoryCount] = {kUnitTestCategory, kIntegrationTestCategory,
                                                      kPerformanceTestCategory, kStressTestCategory,
                                                      kRegressionTestCategory};

NativeTest::NativeTest(const char* testName, const char* suiteName, const char* category, const char* filename,
                       int lineNumber)
    : UnitTest::Test(testName, suiteName, filename, lineNumber), m_Category(category), m_AttributesCreated(false)
{
}

NativeTest::~NativeTest()
{
    // Only the destructor of the most derived class can reach overridden
    // functions; derived tests that declare attributes delete them through
    // DeleteAttributes below.
    for (const UnitTest::TestAttribute* attribute : m_Attributes)
        delete attribute;
    m_Attributes.clear();
}

const UnitTest::TestAttributeList& NativeTest::Attributes() const
{
    if (!m_AttributesCreated)
    {
        CreateAttributes(m_Attributes);
        m_AttributesCreated = true;
    }
    return m_Attributes;
}

const char* GetTestCategory(const UnitTest::Test* test)
{
    const NativeTest* native = dynamic_cast<const NativeTest*>(test);
    return native != nullptr ? native->GetCategory() : nullptr;
}

const UnitTest::TestAttributeList* GetTestAttributes(const UnitTest::Test* test)
{
    const NativeTest* native = dynamic_cast<const NativeTest*>(test);
    return native != nullptr ? &native->Attributes() : nullptr;
}

void NoCategoryTest::RunImpl() const
{
    UnitTest::CurrentTest::Results()->OnTestFailure(
        m_details, "DOES NOT HAVE AN ASSOCIATED SUITE, PLEASE USE A SPECIFIC SUITE e.g. UNIT_TEST_SUITE, "
                   "INTEGRATION_TEST_SUITE, etc.");
}

void DeleteAttributes(UnitTest::TestAttributeList& list)
{
    for (const UnitTest::TestAttribute* attribute : list)
        delete attribute;
    list.clear();
}

void BreakIfDebuggerPresent()
{
    if (IsDebuggerPresent())
        raise(SIGTRAP);
}

void ReportCheckFailure(UnitTest::TestResults& results, const UnitTest::TestDetails& details, const char* text)
{
    BreakIfDebuggerPresent();
    results.OnTestFailure(details, text);
}

UnitTest::TestDetails CheckDetails(const char* file, int line)
{
    const UnitTest::TestDetails* running = UnitTest::CurrentTest::Details();
    return UnitTest::TestDetails(running->testName, running->suiteName, file, line);
}

void ReportCheckFailureAt(const char* file, int line, const char* text)
{
    ReportCheckFailure(*UnitTest::CurrentTest::Results(), CheckDetails(file, line), text);
}

void ReportFixtureException(const UnitTest::TestDetails& details, bool constructed, const char* what)
{
    UnitTest::MemoryOutStream stream;
    stream << "Unhandled exception" << (constructed ? " while destroying fixture " : " while constructing fixture ")
           << details.suiteName << "." << details.testName;
    if (what != nullptr)
        stream << ": " << what;
    UnitTest::CurrentTest::Results()->OnTestFailure(details, stream.GetText());
}

// Parametric tests

ParametricTestBase::ParametricTestBase(const char* name, const char* suiteName, const char* category,
                                       const char* fileName, int line)
    : m_Next(GetFirstParametricTest()), m_Name(name), m_SuiteName(suiteName), m_Category(category),
      m_FileName(fileName), m_Line(line)
{
    GetFirstParametricTest() = this;
}

ParametricTestBase::~ParametricTestBase()
{
    for (UnitTest::Test* test : m_Instances)
        delete test;
}

ParametricTestBase*& ParametricTestBase::GetFirstParametricTest()
{
    static ParametricTestBase* s_First = nullptr;
    return s_First;
}

void ParametricTestBase::CreateAllTestInstances()
{
    for (ParametricTestBase* test = GetFirstParametricTest(); test != nullptr; test = test->m_Next)
        test->CreateTestInstances();
}

void ParametricTestBase::AddTestInstance(UnitTest::Test* test)
{
    m_Instances.push_back(test);
    UnitTest::Test::GetTestList().Add(test);
}

const char* ParametricTestBase::BuildAndStoreTestName(const core::string& caseName)
{
    std::ostringstream stream;
    stream << m_Name << "(" << caseName << ")";
    const std::string name = stream.str();
    m_GeneratedNames.push_back(core::string(name.c_str(), name.size(), kMemString));
    return m_GeneratedNames.back().c_str();
}

void TestCaseEmitterBase::Reset()
{
    m_Name.clear();
    for (TestAttributes::BaseAttribute* attribute : m_Attributes)
        delete attribute;
    m_Attributes.clear();
}
} // namespace Testing

namespace TestAttributes
{
const BaseAttribute* BaseAttribute::GetAttribute(Type type, const UnitTest::Test* test)
{
    const UnitTest::TestAttributeList* attributes = Testing::GetTestAttributes(test);
    if (attributes == nullptr)
        return nullptr;
    for (const UnitTest::TestAttribute* attribute : *attributes)
    {
        const BaseAttribute* base = dynamic_cast<const BaseAttribute*>(attribute);
        if (base != nullptr && base->type == type)
            return base;
    }
    return nullptr;
}
} // namespace TestAttributes

namespace UnitTest
{
bool CheckEqual(TestResults& results, const char* expected, const char* actual, const TestDetails& details)
{
    const bool equal = (expected == nullptr || actual == nullptr) ? expected == actual : strcmp(expected, actual) == 0;
    if (equal)
        return true;
    MemoryOutStream stream;
    stream << "Expected " << (expected != nullptr ? expected : "(null)") << " but was "
           << (actual != nullptr ? actual : "(null)");
    Testing::ReportCheckFailure(results, details, stream.GetText());
    return false;
}

bool CheckEqual(TestResults& results, char* expected, char* actual, const TestDetails& details)
{
    return CheckEqual(results, const_cast<const char*>(expected), const_cast<const char*>(actual), details);
}

bool CheckEqual(TestResults& results, const char* expected, char* actual, const TestDetails& details)
{
    return CheckEqual(results, expected, const_cast<const char*>(actual), details);
}

bool CheckEqual(TestResults& results, char* expected, const char* actual, const TestDetails& details)
{
    return CheckEqual(results, const_cast<const char*>(expected), actual, details);
}
} // namespace UnitTest
