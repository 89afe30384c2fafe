// Math kernels beside their anchors, each pair on the same inputs:
// point transforms, 4x4 inversion and quaternion products against Eigen;
// four-wide sine, cosine and arc tangent against SLEEF's 1-ulp SSE functions;
// half-precision array conversions against Imath's half.
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <Eigen/Dense>
#include <Eigen/Geometry>
#include <Imath/half.h>
#include <benchmark/benchmark.h>

#include "BenchmarkRatios.h"
#include <sleef.h>

#include "Runtime/Math/Half.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Simd/vec-matrix.h"
#include "Runtime/Math/Simd/vec-quat.h"
#include "Runtime/Math/Simd/vec-trig.h"

namespace
{
const int kCount = 4096;

std::mt19937& Rng()
{
    static std::mt19937 rng(20261215);
    return rng;
}

std::vector<float> Uniform(int count, float lo, float hi)
{
    std::uniform_real_distribution<float> d(lo, hi);
    std::vector<float> v(count);
    for (float& f : v)
        f = d(Rng());
    return v;
}

// An affine placement: rotation about a tilted axis, non-uniform scale,
// translation. Invertible, with a general bottom row for the inverse.
Matrix4x4f MakeMatrix(int seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-2.0f, 2.0f);
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m.m_Data[i] = d(rng);
    for (int i = 0; i < 4; ++i)
        m.Get(i, i) += 4.0f;
    return m;
}

Eigen::Matrix4f ToEigen(const Matrix4x4f& m)
{
    return Eigen::Map<const Eigen::Matrix4f>(m.m_Data);
}

// ---------------------------------------------------------------------------
// Point transforms.
struct PointInputs
{
    Matrix4x4f matrix;
    std::vector<Vector3f> points;
    PointInputs() : matrix(MakeMatrix(7))
    {
        matrix.Get(3, 0) = matrix.Get(3, 1) = matrix.Get(3, 2) = 0.0f;
        matrix.Get(3, 3) = 1.0f;
        const std::vector<float> f = Uniform(3 * kCount, -100.0f, 100.0f);
        for (int i = 0; i < kCount; ++i)
            points.push_back(Vector3f(f[3 * i], f[3 * i + 1], f[3 * i + 2]));
    }
};
const PointInputs& Points()
{
    static PointInputs inputs;
    return inputs;
}

void BM_TransformPoints_Ours(benchmark::State& state)
{
    const PointInputs& in = Points();
    std::vector<Vector3f> out(kCount);
    for (auto _ : state)
    {
        TransformPoints3x4(in.matrix, in.points.data(), out.data(), kCount);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
// The SIMD library's matrix-vector product on the same points, for
// comparison: a whole column vector per point.
void BM_TransformPoints_OursSimd(benchmark::State& state)
{
    const PointInputs& in = Points();
    const float* e = in.matrix.m_Data;
    const math::float4x4 m(math::vload4f(e), math::vload4f(e + 4), math::vload4f(e + 8), math::vload4f(e + 12));
    std::vector<Vector3f> out(kCount);
    for (auto _ : state)
    {
        for (int i = 0; i < kCount; ++i)
        {
            const Vector3f& p = in.points[i];
            math::vstore3f(&out[i].x, math::float3(math::mul(m, math::float4(p.x, p.y, p.z, 1.0f)).p));
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
void BM_TransformPoints_Eigen(benchmark::State& state)
{
    const PointInputs& in = Points();
    Eigen::Affine3f transform(ToEigen(in.matrix));
    std::vector<Eigen::Vector3f> points;
    for (const Vector3f& p : in.points)
        points.push_back(Eigen::Vector3f(p.x, p.y, p.z));
    std::vector<Eigen::Vector3f> out(kCount);
    for (auto _ : state)
    {
        for (int i = 0; i < kCount; ++i)
            out[i] = transform * points[i];
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

// ---------------------------------------------------------------------------
// 4x4 inversion.
const int kMatrices = 256;
const std::vector<Matrix4x4f>& Matrices()
{
    static std::vector<Matrix4x4f> matrices = []
    {
        std::vector<Matrix4x4f> v;
        for (int i = 0; i < kMatrices; ++i)
            v.push_back(MakeMatrix(100 + i));
        return v;
    }();
    return matrices;
}

void BM_Inverse4x4_Ours(benchmark::State& state)
{
    const std::vector<Matrix4x4f>& in = Matrices();
    std::vector<Matrix4x4f> out(kMatrices);
    for (auto _ : state)
    {
        for (int i = 0; i < kMatrices; ++i)
            InvertMatrix4x4_Full(in[i].m_Data, out[i].m_Data);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMatrices);
}
void BM_Inverse4x4_Eigen(benchmark::State& state)
{
    std::vector<Eigen::Matrix4f> in;
    for (const Matrix4x4f& m : Matrices())
        in.push_back(ToEigen(m));
    std::vector<Eigen::Matrix4f> out(kMatrices);
    for (auto _ : state)
    {
        for (int i = 0; i < kMatrices; ++i)
            out[i] = in[i].inverse();
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMatrices);
}

// ---------------------------------------------------------------------------
// Quaternion products.
const std::vector<float>& QuaternionComponents()
{
    static std::vector<float> f = Uniform(8 * kCount, -1.0f, 1.0f);
    return f;
}

void BM_QuaternionMultiply_Ours(benchmark::State& state)
{
    const std::vector<float>& f = QuaternionComponents();
    std::vector<Quaternionf> a, b;
    for (int i = 0; i < kCount; ++i)
    {
        a.push_back(Quaternionf(f[8 * i], f[8 * i + 1], f[8 * i + 2], f[8 * i + 3]));
        b.push_back(Quaternionf(f[8 * i + 4], f[8 * i + 5], f[8 * i + 6], f[8 * i + 7]));
    }
    std::vector<Quaternionf> out(kCount);
    for (auto _ : state)
    {
        for (int i = 0; i < kCount; ++i)
            out[i] = a[i] * b[i];
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
void BM_QuaternionMultiply_OursSimd(benchmark::State& state)
{
    const std::vector<float>& f = QuaternionComponents();
    std::vector<math::float4> a, b;
    for (int i = 0; i < kCount; ++i)
    {
        a.push_back(math::vload4f(&f[8 * i]));
        b.push_back(math::vload4f(&f[8 * i + 4]));
    }
    std::vector<math::float4> out(kCount);
    for (auto _ : state)
    {
        for (int i = 0; i < kCount; ++i)
            out[i] = math::quatMul(a[i], b[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
void BM_QuaternionMultiply_Eigen(benchmark::State& state)
{
    const std::vector<float>& f = QuaternionComponents();
    std::vector<Eigen::Quaternionf> a, b;
    for (int i = 0; i < kCount; ++i)
    {
        // Eigen's constructor takes w first.
        a.push_back(Eigen::Quaternionf(f[8 * i + 3], f[8 * i], f[8 * i + 1], f[8 * i + 2]));
        b.push_back(Eigen::Quaternionf(f[8 * i + 7], f[8 * i + 4], f[8 * i + 5], f[8 * i + 6]));
    }
    std::vector<Eigen::Quaternionf> out(kCount);
    for (auto _ : state)
    {
        for (int i = 0; i < kCount; ++i)
            out[i] = a[i] * b[i];
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

// ---------------------------------------------------------------------------
// Four-wide trigonometry.
const std::vector<float>& Angles()
{
    static std::vector<float> f = Uniform(kCount, -20.0f, 20.0f);
    return f;
}
const std::vector<float>& Ordinates()
{
    static std::vector<float> f = Uniform(kCount, -50.0f, 50.0f);
    return f;
}

template<class Kernel>
void RunUnary(benchmark::State& state, Kernel kernel)
{
    const std::vector<float>& in = Angles();
    std::vector<float> out(kCount);
    for (auto _ : state)
    {
        for (int i = 0; i < kCount; i += 4)
            _mm_storeu_ps(out.data() + i, kernel(_mm_loadu_ps(in.data() + i)));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
template<class Kernel>
void RunBinary(benchmark::State& state, Kernel kernel)
{
    const std::vector<float>& y = Ordinates();
    const std::vector<float>& x = Angles();
    std::vector<float> out(kCount);
    for (auto _ : state)
    {
        for (int i = 0; i < kCount; i += 4)
            _mm_storeu_ps(out.data() + i, kernel(_mm_loadu_ps(y.data() + i), _mm_loadu_ps(x.data() + i)));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_Sin4_Ours(benchmark::State& state)
{
    RunUnary(state, [](__m128 x) { return math::sin(math::float4(x)).p; });
}
void BM_Sin4_Sleef(benchmark::State& state)
{
    RunUnary(state, [](__m128 x) { return Sleef_sinf4_u10(x); });
}
void BM_Cos4_Ours(benchmark::State& state)
{
    RunUnary(state, [](__m128 x) { return math::cos(math::float4(x)).p; });
}
void BM_Cos4_Sleef(benchmark::State& state)
{
    RunUnary(state, [](__m128 x) { return Sleef_cosf4_u10(x); });
}
void BM_Atan2_4_Ours(benchmark::State& state)
{
    RunBinary(state, [](__m128 y, __m128 x) { return math::atan2(math::float4(y), math::float4(x)).p; });
}
void BM_Atan2_4_Sleef(benchmark::State& state)
{
    RunBinary(state, [](__m128 y, __m128 x) { return Sleef_atan2f4_u10(y, x); });
}

// ---------------------------------------------------------------------------
// Half-precision arrays: values over the whole half range, a few subnormal,
// overflowing and zero.
const std::vector<float>& HalfSources()
{
    static std::vector<float> f = []
    {
        std::vector<float> v = Uniform(kCount, -70000.0f, 70000.0f);
        const std::vector<float> small = Uniform(kCount, -1.0f, 1.0f);
        for (int i = 0; i < kCount; ++i)
        {
            if (i % 4 == 1)
                v[i] = small[i];
            else if (i % 4 == 2)
                v[i] = small[i] * 1e-4f;
        }
        v[0] = 0.0f;
        return v;
    }();
    return f;
}
const std::vector<Half>& HalfBits()
{
    static std::vector<Half> h = []
    {
        std::vector<Half> v(kCount);
        std::uniform_int_distribution<int> d(0, 0xFFFF);
        for (Half& x : v)
        {
            x = Half(d(Rng()));
            if ((x & 0x7C00) == 0x7C00)
                x &= 0xBFFF; // no NaN or infinity
        }
        return v;
    }();
    return h;
}

void BM_FloatToHalfArray_Ours(benchmark::State& state)
{
    const std::vector<float>& in = HalfSources();
    std::vector<Half> out(kCount);
    for (auto _ : state)
    {
        FloatToHalfArray(in.data(), out.data(), kCount);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
void BM_FloatToHalfArray_Imath(benchmark::State& state)
{
    const std::vector<float>& in = HalfSources();
    std::vector<Half> out(kCount);
    for (auto _ : state)
    {
        for (int i = 0; i < kCount; ++i)
            out[i] = Imath::half(in[i]).bits();
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
void BM_HalfToFloatArray_Ours(benchmark::State& state)
{
    const std::vector<Half>& in = HalfBits();
    std::vector<float> out(kCount);
    for (auto _ : state)
    {
        HalfToFloatArray(in.data(), out.data(), kCount);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
void BM_HalfToFloatArray_Imath(benchmark::State& state)
{
    const std::vector<Half>& in = HalfBits();
    std::vector<float> out(kCount);
    for (auto _ : state)
    {
        for (int i = 0; i < kCount; ++i)
        {
            Imath::half h;
            h.setBits(in[i]);
            out[i] = float(h);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

BENCHMARK(BM_TransformPoints_Ours);
BENCHMARK(BM_TransformPoints_OursSimd);
BENCHMARK(BM_TransformPoints_Eigen);
BENCHMARK(BM_Inverse4x4_Ours);
BENCHMARK(BM_Inverse4x4_Eigen);
BENCHMARK(BM_QuaternionMultiply_Ours);
BENCHMARK(BM_QuaternionMultiply_OursSimd);
BENCHMARK(BM_QuaternionMultiply_Eigen);
BENCHMARK(BM_Sin4_Ours);
BENCHMARK(BM_Sin4_Sleef);
BENCHMARK(BM_Cos4_Ours);
BENCHMARK(BM_Cos4_Sleef);
BENCHMARK(BM_Atan2_4_Ours);
BENCHMARK(BM_Atan2_4_Sleef);
BENCHMARK(BM_FloatToHalfArray_Ours);
BENCHMARK(BM_FloatToHalfArray_Imath);
BENCHMARK(BM_HalfToFloatArray_Ours);
BENCHMARK(BM_HalfToFloatArray_Imath);
} // namespace

int main(int argc, char** argv)
{
    FloatToHalfConverter::InitializePrecomputeTables();
    return bench::RunAndPrintRatios(argc, argv,
                                    {
                                        {"BM_TransformPoints_Ours", "BM_TransformPoints_Eigen", 1.1},
                                        {"BM_TransformPoints_OursSimd", "BM_TransformPoints_Eigen", 1.1},
                                        {"BM_Inverse4x4_Ours", "BM_Inverse4x4_Eigen", 1.5},
                                        {"BM_QuaternionMultiply_Ours", "BM_QuaternionMultiply_Eigen", 1.0},
                                        {"BM_QuaternionMultiply_OursSimd", "BM_QuaternionMultiply_Eigen", 1.0},
                                        {"BM_Sin4_Ours", "BM_Sin4_Sleef", 1.0},
                                        {"BM_Cos4_Ours", "BM_Cos4_Sleef", 1.0},
                                        {"BM_Atan2_4_Ours", "BM_Atan2_4_Sleef", 1.0},
                                        {"BM_FloatToHalfArray_Ours", "BM_FloatToHalfArray_Imath", 1.0},
                                        {"BM_HalfToFloatArray_Ours", "BM_HalfToFloatArray_Imath", 1.0},
                                    });
}
