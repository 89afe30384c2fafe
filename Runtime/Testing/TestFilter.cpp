#include "Runtime/Testing/TestFilter.h"

#include <cstring>

#include <UnitTest++/Test.h>

#include "Runtime/Testing/NativeTest.h"
#include "Runtime/Utilities/Word.h"

namespace Testing
{
static std::vector<core::string> LowerCased(const std::vector<core::string>& texts)
{
    std::vector<core::string> result;
    result.reserve(texts.size());
    for (const core::string& text : texts)
        result.push_back(ToLower(text));
    return result;
}

TestFilter::TestFilter(const std::vector<core::string>& categories_, const std::vector<core::string>& testNames_)
    : categories(LowerCased(categories_)), testNames(LowerCased(testNames_))
{
}

void TestFilter::SetCategory(const core::string& category)
{
    categories.assign(1, ToLower(category));
}

static bool Contains(const core::string& text, const core::string& part)
{
    return part.empty() || text.find(part) != core::string::npos;
}

bool TestFilter::Filter(const UnitTest::Test* test) const
{
    const char* category = GetTestCategory(test);
    if (category == nullptr || category[0] == '\0')
        category = kUnitTestCategory;

    if (!categories.empty())
    {
        const core::string lowerCategory = ToLower(core::string(category));
        bool matched = false;
        for (const core::string& prefix : categories)
            matched |= BeginsWith(lowerCategory.c_str(), prefix.c_str());
        if (!matched)
            return false;
    }

    if (testNames.empty())
        return true;

    const core::string suite = ToLower(core::string(test->m_details.suiteName));
    const core::string name = ToLower(core::string(test->m_details.testName));
    for (const core::string& pattern : testNames)
    {
        const size_t dot = pattern.find('.');
        if (dot != core::string::npos)
        {
            if (Contains(suite, pattern.substr(0, dot)) && Contains(name, pattern.substr(dot + 1)))
                return true;
        }
        else if (Contains(suite, pattern) || Contains(name, pattern))
        {
            return true;
        }
    }
    return false;
}

bool TestFilter::operator()(const UnitTest::Test* test)
{
    if (!Filter(test))
        return false;

    using TestAttributes::BaseAttribute;
    DisabledTestInfo info;
    info.details = TestDetailsRecord(test->m_details, GetTestCategory(test));

    if (const BaseAttribute* attribute = BaseAttribute::GetAttribute(BaseAttribute::kKnownFailure, test))
    {
        const TestAttributes::KnownFailure* knownFailure = static_cast<const TestAttributes::KnownFailure*>(attribute);
        info.kind = DisabledTestInfo::kKnownFailure;
        if (knownFailure->reason != nullptr)
            info.reason = knownFailure->reason;
        info.caseNumber = knownFailure->caseNumber;
        disabledTests.push_back(info);
        return false;
    }
    if (const BaseAttribute* attribute = BaseAttribute::GetAttribute(BaseAttribute::kIgnored, test))
    {
        const TestAttributes::Ignored* ignored = static_cast<const TestAttributes::Ignored*>(attribute);
        info.kind = DisabledTestInfo::kIgnored;
        if (ignored->reason != nullptr)
            info.reason = ignored->reason;
        disabledTests.push_back(info);
        return false;
    }
    if (BeginsWith(test->m_details.suiteName, "DISABLED_") || BeginsWith(test->m_details.testName, "DISABLED_"))
    {
        info.kind = DisabledTestInfo::kDisabledByName;
        disabledTests.push_back(info);
        return false;
    }

    const char* category = GetTestCategory(test);
    return category != nullptr && category[0] != '\0';
}
} // namespace Testing
