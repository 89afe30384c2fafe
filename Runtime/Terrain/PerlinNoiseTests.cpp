#include "Runtime/Testing/Testing.h"

#include <cmath>
#include <limits>

#include "Runtime/Terrain/PerlinNoise.h"

UNIT_TEST_SUITE(PerlinNoise)
{
    TEST(Noise_IsZeroOnTheLattice)
    {
        for (int x = -300; x <= 300; x += 7)
            for (int y = -300; y <= 300; y += 13)
                CHECK_EQUAL(0.0f, PerlinNoise::Noise(float(x), float(y)));
        CHECK_EQUAL(0.0f, PerlinNoise::Noise(3.0f, 4.0f));
    }

    // Values of the reference algorithm on the plane z = 0.
    PARAMETRIC_TEST_SOURCE(Noise_MatchesTheReference, (float, float, float))
    {
        testCase.WithValues(0.5f, 0.5f, -0.25f);
        testCase.WithValues(1.5f, 2.25f, 0.349121094f);
        testCase.WithValues(-0.5f, 0.5f, -0.25f);
    }
    PARAMETRIC_TEST(Noise_MatchesTheReference, (float x, float y, float expected))
    {
        CHECK_CLOSE(expected, PerlinNoise::Noise(x, y), 1e-6f);
    }

    // The noise is taken of the magnitudes, so it mirrors about both axes,
    // and the permutation repeats every 256 cells.
    TEST(Noise_MirrorsAboutBothAxes_AndRepeatsEvery256Cells)
    {
        for (float x = 0.05f; x < 20.0f; x += 0.731f)
            for (float y = 0.03f; y < 20.0f; y += 0.917f)
            {
                const float n = PerlinNoise::Noise(x, y);
                CHECK_EQUAL(n, PerlinNoise::Noise(-x, y));
                CHECK_EQUAL(n, PerlinNoise::Noise(x, -y));
                CHECK_EQUAL(n, PerlinNoise::Noise(-x, -y));
                CHECK_CLOSE(n, PerlinNoise::Noise(x + 256.0f, y), 1e-3f);
                CHECK(n > -1.0f && n < 1.0f);
            }
    }

    // Past the 32-bit lattice the index would overflow: such inputs still
    // give a bounded value, and infinity or NaN never index out of the table.
    TEST(Noise_HugeAndNonFiniteCoordinates_StayInTheTable)
    {
        const float inf = std::numeric_limits<float>::infinity();
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float huge[] = {2147483648.0f, 3.0e9f, 1.0e30f, std::numeric_limits<float>::max()};
        for (float h : huge)
        {
            const float n = PerlinNoise::Noise(h, 0.5f);
            CHECK(std::isfinite(n) && n >= -2.0f && n <= 2.0f);
        }
        PerlinNoise::Noise(inf, 0.5f);
        PerlinNoise::Noise(nan, nan);
        PerlinNoise::Noise(-inf, 16777217.0f);
    }
}
