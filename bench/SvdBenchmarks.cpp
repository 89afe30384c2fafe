// The pseudo-inverse of 3x3 float matrices: the SIMD library's fixed-work
// decomposition beside Eigen's two-sided Jacobi SVD with full U and V, both
// producing V * pinv(S) * U^T with the same singular-value cut-off.
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <Eigen/Dense>
#include <Eigen/SVD>
#include <benchmark/benchmark.h>

#include "BenchmarkRatios.h"

#include "Runtime/Math/Simd/vec-svd.h"

namespace
{
const int kMatrices = 256;

// Rotations times scales, a few of them singular, the same for both sides.
std::vector<Eigen::Matrix3f> MakeInputs()
{
    std::mt19937 rng(2024);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::vector<Eigen::Matrix3f> inputs;
    for (int i = 0; i < kMatrices; ++i)
    {
        Eigen::Matrix3f m;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                m(r, c) = unit(rng) * 4.0f;
        if (i % 8 == 0)
            m.col(2) = m.col(0) * 2.0f;
        inputs.push_back(m);
    }
    return inputs;
}

void BM_PseudoInverse_svdInverse(benchmark::State& state)
{
    std::vector<Eigen::Matrix3f> inputs = MakeInputs();
    std::vector<math::float3x3> matrices;
    for (const Eigen::Matrix3f& m : inputs)
        matrices.push_back(math::float3x3(math::float3(m(0, 0), m(1, 0), m(2, 0)),
                                          math::float3(m(0, 1), m(1, 1), m(2, 1)),
                                          math::float3(m(0, 2), m(1, 2), m(2, 2))));
    for (auto _ : state)
    {
        for (const math::float3x3& m : matrices)
        {
            math::float3x3 x = math::svdInverse(m);
            benchmark::DoNotOptimize(x);
        }
    }
    state.SetItemsProcessed(state.iterations() * kMatrices);
}

void BM_PseudoInverse_EigenJacobiSVD(benchmark::State& state)
{
    std::vector<Eigen::Matrix3f> inputs = MakeInputs();
    for (auto _ : state)
    {
        for (const Eigen::Matrix3f& m : inputs)
        {
            Eigen::JacobiSVD<Eigen::Matrix3f> svd(m, Eigen::ComputeFullU | Eigen::ComputeFullV);
            Eigen::Vector3f s = svd.singularValues();
            for (int i = 0; i < 3; ++i)
                s(i) = s(i) < 1e-6f ? 0.0f : 1.0f / s(i);
            Eigen::Matrix3f x = svd.matrixV() * s.asDiagonal() * svd.matrixU().transpose();
            benchmark::DoNotOptimize(x);
        }
    }
    state.SetItemsProcessed(state.iterations() * kMatrices);
}

BENCHMARK(BM_PseudoInverse_svdInverse);
BENCHMARK(BM_PseudoInverse_EigenJacobiSVD);
} // namespace

int main(int argc, char** argv)
{
    return bench::RunAndPrintRatios(argc, argv,
                                    {{"BM_PseudoInverse_svdInverse", "BM_PseudoInverse_EigenJacobiSVD", 0.25}});
}
