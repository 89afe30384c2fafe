#include "Runtime/Transform/TransformPaths.h"

#include "Runtime/Testing/Testing.h"
#include "Runtime/Transform/TransformTestReceiver.h"

namespace
{
// PathRoot{A{X}, A{B{Y}}, Hidden(inactive){Deep}, .hidden}; names unique to
// these tests, since the active searches see every active game object.
struct TransformPathFixture : TransformReceiverTreeFixture
{
    Transform& root = MakeTransform("PathRoot");
    Transform& firstA = MakeTransform("A", &root);
    Transform& x = MakeTransform("X", &firstA);
    Transform& secondA = MakeTransform("A", &root);
    Transform& b = MakeTransform("B", &secondA);
    Transform& y = MakeTransform("Y", &b);
    Transform& hidden = MakeTransform("Hidden", &root, false, false);
    Transform& deep = MakeTransform("Deep", &hidden);
    Transform& dotted = MakeTransform(".hidden", &root);
};
} // namespace

UNIT_TEST_SUITE(TransformPaths)
{
    TEST_FIXTURE(TransformPathFixture, Relative_WalksNamesParentsAndSameNamedSiblings)
    {
        struct
        {
            Transform* from;
            const char* path;
            Transform* expected;
        } cases[] = {
            {&b, "", &b},
            {&b, "..", &secondA},
            {&root, "..", nullptr},
            {&x, "../X", &x},
            {&x, "../../A/B/Y", &y},
            {&root, "..  ", nullptr},
            {&root, "../A", nullptr},
            // Only the second A leads on to B.
            {&root, "A/B", &b},
            {&root, "A/X", &x},
            {&root, "A", &firstA},
            {&root, "A/B/Y", &y},
            {&root, "A/", &firstA},
            {&root, "B", nullptr},
            {&root, "a/B", nullptr},
            {&root, "AB", nullptr},
            {&root, ".hidden", &dotted},
            {&root, "Hidden/Deep", &deep},
        };
        for (const auto& c : cases)
        {
            Transform* found = FindRelativeTransformWithPath(*c.from, c.path, false);
            CHECK_EQUAL(c.expected, found);
            if (found != c.expected)
                printf("  path \"%s\"\n", c.path);
        }
    }

    TEST_FIXTURE(TransformPathFixture, ActiveOnly_FiltersOnlyTheFirstLevel)
    {
        CHECK(FindRelativeTransformWithPath(root, "Hidden", true) == nullptr);
        CHECK(FindRelativeTransformWithPath(root, "Hidden/Deep", true) == nullptr);
        CHECK(FindRelativeTransformWithPath(root, "Hidden", false) == &hidden);
        CHECK(FindRelativeTransformWithPath(root, "A/B", true) == &b);
        // Below an active first level an inactive transform is still found.
        GameObject& inactiveY = *y.GetGameObjectPtr();
        inactiveY.Deactivate(kNormalDeactivate);
        CHECK(FindRelativeTransformWithPath(secondA, "B/Y", true) == &y);
    }

    TEST_FIXTURE(TransformPathFixture, Active_StartsAtAnActiveGameObjectAndRootOnlyWithASlash)
    {
        CHECK(FindActiveTransformWithPath("/PathRoot/A/B") == &b);
        CHECK(FindActiveTransformWithPath("PathRoot/A/B") == &b);
        CHECK(FindActiveTransformWithPath("/PathRoot") == &root);
        // B is active but not a root.
        CHECK(FindActiveTransformWithPath("B/Y") == &y);
        CHECK(FindActiveTransformWithPath("/B/Y") == nullptr);
        CHECK(FindActiveTransformWithPath("PathRootX/A") == nullptr);
        CHECK(FindActiveTransformWithPath("PathRo/A") == nullptr);
        CHECK(FindActiveTransformWithPath("/") == nullptr);
        CHECK(FindActiveTransformWithPath("") == nullptr);
        // An absolute path from inside a relative search.
        CHECK(FindRelativeTransformWithPath(y, "/PathRoot/A/X", false) == &x);
        CHECK(FindRelativeTransformWithPath(y, "/PathRoot/A/B", false) == &b);
    }

    TEST_FIXTURE(TransformReceiverTreeFixture, Relative_GivesUpBeyondTheDepthLimit)
    {
        Transform* top = &MakeTransform("DepthRoot");
        Transform* at = top;
        std::string path;
        for (int i = 0; i < kMaxTransformPathDepth + 5; ++i)
        {
            GameObject& gameObject = NewGameObject("d");
            Transform& child = AddNew<Transform>(gameObject);
            child.SetParentInternal(at);
            at->GetChildrenInternal().push_back(&child);
            at = &child;
            path += path.empty() ? "d" : "/d";
        }
        top->RebuildTransformHierarchy();
        std::string shallow("d");
        for (int i = 1; i < kMaxTransformPathDepth - 1; ++i)
            shallow += "/d";
        CHECK(FindRelativeTransformWithPath(*top, shallow.c_str(), false) != nullptr);
        CHECK(FindRelativeTransformWithPath(*top, path.c_str(), false) == nullptr);
        // The counter is back to 0 afterwards.
        CHECK(FindRelativeTransformWithPath(*top, "d", false) != nullptr);
        CHECK_EQUAL(kMaxTransformPathDepth + 5, GetTransformDepth(*at));
    }

    TEST_FIXTURE(TransformPathFixture, CalculatePath_NamesFromBelowTheRootDown)
    {
        CHECK_EQUAL("", CalculateTransformPath(y, &y));
        CHECK_EQUAL("PathRoot/A/B/Y", CalculateTransformPath(y, nullptr));
        CHECK_EQUAL("Y", CalculateTransformPath(y, &b));
        CHECK_EQUAL("B/Y", CalculateTransformPath(y, &secondA));
        // A root that is no ancestor: the whole chain.
        CHECK_EQUAL("PathRoot/A/B/Y", CalculateTransformPath(y, &x));
        // An empty name keeps its separators.
        b.GetGameObjectPtr()->SetName("");
        CHECK_EQUAL("PathRoot/A//Y", CalculateTransformPath(y, nullptr));
    }

    TEST(AppendPath_JoinsWithOneSlash)
    {
        const char* cases[][3] = {{"", "B", "B"}, {"A", "B", "A/B"}, {"A", "", "A/"}, {"", "", ""}};
        for (const auto& c : cases)
        {
            core::string path(c[0]);
            AppendTransformPath(path, c[1]);
            CHECK_EQUAL(c[2], path);
        }
    }

    TEST_FIXTURE(TransformPathFixture, FindWithName_SearchesDepthFirstFromItself)
    {
        CHECK(FindTransformWithName(&root, "PathRoot") == &root);
        CHECK(FindTransformWithName(&root, "A") == &firstA);
        CHECK(FindTransformWithName(&root, "Y") == &y);
        CHECK(FindTransformWithName(&root, "Deep") == &deep);
        CHECK(FindTransformWithName(&secondA, "X") == nullptr);
        CHECK(FindTransformWithName(&root, "y") == nullptr);
        CHECK(FindTransformWithName(nullptr, "A") == nullptr);
        CHECK_EQUAL(0, GetTransformDepth(root));
        CHECK_EQUAL(3, GetTransformDepth(y));
    }
}
