// Box work on the per-frame paths: moving a box through an affine matrix,
// the bounds of a transformed point array and the squared distance from a
// point to a box, beside Eigen's aligned box doing the same on the same data.
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <Eigen/Geometry>
#include <benchmark/benchmark.h>

#include "BenchmarkRatios.h"

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"

namespace
{
const int kCount = 1024;

std::vector<Vector3f> MakePoints(unsigned seed, float scale)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::vector<Vector3f> points;
    for (int i = 0; i < kCount; ++i)
        points.push_back(Vector3f(unit(rng) * scale, unit(rng) * scale, unit(rng) * scale));
    return points;
}

// A rotation about (1, 2, 3), a scale of 1.5 and a translation.
Matrix4x4f MakeMatrix()
{
    Matrix3x3f r;
    r.SetAxisAngle(Normalize(Vector3f(1, 2, 3)), 0.7f);
    r *= 1.5f;
    Matrix4x4f m(r);
    m.Get(0, 3) = 4.0f;
    m.Get(1, 3) = -5.0f;
    m.Get(2, 3) = 6.0f;
    return m;
}

Eigen::Affine3f ToEigen(const Matrix4x4f& m)
{
    Eigen::Affine3f a;
    a.matrix() = Eigen::Map<const Eigen::Matrix4f>(m.m_Data);
    return a;
}

Eigen::Vector3f ToEigen(const Vector3f& v)
{
    return Eigen::Vector3f(v.x, v.y, v.z);
}

std::vector<AABB> MakeBoxes()
{
    const std::vector<Vector3f> centers = MakePoints(1, 100.0f);
    const std::vector<Vector3f> extents = MakePoints(2, 10.0f);
    std::vector<AABB> boxes;
    for (int i = 0; i < kCount; ++i)
        boxes.push_back(AABB(centers[i], Abs(extents[i])));
    return boxes;
}

void BM_TransformAABB(benchmark::State& state)
{
    const std::vector<AABB> boxes = MakeBoxes();
    const Matrix4x4f m = MakeMatrix();
    for (auto _ : state)
    {
        for (const AABB& box : boxes)
        {
            AABB out;
            TransformAABB(box, m, out);
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_TransformAABB_EigenAlignedBox(benchmark::State& state)
{
    std::vector<Eigen::AlignedBox3f> boxes;
    for (const AABB& box : MakeBoxes())
        boxes.push_back(Eigen::AlignedBox3f(ToEigen(box.CalculateMin()), ToEigen(box.CalculateMax())));
    const Eigen::Affine3f m = ToEigen(MakeMatrix());
    for (auto _ : state)
    {
        for (const Eigen::AlignedBox3f& box : boxes)
        {
            Eigen::AlignedBox3f out = box.transformed(m);
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_CalculateAABBFromPositionArray(benchmark::State& state)
{
    const std::vector<Vector3f> points = MakePoints(3, 50.0f);
    const Matrix4x4f m = MakeMatrix();
    for (auto _ : state)
    {
        AABB box = CalculateAABBFromPositionArray(m, points.data(), kCount);
        benchmark::DoNotOptimize(box);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_CalculateAABBFromPositionArray_EigenExtend(benchmark::State& state)
{
    std::vector<Eigen::Vector3f> points;
    for (const Vector3f& p : MakePoints(3, 50.0f))
        points.push_back(ToEigen(p));
    const Eigen::Affine3f m = ToEigen(MakeMatrix());
    for (auto _ : state)
    {
        Eigen::AlignedBox3f box;
        for (const Eigen::Vector3f& p : points)
            box.extend(m * p);
        benchmark::DoNotOptimize(box);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_CalculateSqrDistance(benchmark::State& state)
{
    const std::vector<Vector3f> points = MakePoints(4, 150.0f);
    const std::vector<AABB> boxes = MakeBoxes();
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < kCount; ++i)
            sum += CalculateSqrDistance(points[i], boxes[i]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_CalculateSqrDistance_EigenExteriorDistance(benchmark::State& state)
{
    std::vector<Eigen::Vector3f> points;
    for (const Vector3f& p : MakePoints(4, 150.0f))
        points.push_back(ToEigen(p));
    std::vector<Eigen::AlignedBox3f> boxes;
    for (const AABB& box : MakeBoxes())
        boxes.push_back(Eigen::AlignedBox3f(ToEigen(box.CalculateMin()), ToEigen(box.CalculateMax())));
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < kCount; ++i)
            sum += boxes[i].squaredExteriorDistance(points[i]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

BENCHMARK(BM_TransformAABB);
BENCHMARK(BM_TransformAABB_EigenAlignedBox);
BENCHMARK(BM_CalculateAABBFromPositionArray);
BENCHMARK(BM_CalculateAABBFromPositionArray_EigenExtend);
BENCHMARK(BM_CalculateSqrDistance);
BENCHMARK(BM_CalculateSqrDistance_EigenExteriorDistance);
} // namespace

int main(int argc, char** argv)
{
    return bench::RunAndPrintRatios(
        argc, argv,
        {{"BM_TransformAABB", "BM_TransformAABB_EigenAlignedBox"},
         {"BM_CalculateAABBFromPositionArray", "BM_CalculateAABBFromPositionArray_EigenExtend"},
         {"BM_CalculateSqrDistance", "BM_CalculateSqrDistance_EigenExteriorDistance"}});
}
