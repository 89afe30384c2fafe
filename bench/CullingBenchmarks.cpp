// Culling 100,000 boxes against the six planes of a camera frustum: the
// packed four-planes-a-step test beside the scalar plane-by-plane loop, both
// counting the boxes they keep.
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchmarkRatios.h"

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Culling.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"

namespace
{
const int kBoxes = 100000;

struct Scene
{
    Plane planes[6];
    std::vector<AABB> boxes;

    Scene()
    {
        // Inward planes of a perspective camera at the origin looking down -z,
        // read off the rows of its projection: left, right, bottom, top, near,
        // far.
        Matrix4x4f projection;
        projection.SetPerspective(60, 16.0f / 9.0f, 0.3f, 150);
        for (int i = 0; i < 6; ++i)
        {
            const int row = i / 2;
            const float sign = i % 2 ? -1.0f : 1.0f;
            Vector3f normal;
            for (int c = 0; c < 3; ++c)
                normal[c] = projection.Get(3, c) + sign * projection.Get(row, c);
            Plane plane(normal, projection.Get(3, 3) + sign * projection.Get(row, 3));
            plane.NormalizeRobust();
            planes[i] = plane;
        }

        std::mt19937 engine(4242u);
        std::uniform_real_distribution<float> position(-120.0f, 120.0f), size(0.1f, 3.0f);
        boxes.reserve(kBoxes);
        for (int i = 0; i < kBoxes; ++i)
            boxes.push_back(AABB(Vector3f(position(engine), position(engine), position(engine)),
                                 Vector3f(size(engine), size(engine), size(engine))));
    }
};

const Scene& GetScene()
{
    static const Scene scene;
    return scene;
}

void BM_CullBoxes_Packed(benchmark::State& state)
{
    const Scene& scene = GetScene();
    for (auto _ : state)
    {
        math::float4 packed[12];
        PrepareOptimizedPlanes(scene.planes, 6, packed, 12);
        int kept = 0;
        for (const AABB& box : scene.boxes)
            kept += IntersectAABBPlaneBoundsOptimized(box, packed, 6);
        benchmark::DoNotOptimize(kept);
    }
    state.SetItemsProcessed(state.iterations() * kBoxes);
}

void BM_CullBoxes_Scalar(benchmark::State& state)
{
    const Scene& scene = GetScene();
    for (auto _ : state)
    {
        int kept = 0;
        for (const AABB& box : scene.boxes)
            kept += IntersectAABBPlaneBounds(box, scene.planes, 6);
        benchmark::DoNotOptimize(kept);
    }
    state.SetItemsProcessed(state.iterations() * kBoxes);
}

BENCHMARK(BM_CullBoxes_Packed);
BENCHMARK(BM_CullBoxes_Scalar);
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // Both must keep the same boxes for the comparison to mean anything.
    const Scene& scene = GetScene();
    math::float4 packed[12];
    PrepareOptimizedPlanes(scene.planes, 6, packed, 12);
    int keptPacked = 0, keptScalar = 0;
    for (const AABB& box : scene.boxes)
    {
        keptPacked += IntersectAABBPlaneBoundsOptimized(box, packed, 6);
        keptScalar += IntersectAABBPlaneBounds(box, scene.planes, 6);
    }
    printf("\nkept %d of %d boxes (packed), %d (scalar)\n", keptPacked, kBoxes, keptScalar);

    bench::PrintRatios(reporter, {{"BM_CullBoxes_Packed", "BM_CullBoxes_Scalar", 0.5}},
                       "ours / anchor (time per iteration, lower is better):");
    return 0;
}
