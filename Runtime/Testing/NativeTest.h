#pragma once

#include <UnitTest++/Test.h>
#include <UnitTest++/TestDetails.h>
#include <UnitTest++/TestList.h>

#include "Runtime/Testing/TestAttributes.h"

namespace Testing
{
extern const char kUnitTestCategory[];
extern const char kIntegrationTestCategory[];
extern const char kPerformanceTestCategory[];
extern const char kStressTestCategory[];
extern const char kRegressionTestCategory[];

enum
{
    kTestCategoryCount = 5
};
// Unit, Integration, Performance, Stress, Regression: the default order of
// the runner's category passes.
extern const char* gAllTestCategories[kTestCategoryCount];

// A registered native test: the framework's test plus its category and the
// attributes it declares.
class NativeTest : public UnitTest::Test
{
public:
    NativeTest(const char* testName, const char* suiteName, const char* category, const char* filename, int lineNumber);
    ~NativeTest() override;

    const char* GetCategory() const { return m_Category; }

    // Creates the attributes on the first call; the same list from then on.
    const UnitTest::TestAttributeList& Attributes() const;

    virtual void CreateAttributes(UnitTest::TestAttributeList&) const {}
    virtual void DestroyAttributes(UnitTest::TestAttributeList&) const {}

    bool AttributesCreated() const { return m_AttributesCreated; }

private:
    const char* m_Category;
    mutable bool m_AttributesCreated;
    mutable UnitTest::TestAttributeList m_Attributes;
};

// The category of any test in the list: null for a test that was registered
// without one (a plain framework test).
const char* GetTestCategory(const UnitTest::Test* test);
const UnitTest::TestAttributeList* GetTestAttributes(const UnitTest::Test* test);

// Stands in for a test registered without a category and fails with the
// missing-suite text.
class NoCategoryTest : public NativeTest
{
public:
    NoCategoryTest(const char* testName, const char* suiteName, const char* filename, int lineNumber)
        : NativeTest(testName, suiteName, kUnitTestCategory, filename, lineNumber)
    {
    }

private:
    void RunImpl() const override;
};
} // namespace Testing
