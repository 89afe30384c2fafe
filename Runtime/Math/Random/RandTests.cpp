#include "Runtime/Testing/Testing.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "Runtime/Math/Random/Rand.h"

namespace
{
bool SameState(const RandState& a, const RandState& b)
{
    return std::memcmp(&a, &b, sizeof(RandState)) == 0;
}
struct Words
{
    uint32_t v[4];
};
Words StoreLanes(const math::int4& x)
{
    Words out;
    math::vstore4i(reinterpret_cast<int*>(out.v), x);
    return out;
}
struct Floats
{
    float v[4];
};
Floats StoreLanes(const math::float4& x)
{
    Floats out;
    math::vstore4f(out.v, x);
    return out;
}

// Draws from a RandN and from four Rand in the same states; every lane must
// give the same integers, floats (bit for bit) and bytes as its Rand.
void CheckLanesFollowTheirRand(RandN& lanes, Rand (&reference)[4], int draws)
{
    for (int d = 0; d < draws; ++d)
    {
        const math::int4 drawn = lanes.Get();
        const Words ints = StoreLanes(drawn);
        const Floats floats = StoreLanes(RandN::GetFloatFromInt(drawn));
        const Words bytes = StoreLanes(RandN::GetByteFromInt(drawn));
        for (int k = 0; k < 4; ++k)
        {
            const uint32_t expected = reference[k].Get();
            CHECK_EQUAL(expected, ints.v[k]);
            CHECK_EQUAL(FloatAsBits(Rand::GetFloatFromInt(expected)), FloatAsBits(floats.v[k]));
            CHECK_EQUAL(uint32_t(Rand::GetByteFromInt(expected)), bytes.v[k]);
        }
    }
    for (int k = 0; k < 4; ++k)
        CHECK(SameState(reference[k].GetState(), lanes.GetLaneState(k)));
}
} // namespace

UNIT_TEST_SUITE(RandomGenerator)
{
    struct SeedCase
    {
        uint32_t seed;
        RandState state;
    };

    TEST(SetSeed_SpreadsTheSeedOverFourWords)
    {
        const SeedCase cases[] = {
            {0, {0, 1, 1812433254u, 1900727103u}},
            {1, {1, 1812433254u, 1900727103u, 3690981084u}},
            {5,
             {5, 1812433253u * 5 + 1, 1812433253u * (1812433253u * 5 + 1) + 1,
              1812433253u * (1812433253u * (1812433253u * 5 + 1) + 1) + 1}},
        };
        for (const SeedCase& c : cases)
        {
            Rand r(c.seed);
            CHECK(SameState(c.state, r.GetState()));
            CHECK_EQUAL(c.seed, r.GetSeed());
            r.SetSeed(c.seed + 1);
            r.SetSeed(c.seed);
            CHECK(SameState(c.state, r.GetState()));
        }
    }

    TEST(Seed0_PinnedDraws)
    {
        Rand r(0);
        CHECK_EQUAL(1900725526u, r.Get());
        CHECK_EQUAL(0x714AC516u, 1900725526u);
        CHECK_EQUAL(1900725046u, r.Get());
        // After a draw the reported seed is the first state word.
        CHECK_EQUAL(1812433254u, r.GetSeed());
    }

    TEST(Seed555_PinnedFloatsAndRange)
    {
        Rand r(555);
        CHECK_EQUAL(0.97641218f, Rand::GetFloatFromInt(r.Get()));
        CHECK_EQUAL(0.55685526f, r.GetFloat());
        r.Get();
        Rand copy = r;
        const float t = copy.GetFloat();
        CHECK_EQUAL(0.34156135f, t);
        CHECK_CLOSE(67.551682f, RangedRandom(r, 5.0f, 100.0f), 1e-4f);
    }

    TEST(SavedState_RepeatsTheStream)
    {
        Rand r(1234);
        r.GetFloat();
        const RandState saved = r.GetState();
        const float second = r.GetFloat();
        CHECK_EQUAL(0x3F47AC02u, FloatAsBits(second));
        CHECK_CLOSE(0.77996838f, second, 1e-7f);
        r.SetState(saved);
        CHECK_EQUAL(FloatAsBits(second), FloatAsBits(r.GetFloat()));
        // A copy is an independent duplicate of the stream.
        Rand a(99), b = a;
        a.Get();
        CHECK_EQUAL(a.GetState().w, b.Get());
    }

    TEST(IntegerRange_PinnedSequence)
    {
        Rand r(23456);
        const int expected[] = {5, 12, 89, 77, 88, 48, 33, 56, 96, 83};
        for (int value : expected)
            CHECK_EQUAL(value, RangedRandom(r, 0, 100));
    }

    TEST(FloatRanges_StayBetweenTheEnds)
    {
        Rand r(0);
        CHECK_EQUAL(30.0f, RangedRandom(r, 30.0f, 30.0f));
        r.SetSeed(0);
        bool inside = true;
        for (int i = 0; i < 1000; ++i)
        {
            const float up = RangedRandom(r, 30.0f, 40.0f);
            const float down = RangedRandom(r, 40.0f, 30.0f);
            inside = inside && up >= 30.0f && up <= 40.0f && down >= 30.0f && down <= 40.0f;
        }
        CHECK(inside);
        r.SetSeed(1);
        for (int i = 0; i < 1000; ++i)
        {
            const float v = Random01(r);
            inside = inside && v >= 0.0f && v <= 1.0f;
        }
        CHECK(inside);
    }

    TEST(IntegerRanges_EndsAndEqualBounds)
    {
        Rand r(7);
        int lowest[2] = {1000, 1000}, highest[2] = {-1000, -1000};
        for (int i = 0; i < 2000; ++i)
        {
            const int up = RangedRandom(r, 30, 40);
            const int down = RangedRandom(r, 40, 30);
            lowest[0] = std::min(lowest[0], up);
            highest[0] = std::max(highest[0], up);
            lowest[1] = std::min(lowest[1], down);
            highest[1] = std::max(highest[1], down);
        }
        CHECK_EQUAL(30, lowest[0]);
        CHECK_EQUAL(39, highest[0]);
        CHECK_EQUAL(31, lowest[1]);
        CHECK_EQUAL(40, highest[1]);

        const RandState before = r.GetState();
        CHECK_EQUAL(30, RangedRandom(r, 30, 30));
        CHECK(SameState(before, r.GetState()));
    }

    TEST(IntegerRange_FullSpanReachesTheUpperHalf)
    {
        Rand r(42);
        bool upper = false, lower = false;
        for (int i = 0; i < 64; ++i)
        {
            const int v = RangedRandom(r, INT32_MIN, INT32_MAX);
            upper = upper || v > 0;
            lower = lower || v < 0;
            CHECK(v != INT32_MAX);
        }
        CHECK(upper && lower);
        for (int i = 0; i < 64; ++i)
            CHECK(RangedRandom(r, INT32_MAX, INT32_MIN) != INT32_MIN);
    }

    PARAMETRIC_TEST_SOURCE(GetFloatFromInt_UsesTheLow23Bits, (unsigned, float))
    {
        testCase.WithValues(0u, 0.0f);
        testCase.WithValues(0x007FFFFFu, 1.0f);
        testCase.WithValues(0xFF800000u, 0.0f);
        testCase.WithValues(0x00400000u, 0.50000006f);
        testCase.WithValues(0xFFFFFFFFu, 1.0f);
        testCase.WithValues(1u, 1.1920930376163766e-07f);
    }
    PARAMETRIC_TEST(GetFloatFromInt_UsesTheLow23Bits, (unsigned value, float expected))
    {
        CHECK_EQUAL(FloatAsBits(expected), FloatAsBits(Rand::GetFloatFromInt(value)));
    }

    TEST(GetByteFromInt_CoversTheByteRange)
    {
        CHECK_EQUAL(0, Rand::GetByteFromInt(0x00FFFFFFu));
        CHECK_EQUAL(255, Rand::GetByteFromInt(0xFF000000u));
        Rand r(3);
        int seen[256] = {};
        for (int i = 0; i < 4096; ++i)
            seen[r.GetByte()]++;
        int missing = 0;
        for (int count : seen)
            missing += count == 0;
        CHECK_EQUAL(0, missing);
    }

    TEST(ScriptingRand_IsOneSharedGenerator)
    {
        Rand& shared = GetScriptingRand();
        CHECK(&shared == &GetScriptingRand());
        const RandState saved = shared.GetState();
        shared.SetSeed(555);
        Rand reference(555);
        CHECK_EQUAL(reference.Get(), GetScriptingRand().Get());
        shared.SetState(saved);
    }

    // Seeds whose lanes reach words with the top bit set, so that a shift
    // right that is arithmetic instead of logical shows.
    PARAMETRIC_TEST_SOURCE(RandN_SetSeed_SpreadsLanesBy367, (int))
    {
        testCase.WithValues(5);
        testCase.WithValues(0);
        testCase.WithValues(-1);
        testCase.WithValues(INT_MAX);
    }
    PARAMETRIC_TEST(RandN_SetSeed_SpreadsLanesBy367, (int seed))
    {
        RandN lanes;
        lanes.SetSeed(math::int1(seed));
        Rand reference[4];
        for (int k = 0; k < 4; ++k)
        {
            reference[k].SetSeed(uint32_t(seed) + 367u * uint32_t(k));
            CHECK(SameState(reference[k].GetState(), lanes.GetLaneState(k)));
        }
        CheckLanesFollowTheirRand(lanes, reference, 64);
    }

    TEST(RandN_Seed5_LaneSeeds)
    {
        RandN lanes;
        lanes.SetSeed(math::int1(5));
        const uint32_t expected[4] = {5, 372, 739, 1106};
        for (int k = 0; k < 4; ++k)
            CHECK_EQUAL(expected[k], lanes.GetLaneState(k).x);
    }

    TEST(RandN_FourCopiesOfSeed555_GiveThePinnedValuesInEveryLane)
    {
        const RandState s555 = Rand(555).GetState();
        const RandState states[4] = {s555, s555, s555, s555};
        RandN lanes;
        lanes.SetLaneStates(states);
        const Floats first = StoreLanes(RandN::GetFloatFromInt(lanes.Get()));
        const Floats second = StoreLanes(RandN::GetFloatFromInt(lanes.Get()));
        for (int k = 0; k < 4; ++k)
        {
            CHECK_EQUAL(0.97641218f, first.v[k]);
            CHECK_EQUAL(0.55685526f, second.v[k]);
        }
        Rand reference[4] = {Rand(555), Rand(555), Rand(555), Rand(555)};
        for (Rand& r : reference)
            r.Get(), r.Get();
        CheckLanesFollowTheirRand(lanes, reference, 16);
    }

    TEST(RandN_LanesInDifferentStatesStayApart)
    {
        const RandState states[4] = {Rand(1).GetState(),
                                     Rand(1234).GetState(),
                                     {0x80000000u, 0xFFFFFFFFu, 0x7FFFFFFFu, 0xFFFF0000u},
                                     Rand(23456).GetState()};
        RandN lanes;
        lanes.SetLaneStates(states);
        Rand reference[4];
        for (int k = 0; k < 4; ++k)
            reference[k].SetState(states[k]);
        CheckLanesFollowTheirRand(lanes, reference, 64);
    }

    TEST(RandN_Conversions_EqualTheScalarOnesLaneByLane)
    {
        const uint32_t values[] = {0u,          0x007FFFFFu, 0xFF800000u, 0x00400000u,
                                   0xFFFFFFFFu, 1u,          0x80000000u, 0x00FFFFFFu};
        for (int i = 0; i < 8; i += 4)
        {
            const math::int4 v(static_cast<int>(values[i]), static_cast<int>(values[i + 1]),
                               static_cast<int>(values[i + 2]), static_cast<int>(values[i + 3]));
            const Floats f = StoreLanes(RandN::GetFloatFromInt(v));
            const Words b = StoreLanes(RandN::GetByteFromInt(v));
            for (int k = 0; k < 4; ++k)
            {
                CHECK_EQUAL(FloatAsBits(Rand::GetFloatFromInt(values[i + k])), FloatAsBits(f.v[k]));
                CHECK_EQUAL(uint32_t(Rand::GetByteFromInt(values[i + k])), b.v[k]);
            }
        }
    }
}
