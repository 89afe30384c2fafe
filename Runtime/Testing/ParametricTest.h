#pragma once

#include <list>
#include <sstream>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <UnitTest++/CurrentTest.h>
#include <UnitTest++/ExecuteTest.h>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Testing/NativeTest.h"
#include "Runtime/Testing/Stringifier.h"
#include "Runtime/Testing/TestAttributes.h"

namespace Testing
{
// One declared parametric test. Its cases become tests of their own, made
// once by CreateAllTestInstances before the runner runs any test.
class ParametricTestBase
{
public:
    ParametricTestBase(const char* name, const char* suiteName, const char* category, const char* fileName, int line);
    virtual ~ParametricTestBase();

    virtual void CreateTestInstances() = 0;

    static ParametricTestBase*& GetFirstParametricTest();
    static void CreateAllTestInstances();

    void AddTestInstance(UnitTest::Test* test);
    const char* BuildAndStoreTestName(const core::string& caseName);

    ParametricTestBase* GetNext() const { return m_Next; }
    const char* GetName() const { return m_Name; }
    const char* GetSuiteName() const { return m_SuiteName; }
    const char* GetCategory() const { return m_Category; }
    const char* GetFileName() const { return m_FileName; }
    int GetLine() const { return m_Line; }
    const std::vector<UnitTest::Test*>& GetInstances() const { return m_Instances; }

    ParametricTestBase(const ParametricTestBase&) = delete;
    ParametricTestBase& operator=(const ParametricTestBase&) = delete;

private:
    ParametricTestBase* m_Next;
    const char* m_Name;
    const char* m_SuiteName;
    const char* m_Category;
    const char* m_FileName;
    int m_Line;
    std::list<core::string> m_GeneratedNames; // nodes never move: names stay valid
    std::vector<UnitTest::Test*> m_Instances;
};

// The case under construction: a name and attributes that apply to the next
// emitted case only.
class TestCaseEmitterBase
{
public:
    TestCaseEmitterBase() : m_Name(kMemString) {}
    ~TestCaseEmitterBase() { Reset(); }

    void Reset();

    core::string m_Name;
    std::vector<TestAttributes::BaseAttribute*> m_Attributes;

    TestCaseEmitterBase(const TestCaseEmitterBase&) = delete;
    TestCaseEmitterBase& operator=(const TestCaseEmitterBase&) = delete;
};

template<typename... Ts>
class TestCaseEmitter;

template<typename... Ts>
class ParametricTestBaseTyped : public ParametricTestBase
{
public:
    typedef void (*GeneratorFunction)(TestCaseEmitter<Ts...>&);

    ParametricTestBaseTyped(const char* name, const char* suiteName, const char* category, const char* fileName,
                            int line, GeneratorFunction generator)
        : ParametricTestBase(name, suiteName, category, fileName, line), m_Generator(generator)
    {
    }

    struct TestCase
    {
        core::string name;
        std::vector<TestAttributes::BaseAttribute*> attributes;
        std::tuple<Ts...> values;

        core::string ToString() const
        {
            std::string text;
            AppendValueTexts(text, std::index_sequence_for<Ts...>());
            return core::string(text.c_str(), text.size(), kMemString);
        }

        template<typename Fixture, typename Member>
        void RunTestOnFixture(Fixture& fixture, Member member) const
        {
            std::tuple<Ts...> copies = values;
            std::apply([&](auto&... v) { (fixture.*member)(v...); }, copies);
        }

    private:
        template<size_t... I>
        void AppendValueTexts(std::string& text, std::index_sequence<I...>) const
        {
            ((text += (I == 0 ? "" : ", "), text += UnitTest::Stringify(std::get<I>(values))), ...);
        }
    };

    virtual UnitTest::Test* CreateTestInstance(const TestCase& testCase) = 0;

    void CreateTestInstances() override
    {
        TestCaseEmitter<Ts...> emitter(this);
        m_Generator(emitter);
    }

    core::string CaseName(const TestCase& testCase) const
    {
        return testCase.name.empty() ? testCase.ToString() : testCase.name;
    }

private:
    GeneratorFunction m_Generator;
};

template<typename... Ts>
class TestCaseEmitter : public TestCaseEmitterBase
{
    static_assert(sizeof...(Ts) >= 1 && sizeof...(Ts) <= 4, "a parametric test takes one to four values");

public:
    typedef ParametricTestBaseTyped<Ts...> TestType;
    typedef typename TestType::TestCase TestCase;

    explicit TestCaseEmitter(TestType* test) : m_Test(test) {}

    TestCaseEmitter& WithName(const core::string& name)
    {
        m_Name = name;
        return *this;
    }

    TestCaseEmitter& WithAttribute(const TestAttributes::BaseAttribute& attribute)
    {
        m_Attributes.push_back(attribute.Clone());
        return *this;
    }

    template<typename... Vs>
    void WithValues(Vs&&... values)
    {
        static_assert(sizeof...(Vs) == sizeof...(Ts), "WithValues takes one value per parameter");
        TestCase testCase{core::string(m_Name, kMemString), std::vector<TestAttributes::BaseAttribute*>(),
                          std::tuple<Ts...>(std::forward<Vs>(values)...)};
        testCase.attributes.swap(m_Attributes);
        m_Test->AddTestInstance(m_Test->CreateTestInstance(testCase));
        Reset();
    }

private:
    TestType* m_Test;
};

// Maps a body's signature to the typed parametric test it needs.
template<typename Signature>
struct ParametricSignature;

template<typename... Ps>
struct ParametricSignature<void (*)(Ps...)>
{
    typedef ParametricTestBaseTyped<typename std::decay<Ps>::type...> Base;
};

template<typename Class, typename... Ps>
struct ParametricSignature<void (Class::*)(Ps...)>
{
    typedef ParametricTestBaseTyped<typename std::decay<Ps>::type...> Base;
};

typedef void (*AttributeFunction)(UnitTest::TestAttributeList&);

template<typename Body>
class ParametricTestInstance : public NativeTest
{
public:
    typedef typename ParametricSignature<Body>::Base::TestCase TestCase;

    ParametricTestInstance(const char* name, const ParametricTestBase& test, const TestCase& testCase, Body body,
                           AttributeFunction attributes)
        : NativeTest(name, test.GetSuiteName(), test.GetCategory(), test.GetFileName(), test.GetLine()),
          m_Case(testCase), m_Body(body), m_AttributeFunction(attributes)
    {
    }

    ~ParametricTestInstance() override
    {
        // Attributes not yet handed to the attribute list still belong here.
        if (!AttributesCreated())
            for (TestAttributes::BaseAttribute* attribute : m_Case.attributes)
                delete attribute;
    }

    void CreateAttributes(UnitTest::TestAttributeList& list) const override
    {
        if (m_AttributeFunction != nullptr)
            m_AttributeFunction(list);
        list.insert(list.end(), m_Case.attributes.begin(), m_Case.attributes.end());
    }

    void DestroyAttributes(UnitTest::TestAttributeList& list) const override { DeleteAttributes(list); }

private:
    void RunImpl() const override { std::apply(m_Body, m_Case.values); }

    TestCase m_Case;
    Body m_Body;
    AttributeFunction m_AttributeFunction;
};

template<typename Body>
class ParametricTest : public ParametricSignature<Body>::Base
{
    typedef typename ParametricSignature<Body>::Base Base;

public:
    ParametricTest(const char* name, const char* suiteName, const char* category, const char* fileName, int line,
                   typename Base::GeneratorFunction generator, Body body, AttributeFunction attributes)
        : Base(name, suiteName, category, fileName, line, generator), m_Body(body), m_Attributes(attributes)
    {
    }

    UnitTest::Test* CreateTestInstance(const typename Base::TestCase& testCase) override
    {
        const char* name = this->BuildAndStoreTestName(this->CaseName(testCase));
        return new ParametricTestInstance<Body>(name, *this, testCase, m_Body, m_Attributes);
    }

private:
    Body m_Body;
    AttributeFunction m_Attributes;
};

template<typename FixtureTest>
class ParametricTestWithFixtureInstance : public NativeTest
{
    typedef decltype(&FixtureTest::RunImpl) Member;

public:
    typedef typename ParametricSignature<Member>::Base::TestCase TestCase;

    ParametricTestWithFixtureInstance(const char* name, const ParametricTestBase& test, const TestCase& testCase,
                                      const char* fixtureName)
        : NativeTest(name, test.GetSuiteName(), test.GetCategory(), test.GetFileName(), test.GetLine()),
          m_Case(testCase), m_FixtureName(fixtureName)
    {
    }

    ~ParametricTestWithFixtureInstance() override
    {
        if (!AttributesCreated())
            for (TestAttributes::BaseAttribute* attribute : m_Case.attributes)
                delete attribute;
    }

    void CreateAttributes(UnitTest::TestAttributeList& list) const override
    {
        list.insert(list.end(), m_Case.attributes.begin(), m_Case.attributes.end());
    }

    void DestroyAttributes(UnitTest::TestAttributeList& list) const override { DeleteAttributes(list); }

    const char* GetFixtureName() const { return m_FixtureName; }

private:
    void RunImpl() const override
    {
        FixtureTest fixture;
        UnitTest::CurrentTest::Details() = &m_details;
        m_Case.RunTestOnFixture(fixture, &FixtureTest::RunImpl);
    }

    TestCase m_Case;
    const char* m_FixtureName;
};

template<typename FixtureTest>
class ParametricTestWithFixture : public ParametricSignature<decltype(&FixtureTest::RunImpl)>::Base
{
    typedef typename ParametricSignature<decltype(&FixtureTest::RunImpl)>::Base Base;

public:
    ParametricTestWithFixture(const char* name, const char* suiteName, const char* category, const char* fileName,
                              int line, typename Base::GeneratorFunction generator, const char* fixtureName)
        : Base(name, suiteName, category, fileName, line, generator), m_FixtureName(fixtureName)
    {
    }

    UnitTest::Test* CreateTestInstance(const typename Base::TestCase& testCase) override
    {
        const char* name = this->BuildAndStoreTestName(this->CaseName(testCase));
        return new ParametricTestWithFixtureInstance<FixtureTest>(name, *this, testCase, m_FixtureName);
    }

private:
    const char* m_FixtureName;
};
} // namespace Testing

// PARAMETRIC_TEST_SOURCE(Name, (int, int)) { testCase.WithValues(1, 2); }
#define PARAMETRIC_TEST_SOURCE(Name, Types) \
    static void ParametricTestSource_##Name(Testing::TestCaseEmitter<KAVEX_EXPAND Types>& testCase)

#define KAVEX_PARAMETRIC_TEST(Name, Params, AttributeBody)                                           \
    static void ParametricTestBody_##Name Params;                                                    \
    static void ParametricTestAttributes_##Name(UnitTest::TestAttributeList& list)                   \
    {                                                                                                \
        (void)list;                                                                                  \
        AttributeBody;                                                                               \
    }                                                                                                \
    static Testing::ParametricTest<decltype(&ParametricTestBody_##Name)> s_ParametricTest_##Name(    \
        #Name, UnitTestSuite::GetSuiteName(), UnitTestSuite::GetSuiteCategory(), __FILE__, __LINE__, \
        &ParametricTestSource_##Name, &ParametricTestBody_##Name, &ParametricTestAttributes_##Name); \
    static void ParametricTestBody_##Name Params

// PARAMETRIC_TEST(Name, (int a, int b)) { ... }
#define PARAMETRIC_TEST(Name, Params) KAVEX_PARAMETRIC_TEST(Name, Params, )
#define PARAMETRIC_TEST_WITH_ATTRIBUTES(Name, Params, Attributes) \
    KAVEX_PARAMETRIC_TEST(Name, Params, Testing::AppendAttributes(list, KAVEX_EXPAND Attributes))

// PARAMETRIC_TEST_FIXTURE(Fixture, Name, (int a)) { ... } runs every case in
// a freshly constructed fixture.
#define PARAMETRIC_TEST_FIXTURE(Fixture, Name, Params)                                                       \
    class Test##Fixture##Name##Helper : public Fixture                                                       \
    {                                                                                                        \
    public:                                                                                                  \
        void RunImpl Params;                                                                                 \
    };                                                                                                       \
    static Testing::ParametricTestWithFixture<Test##Fixture##Name##Helper> s_ParametricTest_##Fixture##Name( \
        #Name, UnitTestSuite::GetSuiteName(), UnitTestSuite::GetSuiteCategory(), __FILE__, __LINE__,         \
        &ParametricTestSource_##Name, #Fixture);                                                             \
    void Test##Fixture##Name##Helper::RunImpl Params
