#include "Runtime/Testing/GameObjectChecks.h"

#include <UnitTest++/TestReporter.h>
#include <cmath>
#include <limits>

#include "Runtime/BaseClasses/GameObjectTestClasses.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// Collects what the checks report, away from the running test's results.
class GameObjectCheckRecorder : public UnitTest::TestReporter
{
public:
    void ReportTestStart(const UnitTest::TestDetails&) override {}
    void ReportFailure(const UnitTest::TestDetails&, const char* failure) override { failures.push_back(failure); }
    void ReportTestFinish(const UnitTest::TestDetails&, float) override {}
    void ReportSummary(int, int, int, float) override {}

    std::vector<std::string> failures;
};

// Parent at world (1, 2, 3) with Child at local (0.5, 0, 0) below it, and
// a game object without a transform.
class GameObjectCheckFixture : public GameObjectFixture
{
public:
    GameObjectCheckFixture()
        : results(&recorder), details("Check", "Suite", "Checks.cpp", 1), parent(NewGameObjectWithTransform("Parent")),
          child(NewGameObjectWithTransform("Child")), bare(NewGameObject("bare"))
    {
        parent.GetTransform().SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
        child.GetTransform().SetParent(&parent.GetTransform());
        child.GetTransform().SetLocalPosition(Vector3f(0.5f, 0.0f, 0.0f));
    }

    // The check's answer; it must have reported one failure exactly when it
    // answered false. Keeps that failure's text.
    bool Passed(bool answer)
    {
        CHECK_EQUAL(answer ? 0u : 1u, recorder.failures.size());
        lastFailure = recorder.failures.empty() ? std::string() : recorder.failures.back();
        recorder.failures.clear();
        return answer;
    }
    std::string lastFailure;

    GameObjectCheckRecorder recorder;
    UnitTest::TestResults results;
    UnitTest::TestDetails details;
    GameObject& parent;
    GameObject& child;
    GameObject& bare;
};
} // namespace

UNIT_TEST_SUITE(GameObjectChecks)
{
    TEST_FIXTURE(GameObjectCheckFixture, CheckGameObjectPosition_AllowsOneMillionthPerComponent_InEitherSpace)
    {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        struct Case
        {
            Vector3f expected;
            testing::GameObjectTransformSpace space;
            bool passes;
        };
        const Case cases[] = {
            {Vector3f(1.5f, 2.0f, 3.0f), testing::kWorldSpace, true},
            {Vector3f(0.5f, 0.0f, 0.0f), testing::kLocalSpace, true},
            {Vector3f(0.5f, 0.0f, 0.0f), static_cast<testing::GameObjectTransformSpace>(7), true},
            {Vector3f(1.5f, 2.0f, 3.0f), testing::kLocalSpace, false},
            {Vector3f(1.5f, 2.0f + 5e-7f, 3.0f), testing::kWorldSpace, true},
            {Vector3f(1.5f, 2.0f, 3.0f + 4e-6f), testing::kWorldSpace, false},
            {Vector3f(0.5f, 2e-6f, 0.0f), testing::kLocalSpace, false},
            {Vector3f(0.5f, 0.0f, nan), testing::kLocalSpace, false},
        };
        for (const Case& c : cases)
            CHECK_EQUAL(c.passes,
                        Passed(testing::CheckGameObjectPosition(results, c.expected, &child, c.space, details)));
    }

    TEST_FIXTURE(GameObjectCheckFixture, CheckGameObjectPosition_FailureMessages)
    {
        CHECK(!Passed(testing::CheckGameObjectPosition(results, Vector3f(1.0f, 2.0f, 3.25f), &child,
                                                       testing::kWorldSpace, details)));
        CHECK_EQUAL("Expected position Vector3f (1, 2, 3.25)  but passed GameObject has position Vector3f (1.5, 2, 3) ",
                    lastFailure);
        CHECK(!Passed(testing::CheckGameObjectPosition(results, Vector3f(0.1234567f, 0.0f, 0.0f), &child,
                                                       testing::kLocalSpace, details)));
        CHECK_EQUAL(
            "Expected position Vector3f (0.123457, 0, 0)  but passed GameObject has position Vector3f (0.5, 0, 0) ",
            lastFailure);
        CHECK(!Passed(testing::CheckGameObjectPosition(results, Vector3f(0.0f, 0.0f, 0.0f), &bare, testing::kWorldSpace,
                                                       details)));
        CHECK_EQUAL("Expected a Transform component on GameObject'bare", lastFailure);
    }

    TEST_FIXTURE(GameObjectCheckFixture, CheckGameObjectParent_ComparesTheTransformsParent)
    {
        CHECK(Passed(testing::CheckGameObjectParent(results, nullptr, &parent, details)));
        CHECK(Passed(testing::CheckGameObjectParent(results, &parent.GetTransform(), &child, details)));

        CHECK(!Passed(testing::CheckGameObjectParent(results, &child.GetTransform(), &child, details)));
        CHECK_EQUAL("Expected Transform Child but passed GameObjects parent was Parent", lastFailure);
        CHECK(!Passed(testing::CheckGameObjectParent(results, nullptr, &child, details)));
        CHECK_EQUAL("Expected Transform null but passed GameObjects parent was Parent", lastFailure);
        CHECK(!Passed(testing::CheckGameObjectParent(results, &parent.GetTransform(), &parent, details)));
        CHECK_EQUAL("Expected Transform Parent but passed GameObjects parent was null", lastFailure);
        CHECK(!Passed(testing::CheckGameObjectParent(results, nullptr, &bare, details)));
        CHECK_EQUAL("Expected a Transform component on GameObject'bare", lastFailure);
    }
}
