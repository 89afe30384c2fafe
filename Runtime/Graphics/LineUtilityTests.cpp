#include "Runtime/Testing/Testing.h"

#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Graphics/LineUtility.h"

namespace
{
// Runs the same 2D polyline (x, y) through both forms: the 3D one with z = 0.
struct SimplifiedBoth
{
    std::vector<int> in2D, in3D;
};

SimplifiedBoth SimplifyBoth(const std::vector<Vector2f>& points, float tolerance)
{
    std::vector<Vector3f> points3D;
    for (const Vector2f& p : points)
        points3D.push_back(Vector3f(p.x, p.y, 0.0f));
    dynamic_array<int> kept2D, kept3D;
    SimplifyLine(points.data(), int(points.size()), tolerance, kept2D);
    SimplifyLine(points3D.data(), int(points3D.size()), tolerance, kept3D);
    SimplifiedBoth result;
    result.in2D.assign(kept2D.begin(), kept2D.end());
    result.in3D.assign(kept3D.begin(), kept3D.end());
    return result;
}

std::vector<Vector2f> AlongX(std::initializer_list<float> xs)
{
    std::vector<Vector2f> points;
    for (float x : xs)
        points.push_back(Vector2f(x, 0.0f));
    return points;
}
} // namespace

UNIT_TEST_SUITE(LineUtility)
{
    struct LineCase
    {
        const char* name;
        std::vector<Vector2f> points;
        float tolerance;
        std::vector<int> expected;
    };

    TEST(SimplifyLine_KeepsThePointsOutsideTheTolerance_InBothForms)
    {
        std::vector<Vector2f> straight;
        for (int i = 0; i < 1000; ++i)
            straight.push_back(Vector2f(10.0f * i, 0.0f));
        const LineCase cases[] = {
            {"no points", {}, 1.0f, {}},
            {"one point", AlongX({5.0f}), 1.0f, {}},
            {"two points", AlongX({0.0f, 0.0f}), 100.0f, {0, 1}},
            {"straight line", straight, 1.0f, {0, 999}},
            {"duplicates at the start", AlongX({1, 1, 1, 3}), 1.0f, {0, 3}},
            {"duplicates in the middle", AlongX({0, 1, 1, 1, 3}), 1.0f, {0, 4}},
            {"duplicates at the end", AlongX({1, 3, 3, 3}), 1.0f, {0, 3}},
            {"a peak above the tolerance", {{0, 0}, {1, 1}, {2, 0}}, 0.5f, {0, 1, 2}},
            {"a peak within the tolerance", {{0, 0}, {1, 1}, {2, 0}}, 1.5f, {0, 2}},
            {"a tie splits at the lower index", {{0, 0}, {1, 1}, {2, 1}, {3, 0}}, 0.5f, {0, 1, 3}},
            {"a negative tolerance acts as its magnitude", {{0, 0}, {1, 1}, {2, 0}}, -1.5f, {0, 2}},
            {"beyond an end on the line measures 0", {{0, 0}, {3, 0}, {1, 0}}, 0.1f, {0, 2}},
            {"tolerance 0 drops points on the line", AlongX({0, 1, 2, 3}), 0.0f, {0, 3}},
            {"a closed loop splits the segment up to its last distinct point",
             {{0, 0}, {2, 0}, {2, 2}, {0, 0}},
             0.5f,
             {0, 1, 3}},
        };
        for (const LineCase& c : cases)
        {
            const SimplifiedBoth kept = SimplifyBoth(c.points, c.tolerance);
            CHECK_MSG(kept.in2D == c.expected, c.name);
            CHECK_MSG(kept.in3D == c.expected, c.name);
        }
    }

    TEST(SimplifyLine_NaNTolerance_KeepsOnlyTheEnds)
    {
        const SimplifiedBoth kept =
            SimplifyBoth({{0, 0}, {1, 5}, {2, -5}, {3, 0}}, std::numeric_limits<float>::quiet_NaN());
        CHECK(kept.in2D == std::vector<int>({0, 3}));
        CHECK(kept.in3D == std::vector<int>({0, 3}));
    }

    // What the result already holds is kept and sorted with the new indices.
    TEST(SimplifyLine_SortsWhatTheResultHeldWithTheKeptIndices)
    {
        const Vector2f points[] = {{0, 0}, {1, 1}, {2, 0}};
        dynamic_array<int> kept;
        kept.push_back(7);
        SimplifyLine(points, 3, 0.5f, kept);
        CHECK(std::vector<int>(kept.begin(), kept.end()) == std::vector<int>({0, 1, 2, 7}));
    }

    // Every dropped point of a sine wave lies within the tolerance of the
    // segment of kept points around it.
    TEST(SimplifyLine_SineWave_DroppedPointsLieWithinTheTolerance)
    {
        std::vector<Vector2f> wave;
        for (int i = 0; i < 1000; ++i)
            wave.push_back(Vector2f(0.5f * i, 10.0f * std::sin(0.1f * i)));
        const SimplifiedBoth kept = SimplifyBoth(wave, 1.0f);
        CHECK(kept.in2D == kept.in3D);
        CHECK(kept.in2D.size() > 2 && kept.in2D.size() < 200);
        for (size_t k = 0; k + 1 < kept.in2D.size(); ++k)
        {
            const Vector2f a = wave[kept.in2D[k]], b = wave[kept.in2D[k + 1]];
            const float dx = b.x - a.x, dy = b.y - a.y, length = std::sqrt(dx * dx + dy * dy);
            for (int i = kept.in2D[k] + 1; i < kept.in2D[k + 1]; ++i)
                CHECK(std::fabs((a.y - wave[i].y) * dx - (a.x - wave[i].x) * dy) / length <= 1.0f + 1e-4f);
        }
    }
}
