#include "Runtime/Testing/TestFilter.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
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

bool TestFilter::SetShard(const core::string& text)
{
    // At most this many shards: more would leave some of them without a
    // suite, and an entry that runs no test fails.
    const long kMaxShards = 64;
    const char* begin = text.c_str();
    char* end = nullptr;
    const long index = strtol(begin, &end, 10);
    if (end == begin || *end != '/' || !isdigit(static_cast<unsigned char>(begin[0])))
        return false;
    const char* countBegin = end + 1;
    const long count = strtol(countBegin, &end, 10);
    if (end == countBegin || *end != '\0' || !isdigit(static_cast<unsigned char>(countBegin[0])))
        return false;
    if (count < 1 || count > kMaxShards || index < 1 || index > count)
        return false;
    shardIndex = static_cast<int>(index);
    shardCount = static_cast<int>(count);
    return true;
}

int TestFilter::ShardOfSuite(const char* suite, int count)
{
    // FNV-1a over the name: the same suite keeps its shard from build to
    // build, whatever the order in which the tests were linked.
    uint32_t hash = 2166136261u;
    for (const char* c = suite; *c != '\0'; ++c)
        hash = (hash ^ static_cast<unsigned char>(*c)) * 16777619u;
    return static_cast<int>(hash % static_cast<uint32_t>(count)) + 1;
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

    if (shardCount > 1 && ShardOfSuite(test->m_details.suiteName, shardCount) != shardIndex)
        return false;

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
