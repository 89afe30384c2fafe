#include "Runtime/Core/CoreMacros.h"

#include "Runtime/Testing/Testing.h"

namespace
{
int abc = 0;
int abcdefgh = 0;
int PrefixSuffix = 0;
#define PP_TEST_PREFIX Prefix
#define PP_TEST_SUFFIX Suffix
} // namespace

UNIT_TEST_SUITE(CoreMacrosTests)
{
    TEST(PP_CONCAT_FormsTheNamedIdentifier_ForOneToEightTokens)
    {
        int PP_CONCAT(x) = 1;
        int PP_CONCAT(y, 1) = 2;
        int PP_CONCAT(z, 1, 2) = 3;
        int PP_CONCAT(w, 1, 2, 3) = 4;
        int PP_CONCAT(v, 1, 2, 3, 4) = 5;
        int PP_CONCAT(u, 1, 2, 3, 4, 5) = 6;
        int PP_CONCAT(t, 1, 2, 3, 4, 5, 6) = 7;
        CHECK_EQUAL(1, x);
        CHECK_EQUAL(2, y1);
        CHECK_EQUAL(3, z12);
        CHECK_EQUAL(4, w123);
        CHECK_EQUAL(5, v1234);
        CHECK_EQUAL(6, u12345);
        CHECK_EQUAL(7, t123456);
        CHECK(&PP_CONCAT(a, b, c) == &abc);
        CHECK(&PP_CONCAT(a, b, c, d, e, f, g, h) == &abcdefgh);
    }

    TEST(PP_CONCAT_ExpandsMacroArgumentsFirst)
    {
        CHECK(&PP_CONCAT(PP_TEST_PREFIX, PP_TEST_SUFFIX) == &PrefixSuffix);
        CHECK(&PP_CONCAT(PP_CONCAT(a, b), c) == &abc);
    }

    TEST(BranchHints_YieldTheConditionUnchanged)
    {
        int x = 1;
        CHECK(LIKELY(x == 1));
        CHECK(UNLIKELY(x == 1));
        CHECK(!LIKELY(x == 3));
        CHECK(!UNLIKELY(x == 3));
        CHECK_EQUAL(1, x);
        x = 3;
        CHECK(LIKELY(x == 3));
        CHECK(UNLIKELY(x == 3));
        CHECK_EQUAL(1, LIKELY(x));
        CHECK_EQUAL(3, x);
    }
}
