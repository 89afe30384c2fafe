#pragma once

#include <vector>

namespace UnitTest
{
class Test;

// Base of everything a test can carry besides its body.
class TestAttribute
{
public:
    virtual ~TestAttribute() {}
};

typedef std::vector<const TestAttribute*> TestAttributeList;
} // namespace UnitTest

namespace TestAttributes
{
class BaseAttribute : public UnitTest::TestAttribute
{
public:
    enum Type
    {
        kKnownFailure = 0,
        kIgnored = 1,
        kAllowLogMessages = 2
    };

    explicit BaseAttribute(Type type) : type(type) {}
    virtual BaseAttribute* Clone() const = 0;

    // The first attribute of the given type, in declaration order.
    static const BaseAttribute* GetAttribute(Type type, const UnitTest::Test* test);
    static bool HasAttribute(Type type, const UnitTest::Test* test) { return GetAttribute(type, test) != nullptr; }

    Type type;
};

// The test is known to fail: it is not run and is listed as ignored.
class KnownFailure : public BaseAttribute
{
public:
    KnownFailure(int caseNumber = 0, const char* reason = nullptr)
        : BaseAttribute(kKnownFailure), caseNumber(caseNumber), reason(reason)
    {
    }
    BaseAttribute* Clone() const override { return new KnownFailure(*this); }

    int caseNumber;
    const char* reason;
};

// The test is not run and is listed as ignored with the reason.
class Ignored : public BaseAttribute
{
public:
    explicit Ignored(const char* reason = nullptr) : BaseAttribute(kIgnored), reason(reason) {}
    BaseAttribute* Clone() const override { return new Ignored(*this); }

    const char* reason;
};

// Plain log entries the test did not announce do not fail it.
class AllowLogMessages : public BaseAttribute
{
public:
    AllowLogMessages() : BaseAttribute(kAllowLogMessages) {}
    BaseAttribute* Clone() const override { return new AllowLogMessages(*this); }
};
} // namespace TestAttributes

namespace Testing
{
inline void AppendAttributes(UnitTest::TestAttributeList&) {}

template<typename First, typename... Rest>
void AppendAttributes(UnitTest::TestAttributeList& list, const First& first, const Rest&... rest)
{
    list.push_back(first.Clone());
    AppendAttributes(list, rest...);
}

void DeleteAttributes(UnitTest::TestAttributeList& list);
} // namespace Testing
