#pragma once

#include <vector>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Testing/NativeTestReporter.h"

namespace UnitTest
{
class Test;
}

namespace Testing
{
// Selects tests by category prefix and name pattern, and records the tests
// it leaves out because they are disabled, ignored or known to fail.
class TestFilter
{
public:
    TestFilter(const std::vector<core::string>& categories, const std::vector<core::string>& testNames);

    // Category and name test alone.
    bool Filter(const UnitTest::Test* test) const;
    // Filter plus the rules for disabled tests; records what it leaves out.
    bool operator()(const UnitTest::Test* test);

    void SetCategory(const core::string& category);

    // Keeps only the suites of shard `index` of `count` (1 <= index <=
    // count): a suite's shard depends on its name alone, so every test of a
    // suite lands in the same shard and the shards of one count split the
    // catalogue without overlap. Parses "<index>/<count>"; false, and no
    // change, on anything else.
    bool SetShard(const core::string& text);
    // The shard, 1 to count, that the suite named `suite` belongs to.
    static int ShardOfSuite(const char* suite, int count);

    std::vector<core::string> categories;
    std::vector<core::string> testNames;
    std::vector<DisabledTestInfo> disabledTests;
    int shardIndex = 1;
    int shardCount = 1;
};
} // namespace Testing
