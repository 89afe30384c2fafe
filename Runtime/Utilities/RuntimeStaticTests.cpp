#include "Runtime/Utilities/RuntimeStatic.h"

#include "Runtime/Testing/Testing.h"

namespace
{
int g_Constructions = 0;
int g_Destructions = 0;

struct StaticCounted
{
    StaticCounted() { ++g_Constructions; }
    ~StaticCounted() { ++g_Destructions; }
    int value = 7;
};

struct Labelled
{
    explicit Labelled(const MemLabelId& label) : label(label) {}
    MemLabelId label;
};

struct alignas(64) Wide
{
    char bytes[64];
};

// Declared as the engine declares its holders: static objects, created by
// the start-up's ordered initialisation.
RuntimeStatic<StaticCounted> s_Counted(kMemUtility);
RuntimeStatic<Labelled, true> s_Labelled(kMemUtility, 16, "AreaNameThatIsLongerThanThirtyTwoCharacters", "Obj");
RuntimeStatic<Wide> s_Wide(kMemDefault, 64);
} // namespace

UNIT_TEST_SUITE(RuntimeStatic)
{
    TEST(StartUp_CreatedEveryHolder)
    {
        CHECK(!s_Counted.IsNull());
        CHECK_EQUAL(7, s_Counted->value);
        CHECK(!s_Labelled.IsNull());
        CHECK_EQUAL(0u, reinterpret_cast<uintptr_t>(s_Wide.GetPointer()) % 64);
    }

    TEST(StaticInitialize_OnExistingObject_DoesNothing)
    {
        StaticCounted* before = s_Counted.GetPointer();
        const int constructions = g_Constructions;
        RuntimeStatic<StaticCounted>::StaticInitialize(&s_Counted);
        RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
        CHECK_EQUAL(before, s_Counted.GetPointer());
        CHECK_EQUAL(constructions, g_Constructions);
    }

    TEST(DestroyThenStaticInitialize_MakesAFreshObject)
    {
        const int destructions = g_Destructions;
        const int constructions = g_Constructions;
        s_Counted->value = 3;
        RuntimeStatic<StaticCounted>::StaticDestroy(&s_Counted);
        CHECK(s_Counted.IsNull());
        CHECK_EQUAL(destructions + 1, g_Destructions);
        // Destroying a destroyed holder frees nothing.
        s_Counted.Destroy();
        CHECK_EQUAL(destructions + 1, g_Destructions);
        CHECK(s_Counted.IsNull());
        RuntimeStatic<StaticCounted>::StaticInitialize(&s_Counted);
        CHECK_EQUAL(constructions + 1, g_Constructions);
        CHECK_EQUAL(7, s_Counted->value);
    }

    TEST(Declaration_KeepsLabelAlignmentAndBoundedNames)
    {
        CHECK_EQUAL(kMemUtilityId, s_Labelled.GetMemoryLabel().identifier);
        CHECK_EQUAL(16u, s_Labelled.GetAlignment());
        CHECK_EQUAL("AreaNameThatIsLongerThanThirtyT", s_Labelled.GetAreaName());
        CHECK_EQUAL("Obj", s_Labelled.GetObjectName());
        CHECK_EQUAL("", s_Counted.GetAreaName());
        // The object received the holder's label.
        CHECK(s_Labelled->label == s_Labelled.GetMemoryLabel());
        // Without an area name the object has no root of its own.
        CHECK(s_Counted.GetMemoryLabel().rootReference.IsNull());
    }
}
