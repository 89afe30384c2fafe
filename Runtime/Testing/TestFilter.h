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

    std::vector<core::string> categories;
    std::vector<core::string> testNames;
    std::vector<DisabledTestInfo> disabledTests;
};
} // namespace Testing
